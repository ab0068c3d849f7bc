// Whole scripts: exact standard output and exit status.
#include <gtest/gtest.h>

#include "support/script_case.h"

namespace {
using Case = ScriptCase;
}  // namespace

// Values, conversions and the arithmetic rules of each type.
TEST(ScriptValues, ArithmeticAndPrinting) {
  // Each row gives a name, a script, the exact standard output and the exit status; failing rows
  // expect status 1 and one error line. Arithmetic leaves its operands alone and pushes a result
  // that pop stores, typed after the first operand: 7 + 2.5 pops as int 9, 2.5 + 7 as real 9.5,
  // and 3 * 2.5 as int 7. With two literals $a is loaded with the first, so add 2, 3 leaves $a at
  // 2. Division sets $a to the quotient and $d to the remainder, both truncated toward zero: -7 /
  // 2 gives -3 and -1.
  static const Case cases[] = {
      {"fresh values",
       "new int, i\nnew real, r\nnew string, s\ncall i, print\ncall r, print\ncall s, print\n",
       "\nint i: 0\nreal r: 0\nstring s: null", 0},
      {"int + real literal truncates", "new int, x\nmov x, 7\nadd x, 2.5\npop x\ncall x, print\n",
       "\nint x: 9", 0},
      {"real literal + int gives real",
       "new int, x\nnew real, y\nmov x, 7\nadd 2.5, x\npop y\ncall y, print\n", "\nreal y: 9.5", 0},
      {"int * real truncates", "new int, x\nmov x, 3\nmul x, 2.5\npop x\ncall x, print\n",
       "\nint x: 7", 0},
      {"int division quotient and remainder",
       "new int, x\nnew int, q\nnew int, r\nmov x, -7\ndiv x, 2\nmov q, $a\nmov r, $d\ncall q, "
       "print\ncall r, print\n",
       "\nint q: -3\nint r: -1", 0},
      {"literals load ax first",
       "new int, s\nnew int, a\nadd 2, 3\npop s\nmov a, $a\ncall s, print\ncall a, print\n",
       "\nint s: 5\nint a: 2", 0},
      {"operand unchanged", "new int, x\nmov x, 2\nadd x, 3\npop $b\ncall x, print\n", "\nint x: 2",
       0},
      {"string + int, int + string",
       "new string, s\nmov s, \"ab\"\nadd s, 5\npop $c\nadd 5, s\npop s\npush $c\ncall $c, "
       "print\ncall s, print\n",
       "\nstring _regcx: ab5\nstring s: 5ab", 0},
      {"int wraps", "new int, x\nmov x, 2147483647\nadd x, 1\npop x\ncall x, print\n",
       "\nint x: -2147483648", 0},
      {"INT_MIN / -1",
       "new int, x\nnew int, r\nmov x, -2147483648\ndiv x, -1\nmov x, $a\nmov r, $d\ncall x, "
       "print\ncall r, print\n",
       "\nint x: -2147483648\nint r: 0", 0},
      {"real to string uses %f", "new string, s\nmov s, 1.5\ncall s, print\n",
       "\nstring s: 1.500000", 0},
      {"real print short form",
       "new real, r\nmov r, 0.1\ncall r, print\nmov r, 1234567.0\ncall r, print\n",
       "\nreal r: 0.1\nreal r: 1.23457e+06", 0},
      {"string to int as atoi", "new int, x\nmov x, \"42abc\"\ncall x, print\n", "\nint x: 42", 0},
      {"-x is the int 0", "new int, x\nmov x, 5\nmov x, -x\ncall x, print\n", "\nint x: 0", 0},
      {"and / or",
       "new int, x\nmov x, 12\nand x, 10\npop x\ncall x, print\nor x, 3\npop x\ncall x, print\n",
       "\nint x: 8\nint x: 11", 0},
      {"division by 0", "new int, x\ndiv x, 0\n", "\ndivision by 0", 1},
      {"real division by 0", "new real, x\nmov x, 3.0\ndiv x, 0\n", "\ndivision by 0", 1},
      {"string sub is forbidden", "new string, s\nsub s, 1\n", "\nforbidden instruction Sub", 1},
      {"string mul text is forbidden", "new string, s\nmul s, \"a\"\n",
       "\nforbidden instruction Mul", 1},
      {"and with a real", "and 1.5, 2\n", "\nwrong argument to instruction: not int", 1},
      {"untyped register", "push $c\n", "\nunknown register type", 1},
      {"register arithmetic untyped", "add $c, 1\n", "\ncan't set var to register!", 1},
      {"register method untyped", "call $e, print\n", "\nunknown value of register!", 1},
      {"def variable changes type",
       "new def, d\nmov d, 5\ncall d, print\nmov $a, \"x\"\nmov d, $a\ncall d, print\n",
       "\nint d: 5\nint d: 0", 0},
  };
  // std::size takes the row count from the array, so a new row needs no other edit. The rows above
  // also fix conversion rules. Ints wrap: 2147483647 + 1 gives -2147483648, and INT_MIN / -1 gives
  // INT_MIN with remainder 0. A real stored in a string uses %f (1.500000), while print shows
  // reals with six significant digits (1234567.0 as 1.23457e+06). A string stored in an int keeps
  // its leading digits ("42abc" gives 42). A def variable takes the type of its first value, so a
  // later string stored in it becomes int 0.
  RunScriptCases(cases, std::size(cases));
}

