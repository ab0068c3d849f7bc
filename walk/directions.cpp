/*
 * Maps moves to the eight direction names and turns a facing one step at a time. DirectionOf sorts
 * a move into a direction by its slope. SegmentDirection gives it graph coordinates, with a scaled
 * depth term. NextDirection turns names into numbers with DirectionNumber, picks a neighbour, and
 * names it with DirectionName; a random source that can be replaced decides half turns.
 */
#include "walk/directions.h"

#include <cmath>
#include <cstdlib>

#include "core/random.h"
#include "walk/walk_graph.h"

namespace adv {

namespace {

constexpr const char* kNames[8] = {"uu", "ru", "rr", "rd", "dd", "ld", "ll", "lu"};

// tan(22.5 deg) and tan(67.5 deg), compared with the ratio itself.
constexpr float kFlat = 0.3926991f;
constexpr float kSteep = 1.1780972f;

int DefaultRandom() {
  return RandomInt();
}

DirectionRandomFn Random = DefaultRandom;

}  // namespace

const char* DirectionName(int n) {
  // The double modulo also maps negative n: -1 gives (-1 % 8 + 8) % 8 = 7, "lu".
  return kNames[((n % 8) + 8) % 8];
}

int DirectionNumber(std::string_view name) {
  // Only the first seven names are compared, so "lu" and any other text both fall through to 7.
  for (int i = 0; i < 7; ++i) {
    if (name == kNames[i]) return i;
  }
  return 7;
}

const char* DirectionOf(int64_t dx, int64_t dy, int moveType) {
  if (moveType == kMoveLeftRight) return dx > 0 ? "rr" : "ll";
  if (dx == 0) return dy > 0 ? "dd" : "uu";
  // dx is nonzero here, so the ratio is finite. For example, dx 4 and dy -3 give 0.75, which lies
  // between the two limits; with dx > 0 and dy < 0 the result is "ru".
  const float r = std::fabs(static_cast<float>(dy) / static_cast<float>(dx));
  if (r < kFlat) return dx > 0 ? "rr" : "ll";
  if (r > kSteep) return dy > 0 ? "dd" : "uu";
  if (dx > 0) return dy > 0 ? "rd" : "ru";
  return dy > 0 ? "ld" : "lu";
}

const char* SegmentDirection(const Vertex& a, const Vertex& b, int moveType, float zFactor) {
  const int64_t dx = static_cast<int64_t>(b.X) - a.X;
  int64_t dy = static_cast<int64_t>(b.Y) - a.Y;
  // Truncated towards zero; a product beyond the int64 range (or not a number) saturates.
  const double depth = (static_cast<double>(b.Z) - a.Z) * zFactor;
  int64_t dz = 0;
  if (depth >= 9.0e18)
    dz = INT64_C(9000000000000000000);
  else if (depth <= -9.0e18)
    dz = -INT64_C(9000000000000000000);
  else if (depth == depth)
    dz = static_cast<int64_t>(depth);
  // Depth replaces dy only when its magnitude is strictly larger. For example, dy 2 and dz -5 make
  // dy -5, so the move reads as up.
  if ((dz < 0 ? -dz : dz) > (dy < 0 ? -dy : dy)) dy = dz;
  return DirectionOf(dx, dy, moveType);
}

const char* NextDirection(std::string_view current, std::string_view wanted) {
  const int c = DirectionNumber(current);
  const int w = DirectionNumber(wanted);
  // d is the clockwise distance from c to w, 0 to 7. d 0 to 3 steps clockwise (d 0 still moves one
  // step), and 5 to 7 steps counter-clockwise.
  const int d = ((w - c) % 8 + 8) % 8;
  bool clockwise = d <= 3;
  if (d == 4) {
    const bool odd = (Random() & 1) != 0;
    clockwise = c <= 4 ? odd : !odd;
  }
  // c + 7 is c - 1 modulo 8, kept non-negative for DirectionName.
  return DirectionName(clockwise ? c + 1 : c + 7);
}

void SetDirectionRandom(DirectionRandomFn fn) {
  Random = fn ? fn : DefaultRandom;
}

}  // namespace adv
