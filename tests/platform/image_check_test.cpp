// The PNG structure check, alone and in front of SDL_image: damaged files are refused with one
// message naming them, before the library could loop on them.
#include "platform/image_check.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/media_fixture.h"
#include "platform/video_fixture.h"
#include "support/temp_dir.h"
#include "support/warning_capture.h"

using namespace adv;
using namespace testmedia;

namespace {

// Passes the string's bytes to CheckPng and returns its reason for refusing them, or null when it
// accepts them.
const char* Check(const std::string& png) {
  return CheckPng(reinterpret_cast<const uint8_t*>(png.data()), png.size());
}

// Takes the chunks by value and drops every chunk of that type, so the caller's list is untouched.
// PngOf then rebuilds the file with correct lengths and CRCs, leaving the missing chunk as the
// only fault; for example, dropping IDAT leaves IHDR, tEXt and IEND.
std::string Without(std::vector<PngChunk> chunks, const std::string& type) {
  std::erase_if(chunks, [&](const PngChunk& c) { return c.Type == type; });
  return PngOf(chunks);
}

// A chunk whose length field says `length`, followed by nothing but IEND.
std::string WithLength(uint32_t length) {
  // Only the IDAT length field is overwritten; its data and its old CRC stay in place, so the
  // length claims far more bytes than the file holds.
  std::string png = GoodPng();
  SetBe32(png, ChunkOffset(png, 2), length);  // the IDAT
  return png;
}

// One entry of the table that both the check test and the load test walk. Why is compared exactly,
// so it must match the check's message word for word.
struct DamageCase {
  const char* Name;
  std::string Png;
  const char* Why;  // null: accepted
};

std::vector<DamageCase> DamageCases() {
  const std::string good = GoodPng();
  std::vector<PngChunk> split = GoodPngChunks();
  // The image data cut in two IDAT chunks with a text chunk between them.
  const std::string z = split[2].Data;
  split[2].Data = z.substr(0, 5);
  // The length 3 keeps the embedded NUL inside the text data instead of ending the string at "a".
  split.insert(split.begin() + 3, {{"tEXt", std::string("a\0b", 3)}, {"IDAT", z.substr(5)}});
  // The same split with no chunk between the two IDATs, which must still be accepted.
  std::vector<PngChunk> twoIdat = GoodPngChunks();
  twoIdat[2].Data = z.substr(0, 5);
  twoIdat.insert(twoIdat.begin() + 3, PngChunk{"IDAT", z.substr(5)});
  std::vector<PngChunk> headerLater = GoodPngChunks();
  // Puts the tEXt chunk in front of IHDR.
  std::swap(headerLater[0], headerLater[1]);
  std::vector<PngChunk> twoHeaders = GoodPngChunks();
  // Copies IHDR to index 1, so two IHDR chunks follow each other.
  twoHeaders.insert(twoHeaders.begin() + 1, twoHeaders[0]);
  std::vector<PngChunk> endWithData = GoodPngChunks();
  // PngOf gives this one-byte IEND a correct length and CRC, so only the IEND length rule can
  // refuse it.
  endWithData[3].Data = "x";
  std::vector<PngChunk> badType = GoodPngChunks();
  // The name keeps four letters' width, but one of them is a digit.
  badType[1].Type = "t3Xt";
  std::string badSignature = good;
  // Damages one byte of the signature and leaves every chunk intact.
  badSignature[6] = 'x';
  // Builds a file whose IHDR holds the given width, height, depth and colour type, with the other
  // chunks of the 3 x 2 picture unchanged.
  auto header = [](uint32_t w, uint32_t h, int depth, int type) {
    std::vector<PngChunk> c = GoodPngChunks();
    c[0].Data = Ihdr(w, h, depth, type);
    return PngOf(c);
  };
  // A null Why means the file must be accepted. 0x7FFFFFF0 stays below 2^31 and is refused as
  // running past the end, while 0xFFFFFFF0 is refused for its range. 16000 x 16000 is 256,000,000
  // pixels, whereas 16384 is refused as a width on its own.
  return {
      {"good", good, nullptr},
      {"data after IEND is never read", good + "trailing bytes", nullptr},
      {"image data in two IDAT chunks", PngOf(twoIdat), nullptr},
      {"IHDR CRC flipped", WithBadCrc(good, 0), "chunk CRC mismatch"},
      {"text CRC flipped", WithBadCrc(good, 1), "chunk CRC mismatch"},
      {"IDAT CRC flipped", WithBadCrc(good, 2), "chunk CRC mismatch"},
      {"IEND CRC flipped", WithBadCrc(good, 3), "chunk CRC mismatch"},
      {"cut inside IDAT", good.substr(0, ChunkOffset(good, 2) + 15),
       "chunk runs past the end of the file"},
      {"cut inside a text chunk", good.substr(0, ChunkOffset(good, 1) + 12),
       "chunk runs past the end of the file"},
      {"cut before IEND", good.substr(0, ChunkOffset(good, 3)), "no IEND chunk"},
      {"cut inside IEND", good.substr(0, good.size() - 3), "truncated chunk"},
      {"cut inside the signature", good.substr(0, 6), "truncated signature"},
      {"huge IDAT length", WithLength(0x7FFFFFF0u), "chunk runs past the end of the file"},
      {"IDAT length over 2^31", WithLength(0xFFFFFFF0u), "chunk length out of range"},
      {"bad signature", badSignature, "bad signature"},
      {"IHDR not first", PngOf(headerLater), "IHDR is not the first chunk"},
      {"IHDR twice", PngOf(twoHeaders), "IHDR repeated"},
      {"no IDAT", Without(GoodPngChunks(), "IDAT"), "no IDAT chunk"},
      {"no IEND", Without(GoodPngChunks(), "IEND"), "no IEND chunk"},
      {"IDAT chunks apart", PngOf(split), "IDAT chunks are not consecutive"},
      {"IEND with data", PngOf(endWithData), "bad IEND length"},
      {"chunk type with a digit", PngOf(badType), "bad chunk type"},
      {"width 0", header(0, 2, 8, 6), "image size out of range"},
      {"width past a surface", header(16384, 1, 8, 6), "image size out of range"},
      {"too many pixels", header(16000, 16000, 8, 6), "image size out of range"},
      {"depth 16 of a palette", header(3, 2, 16, 3), "bad IHDR fields"},
      {"colour type 5", header(3, 2, 8, 5), "bad IHDR fields"},
  };
}

// The streamed message is built only when an expectation fails, so why is non-null whenever the
// accepted branch prints it.
TEST(PngCheck, RefusesDamagedStructure) {
  for (const DamageCase& c : DamageCases()) {
    const char* why = Check(c.Png);
    if (!c.Why)
      EXPECT_EQ(why, nullptr) << c.Name << ": " << why;
    else
      EXPECT_STREQ(why, c.Why) << c.Name;
  }
}

TEST(PngCheck, OnlyDataThatSdlImageTakesForAPngIsChecked) {
  // SDL_image looks at four bytes; the check must cover whatever it would hand to libpng.
  const std::string cut = std::string("\x89PNG", 4);
  EXPECT_TRUE(LooksLikePng(reinterpret_cast<const uint8_t*>(cut.data()), cut.size()));
  EXPECT_STREQ(CheckImageData(reinterpret_cast<const uint8_t*>(cut.data()), cut.size()),
               "truncated signature");
  // Data that LooksLikePng would not take passes through CheckImageData with a null result.
  const std::string bmp = "BM not a png";
  EXPECT_EQ(CheckImageData(reinterpret_cast<const uint8_t*>(bmp.data()), bmp.size()), nullptr);
}

// A video test with its own temporary directory for the files it writes.
class PngLoadTest : public testvideo::VideoTest {
 protected:
  TempDir Dir;
};

// Every damaged file gives one message naming it and an empty view; none reaches libpng, which
// loops for ever on some of them (a cut text chunk, an over-long IDAT or text chunk).
TEST_F(PngLoadTest, DamagedFilesGiveOneMessageAndAnEmptyView) {
  for (const DamageCase& c : DamageCases()) {
    // Accepted cases are skipped here; only refused files are loaded.
    if (!c.Why) continue;
    const std::string path = Dir.File("damaged.png");
    WriteFile(path, c.Png);
    // The view starts out non-empty, so the checks below can see that the load cleared it.
    SurfaceView v = testvideo::MakeView(2, 2, true, 0);
    CaptureWarnings();
    EXPECT_EQ(LoadImage(&v, path.c_str()), LoadResult::Damaged) << c.Name;
    const std::string out = CapturedWarnings();
    // Exactly one line, made of the caller's prefix, the path and the check's reason.
    EXPECT_EQ(out, "LoadImage: " + path + ": " + c.Why + "\n") << c.Name;
    EXPECT_EQ(v.Surface, nullptr) << c.Name;
    EXPECT_EQ(v.W, 0) << c.Name;
    EXPECT_EQ(v.H, 0) << c.Name;
  }
}

TEST_F(PngLoadTest, GoodFilesLoadFromTheCheckedBytes) {
  const std::string path = Dir.File("good.png");
  // A 3 x 2 picture of one colour with bytes after IEND, which must not stop it loading.
  WriteFile(path, PngOf(GoodPngChunks(3, 2, 0x11223380)) + "trailing");
  SurfaceView v;
  // Nothing may be printed for a good file.
  testing::internal::CaptureStdout();
  EXPECT_EQ(LoadImage(&v, path.c_str()), LoadResult::Loaded);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  ASSERT_NE(v.Surface, nullptr);
  EXPECT_EQ(v.W, 3);
  EXPECT_EQ(v.H, 2);
  Uint8 r, g, b, a;
  // Pixel (2, 1) is the last pixel of the 3 x 2 picture; it must carry all four channels of
  // 0x11223380.
  SplitPixel(v.Surface->format, ReadPixel(v.Surface, 2, 1), &r, &g, &b, &a);
  EXPECT_EQ(r, 0x11);
  EXPECT_EQ(g, 0x22);
  EXPECT_EQ(b, 0x33);
  EXPECT_EQ(a, 0x80);
}

TEST_F(PngLoadTest, UndecodableDataIsNamedToo) {
  // Passes the structure check (it is no PNG), but no reader takes it.
  const std::string path = Dir.File("text.png");
  WriteFile(path, "just some words");
  SurfaceView v;
  CaptureWarnings();
  EXPECT_EQ(LoadImage(&v, path.c_str()), LoadResult::Damaged);
  const std::string out = CapturedWarnings();
  // rfind with position 0 succeeds only if the output starts with the prefix; the reason after it
  // comes from the reader and is not fixed.
  EXPECT_EQ(out.rfind("LoadImage: " + path + ": ", 0), 0u) << out;
  // The only newline is the last character, so the output is a single line.
  EXPECT_EQ(out.find('\n'), out.size() - 1) << out;
  EXPECT_EQ(v.Surface, nullptr);
}

}  // namespace
