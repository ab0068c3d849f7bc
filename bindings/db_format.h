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
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/bigmem.h"
#include "core/files.h"

namespace adv {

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
  // The length of CellText; a view that keeps lengths spares the writers a strlen per cell.
  virtual size_t CellLength(int row, int col) const { return std::strlen(CellText(row, col)); }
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

// Bump storage for the texts of edited rows ("readonly"): zero-terminated copies, freed all
// at once.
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
  void Clear();

 private:
  void NewBlock(size_t need, size_t hint);

  std::vector<BigBlock> Blocks;
  char* Pos = nullptr;
  size_t Left = 0;
};

// The writers' output: raw bytes. Unlike a std::string it is not zero-filled before it is
// written. In memory it grows by doubling; going to a file, it is a small buffer that is
// written out whenever it is full, so that a large table is saved from memory that stays in
// the cache instead of a fresh block the size of the file.
class DbOutput {
 public:
  explicit DbOutput(size_t capacity = 0) : Block(std::max(capacity, size_t{256})) {}
  DbOutput(SafeFileWriter& file, size_t chunk) : Block(std::max(chunk, size_t{256})), File(&file) {}
  const char* Data() const { return Block.get(); }
  size_t Size() const { return Used; }
  // Writes what the buffer holds to the file; false once the file has failed.
  bool Flush() {
    if (!File) return true;
    File->Write(Block.get(), Used);
    Used = 0;
    return File->Ok();
  }
  // Raw writing: Cursor() to Limit() is free space; Commit() takes what was written up to p.
  char* Cursor() const { return Block.get() + Used; }
  char* Limit() const { return Block.get() + Block.size(); }
  void Commit(const char* p) { Used = static_cast<size_t>(p - Block.get()); }
  // At least `need` bytes of free space from the cursor on.
  void Reserve(size_t need) {
    if (Block.size() - Used >= need) return;
    if (File) {
      Flush();
      if (Block.size() >= need) return;
    }
    BigBlock bigger(std::max(2 * Block.size(), Used + need));
    std::memcpy(bigger.get(), Block.get(), Used);
    Block = std::move(bigger);
  }
  void Append(const char* text, size_t n) {
    Reserve(n);
    std::memcpy(Cursor(), text, n);
    Used += n;
  }

 private:
  BigBlock Block;
  size_t Used = 0;
  SafeFileWriter* File = nullptr;
};

// The cells of one row of a DbTableBuilder: Count entries of its Cells from Begin on.
struct DbRowSpan {
  size_t Begin;
  size_t Count;
};

// Where a loaded cell's text is: Length bytes at Offset, followed by a zero. An offset with
// kDbSpilled set counts in the spill block, any other in the text block (see DbTableBuilder).
// Eight bytes a cell, the size of one pointer, and the length comes with it.
struct DbCellRef {
  uint32_t Offset;
  uint32_t Length;
};
inline constexpr uint32_t kDbSpilled = uint32_t{1} << 31;

// The text of a cell held as a DbCellRef.
inline const char* DbCellText(const DbCellRef& cell, const char* text, const char* spill) {
  return (cell.Offset & kDbSpilled) ? spill + (cell.Offset & ~kDbSpilled) : text + cell.Offset;
}

// A sink that keeps a whole table in a few flat blocks (the input as text block, cell
// references, row spans), so that reading a table allocates a handful of times however many
// rows it has. The readers have overloads for it that call it directly instead of through the
// virtual functions.
//
// The builder owns the input, and a cell's text stays where it is: the byte after the cell is
// overwritten with a zero once the reader has gone past it (at the next cell, the next row or
// Finish). Readers only move forward, so that byte is behind them by then. A cell that the
// next cell follows without a byte between them (a word before a parenthesis or a quote in
// the behaviour format) has no byte to spare and is copied to the spill block instead. An
// empty cell refers to the zero after the input.
class DbTableBuilder final : public DbTableSink {
 public:
  // Offsets are 31 bits, and the spill block can take twice the input (a copy of every cell
  // with a zero after each), so the input must stay below 1 GB.
  static constexpr size_t kMaxInput = (size_t{1} << 30) - 1;

  // `input` holds `size` bytes (at most kMaxInput) and a zero after them.
  DbTableBuilder(BigBlock input, size_t size)
      : Text(std::move(input)), Base(Text.get()), Empty(static_cast<uint32_t>(size)) {
    Rows.reserve(size / 32 + 1);
    Cells.reserve(size / 8 + 1);
  }
  [[gnu::always_inline]] void BeginRow() override {
    Terminate(kNone);
    CloseRow();
    Rows.push_back({Cells.size(), 0});
  }
  [[gnu::always_inline]] void AddCell(const char* text, int length) override {
    if (length <= 0) {
      Cells.push_back({Empty, 0});
      return;
    }
    const auto at = static_cast<uint32_t>(text - Base);
    Terminate(at);
    Cells.push_back({at, static_cast<uint32_t>(length)});
    PendingEnd = at + static_cast<uint32_t>(length);
  }
  // Ends the last cell and row; once the reader has returned.
  void Finish() {
    Terminate(kNone);
    CloseRow();
  }
  const char* Input() const { return Base; }

