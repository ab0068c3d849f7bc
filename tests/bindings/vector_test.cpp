// The script "vector" object, driven by scripts and checked by exact output.
#include "bindings/vector.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "bindings/data_harness.h"
#include "script/stack.h"
#include "support/fatal_stop.h"

using namespace adv;

namespace {

// Every case starts with a vector v and the variables n (int), r (real) and s (string).
const char* const kPrelude =
    "new vector, v\n"
    "new int, n\n"
    "new real, r\n"
    "new string, s\n";

// One scripted check. Name labels failures, Script runs after kPrelude, and Out must equal the
// whole captured output byte for byte.
struct Case {
  const char* Name;
  const char* Script;
  const char* Out;
};

// Each case gets its own script run, so no case sees another's vector or variables. A case fails
// if the run stopped or if its output differs in any byte.
void RunCases(const Case* cases, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    // The prelude comes first so that v, n, r and s exist before the case's lines use them.
    DataRun run = RunDataScript(std::string(kPrelude) + cases[i].Script);
    // The output is attached here so that a stop's message shows in the failure report.
    EXPECT_FALSE(run.Stopped) << cases[i].Name << "\n" << run.Out;
    EXPECT_EQ(run.Out, cases[i].Out) << cases[i].Name;
  }
}

// Each case drives one group of vector methods through script lines. The expected outputs show two
// listing formats: int and real listings start with a newline and end each element with a space,
// while the string listing starts with "ddvector : " and ends each element with ", ".
TEST(VectorObject, Methods) {
  // Worked values: in the first case "12abc" is stored as 12 and 2.9 as 2, so the listing reads
  // "12 2 ". In the sort case, order 0 gives "3 2 1" and order 7 gives "1 2 3". In findfrom, a
  // start of 1 finds the second 5 at index 2, and a start of -4 still finds index 0.
  const Case cases[] = {
      {"a new vector holds ints and converts what it is given",
       "push \"12abc\"\ncall v, add\npush 2.9\ncall v, add\npush 0\ncall v, get\npop n\ncall n, "
       "print\n"
       "call v, print\ncall v, getvectype\npop s\ncall s, print\n",
       "\nint n: 12\n12 2 \nstring s: int"},
      {"changing the type keeps every vector's elements",
       "push 1\ncall v, add\npush 2\ncall v, add\npush \"real\"\ncall v, type\ncall v, size\npop "
       "n\ncall n, print\n"
       "push 2.5\ncall v, add\npush \"int\"\ncall v, type\ncall v, print\npush \"real\"\ncall v, "
       "type\ncall v, print\n",
       "\nint n: 0\n1 2 \n2.5 "},
      {"reals print in six significant digits",
       "push \"real\"\ncall v, type\npush 1.5\ncall v, add\npush 0.1\ncall v, add\npush "
       "123456789.0\ncall v, add\n"
       "push -0.000012\ncall v, add\ncall v, print\n",
       "\n1.5 0.1 1.23457e+08 -1.2e-05 "},
      {"texts print through the vector's own listing",
       "push \"string\"\ncall v, type\npush \"a b\"\ncall v, add\npush \"\"\ncall v, add\ncall v, "
       "print\n",
       "ddvector : a b, , "},
      {"beginadd puts the values in front in push order",
       "push 9\ncall v, add\npush \"begin\"\npush 1\npush 2\npush 3\ncall v, beginadd\ncall v, "
       "print\n",
       "\n1 2 3 9 "},
      {"beginadd converts to the current type",
       "push \"string\"\ncall v, type\npush \"z\"\ncall v, add\npush \"begin\"\npush 1\npush "
       "2.5\ncall v, beginadd\n"
       "call v, print\ncall v, size\npop n\ncall n, print\n",
       "ddvector : 1, 2.500000, z, \nint n: 3"},
      {"sort: 0 descending, any other order ascending",
       "push 3\ncall v, add\npush 1\ncall v, add\npush 2\ncall v, add\npush 0\ncall v, sort\ncall "
       "v, print\n"
       "push 7\ncall v, sort\ncall v, print\n",
       "\n3 2 1 \n1 2 3 "},
      {"texts sort by bytes, a text before its own prefixes",
       "push \"string\"\ncall v, type\npush \"b\"\ncall v, add\npush \"ab\"\ncall v, add\npush "
       "\"a\"\ncall v, add\n"
       "push \"abc\"\ncall v, add\npush \"\xc3\"\ncall v, add\npush 1\ncall v, sort\ncall v, "
       "print\n",
       "ddvector : abc, ab, a, b, \xc3, "},
      {"find, findfrom and contains",
       "push 5\ncall v, add\npush 6\ncall v, add\npush 5\ncall v, add\n"
       "push 5\ncall v, find\npop n\ncall n, print\npush 5\npush 1\ncall v, findfrom\npop n\ncall "
       "n, print\n"
       "push 5\npush -4\ncall v, findfrom\npop n\ncall n, print\npush 7\ncall v, find\npop n\ncall "
       "n, print\n"
       "push 6\ncall v, contains\npop n\ncall n, print\npush 8\ncall v, contains\npop n\ncall n, "
       "print\n",
       "\nint n: 0\nint n: 2\nint n: 0\nint n: -1\nint n: 1\nint n: 0"},
      {"reals compare exactly",
       "push \"real\"\ncall v, type\npush 0.1\ncall v, add\npush 0.1\ncall v, find\npop n\ncall n, "
       "print\n"
       "push 0.10001\ncall v, contains\npop n\ncall n, print\n",
       "\nint n: 0\nint n: 0"},
      {"set, remove, removeat, swap, addbegin",
       "push 1\ncall v, add\npush 2\ncall v, add\npush 3\ncall v, add\npush 2\ncall v, add\n"
       "push 0\npush 10\ncall v, set\npush 2\ncall v, remove\npush 0\ncall v, removeat\npush "
       "0\npush 1\ncall v, swap\n"
       "push 4\ncall v, addbegin\ncall v, print\n",
       "\n4 2 3 "},
      {"first, last, pop, empty",
       "call v, empty\npop n\ncall n, print\npush 1\ncall v, add\npush 2\ncall v, add\ncall v, "
       "first\npop n\ncall n, print\n"
       "call v, last\npop n\ncall n, print\ncall v, pop\npop n\ncall n, print\ncall v, size\npop "
       "n\ncall n, print\n"
       "call v, empty\npop n\ncall n, print\n",
       "\nint n: 1\nint n: 1\nint n: 2\nint n: 2\nint n: 1\nint n: 0"},
      {"resize fills with copies; free empties all three vectors",
       "push 3\npush 7\ncall v, resize\ncall v, print\npush \"string\"\ncall v, type\npush 2\npush "
       "\"x\"\ncall v, resize\n"
       "call v, print\ncall v, free\ncall v, print\npush \"int\"\ncall v, type\ncall v, size\npop "
       "n\ncall n, print\n",
       "\n7 7 7 ddvector : x, x, ddvector : \nint n: 0"},
      {"copy takes the other vector's elements of the current type",
       "new vector, w\npush 1\ncall w, add\npush 2\ncall w, add\npush 9\ncall v, add\npush "
       "\"w\"\ncall v, copy\n"
       "call v, print\npush \"v\"\ncall v, copy\ncall v, print\n",
       "\n1 2 \n1 2 "},
      {"hash keeps the elements",
       "push 1\ncall v, add\npush 2\ncall v, add\npush 3\ncall v, add\ncall v, hash\npush 1\ncall "
       "v, sort\ncall v, print\n",
       "\n1 2 3 "},
  };
  // std::size counts the array, so adding a case needs no other change.
  RunCases(cases, std::size(cases));
}

