#pragma once

namespace adv {

// Enters every built-in script type and global object of the engine into the script machine
// and plugs the game object in. Call before an interpreter loads; safe to call again.
void RegisterScriptTypes();

}  // namespace adv