// Built-in methods take their arguments from the stack, pushed in order before the call, and push
// their result for the script to pop. With x = 17, sqrt gives int 4. Pushing 3 and 4 before length
// gives 5. With x = 3, pushing 4 before pow gives 81. A huge exponent must still end, with the
// wrapped int the row states. rand of 1 gives 0, while rand of 0 is an error.
TEST(ScriptValues, BuiltinMethods) {
  // String arguments work by position. getb takes a start and a length, so 2, 3 on "abcdef" gives
  // "cde". gete counts from the end, so 0, 2 gives "ef" and 1, 2 gives "de". A start of -5 behaves
  // as 0, and a start of 9 yields an empty string. clear strips surrounding blanks, tabs and line
  // feeds, and find and findfrom return the index or -1. setbyte keeps the low byte, so 353 writes
  // 97, the code of 'a', while index -3 is ignored. isptr is 1 only when the text names an
  // existing variable.
  static const Case cases[] = {
      {"int methods",
       "new int, x\nnew int, y\nmov x, -9\ncall x, abs\npop y\ncall y, print\nmov x, 17\ncall x, "
       "sqrt\npop y\ncall y, print\n"
       "push 3\npush 4\ncall x, length\npop y\ncall y, print\ncall x, sgn\npop y\ncall y, print\n"
       "mov x, 3\npush 4\ncall x, pow\npop y\ncall y, print\npush -2\ncall x, pow\npop y\ncall y, "
       "print\n"
       "call x, to_s\npop $a\ncall $a, print\ncall x, to_r\npop $a\ncall $a, print\npush 8\ncall "
       "x, set\ncall x, get\npop y\ncall y, print\n",
       "\nint y: 9\nint y: 4\nint y: 5\nint y: 1\nint y: 81\nint y: 1\nstring _regax: 3\nreal "
       "_regax: 3\nint y: 8",
       0},
      {"pow with a huge exponent ends",
       "new int, x\nmov x, 3\npush 2147483647\ncall x, pow\npop x\ncall x, print\n",
       "\nint x: -1431655765", 0},
      {"rand of 0", "new int, x\ncall x, rand\n", "\nasmVarInt->rand(i) error i = 0", 1},
      {"rand in range", "new int, x\nnew int, y\nmov x, 1\ncall x, rand\npop y\ncall y, print\n",
       "\nint y: 0", 0},
      {"real methods",
       "new real, r\nnew real, o\nnew int, i\nmov r, 2.0\ncall r, sqrt\npop o\ncall o, print\ncall "
       "r, getpi\npop o\ncall o, print\n"
       "mov r, 90.0\ncall r, sin\npop o\ncall o, print\nmov r, -2.5\ncall r, sgn\npop i\ncall i, "
       "print\ncall r, to_i\npop i\ncall i, print\n"
       "push 2.0\npush 10.0\ncall r, powf\npop o\ncall o, print\ncall r, to_s\npop $a\ncall $a, "
       "print\n",
       "\nreal o: 1.41421\nreal o: 3.14159\nreal o: 1\nint i: -1\nint i: -2\nreal o: 1024\nstring "
       "_regax: -2.500000",
       0},
      {"string slicing",
       "new string, s\nmov s, \"abcdef\"\npush 2\npush 3\ncall s, getb\npop $a\ncall $a, print\n"
       "push 0\npush 2\ncall s, gete\npop $a\ncall $a, print\npush 1\npush 2\ncall s, gete\npop "
       "$a\ncall $a, print\n"
       "push -5\npush 2\ncall s, getb\npop $a\ncall $a, print\npush 9\npush 2\ncall s, getb\npop "
       "$a\ncall $a, print\n"
       "call s, length\npop $a\ncall $a, print\n",
       "\nstring _regax: cde\nstring _regax: ef\nstring _regax: de\nstring _regax: ab\nstring "
       "_regax: \nint _regax: 6",
       0},
      {"string search and edit",
       "new string, s\nmov s, \" \t a-b-a \\n\"\ncall s, clear\ncall s, print\npush \"b\"\ncall s, "
       "find\npop $a\ncall $a, print\n"
       "push 3\npush \"a\"\ncall s, findfrom\npop $a\ncall $a, print\npush 9\npush \"a\"\ncall s, "
       "findfrom\npop $a\ncall $a, print\n"
       "push \"-\"\npush \"--\"\ncall s, change\ncall s, print\npush \"zz\"\ncall s, contains\npop "
       "$a\ncall $a, print\n"
       "call s, to_u\npop $a\ncall $a, print\n",
       "\nstring s: a-b-a\nint _regax: 2\nint _regax: 4\nint _regax: -1\nstring s: a--b--a\nint "
       "_regax: 0\nstring _regax: A--B--A",
       0},
      {"change with empty text", "new string, s\npush \"\"\npush \"x\"\ncall s, change\n",
       "\nstring change: empty text to replace in s", 1},
      {"bytes",
       "new string, s\nmov s, \"AB\"\npush 0\ncall s, getbyte\npop $a\ncall $a, print\npush "
       "-1\ncall s, getbyte\npop $a\ncall $a, print\n"
       "push 1\npush 353\ncall s, setbyte\npush -3\npush 65\ncall s, setbyte\ncall s, print\n",
       "\nint _regax: 65\nint _regax: -1\nstring s: Aa", 0},
      {"cmpalph",
       "new string, s\nmov s, \"ab\"\npush \"abc\"\ncall s, cmpalph\npop $a\ncall $a, print\nmov "
       "s, \"abc\"\npush \"ab\"\ncall s, cmpalph\npop $a\ncall $a, print\n"
       "push \"abd\"\ncall s, cmpalph\npop $a\ncall $a, print\n",
       "\nint _regax: 1\nint _regax: -1\nint _regax: -1", 0},
      {"isptr",
       "new string, s\nmov s, \"s\"\ncall s, isptr\npop $a\ncall $a, print\nmov s, "
       "\"nothing\"\ncall s, isptr\npop $a\ncall $a, print\n",
       "\nint _regax: 1\nint _regax: 0", 0},
      {"sub pops into ax", "new string, s\npush 7\ncall s, sub\ncall $a, print\n",
       "\nint _regax: 7", 0},
  };
  // std::size counts the rows above. The real-method row shows that sin takes degrees, since sin
  // of 90.0 prints 1, and that to_i of -2.5 gives -2, truncating toward zero.
  RunScriptCases(cases, std::size(cases));
}

