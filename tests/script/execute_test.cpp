// The machine's rewritten code runs every script exactly as its instructions say: the edges of
// the joined operations, the cached lookups and the fast paths of ints, locals and strings.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "core/string.h"
#include "script/run_frames.h"
#include "support/script_case.h"

using namespace adv;

namespace {
using Case = ScriptCase;
}  // namespace

// Where two instructions could run as one: jumps and labels between them, targets of every
// kind, errors raised in either half, locals past the frame.
TEST(ScriptRewrite, JoinedInstructionsAtTheirEdges) {
  // Each arithmetic instruction pushes its result and the following pop stores it, which is the
  // pair these cases break apart. In the first case $0 starts at 0, the jump skips the add so the
  // pop takes the pushed 7, then each pass adds 1: 7 to 8 to 9, and cmp 9, 9 ends the loop. In the
  // division case -7 div 2 leaves -3 in $a and -1 in $d, 100 div -7 leaves -14 and 2, and
  // -2147483648 div -1 leaves the dividend and 0 before dividing by the zero in $1 fails.
  static const Case cases[] = {
      {"a jump lands on the pop of an add",
       "new int, r\nmethod m\nlocalint $0\nmov $0, 0\npush 7\njmp p\nagain:\nadd $0, 1\np:\npop "
       "$0\ncmp $0, 9\njl again\nmov r, $0\nend method\ncthis m\ncall r, print\n",
       "\nint r: 9", 0},
      {"a label on the pop, reached by falling through and from below",
       "new int, r\nnew int, n\nmethod m\nmov n, 0\nmov r, 0\npush 100\njmp p\ntop:\nadd r, "
       "10\np:\npop r\nadd n, 1\npop n\ncmp n, 3\njl top\nend method\ncthis m\ncall r, print\n",
       "\nint r: 120", 0},
      {"a label no jump names changes nothing",
       "new int, x\nmov x, 2\nmul x, 21\nunused:\npop x\ncall x, print\n", "\nint x: 42", 0},
      {"a jump lands on the test after a counting step",
       "new int, r\nmethod m\nlocalint $0\nmov $0, 0\njmp test\nloop:\nadd $0, 2\npop "
       "$0\ntest:\ncmp $0, 7\njl loop\nmov r, $0\nend method\ncthis m\ncall r, print\n",
       "\nint r: 8", 0},
      {"a jump lands on the conditional jump of a cmp",
       "new int, r\nmethod m\nlocalint $0\nmov $0, 5\ncmp $0, 1\njmp j\ncmp $0, 9\nj:\njl "
       "less\nmov r, 1\nret\nless:\nmov r, 2\nend method\ncthis m\ncall r, print\n",
       "\nint r: 1", 0},
      {"pop into registers of another type",
       "new int, x\nmov x, 4\nmov $c, \"text\"\nadd x, 3\npop $c\ncall $c, print\nmov $d, 2.5\nand "
       "x, 6\npop $d\ncall $d, print\nnew string, s\nmov s, \"ab\"\nadd s, \"cd\"\npop $e\ncall "
       "$e, print\n",
       "\nint _regcx: 7\nint _regdx: 4\nstring _regex: abcd", 0},
      {"pop into indirect targets",
       "new int, x\nnew int, y\nnew string, n\nmov n, \"y\"\nmov x, 5\nmul x, 6\npop [n]\ncall y, "
       "print\nmov $d, \"y\"\nsub x, 1\npop [$d]\ncall y, print\nmethod m\nlocalstring $0\nmov $0, "
       "\"y\"\nadd x, 10\npop [$0]\nend method\ncthis m\ncall y, print\n",
       "\nint y: 30\nint y: 4\nint y: 15", 0},
      {"an int result popped into a real, a string and an untyped local",
       "new int, x\nnew real, f\nnew string, s\nmov x, 5\nadd x, 2\npop f\nadd x, 3\npop s\ncall "
       "f, print\ncall s, print\nmethod m\nlocaldef $3\nadd x, 1\npop $3\ncall $3, print\nend "
       "method\ncthis m\n",
       "\nreal f: 7\nstring s: 8\nint _local5: 6", 0},
      {"an error in the pop half names the running context",
       "push \"room\"\ncall gameapi, play\ngame room\nmethod init\nnew int, x\nadd x, 1\npop "
       "nosuch\nend method\nend game\n",
       "\ngame : room\nclass : room\nmethod: init within init\nno such var: nosuch", 1},
      {"an error in the first half names the running context",
       "push \"room\"\ncall gameapi, play\ngame room\nmethod init\nnew int, x\nadd nosuch, 1\npop "
       "x\nend method\nend game\n",
       "\ngame : room\nclass : room\nmethod: init within init\nno such var: nosuch", 1},
      {"a fused add on a full stack overflows",
       "push \"room\"\ncall gameapi, play\ngame room\nmethod init\nlocalint $0\nmov $0, "
       "0\nl:\npush 1\nadd $0, 1\npop $0\ncmp $0, 2000\njl l\nend method\nend game\n",
       "\ngame : room\nclass : room\nmethod: init within init\nstack overflow", 1},
      {"errors of the operation itself", "new string, s\nsub s, 1\npop s\n",
       "\nforbidden instruction Sub", 1},
      {"and with a real literal", "new int, x\nand x, 2.5\npop x\n",
       "\nwrong argument to instruction: not int", 1},
      {"and and or read any variable as int",
       "new real, r\nnew int, x\nmov r, 7.9\nand r, 3\npop x\ncall x, print\nor 12, 3\npop x\ncall "
       "x, print\nmethod m\nlocalint $0\nmov $0, 1\nor 4, $0\npop $0\ncall $0, print\nend "
       "method\ncthis m\n",
       "\nint x: 3\nint x: 15\nint _local2: 5", 0},
      {"a literal first compared loads ax",
       "new int, r\nmethod m\nlocalint $0\nmov $0, 5\nmov $a, 0\ncmp 3, $0\njl l\nmov r, "
       "9\nl:\nend method\ncthis m\ncall $a, print\ncall r, print\n",
       "\nint _regax: 3\nint r: 0", 0},
      {"a local that changes type between runs",
       "method m\nlocalint $0\nmov $0, 1\nadd $0, 1\npop $0\nlocalstring $0\nadd $0, 1\npop "
       "$0\ncall $0, print\nlocalint $0\nadd $0, 1\npop $0\ncall $0, print\nlocalreal $0\nadd $0, "
       "1\npop $0\ncall $0, print\nend method\ncthis m\n",
       "\nstring _local2: null1\nint _local2: 3\nreal _local2: 1", 0},
      {"locals past the frame",
       "method inner\npush 5\npop $a\ncall $a, print\nadd $600, 1\npop $600\nend method\nmethod "
       "outer\nlocalint $500\ncthis inner\nend method\ncthis outer\n",
       "\nint _regax: 5\nlocals stack overflow", 1},
      {"a method run where only some of its locals exist",
       "new int, r\nmethod bump\nlocalint $0\nmov $0, 5\nadd $0, 1\npop $0\ncmp $0, 100\njl "
       "done\nmov $1, 0\ndone:\npush $0\nend method\nmethod deep\nlocalint $996\ncthis bump\nend "
       "method\ncthis bump\npop r\ncall r, print\ncthis deep\npop r\ncall r, print\n",
       "\nint r: 6\nint r: 6", 0},
      {"division on the fast path",
       "new int, q\nnew int, m\nmethod t\nlocalint $0\nlocalint $1\nmov $0, -7\ndiv $0, 2\nmov q, "
       "$a\nmov m, $d\ncall q, print\ncall m, print\ndiv 100, $0\nmov q, $a\nmov m, $d\ncall q, "
       "print\ncall m, print\nmov $0, -2147483648\ndiv $0, -1\ncall $a, print\ncall $d, print\ndiv "
       "$0, $1\nend method\ncthis t\n",
       "\nint q: -3\nint m: -1\nint q: -14\nint m: 2\nint _regax: -2147483648\nint _regdx: "
       "0\ndivision by 0",
       1},
  };
  // Every entry of the static table goes in, its length taken by std::size, so a new case needs
  // only its row.
  RunScriptCases(cases, std::size(cases));
}

