#include "platform/sound_check.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "core/files.h"

namespace adv {

namespace {

// Random access to the bytes under check: memory, or a file read piece by piece.
class Source {
 public:
  virtual ~Source() = default;
  uint64_t Size = 0;
  // False when the bytes [at, at + n) are not all there.
  virtual bool Read(uint64_t at, uint8_t* out, size_t n) const = 0;
};

class MemorySource : public Source {
 public:
  MemorySource(const uint8_t* data, size_t size) : Data(data) { Size = size; }
  bool Read(uint64_t at, uint8_t* out, size_t n) const override {
    if (at > Size || Size - at < n) return false;
    std::memcpy(out, Data + at, n);
    return true;
  }

 private:
  const uint8_t* Data;
};

class FileSource : public Source {
 public:
  explicit FileSource(FILE* f) : File(f) {
    if (std::fseek(File, 0, SEEK_END) == 0) {
      const long end = std::ftell(File);
      if (end > 0) Size = static_cast<uint64_t>(end);
    }
  }
  bool Read(uint64_t at, uint8_t* out, size_t n) const override {
    if (at > Size || Size - at < n) return false;
    if (std::fseek(File, static_cast<long>(at), SEEK_SET) != 0) return false;
    return std::fread(out, 1, n, File) == n;
  }

