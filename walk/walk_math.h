// Arithmetic shared by the walk graph and the path finder, defined for every int and float.
#pragma once

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>

#include "core/wrap.h"

namespace adv {

// Squared distances between int points are compared exactly: a difference of two sums of
// ints needs 34 bits, its square 68.
using SquaredLength = unsigned __int128;

inline SquaredLength SquaredDistance(int64_t dx, int64_t dy) {
  uint64_t ax = dx < 0 ? static_cast<uint64_t>(-dx) : static_cast<uint64_t>(dx);
  uint64_t ay = dy < 0 ? static_cast<uint64_t>(-dy) : static_cast<uint64_t>(dy);
  return static_cast<SquaredLength>(ax) * ax + static_cast<SquaredLength>(ay) * ay;
}

// Length of the connection between (xa, ya, za) and (xb, yb, zb), with depth counted as
// zSize pixels per unit: sqrt(dx^2 + dy^2 + dz^2). Computed in double; a length beyond the
// float range, or one that is not a number (a NaN depth or z size), is +infinity.
inline float ConnectionWeight(int xa, int ya, float za, int xb, int yb, float zb, float zSize) {
  double dx = static_cast<double>(static_cast<int64_t>(xa) - xb);
  double dy = static_cast<double>(static_cast<int64_t>(ya) - yb);
  double depth = static_cast<double>(za) - static_cast<double>(zb);
  double dz = depth == 0.0 ? 0.0 : depth * static_cast<double>(zSize);
  double w = std::sqrt(dx * dx + dy * dy + dz * dz);
  if (!(w <= static_cast<double>(FLT_MAX))) return std::numeric_limits<float>::infinity();
  return static_cast<float>(w);
}

}  // namespace adv
