// The save file: a magic, a format version, then chunks. Each chunk carries its name, its own
// version, its length and a CRC-32 of all of that and its bytes, so a reader skips chunks it
// does not know and refuses any damage before anything is applied. The first chunk is
// "header" (what a slot list shows), the last is "end" (a file cut at a chunk boundary is
// refused too).
//
// Every value inside a chunk is written by SaveBytesWriter and read back by SaveBytesReader:
// little-endian fixed-size numbers and length-prefixed strings. The reader never reads past
// its end; once anything is missing it stays failed and reads zeros.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace adv {

constexpr char kSaveMagic[8] = {'A', 'D', 'V', 'S', 'A', 'V', 'E', '\x1a'};
constexpr uint32_t kSaveFormatVersion = 1;
// Bounds of what a reader accepts.
constexpr size_t kSaveMaxChunkName = 4096;
constexpr size_t kSaveMaxChunks = 1000000;

uint32_t Crc32(const void* data, size_t size, uint32_t crc = 0);

class SaveBytesWriter {
 public:
  void U8(uint8_t v) { Out.push_back(static_cast<char>(v)); }
  void U32(uint32_t v);
  void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
  void U64(uint64_t v);
  void F32(float v);
  void Str(const std::string& s);
  void Str(const char* s) { Str(std::string(s ? s : "")); }
  void Bytes(const void* data, size_t size) { Out.append(static_cast<const char*>(data), size); }

  std::string Out;
};

class SaveBytesReader {
 public:
  SaveBytesReader(const char* data, size_t size) : Data(data), Size(size) {}
  explicit SaveBytesReader(const std::string& s) : Data(s.data()), Size(s.size()) {}

  uint8_t U8();
  uint32_t U32();
  int32_t I32() { return static_cast<int32_t>(U32()); }
  uint64_t U64();
  float F32();
  std::string Str();
  // A count of items of at least `itemSize` bytes each: fails when the rest cannot hold them.
  uint32_t Count(size_t itemSize);
  bool Take(void* out, size_t size);

  bool Ok() const { return !Failed; }
  bool AtEnd() const { return Pos == Size; }
  size_t Left() const { return Size - Pos; }

 private:
  const char* Data;
  size_t Size;
  size_t Pos = 0;
  bool Failed = false;
};

// What a slot list shows, and what loading checks first.
struct SaveHeader {
  std::string EngineVersion;
  std::string GameName;
  std::string GameVersion;
  uint64_t ScriptHash = 0;
  int64_t Date = 0;         // seconds since 1970 (UTC)
  uint32_t PlayTimeMs = 0;  // the time played in this playthrough
  std::string Description;
  std::string Thumbnail;  // a PNG file's bytes, or empty
};

struct SaveChunk {
  std::string Name;
  uint32_t Version = 1;
  std::string Data;
};

struct SaveData {
  SaveHeader Header;
  std::vector<SaveChunk> Chunks;  // between "header" and "end"
};

// The whole file's bytes.
std::string EncodeSave(const SaveData& save);

// Why a file was refused: the chunk (its name, or "file" before any) and the fault.
struct SaveFault {
  std::string Chunk;
  std::string Fault;
};

// Reads and checks the whole file. False and `fault` set when anything is wrong: a foreign or
// future-version file, a damaged or cut chunk, a missing "header" or "end". With
// `headerOnly`, stops after the header (for slot lists) and `out.Chunks` stays empty.
bool DecodeSave(const char* data, size_t size, SaveData& out, SaveFault& fault,
                bool headerOnly = false);

}  // namespace adv
