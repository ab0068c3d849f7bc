/*
 * Exercises the display layer through the shared dummy-display fixture: mode setting and its fatal
 * errors, rectangle clipping with Intersect, the ownership rules of surface views (borrowed,
 * shared and deep copies), image loading and BMP saving, pixel access, and the compositing
 * routines that write into views or onto the screen. Most tests derive from VideoTest, so the
 * display is made once and every present goes to the recorder. The GraphApi tests either bracket
 * their own SDL_Init and SDL_Quit or run inside EXPECT_EXIT, whose child reports its verdict
 * through EngineExit. Expected pixels are worked out by hand, with the arithmetic beside the case.
 */
#include "platform/video.h"

#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/log.h"
#include "platform/video_fixture.h"
#include "support/fatal_stop.h"
#include "support/warning_capture.h"

using namespace adv;

using namespace testvideo;

namespace {

// Gives these tests their own suite name while keeping VideoTest's set-up (display ensured,
// recorder installed, record cleared) and tear-down.
class Video : public VideoTest {};

// Stores the two corners in the X, Y, W and H fields; with the top-left corner at (0, 0), as in
// every use here, the stored values equal a width and a height.
SurfaceView Corners(int x1, int y1, int x2, int y2) {
  SurfaceView c;
  c.X = x1;
  c.Y = y1;
  c.W = x2;
  c.H = y2;
  return c;
}

// A view with a rectangle but no surface, for calls where only the rectangle matters, such as
// Intersect and UpdateRect.
SurfaceView Placed(int x, int y, int w, int h) {
  SurfaceView v;
  v.X = x;
  v.Y = y;
  v.W = w;
  v.H = h;
  return v;
}

// The fixture asked for kScreenW x kScreenH at 32 bits; gScreenRect spans the whole screen and
// serves as the clip in later tests.
TEST_F(Video, InitVideoSetsTheModeAndScreenRect) {
  ASSERT_NE(gScreen, nullptr);
  EXPECT_EQ(gScreen->w, kScreenW);
  EXPECT_EQ(gScreen->format->BitsPerPixel, 32);
  EXPECT_EQ(gScreenBpp, 32);
  EXPECT_EQ(gScreenRect.X, 0);
  EXPECT_EQ(gScreenRect.Y, 0);
  EXPECT_EQ(gScreenRect.W, kScreenW);
  EXPECT_EQ(gScreenRect.H, kScreenH);
}

TEST(GraphApi, ModeThatCannotBeSetEndsWithStatus1) {
  SDL_Init(SDL_INIT_VIDEO);
  // StopOf runs the lambda and hands back the status and the output of the fatal stop, so the test
  // goes on to check them.
  const FatalStop stop = StopOf([] { InitVideo(-5, 10, 32, 0, 0); });
  SDL_Quit();
  EXPECT_EQ(stop.Status, 1);
  // rfind with position 0 tests for a prefix: only the start of the message is fixed, because the
  // rest repeats the requested size.
  EXPECT_EQ(stop.Out.rfind("unable to set video mode: ", 0), 0u) << stop.Out;
}

// SDL 1.2 keeps the pitch in 16 bits: wider modes overflowed inside SDL_SetVideoMode (heap
// overflow, SEGV, abort). A size beyond what a surface may have ends like any mode that cannot
// be set, with one message.
TEST(GraphApi, ScreenSizesBeyondASurfaceEndWithStatus1) {
  // Each size breaks one rule: a side above 16383, a side of 0, or too many pixels. 8192x8193 has
  // both sides in range but 67117056 pixels, 8192 over the limit. 16384x1 fails on its width
  // alone. INT_MAX must be refused without overflowing the area product.
  struct Size {
    int W, H;
  } sizes[] = {{32768, 600}, {65536, 600}, {INT_MAX, 600}, {800, INT_MAX},
               {16384, 1},   {8192, 8193}, {0, 600},       {640, 0}};
  SDL_Init(SDL_INIT_VIDEO);
  for (Size s : sizes) {
    // The message repeats the requested size exactly as given, INT_MAX and 0 included, and ends
    // with one newline.
    const std::string expected = "unable to set video mode: " + std::to_string(s.W) + "x" +
                                 std::to_string(s.H) +
                                 " (sides must be 1 to 16383, at most 67108864 pixels)\n";
    const FatalStop stop = StopOf([&] { InitVideo(s.W, s.H, 32, 0, 0); });
    EXPECT_EQ(stop.Status, 1) << s.W << "x" << s.H;
    EXPECT_EQ(stop.Out, expected);
  }
  SDL_Quit();
}

// With 1 as the last argument, InitVideo uses the desktop's depth instead of the requested 32. The
// child exits 0 only if the global depth and the screen surface's format both say 8, because
// EXPECT_EXIT sees nothing but the exit code.
TEST(GraphApiDeathTest, DesktopDepthOverridesTheRequestedDepth) {
  // Under the dummy driver the desktop is 8 bits per pixel.
  EXPECT_EXIT(
      {
        SDL_Quit();
        SDL_Init(SDL_INIT_VIDEO);
        InitVideo(64, 48, 32, 0, 1);
        EngineExit(gScreenBpp == 8 && gScreen->format->BitsPerPixel == 8 ? 0 : 3);
      },
      ::testing::ExitedWithCode(0), "");
}

// out gets the clipped rectangle plus SrcX and SrcY, the offset into the source where the visible
// part begins. In the first case, x -20 with width 100 loses 20 columns, so X is 0, W is 80 and
// SrcX is 20. In the last case, x -2147483000 with width 2147483600 ends at 600, so W is 600 and
// SrcX is 2147483000.
TEST(Intersect, Cases) {
  struct Case {
    SurfaceView View;
    SurfaceView Clip;
    bool Result;
    int X, Y, W, H, SrcX, SrcY;
  } cases[] = {
      // Left part cut off: the source offset grows by what was cut.
      {Placed(-20, 10, 100, 50), Corners(0, 0, 800, 600), true, 0, 10, 80, 50, 20, 0},
      {Placed(10, -5, 30, 20), Corners(0, 0, 800, 600), true, 10, 0, 30, 15, 0, 5},
      // Right and bottom edges are exclusive.
      {Placed(790, 590, 20, 20), Corners(0, 0, 800, 600), true, 790, 590, 10, 10, 0, 0},
      {Placed(800, 10, 5, 5), Corners(0, 0, 800, 600), false, 0, 0, 0, 0, 0, 0},
      {Placed(-5, 10, 5, 5), Corners(0, 0, 800, 600), false, 0, 0, 0, 0, 0, 0},
      {Placed(10, 10, -4, 5), Corners(0, 0, 800, 600), false, 0, 0, 0, 0, 0, 0},
      // Arithmetic near the int limits stays defined.
      {Placed(2147483000, 0, 2147483000, 10), Corners(0, 0, 800, 600), false, 0, 0, 0, 0, 0, 0},
      {Placed(-2147483000, 0, 2147483600, 10), Corners(0, 0, 800, 600), true, 0, 0, 600, 10,
       2147483000, 0},
  };
  for (const Case& c : cases) {
    SurfaceView out;
    out.SrcX = 99;  // untouched unless the result is true
    bool r = Intersect(c.View, c.Clip, &out);
    EXPECT_EQ(r, c.Result) << c.View.X << "," << c.View.Y;
    // out is compared only when both the call and the case say the rectangles overlap.
    if (!r || !c.Result) continue;
    EXPECT_EQ(out.X, c.X);
    EXPECT_EQ(out.Y, c.Y);
    EXPECT_EQ(out.W, c.W);
    EXPECT_EQ(out.H, c.H);
    EXPECT_EQ(out.SrcX, c.SrcX);
    EXPECT_EQ(out.SrcY, c.SrcY);
  }
}

// alias is a plain copy, so it is already borrowed. Intersecting it into itself may change only
// the rectangle: the surface, FullW and Borrowed must come through as they were.
TEST_F(Video, InPlaceIntersectKeepsTheOtherFields) {
  SurfaceView v = MakeView(100, 50, true, 0);
  v.X = -20;
  v.Y = 10;
  SurfaceView alias = v;
  ASSERT_TRUE(Intersect(alias, gScreenRect, &alias));
  EXPECT_EQ(alias.Surface, v.Surface);
  EXPECT_EQ(alias.FullW, 100);
  EXPECT_EQ(alias.Borrowed, 1);
}

// ShallowCopy and plain assignment both give borrowed views that never free the pixels. SharedCopy
// takes a reference of its own (refcount 2, Borrowed 0). FreeSurface on the owner drops one
// reference and leaves the owner empty and borrowed, while shared keeps readable pixels with
// refcount 1.
TEST_F(Video, SharedPixelsOutliveTheirFirstOwner) {
  SurfaceView owner = MakeView(4, 4, true, Argb(255, 1, 2, 3));
  SDL_Surface* s = owner.Surface;
  SurfaceView alias;
  ShallowCopy(owner, &alias);
  EXPECT_EQ(alias.Borrowed, 1);
  SurfaceView copied = owner;  // copying a view never takes ownership
  EXPECT_EQ(copied.Borrowed, 1);
  SurfaceView shared;
  SharedCopy(owner, &shared);
  EXPECT_EQ(shared.Borrowed, 0);
  EXPECT_EQ(s->refcount, 2);
  FreeSurface(&owner);
  EXPECT_EQ(owner.Surface, nullptr);
  EXPECT_EQ(owner.Borrowed, 1);
  ASSERT_EQ(shared.Surface, s);
  EXPECT_EQ(s->refcount, 1);
  EXPECT_EQ(At(shared, 3, 3), Argb(255, 1, 2, 3));
}

// DeepCopy makes a new owned surface with the same pixels and alpha, and copies the placement
// fields. The write into src after the copy shows that the two views share no pixels.
TEST_F(Video, DeepCopyOwnsItsOwnPixels) {
  SurfaceView src = MakeView(3, 2, true, Argb(128, 10, 20, 30));
  src.X = 5;
  src.SrcX = 1;
  SurfaceView dst;
  DeepCopy(src, &dst);
  ASSERT_NE(dst.Surface, nullptr);
  EXPECT_NE(dst.Surface, src.Surface);
  EXPECT_EQ(dst.Borrowed, 0);
  EXPECT_EQ(dst.X, 5);
  EXPECT_EQ(dst.SrcX, 1);
  EXPECT_TRUE(HasAlpha(&dst));
  EXPECT_EQ(At(dst, 2, 1), Argb(128, 10, 20, 30));
  Set(src, 0, 0, 0);
  EXPECT_EQ(At(dst, 0, 0), Argb(128, 10, 20, 30));
}

// Zero or negative sides, one side above kMaxSurfaceSide, or two sides that are each allowed alone
// but maximal together all leave Surface null and the view borrowed.
TEST_F(Video, CreateSurfaceRefusesImpossibleSizes) {
  for (auto [w, h] : {std::pair{0, 5},
                      {-3, 5},
                      {5, -1},
                      {kMaxSurfaceSide + 1, 1},
                      {kMaxSurfaceSide, kMaxSurfaceSide}}) {
    SurfaceView v;
    CreateSurface(&v, w, h, 1);
    EXPECT_EQ(v.Surface, nullptr) << w << "x" << h;
    EXPECT_EQ(v.Borrowed, 1);
  }
  // Flag 0 asks for no alpha. The visible size W and the full size FullH both take the requested
  // numbers.
  SurfaceView ok;
  CreateSurface(&ok, 7, 3, 0);
  ASSERT_NE(ok.Surface, nullptr);
  EXPECT_FALSE(HasAlpha(&ok));
  EXPECT_EQ(ok.W, 7);
  EXPECT_EQ(ok.FullH, 3);
  EXPECT_EQ(ok.Borrowed, 0);
}

// The view starts with pixels and X 4, so the test shows that a failed load empties both the
// surface and the rectangle, without printing anything or warning.
TEST_F(Video, LoadImageOfAMissingFileIsSilentAndEmpty) {
  SurfaceView v = MakeView(2, 2, true, 0);
  v.X = 4;
  ::testing::internal::CaptureStdout();
  CaptureWarnings();
  LoadImage(&v, "no/such/file.png");
  EXPECT_EQ(CapturedWarnings(), "");
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(v.Surface, nullptr);
  EXPECT_EQ(v.Borrowed, 1);
  EXPECT_EQ(v.X, 0);
  EXPECT_EQ(v.W, 0);
  EXPECT_EQ(v.FullH, 0);
}

// A 24-bit BMP is written, then loaded. LoadImage converts it to the 4-byte display format and
// makes it opaque (alpha 255). SplitPixel reads the channels through the surface's own format, so
// the check does not depend on channel order.
TEST_F(Video, LoadImageConvertsToTheDisplayFormat) {
  SDL_Surface* bmp = SDL_CreateRGBSurface(SDL_SWSURFACE, 3, 2, 24, 0xFF, 0xFF00, 0xFF0000, 0);
  SDL_FillRect(bmp, nullptr, SDL_MapRGB(bmp->format, 10, 20, 30));
  const char* path = "graphapi_load.bmp";
  ASSERT_TRUE(SaveBmp(bmp, path));
  SDL_FreeSurface(bmp);
  SurfaceView v;
  LoadImage(&v, path);
  ASSERT_NE(v.Surface, nullptr);
  EXPECT_EQ(v.Borrowed, 0);
  EXPECT_EQ(v.W, 3);
  EXPECT_EQ(v.Surface->format->BytesPerPixel, 4);
  Uint8 r, g, b, a;
  SplitPixel(v.Surface->format, At(v, 2, 1), &r, &g, &b, &a);
  EXPECT_EQ(r, 10);
  EXPECT_EQ(g, 20);
  EXPECT_EQ(b, 30);
  EXPECT_EQ(a, 255);
  std::remove(path);
}

// A failed save returns false and gives one warning with the path and the system's error text. The
// second half writes a longer file first, so the 3x2 image read back shows that the save replaced
// it.
TEST_F(Video, FailedBmpSaveNamesTheFileAndKeepsTheOldOne) {
  SurfaceView v = MakeView(3, 2, true, Argb(255, 1, 2, 3));
  CaptureWarnings();
  EXPECT_FALSE(SaveBmp(v.Surface, "no/such/folder/shot.bmp"));
  EXPECT_EQ(CapturedWarnings(),
            "SaveBmp: cannot write no/such/folder/shot.bmp: No such file or directory\n");
  // A good save replaces the file whole.
  const char* path = "graphapi_save.bmp";
  {
    FILE* f = std::fopen(path, "wb");
    std::fputs("old contents that are longer than nothing", f);
    std::fclose(f);
  }
  ASSERT_TRUE(SaveBmp(v.Surface, path));
  SurfaceView back;
  EXPECT_EQ(LoadImage(&back, path), LoadResult::Loaded);
  EXPECT_EQ(back.W, 3);
  EXPECT_EQ(back.H, 2);
  std::remove(path);
}

// PutPixel takes coordinates on the surface, GetPixelIn takes coordinates in the view's placement:
// the write at (2, 1) reads back at (102, 51). Writes outside the 4x3 surface are dropped, and
// reads outside it, or from an empty or null view, give 0.
TEST_F(Video, PixelAccessStaysInsideTheSurface) {
  SurfaceView v = MakeView(4, 3, true, Argb(255, 9, 9, 9));
  v.X = 100;
  v.Y = 50;
  PutPixel(&v, 2, 1, 0x12345678);
  EXPECT_EQ(GetPixelIn(&v, 102, 51), 0x12345678u);  // read relative to the placement
  PutPixel(&v, 4, 0, 1);
  PutPixel(&v, -1, 0, 1);
  PutPixel(&v, 0, 3, 1);
  EXPECT_EQ(GetPixelIn(&v, 99, 50), 0u);
  EXPECT_EQ(GetPixelIn(&v, 104, 50), 0u);
  SurfaceView none;
  EXPECT_EQ(GetPixelIn(&none, 0, 0), 0u);
  EXPECT_EQ(GetPixelIn(nullptr, 0, 0), 0u);
  PutPixel(nullptr, 0, 0, 1);
  PutRGBA(&v, 0, 0, 300, -4, 7, 128);  // out-of-range components are clamped
  EXPECT_EQ(At(v, 0, 0), Argb(128, 255, 0, 7));
  // PutRGB writes an opaque pixel (alpha 255).
  PutRGB(&v, 1, 0, 1, 2, 3);
  EXPECT_EQ(At(v, 1, 0), Argb(255, 1, 2, 3));
}

// FillRGBA covers the whole surface whatever W says. Equal compares raw values over the views' W x
// H only, here 2 x 4, so column 4 does not count. Views whose sizes differ, or a view without
// pixels, are never equal.
TEST_F(Video, FillRGBAFillsTheWholeSurfaceAndEqualComparesRawPixels) {
  SurfaceView a = MakeView(5, 4, true, 0);
  a.W = 2;  // the fill ignores the view's rectangle
  FillRGBA(&a, 255, 0, 0, 128);
  EXPECT_EQ(At(a, 4, 3), Argb(128, 255, 0, 0));
  SurfaceView b = MakeView(5, 4, true, Argb(128, 255, 0, 0));
  b.W = 2;
  EXPECT_TRUE(Equal(&a, &b));
  Set(b, 1, 3, 0);
  EXPECT_FALSE(Equal(&a, &b));
  Set(b, 1, 3, Argb(128, 255, 0, 0));
  Set(b, 4, 3, 0);  // outside the compared W x H
  EXPECT_TRUE(Equal(&a, &b));
  b.H = 3;
  EXPECT_FALSE(Equal(&a, &b));
  SurfaceView none;
  EXPECT_FALSE(Equal(&a, &none));
}

// A view without a surface prints an error line on standard output. A real surface gets
// per-surface alpha switched on with the given value, and nothing is printed.
TEST_F(Video, SetAlphaReportsAViewWithoutPixels) {
  SurfaceView none;
  ::testing::internal::CaptureStdout();
  SetAlpha(&none, 10);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "\nGraphAPI::SetAlpha error");
  SurfaceView v = MakeView(2, 2, false, 0);
  ::testing::internal::CaptureStdout();
  SetAlpha(&v, 100);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  EXPECT_TRUE(v.Surface->flags & SDL_SRCALPHA);
  EXPECT_EQ(v.Surface->format->alpha, 100);
}