// Paths starting with "@/" resolve under DataDir(), as the expected error text below shows. Files
// written by these cases stay after their runs, so they are read back once all the cases are done.
TEST(VectorObject, Files) {
  const Case cases[] = {
      {"texts with blanks and empty texts survive save and load",
       "push \"string\"\ncall v, type\npush \"a b\"\ncall v, add\npush \"\"\ncall v, add\npush "
       "\"c\"\ncall v, add\n"
       "push \"@/words\"\ncall v, save\ncall v, free\npush \"@/words\"\ncall v, load\ncall v, "
       "print\n",
       "ddvector : a b, , c, "},
      {"ints and reals",
       "push 3\ncall v, add\npush -4\ncall v, add\npush \"@/ints\"\ncall v, save\npush "
       "\"real\"\ncall v, type\n"
       "push 0.5\ncall v, add\npush \"@/reals\"\ncall v, save\npush \"@/ints\"\ncall v, load\ncall "
       "v, print\n"
       "push \"int\"\ncall v, type\npush \"@/reals\"\ncall v, load\ncall v, print\n",
       "\n3 -4 \n0 "},
      {"a missing file loads an empty vector",
       "push 1\ncall v, add\npush \"@/missing\"\ncall v, load\ncall v, size\npop n\ncall n, "
       "print\n",
       "\nint n: 0"},
  };
  RunCases(cases, std::size(cases));
  // The file holds a count line followed by one element per line, so the empty text becomes an
  // empty line between "a b" and "c".
  EXPECT_EQ(ReadDataFile("words"), "3\na b\n\nc\n");

  // A save that fails names the file, and the script goes on.
  testing::internal::CaptureStderr();
  // Stderr is captured around this single run only, because none of the cases above expect error
  // output.
  DataRun failed = RunDataScript(std::string(kPrelude) +
                                 "push 1\ncall v, add\npush \"@/no/such/file\"\ncall v, save\n");
  // The message is the full path followed by the system's error text. Here the error is "No such
  // file or directory" because the folder "no" does not exist.
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Error opening file " + DataDir() + "/no/such/file: No such file or directory\n");
  EXPECT_FALSE(failed.Stopped);
  // The ints file holds only 3 and -4, even though v had a real added after the type change, so a
  // save writes just the vector of the current type.
  EXPECT_EQ(ReadDataFile("ints"), "2\n3\n-4\n");
  // Reals are written with six decimals. Loading "0.500000" while the type is int gives 0, as the
  // second case expects.
  EXPECT_EQ(ReadDataFile("reals"), "1\n0.500000\n");
}

