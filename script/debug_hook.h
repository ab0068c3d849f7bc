// What a debugger attached to the script machine sees (the debug adapter, devtools/). The
// machine only calls out: it runs an instruction at a time through the hook while
// gDebugActive is set, and reports a script error before the run unwinds. While the flag is
// clear the machine pays one flag test where a code list starts, after a call returns and on
// the polls of backward jumps.
#pragma once

#include <atomic>

namespace adv {

class Interpreter;
struct CodeList;

class DebugHook {
 public:
  virtual ~DebugHook() = default;
  // Before the operation that runs instructions [first, end) of `code` (end == first for the
  // end of the list). The running frames (script/run_frames.h) stand; the hook may wait here.
  virtual void BeforeInstruction(Interpreter& machine, const CodeList& code, int first,
                                 int end) = 0;
  // A script error's message is written and its frames still stand; the run unwinds and the
  // program ends when this returns.
  virtual void OnScriptError(Interpreter& machine) = 0;
};

// The attached debugger, or null.
extern DebugHook* gDebugHook;
// Set while the hook wants to see every instruction (breakpoints, a step or a pause pending).
// Another thread may set it; the machine reads it without ordering.
extern std::atomic<bool> gDebugActive;
inline bool DebugWanted() {
  return gDebugActive.load(std::memory_order_relaxed);
}

}  // namespace adv