// The key is stored mapped through the surface's own format. Convert returns a new surface in the
// target's format (same alpha mask), which the caller frees; an empty source gives null.
TEST_F(Video, ColorKeyAndConvert) {
  SurfaceView v = MakeView(2, 1, false, 0);
  SetColorKey(&v, 255, 0, 255);
  EXPECT_TRUE(v.Surface->flags & SDL_SRCCOLORKEY);
  EXPECT_EQ(v.Surface->format->colorkey, SDL_MapRGB(v.Surface->format, 255, 0, 255));
  SurfaceView target = MakeView(1, 1, true, 0);
  SDL_Surface* c = Convert(&v, &target);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->format->Amask, target.Surface->format->Amask);
  SDL_FreeSurface(c);
  SurfaceView none;
  EXPECT_EQ(Convert(&none, &target), nullptr);
}

// CopyRegion makes a new owned surface with alpha, of the requested size, from the source's
// top-left corner. The source is 4 wide, so in wide column 5 has no source pixel and stays 0.
TEST_F(Video, CopyRegionCopiesTheTopLeftBox) {
  SurfaceView src = MakeView(4, 4, false, Argb(0, 1, 2, 3));
  Set(src, 1, 1, Argb(0, 50, 60, 70));
  SurfaceView out = CopyRegion(2, 2, src.Surface);
  ASSERT_NE(out.Surface, nullptr);
  EXPECT_EQ(out.Borrowed, 0);
  EXPECT_TRUE(HasAlpha(&out));
  EXPECT_EQ(out.W, 2);
  EXPECT_EQ(At(out, 1, 1), Argb(255, 50, 60, 70));  // a source without alpha is opaque
  SurfaceView wide = CopyRegion(6, 1, src.Surface);
  EXPECT_EQ(At(wide, 5, 0), 0u);  // what the source does not cover stays transparent
}

