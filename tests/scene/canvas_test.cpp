/*
 * Tests Canvas, a picture built from a position and a size. It covers where a canvas is placed,
 * how Create swaps its pixels while keeping the depth and clip, how FillRGBA sets every pixel, and
 * how DrawBorder blends strips along the edges only. The pixel helpers come from the SceneTest
 * fixture.
 */
#include "scene/canvas.h"

#include <gtest/gtest.h>

#include "scene/scene_fixture.h"

using namespace adv;

using namespace testscene;

namespace {

class CanvasTest : public SceneTest {};

TEST_F(CanvasTest, PlacementAndKind) {
  Canvas origin(0, 0, 5, 5);
  EXPECT_EQ(origin.GetPx(), 0);
  EXPECT_EQ(origin.Kind, 3);
  EXPECT_TRUE(HasAlpha(&origin.View));
  Canvas placed(10, 20, 5, 5);
  EXPECT_EQ(placed.GetPx(), 10);
  EXPECT_EQ(placed.GetPy(), 20);
  EXPECT_EQ(placed.GetW(), 5);
}

TEST_F(CanvasTest, CreateReplacesPixelsAndKeepsDepthAndClip) {
  Canvas c(3, 4, 5, 5);
  c.SetZ(6);
  c.SetClip(0, 0, 50, 50);
  SDL_Surface* old = c.View.Surface;
  c.Create(1, 2, 8, 9);
  EXPECT_NE(c.View.Surface, nullptr);
  EXPECT_NE(c.View.Surface, old);
  EXPECT_EQ(c.GetW(), 8);
  EXPECT_EQ(c.GetH(), 9);
  EXPECT_EQ(c.GetPx(), 1);
  EXPECT_EQ(c.GetZ(), 6);
  EXPECT_EQ(c.GetClip().W, 50);
  // A negative width leaves no surface, and the width then reads 0, not -4.
  c.Create(0, 0, -4, 3);  // no pixels, still a defined rectangle
  EXPECT_EQ(c.View.Surface, nullptr);
  EXPECT_EQ(c.GetW(), 0);
}

TEST_F(CanvasTest, FillColoursEveryPixel) {
  Canvas c(0, 0, 3, 2);
  WritePixel(c.View.Surface, 1, 1, Argb(7, 7, 7, 7));
  c.FillRGBA(255, 0, 0, 128);
  EXPECT_EQ(c.FillR, 255);
  EXPECT_EQ(c.FillB, 0);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(ReadPixel(c.View.Surface, x, y), Argb(128, 255, 0, 0));
}

TEST_F(CanvasTest, BorderCoversTheEdgesOnly) {
  Canvas c(30, 40, 10, 10);
  c.FillRGBA(0, 0, 255, 255);
  c.DrawBorder(2, 255, 0, 0, 128);
  SDL_Surface* s = c.View.Surface;
  // One half-transparent strip over blue: (128, 0, 127); the bottom corners get two.
  EXPECT_EQ(ReadPixel(s, 0, 0), Argb(255, 128, 0, 127));
  EXPECT_EQ(ReadPixel(s, 9, 1), Argb(255, 128, 0, 127));
  EXPECT_EQ(ReadPixel(s, 0, 5), Argb(255, 128, 0, 127));
  EXPECT_EQ(ReadPixel(s, 5, 9), Argb(255, 128, 0, 127));
  // Pixels (0, 9) and (9, 8) lie in both the bottom strip and a side strip. Blending the
  // half-transparent red over (128, 0, 127) a second time gives (191, 0, 63).
  EXPECT_EQ(ReadPixel(s, 0, 9), Argb(255, 191, 0, 63));
  EXPECT_EQ(ReadPixel(s, 9, 8), Argb(255, 191, 0, 63));
  for (int y = 2; y < 8; ++y)
    for (int x = 2; x < 8; ++x) EXPECT_EQ(ReadPixel(s, x, y), Argb(255, 0, 0, 255));
  // A canvas with no pixels only has to survive DrawBorder. Nothing is checked afterwards.
  Canvas none(0, 0, 0, 0);
  none.DrawBorder(2, 1, 1, 1, 1);
}

}  // namespace
