// Where things happened: every load and run-time error names its line on standard error,
// warnings name theirs, and the faults of bad input end in defined errors.
#include <gtest/gtest.h>

#include <string>

#include "core/log.h"
#include "core/string.h"
#include "script/run_frames.h"
#include "support/script_harness.h"

using namespace adv;

namespace {

struct Case {
  const char* Name;
  std::string Source;
  std::string Out;  // standard output, exactly what it would hold without these reports
  std::string Err;  // standard error
  int Status;
};

void RunCases(std::initializer_list<Case> cases, const std::function<void()>& setup = {}) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    ScriptRun r = RunScript(c.Source, setup);
    EXPECT_EQ(r.Out, c.Out);
    EXPECT_EQ(r.Err, c.Err);
    EXPECT_EQ(r.Status, c.Status);
  }
}

const char* kWorkerGame =
    "push \"g\"\n"            // 1
    "call gameapi, play\n"    // 2
    "class worker\n"          // 3
    "method init\n"           // 4
    "end method\n"            // 5
    "method work\n"           // 6
    "  pop $a   ; nothing\n"  // 7
    "end method\n"            // 8
    "end class\n"             // 9
    "game g\n"                // 10
    "method init\n"           // 11
    "  new worker, w\n"       // 12
    "  call w, work\n"        // 13
    "end method\n"            // 14
    "end game\n";             // 15

}  // namespace

TEST(ScriptWhere, RunTimeErrorsNameTheirLine) {
  RunCases({
      {"top-level code", "new int, x\ndiv x, 0\n", "\ndivision by 0",
       "scripts/test:2: div x, 0\n"
       "scripts/test:2: in game none, class global, object global, method init\n",
       1},
      {"a method of an object inside a game", kWorkerGame,
       "\ngame : g\nclass : w\nmethod: work\ngame : g\nclass : w\nmethod: work within work\n"
       "InterpPop  : stack pointer < 0",
       "scripts/test:7: pop $a   ; nothing\n"
       "scripts/test:7: in game g, class worker, object w, method work\n",
       1},
      {"inside a built-in method: the call's line", "new int, x\n\n   call x, set\n",
       "\nPopArg  : stack pointer < 0",
       "scripts/test:3: call x, set\n"
       "scripts/test:3: in game none, class global, object global, method init\n",
       1},
      {"after returning from a call: the caller's line",
       "method m\nret\nend method\ncthis m\nmov nothing, 1\n", "\nno such var: nothing",
       "scripts/test:5: mov nothing, 1\n"
       "scripts/test:5: in game none, class global, object global, method init\n",
       1},
  });
}

// The name of the next game may come from anywhere (a save the script read): when no game
// has that name, the error names the "play" that gave it.
TEST(ScriptWhere, AGameThatDoesNotExistNamesThePlayThatNamedIt) {
  RunCases({
      {"named by a game",
       "push \"g\"\ncall gameapi, play\ngame g\nmethod init\n  new string, save\n"
       "  mov save, \"gone\"\n  push save\n    call gameapi, play\nend method\nend game\n",
       "\nno such class to new object: gone",
       "scripts/test:8: call gameapi, play\n"
       "scripts/test:8: while starting the game gone that this play named\n",
       1},
      {"named by the top-level code", "push \"gone\"\ncall gameapi, play\n",
       "\nno such class to new object: gone",
       "scripts/test:2: call gameapi, play\n"
       "scripts/test:2: while starting the game gone that this play named\n",
       1},
      {"named but not a game", "push \"c\"\ncall gameapi, play\nclass c\nend class\n",
       "\ncan't play c: it is not a game",
       "scripts/test:2: call gameapi, play\n"
       "scripts/test:2: while starting the game c that this play named\n",
       1},
  });
}

