/*
 * Tests saving and loading of run-length encoded frame files in two formats. Ruq stores each run
 * as a 16-bit count and a 32-bit pixel. R16 stores 5-6-5 colour runs and alpha runs separately,
 * each with a one-byte count. The helpers build expected files byte by byte: a 32-bit frame count,
 * then for each frame a 41-byte header and its runs. This lets writer output be compared exactly
 * and lets damaged files be made by patching known offsets. Loads are checked for frame count,
 * placement, pixels, the single warning line, and the Loaded, Repaired, Damaged, Missing or
 * TooLarge outcome.
 */
#include "platform/frame_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/video_fixture.h"
#include "support/frames_loaded.h"
#include "support/warning_capture.h"

using namespace adv;

using namespace testvideo;

namespace {

using Bytes = std::vector<uint8_t>;

// Writes the least significant byte first, so 0x01020304 becomes 04 03 02 01. An int such as -4
// converts to its 32-bit pattern and is written as FC FF FF FF.
void Le32(Bytes* b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b->push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void Le16(Bytes* b, uint32_t v) {
  b->push_back(static_cast<uint8_t>(v));
  b->push_back(static_cast<uint8_t>(v >> 8));
}

// The 41-byte frame header as the writer produces it for a whole owned surface.
void Header(Bytes* b, int x, int y, int w, int h, bool alpha, int borrowed = 0) {
  // Ten 32-bit fields and one flag byte make 41 bytes. Width and height appear as fields 4 to 5
  // and again as 8 to 9. The fields between them are 0, and field 10 is Borrowed.
  Le32(b, 0);
  Le32(b, x);
  Le32(b, y);
  Le32(b, w);
  Le32(b, h);
  Le32(b, 0);
  Le32(b, 0);
  Le32(b, w);
  Le32(b, h);
  Le32(b, borrowed);
  b->push_back(alpha ? 1 : 0);
}

// A missing file gives an empty vector, which the tests that expect nothing written compare
// against.
Bytes ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const Bytes& b) {
  std::ofstream f(path, std::ios::binary);
  f.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

class FrameFilesTest : public VideoTest {
 protected:
  // ctest runs the cases side by side in one folder, so each case has its own file names.
  std::string Path(const char* name) {
    return std::string("framefiles_") +
           ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" + name;
  }
  void TearDown() override {
    // All five names are removed whether or not this test made them, and std::remove on an absent
    // file simply fails.
    for (const char* n : {"a.ruq", "b.ruq", "a.r16", "b.r16", "bad"}) std::remove(Path(n).c_str());
    VideoTest::TearDown();
  }
};

TEST_F(FrameFilesTest, TransparentFrameGivesOneZeroRunPerRow) {
  SurfaceView v = MakeView(10, 2, true, Argb(0, 1, 2, 3));  // alpha 0 is stored as 0
  ASSERT_TRUE(SaveRuq(&v, Path("a.ruq").c_str(), 1));
  Bytes want;
  Le32(&want, 1);
  Header(&want, 0, 0, 10, 2, true);
  // An alpha-0 pixel is written as 0 whatever its colour, and runs stop at each row end. So 10x2
  // gives two runs of 10 rather than one of 20.
  for (int row = 0; row < 2; ++row) {
    Le16(&want, 10);
    Le32(&want, 0);
  }
  EXPECT_EQ(ReadFile(Path("a.ruq")), want);
}

TEST_F(FrameFilesTest, R16RunsStopAt255PixelsAndRowEnds) {
  SurfaceView v = MakeView(300, 2, true, Argb(255, 255, 255, 255));
  for (int x = 0; x < 300; ++x) Set(v, x, 1, Argb(7, 0x10, 0x20, 0x30));
  v.X = -4;
  v.Y = 9;
  ASSERT_TRUE(SaveR16(&v, Path("a.r16").c_str(), 1));
  Bytes want;
  Le32(&want, 1);
  Header(&want, -4, 9, 300, 2, true);
  // The alpha offset counts from the start of this field: its own 4 bytes plus four 3-byte colour
  // runs give 16.
  Le32(&want, 4 + 3 * 4);
  // 5-6-5 keeps the top bits: 0x10>>3 = 2, 0x20>>2 = 8, 0x30>>3 = 6, so c2 = 0x1000 | 0x100 | 6 =
  // 0x1106.
  const uint32_t c2 = ((0x10 >> 3) << 11) | ((0x20 >> 2) << 5) | (0x30 >> 3);
  // A one-byte count caps runs at 255, so each 300-pixel row splits into 255 and 45.
  for (auto [n, c] : {std::pair{255u, 0xFFFFu}, {45u, 0xFFFFu}, {255u, c2}, {45u, c2}}) {
    want.push_back(static_cast<uint8_t>(n));
    Le16(&want, c);
  }
  // The alpha runs use the same splits, with 255 for the white row and 7 for the coloured row.
  for (auto [n, a] : {std::pair{255, 255}, {45, 255}, {255, 7}, {45, 7}}) {
    want.push_back(static_cast<uint8_t>(n));
    want.push_back(static_cast<uint8_t>(a));
  }
  EXPECT_EQ(ReadFile(Path("a.r16")), want);
}

TEST_F(FrameFilesTest, RuqRunsFollowValueChanges) {
  SurfaceView v = MakeView(4, 1, false, Argb(0, 1, 1, 1));
  Set(v, 2, 0, Argb(0, 2, 2, 2));
  ASSERT_TRUE(SaveRuq(&v, Path("a.ruq").c_str(), 1));
  Bytes want;
  Le32(&want, 1);
  Header(&want, 0, 0, 4, 1, false);
  // Pixel 2 differs from its neighbours, so the row breaks into runs of 2, 1 and 1. Without alpha,
  // the zero alpha byte is kept as given rather than turning the pixel into 0.
  for (auto [n, p] :
       {std::pair{2u, Argb(0, 1, 1, 1)}, {1u, Argb(0, 2, 2, 2)}, {1u, Argb(0, 1, 1, 1)}}) {
    Le16(&want, n);
    Le32(&want, p);
  }
  EXPECT_EQ(ReadFile(Path("a.ruq")), want);
}

TEST_F(FrameFilesTest, SavingTheSameFramesTwiceGivesTheSameBytes) {
  SurfaceView frames[2] = {MakeView(3, 3, true, Argb(255, 1, 2, 3)),
                           MakeView(2, 5, false, Argb(0, 4, 5, 6))};
  // Two writes of the same frames have to agree byte for byte, so nothing written may vary from
  // one save to the next.
  SaveRuqSeq(frames, Path("a.ruq").c_str(), 2);
  SaveRuqSeq(frames, Path("b.ruq").c_str(), 2);
  EXPECT_EQ(ReadFile(Path("a.ruq")), ReadFile(Path("b.ruq")));
  // A fresh copy of the pixels at another address changes nothing either.
  SurfaceView copies[2];
  DeepCopy(frames[0], &copies[0]);
  DeepCopy(frames[1], &copies[1]);
  SaveRuqSeq(copies, Path("b.ruq").c_str(), 2);
  EXPECT_EQ(ReadFile(Path("a.ruq")), ReadFile(Path("b.ruq")));
}

TEST_F(FrameFilesTest, SequenceRoundTripKeepsPlacementAndPixels) {
  for (FrameFormat format : {FrameFormat::Ruq, FrameFormat::R16}) {
    const bool ruq = format == FrameFormat::Ruq;
    SurfaceView frames[3] = {MakeView(5, 4, true, Argb(255, 8, 16, 24)),
                             MakeView(1, 1, true, Argb(0, 0, 0, 0)),
                             MakeView(7, 2, false, Argb(0, 200, 100, 40))};
    // The alpha-128 pixel has to keep its alpha, and the alpha-0 pixel has to read back as 0.
    Set(frames[0], 4, 3, Argb(128, 255, 255, 255));
    Set(frames[0], 0, 1, Argb(0, 255, 255, 255));
    for (int i = 0; i < 3; ++i) {
      frames[i].X = 10 * i - 5;
      frames[i].Y = 3 * i;
    }
    const std::string path = Path(ruq ? "a.ruq" : "a.r16");
    if (ruq)
      SaveRuqSeq(frames, path.c_str(), 3);
    else
      SaveR16Seq(frames, path.c_str(), 3);
    ASSERT_EQ(ReadFrameCount(path.c_str()), 3);
    SurfaceView loaded[3];
    ASSERT_EQ(ruq ? RuqFrames(loaded, path.c_str()) : R16Frames(loaded, path.c_str()), 3);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(loaded[i].X, frames[i].X);
      EXPECT_EQ(loaded[i].Y, frames[i].Y);
      EXPECT_EQ(loaded[i].W, frames[i].W);
      EXPECT_EQ(loaded[i].H, frames[i].H);
      EXPECT_EQ(loaded[i].Borrowed, 0);
      EXPECT_EQ(HasAlpha(&loaded[i]), HasAlpha(&frames[i]));
    }
    if (ruq) {
      EXPECT_EQ(At(loaded[0], 4, 3), Argb(128, 255, 255, 255));
      EXPECT_EQ(At(loaded[0], 0, 1), 0u);
      EXPECT_EQ(At(loaded[0], 2, 2), Argb(255, 8, 16, 24));
      // The frame without alpha is compared on its colour bits only.
      EXPECT_EQ(At(loaded[2], 6, 1) & 0xFFFFFF, Argb(0, 200, 100, 40));
    } else {
      // 5-6-5 widened by shifting: white reads back as (248, 252, 248).
      EXPECT_EQ(At(loaded[0], 4, 3), Argb(128, 248, 252, 248));
      EXPECT_EQ(At(loaded[0], 0, 1), 0u);
      // (8, 16, 24) survives R16 because its dropped low bits are zero: 8>>3<<3 = 8, 16>>2<<2 =
      // 16, 24>>3<<3 = 24. The same holds for (200, 100, 40).
      EXPECT_EQ(At(loaded[0], 2, 2), Argb(255, 8, 16, 24));
      EXPECT_EQ(At(loaded[2], 6, 1) & 0xFFFFFF, Argb(0, 200, 100, 40));
    }
  }
}

TEST_F(FrameFilesTest, OpaqueWhiteR16ReadsBackQuantised) {
  SurfaceView v = MakeView(1, 1, true, Argb(255, 255, 255, 255));
  ASSERT_TRUE(SaveR16(&v, Path("a.r16").c_str(), 1));
  SurfaceView out;
  ASSERT_EQ(R16Frames(&out, Path("a.r16").c_str()), 1);
  Uint8 r, g, b, a;
  SplitPixel(out.Surface->format, At(out, 0, 0), &r, &g, &b, &a);
  // 31<<3 = 248 and 63<<2 = 252, so full white cannot return as 255. Alpha is stored as a whole
  // byte and stays 255.
  EXPECT_EQ((std::vector<int>{r, g, b, a}), (std::vector<int>{248, 252, 248, 255}));
}

TEST_F(FrameFilesTest, AppendingRaisesTheCountAndKeepsTheFirstFrame) {
  SurfaceView first = MakeView(2, 2, true, Argb(255, 1, 2, 3));
  SurfaceView second = MakeView(3, 1, true, Argb(255, 4, 5, 6));
  second.X = 7;
  for (bool r16 : {false, true}) {
    const std::string path = Path(r16 ? "a.r16" : "a.ruq");
    auto save = r16 ? SaveR16 : SaveRuq;
    // The third argument chooses the mode: 1 writes a new file, and 0 appends one frame to an
    // existing file.
    ASSERT_TRUE(save(&first, path.c_str(), 1));
    const Bytes one = ReadFile(path);
    ASSERT_TRUE(save(&second, path.c_str(), 0));
    const Bytes two = ReadFile(path);
    ASSERT_GT(two.size(), one.size());
    // The count is little-endian, so byte 0 holds its low byte. Every byte after the count must be
    // exactly as the first save left it.
    EXPECT_EQ(two[0], 2);
    EXPECT_TRUE(std::equal(one.begin() + 4, one.end(), two.begin() + 4));
    SurfaceView loaded[2];
    ASSERT_EQ(r16 ? R16Frames(loaded, path.c_str()) : RuqFrames(loaded, path.c_str()), 2);
    EXPECT_EQ(loaded[1].X, 7);
    EXPECT_EQ(loaded[1].W, 3);
  }
}

TEST_F(FrameFilesTest, NothingToSaveLeavesTheFileAlone) {
  SurfaceView good = MakeView(1, 1, true, Argb(255, 1, 1, 1));
  ASSERT_TRUE(SaveRuq(&good, Path("a.ruq").c_str(), 1));
  const Bytes before = ReadFile(Path("a.ruq"));
  SurfaceView none;
  struct Case {
    const SurfaceView* View;
    bool R16;
    const char* Message;
  } cases[] = {{nullptr, false, "\nSaveRuq brak img"},
               {&none, false, "\nSaveRuq brak img->img"},
               {nullptr, true, "\nSaveR16 brak img"},
               {&none, true, "\nSaveR16 brak img->img"}};
  for (const Case& c : cases) {
    ::testing::internal::CaptureStdout();
    // Each null view, or view without pixels, prints its fixed line and returns false, leaving
    // a.ruq untouched even in append mode.
    bool saved = c.R16 ? SaveR16(c.View, Path("a.ruq").c_str(), 1)
                       : SaveRuq(c.View, Path("a.ruq").c_str(), 0);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.Message);
    EXPECT_FALSE(saved);
  }
  EXPECT_EQ(ReadFile(Path("a.ruq")), before);
  // Appending to a file that is not there, or into a missing folder, writes nothing.
  CaptureWarnings();
  EXPECT_FALSE(SaveRuq(&good, Path("b.ruq").c_str(), 0));
  EXPECT_FALSE(SaveRuq(&good, "no/such/dir/x.ruq", 1));
  CapturedWarnings();
  EXPECT_TRUE(ReadFile(Path("b.ruq")).empty());
  // Empty and negative sequences write nothing.
  SaveRuqSeq(&good, Path("b.ruq").c_str(), 0);
  SaveRuqSeq(&good, Path("b.ruq").c_str(), -1);
  SaveRuqSeq(nullptr, Path("b.ruq").c_str(), 2);
  EXPECT_TRUE(ReadFile(Path("b.ruq")).empty());
}

