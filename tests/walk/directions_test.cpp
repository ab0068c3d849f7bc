// Compass directions: the direction of a move, of a segment with depth, and the turning order.
#include "walk/directions.h"

#include <gtest/gtest.h>

#include <string>

#include "walk/walk_graph.h"

namespace adv {
namespace {

TEST(Directions, OfAMove) {
  struct Case {
    int64_t dx, dy;
    int moveType;
    const char* want;
  };
  const Case cases[] = {
      {10, 3, kMoveEightWays, "rr"},    // ratio 0.3, below tan 22.5 deg
      {10, 4, kMoveEightWays, "rd"},    // 0.4, just above it
      {10, 12, kMoveEightWays, "dd"},   // 1.2, above tan 67.5 deg
      {10, 11, kMoveEightWays, "rd"},   // 1.1, below it
      {-10, -4, kMoveEightWays, "lu"},  //
      {-10, 4, kMoveEightWays, "ld"},   //
      {10, -4, kMoveEightWays, "ru"},   //
      {-10, 3, kMoveEightWays, "ll"},   //
      {3, -10, kMoveEightWays, "uu"},   //
      {0, 0, kMoveEightWays, "uu"},     // no move at all faces up
      {0, 5, kMoveEightWays, "dd"},     //
      {0, -5, kMoveEightWays, "uu"},    //
      {0, 5, kMoveLeftRight, "ll"},     // left-right only: not right is left
      {1, -90, kMoveLeftRight, "rr"},   //
      {0, 5, 7, "dd"},                  // any other move type has eight ways
      {INT64_C(1) << 40, -(INT64_C(1) << 40), kMoveEightWays, "ru"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.dx) + ", " + std::to_string(c.dy));
    EXPECT_STREQ(DirectionOf(c.dx, c.dy, c.moveType), c.want);
  }
}

TEST(Directions, NumbersAndNames) {
  const char* names[] = {"uu", "ru", "rr", "rd", "dd", "ld", "ll", "lu"};
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(DirectionNumber(names[i]), i);
    EXPECT_STREQ(DirectionName(i), names[i]);
  }
  EXPECT_EQ(DirectionNumber("xx"), 7);
  EXPECT_EQ(DirectionNumber(""), 7);
  EXPECT_EQ(DirectionNumber("rrr"), 7);
  EXPECT_STREQ(DirectionName(-1), "lu");
  EXPECT_STREQ(DirectionName(9), "ru");
}

int gRandom = 0;
int FixedRandom() {
  return gRandom;
}

TEST(Directions, TurningTakesTheShorterWayRound) {
  struct Case {
    const char* current;
    const char* wanted;
    int random;  // lowest bit used for opposite directions only
    const char* want;
  };
  const Case cases[] = {
      {"uu", "rd", 0, "ru"},
      {"uu", "ld", 0, "lu"},
      {"uu", "ru", 0, "ru"},
      {"rr", "uu", 0, "ru"},
      {"lu", "ru", 0, "uu"},
      {"uu", "lu", 0, "lu"},
      {"xx", "uu", 0, "uu"},  // an unknown name counts as "lu"
      {"uu", "uu", 0, "ru"},  // no way round at all: one clockwise step
      // Opposite: the upper half turns clockwise on an odd value, the lower half the other way.
      {"uu", "dd", 1, "ru"},
      {"uu", "dd", 2, "lu"},
      {"dd", "uu", 1, "ld"},
      {"dd", "uu", 0, "rd"},
      {"ll", "rr", 1, "ld"},
      {"ll", "rr", 0, "lu"},
      {"lu", "rd", 3, "ll"},
      {"lu", "rd", 4, "uu"},
  };
  SetDirectionRandom(FixedRandom);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.current) + " -> " + c.wanted);
    gRandom = c.random;
    EXPECT_STREQ(NextDirection(c.current, c.wanted), c.want);
  }
  SetDirectionRandom(nullptr);
}

TEST(Directions, OfASegmentWithDepth) {
  WalkGraph g;
  Vertex* a = g.Add(0, 0, 0.0f);
  Vertex* flat = g.Add(100, 10, 0.0f);
  Vertex* deep = g.Add(100, 10, -0.5f);
  Vertex* near = g.Add(0, -10, 0.25f);
  struct Case {
    const Vertex* from;
    const Vertex* to;
    float zFactor;
    const char* want;
  };
  const Case cases[] = {
      {a, flat, 0.0f, "rr"},      {a, deep, 0.0f, "rr"},  // depth not counted
      {a, deep, 100.0f, "ru"},     // dz -50 is larger than dy 10: 50 / 100 is a diagonal
      {a, deep, 15.0f, "rr"},      // dz -7 (truncated) is smaller than dy 10
      {a, near, 100.0f, "dd"},     // dz 25 replaces dy -10
      {a, near, 1.0e30f, "dd"},    // saturates, still down
      {flat, deep, 100.0f, "uu"},  // no dx: only depth
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zFactor);
    EXPECT_STREQ(SegmentDirection(*c.from, *c.to, kMoveEightWays, c.zFactor), c.want);
  }
  EXPECT_STREQ(SegmentDirection(*a, *deep, kMoveLeftRight, 100.0f), "rr");
}

}  // namespace
}  // namespace adv