  BigVector<DbRowSpan> Rows;
  BigVector<DbCellRef> Cells;
  BigBlock Text;          // the input, cells terminated in place
  BigVector<char> Spill;  // copied cells

 private:
  static constexpr uint32_t kNone = ~uint32_t{0};

  // A row's count is set when it is complete: counting every cell into the same field makes
  // each addition wait for the one before.
  void CloseRow() {
    if (!Rows.empty()) Rows.back().Count = Cells.size() - Rows.back().Begin;
  }

  // Ends the pending cell before a cell that starts at `next` (kNone: nothing follows on).
  [[gnu::always_inline]] void Terminate(uint32_t next) {
    if (PendingEnd == kNone) return;
    if (PendingEnd != next)
      Base[PendingEnd] = '\0';
    else
      SpillLast();
    PendingEnd = kNone;
  }
  void SpillLast() {
    DbCellRef& last = Cells.back();
    const size_t at = Spill.size();
    Spill.insert(Spill.end(), Base + last.Offset, Base + last.Offset + last.Length);
    Spill.push_back('\0');
    last.Offset = static_cast<uint32_t>(at) | kDbSpilled;
  }

  char* Base;
  uint32_t Empty;
  uint32_t PendingEnd = kNone;
};

// Where the CPU has AVX2, the script and behaviour readers run a build of their own for it.
// For tests: false makes them take the build that every x86-64 CPU runs, so that one machine
// checks both.
void DbFormatAllowWideReaders(bool allow);

// Separated format. Returns the separator named by the header line, or -1 when the input has
// no header line that holds one (an empty file, or a first line shorter than two bytes); the
// rows are then split at `fallback`.
int DbParseSeparated(const char* data, size_t size, DbTableSink& sink, char fallback);
int DbParseSeparated(const char* data, size_t size, DbTableBuilder& sink, char fallback);
// Header line, then every cell followed by the separator; no line feed after the last row.
// Appends to `out`.
void DbFormatSeparated(const DbTableView& table, char separator, std::string& out);
template <class View>
void DbFormatSeparatedOf(const View& table, char separator, DbOutput& out);

// Script format (blank-separated, "#" comment lines).
void DbParseScript(const char* data, size_t size, DbTableSink& sink);
void DbParseScript(const char* data, size_t size, DbTableBuilder& sink);
void DbFormatScript(const DbTableView& table, std::string& out);
template <class View>
void DbFormatScriptOf(const View& table, DbOutput& out);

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

// Copies a short text with a few fixed-size moves instead of a library call; n <= 16.
inline void CopyShort(char* to, const char* from, size_t n) {
  if (n >= 8) {
    std::memcpy(to, from, 8);
    std::memcpy(to + n - 8, from + n - 8, 8);
  } else if (n >= 4) {
    std::memcpy(to, from, 4);
    std::memcpy(to + n - 4, from + n - 4, 4);
  } else {
    for (size_t i = 0; i < n; ++i) to[i] = from[i];
  }
}

// Every cell followed by `after`, rows joined by line feeds. Written through a raw cursor:
// a capacity test and a library call for every cell and separator would cost more than the
// copying. Reserve what the table will take, and the output is allocated once.
template <class View>
void AppendRows(const View& table, char after, DbOutput& out) {
  const int rows = table.RowTotal();
  out.Reserve(1);
  char* p = out.Cursor();
  char* end = out.Limit();
  auto room = [&](size_t need) {
    if (static_cast<size_t>(end - p) >= need) return;
    out.Commit(p);
    out.Reserve(need);
    p = out.Cursor();
    end = out.Limit();
  };
  auto put = [&](const char* text, size_t n) {
    room(std::max(n + 1, size_t{17}));
    if (n <= 16)
      CopyShort(p, text, n);
    else
      std::memcpy(p, text, n);
    p[n] = after;
    p += n + 1;
  };
  for (int r = 0; r < rows; ++r) {
    if (r > 0) {
      room(1);
      *p++ = '\n';
    }
    // A view that can walk a row's cells itself spares three lookups of the row per cell.
    if constexpr (requires { table.VisitCells(r, put); }) {
      table.VisitCells(r, put);
    } else {
      const int cells = table.CellTotal(r);
      for (int c = 0; c < cells; ++c) put(table.CellText(r, c), table.CellLength(r, c));
    }
  }
  out.Commit(p);
}

}  // namespace dbformat_detail

template <class View>
void DbFormatSeparatedOf(const View& table, char separator, DbOutput& out) {
  const char header[] = {'"', separator, '"', '\n'};
  out.Append(header, table.RowTotal() > 0 ? 4 : 3);
  dbformat_detail::AppendRows(table, separator, out);
}

template <class View>
void DbFormatScriptOf(const View& table, DbOutput& out) {
  dbformat_detail::AppendRows(table, ' ', out);
}

}  // namespace adv
