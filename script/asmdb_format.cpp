#include "script/asmdb_format.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Walks the input line by line without copying. A line excludes its line feed and stops at
// a zero byte, which the old C readers treated as the end of the text.
class LineReader {
 public:
  // Files almost never hold a zero byte: one search over the whole input spares every line
  // its own.
  LineReader(const char* data, size_t size)
      : Pos(data), End(data + size), HasZero(size > 0 && std::memchr(data, '\0', size)) {}

  bool Next(const char*& line, int& length) {
    if (Pos >= End) return false;
    const char* nl = static_cast<const char*>(std::memchr(Pos, '\n', static_cast<size_t>(End - Pos)));
    const char* stop = nl ? nl : End;
    line = Pos;
    Pos = nl ? nl + 1 : End;
    if (HasZero) {
      const char* zero = static_cast<const char*>(std::memchr(line, '\0', static_cast<size_t>(stop - line)));
      if (zero) stop = zero;
    }
    length = static_cast<int>(stop - line);
    return true;
  }
  // Where the next line starts.
  const char* Rest() const { return Pos; }

 private:
  const char* Pos;
  const char* End;
  bool HasZero;
};

// Finding cells byte by byte costs a mispredicted branch at nearly every cell boundary, which
// is most of the time of a table of short cells. The fast readers below instead compare 64
// bytes at a time against the few bytes that matter and walk the set bits of the result.

constexpr size_t kBlock = 64;

// Bit i is set when byte i of the block is one of `set`; the block must have 64 readable bytes.
template <size_t N>
uint64_t MatchBlock(const char* p, const char (&set)[N]) {
#if defined(__SSE2__)
  uint64_t mask = 0;
  for (size_t k = 0; k < kBlock; k += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k));
    __m128i hit = _mm_cmpeq_epi8(v, _mm_set1_epi8(set[0]));
    for (size_t j = 1; j < N; ++j) hit = _mm_or_si128(hit, _mm_cmpeq_epi8(v, _mm_set1_epi8(set[j])));
    mask |= static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(hit))) << k;
  }
  return mask;
#else
  uint64_t mask = 0;
  for (size_t i = 0; i < kBlock; ++i)
    for (size_t j = 0; j < N; ++j)
      if (p[i] == set[j]) mask |= uint64_t{1} << i;
  return mask;
#endif
}

// Calls visit(block, readable, valid) for every 64-byte block of [begin, end): `readable` is
// the block itself, or for a last block shorter than 64 bytes a zero-padded copy of it, and
// `valid` is how many of its bytes are input.
template <class Visit>
void ForEachBlock(const char* begin, const char* end, Visit&& visit) {
  const char* p = begin;
  for (; static_cast<size_t>(end - p) >= kBlock; p += kBlock) visit(p, p, kBlock);
  if (p < end) {
    char tail[kBlock] = {};
    const size_t valid = static_cast<size_t>(end - p);
    std::memcpy(tail, p, valid);
    visit(p, static_cast<const char*>(tail), valid);
  }
}

int LowBit(uint64_t m) { return std::countr_zero(m); }

bool IsScriptBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

bool IsBehSeparator(char c) { return c == ' ' || c == '\t' || c == '\r' || c == ',' || c == ';'; }