TEST(ScriptWhere, LoadErrorsNameTheirLine) {
  RunCases({
      {"line grammar", "class c\nmethod m\n  Mov a, b\n", "\nwrong instruction name   Mov a, b",
       "scripts/test:3: Mov a, b\nscripts/test:3: while loading class c, method m\n", 1},
      {"unknown instruction at top level", "push 1\njump x\n", "\nwrong instruction jump",
       "scripts/test:2: jump x\nscripts/test:2: while loading the top-level code\n", 1},
      {"missing label: the jump's line", "class c\nmethod m\njmp nowhere\nend method\nend class\n",
       "\nno such label nowhere",
       "scripts/test:3: jmp nowhere\nscripts/test:3: while loading class c, method m\n", 1},
      {"a new run while loading (between methods)",
       "class c\nmethod m\nend method\nnew nothing, x\n",
       "\ndeclaration of non existing type nothing",
       "scripts/test:4: new nothing, x\nscripts/test:4: while loading class c\n", 1},
      {"last line without a line feed", "push 1\npush 2",
       "\nscript ends without a line feed after: push 2",
       "scripts/test:2: push 2\nscripts/test:2: while loading the top-level code\n", 1},
  });
}

TEST(ScriptWhere, UnansweredCallsWarnOncePerPlace) {
  const std::string loop =
      "new int, i\n"      // 1
      "method m\n"        // 2
      "l:\n"              // 3
      "call i, prnt\n"    // 4
      "add i, 1\n"        // 5
      "pop i\n"           // 6
      "cmp i, 3\n"        // 7
      "jl l\n"            // 8
      "end method\n"      // 9
      "cthis m\n"         // 10
      "cthis nothere\n";  // 11
  const std::string warnings =
      "scripts/test:4: warning: nothing answers method \"prnt\" of i (int); the call does "
      "nothing\n"
      "scripts/test:11: warning: nothing answers method \"nothere\" of global (global); the call "
      "does nothing\n";
  RunCases({
      {"a loop warns once; events the engine calls do not warn",
       loop + "push \"g\"\ncall gameapi, play\ngame g\nmethod init\nend method\nend game\n", "",
       warnings, 0},
  });
  RunCases({{"quiet", loop, "", "", 0}}, [] { SetWarningsQuiet(true); });
}

// A game without "init" (or with it misspelt) used to reach the top-level code, which plays
// the same game again: it restarted for ever. The step budget makes the old fault end.
TEST(ScriptFaults, GameWithoutInitDoesNotRestart) {
  const std::string top =
      "new string, s\nmov s, \"top\"\ncall s, print\npush \"g\"\n"
      "call gameapi, play\n";
  RunCases(
      {
          {"no init", top + "game g\nmethod exit\nend method\nend game\n", "\nstring s: top", "",
           0},
          {"misspelt init", top + "game g\nmethod int\nend method\nend game\n", "\nstring s: top",
           "", 0},
      },
      [] { gRunBudget = 10000; });
}

// Local numbers near INT_MAX overflowed LocalsBase + n.
TEST(ScriptFaults, LocalsNearIntMaxAreOutOfRange) {
  const std::string overflow = "\nlocals stack overflow";
  for (const char* source : {
           "localint $2147483647\n",
           "push $2147483647\n",
           "push [$2147483647]\n",
           "mov $2147483647, 1\n",
           "call [$2147483647], print\n",
           "method m\nlocalint $5\npush $2147483646\nend method\nlocalint $3\ncthis m\n",
       }) {
    SCOPED_TRACE(source);
    ScriptRun r = RunScript(source);
    EXPECT_EQ(r.Out, overflow);
    EXPECT_EQ(r.Status, 1);
  }
  // The last local of the top-level frame (which starts at register 1) is still there.
  ScriptRun r = RunScript("localint $998\nmov $998, 5\ncall $998, print\n");
  EXPECT_EQ(r.Out, "\nint _local999: 5");
  EXPECT_EQ(r.Status, 0);
}

// A script that doubles a string used to wrap the int length past 2^31 and write past the
// buffer; growing past the limit is a fatal error, shown here with a small limit.
TEST(ScriptFaults, StringGrowthStopsAtTheLimit) {
  RunCases({{"doubling", "new string, s\nmov s, \"abcdefgh\"\nl:\nadd s, s\npop s\njmp l\n",
             "\nstring too long: 131072 bytes wanted, at most 65536",
             "scripts/test:4: add s, s\n"
             "scripts/test:4: in game none, class global, object global, method init\n",
             1}},
           [] { String::SetLengthLimit(1 << 16); });
}
