// The built-in object "gameapi".
#pragma once

namespace adv {

// Enters "gameapi" among the interpreter's built-in globals. Register it before the others.
void RegisterGameApiGlobal();

}  // namespace adv
