/*
 * Tests Image, a placed picture whose public position is its raw position plus an offset. It
 * covers clipping, which limits drawing but not hit tests, and hit tests that depend on visibility
 * and opacity. It also covers pixel reads and writes in public coordinates; copy, clone and free;
 * redraw requests; loading and saving files; blits; the geometry a linked Filter lends; and
 * leaving the scene on retirement. Results are read from the getters, the surface or the screen.
 */
#include "scene/image.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>

#include "platform/frame_files.h"
#include "platform/media_fixture.h"
#include "scene/filter.h"
#include "scene/scene_fixture.h"
#include "support/frames_loaded.h"
#include "support/temp_dir.h"
#include "support/warning_capture.h"

using namespace adv;

using namespace testscene;

namespace {

class ImageTest : public SceneTest {};

TEST_F(ImageTest, SetPxAccountsForTheOffset) {
  auto img = Solid(4, 4, Argb(255, 1, 1, 1));
  img->OffsetX = 10;
  img->OffsetY = 5;
  // The raw position is the placed one minus the offset: (100 - 10, 50 - 5) = (90, 45). The end
  // and the centre then follow from the 4 x 4 size.
  img->SetPlacedPos(100, 50);
  EXPECT_EQ(img->GetRawX(), 90);
  EXPECT_EQ(img->GetRawY(), 45);
  EXPECT_EQ(img->GetPx(), 100);
  EXPECT_EQ(img->GetPy(), 50);
  EXPECT_EQ(img->GetEx(), 104);
  EXPECT_EQ(img->GetCy(), 52);
  // Centring at X 20 with width 4 puts the public X at 20 - 2 = 18.
  img->SetCentre(20, 20);
  EXPECT_EQ(img->GetPx(), 18);
  // The raw Y becomes the bottom minus the height, 30 - 4 = 26, with the offset not counted.
  img->SetPosBottom(0, 30);
  EXPECT_EQ(img->GetRawY(), 26);
  // The raw position moves into the offset: OffsetY becomes 5 + 26 = 31 and the raw position
  // becomes 0. The public position stays where it was.
  img->OffsetToPos();
  EXPECT_EQ(img->OffsetX, 10);
  EXPECT_EQ(img->OffsetY, 31);
  EXPECT_EQ(img->GetRawX(), 0);
  // With the raw X at 0, the public X equals the new offset.
  img->SetOffset(3, 4);
  EXPECT_EQ(img->GetPx(), 3);
  // The offset is zeroed, so the given position is both the raw and the public one.
  img->SetPosClearOffset(7, 8);
  EXPECT_EQ(img->GetPx(), 7);
  EXPECT_EQ(img->OffsetX, 0);
}

TEST_F(ImageTest, ClipCutsDrawingButNotHitTests) {
  auto img = Solid(10, 10, Argb(255, 200, 0, 0), 5, 5);
  // The clip stops at X 10, so the image at X 5 shows only its first 5 columns and screen column
  // 10 stays black. IsIn still finds (12, 6); only IsInClip refuses it.
  img->SetClip(0, 0, 10, 100);
  ASSERT_TRUE(img->IsOnScreen());
  EXPECT_EQ(img->GetVisibleView().W, 5);
  img->Draw();
  EXPECT_EQ(ScreenAt(9, 5) & 0xFFFFFF, 0xC80000u);
  EXPECT_EQ(ScreenAt(10, 5), 0u);
  EXPECT_TRUE(img->IsIn(12, 6, 1, 1));
  EXPECT_FALSE(img->IsInClip(12, 6));
  img->SetClip(50, 50, 60, 60);
  EXPECT_FALSE(img->IsOnScreen());
}

TEST_F(ImageTest, HitTests) {
  auto img = Solid(4, 4, Argb(255, 1, 1, 1), 10, 10);
  SurfaceView v = img->GetView();
  // Pixel (1, 1) is made fully transparent. It counts as a hit only when opaque pixels are not
  // required.
  WritePixel(v.Surface, 1, 1, Argb(0, 1, 1, 1));
  Image area;
  // The area is a rectangle without pixels, from (10, 10) up to but not including (14, 14). A test
  // that requires opaque pixels never finds it.
  area.SetArea(10, 10, 14, 14);
  struct Case {
    Image* Picture;
    int X, Y, Visible, Opaque;
    bool In;
  } cases[] = {
      {img.get(), 10, 10, 1, 1, true}, {img.get(), 11, 11, 1, 1, false},
      {img.get(), 11, 11, 1, 0, true}, {img.get(), 14, 10, 0, 0, false},
      {&area, 11, 11, 0, 0, true},     {&area, 11, 11, 0, 1, false},
      {&area, 14, 11, 0, 0, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.Picture->IsIn(c.X, c.Y, c.Visible, c.Opaque), c.In) << c.X << "," << c.Y;
  // A hidden image is found only when visibility is not required.
  img->Hide();
  EXPECT_FALSE(img->IsIn(10, 10, 1, 0));
  EXPECT_TRUE(img->IsIn(10, 10, 0, 0));
}

TEST_F(ImageTest, EmptyImageCoversTheScreenWithoutPixels) {
  // A fresh image without pixels covers the whole screen for hit tests that do not require
  // opacity. Drawing it leaves the screen as it was.
  Image img;
  EXPECT_TRUE(img.IsIn(0, 0, 1, 0));
  EXPECT_TRUE(img.IsIn(kScreenW - 1, kScreenH - 1, 1, 0));
  EXPECT_FALSE(img.IsIn(kScreenW, 0, 1, 0));
  EXPECT_FALSE(img.IsIn(5, 5, 1, 1));
  ClearScreen(Argb(0, 1, 2, 3));
  img.Draw();
  EXPECT_EQ(ScreenAt(0, 0), Argb(0, 1, 2, 3));
}

TEST_F(ImageTest, PixelReadsAndWritesUsePublicCoordinates) {
  auto img = Solid(3, 3, Argb(255, 10, 20, 30), 50, 60);
  img->OffsetX = 1;
  int r = -1, g = -1, b = -1, a = -1;
  // With OffsetX 1 the placed image spans X 51 to 53. A miss at 50 leaves the outputs untouched.
  EXPECT_FALSE(img->GetRGBA(50, 60, &r, &g, &b, &a));  // left of the placed image
  EXPECT_EQ(r, -1);
  EXPECT_EQ(a, -1);
  ASSERT_TRUE(img->GetRGBA(51, 60, &r, &g, &b, &a));
  EXPECT_EQ((std::vector<int>{r, g, b, a}), (std::vector<int>{10, 20, 30, 255}));
  gRedrawRequested = 0;
  // Components outside 0..255 are clamped: 300 becomes 255 and -1 becomes 0. The write lands on
  // surface pixel (53 - 51, 62 - 60) = (2, 2).
  img->PutRGBA(53, 62, 300, -1, 5, 7);
  EXPECT_EQ(gRedrawRequested, 1);
  EXPECT_EQ(ReadPixel(img->GetView().Surface, 2, 2), Argb(7, 255, 0, 5));
  img->PutRGB(53, 61, 1, 2, 3);
  EXPECT_EQ(ReadPixel(img->GetView().Surface, 2, 1), Argb(255, 1, 2, 3));
  // X 54 is past the right edge, so pixel (53, 62) keeps alpha 7 until the next write clears it.
  img->PutRGBA(54, 62, 0, 0, 0, 0);  // outside: nothing
  EXPECT_TRUE(img->IsTransparentAt(53, 62) == false);
  img->PutRGBA(53, 62, 0, 0, 0, 0);
  EXPECT_TRUE(img->IsTransparentAt(53, 62));
}

TEST_F(ImageTest, CopySharesPixelsThatOutliveTheSource) {
  auto src = Solid(2, 2, Argb(255, 0, 99, 0), 30, 40);
  src->OffsetX = 2;
  src->SetClip(0, 0, 100, 100);
  src->SetZ(5);
  src->Hide();
  // The copy shares the surface and takes the offset, depth, clip and hidden state. The pixels
  // stay usable after src is destroyed and are drawn at raw 30 plus offset 2.
  auto copy = std::make_unique<Image>(src.get());
  EXPECT_EQ(copy->GetView().Surface, src->GetView().Surface);
  EXPECT_EQ(copy->OffsetX, 2);
  EXPECT_EQ(copy->GetZ(), 5);
  EXPECT_EQ(copy->GetClip().W, 100);
  EXPECT_FALSE(copy->IsVisible());
  src.reset();
  copy->Show();
  copy->Draw();
  EXPECT_EQ(ScreenAt(32, 40) & 0xFFFFFF, 0x006300u);
  copy->Copy(copy.get());  // copying itself keeps the pixels
  EXPECT_NE(copy->GetView().Surface, nullptr);
}

TEST_F(ImageTest, CloneOwnsIndependentPixels) {
  auto src = Solid(2, 2, Argb(255, 1, 2, 3));
  Image clone;
  // A clone has its own surface: it is equal at first and differs once src is painted. Comparing
  // with null is false.
  clone.Clone(src.get());
  ASSERT_NE(clone.GetView().Surface, src->GetView().Surface);
  EXPECT_TRUE(clone.Equal(src.get()));
  src->Paint(0, 0, 0, 255, 0);
  EXPECT_FALSE(clone.Equal(src.get()));
  EXPECT_FALSE(clone.Equal(nullptr));
}

TEST_F(ImageTest, FreeReturnsToTheInitialState) {
  auto img = Solid(2, 2, Argb(255, 1, 2, 3), 4, 4);
  img->SetZ(9);
  img->SetClip(1, 1, 2, 2);
  img->Hide();
  img->Kind = 2;
  img->SetFileName("name");
  // Free returns the pixels, depth, clip, visibility and Kind to a new image's values, but the
  // file name stays.
  img->Free();
  EXPECT_EQ(img->GetView().Surface, nullptr);
  EXPECT_EQ(img->GetZ(), 0);
  EXPECT_TRUE(img->IsVisible());
  EXPECT_EQ(img->GetClip().W, kScreenW);
  EXPECT_EQ(img->Kind, 1);
  EXPECT_STREQ(img->GetFileName().CStr(), "name");
}

TEST_F(ImageTest, VisibilityAndAlphaRequestRedrawsOnlyOnChange) {
  auto img = Solid(2, 2, Argb(255, 1, 2, 3));
  gRedrawRequested = 0;
  // Show on an already visible image changes nothing, so no redraw is requested.
  img->Show();
  EXPECT_EQ(gRedrawRequested, 0);
  img->Hide();
  EXPECT_EQ(gRedrawRequested, 1);
  gRedrawRequested = 0;
  // Neither 256 nor -1 requests a redraw. A value of 40 sets the surface's alpha and does request
  // one.
  img->SetAlpha(256);
  img->SetAlpha(-1);
  EXPECT_EQ(gRedrawRequested, 0);
  img->SetAlpha(40);
  EXPECT_EQ(gRedrawRequested, 1);
  EXPECT_EQ(img->GetView().Surface->format->alpha, 40);
}

TEST_F(ImageTest, LoadOfAPackedFileShowsTheFirstFrame) {
  SurfaceView frames[3] = {MakeView(2, 2, true, Argb(255, 1, 0, 0)),
                           MakeView(3, 3, true, Argb(255, 2, 0, 0)),
                           MakeView(4, 4, true, Argb(255, 3, 0, 0))};
  frames[0].X = 7;
  const char* path = "obraz_three.ruq";
  // Of the three saved frames, loading keeps only the first: its 2 x 2 size, its pixels and its X
  // of 7.
  SaveRuqSeq(frames, path, 3);
  Image img(path);
  EXPECT_EQ(img.GetW(), 2);
  EXPECT_EQ(img.GetPx(), 7);
  EXPECT_EQ(ReadPixel(img.GetView().Surface, 1, 1), Argb(255, 1, 0, 0));
  std::remove(path);
  // Loading a missing file after a good one leaves no surface.
  img.Load("obraz_missing.png");
  EXPECT_EQ(img.GetView().Surface, nullptr);
}

// A failed load of any kind leaves an image that hits nothing. A packed file used to keep the
// screen-sized rectangle a new image starts with, so it was found at every point.
TEST_F(ImageTest, FailedLoadsLeaveAnEmptyImage) {
  // A file that is too short, an empty file and a PNG with a bad CRC must all count as damaged.
  // Absent files count as missing.
  WriteFile("obraz_bad.ruq", std::string("\1\0\0\0 too short", 14));
  WriteFile("obraz_empty.ruq", "");
  WriteFile("obraz_bad.png", testmedia::WithBadCrc(testmedia::GoodPng(), 0));
  struct Case {
    const char* Path;
    LoadResult Result;
  } cases[] = {{"obraz_missing.ruq", LoadResult::Missing},
               {"obraz_bad.ruq", LoadResult::Damaged},
               {"obraz_empty.ruq", LoadResult::Damaged},
               {"obraz_missing.png", LoadResult::Missing},
               {"obraz_bad.png", LoadResult::Damaged}};
  // The lowest image is what a search over empty space gives.
  auto floor = Solid(1, 1, Argb(255, 1, 1, 1), kScreenW - 1, kScreenH - 1);
  // Depth -1 puts it below every fresh image. Finding it shows that the failed image was passed
  // over.
  floor->SetZ(-1);
  gScene->AddImage(floor.get());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Path);
    Image img;
    gScene->AddImage(&img);
    // Before the load, the fresh image covers the screen and is found at (5, 5).
    ASSERT_EQ(gScene->FindTopAt(5, 5, 1, 0, INT_MIN, INT_MAX), &img);  // the fresh image
    CaptureWarnings();
    EXPECT_EQ(img.Load(c.Path), c.Result);
    // The warnings are drained so they do not show, but their text is not checked.
    CapturedWarnings();
    EXPECT_EQ(img.GetView().Surface, nullptr);
    EXPECT_EQ(img.GetW(), 0);
    EXPECT_EQ(img.GetH(), 0);
    EXPECT_FALSE(img.IsIn(5, 5, 1, 0));
    EXPECT_EQ(gScene->FindTopAt(5, 5, 1, 0, INT_MIN, INT_MAX), floor.get());
    gScene->RemoveImage(&img);
  }
  std::remove("obraz_bad.ruq");
  std::remove("obraz_empty.ruq");
  std::remove("obraz_bad.png");
}

