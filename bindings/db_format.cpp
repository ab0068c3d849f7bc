#include "bindings/db_format.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Where the compiler can build single functions for AVX2, the script and behaviour readers
// are built a second time for it and picked at run time. The wider compares and the bit
// instructions that come with it (BMI) take a fair share off reading a table of short cells.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define DB_FORMAT_AVX2 1
#include <immintrin.h>

namespace adv {
#else
#define DB_FORMAT_AVX2 0
#endif

namespace {

bool AllowWide = true;

// Walks the input line by line without copying. A line excludes its line feed and stops at
// a zero byte, as a C text would.
class LineReader {
 public:
  // Files almost never hold a zero byte: one search over the whole input spares every line
  // its own.
  LineReader(const char* data, size_t size)
      : Pos(data), End(data + size), HasZero(size > 0 && std::memchr(data, '\0', size)) {}

  bool Next(const char*& line, int& length) {
    if (Pos >= End) return false;
    const char* nl =
        static_cast<const char*>(std::memchr(Pos, '\n', static_cast<size_t>(End - Pos)));
    const char* stop = nl ? nl : End;
    line = Pos;
    Pos = nl ? nl + 1 : End;
    if (HasZero) {
      const char* zero =
          static_cast<const char*>(std::memchr(line, '\0', static_cast<size_t>(stop - line)));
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
    for (size_t j = 1; j < N; ++j)
      hit = _mm_or_si128(hit, _mm_cmpeq_epi8(v, _mm_set1_epi8(set[j])));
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

// The index of the lowest set bit; m must not be zero. (std::countr_zero also handles zero,
// with a test that these hot loops can do without.)
int LowBit(uint64_t m) {
  return __builtin_ctzll(m);
}

// One past the index of the highest set bit; m must not be zero.
int PastHighBit(uint64_t m) {
  return 64 - __builtin_clzll(m);
}

// The 64 readable bytes of the block at `pos`: the input itself, or for a last block shorter
// than that a copy in `tail` padded with blanks, which in the script and behaviour formats
// end a last cell and are nothing else.
const char* BlockBytes(const char* data, size_t size, size_t pos, char (&tail)[kBlock]) {
  if (size - pos >= kBlock) return data + pos;
  std::memset(tail, ' ', kBlock);
  std::memcpy(tail, data + pos, size - pos);
  return tail;
}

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

// One 64-byte block compared against several bytes: the masks the script reader needs.
struct ScriptMasks {
  uint64_t Gaps;   // blank, carriage return, line feed or zero
  uint64_t Feeds;  // line feed
  uint64_t Zeros;
  uint64_t Hashes;
};

inline ScriptMasks MatchScript(const char* p) {
#if defined(__SSE2__)
  ScriptMasks m{};
  for (size_t k = 0; k < kBlock; k += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k));
    auto eq = [&](char c) { return _mm_cmpeq_epi8(v, _mm_set1_epi8(c)); };
    const __m128i lf = eq('\n');
    const __m128i zero = _mm_cmpeq_epi8(v, _mm_setzero_si128());
    // Tab and carriage return differ in one bit.
    const __m128i tabCr = _mm_cmpeq_epi8(_mm_or_si128(v, _mm_set1_epi8(4)), _mm_set1_epi8('\r'));
    const __m128i gap = _mm_or_si128(_mm_or_si128(eq(' '), tabCr), _mm_or_si128(lf, zero));
    auto bits = [&](__m128i x) {
      return static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(x))) << k;
    };
    m.Gaps |= bits(gap);
    m.Feeds |= bits(lf);
    m.Zeros |= bits(zero);
    m.Hashes |= bits(eq('#'));
  }
  return m;
#else
  const char gaps[] = {' ', '\t', '\r', '\n', '\0'}, feeds[] = {'\n'}, zeros[] = {'\0'},
             hashes[] = {'#'};
  return {MatchBlock(p, gaps), MatchBlock(p, feeds), MatchBlock(p, zeros), MatchBlock(p, hashes)};
#endif
}

#if DB_FORMAT_AVX2
// (Lambdas would not be compiled for AVX2 along with the function they are in.)
__attribute__((target("avx2,bmi,bmi2,popcnt"))) inline ScriptMasks MatchScriptWide(const char* p) {
  ScriptMasks m{};
  for (size_t k = 0; k < kBlock; k += 32) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + k));
    const __m256i lf = _mm256_cmpeq_epi8(v, _mm256_set1_epi8('\n'));
    const __m256i zero = _mm256_cmpeq_epi8(v, _mm256_setzero_si256());
    const __m256i tabCr =
        _mm256_cmpeq_epi8(_mm256_or_si256(v, _mm256_set1_epi8(4)), _mm256_set1_epi8('\r'));
    const __m256i gap =
        _mm256_or_si256(_mm256_or_si256(_mm256_cmpeq_epi8(v, _mm256_set1_epi8(' ')), tabCr),
                        _mm256_or_si256(lf, zero));
    const __m256i hash = _mm256_cmpeq_epi8(v, _mm256_set1_epi8('#'));
    m.Gaps |= static_cast<uint64_t>(static_cast<uint32_t>(_mm256_movemask_epi8(gap))) << k;
    m.Feeds |= static_cast<uint64_t>(static_cast<uint32_t>(_mm256_movemask_epi8(lf))) << k;
    m.Zeros |= static_cast<uint64_t>(static_cast<uint32_t>(_mm256_movemask_epi8(zero))) << k;
    m.Hashes |= static_cast<uint64_t>(static_cast<uint32_t>(_mm256_movemask_epi8(hash))) << k;
  }
  return m;
}
#endif

