// The three text formats of the script "db" table, kept apart from the script object so that
// the readers can be tested and fuzzed on plain memory: they report malformed input as a
// result and never stop the process themselves.
//
// Every reader takes the whole file as bytes. Lines end at a line feed; a last line without
// one still counts, an empty tail after the final line feed does not. A zero byte ends the
// content of its line, as it ends a C text. Lines have no length limit.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// Where a reader puts what it finds. A cell is always appended to the last row; every cell
// is a span of the input (a quoted literal's span starts at its opening quote).
class DbTableSink {
 public:
  virtual ~DbTableSink() = default;
  virtual void BeginRow() = 0;
  virtual void AddCell(const char* text, int length) = 0;
};

// What a writer reads. Cells are zero-terminated texts.
class DbTableView {
 public:
  virtual ~DbTableView() = default;
  virtual int RowTotal() const = 0;
  virtual int CellTotal(int row) const = 0;
  virtual const char* CellText(int row, int col) const = 0;
};

// A table held as plain strings: what the readers produce and the writers take, for tools,
// tests and fuzzing that look at a table outside the script object.
struct DbStringTable final : DbTableSink, DbTableView {
  using RowList = std::vector<std::vector<std::string>>;
  DbStringTable() = default;
  explicit DbStringTable(RowList rows) : R(std::move(rows)) {}
  void BeginRow() override { R.emplace_back(); }
  void AddCell(const char* text, int length) override { R.back().emplace_back(text, length); }
  int RowTotal() const override { return static_cast<int>(R.size()); }
  int CellTotal(int row) const override { return static_cast<int>(R[row].size()); }
  const char* CellText(int row, int col) const override { return R[row][col].c_str(); }
  RowList R;
};

// Bump storage for cell texts: zero-terminated copies, freed all at once.
class DbTextArena {
 public:
  // A zero-terminated copy of n bytes. `hint` sizes a new block when one is needed.
  const char* Copy(const char* text, size_t n, size_t hint = 0) {
    if (n + 1 > Left) NewBlock(n + 1, hint);
    char* out = Pos;
    std::memcpy(out, text, n);
    out[n] = '\0';
    Pos += n + 1;
    Left -= n + 1;
    return out;
  }
  // Takes a block whose texts the caller places itself; freed with the others.
  void Adopt(std::unique_ptr<char[]> block, size_t size) {
    Blocks.push_back(std::move(block));
    Total += size;
  }
  void Clear();
  // The bytes of all blocks: for a table read from a file, about the size of its file.
  size_t Bytes() const { return Total; }

 private:
  void NewBlock(size_t need, size_t hint);

  std::vector<std::unique_ptr<char[]>> Blocks;
  char* Pos = nullptr;
  size_t Left = 0;
  size_t Total = 0;
};

// The cells of one row of a DbTableBuilder: Count entries of its Cells from Begin on.
struct DbRowSpan {
  size_t Begin;
  size_t Count;
};

// A sink that keeps a whole table in three flat blocks (texts, cell pointers, row spans), so
// that reading a table allocates a handful of times however many rows it has. The readers
// have overloads for it that call it directly instead of through the virtual functions.
//
// The builder owns the input, and a cell's text stays where it is: the byte after the cell is
// overwritten with a zero once the reader has gone past it (at the next cell, the next row or
// Finish). Readers only move forward, so that byte is behind them by then. A cell that the
// next cell follows without a byte between them (a parenthesis in the behaviour format) has
// no byte to spare and is copied instead.
class DbTableBuilder final : public DbTableSink {
 public:
  // `input` holds `size` bytes and a zero after them.
  DbTableBuilder(std::unique_ptr<char[]> input, size_t size) : Base(input.get()) {
    Texts.Adopt(std::move(input), size + 1);
    Rows.reserve(size / 32 + 1);
    Cells.reserve(size / 8 + 1);
  }
  void BeginRow() override {
    Terminate(nullptr);
    Rows.push_back({Cells.size(), 0});
  }
  void AddCell(const char* text, int length) override {
    ++Rows.back().Count;
    if (length <= 0) {
      Cells.push_back("");
      return;
    }
    char* at = Base + (text - Base);
    Terminate(at);
    Cells.push_back(at);
    PendingEnd = at + length;
  }
  // Ends the last cell; once the reader has returned.
  void Finish() { Terminate(nullptr); }
  const char* Input() const { return Base; }

  std::vector<DbRowSpan> Rows;
  std::vector<const char*> Cells;  // zero-terminated; texts in Texts or a constant ""
  DbTextArena Texts;               // holds the input