// ---- composition --------------------------------------------------------------------------

TEST_F(Video, BlitAlphaArithmetic) {
  // Each case blends a 1x1 source into the centre of a 3x3 destination; Alpha is multiplied into
  // the source alpha. With destination alpha, each colour is (b*s + e*d) / l, rounded down. For
  // red in the first case: (128*200 + 99*100) / 227 = 156.
  struct Case {
    bool DstAlpha;
    Uint32 Dst, Src;
    int Alpha;
    Uint32 Expected;
  } cases[] = {
      // b = 128, e = 127*200/255 = 99, l = 227.
      {true, Argb(200, 100, 50, 20), Argb(128, 200, 100, 50), 255, Argb(227, 156, 78, 36)},
      {true, Argb(200, 100, 50, 20), Argb(128, 200, 100, 50), 0, Argb(200, 100, 50, 20)},
      {true, Argb(200, 100, 50, 20), Argb(0, 200, 100, 50), 255, Argb(200, 100, 50, 20)},
      // Onto a transparent pixel the source is taken as it is.
      {true, Argb(0, 9, 9, 9), Argb(255, 10, 20, 30), 255, Argb(255, 10, 20, 30)},
      // Extra opacity: b = 128*255/255 = 128 with alpha 128 and an opaque source.
      {true, Argb(255, 0, 0, 0), Argb(255, 255, 255, 255), 128, Argb(255, 128, 128, 128)},
      // No destination alpha: ((255 - b) d + b s) / 255.
      {false, Argb(0, 100, 100, 100), Argb(255, 200, 0, 50), 128, Argb(0, 150, 49, 74)},
      {false, Argb(0, 100, 100, 100), Argb(64, 200, 0, 50), 255, Argb(0, 125, 74, 87)},
  };
  for (const Case& c : cases) {
    SurfaceView dst = MakeView(3, 3, c.DstAlpha, c.Dst);
    SurfaceView src = MakeView(1, 1, true, c.Src);
    src.X = 1;
    src.Y = 1;
    BlitAlpha(dst, src, c.Alpha);
    EXPECT_EQ(At(dst, 1, 1), c.Expected) << std::hex << c.Dst << " " << c.Src << " " << c.Alpha;
    EXPECT_EQ(At(dst, 0, 0), c.Dst);  // outside the overlap
  }
}

