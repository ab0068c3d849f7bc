#pragma once

namespace adv {

// The program entry: an optional first argument names the game folder to change into; then
// the configuration is read and the games and tools run one after another.
int EngineMain(int argc, char** argv);

// The same program for a host that owns the loop and calls it once a frame (a browser's frame
// callback). BeginEngine parses the options and sets up; false when the program ends there,
// with its exit status. StepEngine plays one frame; false once the program has ended (every
// game over, or a script error), everything torn down and `status` set.
bool BeginEngine(int argc, char** argv, int& status);
bool StepEngine(int& status);

}  // namespace adv