 private:
  // Ends the pending cell before a cell that starts at `next` (null: nothing follows on).
  void Terminate(const char* next) {
    if (!PendingEnd) return;
    if (PendingEnd != next) {
      *PendingEnd = '\0';
    } else {
      const char*& last = Cells.back();
      last = Texts.Copy(last, static_cast<size_t>(PendingEnd - last));
    }
    PendingEnd = nullptr;
  }

  char* Base;
  char* PendingEnd = nullptr;
};

// Separated format. Returns the separator named by the header line, or -1 when the input has
// no header line that holds one (an empty file, or a first line shorter than two bytes); the
// rows are then split at `fallback`.
int DbParseSeparated(const char* data, size_t size, DbTableSink& sink, char fallback);
int DbParseSeparated(const char* data, size_t size, DbTableBuilder& sink, char fallback);
// Header line, then every cell followed by the separator; no line feed after the last row.
void DbFormatSeparated(const DbTableView& table, char separator, std::string& out);
template <class View>
void DbFormatSeparatedOf(const View& table, char separator, std::string& out);

// Script format (blank-separated, "#" comment lines).
void DbParseScript(const char* data, size_t size, DbTableSink& sink);
void DbParseScript(const char* data, size_t size, DbTableBuilder& sink);
void DbFormatScript(const DbTableView& table, std::string& out);
template <class View>
void DbFormatScriptOf(const View& table, std::string& out);

// Behaviour format. The reader's states, as reported in its error messages.
enum class DbBehState { BetweenCells = 0, InPlain = 1, AfterCell = 2, InLiteral = 3 };

struct DbBehError {
  bool Failed = false;
  const char* Message = nullptr;  // one of the four texts below
  DbBehState State = DbBehState::BetweenCells;
  int Line = 0;  // 1-based line of the input where the reader stopped
};

inline constexpr const char* kDbBehOpenInGroup = "\"{\" not closed before";
inline constexpr const char* kDbBehCloseFirst = " \"}\" not opened before";
inline constexpr const char* kDbBehCloseAfterCell = "\"}\" not opened before";
inline constexpr const char* kDbBehLiteralEnd = "unexpected end within literal";
inline constexpr const char* kDbBehGroupAtEnd = "\"{\" not closed on the end";

// Stops at the first error; the sink then holds what was read up to it.
DbBehError DbParseBehaviour(const char* data, size_t size, DbTableSink& sink);
DbBehError DbParseBehaviour(const char* data, size_t size, DbTableBuilder& sink);

// The writers over any class with the members of DbTableView; a class that is not virtual (or
// is final) has its cells read without a virtual call each.
namespace dbformat_detail {

// Every cell followed by `after`, rows joined by line feeds. The output is written through a
// raw cursor into the string's whole capacity (reserve what the table will take, and it is
// allocated once) and grows by doubling when that is short: a capacity test and a library
// call for every cell and separator would cost more than the copying.
template <class View>
void AppendRows(const View& table, char after, std::string& out) {
  const int rows = table.RowTotal();
  size_t used = out.size();
  out.resize(std::max(out.capacity(), used + 256));
  char* p = out.data() + used;
  char* end = out.data() + out.size();
  auto grow = [&](size_t need) {
    used = static_cast<size_t>(p - out.data());
    out.resize(std::max(2 * out.size(), used + need));
    p = out.data() + used;
    end = out.data() + out.size();
  };
  for (int r = 0; r < rows; ++r) {
    if (r > 0) {
      if (p == end) grow(1);
      *p++ = '\n';
    }
    const int cells = table.CellTotal(r);
    for (int c = 0; c < cells; ++c) {
      const char* text = table.CellText(r, c);
      const size_t n = std::strlen(text);
      if (static_cast<size_t>(end - p) <= n) grow(n + 1);
      std::memcpy(p, text, n);
      p[n] = after;
      p += n + 1;
    }
  }
  out.resize(static_cast<size_t>(p - out.data()));
}

}  // namespace dbformat_detail

template <class View>
void DbFormatSeparatedOf(const View& table, char separator, std::string& out) {
  out.push_back('"');
  out.push_back(separator);
  out.push_back('"');
  if (table.RowTotal() > 0) out.push_back('\n');
  dbformat_detail::AppendRows(table, separator, out);
}

template <class View>
void DbFormatScriptOf(const View& table, std::string& out) {
  dbformat_detail::AppendRows(table, ' ', out);
}