// Positions wrap at the ends of int as script integers do: getters, moves there and back, and
// placements by the centre, the bottom or the offset are all defined.
TEST_F(ImageTest, GeometryNearTheIntLimitsWraps) {
  // Raw (INT_MAX - 2, INT_MIN + 1) with offset (5, -5) wraps to public (INT_MIN + 2, INT_MAX - 3).
  // The bottom then wraps back: INT_MAX - 3 + 6 gives INT_MIN + 2.
  auto img = Solid(10, 6, Argb(255, 1, 1, 1), INT_MAX - 2, INT_MIN + 1);
  img->OffsetX = 5;
  img->OffsetY = -5;
  EXPECT_EQ(img->GetPx(), INT_MIN + 2);
  EXPECT_EQ(img->GetPy(), INT_MAX - 3);
  EXPECT_EQ(img->GetEx(), INT_MIN + 12);
  EXPECT_EQ(img->GetEy(), INT_MIN + 2);
  EXPECT_EQ(img->GetCx(), INT_MIN + 7);
  EXPECT_EQ(img->GetCy(), INT_MAX);
  EXPECT_EQ(img->GetPlacedView().X, INT_MIN + 2);
  // The four moves add up to zero modulo 2^32 on each axis, so the raw position ends where it
  // started.
  img->Move(INT_MAX, 7);
  img->Move(INT_MIN, INT_MIN);
  img->Move(1, -7);
  img->Move(0, INT_MIN);
  EXPECT_EQ(img->GetRawX(), INT_MAX - 2);
  EXPECT_EQ(img->GetRawY(), INT_MIN + 1);
  // Subtracting the offset wraps: INT_MIN - 5 gives INT_MAX - 4, and INT_MAX + 5 gives INT_MIN +
  // 4.
  img->SetPlacedPos(INT_MIN, INT_MAX);
  EXPECT_EQ(img->GetRawX(), INT_MAX - 4);
  EXPECT_EQ(img->GetRawY(), INT_MIN + 4);
  // X is INT_MIN - 5 for half the width, then - 5 for the offset, which wraps to INT_MAX - 9. Y is
  // INT_MIN - 3 + 5 = INT_MIN + 2.
  img->SetCentre(INT_MIN, INT_MIN);
  EXPECT_EQ(img->GetRawX(), INT_MAX - 9);
  EXPECT_EQ(img->GetRawY(), INT_MIN + 2);
  // Bottom minus height: INT_MIN + 2 - 6 wraps to INT_MAX - 3.
  img->SetPosBottom(0, INT_MIN + 2);
  EXPECT_EQ(img->GetRawY(), INT_MAX - 3);
  img->SetArea(INT_MIN, 0, INT_MAX, 10);
  EXPECT_EQ(img->GetW(), -1);  // the width wraps; the area is empty
  EXPECT_FALSE(img->IsIn(0, 5, 1, 0));
  // A full redraw with the image at these coordinates must complete.
  RequestRedraw();
  gScene->Redraw();
}