// The caches behind fast operands and calls always answer what a fresh lookup would.
TEST(ScriptRewrite, CachedLookupsStayExact) {
  // In the shadow case the first bump raises the global w to 1; shadow then makes a w of the
  // object's own, so the next two bumps print 1 and 2 from that one while the final print of the
  // global still shows 1. A lookup that kept pointing at the global would have printed 2 and 3,
  // and 3 at the end.
  static const Case cases[] = {
      {"one instruction, several objects",
       "class c\nmethod init\nnew int, v\nend method\nmethod bump\nadd v, 1\npop v\nend "
       "method\nmethod show\ncall v, print\nend method\nend class\nnew c, a\nnew c, b\ncall a, "
       "bump\ncall a, bump\ncall b, bump\ncall a, show\ncall b, show\n",
       "\nint v: 2\nint v: 1", 0},
      {"a name that comes to mean another variable",
       "new int, w\nclass c\nmethod init\nend method\nmethod bump\nadd w, 1\npop w\ncall w, "
       "print\nend method\nmethod shadow\nnew int, w\nend method\nend class\nnew c, o\ncall o, "
       "bump\ncall o, shadow\ncall o, bump\ncall o, bump\ncall w, print\n",
       "\nint w: 1\nint w: 1\nint w: 2\nint w: 1", 0},
      {"a variable deleted and made again",
       "method m\nnew int, v\nadd v, 5\npop v\ncall v, print\ndelete v\nend method\ncthis m\ncthis "
       "m\n",
       "\nint v: 5\nint v: 5", 0},
      {"a call that finds a method once it is added",
       "new int, x\nnew int, k\nmethod hello\npush \"hi\"\npop $b\ncall $b, print\nend "
       "method\nmethod loop\nl:\ncall x, greet\npush \"greet\"\npush \"hello\"\ncall x, "
       "addmethod\nadd k, 1\npop k\ncmp k, 2\njl l\nend method\ncthis loop\n",
       "\nstring _regbx: hi", 0},
      {"calls on registers follow their type",
       "new int, k\nmethod m\nlocalint $0\nmov $0, 12\nl:\ncall $0, print\nlocalstring $0\nmov $0, "
       "\"abc\"\nadd k, 1\npop k\ncmp k, 2\njl l\ncall $0, length\npop $c\ncall $c, print\nend "
       "method\ncthis m\nnew def, d\nmov d, \"xy\"\ncall d, length\npop $c\ncall $c, print\nmov d, "
       "5\ncall d, print\n",
       "\nint _local2: 12\nstring _local2: abc\nint _regcx: 3\nint _regcx: 2\nstring d: 5", 0},
  };
  // Same driver as above, over the cache cases.
  RunScriptCases(cases, std::size(cases));
}