template <bool Wide>
inline ScriptMasks MatchScriptOf(const char* p) {
#if DB_FORMAT_AVX2
  if constexpr (Wide) return MatchScriptWide(p);
#endif
  return MatchScript(p);
}

template <bool Wide, class Sink>
__attribute__((always_inline)) inline void ReadScript(const char* data, size_t size, Sink& sink) {
  // A cell is a run between gaps; the bits where runs start and end pair up in order, so the
  // walk takes one of each per cell. What the cells ignore (a comment line, the rest of a line
  // after a zero byte) is cleared from both before the walk: an addition carries each start
  // of it up to the line feed, flipping every bit on the way.
  //
  // The bits of a run of blocks are worked out first and their cells handed out after. Each
  // loop then keeps what it needs in registers, and handing out cells, which mostly waits on
  // the sink's stores, does not have the next block's loads mixed in with them.
  uint64_t gapBefore = 1;        // the input starts as if after a gap ...
  uint64_t feedBefore = 1;       // ... and a line feed
  uint64_t ignoring = 0;         // 1: the block starts in the ignored rest of a line
  bool open = false;             // a cell runs past the end of the block ...
  const char* openStart = data;  // ... from here
  bool fresh = true;             // the current line has no row yet ...
  const char* lineStart = data;  // ... and starts here
  auto cell = [&](const char* start, const char* stop) {
    if (fresh) {
      fresh = false;
      sink.BeginRow();
      if (start != lineStart) sink.AddCell(lineStart, 0);
    }
    sink.AddCell(start, static_cast<int>(stop - start));
  };
  struct Bits {
    uint64_t Starts, Ends, Feeds;
  };
  constexpr size_t kRun = 32;
  Bits run[kRun];
  char tail[kBlock];
  for (size_t pos = 0; pos < size;) {
    const size_t first = pos;
    const size_t count = std::min(kRun, (size - pos + kBlock - 1) / kBlock);
    for (size_t i = 0; i < count; ++i, pos += kBlock) {
      const ScriptMasks m = MatchScriptOf<Wide>(BlockBytes(data, size, pos, tail));
      const uint64_t shifted = (m.Gaps << 1) | gapBefore;
      uint64_t starts = ~m.Gaps & shifted;
      uint64_t ends = m.Gaps & ~shifted;
      // A "#" first on its line and a zero byte each drop the rest of their line: the run
      // starts from it up to the feed, and the run ends after it up to the feed.
      const uint64_t drops = m.Zeros | (m.Hashes & ((m.Feeds << 1) | feedBefore)) | ignoring;
      gapBefore = m.Gaps >> 63;
      feedBefore = m.Feeds >> 63;
      if (drops) {
        const uint64_t ignoringIn = ignoring;
        uint64_t sum;
        ignoring = __builtin_add_overflow(~m.Feeds, drops, &sum);
        const uint64_t ignored = ((sum ^ ~m.Feeds) | drops) & ~m.Feeds;
        starts &= ~ignored;
        ends &= ~((ignored << 1) | ignoringIn);
      }
      run[i] = {starts, ends, m.Feeds};
    }
    for (size_t i = 0; i < count; ++i) {
      const char* const block = data + first + i * kBlock;
      uint64_t starts = run[i].Starts;
      uint64_t ends = run[i].Ends;
      uint64_t feeds = run[i].Feeds;
      if (open && ends) {
        cell(openStart, block + LowBit(ends));
        ends &= ends - 1;
        open = false;
      }
      for (; ends; ends &= ends - 1) {
        const uint64_t start = starts & -starts;
        starts ^= start;
        // A line feed before this cell's start puts it on a new line.
        if (const uint64_t before = feeds & (start - 1)) {
          feeds ^= before;
          fresh = true;
          lineStart = block + PastHighBit(before);
        }
        cell(block + LowBit(start), block + LowBit(ends));
      }
      if (starts) {
        open = true;
        openStart = block + LowBit(starts);
      }
      if (feeds) {
        fresh = true;
        lineStart = block + PastHighBit(feeds);
      }
    }
  }
  if (open) cell(openStart, data + size);
}