TEST_F(ImageTest, SaveWritesByEnding) {
  auto img = Solid(3, 2, Argb(255, 5, 6, 7), 11, 12);
  img->OffsetX = 1;
  // The file type follows the ending. .ruq and .bmp are written and read back, .txt is refused,
  // and an image without pixels writes no file at all.
  ASSERT_TRUE(img->Save("obraz_save.ruq"));
  SurfaceView back;
  ASSERT_EQ(RuqFrames(&back, "obraz_save.ruq"), 1);
  EXPECT_EQ(back.X, 12);  // the placed view is what is saved
  EXPECT_EQ(ReadPixel(back.Surface, 2, 1), Argb(255, 5, 6, 7));
  ASSERT_TRUE(img->Save("obraz_save.bmp"));
  Image bmp("obraz_save.bmp");
  EXPECT_EQ(bmp.GetW(), 3);
  EXPECT_FALSE(img->Save("obraz_save.txt"));
  Image empty;
  EXPECT_FALSE(empty.Save("obraz_empty.ruq"));
  std::remove("obraz_save.ruq");
  std::remove("obraz_save.bmp");
  std::remove("obraz_save.txt");
  EXPECT_EQ(std::fopen("obraz_empty.ruq", "rb"), nullptr);
}

TEST_F(ImageTest, BlitComposesOntoOwnPixels) {
  auto dst = Solid(4, 4, Argb(255, 0, 0, 0), 100, 100);
  auto src = Solid(2, 2, Argb(128, 255, 255, 255), 103, 103);
  gRedrawRequested = 0;
  // src at (103, 103) overlaps dst only at its pixels (3, 3) onward. White at alpha 128 over black
  // gives grey 128, while (2, 2) stays black.
  dst->Blit(src.get());
  EXPECT_EQ(gRedrawRequested, 1);
  SDL_Surface* s = dst->GetView().Surface;
  EXPECT_EQ(ReadPixel(s, 3, 3), Argb(255, 128, 128, 128));
  EXPECT_EQ(ReadPixel(s, 2, 2), Argb(255, 0, 0, 0));
  // Blitting nothing must complete.
  dst->Blit(nullptr);
}