// The liar view claims 1000x1000 pixels from (2, 2) of a 3x3 surface, so only one pixel really
// exists. The calls after it (negative SrcX, X near INT32_MAX, an empty view on either side) have
// no expectations: they pass by returning normally.
TEST_F(Video, BlitAlphaUsesPlacementsAndStaysInBounds) {
  SurfaceView dst = MakeView(4, 4, true, Argb(255, 0, 0, 0));
  dst.X = 10;
  dst.Y = 20;
  SurfaceView src = MakeView(3, 3, true, Argb(255, 1, 1, 1));
  Set(src, 2, 2, Argb(255, 7, 7, 7));
  src.X = 8;  // overlaps dst's top-left pixel with its own (2, 2)
  src.Y = 18;
  BlitAlpha(dst, src, 255);
  EXPECT_EQ(At(dst, 0, 0), Argb(255, 7, 7, 7));
  EXPECT_EQ(At(dst, 1, 0), Argb(255, 0, 0, 0));
  // A source view that claims more than its pixels, and far-off placements.
  SurfaceView liar = src;
  liar.X = 10;
  liar.Y = 20;
  liar.W = 1000;
  liar.H = 1000;
  liar.SrcX = 2;
  liar.SrcY = 2;
  BlitAlpha(dst, liar, 255);
  EXPECT_EQ(At(dst, 0, 0), Argb(255, 7, 7, 7));
  liar.SrcX = -50;
  BlitAlpha(dst, liar, 255);
  liar.X = INT32_MAX - 2;
  BlitAlpha(dst, liar, 255);
  SurfaceView none;
  BlitAlpha(dst, none, 255);
  BlitAlpha(none, src, 255);
}

