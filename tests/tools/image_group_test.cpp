/*
 * Tests the image group: a list of images that can be walked forwards and backwards, hit-tested,
 * moved as a whole and added to or taken from the scene. LineMark is a group that SetLine fills
 * with points along a line, and SetGradient gives those points grey levels. Items deleted
 * elsewhere leave the group on their own, and DeleteAll ends every item.
 */
#include "tools/image_group.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "scene/scene_fixture.h"

using namespace adv;
using namespace testscene;

namespace {

class ImageGroupTest : public SceneTest {};

// Walks the group from Rewind through HasNext and Next, collecting each item's top-left corner in
// order.
std::vector<std::pair<int, int>> Corners(ImageGroup& g) {
  std::vector<std::pair<int, int>> out;
  for (g.Rewind(); g.HasNext();) {
    Image* i = g.Next();
    out.emplace_back(i->GetPx(), i->GetPy());
  }
  return out;
}

TEST_F(ImageGroupTest, LinesStepAlongTheMajorAxisWithoutTheEndPoint) {
  struct Case {
    int X1, Y1, X2, Y2;
    std::vector<std::pair<int, int>> Points;
  } cases[] = {
      {0, 0, 3, 1, {{0, 0}, {1, 0}, {2, 0}}}, {0, 0, 0, 0, {{0, 0}}},
      {0, 0, 2, 2, {{0, 0}, {1, 1}}},  // a tie steps along y
      {3, 0, 0, 0, {{3, 0}, {2, 0}, {1, 0}}}, {0, 4, 1, 0, {{0, 4}, {0, 3}, {0, 2}, {0, 1}}},
  };
  for (const Case& c : cases) {
    LineMark line(1);
    // One point per step of the larger difference, without the end point: (0,0) to (3,1) gives
    // three points. A zero-length line still gives its start point.
    line.SetLine(c.X1, c.Y1, c.X2, c.Y2);
    EXPECT_EQ(Corners(line), c.Points) << c.X1 << "," << c.Y1 << " to " << c.X2 << "," << c.Y2;
  }
}

TEST_F(ImageGroupTest, GradientGivesGreyLevelsAlongTheLine) {
  LineMark line(2);
  line.SetLine(0, 0, 4, 0);
  line.SetGradient(0, 255);
  std::vector<int> greys;
  for (line.Rewind(); line.HasNext();) greys.push_back(static_cast<PointMark*>(line.Next())->Grey);
  // Each grey is from + (to - from) * i / 4, truncated: 255 / 4 = 63.75 gives 63, and 127.5 gives
  // 127. The width of 2 is the constructor's argument, not the span of x 0..3.
  EXPECT_EQ(greys, (std::vector<int>{0, 63, 127, 191}));
  EXPECT_EQ(line.GetW(), 2);

  LineMark empty(1);
  empty.SetGradient(10, 20);  // only stored
  EXPECT_EQ(empty.GreyFrom, 10);
  EXPECT_EQ(empty.GreyTo, 20);
}

TEST_F(ImageGroupTest, HitTestsReportTheItemOnTop) {
  auto below = Solid(10, 10, 0xFFFF0000);
  auto above = Solid(10, 10, 0xFF00FF00, 5, 5);
  ImageGroup g;
  g.Add(below.get());
  g.Add(above.get());
  // (7,7) lies in both squares, and the item added later is the one reported.
  EXPECT_TRUE(g.IsIn(7, 7, 1, 1));
  EXPECT_EQ(g.Hit.Get(), above.get());
  EXPECT_TRUE(g.IsIn(1, 1, 1, 1));
  EXPECT_EQ(g.Hit.Get(), below.get());
  EXPECT_FALSE(g.IsIn(30, 30, 1, 1));
  // A miss also clears Hit to null.
  EXPECT_EQ(g.Hit.Get(), nullptr);
}

TEST_F(ImageGroupTest, ListOperations) {
  auto a = Solid(1, 1, 0xFF000000), b = Solid(1, 1, 0xFF000000), c = Solid(1, 1, 0xFF000000);
  ImageGroup g;
  g.Add(a.get());
  g.Add(nullptr);
  g.Add(b.get());
  g.Insert(5, c.get());  // past the end: appended
  // The null that was added is not counted, so a, b and c make three.
  EXPECT_EQ(g.Count(), 3);
  EXPECT_EQ(g.IndexOf(c.get()), 2);
  g.Insert(-1, c.get());
  EXPECT_EQ(g.First(), c.get());
  // c stood at index 0 and at index 3, so only a and b remain.
  g.Remove(c.get());  // every occurrence
  EXPECT_EQ(g.Count(), 2);
  g.Insert(1, c.get());
  EXPECT_EQ(g.ItemAt(1), c.get());
  EXPECT_EQ(g.ItemAt(3), nullptr);
  // After Insert(1, c) the order is a, c, b.
  EXPECT_EQ(g.PopBack(), b.get());
  EXPECT_EQ(g.PopFront(), a.get());
  EXPECT_EQ(g.Last(), c.get());

  ImageGroup copy;
  copy.CopyFrom(g);
  EXPECT_EQ(copy.First(), c.get());
  g.Clear();
  EXPECT_TRUE(g.IsEmpty());
  EXPECT_EQ(g.PopFront(), nullptr);

  g.Add(a.get());
  g.Add(b.get());
  // Walking backward from RewindBack visits each item once.
  for (g.RewindBack(); g.HasPrevious();) g.Previous()->Move(1, 0);
  EXPECT_EQ(a->GetPx(), 1);
  EXPECT_EQ(b->GetPx(), 1);
}

TEST_F(ImageGroupTest, PlacingMovesEveryItem) {
  auto a = Solid(4, 4, 0xFF000000, 10, 10);
  auto b = Solid(4, 4, 0xFF000000, 20, 30);
  auto c = Solid(4, 4, 0xFF000000, 0, 0);
  ImageGroup g;
  g.Add(a.get());
  g.Add(b.get());
  g.Add(c.get());
  g.MoveTo(0, 0);  // keeps the arrangement
  // Every item is shifted by the offset that brings the first to the target, here (-10,-10), so b
  // moves from 20,30 to 10,20.
  EXPECT_EQ(Corners(g), (std::vector<std::pair<int, int>>{{0, 0}, {10, 20}, {-10, -10}}));
  g.MoveAfter(a.get(), 1, 1);
  // Only the items after a move by (1,1); a stays where it was.
  EXPECT_EQ(Corners(g), (std::vector<std::pair<int, int>>{{0, 0}, {11, 21}, {-9, -9}}));
  g.SetPos(5, 6);  // all to the same place
  EXPECT_EQ(Corners(g), (std::vector<std::pair<int, int>>{{5, 6}, {5, 6}, {5, 6}}));
  EXPECT_EQ(g.GetPx(), 5);
  EXPECT_EQ(g.GetW(), 4);
  g.SetZ(7);
  EXPECT_EQ(c->Z, 7);
  g.Hide();
  EXPECT_FALSE(a->IsVisible());
  g.Show();
  EXPECT_TRUE(b->IsVisible());

  g.AddAllToScene();
  EXPECT_EQ(gScene->ImageCount(), 3);
  g.RemoveAllFromScene();
  EXPECT_EQ(gScene->ImageCount(), 0);
}

TEST_F(ImageGroupTest, ItemsThatDieElsewhereDropOut) {
  ImageGroup g;
  auto* a = new Image();
  auto keep = Solid(2, 2, 0xFF000000);
  g.Add(a);
  g.Add(keep.get());
  RetireObject(a);
  // Retiring a drops it from the group without any call on the group.
  EXPECT_EQ(g.Count(), 1);
  EXPECT_EQ(g.First(), keep.get());
  EXPECT_FALSE(g.IsIn(100, 100, 0, 0));

  auto* b = new Image();
  g.Add(b);
  Weak<Image> watch(b);
  g.DeleteAll();
  EXPECT_FALSE(watch);
  EXPECT_TRUE(g.IsEmpty());
  // The unique_ptr must not free the object a second time.
  keep.release();  // ended by DeleteAll
}

}  // namespace
