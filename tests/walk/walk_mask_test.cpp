// Building a path object's graph: from a mask picture, from a mask animation (one path id per
// action), from a graph file, or by copying another path object; and the checks before.
#include "walk/walk_mask.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "scene/animation.h"
#include "support/temp_dir.h"
#include "walk/path_walker.h"
#include "walk/walk_test_support.h"
#include "walk/walker_fixture.h"

namespace walktest {
namespace {

// A picture file of w x h pixels, fully opaque (BMP keeps no alpha).
void WriteBmp(const std::string& path, int w, int h) {
  SurfaceView v = testvideo::MakeView(w, h, false, 0x00FF00);
  ASSERT_TRUE(SaveBmp(v.Surface, path.c_str()));
}

// "x,y:id" of every vertex in slot order, and its edges as "to@weight".
std::string Vertices(const WalkGraph& g) {
  std::string out;
  for (int i = 0; i < g.Count(); ++i) {
    const Vertex* v = g.At(i);
    if (!v) {
      out += " -";
      continue;
    }
    out +=
        " " + std::to_string(v->X) + "," + std::to_string(v->Y) + ":" + std::to_string(v->PathId);
  }
  return out;
}

std::string EdgesOf(const Vertex& v) {
  std::string out;
  for (const Edge& e : v.Edges()) {
    char w[32];
    std::snprintf(w, sizeof w, "%.2f", static_cast<double>(e.Weight));
    out += " " + std::to_string(e.To) + "@" + w;
  }
  return out;
}

class BuildTest : public WalkerTest {
 public:
  TempDir Dir;
};

TEST_F(BuildTest, FromAMaskPicture) {
  WriteBmp(Dir.File("mask.bmp"), 100, 60);
  Walker->SetAnimationStep(9);
  ASSERT_TRUE(Walker->Build(Dir.File("mask.bmp").c_str(), 50, 30, 4.5f, 7));
  // The grid points at x = 100 and y = 60 lie outside the picture.
  EXPECT_EQ(Vertices(Walker->Graph), " 0,0:0 0,30:0 50,0:0 50,30:0");
  EXPECT_EQ(EdgesOf(*Walker->Graph.At(0)), " 2@50.00 1@30.00 3@58.31");  // right, down, diagonal
  EXPECT_EQ(EdgesOf(*Walker->Graph.At(3)), " 0@58.31 2@30.00 1@50.00");
  EXPECT_EQ(Walker->Cols, 3);
  EXPECT_EQ(Walker->Rows, 3);
  EXPECT_EQ(Walker->CellW, 50);
  EXPECT_EQ(Walker->CellH, 30);
  EXPECT_EQ(Walker->AnimationStep, 4.5f);
  EXPECT_EQ(Walker->BuildTag, 7);
  EXPECT_EQ(Walker->LinkedAnima(), nullptr);  // a build starts afresh
}

TEST_F(BuildTest, OpaquePixelsOnlyAndCellsLargerThanTheMask) {
  // 30 x 20 with alpha; the right half is clear.
  auto picture = std::make_unique<Image>();
  SurfaceView v = testvideo::MakeView(30, 20, true, testvideo::Argb(255, 0, 0, 255));
  SDL_Rect clear{15, 0, 15, 20};
  SDL_FillRect(v.Surface, &clear, 0);
  picture->SetSurface(&v);
  WalkMask mask;
  ASSERT_TRUE(mask.Take(std::move(picture)));
  EXPECT_EQ(mask.Width(), 30);
  EXPECT_EQ(mask.Height(), 20);
  WalkGraph g;
  ASSERT_TRUE(g.BuildGrid(mask.Width(), mask.Height(), 10, 10,
                          [&](int x, int y) { return mask.PathIdAt(x, y); }));
  EXPECT_EQ(Vertices(g), " 0,0:0 0,10:0 10,0:0 10,10:0");

  WriteBmp(Dir.File("small.bmp"), 100, 60);
  const std::string out =
      MessagesOf([&] { ASSERT_TRUE(Walker->Build(Dir.File("small.bmp").c_str(), 200, 50, 4, 0)); });
  EXPECT_EQ(out, "path p build: cell 200 x 50 larger than the mask " + Dir.File("small.bmp") +
                     " (100 x 60)\n");
  EXPECT_EQ(Vertices(Walker->Graph), " 0,0:0 0,50:0");
  EXPECT_EQ(Walker->Cols, 1);
  EXPECT_EQ(Walker->Rows, 2);
}

TEST_F(BuildTest, FromAMaskAnimationOnePathIdPerAction) {
  // Action 0 covers the strip y 0..9, action 1 the strip y 5..14 (overlapping), action 2 a
  // patch reaching beyond the screen's right and bottom edges.
  WriteBmp(Dir.File("strip.bmp"), 20, 10);
  const std::string strip = Dir.File("strip.bmp");
  WriteFile(Dir.File("mask.pyz"), "<delay> 1\n<files> 1 " + strip +
                                      "\n<action> a\n\t<f> 0 f 0 0\n<action> b\n\t<f> 0 f 0 "
                                      "5\n<action> c\n\t<f> 0 f 310 235\n");
  ASSERT_TRUE(Walker->Build(Dir.File("mask.pyz").c_str(), 10, 10, 4, 0));
  // The area grows from the 320 x 240 screen to 330 x 245.
  EXPECT_EQ(Walker->Cols, 34);
  EXPECT_EQ(Walker->Rows, 25);
  // Column by column: (0,0) a, (0,10) b, (10,0) a, (10,10) b, then c's corner (310,240) and
  // (320,240).
  EXPECT_EQ(Vertices(Walker->Graph), " 0,0:0 0,10:1 10,0:0 10,10:1 310,240:2 320,240:2");
}

TEST_F(BuildTest, WhatComesBeforeTheGrid) {
  WriteBmp(Dir.File("mask.bmp"), 100, 60);
  const std::string mask = Dir.File("mask.bmp");
  struct Case {
    const char* what;
    std::string file;
    int cellW, cellH;
    float step;
    std::string message;
  };
  const Case cases[] = {
      {"cell width 0", mask, 0, 10, 4, "path p build: cell 0 x 10 outside 1 x 1 .. 320 x 240\n"},
      {"cell wider than the screen", mask, 321, 10, 4,
       "path p build: cell 321 x 10 outside 1 x 1 .. 320 x 240\n"},
      {"cell height 0", mask, 10, 0, 4, "path p build: cell 10 x 0 outside 1 x 1 .. 320 x 240\n"},
      {"cell higher than the screen", mask, 10, 241, 4,
       "path p build: cell 10 x 241 outside 1 x 1 .. 320 x 240\n"},
      {"step 0", mask, 10, 10, 0, "path p build: step 0 outside 0 .. 240\n"},
      {"step the screen's height", mask, 10, 10, 240, "path p build: step 240 outside 0 .. 240\n"},
      {"step not a number", mask, 10, 10, NAN, "path p build: step nan outside 0 .. 240\n"},
      {"no such picture", Dir.File("none.png"), 10, 10, 4,
       "path mask " + Dir.File("none.png") + ": no picture could be loaded\n"},
      {"no such animation", Dir.File("none.pyz"), 10, 10, 4,
       "path mask " + Dir.File("none.pyz") + ": no animation with actions could be loaded\n"},
      {"a short name", "ab", 10, 10, 4, "path mask ab: no picture could be loaded\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Walker->Build(mask.c_str(), 10, 10, 3, 5);
    Walker->LinkAnima(Anim);
    ASSERT_GT(Walker->Graph.Count(), 0);
    bool built = true;
    const std::string out =
        MessagesOf([&] { built = Walker->Build(c.file.c_str(), c.cellW, c.cellH, c.step, 6); });
    EXPECT_FALSE(built);
    EXPECT_EQ(out, c.message);
    // Reset whatever follows.
    EXPECT_EQ(Walker->Graph.Count(), 0);
    EXPECT_EQ(Walker->LinkedAnima(), nullptr);
    EXPECT_EQ(Walker->CellW, 320);
    EXPECT_EQ(Walker->CellH, 240);
    EXPECT_EQ(Walker->Cols, 0);
    EXPECT_EQ(Walker->AnimationStep, 3.0f);
    EXPECT_EQ(Walker->BuildTag, 5);
  }
}

TEST_F(BuildTest, FromAGraphFile) {
  Chain({{0, 0}, {30, 40}});
  ASSERT_TRUE(Walker->Graph.SaveGraph(Dir.File("g.ptf").c_str()));
  Walker->SetAnimationStep(9);
  ASSERT_TRUE(Walker->Build(Dir.File("g.ptf").c_str(), 10, 10, 4, 3));
  EXPECT_EQ(Vertices(Walker->Graph), " 0,0:0 30,40:0");
  EXPECT_EQ(EdgesOf(*Walker->Graph.At(0)), " 1@50.00");
  EXPECT_EQ(Walker->AnimationStep, 9.0f);  // a graph file keeps speed and build figures
  EXPECT_EQ(Walker->Cols, 0);
  EXPECT_EQ(Walker->CellW, 320);
  EXPECT_EQ(
      MessagesOf([&] { EXPECT_FALSE(Walker->Build(Dir.File("g.ptf").c_str(), 10, 10, 0, 3)); }),
      "path p build: step 0 outside 0 .. 240\n");
  EXPECT_EQ(Walker->Graph.Count(), 0);
}

TEST_F(BuildTest, CopyingAnotherPathsGraph) {
  WriteBmp(Dir.File("mask.bmp"), 100, 60);
  RecordingWalker src;
  src.SetZSize(10);
  src.SetScalePower(0.5f);
  src.SetPos(7, 8);
  ASSERT_TRUE(src.Build(Dir.File("mask.bmp").c_str(), 50, 30, 2, 11));
  src.Graph.At(1)->Enabled = false;
  src.Graph.At(2)->Z = 0.5f;
  src.Graph.Remove(3);

  Walker->LinkAnima(Anim);
  ASSERT_TRUE(Walker->CopyGraphOf(src, 6));
  EXPECT_EQ(Vertices(Walker->Graph), " 0,0:0 0,30:0 50,0:0 -");
  EXPECT_FALSE(Walker->Graph.At(1)->Enabled);
  EXPECT_EQ(Walker->Graph.At(2)->Z, 0.5f);
  EXPECT_EQ(EdgesOf(*Walker->Graph.At(0)), " 2@50.00 1@30.00");  // weights as they were made
  EXPECT_EQ(Walker->BuildTag, 11);
  EXPECT_EQ(Walker->Cols, 3);
  EXPECT_EQ(Walker->Rows, 3);
  EXPECT_EQ(Walker->CellW, 50);
  EXPECT_EQ(Walker->AnimationStep, 6.0f);
  EXPECT_EQ(Walker->LinkedAnima(), nullptr);
  // Not taken over: the depth scale, the scale power, the offset.
  EXPECT_EQ(Walker->ZSize, 120.0f);
  EXPECT_EQ(Walker->ScalePower, 1.0f);
  EXPECT_EQ(Walker->PosX, 0);

  RecordingWalker empty;
  EXPECT_FALSE(Walker->CopyGraphOf(empty, 6));
  EXPECT_EQ(Walker->Graph.Count(), 0);
  EXPECT_EQ(MessagesOf([&] { EXPECT_FALSE(Walker->CopyGraphOf(src, 240)); }),
            "path p copy: step 240 outside 0 .. 240\n");
  EXPECT_FALSE(Walker->CopyGraphOf(*Walker, 6));  // from itself: reset first, so nothing
}

}  // namespace
}  // namespace walktest