// Colours mix with weights a and 255 - a, where a is the source alpha (51 and 204 here). The
// destination keeps its alpha, and a pixel is left alone if either side's alpha is 0.
TEST_F(Video, AlphaOverMixesColoursAndKeepsDestinationAlpha) {
  SurfaceView dst = MakeView(3, 1, true, Argb(100, 0, 0, 200));
  Set(dst, 2, 0, Argb(0, 5, 5, 5));
  SurfaceView src = MakeView(3, 1, true, Argb(51, 255, 100, 0));
  Set(src, 1, 0, Argb(0, 255, 255, 255));
  AlphaOver(dst, src);
  // (51*255 + 204*0)/255 = 51, (51*100)/255 = 20, (204*200)/255 = 160.
  EXPECT_EQ(At(dst, 0, 0), Argb(100, 51, 20, 160));
  EXPECT_EQ(At(dst, 1, 0), Argb(100, 0, 0, 200));  // transparent source pixel
  EXPECT_EQ(At(dst, 2, 0), Argb(0, 5, 5, 5));      // transparent destination pixel
}

// Destination pixels survive only under mask pixels whose alpha is not 0. W stays 4 while the two
// overlap, and becomes 0 once the mask lies wholly outside.
TEST_F(Video, MaskClearsWhatTheMaskDoesNotCover) {
  SurfaceView dst = MakeView(4, 1, true, Argb(255, 1, 2, 3));
  SurfaceView mask = MakeView(2, 1, true, Argb(255, 0, 0, 0));
  Set(mask, 1, 0, Argb(0, 0, 0, 0));
  mask.X = 1;
  Mask(&dst, mask);
  EXPECT_EQ(At(dst, 0, 0), 0u);  // outside the mask's rectangle
  EXPECT_EQ(At(dst, 1, 0), Argb(255, 1, 2, 3));
  EXPECT_EQ(At(dst, 2, 0), 0u);  // mask pixel with alpha 0
  EXPECT_EQ(At(dst, 3, 0), 0u);
  EXPECT_EQ(dst.W, 4);
  mask.X = 50;
  Mask(&dst, mask);
  EXPECT_EQ(dst.W, 0);
}