// Stacks, locals, jumps and comparisons.
TEST(ScriptMachine, Instructions) {
  // A conditional jump acts on the preceding cmp; in the jumps row every jump is taken, so r stays
  // 0. The cmpj instructions instead take two pushed values and push 1 or 0. The ordinary stack
  // holds 1000 values: the fitting row pushes 999 times in its loop and once more after it, while
  // the overflow row tries 1001. Each method call opens its own frame of locals, so the callee's
  // $0 = 99 leaves the caller's $0 at 1. localdef then localint on the same slot keeps its value
  // 4.
  static const Case cases[] = {
      {"loop with labels",
       "new int, i\nmethod count\nmov i, 0\nloop:\nadd i, 1\npop i\ncmp i, 3\njl loop\nend "
       "method\ncthis count\ncall i, print\n",
       "\nint i: 3", 0},
      {"jumps",
       "new int, r\nmethod t\ncmp 1, 2\njle a\nmov r, 9\na:\ncmp 2, 1\nja b\nmov r, 8\nb:\ncmp 1, "
       "1\njne c\nje d\nc:\nmov r, 7\nd:\nend method\ncthis t\ncall r, print\n",
       "\nint r: 0", 0},
      {"cmpjl",
       "push 1\npush 2\ncmpjl\npop $c\ncall $c, print\npush 2\npush 1\ncmpjl\npop $c\ncall $c, "
       "print\n",
       "\nint _regcx: 1\nint _regcx: 0", 0},
      {"cmpj family",
       "push 2\npush 2\ncmpje\npush 2\npush 2\ncmpjae\npush 1\npush 2\ncmpjne\npush 3\npush "
       "2\ncmpja\npush 3\npush 2\ncmpjle\n"
       "add 0, 0\npop $e\npop $e\ncall $e, print\npop $e\ncall $e, print\npop $e\ncall $e, "
       "print\npop $e\ncall $e, print\npop $e\ncall $e, print\n",
       "\nint _regex: 0\nint _regex: 1\nint _regex: 1\nint _regex: 1\nint _regex: 1", 0},
      {"neg and cmp0",
       "new int, r\nmethod m\npush 0\nneg\npop r\npush 5\ncmp0\nja x\nmov r, 9\nx:\nend "
       "method\ncthis m\ncall r, print\n",
       "\nint r: 1", 0},
      {"special stack",
       "spush 4\nspush \"t\"\nspop $b\nspop $c\ncall $b, print\ncall $c, print\npush "
       "6\nspushs\nspush 6\npush 6\ncmpst\n",
       "\nstring _regbx: t\nint _regcx: 4", 0},
      {"psax popax", "mov $a, 5\npsax\nmov $a, 1\npopax\ncall $a, print\n", "\nint _regax: 5", 0},
      {"locals frames",
       "method callee\nlocalint $0\nmov $0, 99\nend method\nmethod caller\nlocalint $0\nlocalint "
       "$1\nmov $0, 1\nmov $1, 2\ncthis callee\n"
       "push $0\npush $1\nend method\ncthis caller\npop $b\npop $c\ncall $c, print\ncall $b, "
       "print\n",
       "\nint _regcx: 1\nint _regbx: 2", 0},
      {"localdef keeps values",
       "method m\nlocalint $2\nmov $2, 4\nlocaldef $2\nmov $2, \"x\"\nlocalint $2\npush $2\nend "
       "method\ncthis m\npop $a\ncall $a, print\n",
       "\nint _regax: 4", 0},
      {"stack overflow",
       "new int, i\nmethod m\nl:\npush 1\nadd i, 1\npop i\ncmp i, 1001\njl l\nend method\ncthis "
       "m\n",
       "\nstack overflow", 1},
      {"1000 pushes fit",
       "new int, i\nmethod m\nl:\npush 1\nadd i, 1\npop i\ncmp i, 999\njl l\npush 2\nend "
       "method\ncthis m\npop $a\ncall $a, print\n",
       "\nint _regax: 2", 0},
      {"special stack overflow",
       "new int, i\nmethod m\nl:\nspush 1\nadd i, 1\npop i\ncmp i, 1001\njl l\nend method\ncthis "
       "m\n",
       "\nspecial stack overflow", 1},
      {"pop on empty stack", "pop $a\n", "\nInterpPop  : stack pointer < 0", 1},
      {"popax on empty stack", "popax\n", "\nPopArg  : stack pointer < 0", 1},
      {"spop on empty", "spop $a\n", "\nspecial stack pointer < 0", 1},
      {"cmpst on empty", "push 1\ncmpst\n", "\ncmpst: idsstack<0", 1},
      {"locals overflow", "localint $999\n", "\nlocals stack overflow", 1},
      {"no such var", "push nothing\n", "\nno such var: nothing", 1},
      {"ret ends the method",
       "new int, r\nmethod m\nmov r, 1\nret\nmov r, 2\nend method\ncthis m\ncall r, print\n",
       "\nint r: 1", 0},
      {"jump to the end",
       "new int, r\nmethod m\njmp e\nmov r, 2\ne:\nend method\ncthis m\ncall r, print\n",
       "\nint r: 0", 0},
      {"call on a literal does nothing", "call 5, print\ncall \"x\", print\n", "", 0},
      {"unknown method leaves the stack", "push 3\ncall global, nosuch\npop $a\ncall $a, print\n",
       "\nint _regax: 3", 0},
      {"recursion is bounded", "method r\ncthis r\nend method\ncthis r\n",
       "\ncall depth limit: more than 1000 nested method calls", 1},
      {"mov into a literal", "mov 5, 1\n", "\nno such var: a literal is not a variable", 1},
      {"dynamic names",
       "new string, n\nnew int, v\nmov n, \"v\"\nmov $c, \"print\"\nmov [n], 3\ncall [n], [$c]\n",
       "\nint v: 3", 0},
  };
  // std::size counts the rows above. Among them, names in brackets are read at run time from a
  // variable's value: with n holding "v" and $c holding "print", mov [n], 3 and call [n], [$c] set
  // and print v. Nested calls stop past 1000. A call on a literal, or to an unknown method,
  // changes nothing and leaves pushed values in place.
  RunScriptCases(cases, std::size(cases));
}

