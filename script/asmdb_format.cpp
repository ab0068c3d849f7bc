#include "script/asmdb_format.h"

#include <cstring>

namespace {

// Walks the input line by line without copying. A line excludes its line feed and stops at
// a zero byte, which the old C readers treated as the end of the text.
class LineReader {
 public:
  LineReader(const char* data, size_t size) : Pos(data), End(data + size) {}

  bool Next(const char*& line, int& length) {
    if (Pos >= End) return false;
    const char* nl = static_cast<const char*>(std::memchr(Pos, '\n', static_cast<size_t>(End - Pos)));
    const char* stop = nl ? nl : End;
    line = Pos;
    Pos = nl ? nl + 1 : End;
    const char* zero = static_cast<const char*>(std::memchr(line, '\0', static_cast<size_t>(stop - line)));
    if (zero) stop = zero;
    length = static_cast<int>(stop - line);
    return true;
  }

 private:
  const char* Pos;
  const char* End;
};

bool IsScriptBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

bool IsBehSeparator(char c) { return c == ' ' || c == '\t' || c == '\r' || c == ',' || c == ';'; }

}  // namespace

int DbParseSeparated(const char* data, size_t size, DbTableSink& sink, char fallback) {
  LineReader reader(data, size);
  const char* line;
  int n;
  if (!reader.Next(line, n)) return -1;
  // Only the byte between the quotes counts; the rest of the header line is ignored whatever
  // its length, so a long header never spills into the first row.
  int found = n >= 2 ? static_cast<unsigned char>(line[1]) : -1;
  const char sep = found >= 0 ? static_cast<char>(found) : fallback;
  while (reader.Next(line, n)) {
    sink.BeginRow();
    int start = 0;
    if (!std::memchr(line, '\r', static_cast<size_t>(n))) {
      // The usual line: cells are the spans between separators.
      while (const char* at = static_cast<const char*>(std::memchr(line + start, sep, static_cast<size_t>(n - start)))) {
        const int end = static_cast<int>(at - line);
        sink.AddCell(line + start, end - start);
        start = end + 1;
      }
      if (n - start > 0) sink.AddCell(line + start, n - start);
      continue;
    }
    int cut = -1;  // where a carriage return ended the pending cell's text
    for (int i = 0; i < n; ++i) {
      const char c = line[i];
      if (c == sep) {
        sink.AddCell(line + start, (cut >= 0 ? cut : i) - start);
        start = i + 1;
        cut = -1;
      } else if (c == '\r' && cut < 0) {
        cut = i;
      }
    }
    const int tail = (cut >= 0 ? cut : n) - start;
    if (tail > 0) sink.AddCell(line + start, tail);
  }
  return found;
}

void DbFormatSeparated(const DbTableView& table, char separator, std::string& out) {
  out.push_back('"');
  out.push_back(separator);
  out.push_back('"');
  const int rows = table.RowTotal();
  if (rows > 0) out.push_back('\n');
  for (int r = 0; r < rows; ++r) {
    if (r > 0) out.push_back('\n');
    const int cells = table.CellTotal(r);
    for (int c = 0; c < cells; ++c) {
      out.append(table.CellText(r, c));
      out.push_back(separator);
    }
  }
}

void DbParseScript(const char* data, size_t size, DbTableSink& sink) {
  LineReader reader(data, size);
  const char* line;
  int n;
  while (reader.Next(line, n)) {
    if (n == 0 || line[0] == '#') continue;
    int i = 0;
    while (i < n && IsScriptBlank(line[i])) ++i;
    // A carriage return counts as a blank here too, so the empty lines of a CRLF file are
    // skipped like those of a plain one instead of becoming rows with one empty cell.
    if (i == n) continue;
    sink.BeginRow();
    if (i > 0) sink.AddCell(line, 0);
    while (i < n) {
      const int start = i;
      while (i < n && !IsScriptBlank(line[i])) ++i;
      sink.AddCell(line + start, i - start);
      while (i < n && IsScriptBlank(line[i])) ++i;
    }
  }
}

void DbFormatScript(const DbTableView& table, std::string& out) {
  const int rows = table.RowTotal();
  for (int r = 0; r < rows; ++r) {
    if (r > 0) out.push_back('\n');
    const int cells = table.CellTotal(r);
    for (int c = 0; c < cells; ++c) {
      out.append(table.CellText(r, c));
      out.push_back(' ');
    }
  }
}

DbBehError DbParseBehaviour(const char* data, size_t size, DbTableSink& sink) {
  LineReader reader(data, size);
  const char* line;
  int n;
  int lineNo = 0;
  bool inGroup = false;
  DbBehError err;
  auto fail = [&](const char* message, DbBehState state) {
    err.Failed = true;
    err.Message = message;
    err.State = state;
    err.Line = lineNo;
    return err;
  };

  while (reader.Next(line, n)) {
    ++lineNo;
    DbBehState state = DbBehState::BetweenCells;
    bool lineHasRow = false;
    int start = 0;
    // Outside a group the first cell of a line opens the line's row; inside one, cells go to
    // the group's row, which is always the last row.
    auto addCell = [&](const char* text, int length) {
      if (!inGroup && !lineHasRow) {
        sink.BeginRow();
        lineHasRow = true;
      }
      sink.AddCell(text, length);
    };
    auto endPlain = [&](int at) {
      if (state == DbBehState::InPlain) {
        addCell(line + start, at - start);
        state = DbBehState::AfterCell;
      }
    };

    bool closed = false;
    int i = 0;
    for (; i < n && !closed; ++i) {
      const char c = line[i];
      if (state == DbBehState::InLiteral) {
        if (c == '"') {
          addCell(line + start, i - start);  // keeps the opening quote, drops the closing one
          state = DbBehState::AfterCell;
        }
        continue;
      }
      if (IsBehSeparator(c)) {
        endPlain(i);
        continue;
      }
      if (c == '#') break;
      switch (c) {
        case '(':
        case ')':
          endPlain(i);
          // A bare parenthesis at the start of a line stands where a name would; the empty
          // cell keeps the arguments at the same positions as in a named row.
          if (state == DbBehState::BetweenCells) addCell(line + i, 0);
          addCell(line + i, 1);
          state = DbBehState::AfterCell;
          break;
        case '"':
          endPlain(i);
          start = i;
          state = DbBehState::InLiteral;
          break;
        case '{':
          endPlain(i);
          if (inGroup) return fail(kDbBehOpenInGroup, state);
          if (state == DbBehState::BetweenCells && !lineHasRow) {
            sink.BeginRow();
            lineHasRow = true;
          }
          inGroup = true;
          break;
        case '}':
          endPlain(i);
          if (!inGroup)
            return fail(state == DbBehState::BetweenCells ? kDbBehCloseFirst : kDbBehCloseAfterCell, state);
          inGroup = false;
          closed = true;  // the rest of the line is ignored
          break;
        default:
          if (state != DbBehState::InPlain) {
            start = i;
            state = DbBehState::InPlain;
          }
          break;
      }
    }
    if (closed) continue;
    if (state == DbBehState::InLiteral) return fail(kDbBehLiteralEnd, state);
    endPlain(i);
  }
  if (inGroup) return fail(kDbBehGroupAtEnd, DbBehState::BetweenCells);
  return err;
}
