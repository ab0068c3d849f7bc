// The three text formats of the script "db" table, kept apart from the script object so that
// the readers can be tested and fuzzed on plain memory: they report malformed input as a
// result and never stop the process themselves.
//
// Every reader takes the whole file as bytes. Lines end at a line feed; a last line without
// one still counts, an empty tail after the final line feed does not. A zero byte ends the
// content of its line, as it ends a C text. Lines have no length limit.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace adv {

// A table: rows of text cells, each row of its own length.
using DbRow = std::vector<std::string>;
using DbRows = std::vector<DbRow>;

// What a writer's text would not give back when read again: the number of rows that would come
// back changed, and the first of them (-1: none) with why. The writers still write such rows
// as stored files have them; the caller tells the user.
struct DbLoss {
  int Rows = 0;
  int FirstRow = -1;
  const char* Why = nullptr;
  void Add(int row, const char* why) {
    if (Rows++ > 0) return;
    FirstRow = row;
    Why = why;
  }
};

// One warning for a loss (nothing when there is none): the table, the file, the writing method
// ("save", "savescript"), the first row concerned and why, and how many rows in all.
void ReportDbLoss(const DbLoss& loss, const char* table, const char* path, const char* method);

// Separated format: a header line that names the separator between quotes, then one row per
// line, every cell followed by the separator.
//
// Reads `text` into `rows` (cleared first). Returns the separator named by the header line, or
// -1 when the input has no header line that holds one (an empty file, or a first line shorter
// than two bytes); the rows are then split at `fallback`.
int DbReadSeparated(std::string_view text, DbRows& rows, char fallback);
// Appends the file to `out`: the header line, then every cell followed by the separator, rows
// joined by line feeds and no line feed after the last row, unless that row is empty: it then
// gets one, or it would not be read back. Cells holding the separator, a line end or a zero
// byte are reported in the result.
DbLoss DbWriteSeparated(const DbRows& rows, char separator, std::string& out);

// Script format: one row per line, cells separated by blanks; empty and blank lines and lines
// that begin with "#" are skipped, so a row without a non-empty cell cannot be stored.
void DbReadScript(std::string_view text, DbRows& rows);
// Every cell followed by a blank, rows joined by line feeds (a row that cannot be read back is
// still written so, as stored files have it). Returns what reading the text back would lose.
DbLoss DbWriteScript(const DbRows& rows, std::string& out);

// Behaviour format: cells, parenthesis cells, quoted literals, groups in braces and comments.
// The reader's states, as reported in its error messages.
enum class DbBehState { BetweenCells = 0, InPlain = 1, AfterCell = 2, InLiteral = 3 };

struct DbBehError {
  bool Failed = false;
  const char* Message = nullptr;  // one of the texts below
  DbBehState State = DbBehState::BetweenCells;
  int Line = 0;  // 1-based line of the input where the reader stopped
};

inline constexpr const char* kDbBehOpenInGroup = "\"{\" not closed before";
inline constexpr const char* kDbBehCloseFirst = " \"}\" not opened before";
inline constexpr const char* kDbBehCloseAfterCell = "\"}\" not opened before";
inline constexpr const char* kDbBehLiteralEnd = "unexpected end within literal";
inline constexpr const char* kDbBehGroupAtEnd = "\"{\" not closed on the end";

// Reads `text` into `rows` (cleared first). Stops at the first error; `rows` then holds what
// was read up to it.
DbBehError DbReadBehaviour(std::string_view text, DbRows& rows);

}  // namespace adv