// The masks the behaviour reader needs from one 64-byte block.
struct BehMasks {
  uint64_t Breaks;  // every byte that cannot be in a plain cell
  uint64_t Quotes;
  uint64_t Feeds;
  uint64_t Zeros;
  uint64_t Drops;   // what ignores the rest of its line outside a literal: "#", "}", zero
  uint64_t Braces;  // "{" or "}"
  uint64_t Parens;  // "(" or ")"
};

// Braces and zero bytes are rare enough to be told apart afterwards, byte by byte, in the
// few blocks that hold any.
inline void SortRare(const char* p, uint64_t rare, BehMasks& m) {
  for (; rare; rare &= rare - 1) {
    const uint64_t bit = rare & -rare;
    const char c = p[LowBit(bit)];
    if (c == '\0') {
      m.Zeros |= bit;
      m.Drops |= bit;
    } else {
      m.Braces |= bit;
      if (c == '}') m.Drops |= bit;
    }
  }
}

inline BehMasks MatchBehaviour(const char* p) {
  BehMasks m{};
  uint64_t hashes = 0, rare = 0, seps = 0;
#if defined(__SSE2__)
  for (size_t k = 0; k < kBlock; k += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k));
    auto eq = [&](char c) { return _mm_cmpeq_epi8(v, _mm_set1_epi8(c)); };
    // Tab and carriage return, and "(" and ")", differ in one bit each.
    auto eqOr = [&](char bit, char c) {
      return _mm_cmpeq_epi8(_mm_or_si128(v, _mm_set1_epi8(bit)), _mm_set1_epi8(c));
    };
    auto any = [](__m128i a, __m128i b) { return _mm_or_si128(a, b); };
    auto bits = [&](__m128i x) {
      return static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(x))) << k;
    };
    m.Quotes |= bits(eq('"'));
    m.Feeds |= bits(eq('\n'));
    m.Parens |= bits(eqOr(1, ')'));
    hashes |= bits(eq('#'));
    rare |= bits(any(_mm_cmpeq_epi8(v, _mm_setzero_si128()), any(eq('{'), eq('}'))));
    seps |= bits(any(any(eq(' '), eqOr(4, '\r')), any(eq(','), eq(';'))));
  }