TEST_F(FrameFilesTest, MissingAndEmptyFilesGiveNoFrames) {
  SurfaceView out;
  EXPECT_EQ(ReadFrameCount("no/such.ruq"), 0);
  int n = -1;
  // LoadRuq sets n to 0 for a missing file rather than leaving the -1 it was given.
  EXPECT_EQ(LoadRuq(&out, "no/such.ruq", n), LoadResult::Missing);
  EXPECT_EQ(n, 0);
  WriteFile(Path("bad"), {});
  ::testing::internal::CaptureStdout();
  CaptureWarnings();
  // An empty file counts as no frames, with no warning and nothing printed.
  EXPECT_EQ(R16Frames(&out, Path("bad").c_str()), 0);
  EXPECT_EQ(CapturedWarnings(), "");
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}

// One well-formed 2x1 frame of either format, to build broken files from.
Bytes GoodRuqFrame(int x = 0) {
  Bytes b;
  Header(&b, x, 0, 2, 1, true);
  // A single run of 2 covers both pixels, so the frame is 41 + 2 + 4 = 47 bytes.
  Le16(&b, 2);
  Le32(&b, Argb(255, 1, 2, 3));
  return b;
}

Bytes GoodR16Frame() {
  Bytes b;
  Header(&b, 0, 0, 2, 1, true);
  // Offset 7 is the 4-byte field plus one 3-byte colour run. That makes byte 48 the alpha run
  // count and byte 49 its alpha of 200.
  Le32(&b, 7);
  b.push_back(2);
  Le16(&b, 0xFFFF);
  b.push_back(2);
  b.push_back(200);
  return b;
}