// Strings appended where they stand.
TEST(ScriptRewrite, StringsAppendedInPlace) {
  // s starts as ab; adding s to itself gives abab, then t makes ababcd, 12 adds 12, k adds -3 and
  // 1.5 adds 1.500000, each popped back into s. The last add is popped into t, so t gets the
  // appended text while s must stay as it was: an append done in place on s would show the ! in
  // both prints.
  static const Case cases[] = {
      {"appends into the same string",
       "new string, s\nnew string, t\nnew int, k\nmov s, \"ab\"\nmov t, \"cd\"\nadd s, s\npop "
       "s\nadd s, t\npop s\nadd s, 12\npop s\nmov k, -3\nadd s, k\npop s\nadd s, 1.5\npop s\nadd "
       "s, \"!\"\npop t\ncall s, print\ncall t, print\n",
       "\nstring s: ababcd12-31.500000\nstring t: ababcd12-31.500000!", 0},
      {"a zero byte ends the text before an append",
       "new string, z\nmov z, \"abc\"\npush 1\npush 0\ncall z, setbyte\ncall z, print\nadd z, "
       "\"x\"\npop z\ncall z, print\ncall z, length\npop $a\ncall $a, print\n",
       "\nstring z: a\nstring z: ax\nint _regax: 2", 0},
      {"appends in a loop of locals",
       "method m\nlocalint $0\nlocalstring $1\nmov $0, 0\nmov $1, \"\"\nl:\nadd $1, $0\npop "
       "$1\nadd $0, 1\npop $0\ncmp $0, 12\njl l\ncall $1, print\nend method\ncthis m\n",
       "\nstring _local3: 01234567891011", 0},
  };
  // Same driver again, over the append cases.
  RunScriptCases(cases, std::size(cases));
}

