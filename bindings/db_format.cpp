#include "bindings/db_format.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include "core/log.h"

namespace adv {

namespace {

// Builds the rows of a table cell by cell. A row's cells are noted as spans of the text and
// go into the table when the next row begins (or at Finish), at the row's final size: one
// allocation a row however many cells it has.
class RowBuilder {
 public:
  explicit RowBuilder(DbRows& rows) : Rows(rows) { Rows.clear(); }
  RowBuilder(const RowBuilder&) = delete;
  RowBuilder& operator=(const RowBuilder&) = delete;

  void BeginRow() {
    Flush();
    Open = true;
  }
  // To the row begun last; the text must outlive the builder.
  void AddCell(std::string_view cell) { Cells.push_back(cell); }
  // Stores the last row.
  void Finish() { Flush(); }

 private:
  void Flush() {
    if (!Open) return;
    Rows.emplace_back(Cells.begin(), Cells.end());
    Cells.clear();
    Open = false;
  }

  DbRows& Rows;
  std::vector<std::string_view> Cells;
  bool Open = false;
};

// Walks the lines of a file: each without its line feed, and cut at a first zero byte.
class Lines {
 public:
  // Files almost never hold a zero byte: one search spares every line its own.
  explicit Lines(std::string_view text)
      : Rest(text), HasZero(text.find('\0') != std::string_view::npos) {}
  bool Next(std::string_view& line) {
    if (Rest.empty()) return false;
    const size_t feed = Rest.find('\n');
    line = Rest.substr(0, feed);
    Rest.remove_prefix(feed == std::string_view::npos ? Rest.size() : feed + 1);
    if (HasZero) line = line.substr(0, line.find('\0'));
    return true;
  }

