// The running frames of the script machine: which code list runs, at which instruction. Error
// reports read them to say where a script failed (Interpreter::WherePosition), and an attached
// debugger shows them as its call stack (script/debug_hook.h).
//
// Contract with Execute:
//  - on entry it opens a RunFrameScope for its code list, which pushes the frame, and the
//    scope pops it on every way out (a return, or an exception thrown by a test seam);
//  - whenever an instruction can fail or call out, Frame.Pc is that instruction's index
//    (using Frame.Pc itself as the position counter is the simplest way to keep this);
//  - backward jumps call PollRun() (calls poll in Dispatch).
#pragma once

#include "core/log.h"

namespace adv {

struct CodeList;
class ScriptObject;

struct RunFrame {
  const CodeList* Code = nullptr;
  int Pc = 0;
  RunFrame* Caller = nullptr;
  // What the frame runs for (a debugger's call stack): the active object and where its locals
  // start.
  ScriptObject* Self = nullptr;
  int LocalsBase = 0;
};

// The innermost running frame, or null when no script code runs.
extern RunFrame* gTopRunFrame;

class RunFrameScope {
 public:
  explicit RunFrameScope(const CodeList* code) : Frame{code, 0, gTopRunFrame} {
    gTopRunFrame = &Frame;
  }
  ~RunFrameScope() { gTopRunFrame = Frame.Caller; }
  RunFrameScope(const RunFrameScope&) = delete;
  RunFrameScope& operator=(const RunFrameScope&) = delete;

  RunFrame Frame;
};

// Test and fuzz seam: the number of polls (backward jumps and method calls) a run may still
// make; -1 (production): no limit. When it runs out the run ends as a fatal script error
// ("step budget spent"), which a fatal hook can catch.
extern long long gRunBudget;

// Polled where a script can loop (backward jumps, method calls): ends the program on SIGINT or
// SIGTERM, and spends the test budget. One load and branch when nothing is pending.
void PollRunSlow();
inline void PollRun() {
  if (__builtin_expect(StopRequested() || gRunBudget >= 0, 0)) PollRunSlow();
}

// A jump from position `from` to `target`: backward jumps poll. Returns the target.
inline int JumpTarget(int target, int from) {
  if (target <= from) PollRun();
  return target;
}

}  // namespace adv
