// The walk graph: its table, edges, nearest vertex, copies and the grid builder.
#include "walk/walk_graph.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "walk/path_finder.h"
#include "walk/walk_test_support.h"

namespace adv {
namespace {

// Edges of a vertex as "to:weight" with one decimal, in list order.
std::string EdgesOf(const WalkGraph& g, int i) {
  std::string out;
  const Vertex* v = g.At(i);
  if (!v) return "<none>";
  char text[64];
  for (const Edge& e : v->Edges()) {
    EXPECT_EQ(e.From, i);
    std::snprintf(text, sizeof text, "%s%d:%.1f", out.empty() ? "" : " ", e.To,
                  static_cast<double>(e.Weight));
    out += text;
  }
  return out;
}

int EdgeCount(const WalkGraph& g) {
  int n = 0;
  for (int i = 0; i < g.Count(); ++i) {
    if (g.At(i)) n += static_cast<int>(g.At(i)->Edges().size());
  }
  return n;
}

// Five vertices on a line, x = 0, 10, ..., each joined to the next.
void MakeLine(WalkGraph& g, int n = 5) {
  for (int i = 0; i < n; ++i) g.Add(10 * i, 0);
  for (int i = 0; i + 1 < n; ++i) g.Connect(i, i + 1, 0.0f);
}

TEST(WalkGraph, AddFillsTheLowestEmptySlotAndRemoveTakesBackEdges) {
  WalkGraph g;
  MakeLine(g);
  g.Remove(3);
  EXPECT_EQ(g.Count(), 5);
  EXPECT_EQ(g.At(3), nullptr);
  EXPECT_EQ(g.Dist(3), -1.0f);
  // The neighbours lost their edges to 3; the others are untouched.
  EXPECT_EQ(EdgesOf(g, 2), "1:10.0");
  EXPECT_EQ(EdgesOf(g, 4), "");
  EXPECT_FALSE(g.HasEdge(2, 3));

  g.Remove(1);
  EXPECT_EQ(g.Add(7, 7)->Index(), 1);  // lowest empty slot first
  EXPECT_EQ(g.Add(8, 8)->Index(), 3);
  EXPECT_EQ(g.Add(9, 9)->Index(), 5);  // none empty: the table grows
  EXPECT_EQ(g.Count(), 6);
  EXPECT_EQ(g.At(1)->X, 7);
  EXPECT_EQ(EdgesOf(g, 1), "");  // a new vertex does not inherit the old one's edges

  g.Remove(-1);  // no such slots: nothing happens
  g.Remove(99);
  EXPECT_EQ(g.Count(), 6);
  EXPECT_EQ(g.At(-1), nullptr);
  EXPECT_EQ(g.At(6), nullptr);

  g.Clear();
  EXPECT_EQ(g.Count(), 0);
  EXPECT_EQ(g.Add(1, 1)->Index(), 0);
}

TEST(WalkGraph, AddEdgeJoinsOnlyPresentVerticesWithAUsableWeight) {
  struct Case {
    const char* what;
    int from, to;
    float weight;
    bool added;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const Case cases[] = {
      {"plain", 0, 2, 4.5f, true},
      {"to itself", 0, 0, 1.0f, true},
      {"infinite weight", 0, 2, inf, true},
      {"negative from", -1, 0, 1.0f, false},
      {"negative to", 0, -1, 1.0f, false},
      {"from past the table", 3, 0, 1.0f, false},
      {"to past the table", 0, 3, 1.0f, false},
      {"from an empty slot", 1, 0, 1.0f, false},
      {"to an empty slot", 0, 1, 1.0f, false},
      {"negative weight", 0, 2, -1.0f, false},
      {"NaN weight", 0, 2, nan, false},
  };
  for (const Case& c : cases) {
    WalkGraph g;
    g.Add(0, 0);
    g.Add(1, 1);
    g.Add(2, 2);
    g.Remove(1);
    EXPECT_EQ(g.AddEdge(c.from, c.to, c.weight), c.added) << c.what;
    EXPECT_EQ(EdgeCount(g), c.added ? 1 : 0) << c.what;
  }
  WalkGraph g;
  g.Add(0, 0);
  g.Add(1, 1);
  ASSERT_TRUE(g.AddEdge(0, 1, -0.0f));
  EXPECT_FALSE(std::signbit(g.At(0)->Edges()[0].Weight));
  // One direction only; HasEdge answers for either.
  EXPECT_EQ(EdgesOf(g, 1), "");
  EXPECT_TRUE(g.HasEdge(0, 1));
  EXPECT_TRUE(g.HasEdge(1, 0));
  g.RemoveEdges(1, 0);
  EXPECT_FALSE(g.HasEdge(0, 1));
}

TEST(WalkGraph, ConnectMakesBothDirectionsWithTheDepthAsAThirdCoordinate) {
  WalkGraph g;
  g.Add(0, 0, 0.0f);
  g.Add(30, 40, 0.5f);
  ASSERT_TRUE(g.Connect(0, 1, 100.0f));
  ASSERT_EQ(g.At(0)->Edges().size(), 1u);
  EXPECT_NEAR(g.At(0)->Edges()[0].Weight, 70.7107f, 1e-3f);
  EXPECT_EQ(g.At(1)->Edges()[0].Weight, g.At(0)->Edges()[0].Weight);
  EXPECT_EQ(g.At(1)->Edges()[0].To, 0);

  // Refused: joined already (either way), the same vertex, an empty or missing slot.
  g.Add(5, 5);
  g.Remove(2);
  EXPECT_FALSE(g.Connect(1, 0, 100.0f));
  EXPECT_FALSE(g.Connect(0, 0, 100.0f));
  EXPECT_FALSE(g.Connect(0, 2, 100.0f));
  EXPECT_FALSE(g.Connect(0, 3, 100.0f));
  EXPECT_FALSE(g.Connect(-1, 0, 100.0f));
  EXPECT_EQ(EdgeCount(g), 2);

  // Extreme depths and z sizes give a defined, never NaN, weight.
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    float za, zb, zSize, weight;
  };
  const Case cases[] = {
      {1.0f, 1.0f, inf, 5.0f},  // equal depths: no depth term, whatever the z size
      {0.0f, 1.0f, inf, inf},
      {-3e38f, 3e38f, 1.0f, inf},
      {0.0f, 1.0f, std::numeric_limits<float>::quiet_NaN(), inf},
      {0.0f, 0.5f, 0.0f, 5.0f},
  };
  for (const Case& c : cases) {
    WalkGraph h;
    h.Add(0, 0, c.za);
    h.Add(3, 4, c.zb);
    ASSERT_TRUE(h.Connect(0, 1, c.zSize));
    EXPECT_EQ(h.At(0)->Edges()[0].Weight, c.weight) << c.za << " " << c.zb << " " << c.zSize;
  }
  // Positions at the ends of the int range do not overflow.
  WalkGraph far;
  far.Add(INT_MIN, INT_MIN);
  far.Add(INT_MAX, INT_MAX);
  far.Connect(0, 1, 0.0f);
  EXPECT_NEAR(far.At(0)->Edges()[0].Weight, 4294967295.0f * std::sqrt(2.0f), 1e3f);
}

TEST(WalkGraph, NearestTakesTheLowestIndexOnTiesAndIgnoresEnabled) {
  WalkGraph g;
  EXPECT_EQ(g.Nearest(0, 0), -1);
  EXPECT_EQ(g.NearestDistance(0, 0), -1.0f);
  g.Add(10, 0);
  g.Add(-10, 0);
  g.Add(0, 10);
  EXPECT_EQ(g.Nearest(0, 0), 0);
  g.Remove(0);
  EXPECT_EQ(g.Nearest(0, 0), 1);
  g.At(1)->Enabled = false;
  EXPECT_EQ(g.Nearest(-9, 0), 1);
  EXPECT_EQ(g.NearestDistance(-7, 4), 5.0f);
  // Exact at the ends of the int range: |INT_MIN| is one more than INT_MAX.
  WalkGraph h;
  h.Add(INT_MIN, 0);
  h.Add(INT_MAX, 0);
  EXPECT_EQ(h.Nearest(0, 0), 1);
  EXPECT_EQ(h.Nearest(-1, 0), 0);  // a tie: the lower index
  EXPECT_EQ(h.Nearest(INT_MIN, INT_MIN), 0);
}

TEST(WalkGraph, CopyTakesPositionsEdgesAndDistancesButNotWalkState) {
  WalkGraph src;
  MakeLine(src, 4);
  src.Remove(2);
  PathFinder finder;
  ASSERT_TRUE(finder.ShortestFrom(src, 0));
  ASSERT_EQ(src.Prev(1), 0);
  src.At(1)->PathId = 7;
  src.At(1)->Z = -0.25f;
  src.At(1)->Enabled = false;
  src.At(1)->Excluded = true;
  src.At(1)->Step = 3;

  WalkGraph g;
  g.Add(99, 99);
  g.CopyFrom(src);
  ASSERT_EQ(g.Count(), 4);
  EXPECT_EQ(g.At(2), nullptr);
  const Vertex* v = g.At(1);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->Index(), 1);
  EXPECT_EQ(v->X, 10);
  EXPECT_EQ(v->PathId, 7);
  EXPECT_EQ(v->Z, -0.25f);
  EXPECT_FALSE(v->Enabled);
  EXPECT_FALSE(v->Excluded);
  EXPECT_EQ(v->Step, 0);
  EXPECT_EQ(g.Dist(1), 10.0f);
  EXPECT_EQ(g.Prev(1), -1);
  EXPECT_EQ(EdgesOf(g, 0), EdgesOf(src, 0));
  EXPECT_EQ(EdgesOf(g, 1), "0:10.0");
  // The copy is independent of its source.
  src.Remove(0);
  EXPECT_EQ(EdgesOf(g, 1), "0:10.0");
  // The copy's empty slot is reused by the next Add.
  EXPECT_EQ(g.Add(1, 1)->Index(), 2);