// With destination alpha, only pixels under visible source pixels are cleared. Without it, the
// colour is cleared across the whole overlap whatever the source alpha. The mask with 0xFFFFFF
// keeps the unused top byte out of the comparison.
TEST_F(Video, EraseDependsOnTheDestinationsAlpha) {
  SurfaceView src = MakeView(2, 1, true, Argb(255, 9, 9, 9));
  Set(src, 1, 0, Argb(0, 9, 9, 9));
  SurfaceView withAlpha = MakeView(3, 1, true, Argb(255, 5, 5, 5));
  Erase(withAlpha, src);
  EXPECT_EQ(At(withAlpha, 0, 0), 0u);
  EXPECT_EQ(At(withAlpha, 1, 0), Argb(255, 5, 5, 5));
  EXPECT_EQ(At(withAlpha, 2, 0), Argb(255, 5, 5, 5));
  SurfaceView noAlpha = MakeView(3, 1, false, Argb(0, 5, 5, 5));
  Erase(noAlpha, src);
  EXPECT_EQ(At(noAlpha, 0, 0) & 0xFFFFFF, 0u);
  EXPECT_EQ(At(noAlpha, 1, 0) & 0xFFFFFF, 0u);  // the whole overlap
  EXPECT_EQ(At(noAlpha, 2, 0), Argb(0, 5, 5, 5));
}