// Classes, objects, methods and the loader's program structure.
TEST(ScriptObjects, ClassesAndCalls) {
  // Rows here fix the start order. A module's init runs before the top-level code, and an object
  // made with new runs its init at once, so the first row prints module, top, first, second. A
  // module without init runs the top-level code a second time. An object made by code has builder
  // global and full name globalo, the builder's name joined to its own; one declared in a class
  // body has builder null. A script method of the same name hides a common one such as getname,
  // and clparent reaches the parent's version past the override.
  static const Case cases[] = {
      {"init order and classes",
       "new string, s\nmov s, \"top\"\ncall s, print\nclass c\nmethod init\ncthis getname\npop "
       "$a\ncall $a, print\nend method\nend class\n"
       "new c, first\nmodule m\nmethod init\npush \"module\"\npop $a\ncall $a, print\nend "
       "method\nend module\nnew c, second\n",
       "\nstring _regax: module\nstring s: top\nstring _regax: first\nstring _regax: second", 0},
      {"module without init reruns the top level",
       "push \"x\"\npop $a\ncall $a, print\nmodule m\nend module\n",
       "\nstring _regax: x\nstring _regax: x", 0},
      {"own getname hides the common one",
       "class c\nmethod init\nend method\nmethod getname\npush \"mine\"\nend method\nend "
       "class\nnew c, o\ncall o, getname\npop $a\ncall $a, print\n",
       "\nstring _regax: mine", 0},
      {"parent and clparent",
       "class base\nmethod init\nend method\nmethod who\npush \"base\"\nend method\nend class\n"
       "class kid\nparent base\nmethod who\npush \"kid\"\nend method\nmethod both\ncthis "
       "who\nclparent base, who\nend method\nend class\n"
       "new kid, k\ncall k, both\npop $a\npop $b\ncall $b, print\ncall $a, print\n",
       "\nstring _regbx: kid\nstring _regax: base", 0},
      {"objects made by code get init at once with a builder",
       "class c\nmethod init\ncthis getbuildername\npop $a\ncall $a, print\ncthis getfullname\npop "
       "$a\ncall $a, print\nend method\nend class\n"
       "new c, o\n",
       "\nstring _regax: global\nstring _regax: globalo", 0},
      {"loaded objects have no builder",
       "class c\nmethod init\ncthis getbuildername\npop $a\ncall $a, print\nend method\nend "
       "class\nclass d\nmethod init\nend method\nnew c, o\nend class\n",
       "\nstring _regax: null", 0},
      {"common methods",
       "new int, a\nnew int, ab\ncthis printvars\npush \"ab\"\ncthis hasvar\npop $a\ncall $a, "
       "print\ncall a, gettype\npop $a\ncall $a, print\n"
       "push \"print\"\ncall a, hasmet\npop $a\ncall $a, print\npush \"none\"\ncall a, hasmet\npop "
       "$a\ncall $a, print\n"
       "push \"b2\"\ncall a, setname\ncall a, getname\npop $a\ncall $a, print\n",
       "\na\nab\nint _regax: 1\nstring _regax: int\nint _regax: 1\nint _regax: 0\nstring _regax: "
       "b2",
       0},
      {"addmethod and methodname",
       "method hello\ncthis methodname\npop $a\ncall $a, print\nend method\nnew int, x\npush "
       "\"onclick\"\npush \"hello\"\ncall x, addmethod\n"
       "push \"onclick\"\ncall x, hasaddedmet\npop $b\ncall $b, print\ncall x, onclick\n",
       "\nint _regbx: 1\nstring _regax: onclick", 0},
      {"printmethods",
       "class c\nmethod init\nend method\nmethod b\nend method\nend class\nnew c, o\ncall o, "
       "printmethods\n",
       "\nb\ninit", 0},
      {"global methods are found from every object",
       "method shout\npush \"hi\"\npop $a\ncall $a, print\nend method\nnew int, x\ncall x, shout\n",
       "\nstring _regax: hi", 0},
      {"label shared by two methods stays in its method",
       "new int, r\nmethod a\njmp l\nmov r, 1\nl:\nend method\nmethod b\nmov r, 5\nmov r, "
       "6\nl:\nend method\ncthis a\ncall r, print\n",
       "\nint r: 0", 0},
      {"jump into another method", "method a\nl:\nend method\nmethod b\njmp l\nend method\n",
       "\nno such label l", 1},
      {"delete and re-create", "new int, x\nmov x, 4\ndelete x\nnew int, x\ncall x, print\n",
       "\nint x: 0", 0},
      {"delete missing", "delete x\n", "\nthere is no object to delete:  x", 1},
      {"new twice", "new int, x\nnew int, x\n", "\nalready created x", 1},
      {"new with a bad name", "new int, 5x\n", "\nwrong new object name: ", 1},
      {"new of unknown type", "new nothing, x\n", "\ndeclaration of non existing type nothing", 1},
      {"new of a module", "module m\nmethod init\nend method\nend module\nnew m, x\n",
       "\ncan't create object of such type: x", 1},
      {"script class twice", "class c\nmethod init\nend method\nend class\nnew c, o\nnew c, o\n",
       "\nthere's already declared object o", 1},
      {"operand naming a non-variable",
       "class c\nmethod init\nend method\nend class\nnew c, o\npush o\n",
       "\nno such var: o is not a variable", 1},
      {"cthis at top level", "method m\npush 1\nend method\ncthis m\npop $a\ncall $a, print\n",
       "\nint _regax: 1", 0},
      {"deleting the running object",
       "class c\nmethod init\nend method\nmethod run\ncall global, kill\ncthis getname\npop "
       "$a\ncall $a, print\nend method\nend class\n"
       "method kill\ndelete o\nend method\nnew c, o\ncall o, run\npush \"o\"\ncthis hasvar\npop "
       "$a\ncall $a, print\n",
       "\nstring _regax: o\nint _regax: 0", 0},
  };
  // std::size counts the rows above. Two of them fix scoping. Labels belong to their method, so
  // the same label in two methods is allowed, and a jump to a label of another method ends with no
  // such label. Deleting the object whose method is running lets that method finish, still
  // reporting its name o, after which hasvar finds no o.
  RunScriptCases(cases, std::size(cases));
}