  g.CopyFrom(g);
  EXPECT_EQ(g.Count(), 4);
}

TEST(WalkGraph, TranslateMovesEveryVertexAndWraps) {
  WalkGraph g;
  MakeLine(g, 3);
  g.Remove(1);
  g.At(2)->X = INT_MAX;
  g.Translate(5, -3);
  EXPECT_EQ(g.At(0)->X, 5);
  EXPECT_EQ(g.At(0)->Y, -3);
  EXPECT_EQ(g.At(2)->X, INT_MIN + 4);
  EXPECT_EQ(g.At(1), nullptr);
}

// A fully opaque 100 x 60 mask at (0, 0).
int OpaqueImage(int x, int y) {
  return x >= 0 && x < 100 && y >= 0 && y < 60 ? 0 : -1;
}

TEST(WalkGraph, GridBuilderMakesColumnMajorVerticesAndEightNeighbourEdges) {
  WalkGraph g;
  std::vector<std::pair<int, int>> asked;
  ASSERT_TRUE(g.BuildGrid(100, 60, 50, 30, [&](int x, int y) {
    asked.emplace_back(x, y);
    return OpaqueImage(x, y);
  }));
  // 3 x 3 points, border points included, column by column.
  const std::vector<std::pair<int, int>> expected = {
      {0, 0}, {0, 30}, {0, 60}, {50, 0}, {50, 30}, {50, 60}, {100, 0}, {100, 30}, {100, 60}};
  EXPECT_EQ(asked, expected);
  ASSERT_EQ(g.Count(), 4);
  const int xy[4][2] = {{0, 0}, {0, 30}, {50, 0}, {50, 30}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(g.At(i)->X, xy[i][0]);
    EXPECT_EQ(g.At(i)->Y, xy[i][1]);
    EXPECT_EQ(g.At(i)->Z, 0.0f);
  }
  // Neighbour order: up-left, up, up-right, left, right, down-left, down, down-right.
  EXPECT_EQ(EdgesOf(g, 0), "2:50.0 1:30.0 3:58.3");
  EXPECT_EQ(EdgesOf(g, 1), "0:30.0 2:58.3 3:50.0");
  EXPECT_EQ(EdgesOf(g, 2), "0:50.0 1:58.3 3:30.0");
  EXPECT_EQ(EdgesOf(g, 3), "0:58.3 2:30.0 1:50.0");
  EXPECT_NEAR(g.At(0)->Edges()[2].Weight, 58.3095f, 1e-3f);

  // The mask's answer is the path id.
  ASSERT_TRUE(g.BuildGrid(20, 0, 10, 10, [](int x, int) { return x == 10 ? -1 : x / 10; }));
  ASSERT_EQ(g.Count(), 2);
  EXPECT_EQ(g.At(0)->PathId, 0);
  EXPECT_EQ(g.At(1)->PathId, 2);
  EXPECT_EQ(EdgeCount(g), 0);  // not neighbours: the cell between them is not walkable
}

TEST(WalkGraph, GridBuilderRefusesBadSizesWithAnEmptyGraph) {
  struct Case {
    int w, h, cellW, cellH;
  };
  const Case cases[] = {{100, 60, 0, 10},
                        {100, 60, 10, -1},
                        {-1, 60, 10, 10},
                        {100, -5, 10, 10},
                        {INT_MAX, INT_MAX, 1, 1}};
  for (const Case& c : cases) {
    WalkGraph g;
    g.Add(1, 1);
    int calls = 0;
    std::string messages = walktest::MessagesOf([&] {
      EXPECT_FALSE(g.BuildGrid(c.w, c.h, c.cellW, c.cellH, [&](int, int) { return ++calls, 0; }));
    });
    EXPECT_EQ(g.Count(), 0);
    EXPECT_EQ(calls, 0);
    if (c.w == INT_MAX) {
      EXPECT_NE(messages.find("over the limit"), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace adv
