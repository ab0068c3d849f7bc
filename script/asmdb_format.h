// The three text formats of the script "db" table, kept apart from the script object so that
// the readers can be tested and fuzzed on plain memory: they report malformed input as a
// result and never stop the process themselves.
//
// Every reader takes the whole file as bytes. Lines end at a line feed; a last line without
// one still counts, an empty tail after the final line feed does not. A zero byte ends the
// content of its line, as it ends a C text. Lines have no length limit.
#pragma once

#include <cstddef>
#include <string>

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

// Separated format. Returns the separator named by the header line, or -1 when the input has
// no header line that holds one (an empty file, or a first line shorter than two bytes); the
// rows are then split at `fallback`.
int DbParseSeparated(const char* data, size_t size, DbTableSink& sink, char fallback);
// Header line, then every cell followed by the separator; no line feed after the last row.
void DbFormatSeparated(const DbTableView& table, char separator, std::string& out);

// Script format (blank-separated, "#" comment lines).
void DbParseScript(const char* data, size_t size, DbTableSink& sink);
void DbFormatScript(const DbTableView& table, std::string& out);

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
