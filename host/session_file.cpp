#include "host/session_file.h"

#include <dirent.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace adv {

namespace {

constexpr const char* kMagic = "advengine-session";
// A frame line is refused once it holds this many events, so one damaged line cannot make a record
// grow without limit.
constexpr size_t kMaxEventsPerFrame = 100000;

// The blank-separated words of one line, read one at a time with their bounds checked.
class Words {
 public:
  // Only spaces separate words, so a tab or the '\r' of a CRLF line stays inside a word, and a
  // number written there fails to parse.
  Words(const char* begin, const char* end) : At(begin), End(end) {}

  bool Next(std::string& word) {
    while (At < End && *At == ' ') ++At;
    if (At >= End) return false;
    const char* start = At;
    while (At < End && *At != ' ') ++At;
    word.assign(start, At);
    return true;
  }
  // Takes an optional '-' and then decimal digits only, at most 12 characters, so v cannot
  // overflow a long long. Both bounds are inclusive. For example, "+5" fails because '+' is not a
  // digit, and "-5" fails when min is 0.
  bool Number(long long min, long long max, long long& value) {
    std::string word;
    if (!Next(word) || word.empty() || word.size() > 12) return false;
    size_t i = 0;
    bool negative = false;
    if (word[0] == '-') {
      negative = true;
      i = 1;
      if (word.size() == 1) return false;
    }
    long long v = 0;
    for (; i < word.size(); ++i) {
      if (word[i] < '0' || word[i] > '9') return false;
      v = v * 10 + (word[i] - '0');
    }
    if (negative) v = -v;
    if (v < min || v > max) return false;
    value = v;
    return true;
  }
  // The range check runs before the narrowing cast, so the value comes through unchanged whenever
  // [min, max] fits inside T.
  template <class T>
  bool Get(long long min, long long max, T& out) {
    long long v = 0;
    if (!Number(min, max, v)) return false;
    out = static_cast<T>(v);
    return true;
  }
  // True when only spaces remain; each line uses it to refuse extra words after its last field.
  bool Done() {
    std::string word;
    return !Next(word);
  }
  // The rest of the line after the blanks.
  std::string Rest() {
    while (At < End && *At == ' ') ++At;
    // Inner and trailing spaces are kept, so "engine advengine 0.1" gives the engine name
    // "advengine 0.1".
    return std::string(At, End);
  }

