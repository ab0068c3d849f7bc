// Hashes that say whether two runs reached the same place: the screen's pixels, and the game
// state (every script object reachable from the globals with its values, and the scene's
// images with their place, picture and visibility).
#pragma once

#include <string>

namespace adv {

// 16 hex digits each.
std::string ScreenHash();
std::string StateHash();

}  // namespace adv