#else
  const char quotes[] = {'"'}, feeds[] = {'\n'}, parens[] = {'(', ')'}, hash[] = {'#'};
  const char rares[] = {'\0', '{', '}'}, separators[] = {' ', '\t', '\r', ',', ';'};
  m.Quotes = MatchBlock(p, quotes);
  m.Feeds = MatchBlock(p, feeds);
  m.Parens = MatchBlock(p, parens);
  hashes = MatchBlock(p, hash);
  rare = MatchBlock(p, rares);
  seps = MatchBlock(p, separators);
#endif
  m.Breaks = seps | m.Quotes | m.Feeds | m.Parens | hashes | rare;
  m.Drops = hashes;
  SortRare(p, rare, m);
  return m;
}

#if DB_FORMAT_AVX2
// (Lambdas would not be compiled for AVX2 along with the function they are in.)
__attribute__((target("avx2,bmi,bmi2,popcnt"))) inline BehMasks MatchBehaviourWide(const char* p) {
  BehMasks m{};
  uint64_t hashes = 0, rare = 0, seps = 0;
  for (size_t k = 0; k < kBlock; k += 32) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + k));
#define DB_EQ(c) _mm256_cmpeq_epi8(v, _mm256_set1_epi8(c))
#define DB_EQ_OR(bit, c) \
  _mm256_cmpeq_epi8(_mm256_or_si256(v, _mm256_set1_epi8(bit)), _mm256_set1_epi8(c))
#define DB_BITS(x) (static_cast<uint64_t>(static_cast<uint32_t>(_mm256_movemask_epi8(x))) << k)
    m.Quotes |= DB_BITS(DB_EQ('"'));
    m.Feeds |= DB_BITS(DB_EQ('\n'));
    m.Parens |= DB_BITS(DB_EQ_OR(1, ')'));
    hashes |= DB_BITS(DB_EQ('#'));
    rare |= DB_BITS(_mm256_or_si256(DB_EQ('\0'), _mm256_or_si256(DB_EQ('{'), DB_EQ('}'))));
    seps |= DB_BITS(_mm256_or_si256(_mm256_or_si256(DB_EQ(' '), DB_EQ_OR(4, '\r')),
                                    _mm256_or_si256(DB_EQ(','), DB_EQ(';'))));
#undef DB_EQ
#undef DB_EQ_OR
#undef DB_BITS
  }
  m.Breaks = seps | m.Quotes | m.Feeds | m.Parens | hashes | rare;
  m.Drops = hashes;
  SortRare(p, rare, m);
  return m;
}
#endif

// Bit i of the result is the parity of bits 0 to i of x.
uint64_t PrefixXor(uint64_t x) {
  x ^= x << 1;
  x ^= x << 2;
  x ^= x << 4;
  x ^= x << 8;
  x ^= x << 16;
  x ^= x << 32;
  return x;
}

// Where the behaviour reader stands when a block has to be walked (its state is handed in
// and taken back), and the rules the walk follows.
struct BehCursor {
  enum class Mode { Cells, Literal, LineRest };
  Mode Within = Mode::Cells;                    // what the next block starts in
  DbBehState State = DbBehState::BetweenCells;  // only ever BetweenCells or AfterCell here
  int LineNo = 1;
  bool InGroup = false;
  bool NeedRow = true;  // the next cell opens a row: first on its line and outside a group
  bool Open = false;    // a plain cell runs past the end of the block
  const char* From =
      nullptr;  // where the plain cell or the literal (its quote) that runs on starts
  DbBehError Err;

  bool Fail(const char* message, DbBehState at) {
    Err.Failed = true;
    Err.Message = message;
    Err.State = at;
    Err.Line = LineNo;
    return false;
  }
  template <class Sink>
  void AddCell(Sink& sink, const char* text, int length) {
    if (NeedRow) {
      sink.BeginRow();
      NeedRow = false;
    }
    sink.AddCell(text, length);
  }
  void NewLine() {
    ++LineNo;
    State = DbBehState::BetweenCells;
    NeedRow = !InGroup;
  }
  template <class Sink>
  bool OpenGroup(Sink& sink) {
    if (InGroup) return Fail(kDbBehOpenInGroup, State);
    // Outside a group, a brace first on its line opens the row its cells go to.
    if (NeedRow) {
      sink.BeginRow();
      NeedRow = false;
    }
    InGroup = true;
    return true;
  }
  bool CloseGroup() {
    if (!InGroup)
      return Fail(State == DbBehState::BetweenCells ? kDbBehCloseFirst : kDbBehCloseAfterCell,
                  State);
    InGroup = false;
    return true;
  }
};