 private:
  FILE* File;
};

uint32_t Le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
uint16_t Le16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
uint32_t Be32(const uint8_t* p) {
  return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
         (static_cast<uint32_t>(p[2]) << 8) | static_cast<uint32_t>(p[3]);
}
uint16_t Be16(const uint8_t* p) {
  return static_cast<uint16_t>((p[0] << 8) | p[1]);
}

bool Is(const uint8_t* p, const char* tag) {
  return std::memcmp(p, tag, 4) == 0;
}

constexpr uint32_t kMinRate = 1000;
constexpr uint32_t kMaxRate = 192000;

const char* CheckFormat(unsigned channels, unsigned bits, uint32_t rate) {
  if (channels < 1 || channels > 8) return "channel count out of range";
  if (bits != 8 && bits != 16) return "sample size is not 8 or 16 bits";
  if (rate < kMinRate || rate > kMaxRate) return "sample rate out of range";
  return nullptr;
}

// RIFF/WAVE: both SDL's chunk loader and SDL_mixer's stream loader step from chunk to chunk by
// the stated length, with no pad byte, until they have seen "fmt " and "data". Before "fmt "
// they pass over "LIST" and "fact" chunks only; the stream loader frees any other chunk there
// twice.
const char* CheckWav(const Source& src) {
  uint8_t head[12];
  if (!src.Read(0, head, sizeof head)) return "truncated RIFF header";
  if (!Is(head, "RIFF") || !Is(head + 8, "WAVE")) return "not a RIFF/WAVE file";
  // SDL takes a RIFF size that reads "WAVE" for the form type and walks from there.
  if (Is(head + 4, "WAVE")) return "bad RIFF size";
  bool fmt = false, data = false;
  uint64_t pos = 12;
  while (!fmt || !data) {
    uint8_t chunk[8];
    if (!src.Read(pos, chunk, sizeof chunk)) return !fmt ? "no fmt chunk" : "no data chunk";
    const uint32_t length = Le32(chunk + 4);
    if (length > src.Size - pos - 8) return "chunk runs past the end of the file";
    if (Is(chunk, "fmt ")) {
      uint8_t f[16];
      if (length < sizeof f || !src.Read(pos + 8, f, sizeof f)) return "fmt chunk too short";
      if (Le16(f) != 1) return "not PCM data";
      if (const char* why = CheckFormat(Le16(f + 2), Le16(f + 14), Le32(f + 4))) return why;
      fmt = true;
    } else if (!fmt && !Is(chunk, "LIST") && !Is(chunk, "fact")) {
      return "fmt is not the first chunk";
    } else if (Is(chunk, "data")) {
      data = true;
    }
    pos += uint64_t{length} + 8;
  }
  return nullptr;
}

// An AIFF sample rate as SDL_mixer reads it from the 80-bit float.
uint32_t SaneRate(const uint8_t* s) {
  if (s[0] & 0x80) return 0;
  if (s[0] <= 0x3F) return 1;
  if (s[0] > 0x40) return 0x4000000;
  if (s[0] == 0x40 && s[1] > 0x1C) return 800000000;
  const uint32_t m = (static_cast<uint32_t>(s[2]) << 23) | (static_cast<uint32_t>(s[3]) << 15) |
                     (static_cast<uint32_t>(s[4]) << 7) | (static_cast<uint32_t>(s[5]) >> 1);
  return m >> (29 - s[1]);
}

// AIFF: the loaders step by the stated length until they have seen "COMM" and "SSND"; a chunk
// of length 0 stops them. The sample reader skips the pad byte after an odd length and the
// stream reader does not, so an odd length before both are seen is refused.
const char* CheckAiff(const Source& src) {
  uint8_t head[12];
  if (!src.Read(0, head, sizeof head)) return "truncated FORM header";
  if (!Is(head, "FORM") || !Is(head + 8, "AIFF")) return "not an AIFF file";
  bool comm = false, ssnd = false;
  uint64_t frames = 0, frameBytes = 0, sampleBytes = 0;
  uint64_t pos = 12;
  while (!comm || !ssnd) {
    uint8_t chunk[8];
    if (!src.Read(pos, chunk, sizeof chunk)) return !comm ? "no COMM chunk" : "no SSND chunk";
    const uint32_t length = Be32(chunk + 4);
    if (length == 0) return "empty chunk";
    if (length & 1) return "odd chunk length";
    if (length > src.Size - pos - 8) return "chunk runs past the end of the file";
    if (Is(chunk, "COMM")) {
      uint8_t c[18];
      if (length < sizeof c || !src.Read(pos + 8, c, sizeof c)) return "COMM chunk too short";
      const unsigned channels = Be16(c), bits = Be16(c + 6);
      if (const char* why = CheckFormat(channels, bits, SaneRate(c + 8))) return why;
      frames = Be32(c + 2);
      frameBytes = uint64_t{channels} * (bits / 8);
      comm = true;
    } else if (Is(chunk, "SSND")) {
      uint8_t s[8];
      if (length < sizeof s || !src.Read(pos + 8, s, sizeof s)) return "SSND chunk too short";
      const uint32_t offset = Be32(s);
      if (offset > length - 8) return "SSND offset past its chunk";
      sampleBytes = length - 8 - offset;
      ssnd = true;
    }
    pos += uint64_t{length} + 8;
  }
  if (frames * frameBytes > sampleBytes) return "samples run past the SSND chunk";
  return nullptr;
}

const char* Check(const Source& src) {
  uint8_t magic[4];
  if (!src.Read(0, magic, sizeof magic)) return nullptr;
  // SDL_mixer hands data that starts with either word to SDL's WAVE reader.
  if (Is(magic, "RIFF") || Is(magic, "WAVE")) return CheckWav(src);
  if (Is(magic, "FORM")) return CheckAiff(src);
  return nullptr;
}

}  // namespace

const char* CheckSoundData(const uint8_t* data, size_t size) {
  if (!data) return "no data";
  return Check(MemorySource(data, size));
}

const char* CheckSoundFile(const char* path) {
  // Only a regular file: a pipe or a device would block or never end.
  LoadResult result;
  const int fd = OpenRegularFile(path, &result);
  if (fd < 0) return result == LoadResult::NotAFile ? "not a regular file" : "cannot open the file";
  FILE* f = fdopen(fd, "rb");
  if (!f) {
    close(fd);
    return "cannot open the file";
  }
  const char* why = Check(FileSource(f));
  std::fclose(f);
  return why;
}

}  // namespace adv
