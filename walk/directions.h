// The eight compass directions a walking character faces, by their two-letter names:
// "uu" up, "ru" right-up, "rr" right, "rd" right-down, "dd" down, "ld" left-down, "ll" left,
// "lu" left-up (screen y grows downwards). Numbered clockwise from "uu" 0 to "lu" 7 for
// turning. A character's walking and standing actions are named by a prefix followed by the
// direction ("gorr", "standll"), so the direction it faces is the last two characters of its
// current action's name.
#pragma once

#include <cstdint>
#include <string_view>

namespace adv {

class Vertex;

// Move types: all eight directions, or only left and right.
constexpr int kMoveEightWays = 0;
constexpr int kMoveLeftRight = 1;

// The name of direction number n (taken modulo 8).
const char* DirectionName(int n);
// The number of a direction name, 0 to 7; any text that is not one of the first seven names
// counts as "lu" (7).
int DirectionNumber(std::string_view name);

// The direction of a move by (dx, dy). Left-right only: "rr" when dx > 0, else "ll". Otherwise
// the ratio |dy / dx| decides: below tan(22.5 deg) a horizontal direction, above tan(67.5 deg) a
// vertical one, between the two a diagonal; dx 0 is "dd" for dy > 0, else "uu".
const char* DirectionOf(int64_t dx, int64_t dy, int moveType);

// The direction of the segment from a to b in graph coordinates. The depth difference, scaled
// by zFactor, stands for the vertical move when it is the larger of the two: walking into the
// distance looks like walking up.
const char* SegmentDirection(const Vertex& a, const Vertex& b, int moveType, float zFactor);

// One step of a turn from `current` towards `wanted`: the neighbour of `current` on the shorter
// way round. For the opposite direction the random source picks the way: its lowest bit turns
// the upper half ("uu" to "dd") clockwise when set, the lower half counter-clockwise.
const char* NextDirection(std::string_view current, std::string_view wanted);

// The random source of NextDirection (std::rand by default); null restores the default.
using DirectionRandomFn = int (*)();
void SetDirectionRandom(DirectionRandomFn fn);

}  // namespace adv
