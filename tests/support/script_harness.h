// Runs a script with standard output and standard error captured; a fatal script error (the
// ScriptError that would end the program) gives its status, so it is checked like a normal run.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

struct ScriptRun {
  std::string Out;
  std::string Err;  // standard error: where errors happened, warnings
  int Status = -1;  // the program's exit status: 0, or the ScriptError's
};

// Loads `source` as the script "scripts/test", runs its top-level code and plays the games it names
// (headless); status 0. `setup` runs after the interpreter exists and before loading; `after`
// runs after a successful load and play.
ScriptRun RunScript(const std::string& source, const std::function<void()>& setup = {},
                    const std::function<void()>& after = {});
