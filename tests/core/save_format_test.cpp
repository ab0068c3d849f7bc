/*
 * Tests the save file encoding: a sample save with a header and three chunks is encoded, then
 * decoded whole or header only, and every truncation, every single flipped byte and several
 * hand-made damages must be refused with a fault naming a chunk. The byte writer and reader are
 * checked for failure that stays once set, and the CRC is checked against the standard check
 * value.
 */
#include "core/save_format.h"

#include <gtest/gtest.h>

namespace adv {
namespace {

// The thumbnail and first chunk hold zero bytes and the last chunk is empty, so lengths, not
// terminators, must carry the data through.
SaveData SampleSave() {
  SaveData save;
  save.Header.EngineVersion = "advengine 0.1";
  save.Header.GameName = "room";
  save.Header.GameVersion = "1.2";
  save.Header.ScriptHash = 0x0123456789ABCDEFULL;
  save.Header.Date = 1700000000;
  save.Header.PlayTimeMs = 61000;
  save.Header.Description = "before the bridge";
  save.Header.Thumbnail = std::string("\x89PNG\0\1\2", 7);
  save.Chunks.push_back({"engine", 1, std::string("\0\1\2\3", 4)});
  save.Chunks.push_back({"room.score", 3, "42"});
  save.Chunks.push_back({"empty", 1, ""});
  return save;
}

// Decodes into a throwaway SaveData; the fault is copied out only when a pointer is given, so
// callers needing just the verdict pass nothing.
bool Decodes(const std::string& bytes, SaveFault* fault = nullptr) {
  SaveData out;
  SaveFault f;
  const bool ok = DecodeSave(bytes.data(), bytes.size(), out, f);
  if (fault) *fault = f;
  return ok;
}

TEST(SaveFormat, RoundTripKeepsHeaderAndChunks) {
  const std::string bytes = EncodeSave(SampleSave());
  SaveData out;
  SaveFault fault;
  ASSERT_TRUE(DecodeSave(bytes.data(), bytes.size(), out, fault)) << fault.Fault;
  EXPECT_EQ(out.Header.GameName, "room");
  EXPECT_EQ(out.Header.GameVersion, "1.2");
  EXPECT_EQ(out.Header.ScriptHash, 0x0123456789ABCDEFULL);
  EXPECT_EQ(out.Header.Date, 1700000000);
  EXPECT_EQ(out.Header.PlayTimeMs, 61000u);
  EXPECT_EQ(out.Header.Description, "before the bridge");
  EXPECT_EQ(out.Header.Thumbnail, SampleSave().Header.Thumbnail);
  ASSERT_EQ(out.Chunks.size(), 3u);
  EXPECT_EQ(out.Chunks[1].Name, "room.score");
  EXPECT_EQ(out.Chunks[1].Version, 3u);
  EXPECT_EQ(out.Chunks[1].Data, "42");
  EXPECT_EQ(out.Chunks[0].Data, std::string("\0\1\2\3", 4));

  SaveData headerOnly;
  // The trailing true asks for the header only, so the chunks stay empty though the bytes hold
  // three.
  ASSERT_TRUE(DecodeSave(bytes.data(), bytes.size(), headerOnly, fault, true));
  EXPECT_EQ(headerOnly.Header.Description, "before the bridge");
  EXPECT_TRUE(headerOnly.Chunks.empty());
}

TEST(SaveFormat, EveryTruncationIsRefused) {
  const std::string bytes = EncodeSave(SampleSave());
  // n stops one short of the full size, so every proper prefix, from zero bytes up, must fail and
  // still name a chunk.
  for (size_t n = 0; n < bytes.size(); ++n) {
    SaveFault fault;
    EXPECT_FALSE(Decodes(bytes.substr(0, n), &fault)) << "cut at " << n;
    EXPECT_FALSE(fault.Chunk.empty());
  }
}

TEST(SaveFormat, EveryFlippedByteIsRefused) {
  const std::string bytes = EncodeSave(SampleSave());
  for (size_t i = 0; i < bytes.size(); ++i) {
    std::string damaged = bytes;
    // XOR with 0x5A always changes the byte, so each position is tested once with a value that
    // surely differs.
    damaged[i] = static_cast<char>(damaged[i] ^ 0x5A);
    EXPECT_FALSE(Decodes(damaged)) << "byte " << i;
  }
}

TEST(SaveFormat, RefusalsNameTheChunk) {
  const std::string good = EncodeSave(SampleSave());
  std::string future = good;
  // The test treats byte 8 as the format version; 2 must be refused as coming from a newer engine.
  future[8] = 2;  // format version 2
  std::string damagedScore = good;
  // '4' + 1 is '5', so the score chunk reads "52" and no longer matches its stored CRC.
  damagedScore[good.find("42")] = '4' + 1;
  std::string trailing = good + "x";
  struct Case {
    const char* What;
    std::string Bytes;
    const char* Chunk;
    const char* FaultPart;
  } cases[] = {
      {"foreign", "PK\3\4 not a save at all", "file", "not a save"},
      {"future format", future, "file", "newer engine"},
      {"damaged object", damagedScore, "room.score", "CRC"},
      {"cut after a chunk", good.substr(0, good.size() - 19), "empty", "cut short"},
      {"bytes after the end", trailing, "end", "after the end"},
  };
  // Each refusal must name the chunk where reading stopped and give a fault text containing the
  // expected part.
  for (const Case& c : cases) {
    SaveFault fault;
    EXPECT_FALSE(Decodes(c.Bytes, &fault)) << c.What;
    EXPECT_EQ(fault.Chunk, c.Chunk) << c.What;
    EXPECT_NE(fault.Fault.find(c.FaultPart), std::string::npos) << c.What << ": " << fault.Fault;
  }
}

TEST(SaveFormat, ReaderStaysFailedAfterRunningOut) {
  SaveBytesWriter w;
  w.Str("abc");
  w.U32(7);
  // The reader sees one byte less than was written, so the string reads whole but the four-byte
  // number falls one short.
  SaveBytesReader r(w.Out.data(), w.Out.size() - 1);
  EXPECT_EQ(r.Str(), "abc");
  // The short read yields 0, and the reader stays failed, so even the next string comes back
  // empty.
  EXPECT_EQ(r.U32(), 0u);
  EXPECT_FALSE(r.Ok());
  EXPECT_EQ(r.Str(), "");
  // A count larger than what the rest can hold fails before anything is allocated.
  SaveBytesWriter big;
  // A count of 0xFFFFFFFF with nothing after it cannot fit in the remaining bytes at one byte per
  // element.
  big.U32(0xFFFFFFFF);
  SaveBytesReader rc(big.Out);
  EXPECT_EQ(rc.Count(1), 0u);
  EXPECT_FALSE(rc.Ok());
}

TEST(SaveFormat, Crc32MatchesTheStandardCheckValue) {
  // 0xCBF43926 is the well-known CRC-32 check value for the text "123456789".
  EXPECT_EQ(Crc32("123456789", 9), 0xCBF43926U);
}

}  // namespace
}  // namespace adv