// play only records which game runs next, so of two plays the later wins, and a game's init may
// play the next one. When a game ends its exit method runs, as the bye in the first row shows.
TEST(ScriptObjects, GamesAndContext) {
  // Errors raised while a game runs are preceded by a context block naming the game, the class and
  // the method, with the chain of calls after within; a failing pop adds a second block.
  // addtogamevars registers an extra name for an object in the running game, refuses a name
  // already taken and fails when no game runs. buildfullname registers the game, object and
  // variable names joined, so v of object b in game room becomes roombv.
  static const Case cases[] = {
      {"play records the next game; last one wins",
       "push \"a\"\ncall gameapi, play\npush \"room\"\ncall gameapi, play\ngame room\nmethod "
       "init\ncall gameapi, getgamename\npop $a\ncall $a, print\nend method\n"
       "method exit\npush \"bye\"\npop $a\ncall $a, print\nend method\nend game\n",
       "\nstring _regax: room\nstring _regax: bye", 0},
      {"game sequence",
       "push \"one\"\ncall gameapi, play\ngame one\nmethod init\npush \"two\"\ncall gameapi, "
       "play\nend method\nend game\n"
       "game two\nmethod init\ncthis getname\npop $a\ncall $a, print\nend method\nend game\n",
       "\nstring _regax: two", 0},
      {"game method outside a game", "call gameapi, pause\n", "\ncall game method not within game!",
       1},
      {"context block",
       "push \"room\"\ncall gameapi, play\ngame room\nmethod init\ncthis go\nend method\nmethod "
       "go\npush zz\nend method\nend game\n",
       "\ngame : room\nclass : room\nmethod: go within go\nno such var: zz", 1},
      {"pop context block",
       "push \"room\"\ncall gameapi, play\ngame room\nmethod init\npop $a\nend method\nend game\n",
       "\ngame : room\nclass : room\nmethod: init\ngame : room\nclass : room\nmethod: init within "
       "init\nInterpPop  : stack pointer < 0",
       1},
      {"aliases die with their object",
       "push \"room\"\ncall gameapi, play\ngame room\nmethod init\nnew int, v\ncall v, "
       "make\ndelete v\ncall alias, print\nend method\nend game\n"
       "method make\npush \"alias\"\ncthis addtogamevars\nend method\n",
       "\ngame : room\nclass : room\nmethod: addtogamevars within init\nno such var: alias", 1},
      {"alias is found and delete of an alias only drops it",
       "push \"room\"\ncall gameapi, play\ngame room\nmethod init\nnew c, b\nend method\nend game\n"
       "class c\nmethod init\nnew int, v\nmov v, 3\npush \"al\"\ncall v, addtogamevars\ncall v, "
       "buildfullname\nend method\nend class\n"
       "method exit\ncall al, print\ncall roombv, print\ndelete al\ncall v, print\nend method\n",
       "\nint v: 3\nint v: 3\ngame : room\nclass : room\nmethod: print within exit\nno such var: v",
       1},
      {"addtogamevars twice",
       "push \"room\"\ncall gameapi, play\ngame room\nmethod init\npush \"x\"\ncthis "
       "addtogamevars\npush \"x\"\ncthis addtogamevars\nend method\nend game\n",
       "\nthere's already declared object x", 1},
      {"addtogamevars without a game", "push \"x\"\ncthis addtogamevars\n",
       "\naddtogamevars: no game is running", 1},
      {"playing a class",
       "push \"c\"\ncall gameapi, play\nclass c\nmethod init\nend method\nend class\n",
       "\ncan't play c: it is not a game", 1},
  };
  // std::size counts the rows above. The last row shows that playing a class name ends the script
  // with status 1.
  RunScriptCases(cases, std::size(cases));
}