// Reads a block by walking from one special byte to the next, as the text is defined.
template <class Sink>
void WalkBehBlock(BehCursor& c, Sink& sink, const char* block, const char* readable,
                  const BehMasks& m, uint64_t plain, uint64_t plainBefore) {
  using Mode = BehCursor::Mode;
  const uint64_t shifted = (plain << 1) | plainBefore;
  uint64_t starts = plain & ~shifted;
  uint64_t ends = ~plain & shifted;
  const uint64_t stops = m.Quotes | m.Feeds | m.Zeros;
  uint64_t specials = m.Quotes | m.Feeds | m.Drops | m.Braces | m.Parens;
  const uint64_t feeds = m.Feeds;
  // Drops everything up to and including `bit`.
  auto passThrough = [&](uint64_t bit) {
    const uint64_t keep = ~((bit << 1) - 1);
    starts &= keep;
    ends &= keep;
    specials &= keep;
  };
  // Drops everything before the line feed `bit` (and the run it ends), keeping the feed.
  auto passTo = [&](uint64_t bit) {
    starts &= ~(bit - 1);
    ends &= ~((bit << 1) - 1);
    specials &= ~(bit - 1);
  };
  auto plainCell = [&](const char* start, const char* stop) {
    c.AddCell(sink, start, static_cast<int>(stop - start));
    c.State = DbBehState::AfterCell;
  };

  if (c.Within == Mode::Literal) {
    if (!stops) return;
    const uint64_t bit = stops & -stops;
    if (!(m.Quotes & bit)) {
      c.Fail(kDbBehLiteralEnd, DbBehState::InLiteral);
      return;
    }
    plainCell(c.From, block + LowBit(bit));  // keeps the opening quote only
    c.Within = Mode::Cells;
    passThrough(bit);
  } else if (c.Within == Mode::LineRest) {
    if (!feeds) return;
    passTo(feeds & -feeds);
    c.Within = Mode::Cells;
  } else if (c.Open && ends) {
    plainCell(c.From, block + LowBit(ends));
    ends &= ends - 1;
    c.Open = false;
  }

  while (specials) {
    const uint64_t bit = specials & -specials;
    const int at = LowBit(bit);
    const char ch = readable[at];
    const uint64_t upTo = (bit << 1) - 1;
    for (uint64_t done = ends & upTo; done; done &= done - 1) {
      const char* start = block + LowBit(starts);
      starts &= starts - 1;
      plainCell(start, block + LowBit(done));
    }
    ends &= ~upTo;
    specials ^= bit;
    const char* here = block + at;
    bool toLineEnd = false;
    switch (ch) {
      case '\n':
        c.NewLine();
        break;
      case '(':
      case ')':
        if (c.State == DbBehState::BetweenCells) c.AddCell(sink, here, 0);
        plainCell(here, here + 1);
        break;
      case '"': {
        const uint64_t later = stops & ~upTo;
        if (!later) {
          c.Within = Mode::Literal;
          c.From = here;
          starts = ends = specials = 0;
          break;
        }
        const uint64_t close = later & -later;
        if (!(m.Quotes & close)) {
          c.Fail(kDbBehLiteralEnd, DbBehState::InLiteral);
          return;
        }
        plainCell(here, block + LowBit(close));  // keeps the opening quote, drops the closing one
        passThrough(close);
        break;
      }
      case '{':
        if (!c.OpenGroup(sink)) return;
        break;
      case '}':
        if (!c.CloseGroup()) return;
        toLineEnd = true;  // the rest of the line is ignored
        break;
      default:  // "#" or a zero byte
        toLineEnd = true;
        break;
    }
    if (toLineEnd) {
      const uint64_t later = feeds & ~upTo;
      if (!later) {
        c.Within = Mode::LineRest;
        starts = ends = specials = 0;
      } else {
        passTo(later & -later);
      }
    }
  }
  for (; ends; ends &= ends - 1) {
    const char* start = block + LowBit(starts);
    starts &= starts - 1;
    plainCell(start, block + LowBit(ends));
  }
  if (starts) {
    c.Open = true;
    c.From = block + LowBit(starts);
  }
}

