// The shortest-way search and the choice of a walk's ends.
#include "walk/path_finder.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <vector>

namespace adv {
namespace {

using Way = std::vector<int>;

// A graph of vertices at the given x positions (y 0), joined by two-way edges of given weights.
struct Link {
  int a, b;
  float w;
};
void Make(WalkGraph& g, int n, const std::vector<Link>& links) {
  for (int i = 0; i < n; ++i) g.Add(10 * i, 0);
  for (const Link& l : links) {
    ASSERT_TRUE(g.AddEdge(l.a, l.b, l.w));
    ASSERT_TRUE(g.AddEdge(l.b, l.a, l.w));
  }
}

TEST(PathFinder, FindsTheShortestWayAndItsLength) {
  // 0 -1- 1 -1- 2 -1- 3, and a long direct edge 0 - 3; 2 is first offered 10 via 4.
  WalkGraph g;
  Make(g, 5, {{0, 1, 1}, {1, 2, 1}, {2, 3, 1}, {0, 3, 5}, {3, 4, 0.5f}, {4, 2, 10}});
  PathFinder f;
  ASSERT_TRUE(f.FindWay(g, 0, 4));
  EXPECT_EQ(f.Way(), (Way{0, 1, 2, 3, 4}));
  EXPECT_EQ(g.Dist(0), 3.5f);
  // Every vertex knows its distance to the goal and its next step there.
  EXPECT_EQ(g.Dist(4), 0.0f);
  EXPECT_EQ(g.Prev(4), -1);
  EXPECT_EQ(g.Dist(3), 0.5f);
  EXPECT_EQ(g.Prev(3), 4);
  EXPECT_EQ(g.Dist(2), 1.5f);
  EXPECT_EQ(g.Prev(2), 3);  // lowered from 10 (via 4) after it was first offered

  ASSERT_TRUE(f.FindWay(g, 4, 0));  // the other way round
  EXPECT_EQ(f.Way(), (Way{4, 3, 2, 1, 0}));
}

TEST(PathFinder, DefinedResultsAtTheEdges) {
  WalkGraph g;
  Make(g, 4, {{0, 1, 2}});  // 2 and 3 are alone; 3 is removed below
  g.Remove(3);
  PathFinder f;
  struct Case {
    const char* what;
    int start, goal;
    bool found;
    Way way;
  };
  const Case cases[] = {
      {"goal is the start", 1, 1, true, {1}},
      {"goal without edges, even at the start", 2, 2, false, {}},
      {"goal cannot be reached", 2, 0, false, {}},
      {"goal without edges", 0, 2, false, {}},
      {"goal is an empty slot", 0, 3, false, {}},
      {"start is an empty slot", 3, 0, false, {}},
      {"outside the table", 0, 9, false, {}},
      {"negative", -1, 0, false, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(f.FindWay(g, c.start, c.goal), c.found) << c.what;
    EXPECT_EQ(f.Way(), c.way) << c.what;
    if (!c.found && g.At(c.start)) {
      EXPECT_EQ(g.Dist(c.start), -1.0f) << c.what;
    }
  }
  // A failed search leaves every distance unset, the origin's too.
  EXPECT_FALSE(f.ShortestFrom(g, 2));
  for (int i = 0; i < g.Count(); ++i) {
    EXPECT_EQ(g.Dist(i), -1.0f);
    EXPECT_EQ(g.Prev(i), -1);
  }
  WalkGraph one;
  one.Add(0, 0);
  EXPECT_FALSE(f.FindWay(one, 0, 0));
  WalkGraph none;
  EXPECT_FALSE(f.FindWay(none, 0, 0));
}

TEST(PathFinder, DisabledVerticesAreWalkedAround) {
  // Two ways from 0 to 3: through 1 (short) and through 2 (long).
  WalkGraph g;
  Make(g, 4, {{0, 1, 1}, {1, 3, 1}, {0, 2, 5}, {2, 3, 5}});
  PathFinder f;
  g.At(1)->Enabled = false;
  ASSERT_TRUE(f.FindWay(g, 0, 3));
  EXPECT_EQ(f.Way(), (Way{0, 2, 3}));
  EXPECT_EQ(g.Dist(1), -1.0f);
  g.At(2)->Enabled = false;
  EXPECT_FALSE(f.FindWay(g, 0, 3));
  // The goal itself is not tested; a disabled start is never reached.
  g.At(1)->Enabled = true;
  g.At(3)->Enabled = false;
  EXPECT_TRUE(f.FindWay(g, 0, 3));
  g.At(0)->Enabled = false;
  EXPECT_FALSE(f.FindWay(g, 0, 3));
  // Excluded plays no part in the search.
  g.At(0)->Enabled = true;
  g.At(1)->Excluded = true;
  ASSERT_TRUE(f.FindWay(g, 0, 3));
  EXPECT_EQ(f.Way(), (Way{0, 1, 3}));
}

TEST(PathFinder, EqualWaysAreSettledByIndex) {
  // A square 0-1-3 / 0-2-3 with equal sides: 3's way to 0 goes through the lower index, 1.
  WalkGraph g;
  Make(g, 4, {{0, 2, 1}, {0, 1, 1}, {2, 3, 1}, {1, 3, 1}});
  PathFinder f;
  ASSERT_TRUE(f.FindWay(g, 3, 0));
  EXPECT_EQ(f.Way(), (Way{3, 1, 0}));
  // The same with the edges listed the other way round.
  WalkGraph h;
  Make(h, 4, {{1, 3, 1}, {2, 3, 1}, {0, 1, 1}, {0, 2, 1}});
  ASSERT_TRUE(f.FindWay(h, 3, 0));
  EXPECT_EQ(f.Way(), (Way{3, 1, 0}));
}

TEST(PathFinder, ADeadEndDoesNotStopTheSearch) {
  // 0 -> 2 is one-way and 2 has no edges of its own; 3 lies beyond 1.
  WalkGraph g;
  Make(g, 4, {{0, 1, 5}, {1, 3, 1}});
  ASSERT_TRUE(g.AddEdge(0, 2, 1));
  PathFinder f;
  ASSERT_TRUE(f.ShortestFrom(g, 0));
  EXPECT_EQ(g.Dist(2), 1.0f);
  EXPECT_EQ(g.Dist(3), 6.0f);
}

TEST(PathFinder, FollowsChangesOfTheGraphBetweenSearches) {
  WalkGraph g;
  Make(g, 4, {{0, 1, 1}, {1, 2, 1}, {2, 3, 1}});
  WalkGraph other;
  Make(other, 2, {{0, 1, 7}});
  PathFinder f;
  ASSERT_TRUE(f.FindWay(g, 0, 3));
  EXPECT_EQ(f.Way(), (Way{0, 1, 2, 3}));

  ASSERT_TRUE(g.AddEdge(0, 3, 1));  // a shortcut
  ASSERT_TRUE(g.AddEdge(3, 0, 1));
  ASSERT_TRUE(f.FindWay(g, 0, 3));
  EXPECT_EQ(f.Way(), (Way{0, 3}));

  ASSERT_TRUE(f.FindWay(other, 1, 0));  // the same finder on another graph
  EXPECT_EQ(other.Dist(1), 7.0f);

  g.RemoveEdges(0, 3);
  g.Remove(1);
  EXPECT_FALSE(f.FindWay(g, 0, 3));
  g.Add(10, 0);  // back into slot 1, without edges
  g.Connect(0, 1, 0.0f);
  g.Connect(1, 2, 0.0f);
  ASSERT_TRUE(f.FindWay(g, 0, 3));
  EXPECT_EQ(f.Way(), (Way{0, 1, 2, 3}));
  g.Add(40, 0);  // a new slot at the end
  g.Connect(3, 4, 0.0f);
  ASSERT_TRUE(f.FindWay(g, 0, 4));
  EXPECT_EQ(f.Way(), (Way{0, 1, 2, 3, 4}));

  WalkGraph copy;
  copy.CopyFrom(g);
  ASSERT_TRUE(f.FindWay(copy, 4, 0));
  EXPECT_EQ(f.Way(), (Way{4, 3, 2, 1, 0}));
  copy.Clear();
  EXPECT_FALSE(f.FindWay(copy, 4, 0));
}

TEST(PathFinder, InfiniteWeightsStillOrderTheWays) {
  const float inf = std::numeric_limits<float>::infinity();
  WalkGraph g;
  Make(g, 3, {{0, 1, inf}, {1, 2, 1}});
  PathFinder f;
  ASSERT_TRUE(f.FindWay(g, 2, 0));
  EXPECT_EQ(f.Way(), (Way{2, 1, 0}));
  EXPECT_EQ(g.Dist(2), inf);
}

// Distances by Bellman-Ford over the same edges, with small integer weights so that every
// sum is exact whatever its order.
std::vector<float> Reference(const WalkGraph& g, int origin) {
  const int n = g.Count();
  std::vector<float> d(static_cast<size_t>(n), -1.0f);
  d[static_cast<size_t>(origin)] = 0.0f;
  for (bool changed = true; changed;) {
    changed = false;
    for (int v = 0; v < n; ++v) {
      if (!g.At(v) || d[static_cast<size_t>(v)] < 0) continue;
      for (const Edge& e : g.At(v)->Edges()) {
        if (!g.At(e.To) || !g.At(e.To)->Enabled || e.To == origin) continue;
        float nd = d[static_cast<size_t>(v)] + e.Weight;
        float& dw = d[static_cast<size_t>(e.To)];
        if (dw < 0 || nd < dw) {
          dw = nd;
          changed = true;
        }
      }
    }
  }
  return d;
}

TEST(PathFinder, AgreesWithBellmanFordOnRandomGraphs) {
  std::mt19937 rng(1234);
  PathFinder f;  // one finder for every graph, as a path object keeps it
  for (int round = 0; round < 300; ++round) {
    WalkGraph g;
    const int n = 2 + static_cast<int>(rng() % 40);
    for (int i = 0; i < n; ++i) g.Add(static_cast<int>(rng() % 100), static_cast<int>(rng() % 100));
    const int links = static_cast<int>(rng() % (3 * n));
    for (int k = 0; k < links; ++k) {
      int a = static_cast<int>(rng() % n);
      int b = static_cast<int>(rng() % n);
      float w = static_cast<float>(1 + rng() % 9);
      g.AddEdge(a, b, w);
      if (rng() % 4) g.AddEdge(b, a, w);  // mostly two-way, some one-way
    }
    for (int i = 0; i < n; ++i) {
      if (rng() % 8 == 0) g.At(i)->Enabled = false;
    }
    if (rng() % 3 == 0) g.Remove(static_cast<int>(rng() % n));
    const int origin = static_cast<int>(rng() % n);
    const bool started = f.ShortestFrom(g, origin);
    ASSERT_EQ(started, g.At(origin) && !g.At(origin)->Edges().empty()) << round;
    if (!started) continue;
    const std::vector<float> want = Reference(g, origin);
    for (int w = 0; w < n; ++w) {
      ASSERT_EQ(g.Dist(w), want[static_cast<size_t>(w)]) << "round " << round << " vertex " << w;
      if (w == origin || g.Dist(w) < 0) {
        EXPECT_EQ(g.Prev(w), -1);
        continue;
      }
      // Prev is the settled neighbour that first offered the final distance: of those that
      // offer it, the one with the smallest (distance, index).
      int expected = -1;
      for (int v = 0; v < n; ++v) {
        if (!g.At(v) || g.Dist(v) < 0) continue;
        for (const Edge& e : g.At(v)->Edges()) {
          if (e.To != w || g.Dist(v) + e.Weight != g.Dist(w)) continue;
          if (expected < 0 || g.Dist(v) < g.Dist(expected)) expected = v;
        }
      }
      ASSERT_EQ(g.Prev(w), expected) << "round " << round << " vertex " << w;
    }
  }
}

TEST(ChooseEnds, PicksTheNearestEnabledVerticesWithTiesToTheLowestIndex) {
  WalkGraph g;
  g.Add(0, 0);    // 0
  g.Add(20, 0);   // 1
  g.Add(0, 20);   // 2
  g.Add(100, 0);  // 3
  // The character at (10, 0) is as near to 0 as to 1: 0 starts. The point (100, 0) is 3.
  WayEnds e = ChooseEnds(g, 10, 0, 100, 0, 0, 0, EndsFor::kWalk);
  EXPECT_EQ(e.From, 0);
  EXPECT_EQ(e.To, 3);
  // The graph's offset moves every vertex on the screen.
  e = ChooseEnds(g, 10, 50, 10, 70, 10, 50, EndsFor::kWalk);
  EXPECT_EQ(e.From, 0);
  EXPECT_EQ(e.To, 2);
  g.At(0)->Enabled = false;
  e = ChooseEnds(g, 0, 0, 0, 0, 0, 0, EndsFor::kWalk);
  EXPECT_EQ(e.From, 1);  // 1 and 2 tie
  EXPECT_EQ(e.To, 1);

  // Excluded: passed over as goal once and cleared by a walk; still a start.
  g.At(0)->Enabled = true;
  g.At(3)->Excluded = true;
  e = ChooseEnds(g, 100, 0, 100, 0, 0, 0, EndsFor::kQuery);  // not a walk: neither read nor cleared
  EXPECT_EQ(e.To, 3);
  EXPECT_TRUE(g.At(3)->Excluded);
  e = ChooseEnds(g, 100, 0, 100, 0, 0, 0, EndsFor::kWalk);
  EXPECT_EQ(e.From, 3);
  EXPECT_EQ(e.To, 1);
  EXPECT_FALSE(g.At(3)->Excluded);
  e = ChooseEnds(g, 100, 0, 100, 0, 0, 0, EndsFor::kWalk);
  EXPECT_EQ(e.To, 3);

  WalkGraph none;
  EXPECT_FALSE(ChooseEnds(none, 0, 0, 0, 0, 0, 0, EndsFor::kWalk).Found());
  none.Add(1, 1)->Enabled = false;
  EXPECT_FALSE(ChooseEnds(none, 0, 0, 0, 0, 0, 0, EndsFor::kWalk).Found());
}

}  // namespace
}  // namespace adv
