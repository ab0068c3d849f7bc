// Small PNG, WAV and AIFF files made in the test, and ways to damage them: wrong CRCs, cut
// files, chunk lengths that point far past the end.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace testmedia {

inline void PutBe32(std::string& b, uint32_t v) {
  for (int i = 3; i >= 0; --i) b.push_back(static_cast<char>(v >> (8 * i)));
}
inline void PutLe32(std::string& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<char>(v >> (8 * i)));
}
inline void PutLe16(std::string& b, uint16_t v) {
  b.push_back(static_cast<char>(v));
  b.push_back(static_cast<char>(v >> 8));
}
inline void PutBe16(std::string& b, uint16_t v) {
  b.push_back(static_cast<char>(v >> 8));
  b.push_back(static_cast<char>(v));
}
inline void SetBe32(std::string& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>(v >> (8 * (3 - i)));
}
inline void SetLe32(std::string& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>(v >> (8 * i));
}

// ---- PNG ---------------------------------------------------------------------------------

struct PngChunk {
  std::string Type;
  std::string Data;
};

inline const char kPngSignature[] = "\x89PNG\r\n\x1a\n";

// One chunk with its length and a correct CRC.
inline std::string ChunkBytes(const PngChunk& c) {
  std::string b;
  PutBe32(b, static_cast<uint32_t>(c.Data.size()));
  std::string body = c.Type + c.Data;
  b += body;
  PutBe32(
      b, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()), body.size())));
  return b;
}

inline std::string PngOf(const std::vector<PngChunk>& chunks) {
  std::string b(kPngSignature, 8);
  for (const PngChunk& c : chunks) b += ChunkBytes(c);
  return b;
}

inline std::string Ihdr(uint32_t w, uint32_t h, int depth = 8, int colourType = 6) {
  std::string d;
  PutBe32(d, w);
  PutBe32(d, h);
  d.push_back(static_cast<char>(depth));
  d.push_back(static_cast<char>(colourType));
  d += std::string(3, '\0');
  return d;
}

// The zlib stream of a w x h RGBA picture of one colour (filter type 0 on every row).
inline std::string RgbaPixels(int w, int h, uint32_t rgba) {
  std::string raw;
  for (int y = 0; y < h; ++y) {
    raw.push_back('\0');
    for (int x = 0; x < w; ++x) PutBe32(raw, rgba);
  }
  uLongf n = compressBound(raw.size());
  std::string z(n, '\0');
  compress(reinterpret_cast<Bytef*>(z.data()), &n, reinterpret_cast<const Bytef*>(raw.data()),
           raw.size());
  z.resize(n);
  return z;
}

// The chunks of a good w x h RGBA picture: IHDR, a text chunk, IDAT, IEND.
inline std::vector<PngChunk> GoodPngChunks(int w = 3, int h = 2, uint32_t rgba = 0x11223380) {
  return {{"IHDR", Ihdr(w, h)},
          {"tEXt", std::string("Comment\0made by the test", 24)},
          {"IDAT", RgbaPixels(w, h, rgba)},
          {"IEND", ""}};
}

inline std::string GoodPng() {
  return PngOf(GoodPngChunks());
}

// Offset of the n-th chunk (its length field) in a PNG made by PngOf.
inline size_t ChunkOffset(const std::string& png, int n) {
  size_t pos = 8;
  for (int i = 0; i < n; ++i) {
    const auto* p = reinterpret_cast<const unsigned char*>(png.data() + pos);
    pos += 12 + ((uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3]);
  }
  return pos;
}

// Flips the low byte of the n-th chunk's CRC.
inline std::string WithBadCrc(std::string png, int n) {
  const size_t at = ChunkOffset(png, n + 1) - 1;
  png[at] = static_cast<char>(png[at] ^ 0x5A);
  return png;
}

// ---- WAV and AIFF --------------------------------------------------------------------------

struct WavFormat {
  uint16_t Tag = 1;
  uint16_t Channels = 1;
  uint32_t Rate = 22050;
  uint16_t Bits = 16;
  uint32_t Length = 16;  // of the fmt chunk
};

inline std::string FmtChunk(const WavFormat& f) {
  std::string b = "fmt ";
  PutLe32(b, f.Length);
  std::string body;
  PutLe16(body, f.Tag);
  PutLe16(body, f.Channels);
  PutLe32(body, f.Rate);
  PutLe32(body, f.Rate * f.Channels * (f.Bits / 8));
  PutLe16(body, static_cast<uint16_t>(f.Channels * (f.Bits / 8)));
  PutLe16(body, f.Bits);
  body.resize(f.Length, '\0');
  return b + body;
}

inline std::string RiffChunk(const std::string& id, const std::string& data) {
  std::string b = id;
  PutLe32(b, static_cast<uint32_t>(data.size()));
  return b + data;
}

// A mono 16-bit square wave of `samples` samples.
inline std::string Samples16(uint32_t samples) {
  std::string b;
  for (uint32_t i = 0; i < samples; ++i) PutLe16(b, (i / 20) % 2 ? 0x2000 : 0xE000);
  return b;
}

inline std::string WavOf(const std::string& chunks) {
  std::string b = "RIFF";
  PutLe32(b, static_cast<uint32_t>(4 + chunks.size()));
  return b + "WAVE" + chunks;
}

inline std::string GoodWav(uint32_t samples = 2205) {
  return WavOf(RiffChunk("LIST", std::string("INFOISFT\2\0\0\0t\0", 14)) + FmtChunk({}) +
               RiffChunk("data", Samples16(samples)));
}

// An AIFF chunk: big-endian length, a pad byte after odd lengths.
inline std::string AiffChunk(const std::string& id, const std::string& data) {
  std::string b = id;
  PutBe32(b, static_cast<uint32_t>(data.size()));
  b += data;
  if (data.size() % 2) b.push_back('\0');
  return b;
}

inline std::string Comm(uint16_t channels, uint32_t frames, uint16_t bits,
                        const std::string& rate = std::string("\x40\x0D\xAC\x44\0\0\0\0\0\0", 10)) {
  std::string d;
  PutBe16(d, channels);
  PutBe32(d, frames);
  PutBe16(d, bits);
  return d + rate;  // 80-bit float; the default is 22050
}

inline std::string Ssnd(uint32_t frames) {
  std::string d(8, '\0');
  for (uint32_t i = 0; i < frames; ++i) PutBe16(d, (i / 20) % 2 ? 0x2000 : 0xE000);
  return d;
}

inline std::string AiffOf(const std::string& chunks) {
  std::string b = "FORM";
  PutBe32(b, static_cast<uint32_t>(4 + chunks.size()));
  return b + "AIFF" + chunks;
}

inline std::string GoodAiff(uint32_t frames = 1000) {
  return AiffOf(AiffChunk("NAME", "even") + AiffChunk("COMM", Comm(1, frames, 16)) +
                AiffChunk("SSND", Ssnd(frames)));
}

}  // namespace testmedia