template <bool Wide>
inline BehMasks MatchBehaviourOf(const char* p) {
#if DB_FORMAT_AVX2
  if constexpr (Wide) return MatchBehaviourWide(p);
#endif
  return MatchBehaviour(p);
}

// The bits of one block that the cells are handed out from.
struct BehBits {
  uint64_t Starts, Ends, Parens, Feeds;
  uint64_t Controls;  // the line feeds, and the braces that count
};

// Works out the bits of block after block: a literal is where the count of quotes so far is
// odd, and an ignored line rest is a carry that an addition runs from its "#" (or "}" or
// zero) up to the line feed. Each cell, whatever its kind, is then a start bit paired with an
// end bit, taken in order.
//
// That view holds when no quote sits in an ignored line rest and no literal reaches a line
// feed or a zero (an error); a block where either happens must be walked instead.
struct BehScan {
  uint64_t LiteralIn = 0;  // all ones when the block starts inside a literal
  uint64_t RestIn = 0;     // 1 when it starts in an ignored line rest
  uint64_t RunIn = 0;      // 1 when it starts inside a plain cell
  uint64_t PlainBefore = 0;

  // False, having changed nothing, when the block must be walked.
  bool Block(const BehMasks& m, BehBits& bits) {
    const uint64_t plain = ~m.Breaks;
    const uint64_t quotes = m.Quotes;
    const uint64_t feeds = m.Feeds;
    const uint64_t inLiteral = PrefixXor(quotes) ^ LiteralIn;  // opening quote in, closing one out
    const uint64_t drops = m.Drops & ~inLiteral;
    // Adding a drop to the bits that are not line feeds carries it up to the next feed, which
    // flips every bit on the way: those bits are the ignored rest (with the feed itself). A
    // rest carried over starts at bit 0.
    const uint64_t restFrom = drops | RestIn;
    uint64_t sum;
    const bool restOut = __builtin_add_overflow(~feeds, restFrom, &sum);
    const uint64_t ignored = ((sum ^ ~feeds) | restFrom) & ~feeds;
    if ((quotes & ignored) | ((feeds | m.Zeros) & inLiteral)) return false;
    const uint64_t live = ~(inLiteral | ignored);
    const uint64_t plainLive = plain & live;
    const uint64_t parens = m.Parens & live;
    bits.Starts = (plainLive & ~((plain << 1) | PlainBefore)) | (quotes & inLiteral) | parens;
    bits.Ends = (m.Breaks & ((plainLive << 1) | RunIn)) | (quotes & ~inLiteral) | (parens << 1);
    bits.Parens = parens;
    bits.Feeds = feeds;
    // A "}" counts only where it starts the ignored rest, not inside one.
    bits.Controls = feeds | (m.Braces & (live | (drops & ~((ignored << 1) | RestIn))));
    LiteralIn = 0 - (inLiteral >> 63);
    RestIn = restOut;
    RunIn = plainLive >> 63;
    PlainBefore = plain >> 63;
    return true;
  }
};

