// Runs a script in a child process with standard output captured, so that fatal script errors
// (which end the process with status 1) can be checked like normal runs.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

struct ScriptRun {
  std::string Out;
  std::string Err;  // standard error: where errors happened, warnings
  int Status = -1;  // exit status, or -signal when the child was killed
};

// Loads `source` as the script "scripts/test", runs its top-level code and plays the games it names
// (headless), then exits 0. `setup` runs in the child after the interpreter exists and before
// loading; `after` runs after a successful load and play.
ScriptRun RunScript(const std::string& source, const std::function<void()>& setup = {},
                    const std::function<void()>& after = {});