 private:
  const char* At;
  const char* End;
};

// Exactly 16 lowercase hex digits, the form HexHash writes; uppercase digits are refused.
bool IsHash(const std::string& word) {
  if (word.size() != 16) return false;
  return std::all_of(word.begin(), word.end(),
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

bool ReadEvent(const std::string& token, Words& words, SDL_Event& e) {
  // The event is zeroed first, so any field the line does not carry reads as zero, the same as in
  // the event that FrameLine wrote.
  std::memset(&e, 0, sizeof e);
  if (token == "p" || token == "r") {
    e.type = token == "p" ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.type = e.type;
    e.button.state = token == "p" ? SDL_PRESSED : SDL_RELEASED;
    return words.Get(1, 255, e.button.button) && words.Get(0, 65535, e.button.x) &&
           words.Get(0, 65535, e.button.y);
  }
  if (token == "k" || token == "K") {
    e.type = token == "k" ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.type = e.type;
    e.key.state = token == "k" ? SDL_PRESSED : SDL_RELEASED;
    int sym = 0, mod = 0;
    // sym stays below SDLK_LAST because TakeKey uses it as an index into Keys. mod and unicode are
    // held to 16 bits, which matches the mask FrameLine applies.
    if (!words.Get(0, SDLK_LAST - 1, sym) || !words.Get(0, 65535, mod) ||
        !words.Get(0, 65535, e.key.keysym.unicode))
      return false;
    e.key.keysym.sym = static_cast<SDLKey>(sym);
    e.key.keysym.mod = static_cast<SDLMod>(mod);
    return true;
  }
  if (token == "q") {
    e.type = SDL_QUIT;
    return true;
  }
  if (token == "o") {
    // Never one the frame acts on: those have their own tokens.
    if (!words.Get(0, SDL_NUMEVENTS - 1, e.type)) return false;
    return e.type != SDL_MOUSEBUTTONDOWN && e.type != SDL_MOUSEBUTTONUP && e.type != SDL_KEYDOWN &&
           e.type != SDL_KEYUP && e.type != SDL_QUIT;
  }
  return false;
}

// A "c" line stores a check keyed by its frame; a later line for the same frame replaces the
// earlier one. Every other kind adds one record in file order. Only frame records may carry tokens
// after the clock, and "m" may appear at most once.
bool ReadRecord(Words& words, const std::string& kind, Session& out) {
  if (kind == "c") {
    long frame = 0;
    SessionCheck check;
    if (!words.Get(1, 2147483647LL, frame) || !words.Next(check.Screen) ||
        !words.Next(check.State) || !IsHash(check.Screen) || !IsHash(check.State) || !words.Done())
      return false;
    out.Checks[frame] = check;
    return true;
  }
  SessionRecord record;
  if (kind == "b")
    record.Type = SessionRecord::kBegin;
  else if (kind == "e")
    record.Type = SessionRecord::kEnd;
  else if (kind == "f")
    record.Type = SessionRecord::kFrame;
  else if (kind == "s")
    record.Type = SessionRecord::kStop;
  else
    return false;
  if (!words.Get(0, 4294967295LL, record.Clock)) return false;
  std::string token;
  while (words.Next(token)) {
    if (record.Type != SessionRecord::kFrame) return false;
    if (token == "m") {
      if (record.HasMouse || !words.Get(0, 65535, record.MouseX) ||
          !words.Get(0, 65535, record.MouseY))
        return false;
      record.HasMouse = true;
      continue;
    }
    // The limit is checked before reading the next event, so a line holding exactly
    // kMaxEventsPerFrame events is still accepted.
    if (record.Events.size() >= kMaxEventsPerFrame) return false;
    SDL_Event e;
    if (!ReadEvent(token, words, e)) return false;
    record.Events.push_back(e);
  }
  out.Records.push_back(std::move(record));
  return true;
}

// index is the file line minus one, so the header keys must come in a fixed order: 1 engine, 2
// game, 3 scripts, 4 seed, 5 screen, 6 start. The engine text must not be empty; the game text may
// be.
bool ReadHeaderLine(int index, Words& words, SessionHeader& h) {
  std::string key;
  if (!words.Next(key)) return false;
  switch (index) {
    case 1:
      if (key != "engine") return false;
      h.Engine = words.Rest();
      return !h.Engine.empty();
    case 2:
      if (key != "game") return false;
      h.Game = words.Rest();
      return true;
    case 3:
      return key == "scripts" && words.Next(h.ScriptHash) && IsHash(h.ScriptHash) && words.Done();
    case 4:
      return key == "seed" && words.Get(0, 4294967295LL, h.Seed) && words.Done();
    case 5:
      return key == "screen" && words.Get(1, 16384, h.Width) && words.Get(1, 16384, h.Height) &&
             words.Get(0, 32, h.Bpp) && words.Get(0, 1, h.Fullscreen) && words.Done();
    case 6:
      return key == "start" && words.Get(0, 4294967295LL, h.StartClock) && words.Done();
    default:
      return false;
  }
}

}  // namespace

bool ReadSession(const char* data, size_t size, Session& out, std::string& error) {
  out = Session();
  const char* at = data;
  const char* end = data + size;
  int line = 0;
  constexpr int kHeaderLines = 7;
  while (at < end) {
    const char* eol =
        static_cast<const char*>(std::memchr(at, '\n', static_cast<size_t>(end - at)));
    if (!eol) break;  // cut short while it was written
    ++line;
    Words words(at, eol);
    at = eol + 1;
    if (line == 1) {
      std::string magic;
      if (!words.Next(magic) || magic != kMagic) {
        error = "not a recorded session";
        return false;
      }
      if (!words.Get(1, 1000000, out.Header.Format) || !words.Done()) {
        error = "line 1: damaged format version";
        return false;
      }
      // A format number no newer than kSessionFormat is accepted.
      if (out.Header.Format > kSessionFormat) {
        error = "recorded in format " + std::to_string(out.Header.Format) +
                ", newer than this engine's " + std::to_string(kSessionFormat);
        return false;
      }
      continue;
    }
    bool ok = false;
    if (line <= kHeaderLines) {
      ok = ReadHeaderLine(line - 1, words, out.Header);
    } else {
      std::string kind;
      // A blank line after the header has no kind word, so it counts as a damaged record.
      ok = words.Next(kind) && ReadRecord(words, kind, out);
    }
    if (!ok) {
      error = "line " + std::to_string(line) + ": damaged " +
              (line <= kHeaderLines ? "header" : "record");
      return false;
    }
  }
  if (line == 0) {
    error = "not a recorded session";
    return false;
  }
  if (line < kHeaderLines) {
    error = "the header is cut short";
    return false;
  }
  return true;
}

// The whole file is read in 64 KiB blocks. A read error ends the loop the same way end of file
// does, and ReadSession then judges whatever was read.
bool ReadSessionFile(const char* path, Session& out, std::string& error) {
  FILE* f = std::fopen(path, "rb");
  if (!f) {
    error = std::string(path) + ": cannot open: " + std::strerror(errno);
    return false;
  }
  std::string bytes;
  char buffer[65536];
  size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
  std::fclose(f);
  if (!ReadSession(bytes.data(), bytes.size(), out, error)) {
    error = std::string(path) + ": " + error;
    return false;
  }
  return true;
}

// kKinds follows the enum order kBegin, kFrame, kEnd, kStop. A frame at clock 873 whose pointer
// was asked for at 400,300, with a left press, gives "f 873 m 400 300 p 1 400 300".
std::string FrameLine(const SessionRecord& r) {
  static const char* const kKinds[] = {"b ", "f ", "e ", "s "};
  std::string line = kKinds[r.Type];
  line += std::to_string(r.Clock);
  if (r.HasMouse) line += " m " + std::to_string(r.MouseX) + " " + std::to_string(r.MouseY);
  for (const SDL_Event& e : r.Events) {
    switch (e.type) {
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        line += e.type == SDL_MOUSEBUTTONDOWN ? " p " : " r ";
        line += std::to_string(e.button.button) + " " + std::to_string(e.button.x) + " " +
                std::to_string(e.button.y);
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        line += e.type == SDL_KEYDOWN ? " k " : " K ";
        line += std::to_string(static_cast<int>(e.key.keysym.sym)) + " " +
                std::to_string(static_cast<int>(e.key.keysym.mod) & 0xFFFF) + " " +
                std::to_string(e.key.keysym.unicode);
        break;
      case SDL_QUIT:
        line += " q";
        break;
      default:
        // Only types without a token of their own reach this line, and those are exactly the types
        // the "o" reader accepts back.
        line += " o " + std::to_string(static_cast<int>(e.type));
        break;
    }
  }
  return line;
}

SessionWriter::~SessionWriter() {
  if (File) std::fclose(File);
}

// Mode "wb" empties any file that already exists at path.
bool SessionWriter::Create(const char* path) {
  File = std::fopen(path, "wb");
  return File != nullptr;
}

// The lines come in the order ReadHeaderLine expects them by position. Until Create succeeds, this
// and WriteLine write nothing.
void SessionWriter::WriteHeader(const SessionHeader& h) {
  if (!File) return;
  std::fprintf(File,
               "%s %d\nengine %s\ngame %s\nscripts %s\nseed %u\nscreen %d %d %d %d\nstart %u\n",
               kMagic, kSessionFormat, h.Engine.c_str(), h.Game.c_str(), h.ScriptHash.c_str(),
               static_cast<unsigned>(h.Seed), h.Width, h.Height, h.Bpp, h.Fullscreen,
               static_cast<unsigned>(h.StartClock));
  std::fflush(File);
}

// The end of line is added here, so callers pass text without one.
void SessionWriter::WriteLine(const std::string& line) {
  if (!File) return;
  std::fputs(line.c_str(), File);
  std::fputc('\n', File);
  std::fflush(File);
}

// Each byte is XORed in and then multiplied by the 64-bit FNV prime. Passing the previous result
// as hash continues the same hash over more bytes.
uint64_t Fnv1a(const void* data, size_t size, uint64_t hash) {
  const auto* p = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < size; ++i) {
    hash ^= p[i];
    hash *= 0x100000001B3ULL;
  }
  return hash;
}

// Leading zeros are kept, so the text is always 16 lowercase digits, the form IsHash accepts.
std::string HexHash(uint64_t hash) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
  return text;
}

// Names starting with '.' are skipped, and a file that cannot be opened adds neither its name nor
// its contents. A folder that cannot be opened gives the starting value alone.
std::string HashFolder(const char* folder) {
  std::vector<std::string> names;
  if (DIR* dir = opendir(folder)) {
    while (dirent* entry = readdir(dir))
      if (entry->d_name[0] != '.') names.push_back(entry->d_name);
    closedir(dir);
  }
  std::sort(names.begin(), names.end());
  uint64_t hash = 0xCBF29CE484222325ULL;
  for (const std::string& name : names) {
    const std::string path = std::string(folder) + "/" + name;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) continue;
    // The name is hashed together with its terminating zero byte, so the border between a name and
    // its contents shifts the hash.
    hash = Fnv1a(name.data(), name.size() + 1, hash);
    char buffer[65536];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) hash = Fnv1a(buffer, n, hash);
    std::fclose(f);
  }
  return HexHash(hash);
}

}  // namespace adv