// Loads text files written directly rather than saved by the vector. CRLF endings are dropped, the
// count line caps how many lines are read, a count that is not a number yields no elements, and a
// zero byte cuts its line short.
TEST(VectorObject, HandEditedTextFiles) {
  struct FileCase {
    const char* Name;
    // Held as std::string so that the zero-byte case can carry its explicit length of 12 bytes.
    std::string File;
    // A null Out means the expected text is built at run time, as done for the 5000-byte line.
    const char* Out;
  };
  const FileCase cases[] = {
      {"crlf", "2\r\nab\r\ncd\r\n", "ddvector : ab, cd, "},
      {"count larger than the lines", "5\nx\ny", "ddvector : x, y, "},
      {"count smaller than the lines", "1\nx\ny\n", "ddvector : x, "},
      {"bad count", "many\nx\n", "ddvector : "},
      {"high bytes and a zero byte", std::string("2\n\xc3\xa9t\xc3\xa9\nq\0r\n", 12),
       "ddvector : \xc3\xa9t\xc3\xa9, q, "},
      {"a line longer than any buffer", "1\n" + std::string(5000, 'k') + "\n", nullptr},
  };
  for (const FileCase& c : cases) {
    // The same file name is rewritten on each pass, so every load sees only the current case's
    // bytes.
    WriteDataFile("edited", c.File);
    DataRun run = RunDataScript(
        std::string(kPrelude) +
        "push \"string\"\ncall v, type\npush \"@/edited\"\ncall v, load\ncall v, print\n");
    // The long-line case expects all 5000 'k' bytes to come back as one element.
    const std::string want = c.Out ? c.Out : "ddvector : " + std::string(5000, 'k') + ", ";
    EXPECT_EQ(run.Out, want) << c.Name;
  }
}