TEST_F(ImageTest, LinkedFilterDrawsAndSuppliesGeometry) {
  auto img = Solid(4, 2, Argb(255, 200, 0, 0), 10, 10);
  img->OffsetX = 5;
  Filter filter;
  // Once linked, the offset of 5 is folded into the position 15 and reads 0. Drawing and hit tests
  // then use the output: pixels at X 15 to 18. Unlinking restores the offset.
  filter.Link(img.get());
  // The output starts from the placed image; the offset is then part of the position.
  EXPECT_EQ(img->GetOffsetX(), 0);
  EXPECT_EQ(img->GetPx(), 15);
  EXPECT_EQ(img->GetW(), 4);
  filter.Opacity = 128;
  ClearScreen(Argb(0, 0, 0, 100));
  img->Draw();
  EXPECT_EQ(ScreenAt(15, 10) & 0xFFFFFF, Argb(0, 100, 0, 49));
  EXPECT_EQ(ScreenAt(14, 10) & 0xFFFFFF, Argb(0, 0, 0, 100));
  EXPECT_TRUE(img->IsIn(18, 11, 1, 1));
  EXPECT_FALSE(img->IsIn(19, 11, 1, 1));
  filter.Unlink();
  EXPECT_EQ(img->GetOffsetX(), 5);
}

TEST_F(ImageTest, RetiringLeavesTheScene) {
  auto* img = new Image();
  gScene->AddImage(img);
  Weak<Image> weak(img);
  RetireObject(img);  // with no scope open it is destroyed at once
  // The weak reference becomes empty once the image is destroyed, and the scene no longer counts
  // it.
  EXPECT_FALSE(weak);
  EXPECT_EQ(gScene->ImageCount(), 0);
}

}  // namespace