template <bool Wide, class Sink>
__attribute__((always_inline)) inline DbBehError ReadBehaviour(const char* data, size_t size,
                                                               Sink& sink) {
  // The bits of a run of blocks are worked out first (BehScan) and their cells handed out
  // after, as in the script reader. The rare block that BehScan cannot read is walked once
  // the cells before it are out. The rules for line feeds and braces below are the walk's.
  using Mode = BehCursor::Mode;
  const char* const end = data + size;
  const bool endsWithFeed = size > 0 && end[-1] == '\n';
  DbBehState state = DbBehState::BetweenCells;  // only ever BetweenCells or AfterCell here
  int lineNo = 1;
  bool inGroup = false;
  bool needRow = true;         // the next cell opens a row: first on its line and outside a group
  bool carried = false;        // a cell runs on from an earlier block ...
  const char* from = nullptr;  // ... from here (a literal from its quote)
  BehScan scan;

  auto fail = [&](const char* message, DbBehState at) {
    DbBehError err;
    err.Failed = true;
    err.Message = message;
    err.State = at;
    err.Line = lineNo;
    return err;
  };
  auto firstOnLine = [&] {
    if (state != DbBehState::BetweenCells) return false;
    state = DbBehState::AfterCell;
    if (needRow) {
      sink.BeginRow();
      needRow = false;
    }
    return true;
  };

  constexpr size_t kRun = 64;
  BehBits run[kRun];
  char tail[kBlock];
  for (size_t pos = 0; pos < size;) {
    const size_t first = pos;
    const size_t total = std::min(kRun, (size - pos + kBlock - 1) / kBlock);
    size_t count = 0;
    bool walk = false;
    BehMasks walkMasks{};
    const char* walkBytes = nullptr;
    for (; count < total; ++count, pos += kBlock) {
      const char* bytes = BlockBytes(data, size, pos, tail);
      const BehMasks m = MatchBehaviourOf<Wide>(bytes);
      if (!scan.Block(m, run[count])) {
        walk = true;
        walkMasks = m;
        walkBytes = bytes;
        break;
      }
    }

    for (size_t i = 0; i < count; ++i) {
      const char* const at = data + first + i * kBlock;
      const BehBits& bits = run[i];
      uint64_t starts = bits.Starts;
      uint64_t ends = bits.Ends;
      // The cells that end up to a line feed or brace all come before it. Only the first cell
      // of a line needs more than its own AddCell.
      auto cells = [&](uint64_t these) {
        if (!these) return;
        if (firstOnLine()) {
          const uint64_t start = starts & -starts;
          starts ^= start;
          const char* text = at + LowBit(start);
          // A bare parenthesis at the start of a line stands where a name would; the empty
          // cell keeps the arguments at the same positions as in a named row.
          if (bits.Parens & start) sink.AddCell(text, 0);
          sink.AddCell(text, LowBit(these) - LowBit(start));
          these &= these - 1;
        }
        for (; these; these &= these - 1) {
          const int start = LowBit(starts);
          starts &= starts - 1;
          sink.AddCell(at + start, LowBit(these) - start);
        }
      };
      if (carried) {
        // The cell carried over either fills the block or ends at its first end, with
        // nothing before that.
        if (!ends) continue;
        firstOnLine();
        sink.AddCell(from, static_cast<int>(at + LowBit(ends) - from));
        ends &= ends - 1;
        carried = false;
      }
      for (uint64_t controls = bits.Controls; controls; controls &= controls - 1) {
        const uint64_t bit = controls & -controls;
        const uint64_t upTo = (bit << 1) - 1;
        cells(ends & upTo);
        ends &= ~upTo;
        if (bits.Feeds & bit) {
          ++lineNo;
          state = DbBehState::BetweenCells;
          needRow = !inGroup;
        } else if (at[LowBit(bit)] == '{') {  // read before any cell ending here is cut off
          if (inGroup) return fail(kDbBehOpenInGroup, state);
          // Outside a group, a brace first on its line opens the row its cells go to.
          if (needRow) {
            sink.BeginRow();
            needRow = false;
          }
          inGroup = true;
        } else {
          if (!inGroup)
            return fail(state == DbBehState::BetweenCells ? kDbBehCloseFirst : kDbBehCloseAfterCell,
                        state);
          inGroup = false;
        }
      }
      cells(ends);
      if (starts) {
        // One start is left: a cell that runs on into the next block, or a parenthesis at the
        // very end, whose one byte is all there is.
        const char* text = at + LowBit(starts);
        if (bits.Parens & starts) {
          if (firstOnLine()) sink.AddCell(text, 0);
          sink.AddCell(text, 1);
        } else {
          carried = true;
          from = text;
        }
      }
    }

    if (walk) {
      BehCursor c;
      c.Within = scan.LiteralIn ? Mode::Literal : scan.RestIn ? Mode::LineRest : Mode::Cells;
      c.State = state;
      c.LineNo = lineNo;
      c.InGroup = inGroup;
      c.NeedRow = needRow;
      c.Open = scan.RunIn != 0;
      c.From = from;
      const uint64_t plain = ~walkMasks.Breaks;
      WalkBehBlock(c, sink, data + pos, walkBytes, walkMasks, plain, scan.PlainBefore);
      if (c.Err.Failed) return c.Err;
      state = c.State;
      lineNo = c.LineNo;
      inGroup = c.InGroup;
      needRow = c.NeedRow;
      scan.LiteralIn = c.Within == Mode::Literal ? ~uint64_t{0} : 0;
      scan.RestIn = c.Within == Mode::LineRest;
      scan.RunIn = c.Open;
      scan.PlainBefore = plain >> 63;
      carried = c.Within == Mode::Literal || c.Open;
      from = c.From;
      pos += kBlock;
    }
  }
  if (scan.LiteralIn) return fail(kDbBehLiteralEnd, DbBehState::InLiteral);
  if (carried) {
    firstOnLine();
    sink.AddCell(from, static_cast<int>(end - from));
  }
  if (inGroup) {
    if (endsWithFeed) --lineNo;  // a line feed at the very end starts no line
    return fail(kDbBehGroupAtEnd, DbBehState::BetweenCells);
  }
  return DbBehError{};
}

