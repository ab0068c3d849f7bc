// The line grammar, declarations and load-time errors.
#include <gtest/gtest.h>

#include <string>

#include "support/script_harness.h"

namespace {
// A local row type instead of ScriptCase. Source is a std::string so rows can build oversized
// input, and each row is checked here directly through RunScript.
struct Case {
  const char* Name;
  std::string Source;
  // Exact expected standard output, or nullptr when the output only needs to contain the phrase
  // too long.
  const char* Out;
  int Status;
};
}  // namespace

TEST(ScriptLoader, GrammarAndErrors) {
  // Rows fix the line grammar. A semicolon starts a comment only after a blank, so ret; is read as
  // one unknown name. Text after a label is ignored, and CR LF endings work. A third operand
  // replaces the second, so mov x, 1, 2 stores 2. A last line without a line feed is an error
  // unless it is only a comment.
  const Case cases[] = {
      {"empty file", "", "", 0},
      {"comments and blanks", "; comment\n   \t\n\n", "", 0},
      {"literal escapes", "push \"a\\\"b\\nc\"\npop $a\ncall $a, print\n",
       "\nstring _regax: a\"b\nc", 0},
      {"semicolon after a name belongs to it", "ret;\n", "\nwrong instruction ret;", 1},
      {"blank then semicolon is a comment", "ret ;x\n", "", 0},
      {"label line ignores the rest", "method m\nl: mov x, 1\njmp e\ne:\nend method\ncthis m\n", "",
       0},
      {"CR LF lines", "push 1\r\npop $a\r\ncall $a, print\r\n", "\nint _regax: 1", 0},
      {"third operand replaces the second", "new int, x\nmov x, 1, 2\ncall x, print\n",
       "\nint x: 2", 0},
      {"literal instead of instruction", "\"x\"\n", "\nread literal instead of instruction \"x\"",
       1},
      {"wrong instruction name", "Mov a, b\n", "\nwrong instruction name Mov a, b", 1},
      {"bad operand start", "push +1\n", "\nwrong instruction name push +1", 1},
      {"opened literal", "push \"abc\n", "\nopened literal push \"abc", 1},
      {"wrong separator", "mov a b\n", "\nwrong separator mov a b", 1},
      {"unknown instruction", "jump x\n", "\nwrong instruction jump", 1},
      {"label outside a method", "class c\nmethod init\nend method\nl:\n",
       "\ndeclared label l not within method!", 1},
      {"class twice", "class c\nclass c\n", "\nclass c already declared!", 1},
      {"built-in type name", "class img\n", "\nclass img already declared!", 1},
      {"game twice", "game g\nmodule g\n", "\nmodule g already declared!", 1},
      {"method twice", "class c\nmethod a\nend method\nmethod a\n", "\nmethod a already in use", 1},
      {"no base class", "class c\nparent nothing\n", "\nno such base class nothing", 1},
      {"unknown end", "end thing\n", "\nunknown end thing -1", 1},
      {"label format", "method m\njmp 5\n", "\nwrong label format", 1},
      {"instruction between methods", "class c\nmethod init\nend method\npush 1\n",
       "\ninstruction not within method", 1},
      {"missing label", "method m\njmp nowhere\nend method\n", "\nno such label nowhere", 1},
      {"register beyond j", "push $k\n", "\nno such register $k", 1},
      {"negative local", "push $-1\n", "\nwrong local number $-1", 1},
      {"bracket without end", "push [abc\n", "\nmissing ] in operand [abc", 1},
      {"last line without a line feed", "push 1", "\nscript ends without a line feed after: push 1",
       1},
      {"last comment line without a line feed", "push 1\n; end", "", 0},
      {"line too long", "push " + std::string(3000, 'a') + "\n", nullptr, 1},
      {"name too long", std::string(200, 'a') + "\n", nullptr, 1},
      {"second operand too long", "mov a, " + std::string(300, 'b') + "\n", nullptr, 1},
      {"bracket text too long", "push [" + std::string(1100, 'b') + "]\n", nullptr, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    ScriptRun r = RunScript(c.Source);
    // The four too-long rows give nullptr, so for them any output containing too long passes.
    if (c.Out)
      EXPECT_EQ(r.Out, c.Out);
    else
      EXPECT_NE(r.Out.find("too long"), std::string::npos) << r.Out;
    EXPECT_EQ(r.Status, c.Status);
  }
}