// The view is cut to the screen in place (X -2 to 0, W 4 to 2, SrcX 2), then blended with the
// extra opacity. Screen x 0 shows column 2 (alpha 255 scaled to 128), so it matches the first
// no-destination-alpha blend case. The far and null calls pass by returning.
TEST_F(Video, BlendToScreenCutsTheViewAndBlends) {
  ClearScreen(Argb(0, 100, 100, 100));
  SurfaceView v = MakeView(4, 2, true, Argb(255, 200, 0, 50));
  Set(v, 3, 0, Argb(128, 200, 0, 50));
  v.X = -2;
  v.Y = 5;
  BlendToScreen(&v, 128);
  EXPECT_EQ(v.X, 0);  // cut in place
  EXPECT_EQ(v.W, 2);
  EXPECT_EQ(v.SrcX, 2);
  EXPECT_EQ(ScreenAt(0, 5) & 0xFFFFFF, Argb(0, 150, 49, 74));
  // o = 128*128/255 = 64: (191*100 + 64*200)/255 = 125.
  EXPECT_EQ(ScreenAt(1, 5) & 0xFFFFFF, Argb(0, 125, 74, 87));
  EXPECT_EQ(ScreenAt(2, 5) & 0xFFFFFF, Argb(0, 100, 100, 100));
  SurfaceView far = MakeView(4, 2, true, Argb(255, 1, 1, 1));
  far.X = 40000;
  BlendToScreen(&far, 255);
  BlendToScreen(nullptr, 255);
}

// At (-3, -3) only the view's (3, 3) pixel lands on the screen, at (0, 0). A negative width draws
// nothing, so (10, 10) stays 0 after both later calls.
TEST_F(Video, BlitToScreenClipsInsteadOfWrapping) {
  ClearScreen(0);
  SurfaceView v = MakeView(4, 4, false, Argb(0, 1, 2, 3));
  Set(v, 3, 3, Argb(0, 9, 9, 9));
  v.X = -3;
  v.Y = -3;
  BlitToScreen(v);
  EXPECT_EQ(ScreenAt(0, 0) & 0xFFFFFF, Argb(0, 9, 9, 9));
  EXPECT_EQ(ScreenAt(1, 0) & 0xFFFFFF, 0u);
  ClearScreen(0);
  // 16-bit SDL rectangles would wrap 65536 + 10 back onto the screen.
  v.X = 65536 + 10;
  v.Y = 10;
  BlitToScreen(v);
  v.X = 10;
  v.W = -4;
  BlitToScreen(v);
  EXPECT_EQ(ScreenAt(10, 10) & 0xFFFFFF, 0u);
}

// Mode 1 scales alpha by 128/255, so 200 becomes 100 and the colours stay. Mode 0 replaces colour
// and alpha. Mode 2 with these values leaves (0, 0) as it was. Pixels with alpha 0 are skipped in
// every mode, and a view whose SrcX lies past the 2-wide surface paints nothing.
TEST_F(Video, PaintModes) {
  SurfaceView v = MakeView(2, 1, true, Argb(200, 100, 50, 20));
  Set(v, 1, 0, Argb(0, 100, 50, 20));
  Paint(&v, 255, 255, 255, 128, 1);  // halves alpha, keeps colours
  EXPECT_EQ(At(v, 0, 0), Argb(100, 100, 50, 20));
  EXPECT_EQ(At(v, 1, 0), Argb(0, 100, 50, 20));  // invisible pixels are left alone
  Paint(&v, 10, 20, 30, 40, 0);
  EXPECT_EQ(At(v, 0, 0), Argb(40, 10, 20, 30));
  EXPECT_EQ(At(v, 1, 0), Argb(0, 100, 50, 20));
  Paint(&v, 1, 1, 1, 1, 2);
  EXPECT_EQ(At(v, 0, 0), Argb(40, 10, 20, 30));
  SurfaceView shifted = v;
  shifted.SrcX = 5;
  Paint(&shifted, 1, 1, 1, 1, 0);  // nothing of the view lies on the surface
  EXPECT_EQ(At(v, 0, 0), Argb(40, 10, 20, 30));
}

// A visible pixel becomes white when its gray is above the limit and black otherwise; alpha is
// kept and alpha-0 pixels are skipped. Gray 128 against 127 gives white. Red's 76 gives white
// against 75 and black against 76, so a tie gives black.
TEST_F(Video, ThresholdTurnsVisiblePixelsBlackOrWhite) {
  SurfaceView v = MakeView(3, 1, true, 0);
  Set(v, 0, 0, Argb(77, 128, 128, 128));
  Set(v, 1, 0, Argb(255, 100, 100, 100));
  Set(v, 2, 0, Argb(0, 200, 200, 200));
  Threshold(&v, 127);
  EXPECT_EQ(At(v, 0, 0), Argb(77, 255, 255, 255));
  EXPECT_EQ(At(v, 1, 0), Argb(255, 0, 0, 0));
  EXPECT_EQ(At(v, 2, 0), Argb(0, 200, 200, 200));
  // gray = 0.30*255 + 0.59*0 + 0.11*0 = 76.5 -> 76.
  SurfaceView red = MakeView(1, 1, true, Argb(255, 255, 0, 0));
  Threshold(&red, 75);
  EXPECT_EQ(At(red, 0, 0), Argb(255, 255, 255, 255));
  Set(red, 0, 0, Argb(255, 255, 0, 0));
  Threshold(&red, 76);
  EXPECT_EQ(At(red, 0, 0), Argb(255, 0, 0, 0));
}