Bytes File(int count, std::initializer_list<Bytes> frames) {
  Bytes b;
  Le32(&b, static_cast<uint32_t>(count));
  for (const Bytes& f : frames) b.insert(b.end(), f.begin(), f.end());
  return b;
}

Bytes WithSize(Bytes frame, int w, int h) {
  for (int i = 0; i < 4; ++i) {
    // Width and height are header fields 4 and 5, at byte offsets 12 and 16.
    frame[12 + i] = static_cast<uint8_t>(static_cast<uint32_t>(w) >> (8 * i));
    frame[16 + i] = static_cast<uint8_t>(static_cast<uint32_t>(h) >> (8 * i));
  }
  return frame;
}

Bytes Cut(Bytes b, size_t drop) {
  b.resize(b.size() - drop);
  return b;
}

TEST_F(FrameFilesTest, MalformedFilesGiveOneLineAndTheCompleteFrames) {
  Bytes overshootRuq = GoodRuqFrame();
  overshootRuq[41] = 3;  // a run of 3 in a 2-pixel frame
  Bytes overshootR16 = GoodR16Frame();
  overshootR16[48] = 3;  // alpha run of 3
  Bytes zeroRun = GoodRuqFrame();
  zeroRun[41] = 0;  // counts as 1, so the frame needs a second run
  Le16(&zeroRun, 1);
  Le32(&zeroRun, 0);
  auto withOffset = [](uint32_t off) {
    Bytes f = GoodR16Frame();
    // Replaces bytes 41 to 44, the alpha offset that GoodR16Frame sets to 7.
    for (int i = 0; i < 4; ++i) f[41 + i] = static_cast<uint8_t>(off >> (8 * i));
    return f;
  };
  // 65536 x 65536 is 2^32 pixels, which overflows a 32-bit product and is a bad size. 8000 x 8000
  // is a valid size, but one 2-pixel run cannot fill it, so that file is reported as truncated.
  struct Case {
    const char* Name;
    FrameFormat Format;
    Bytes Data;
    int Loaded;
    const char* Message;  // empty: no message
  } cases[] = {
      {"well formed", FrameFormat::Ruq, File(2, {GoodRuqFrame(), GoodRuqFrame(5)}), 2, ""},
      {"zero-length run counts as 1", FrameFormat::Ruq, File(1, {zeroRun}), 1, ""},
      {"truncated count", FrameFormat::Ruq, Bytes{1, 0}, 0, "truncated frame count"},
      {"negative count", FrameFormat::Ruq, File(-3, {GoodRuqFrame()}), 0, "bad frame count -3"},
      {"count above frames", FrameFormat::Ruq, File(3, {GoodRuqFrame(), GoodRuqFrame()}), 2,
       "truncated in frame 3 of 3, 2 frames kept"},
      {"huge count", FrameFormat::Ruq, File(0x7FFFFFFF, {GoodRuqFrame()}), 1, "truncated"},
      {"bytes after the frames", FrameFormat::Ruq, File(1, {GoodRuqFrame(), Bytes{1, 2, 3}}), 1,
       "3 bytes after the last of 1 frames"},
      {"truncated header", FrameFormat::Ruq, File(1, {Cut(GoodRuqFrame(), 20)}), 0,
       "truncated in frame 1"},
      {"truncated run", FrameFormat::Ruq, File(2, {GoodRuqFrame(), Cut(GoodRuqFrame(), 1)}), 1,
       "truncated in frame 2 of 2, 1 frames kept"},
      {"run past the frame", FrameFormat::Ruq, File(1, {overshootRuq}), 0,
       "run past the end of the frame in frame 1"},
      {"negative width", FrameFormat::Ruq, File(1, {WithSize(GoodRuqFrame(), -2, 1)}), 0,
       "bad frame size"},
      {"W x H overflows", FrameFormat::Ruq, File(1, {WithSize(GoodRuqFrame(), 65536, 65536)}), 0,
       "bad frame size"},
      {"huge frame, few bytes", FrameFormat::Ruq, File(1, {WithSize(GoodRuqFrame(), 8000, 8000)}),
       0, "truncated"},
      {"r16 well formed", FrameFormat::R16, File(1, {GoodR16Frame()}), 1, ""},
      {"r16 alpha run past the frame", FrameFormat::R16, File(1, {overshootR16}), 0,
       "run past the end"},
      {"r16 alpha offset into the colour runs", FrameFormat::R16, File(1, {withOffset(5)}), 0,
       "bad alpha offset"},
      {"r16 alpha offset below 4", FrameFormat::R16, File(1, {withOffset(0)}), 0,
       "bad alpha offset"},
      {"r16 alpha offset past the file", FrameFormat::R16, File(1, {withOffset(0xFFFFFFF0)}), 0,
       "bad alpha offset"},
      {"r16 missing alpha runs", FrameFormat::R16, File(1, {Cut(GoodR16Frame(), 2)}), 0,
       "truncated"},
      {"r16 missing offset", FrameFormat::R16, File(1, {Cut(GoodR16Frame(), 9)}), 0, "truncated"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    SurfaceView frames[4];
    CaptureWarnings();
    int n = 0;
    const LoadResult result =
        LoadFramesFromMemory(c.Format, c.Data.data(), c.Data.size(), frames, 4, "f", n);
    std::string out = CapturedWarnings();
    EXPECT_EQ(n, c.Loaded);
    // No message means Loaded. A message with some frames kept means Repaired, and a message with
    // none kept means Damaged.
    EXPECT_EQ(result, !*c.Message ? LoadResult::Loaded
                      : n > 0     ? LoadResult::Repaired
                                  : LoadResult::Damaged);
    if (*c.Message) {
      EXPECT_NE(out.find(c.Message), std::string::npos) << out;
      // The only newline has to be the last character, so each damaged file gives exactly one
      // warning line.
      EXPECT_EQ(out.find('\n'), out.size() - 1) << "one line: " << out;
    } else {
      EXPECT_EQ(out, "");
    }
    // Frames up to n hold surfaces and the rest stay empty, so a failed frame is never left half
    // made.
    for (int i = 0; i < n; ++i) EXPECT_NE(frames[i].Surface, nullptr);
    for (int i = n; i < 4; ++i) EXPECT_EQ(frames[i].Surface, nullptr);
  }
}

TEST_F(FrameFilesTest, ReadFrameCountNeverPromisesMoreThanTheFileHolds) {
  WriteFile(Path("bad"), File(1000000, {GoodRuqFrame()}));
  // The count is capped by the frames actually present: 1000000 with one frame reports 1, and a
  // negative count reports 0.
  EXPECT_EQ(ReadFrameCount(Path("bad").c_str()), 1);
  WriteFile(Path("bad"), File(-1, {GoodRuqFrame()}));
  EXPECT_EQ(ReadFrameCount(Path("bad").c_str()), 0);
  WriteFile(Path("bad"), File(2, {GoodRuqFrame(), GoodRuqFrame()}));
  EXPECT_EQ(ReadFrameCount(Path("bad").c_str()), 2);
}

TEST_F(FrameFilesTest, CapacityLimitsTheFramesStored) {
  Bytes data = File(3, {GoodRuqFrame(1), GoodRuqFrame(2), GoodRuqFrame(3)});
  SurfaceView one[1];
  CaptureWarnings();
  // A capacity of 1 stores only the first frame, and unlike a damaged file it gives no warning for
  // the two frames it leaves unread.
  EXPECT_EQ(FramesFromMemory(FrameFormat::Ruq, data.data(), data.size(), one, 1, "f"), 1);
  EXPECT_EQ(CapturedWarnings(), "");
  EXPECT_EQ(one[0].X, 1);
}

TEST_F(FrameFilesTest, ReaderAcceptsRunsThatCrossRows) {
  Bytes f;
  Header(&f, 0, 0, 2, 2, true);
  // The run of 3 fills row 0 and the first pixel of row 1. The writer never emits such a run, but
  // the reader accepts it.
  Le16(&f, 3);
  Le32(&f, Argb(255, 9, 9, 9));
  Le16(&f, 1);
  Le32(&f, Argb(255, 1, 1, 1));
  Bytes data = File(1, {f});
  SurfaceView out;
  ASSERT_EQ(FramesFromMemory(FrameFormat::Ruq, data.data(), data.size(), &out, 1, "f"), 1);
  EXPECT_EQ(At(out, 0, 1), Argb(255, 9, 9, 9));
  EXPECT_EQ(At(out, 1, 1), Argb(255, 1, 1, 1));
}

TEST_F(FrameFilesTest, EmptyFrameRoundTrips) {
  SurfaceView v = MakeView(3, 3, true, 0);
  // With a zero width there is nothing to encode, yet the frame still counts and reads back with W
  // 0 and no surface.
  v.W = 0;
  ASSERT_TRUE(SaveR16(&v, Path("a.r16").c_str(), 1));
  SurfaceView out;
  EXPECT_EQ(R16Frames(&out, Path("a.r16").c_str()), 1);
  EXPECT_EQ(out.Surface, nullptr);
  EXPECT_EQ(out.W, 0);
}

TEST_F(FrameFilesTest, ViewLargerThanItsPixelsSavesTransparentPadding) {
  SurfaceView v = MakeView(2, 1, true, Argb(255, 1, 1, 1));
  // The view claims 4 pixels per row over a surface 2 wide, so columns 2 and 3 are saved as
  // transparent 0.
  v.W = 4;
  ASSERT_TRUE(SaveRuq(&v, Path("a.ruq").c_str(), 1));
  SurfaceView out;
  ASSERT_EQ(RuqFrames(&out, Path("a.ruq").c_str()), 1);
  EXPECT_EQ(out.W, 4);
  EXPECT_EQ(At(out, 1, 0), Argb(255, 1, 1, 1));
  EXPECT_EQ(At(out, 3, 0), 0u);
}

}  // namespace