template <class Sink>
int ParseSeparated(const char* data, size_t size, Sink& sink, char fallback) {
  LineReader reader(data, size);
  const char* line;
  int n;
  if (!reader.Next(line, n)) return -1;
  // Only the byte between the quotes counts; the rest of the header line is ignored whatever
  // its length, so a long header never spills into the first row.
  int found = n >= 2 ? static_cast<unsigned char>(line[1]) : -1;
  const char sep = found >= 0 ? static_cast<char>(found) : fallback;
  // As with zero bytes, one search tells whether any line can hold a carriage return.
  const bool hasCr = std::memchr(data, '\r', size) != nullptr;
  if (!hasCr && sep != '\0' && !std::memchr(data, '\0', size)) {
    // Neither zero bytes nor carriage returns: a cell ends at every separator and at every
    // line feed, and a line feed also starts the next row unless it ends the input.
    const char* start = reader.Rest();
    const char* end = data + size;
    if (start >= end) return found;
    sink.BeginRow();
    const char set[] = {sep, '\n'};
    ForEachBlock(start, end, [&](const char* block, const char* readable, size_t) {
      for (uint64_t mask = MatchBlock(readable, set); mask; mask &= mask - 1) {
        const char* at = block + LowBit(mask);
        if (*at == '\n') {
          if (at > start) sink.AddCell(start, static_cast<int>(at - start));
          if (at + 1 < end) sink.BeginRow();
        } else {
          sink.AddCell(start, static_cast<int>(at - start));
        }
        start = at + 1;
      }
    });
    if (end > start) sink.AddCell(start, static_cast<int>(end - start));
    return found;
  }
  while (reader.Next(line, n)) {
    sink.BeginRow();
    int start = 0;
    if (!hasCr || !std::memchr(line, '\r', static_cast<size_t>(n))) {
      // The usual line: cells are the spans between separators. Cells are short, so a plain
      // loop beats a library search call per cell.
      for (int i = 0; i < n; ++i) {
        if (line[i] == sep) {
          sink.AddCell(line + start, i - start);
          start = i + 1;
        }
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

template <class Sink>
void ParseScript(const char* data, size_t size, Sink& sink) {
  if (size > 0 && !std::memchr(data, '\0', size)) {
    // Without zero bytes: a cell is a run between "gaps" (blanks and line feeds). The walk
    // stops at the end of every cell (the gap byte after it) and at every line feed; a cell's
    // start is the last start bit before its end, or the start carried over from an earlier
    // block.
    const char* end = data + size;
    const char* lineStart = data;
    const char* openStart = data;  // the start of a cell that runs past the block
    bool lineHasRow = false;
    bool comment = false;
    uint64_t gapBefore = 1;  // the input starts as a line does
    const char gaps[] = {' ', '\t', '\r', '\n'};
    const char feeds[] = {'\n'};
    auto cell = [&](const char* start, const char* stop) {
      if (comment) return;
      if (!lineHasRow) {
        if (start == lineStart && *start == '#') {
          comment = true;
          return;
        }
        sink.BeginRow();
        lineHasRow = true;
        if (start != lineStart) sink.AddCell(lineStart, 0);
      }
      sink.AddCell(start, static_cast<int>(stop - start));
    };
    ForEachBlock(data, end, [&](const char* block, const char* readable, size_t valid) {
      const uint64_t inside = valid == kBlock ? ~uint64_t{0} : (uint64_t{1} << valid) - 1;
      const uint64_t gap = MatchBlock(readable, gaps);
      const uint64_t lf = MatchBlock(readable, feeds);
      const uint64_t shifted = (gap << 1) | gapBefore;
      gapBefore = gap >> 63;
      const uint64_t starts = ~gap & shifted & inside;
      const uint64_t ends = gap & ~shifted;
      for (uint64_t events = ends | lf; events; events &= events - 1) {
        const int at = LowBit(events);
        const uint64_t bit = uint64_t{1} << at;
        if (ends & bit) {
          const uint64_t before = starts & (bit - 1);
          cell(before ? block + (63 - std::countl_zero(before)) : openStart, block + at);
        }
        if (lf & bit) {
          lineStart = block + at + 1;
          lineHasRow = false;
          comment = false;
        }
      }
      if (starts) {
        const int last = 63 - std::countl_zero(starts);
        if (last == 63 || (ends >> (last + 1)) == 0) openStart = block + last;
      }
    });
    if (!IsScriptBlank(end[-1]) && end[-1] != '\n') cell(openStart, end);
    return;
  }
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

// The bytes that end a plain cell of the behaviour format (or a line); every other byte
// continues it.
struct BehBreaks {
  bool Is[256] = {};
  constexpr BehBreaks() {
    for (unsigned char c : {' ', '\t', '\r', ',', ';', '#', '(', ')', '"', '{', '}', '\n', '\0'}) Is[c] = true;
  }
};
constexpr BehBreaks kBehBreaks;

template <class Sink>
DbBehError ParseBehaviour(const char* data, size_t size, Sink& sink) {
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
        const char* quote = static_cast<const char*>(std::memchr(line + i, '"', static_cast<size_t>(n - i)));
        if (!quote) {
          i = n;
          break;
        }
        i = static_cast<int>(quote - line);
        addCell(line + start, i - start);  // keeps the opening quote, drops the closing one
        state = DbBehState::AfterCell;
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
          // The rest of the run in one go.
          while (i + 1 < n && !kBehBreaks.Is[static_cast<unsigned char>(line[i + 1])]) ++i;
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

}  // namespace

int DbParseSeparated(const char* data, size_t size, DbTableSink& sink, char fallback) {
  return ParseSeparated(data, size, sink, fallback);
}
int DbParseSeparated(const char* data, size_t size, DbTableBuilder& sink, char fallback) {
  return ParseSeparated(data, size, sink, fallback);
}
void DbParseScript(const char* data, size_t size, DbTableSink& sink) { ParseScript(data, size, sink); }
void DbParseScript(const char* data, size_t size, DbTableBuilder& sink) { ParseScript(data, size, sink); }
DbBehError DbParseBehaviour(const char* data, size_t size, DbTableSink& sink) {
  return ParseBehaviour(data, size, sink);
}
DbBehError DbParseBehaviour(const char* data, size_t size, DbTableBuilder& sink) {
  return ParseBehaviour(data, size, sink);
}
