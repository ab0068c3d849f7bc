// Building a path object's graph: from a mask picture, from a mask animation (one path id per
// action), from a graph file, or by copying another path object; and the checks before.
#include "walk/walk_mask.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>
#include <utility>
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

namespace walktest {
namespace {

// The table PrepareGrid makes answers every grid point as the point-by-point test does, for
// masks that overlap, reach past the screen's corners, have clear pixels and views larger
// than their pixels, at several cell sizes.
TEST_F(BuildTest, ThePreparedGridAnswersAsEachPointDoes) {
  SurfaceView ring = testvideo::MakeView(40, 30, true, testvideo::Argb(255, 9, 9, 9));
  SDL_Rect hole{10, 8, 20, 14};
  SDL_FillRect(ring.Surface, &hole, 0);
  SurfaceView half = testvideo::MakeView(25, 50, true, testvideo::Argb(128, 1, 2, 3));
  SDL_Rect clear{0, 25, 25, 25};
  SDL_FillRect(half.Surface, &clear, 0);
  const int places[][3] = {{0, 0, 0}, {1, -7, -3}, {0, 300, 220}, {1, 17, 11}, {0, 13, 2}};
  for (const auto& cells : {std::pair{1, 1}, {3, 2}, {10, 7}, {50, 50}}) {
    SCOPED_TRACE(std::to_string(cells.first) + " x " + std::to_string(cells.second));
    auto animation = std::make_unique<Animation>();
    for (size_t k = 0; k < std::size(places); ++k) {
      AnimationAction* action = animation->AddAction(("a" + std::to_string(k)).c_str());
      action->AddFrame(places[k][0] ? &half : &ring, places[k][0], "f", places[k][1], places[k][2]);
    }
    WalkMask mask;
    ASSERT_TRUE(mask.Take(std::move(animation)));
    std::vector<int> each;
    for (int y = 0; y <= mask.Height(); y += cells.second)
      for (int x = 0; x <= mask.Width(); x += cells.first) each.push_back(mask.PathIdAt(x, y));
    ASSERT_TRUE(mask.PrepareGrid(cells.first, cells.second));
    std::vector<int> prepared;
    for (int y = 0; y <= mask.Height(); y += cells.second)
      for (int x = 0; x <= mask.Width(); x += cells.first) prepared.push_back(mask.PathIdAt(x, y));
    EXPECT_EQ(prepared, each);
    if (cells.first <= 3) {
      EXPECT_GT(std::count(each.begin(), each.end(), 3), 0);  // the fourth mask shows
    }
  }
}

// A build that would check more points than the limit is refused with one warning, at once.
TEST_F(BuildTest, AMaskPastTheCheckLimitIsRefused) {
  WriteBmp(Dir.File("big.bmp"), 640, 480);
  std::string text = "<files> 1 " + Dir.File("big.bmp");
  for (int k = 0; k < 1000; ++k) text += "\n<action> a" + std::to_string(k) + " <f> 0 f 0 0";
  WriteFile(Dir.File("many.pyz"), text);
  const std::string out =
      MessagesOf([&] { EXPECT_FALSE(Walker->Build(Dir.File("many.pyz").c_str(), 1, 1, 4, 0)); });
  EXPECT_NE(out.find("1000 masks over 641 x 481 grid points need more than 134217728 checks"),
            std::string::npos)
      << out;
  EXPECT_EQ(Walker->Graph.Count(), 0);
  // Larger cells take it.
  EXPECT_TRUE(Walker->Build(Dir.File("many.pyz").c_str(), 4, 4, 4, 0));
  EXPECT_GT(Walker->Graph.Count(), 0);
}

}  // namespace
}  // namespace walktest