// Joined instructions report the line of the half that failed, and jumps back poll as the
// instructions would: at the jump's own line, as often as the separate instructions poll.
TEST(ScriptRewrite, ErrorsNameTheHalfThatFailed) {
  // One script whose run must fail; each field holds what that run must produce.
  struct Where {
    const char* Name;
    const char* Source;
    const char* Out;
    // Only the location lines; the context in kTop and the method name are appended at the check.
    const char* Err;
  };
  // Context for top-level code, which reports the method running it: init for the error cases, m
  // for the polling loops.
  const char* kTop = " in game none, class global, object global, method ";
  const Where cases[] = {
      {"the pop", "new int, x\nadd x, 1\npop nosuch\n", "\nno such var: nosuch",
       "scripts/test:3: pop nosuch\nscripts/test:3:"},
      {"the arithmetic", "new int, x\nadd nosuch, 1\npop x\n", "\nno such var: nosuch",
       "scripts/test:2: add nosuch, 1\nscripts/test:2:"},
      {"a compare before its jump", "new int, x\nl:\ncmp nosuch, 1\njl l\n",
       "\nno such var: nosuch", "scripts/test:3: cmp nosuch, 1\nscripts/test:3:"},
      {"the step of a counting loop on a full stack",
       "localint $0\nmov $0, 0\nl:\npush 1\nadd $0, 1\npop $0\ncmp $0, 2000\njl l\n",
       "\nstack overflow", "scripts/test:5: add $0, 1\nscripts/test:5:"},
  };
  for (const Where& c : cases) {
    SCOPED_TRACE(c.Name);
    ScriptRun r = RunScript(c.Source);
    EXPECT_EQ(r.Out, c.Out);
    // The failing line appears twice, first with its instruction text and then bare followed by
    // the context; code outside any method reports method init.
    EXPECT_EQ(r.Err, std::string(c.Err) + kTop + "init\n");
    EXPECT_EQ(r.Status, 1);
  }
  // Polls: the global "init" call, the "cthis", then one per jump back. A budget of 5 ends at
  // the fourth jump back, on the jump's line, whether the loop counts in a local or a variable.
  const char* loops[] = {
      "new int, i\nmethod m\nlocalint $0\nl:\nadd $0, 1\npop $0\ncmp $0, 100\njl l\nend "
      "method\ncthis m\n",
      "new int, i\nmethod m\nlocalint $0\nl:\nadd i, 1\npop i\ncmp i, 100\njl l\nend "
      "method\ncthis m\n",
  };
  for (const char* source : loops) {
    SCOPED_TRACE(source);
    ScriptRun r = RunScript(source, [] { gRunBudget = 5; });
    EXPECT_EQ(r.Out, "\nstep budget spent");
    EXPECT_EQ(r.Err, std::string("scripts/test:8: jl l\nscripts/test:8:") + kTop + "m\n");
    EXPECT_EQ(r.Status, 1);
  }
}

// Near the longest text a String may hold, appends run as the instructions stand: the joined
// append stops at the same instruction with the same length as the add and pop run one by one
// (a pop that a jump names is never joined).
TEST(ScriptRewrite, AppendsStopAtTheStringLimit) {
  struct Limit {
    const char* Text;
    const char* Out;
    bool StopsAtPop;  // else at the add
  };
  // With a limit of 256, abcdefgh reaches exactly 256 bytes after 32 appends and the 33rd wants
  // 264; abcdefg reaches 252 after 36 and wants 259; the 40-byte text reaches 240 after 6 and
  // wants 280. StopsAtPop records which of the two instructions reports each of these.
  const Limit cases[] = {
      {"abcdefgh", "\nstring too long: 264 bytes wanted, at most 256", true},
      {"abcdefg", "\nstring too long: 259 bytes wanted, at most 256", false},
      {"0123456789012345678901234567890123456789",
       "\nstring too long: 280 bytes wanted, at most 256", false},
  };
  // Every script here is top-level code, so the context always ends in method init.
  const char* kTail = " in game none, class global, object global, method init\n";
  for (const Limit& c : cases) {
    const std::string add = std::string("add s, \"") + c.Text + "\"\n";
    const std::string joined = "new string, s\nmov s, \"\"\nl:\n" + add + "pop s\njmp l\n";
    const std::string apart =
        "new string, s\nmov s, \"\"\nl:\n" + add + "p:\npop s\njmp l\njmp p\n";
    // Each form paired with the location of its pop, used only when the case stops there.
    const std::pair<const std::string*, const char*> forms[] = {{&joined, "scripts/test:5:"},
                                                                {&apart, "scripts/test:6:"}};
    for (const auto& [source, popLine] : forms) {
      SCOPED_TRACE(*source);
      // The limit is lowered to 256 through the callback handed to RunScript, so a few dozen
      // appends reach it.
      ScriptRun r = RunScript(*source, [] { String::SetLengthLimit(256); });
      const std::string where = c.StopsAtPop ? std::string(popLine) + " pop s\n" + popLine
                                             : "scripts/test:4: " + add + "scripts/test:4:";
      // Out and the failing instruction must match between the two forms, which is how the joined
      // run is checked against the one run instruction by instruction.
      EXPECT_EQ(r.Out, c.Out);
      EXPECT_EQ(r.Err, where + kTail);
      EXPECT_EQ(r.Status, 1);
    }
  }
}
