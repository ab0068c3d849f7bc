// Filters: rotation and zoom through SDL_gfx, placement, blends and masks, opacity, threshold and
// mirror copies, bad parameters, and the lifetime of the filter, its image and its blends.
#include "scene/filter.h"

#include <SDL_rotozoom.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "scene/scene_fixture.h"
#include "support/warning_capture.h"

using namespace adv;
using namespace testscene;

namespace {

// The fixture keeps no state beyond SceneTest. Each test links a fresh Filter to images made with
// Solid or MakeView.
class FilterTest : public SceneTest {};

struct Expected {
  int X, Y, W, H;
};

// Reads the position and size of the filter's output view. Show turns them into one string, so a
// failure prints X, Y, W and H together.
Expected OutputOf(Filter& f) {
  const SurfaceView& v = f.GetView();
  return {v.X, v.Y, v.W, v.H};
}

std::string Show(const Expected& e) {
  return std::to_string(e.X) + "," + std::to_string(e.Y) + " " + std::to_string(e.W) + "x" +
         std::to_string(e.H);
}

TEST_F(FilterTest, OutputSizeAndPlaceFollowTheParameters) {
  // A 100 x 50 image at (10, 10), centred pivot.
  struct Case {
    const char* Name;
    double Angle, Zx, Zy;
  } cases[] = {
      {"zoom 2 is 200 x 100 centred on the image", 0, 2, 2},
      {"zoom across only", 0, 3, 1},
      {"a quarter turn", 90, 1, 1},
      {"turned and zoomed", 30, 0.5, 1.5},
      {"a shrink", 0, 0.25, 0.25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    auto img = Solid(100, 50, Argb(255, 200, 0, 0), 10, 10);
    Filter f;
    f.Link(img.get());
    f.SetAngleZoom(c.Angle, c.Zx, c.Zy);
    int w = 0, h = 0;
    // The expected size comes from SDL_gfx's own size functions, the library that builds the
    // output. This avoids computing the rounding by hand.
    if (c.Angle == 0)
      zoomSurfaceSize(100, 50, c.Zx, c.Zy, &w, &h);
    else
      rotozoomSurfaceSizeXY(100, 50, c.Angle, c.Zx, c.Zy, &w, &h);
    // With a centred pivot the output's centre stays at the image's centre, (10 + 50, 10 + 25).
    // For example, zoom 2 gives 200 x 100 with its corner at (60 - 100, 35 - 50) = (-40, -15),
    // which the last check after the loop states directly.
    const Expected want{10 + 50 - w / 2, 10 + 25 - h / 2, w, h};
    EXPECT_EQ(Show(OutputOf(f)), Show(want));
    // The image's public geometry is the output's.
    EXPECT_EQ(img->GetPx(), want.X);
    EXPECT_EQ(img->GetW(), want.W);
    EXPECT_EQ(img->GetEy(), want.Y + want.H);
  }
  auto img = Solid(100, 50, Argb(255, 200, 0, 0), 10, 10);
  Filter f;
  f.Link(img.get());
  f.SetZoom(2, 2);
  EXPECT_EQ(Show(OutputOf(f)), "-40,-15 200x100");
}

TEST_F(FilterTest, PivotTypes) {
  auto img = Solid(20, 10, Argb(255, 1, 2, 3), 30, 40);
  img->OffsetX = 4;
  img->OffsetY = 6;
  Filter f;
  f.Link(img.get());
  f.PivotType = 1;
  f.SetZoom(2, 3);  // offset (4, 6) scaled: (8, 18)
  // Pivot type 1 puts the output at the raw position plus the scaled offset: (30 + 8, 40 + 18) =
  // (38, 58). Zoom 2 x 3 makes it 40 x 30.
  EXPECT_EQ(Show(OutputOf(f)), "38,58 40x30");
  f.PivotType = 2;
  f.SetAngleZoom(90, 1, 1);
  int w = 0, h = 0;
  rotozoomSurfaceSizeXY(20, 10, 90, 1, 1, &w, &h);
  // The centre (4 + 10, 6 + 5) turned a quarter clockwise about the raw position: (5, -14).
  const float t = static_cast<float>(90 * (-3.14159265358979323846) / 180.0);
  const float s = std::sin(t), c = std::cos(t);
  const int cx = static_cast<int>(14 * c - 11 * s), cy = static_cast<int>(c * 11 + 14 * s);
  EXPECT_EQ(Show(OutputOf(f)), Show({30 + cx - w / 2, 40 + cy - h / 2, w, h}));
  f.PivotType = 7;  // any other type keeps the place
  const Expected before = OutputOf(f);
  // After switching to an unknown pivot type, moving the image must not move the output.
  img->Move(5, 5);
  EXPECT_EQ(Show(OutputOf(f)), Show(before));
}

TEST_F(FilterTest, IdentitySharesThePixelsAndNormalResetsSmoothing) {
  auto img = Solid(8, 8, Argb(255, 9, 9, 9), 3, 4);
  Filter f;
  f.Link(img.get());
  // With angle 0 and zoom 1 the output is the image's own surface, not a copy.
  EXPECT_EQ(f.Output.Surface, img->GetView().Surface);
  // Smoothing is cleared here to show that returning to the identity turns it back on.
  f.Smooth = 0;
  f.AddAngle(90);
  f.AddAngle(90);
  EXPECT_EQ(f.Angle, 180);
  // The two quarter turns add up to 180, and any non-zero angle gives a separate surface.
  EXPECT_NE(f.Output.Surface, img->GetView().Surface);
  f.SetAngle(0);  // angle 0 and zoom 1: back to the image's own pixels, smoothing on again
  EXPECT_EQ(f.Output.Surface, img->GetView().Surface);
  EXPECT_EQ(f.Smooth, 1);
  EXPECT_EQ(Show(OutputOf(f)), "3,4 8x8");
}

TEST_F(FilterTest, OpacityBlendsAndFullOpacityBlits) {
  auto img = Solid(4, 4, Argb(255, 200, 0, 0), 10, 10);
  Filter f;
  f.Link(img.get());
  gScene->AddImage(img.get());
  // The screen is cleared to blue 100 so that a blend shows as a mix. At opacity 128, red 200 over
  // blue 100 gives (100, 0, 49) at (10, 10).
  ClearScreen(Argb(0, 0, 0, 100));
  f.Opacity = 128;
  img->Draw();
  EXPECT_EQ(ScreenAt(10, 10) & 0xFFFFFF, Argb(0, 100, 0, 49));
  ClearScreen(Argb(0, 0, 0, 100));
  // At full opacity the pixels are copied straight over the blue.
  f.Opacity = 255;
  img->Draw();
  EXPECT_EQ(ScreenAt(10, 10) & 0xFFFFFF, Argb(0, 200, 0, 0));
  // Drawing is cut by the image's clip.
  ClearScreen(0);
  // The clip ends at X 12, so image column 11 is drawn and column 12 is not.
  img->SetClip(0, 0, 12, 100);
  img->Draw();
  EXPECT_EQ(ScreenAt(11, 10) & 0xFFFFFF, Argb(0, 200, 0, 0));
  EXPECT_EQ(ScreenAt(12, 10), 0u);
  gScene->RemoveImage(img.get());
}

TEST_F(FilterTest, DrawingOnlyTheShownBoxDrawsTheWholePicture) {
  // A dot in a clear field, turned: only a small box of the output holds anything.
  SurfaceView v = MakeView(40, 20, true, 0);
  for (int y = 8; y < 12; ++y)
    for (int x = 30; x < 34; ++x) Set(v, x, y, Argb(200, 250, 20, 20));
  Image img(&v);
  img.SetPos(60, 50);
  Filter f;
  f.Link(&img);
  // Both ways of drawing are checked: 255 takes the blit path and 128 the blend path.
  for (int opacity : {255, 128}) {
    SCOPED_TRACE(opacity);
    f.Opacity = opacity;
    f.SetAngleZoom(33, 1.5, 1.5);
    ClearScreen(Argb(0, 10, 90, 10));
    // The reference screen comes from drawing the whole output view with the screen helpers.
    // Drawing the image must give the same screen pixel for pixel.
    SurfaceView whole;
    ShallowCopy(f.GetView(), &whole);
    if (opacity > 254)
      BlitToScreen(whole);
    else
      BlendToScreen(&whole, opacity);
    std::vector<Uint32> want;
    for (int y = 0; y < kScreenH; ++y)
      for (int x = 0; x < kScreenW; ++x) want.push_back(ScreenAt(x, y));
    ClearScreen(Argb(0, 10, 90, 10));
    img.Draw();
    size_t i = 0, changed = 0;
    for (int y = 0; y < kScreenH; ++y)
      for (int x = 0; x < kScreenW; ++x, ++i) {
        ASSERT_EQ(ScreenAt(x, y), want[i]) << x << "," << y;
        changed += want[i] != Argb(0, 10, 90, 10);
      }
    // A non-zero count rules out a pass where both screens stay empty.
    EXPECT_GT(changed, 0u);
  }
}

TEST_F(FilterTest, BlendAndMaskWorkOnACopy) {
  auto img = Solid(4, 1, Argb(255, 200, 0, 0), 0, 0);
  auto over = Solid(2, 1, Argb(255, 0, 0, 100), 1, 0);
  Filter f;
  f.Link(img.get());
  // The 2 x 1 blend image sits at (1, 0), so only pixels 1 and 2 of the 4 x 1 image take its blue.
  f.AddBlend(over.get(), kBlendOver);
  ClearScreen(0);
  img->Draw();
  EXPECT_EQ(ScreenAt(0, 0) & 0xFFFFFF, 0xC80000u);
  EXPECT_EQ(ScreenAt(1, 0) & 0xFFFFFF, 0x000064u);
  EXPECT_EQ(ScreenAt(3, 0) & 0xFFFFFF, 0xC80000u);
  // The image's own pixels are untouched.
  EXPECT_EQ(ReadPixel(img->GetView().Surface, 1, 0), Argb(255, 200, 0, 0));
  f.RemoveAllBlends();
  // Used as a mask, a clear pixel stops the image from being drawn there. Elsewhere the image
  // shows unchanged.
  SurfaceView circle = MakeView(4, 1, true, Argb(255, 1, 1, 1));
  Set(circle, 0, 0, 0);  // a clear pixel
  Image mask(&circle);
  f.AddBlend(&mask, kBlendMask);
  ClearScreen(Argb(0, 0, 50, 0));
  img->Draw();
  EXPECT_EQ(ScreenAt(0, 0) & 0xFFFFFF, 0x003200u);  // under the clear pixel: not drawn
  EXPECT_EQ(ScreenAt(1, 0) & 0xFFFFFF, 0xC80000u);
  f.RemoveBlend(&mask);
  EXPECT_TRUE(f.Blends.empty());
}

TEST_F(FilterTest, LevelAndMirrorHoldUntilTheNextChange) {
  SurfaceView v = MakeView(2, 1, true, Argb(255, 128, 128, 128));
  Set(v, 1, 0, Argb(255, 100, 100, 100));
  Image img(&v);
  Filter f;
  f.Link(&img);
  // Level 127 thresholds each pixel: grey 128 becomes white and grey 100 becomes black.
  f.SetLevel(127);
  EXPECT_EQ(f.Level, 127);
  EXPECT_EQ(ReadPixel(f.Output.Surface, 0, 0), Argb(255, 255, 255, 255));
  EXPECT_EQ(ReadPixel(f.Output.Surface, 1, 0), Argb(255, 0, 0, 0));
  // Mirroring across builds from the image again, without the threshold. Pixel 0 now holds grey
  // 100, which was pixel 1.
  f.ReverseXY(1, 0);
  EXPECT_EQ(ReadPixel(f.Output.Surface, 0, 0), Argb(255, 100, 100, 100));
  f.SetZoom(1, 1);  // a refresh rebuilds from the image
  EXPECT_EQ(f.Output.Surface, img.GetView().Surface);
}

TEST_F(FilterTest, BadParametersGiveOneLineAndADefinedOutput) {
  // Refused values (a NaN or infinite angle, a NaN zoom) keep angle 0, zoom 1 and the 8 x 4
  // output. Zoom 0 empties the output. A negative zoom is kept with a warning; -2 gives 16 x 8
  // about the centre (14, 12), so (6, 8). Zooms whose output would pass 16383 pixels a side are
  // stored but leave an empty output.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* Name;
    double Angle, Zx, Zy;
    const char* Message;  // expected line
    const char* Output;   // what the output is after
    double KeptAngle, KeptZoom;
  } cases[] = {
      {"NaN rotation is refused", nan, 1, 1, "filter f: rotation by nan refused\n", "10,10 8x4", 0,
       1},
      {"infinite rotation is refused", inf, 1, 1, "filter f: rotation by inf refused\n",
       "10,10 8x4", 0, 1},
      {"NaN zoom is refused", 0, nan, 1, "filter f: zoom nan 1.000000 refused\n", "10,10 8x4", 0,
       1},
      {"zoom 0 shows nothing", 0, 0, 0, "filter f: zoom 0 0 is too small to show anything\n",
       "0,0 0x0", 0, 0},
      {"a negative zoom mirrors", 0, -2, -2, "filter f: negative zoom -2 -2 mirrors the image\n",
       "6,8 16x8", 0, -2},
      {"a huge zoom stays within the surface limits", 0, 1e6, 1e6,
       "filter f: the turned image would exceed 16383x16383 pixels; nothing is drawn\n", "0,0 0x0",
       0, 1e6},
      {"a zoom just over the limit", 30, 3000, 3000,
       "filter f: the turned image would exceed 16383x16383 pixels; nothing is drawn\n", "0,0 0x0",
       30, 3000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    auto img = Solid(8, 4, Argb(255, 1, 2, 3), 10, 10);
    Filter f;
    f.SetName("f");
    f.Link(img.get());
    // Warnings are collected from here, so each case's text is compared as one message.
    CaptureWarnings();
    f.SetAngleZoom(c.Angle, c.Zx, c.Zy);
    EXPECT_EQ(CapturedWarnings(), c.Message);
    EXPECT_EQ(Show(OutputOf(f)), c.Output);
    EXPECT_EQ(f.Angle, c.KeptAngle);
    EXPECT_EQ(f.ZoomX, c.KeptZoom);
    ClearScreen(0);
    img->Draw();  // draws what the output holds, or nothing
  }
}

TEST_F(FilterTest, LinkingAnotherImageLetsThePreviousGo) {
  auto a = Solid(4, 4, Argb(255, 1, 1, 1), 0, 0);
  auto b = Solid(6, 6, Argb(255, 2, 2, 2), 50, 50);
  Filter f;
  f.Link(a.get());
  f.SetZoom(2, 2);
  // Linking b releases a: a loses its link and is back to width 4. The zoom of 2 now applies to
  // b's 6 pixels, giving 12.
  f.Link(b.get());
  EXPECT_FALSE(a->LinkedFilter);
  EXPECT_EQ(a->GetW(), 4);
  EXPECT_EQ(b->LinkedFilter.Get(), &f);
  EXPECT_EQ(b->GetW(), 12);  // the parameters stay
  // Unlinking resets the zoom to 1 and leaves an empty output at 0,0.
  f.Unlink();
  EXPECT_FALSE(b->LinkedFilter);
  EXPECT_EQ(f.ZoomX, 1);
  EXPECT_EQ(Show(OutputOf(f)), "0,0 0x0");
}

TEST_F(FilterTest, LifetimeOfFilterImageAndBlends) {
  {  // the image deleted while linked: the filter acts unlinked
    auto* img = new Image();
    SurfaceView v = MakeView(4, 4, true, Argb(255, 1, 1, 1));
    img->SetSurface(&v);
    Filter f;
    f.Link(img);
    f.SetZoom(2, 2);
    // Once its image is retired, the filter reports itself unlinked, with an empty output and zoom
    // 1. SetAngle and Draw afterwards must still complete.
    RetireObject(img);
    EXPECT_FALSE(f.IsLinked());
    EXPECT_EQ(Show(OutputOf(f)), "0,0 0x0");
    EXPECT_EQ(f.ZoomX, 1);
    f.SetAngle(10);  // nothing to turn
    f.Draw();
  }
  {  // the filter deleted while linked: the image draws itself again
    auto img = Solid(4, 4, Argb(255, 1, 1, 1), 5, 5);
    auto* f = new Filter();
    f->Link(img.get());
    f->SetZoom(3, 3);
    EXPECT_EQ(img->GetW(), 12);
    // Retiring the filter clears the image's link, and the image's width returns to its own 4.
    RetireObject(f);
    EXPECT_FALSE(img->LinkedFilter);
    EXPECT_EQ(img->GetW(), 4);
  }
  {  // a blend image deleted while listed is skipped, then dropped
    auto img = Solid(4, 1, Argb(255, 200, 0, 0), 0, 0);
    auto* over = new Image();
    SurfaceView v = MakeView(4, 1, true, Argb(255, 0, 0, 100));
    over->SetSurface(&v);
    Filter f;
    f.Link(img.get());
    f.AddBlend(over, kBlendOver);
    // The retired blend image stays listed until RemoveBlend(nullptr) drops it. Until then drawing
    // skips it, so pixel 0 keeps the image's red.
    RetireObject(over);
    ClearScreen(0);
    img->Draw();
    EXPECT_EQ(ScreenAt(0, 0) & 0xFFFFFF, 0xC80000u);
    f.RemoveBlend(nullptr);
    EXPECT_TRUE(f.Blends.empty());
  }
}

// Placement and the output's edges wrap as script ints do, for every pivot type, even where
// the image stands at the ends of the int range.
TEST_F(FilterTest, PlacesAndEdgesWrapAtTheEndsOfTheIntRange) {
  constexpr int kMax = std::numeric_limits<int>::max(), kMin = std::numeric_limits<int>::min();
  // The cast through uint32_t reduces a 64-bit sum modulo 2^32, so kMax + 1 comes out as kMin.
  auto wrap = [](int64_t v) { return static_cast<int>(static_cast<uint32_t>(v)); };
  const int64_t rawX = kMax - 5, rawY = kMin + 3, offX = 4, offY = -6;  // 20 x 10
  // px is kMax - 5 + 4 = kMax - 1. py is kMin + 3 - 6, which wraps to kMax - 2.
  const int64_t px = kMax - 1, py = wrap(rawY + offY);
  struct Case {
    const char* What;
    int Pivot;
    double Zoom;
    int64_t X, Y;  // where the output goes, before wrapping
  };
  const Case cases[] = {
      {"centred, not zoomed", 0, 1, px, py},
      {"centred, zoomed", 0, 2, px + 10 - 20, py + 5 - 10},
      {"offset scaled", 1, 2, rawX + 2 * offX, rawY + 2 * offY},
      {"turned about the position", 2, 2, rawX + (offX + 10) - 20, rawY + (offY + 5) - 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    auto img = Solid(20, 10, Argb(255, 1, 2, 3), static_cast<int>(rawX), static_cast<int>(rawY));
    img->OffsetX = static_cast<int>(offX);
    img->OffsetY = static_cast<int>(offY);
    Filter f;
    f.PivotType = c.Pivot;
    f.Link(img.get());
    f.SetZoom(c.Zoom, c.Zoom);
    // Zooms of 1 and 2 give exact sizes, so no SDL_gfx size function is needed here.
    const int w = static_cast<int>(20 * c.Zoom), h = static_cast<int>(10 * c.Zoom);
    EXPECT_EQ(Show(OutputOf(f)), Show({wrap(c.X), wrap(c.Y), w, h}));
    // The edge and centre getters must wrap from the wrapped position in the same way.
    EXPECT_EQ(f.GetEx(), wrap(int64_t{wrap(c.X)} + w));
    EXPECT_EQ(f.GetEy(), wrap(int64_t{wrap(c.Y)} + h));
    EXPECT_EQ(f.GetCx(), wrap(int64_t{wrap(c.X)} + w / 2));
    EXPECT_EQ(f.GetCy(), wrap(int64_t{wrap(c.Y)} + h / 2));
    // Drawing at a wrapped position must complete.
    img->Draw();
  }
}

}  // namespace
