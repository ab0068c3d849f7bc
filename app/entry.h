#pragma once

namespace adv {

// The program entry: an optional first argument names the game folder to change into; then
// the configuration is read and the games and tools run one after another.
int EngineMain(int argc, char** argv);

}  // namespace adv
