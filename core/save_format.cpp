/*
 * Writes and reads the save file as a magic, a format version and a run of framed chunks.
 * EncodeSave puts the header chunk first, then the caller's chunks, then an empty "end" chunk.
 * DecodeSave checks each chunk's CRC before using it, and requires "header" first and nothing
 * after "end". SaveBytesReader stays failed once any read runs short, so a caller can read several
 * fields and test Ok() once.
 */
#include "core/save_format.h"

#include <array>
#include <cstring>

namespace adv {

namespace {

// Built at compile time: one entry per low byte of the running CRC, each found by shifting that
// byte through eight steps.
constexpr std::array<uint32_t, 256> MakeCrcTable() {
  std::array<uint32_t, 256> table{};
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320U ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}
constexpr std::array<uint32_t, 256> kCrcTable = MakeCrcTable();

// DecodeSave hashes the same fields in the same order (name, version, length, payload), so the
// field order here must match it.
void WriteChunk(std::string& out, const std::string& name, uint32_t version,
                const std::string& data) {
  SaveBytesWriter w;
  w.Str(name);
  w.U32(version);
  w.U32(static_cast<uint32_t>(data.size()));
  w.Bytes(data.data(), data.size());
  // Computed before the CRC itself is appended, so it covers every byte of the chunk except its
  // last four.
  const uint32_t crc = Crc32(w.Out.data(), w.Out.size());
  w.U32(crc);
  out += w.Out;
}

std::string EncodeHeader(const SaveHeader& h) {
  SaveBytesWriter w;
  w.Str(h.EngineVersion);
  w.Str(h.GameName);
  w.Str(h.GameVersion);
  w.U64(h.ScriptHash);
  w.U64(static_cast<uint64_t>(h.Date));
  w.U32(h.PlayTimeMs);
  w.Str(h.Description);
  w.Str(h.Thumbnail);
  return w.Out;
}

bool DecodeHeader(const std::string& data, SaveHeader& h) {
  SaveBytesReader r(data);
  h.EngineVersion = r.Str();
  h.GameName = r.Str();
  h.GameVersion = r.Str();
  h.ScriptHash = r.U64();
  h.Date = static_cast<int64_t>(r.U64());
  h.PlayTimeMs = r.U32();
  h.Description = r.Str();
  h.Thumbnail = r.Str();
  return r.Ok();
}

}  // namespace

// Because the value is inverted on entry and on exit, passing an earlier result continues it:
// Crc32(b, m, Crc32(a, n)) equals the CRC of a followed by b. DecodeSave relies on this to hash
// the chunk's fields and its payload separately.
uint32_t Crc32(const void* data, size_t size, uint32_t crc) {
  const auto* p = static_cast<const unsigned char*>(data);
  crc = ~crc;
  for (size_t i = 0; i < size; ++i) crc = kCrcTable[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

void SaveBytesWriter::U32(uint32_t v) {
  for (int i = 0; i < 4; ++i) U8(static_cast<uint8_t>(v >> (8 * i)));
}

void SaveBytesWriter::U64(uint64_t v) {
  for (int i = 0; i < 8; ++i) U8(static_cast<uint8_t>(v >> (8 * i)));
}

void SaveBytesWriter::F32(float v) {
  uint32_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  U32(bits);
}

void SaveBytesWriter::Str(const std::string& s) {
  U32(static_cast<uint32_t>(s.size()));
  Out += s;
}

bool SaveBytesReader::Take(void* out, size_t size) {
  // Comparing against Size - Pos, rather than Pos + size against Size, cannot overflow. The zero
  // fill makes a failed read return 0.
  if (Failed || size > Size - Pos) {
    Failed = true;
    std::memset(out, 0, size);
    return false;
  }
  std::memcpy(out, Data + Pos, size);
  Pos += size;
  return true;
}

uint8_t SaveBytesReader::U8() {
  uint8_t v;
  Take(&v, 1);
  return v;
}

uint32_t SaveBytesReader::U32() {
  unsigned char b[4];
  Take(b, 4);
  // The cast keeps the top byte from being shifted into the sign bit of an int.
  return b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24);
}

uint64_t SaveBytesReader::U64() {
  // The low word is read in its own statement because, inside a single expression, the order of
  // the two U32 calls would be unspecified.
  const uint64_t low = U32();
  return low | (static_cast<uint64_t>(U32()) << 32);
}

float SaveBytesReader::F32() {
  const uint32_t bits = U32();
  float v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

std::string SaveBytesReader::Str() {
  const uint32_t n = U32();
  if (Failed || n > Size - Pos) {
    Failed = true;
    return {};
  }
  std::string s(Data + Pos, n);
  Pos += n;
  return s;
}

uint32_t SaveBytesReader::Count(size_t itemSize) {
  const uint32_t n = U32();
  // Dividing cannot overflow. For example, with 10 bytes left and itemSize 4, n = 3 fails because
  // 3 > 2. An itemSize of 0 skips the check.
  if (Failed || (itemSize && n > (Size - Pos) / itemSize)) {
    Failed = true;
    return 0;
  }
  return n;
}

std::string EncodeSave(const SaveData& save) {
  std::string out(kSaveMagic, sizeof kSaveMagic);
  SaveBytesWriter v;
  v.U32(kSaveFormatVersion);
  out += v.Out;
  WriteChunk(out, "header", 1, EncodeHeader(save.Header));
  for (const SaveChunk& c : save.Chunks) WriteChunk(out, c.Name, c.Version, c.Data);
  WriteChunk(out, "end", 1, std::string());
  return out;
}

bool DecodeSave(const char* data, size_t size, SaveData& out, SaveFault& fault, bool headerOnly) {
  out = SaveData();
  auto refuse = [&](std::string chunk, std::string why) {
    if (chunk.empty()) chunk = "(unnamed)";
    fault = {std::move(chunk), std::move(why)};
    return false;
  };
  if (size < sizeof kSaveMagic || std::memcmp(data, kSaveMagic, sizeof kSaveMagic) != 0)
    return refuse("file", "not a save file");
  SaveBytesReader r(data + sizeof kSaveMagic, size - sizeof kSaveMagic);
  const uint32_t format = r.U32();
  if (!r.Ok()) return refuse("file", "cut short");
  if (format > kSaveFormatVersion)
    return refuse("file", "made by a newer engine (format " + std::to_string(format) + ")");
  if (format == 0) return refuse("file", "unknown format 0");
  std::string previous = "file";
  bool sawHeader = false;
  while (true) {
    if (r.AtEnd()) return refuse(previous, "file cut short after it");
    if (out.Chunks.size() >= kSaveMaxChunks) return refuse(previous, "too many chunks");
    // Without "end" the loop never ends normally, so data that runs out at a chunk boundary is
    // refused here.
    const uint32_t nameLength = r.U32();
    // The name length is bounded before the string is allocated, so a damaged length never
    // allocates more than the file holds.
    if (!r.Ok() || nameLength > kSaveMaxChunkName || nameLength > r.Left())
      return refuse(previous, "the next chunk's name is damaged or cut");
    std::string name(nameLength, '\0');
    r.Take(name.data(), nameLength);
    const uint32_t version = r.U32();
    const uint32_t length = r.U32();
    // Length is compared with Left() first, so the subtraction cannot wrap; the last test keeps
    // room for the 4-byte CRC.
    if (!r.Ok() || length > r.Left() || r.Left() - length < 4) return refuse(name, "cut short");
    std::string payload(length, '\0');
    r.Take(payload.data(), length);
    const uint32_t stored = r.U32();
    SaveBytesWriter check;
    check.Str(name);
    check.U32(version);
    check.U32(length);
    uint32_t crc = Crc32(check.Out.data(), check.Out.size());
    crc = Crc32(payload.data(), payload.size(), crc);
    if (crc != stored) return refuse(name, "damaged (CRC mismatch)");
    if (!sawHeader) {
      if (name != "header") return refuse(name, "the file does not start with its header");
      if (version != 1)
        return refuse(name, "made by a newer engine (version " + std::to_string(version) + ")");
      if (!DecodeHeader(payload, out.Header)) return refuse(name, "damaged fields");
      sawHeader = true;
      // Chunks after the header are neither read nor checked.
      if (headerOnly) return true;
    } else if (name == "end") {
      if (!r.AtEnd()) return refuse(name, "bytes after the end");
      return true;
    } else {
      out.Chunks.push_back({std::move(name), version, std::move(payload)});
    }
    // previous names the last accepted chunk, for the next refusal; it is "header" when no other
    // chunk has been kept yet.
    previous = out.Chunks.empty() ? "header" : out.Chunks.back().Name;
  }
}

}  // namespace adv