// A small file announcing huge frames is refused whole once its frames together pass the
// budget of one file, before any pixels are made: 16 frames of 8192 x 8192 in about 100 KB.
TEST_F(FrameFilesTest, FramesPastTheFileBudgetAreRefusedBeforeAnyPixelsAreMade) {
  const int side = 8192;
  Bytes huge;
  Header(&huge, 0, 0, side, side, true);
  // 8192 x 8192 = 67108864 pixels need 1025 runs of at most 0xFFFF. Each frame is then 41 + 1025 x
  // 6 = 6191 bytes, and 16 frames come to 99060 bytes with the count.
  for (int64_t left = int64_t{side} * side; left > 0; left -= 0xFFFF) {
    Le16(&huge, static_cast<uint32_t>(std::min<int64_t>(left, 0xFFFF)));
    Le32(&huge, Argb(255, 1, 2, 3));
  }
  Bytes file;
  Le32(&file, 16);
  for (int i = 0; i < 16; ++i) file.insert(file.end(), huge.begin(), huge.end());
  ASSERT_LT(file.size(), 120000u);
  // 16 x 67108864 = 1073741824, four times the 268435456 that the warning names.
  ASSERT_GT(16 * int64_t{side} * side, kMaxFilePixels);
  std::vector<SurfaceView> frames(16);
  CaptureWarnings();
  int n = -1;
  EXPECT_EQ(LoadFramesFromMemory(FrameFormat::Ruq, file.data(), file.size(), frames.data(), 16,
                                 "bomb.ruq", n),
            LoadResult::TooLarge);
  // n stays 0 and every surface stays null, because the refusal comes before any frame is kept.
  EXPECT_EQ(n, 0);
  const std::string warnings = CapturedWarnings();
  EXPECT_NE(warnings.find("bomb.ruq: the frames need more than 268435456 pixels together"),
            std::string::npos)
      << warnings;
  for (const SurfaceView& f : frames) EXPECT_EQ(f.Surface, nullptr);
}