// The first flag reverses columns and the second reverses rows. After both single calls, (x, y)
// holds what was at (3-x, 1-y), so (0, 0) shows (3, 1). Mirroring both ways again restores (0, 0).
TEST_F(Video, MirrorReversesColumnsThenRows) {
  SurfaceView v = MakeView(4, 2, true, 0);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) Set(v, x, y, Argb(255, x, y, 0));
  Mirror(&v, 1, 0);
  for (int x = 0; x < 4; ++x) EXPECT_EQ(At(v, x, 0), Argb(255, 3 - x, 0, 0));
  Mirror(&v, 0, 1);
  EXPECT_EQ(At(v, 0, 0), Argb(255, 3, 1, 0));
  EXPECT_EQ(At(v, 3, 1), Argb(255, 0, 0, 0));
  Mirror(&v, 1, 1);
  EXPECT_EQ(At(v, 0, 0), Argb(255, 0, 0, 0));
  SurfaceView big = v;
  big.W = 100;  // larger than its pixels: only what exists is mirrored
  Mirror(&big, 1, 1);
}

// The box around the pixels with nonzero alpha, (2, 1) to (4, 3), is 3x3. The result is a new
// owned surface with alpha. X and Y become the box's corner in the old surface, and the earlier
// placement (100, 100) is not added.
TEST_F(Video, CutAlphaCropsToTheOpaqueBox) {
  SurfaceView v = MakeView(6, 5, true, 0);
  v.X = 100;
  v.Y = 100;
  Set(v, 2, 1, Argb(255, 1, 1, 1));
  Set(v, 4, 3, Argb(9, 2, 2, 2));
  CutAlpha(&v);
  ASSERT_NE(v.Surface, nullptr);
  EXPECT_EQ(v.W, 3);
  EXPECT_EQ(v.H, 3);
  EXPECT_EQ(v.X, 2);
  EXPECT_EQ(v.Y, 1);
  EXPECT_EQ(v.Borrowed, 0);
  EXPECT_EQ(At(v, 0, 0), Argb(255, 1, 1, 1));
  EXPECT_EQ(At(v, 2, 2), Argb(9, 2, 2, 2));
  EXPECT_TRUE(HasAlpha(&v));
}

// The three reports go to standard output: a null pointer, a view with no surface, and a fully
// transparent surface. The last prints the bounds of its search and leaves the view as it was (W
// still 3).
TEST_F(Video, CutAlphaReports) {
  struct Case {
    SurfaceView* View;
    const char* Expected;
  };
  SurfaceView none;
  SurfaceView empty = MakeView(3, 2, true, 0);
  Case cases[] = {{nullptr, "\nCutAlpha img=NULL"},
                  {&none, "\nCuthAlpha img->img=NULL"},
                  {&empty, "\npusty surface CuthAlpha! x1: 3 x2: 0 y1: 2 y2: 0"}};
  for (const Case& c : cases) {
    ::testing::internal::CaptureStdout();
    CutAlpha(c.View);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.Expected);
  }
  EXPECT_EQ(empty.W, 3);
}

// Each UpdateRect keeps only the on-screen part: x -5 with width 20 becomes 0 with width 15, and
// the corner rectangle keeps 2x1. Three presents are recorded in order, the last one covering the
// whole screen.
TEST_F(Video, UpdateRectPresentsOnlyTheOnScreenPart) {
  UpdateRect(Placed(-5, 10, 20, 5));
  UpdateRect(Placed(kScreenW - 2, kScreenH - 1, 10, 10));
  UpdateRect(Placed(kScreenW, 0, 10, 10));
  UpdateScreen();
  ASSERT_EQ(Presented().size(), 3u);
  EXPECT_EQ(Presented()[0], (Rect{0, 10, 15, 5}));
  EXPECT_EQ(Presented()[1], (Rect{kScreenW - 2, kScreenH - 1, 2, 1}));
  EXPECT_EQ(Presented()[2], (Rect{0, 0, 0, 0}));
}

// Runs in a death-test child because Shutdown tears down the shared display. closed is static so
// that the captureless lambda can set it. It becomes 1 only if TrueType is still running when the
// font closer is called.
TEST_F(Video, ShutdownClosesTheRegisteredFontBeforeTrueType) {
  EXPECT_EXIT(
      {
        static int closed = 0;
        SetFontCloser([] { closed = TTF_WasInit() ? 1 : 2; });
        Shutdown();
        EngineExit(closed == 1 && gScreen == nullptr ? 0 : 3);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