// The script stops itself in these cases, so Stopped must be true and the output must match
// exactly. Resize refuses -1 as negative and 2147483647 as too large, using different messages.
TEST(VectorObject, FatalErrors) {
  const Case cases[] = {
      {"unknown type", "push \"float\"\ncall v, type\n", "\nvector unknown type float"},
      {"copy of something that is not a vector", "push \"n\"\ncall v, copy\n",
       "\nvector copy: n is not a vector"},
      {"negative resize", "push -1\npush 0\ncall v, resize\n", "\nvector resize negative size -1"},
      {"resize beyond any sensible size", "push 2147483647\npush 0\ncall v, resize\n",
       "\nvector resize size too large 2147483647"},
  };
  for (const Case& c : cases) {
    DataRun run = RunDataScript(std::string(kPrelude) + c.Script);
    EXPECT_TRUE(run.Stopped) << c.Name;
    EXPECT_EQ(run.Out, c.Out) << c.Name;
  }
  // For an unknown variable name, only a substring is checked, because the output may carry more
  // text around the message.
  DataRun missing = RunDataScript(std::string(kPrelude) + "push \"nothing\"\ncall v, copy\n");
  EXPECT_TRUE(missing.Stopped);
  EXPECT_NE(missing.Out.find("no such var: nothing"), std::string::npos) << missing.Out;
  // Without the "begin" marker, beginadd pops past the bottom of the stack. The stop comes from
  // the stack's PopArg message, not from the vector itself.
  DataRun noMarker = RunDataScript(std::string(kPrelude) + "push 1\ncall v, beginadd\n");
  EXPECT_TRUE(noMarker.Stopped);
  EXPECT_NE(noMarker.Out.find("PopArg  : stack pointer < 0"), std::string::npos) << noMarker.Out;
}

// kVectorMethodCount is one past the last valid method number, which reaches the unknown-method
// branch.
TEST(VectorObject, UnknownMethodNumberIsFatal) {
  VectorObject v("v");
  // The method table is not needed to reach CallBuiltin directly.
  testing::internal::CaptureStdout();
  // This branch prints its message to stdout and throws ScriptError; it does not end the process.
  EXPECT_THROW(v.CallBuiltin(kVectorMethodCount), ScriptError);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "\nvector unknown built in method " + std::to_string(kVectorMethodCount));
}

// Index errors end the process from the vector itself.
TEST(VectorObject, IndexErrors) {
  // Each message carries the position that was asked for: pop on an empty vector asks for -1,
  // which is size minus one, and first asks for 0.
  const Case cases[] = {
      {"pop on an empty vector", "call v, pop\n", "ddvector::get wrong pos -1"},
      {"first on an empty vector", "call v, first\n", "ddvector::get wrong pos 0"},
      {"get past the end", "push 1\ncall v, add\npush 1\ncall v, get\n",
       "ddvector::get wrong pos 1"},
      {"swap with a bad index", "push 1\ncall v, add\npush 0\npush -3\ncall v, swap\n",
       "ddvector::get wrong pos -3"},
  };
  for (const Case& c : cases) {
    const std::string script = std::string(kPrelude) + c.Script;
    // These errors end the whole process with status 1, so the run goes inside StopOf, which
    // returns the exit status and the captured output.
    const FatalStop stop = StopOf([&] { RunDataScriptRaw(script); });
    EXPECT_EQ(stop.Status, 1) << c.Name;
    // The message is searched for after a newline rather than matched whole, because earlier
    // output may come before it.
    EXPECT_NE(stop.Out.find(std::string("\n") + c.Out), std::string::npos) << c.Name << stop.Out;
  }
}

}  // namespace