#if DB_FORMAT_AVX2
// Every CPU with AVX2 so far has these too; the AVX2 builds use them for their bit handling.
bool HasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") &&
                          __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("popcnt");
  return has && AllowWide;
}

// `flatten` builds in everything these call, so that the AVX2 compares are inlined too.
template <class Sink>
__attribute__((target("avx2,bmi,bmi2,popcnt"), flatten)) void ParseScriptWide(const char* data,
                                                                              size_t size,
                                                                              Sink& sink) {
  ReadScript<true>(data, size, sink);
}

template <class Sink>
__attribute__((target("avx2,bmi,bmi2,popcnt"), flatten)) DbBehError ParseBehaviourWide(
    const char* data, size_t size, Sink& sink) {
  return ReadBehaviour<true>(data, size, sink);
}
#endif

template <class Sink>
void ParseScript(const char* data, size_t size, Sink& sink) {
#if DB_FORMAT_AVX2
  if (HasAvx2()) return ParseScriptWide(data, size, sink);
#endif
  ReadScript<false>(data, size, sink);
}

template <class Sink>
DbBehError ParseBehaviour(const char* data, size_t size, Sink& sink) {
#if DB_FORMAT_AVX2
  if (HasAvx2()) return ParseBehaviourWide(data, size, sink);
#endif
  return ReadBehaviour<false>(data, size, sink);
}

}  // namespace

void DbFormatAllowWideReaders(bool allow) {
  AllowWide = allow;
}

int DbParseSeparated(const char* data, size_t size, DbTableSink& sink, char fallback) {
  return ParseSeparated(data, size, sink, fallback);
}
int DbParseSeparated(const char* data, size_t size, DbTableBuilder& sink, char fallback) {
  return ParseSeparated(data, size, sink, fallback);
}
void DbParseScript(const char* data, size_t size, DbTableSink& sink) {
  ParseScript(data, size, sink);
}
void DbParseScript(const char* data, size_t size, DbTableBuilder& sink) {
  ParseScript(data, size, sink);
}
DbBehError DbParseBehaviour(const char* data, size_t size, DbTableSink& sink) {
  return ParseBehaviour(data, size, sink);
}
DbBehError DbParseBehaviour(const char* data, size_t size, DbTableBuilder& sink) {
  return ParseBehaviour(data, size, sink);
}

}  // namespace adv