 private:
  std::string_view Rest;
  bool HasZero;
};

// Rows joined by line feeds, every cell followed by `after`.
void AppendRows(const DbRows& rows, char after, std::string& out) {
  size_t size = out.size() + rows.size();
  for (const DbRow& row : rows)
    for (const std::string& cell : row) size += cell.size() + 1;
  out.reserve(size + 1);
  for (size_t r = 0; r < rows.size(); ++r) {
    if (r > 0) out += '\n';
    for (const std::string& cell : rows[r]) {
      out += cell;
      out += after;
    }
  }
}

// Script format: what separates cells.
bool IsGap(char c) {
  return c == ' ' || c == '\t' || c == '\r';
}

// Behaviour format: the bytes that make up plain cells.
constexpr std::array<bool, 256> kPlain = [] {
  std::array<bool, 256> plain{};
  plain.fill(true);
  for (unsigned char c : std::string_view(" \t\r\n,;#()\"{}\0", 13)) plain[c] = false;
  return plain;
}();

bool IsPlain(char c) {
  return kPlain[static_cast<unsigned char>(c)];
}

}  // namespace

void ReportDbLoss(const DbLoss& loss, const char* table, const char* path, const char* method) {
  if (loss.Rows == 0) return;
  const char* why = loss.Why ? loss.Why : "";
  if (loss.Rows == 1)
    Warn("db %s: %s %s: row %d will not read back as it is: %s", table, method, path, loss.FirstRow,
         why);
  else
    Warn("db %s: %s %s: %d rows will not read back as they are; the first, row %d: %s", table,
         method, path, loss.Rows, loss.FirstRow, why);
}

int DbReadSeparated(std::string_view text, DbRows& rows, char fallback) {
  RowBuilder table(rows);
  Lines lines(text);
  std::string_view line;
  if (!lines.Next(line)) return -1;
  // Only the byte between the quotes counts; the rest of the header line is ignored.
  const int found = line.size() >= 2 ? static_cast<unsigned char>(line[1]) : -1;
  const char separator = found >= 0 ? static_cast<char>(found) : fallback;
  const bool hasReturn = text.find('\r') != std::string_view::npos;
  while (lines.Next(line)) {
    table.BeginRow();
    for (size_t start = 0; start < line.size();) {
      const size_t at = line.find(separator, start);
      std::string_view cell = line.substr(start, at - start);
      // A carriage return ends the cell's text.
      if (hasReturn) cell = cell.substr(0, cell.find('\r'));
      // A cell without a separator after it, at the end of the line, counts only when it
      // holds something.
      if (at != std::string_view::npos || !cell.empty()) table.AddCell(cell);
      if (at == std::string_view::npos) break;
      start = at + 1;
    }
  }
  table.Finish();
  return found;
}

namespace {

void WriteSeparated(const DbRows& rows, char separator, std::string& out) {
  out += '"';
  out += separator;
  out += '"';
  if (rows.empty()) return;
  out += '\n';
  AppendRows(rows, separator, out);
  // Rows are joined by line feeds and the last line feed of a file ends its last line, so an
  // empty last row needs one more to be read back as a row.
  if (rows.back().empty()) out += '\n';
}

}  // namespace

DbLoss DbWriteSeparated(const DbRows& rows, char separator, std::string& out) {
  DbLoss loss;
  for (size_t r = 0; r < rows.size(); ++r) {
    for (const std::string& cell : rows[r]) {
      const char* why = nullptr;
      if (cell.find(separator) != std::string::npos)
        why = "a cell holding the separator is split on reading";
      else if (cell.find_first_of(std::string_view("\n\r\0", 3)) != std::string::npos)
        why = "a cell holding a line end or a zero byte is cut on reading";
      if (why) {
        loss.Add(static_cast<int>(r), why);
        break;
      }
    }
  }
  WriteSeparated(rows, separator, out);
  return loss;
}

void DbReadScript(std::string_view text, DbRows& rows) {
  RowBuilder table(rows);
  // Most files separate cells by spaces alone; their cells end at a space, found by a search.
  const bool spacesOnly =
      text.find('\t') == std::string_view::npos && text.find('\r') == std::string_view::npos;
  Lines lines(text);
  std::string_view line;
  while (lines.Next(line)) {
    if (!line.empty() && line[0] == '#') continue;
    bool rowBegun = false;  // at the line's first cell: a line without one is skipped
    // The pieces between gaps; those between two gaps in a row are empty and no cells.
    for (size_t start = 0; start < line.size();) {
      size_t end = start;
      if (spacesOnly) {
        end = std::min(line.find(' ', start), line.size());
      } else {
        while (end < line.size() && !IsGap(line[end])) ++end;
      }
      if (end > start) {
        if (!rowBegun) {
          table.BeginRow();
          rowBegun = true;
          if (start > 0) table.AddCell({});  // a line that begins with blanks
        }
        table.AddCell(line.substr(start, end - start));
      }
      start = end + 1;
    }
  }
  table.Finish();
}

namespace {

// Why reading the script format back would not give `row` again, or null when it would.
const char* ScriptLossOf(const DbRow& row) {
  size_t last = row.size();
  while (last > 0 && row[last - 1].empty()) --last;
  if (last == 0) return "a row without text is skipped on reading";
  if (last < row.size()) return "empty cells at the end of a row are not read back";
  for (size_t c = 0; c < row.size(); ++c) {
    const std::string& cell = row[c];
    // An empty first cell comes back from the line's leading blank; other empty cells vanish.
    if (cell.empty() && c > 0) return "an empty cell inside a row is not read back";
    if (cell.find_first_of(" \t\r\n") != std::string::npos)
      return "a cell holding a blank, tab or line end is split on reading";
    if (cell.find('\0') != std::string::npos) return "a cell holding a zero byte is cut on reading";
  }
  // A line that starts with "#" is a comment (a row whose first cell is empty starts with a
  // blank and is safe). The first line of the text also holds nothing before it.
  if (!row[0].empty() && row[0][0] == '#')
    return "a row whose first cell starts with # is a comment";
  return nullptr;
}

}  // namespace

DbLoss DbWriteScript(const DbRows& rows, std::string& out) {
  AppendRows(rows, ' ', out);
  DbLoss loss;
  for (size_t r = 0; r < rows.size(); ++r) {
    if (const char* why = ScriptLossOf(rows[r])) loss.Add(static_cast<int>(r), why);
  }
  return loss;
}

namespace {

DbBehError ReadBehaviourRows(std::string_view text, RowBuilder& table) {
  DbBehError err;
  int lineNo = 0;
  bool inGroup = false;
  auto fail = [&](const char* message, DbBehState state) {
    err.Failed = true;
    err.Message = message;
    err.State = state;
    err.Line = lineNo;
    return err;
  };
  Lines lines(text);
  std::string_view line;
  while (lines.Next(line)) {
    ++lineNo;
    // Outside a group the line's first cell begins a row; in a group its cells go to the
    // group's row.
    bool needRow = !inGroup;
    auto add = [&](std::string_view cell) {
      if (needRow) {
        table.BeginRow();
        needRow = false;
      }
      table.AddCell(cell);
    };
    DbBehState state = DbBehState::BetweenCells;
    for (size_t i = 0; i < line.size(); ++i) {
      const char c = line[i];
      if (IsPlain(c)) {
        size_t end = i + 1;
        while (end < line.size() && IsPlain(line[end])) ++end;
        add(line.substr(i, end - i));
        state = DbBehState::AfterCell;
        i = end - 1;
        continue;
      }
      if (c == '#') break;  // a comment to the end of the line
      if (c == '(' || c == ')') {
        // A bare parenthesis first on its line stands where a name would: the empty cell keeps
        // the arguments at the same positions as in a named row.
        if (state == DbBehState::BetweenCells) add({});
        add(line.substr(i, 1));
        state = DbBehState::AfterCell;
      } else if (c == '"') {
        const size_t close = line.find('"', i + 1);
        if (close == std::string_view::npos) return fail(kDbBehLiteralEnd, DbBehState::InLiteral);
        add(line.substr(i, close - i));  // keeps the opening quote, drops the closing one
        state = DbBehState::AfterCell;
        i = close;
      } else if (c == '{') {
        if (inGroup) return fail(kDbBehOpenInGroup, state);
        // First on its line, a brace begins the group's row; after cells, that row is the
        // line's.
        if (needRow) {
          table.BeginRow();
          needRow = false;
        }
        inGroup = true;
      } else if (c == '}') {
        if (!inGroup)
          return fail(state == DbBehState::BetweenCells ? kDbBehCloseFirst : kDbBehCloseAfterCell,
                      state);
        inGroup = false;
        break;  // the rest of the line is ignored
      }
      // Anything else separates cells.
    }
  }
  if (inGroup) return fail(kDbBehGroupAtEnd, DbBehState::BetweenCells);
  return err;
}

}  // namespace

DbBehError DbReadBehaviour(std::string_view text, DbRows& rows) {
  RowBuilder table(rows);
  const DbBehError err = ReadBehaviourRows(text, table);
  table.Finish();
  return err;
}

}  // namespace adv
