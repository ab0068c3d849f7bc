// The string variable: its method table, its arithmetic and its built-in methods.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/files.h"
#include "object/method_table.h"
#include "script/variables_internal.h"

namespace adv {

using namespace variables;

// The method table: constant, name, alias, handler, what it does (arguments in push order).
#define STRING_METHODS(X)                                                                        \
  X(kStrGet, "get", "to_s", str_get, "push the text")                                            \
  X(kStrSet, "set", "", str_set, "text = popped text")                                           \
  X(kStrLoad, "load", "", str_load,                                                              \
    "path, default: read the whole file, or use default and write it (fileok: 1 when the file "  \
    "was read or the default written)")                                                          \
  X(kStrSave, "save", "", str_save, "path: write the text; fileok tells whether it worked")      \
  X(kStrGetB, "getb", "", str_getb, "start, n: push n characters from start")                    \
  X(kStrPrint, "print", "", str_print, "write \"string \" name \": \" text")                     \
  X(kStrSub, "sub", "", str_sub, "pop one value into ax")                                        \
  X(kStrGetE, "gete", "", str_gete,                                                              \
    "back, n: push the n characters ending back characters before the end")                      \
  X(kStrLength, "length", "", str_length, "push the length")                                     \
  X(kStrClear, "clear", "", str_clear, "remove spaces, tabs and line feeds from both ends")      \
  X(kStrContains, "contains", "", str_contains, "text: push 1 if text occurs, else 0")           \
  X(kStrChange, "change", "", str_change, "from, to: replace every occurrence of from by to")    \
  X(kStrFind, "find", "", str_find, "text: push the index of the first occurrence, or -1")       \
  X(kStrFindFrom, "findfrom", "", str_findfrom,                                                  \
    "start, text: push the index of the first occurrence at or after start, or -1")              \
  X(kStrToI, "to_i", "", str_to_i, "push the text read as an int")                               \
  X(kStrToR, "to_r", "", str_to_r, "push the text read as a real")                               \
  X(kStrIsPtr, "isptr", "", str_isptr, "push 1 if the text names a reachable object, else 0")    \
  X(kStrToU, "to_u", "", str_to_u, "push the text in upper case")                                \
  X(kStrToL, "to_l", "", str_to_l, "push the text in lower case")                                \
  X(kStrGetByte, "getbyte", "", str_getbyte, "pos: push the byte at pos (signed), or -1")        \
  X(kStrSetByte, "setbyte", "", str_setbyte, "pos, byte: set the byte at pos")                   \
  X(kStrCmpAlph, "cmpalph", "", str_cmpalph, "text: push the alphabetical comparison with text") \
  X(kStrFileOk, "fileok", "", object_fileok,                                                     \
    "push 1 when the last load or save worked, else 0 (0 before any)")

// kStringMethodCount comes after the last row's constant, so it counts the rows when each row adds
// one constant.
enum StringMethod { STRING_METHODS(METHOD_ENUM) kStringMethodCount };

namespace {
// Only space, tab and line feed are trimmed; carriage returns and other white space stay in the
// text.
bool IsTrimmed(char c) {
  return c == ' ' || c == '\t' || c == '\n';
}

// n characters from start, clipped to the text.
String Slice(const char* s, int len, int start, int n) {
  String out("");
  if (start < 0) start = 0;
  if (n <= 0 || start >= len) return out;
  if (n > len - start) n = len - start;
  out.AppendBytes(s + start, n);
  return out;
}

// ---- the methods, in table order ------------------------------------------------------

void str_get(StringVar& self) {
  PushString(self.GetString());
}

void str_set(StringVar& self) {
  const char* t = PopString();
  self.Text.Assign(t);
}

void str_load(StringVar& self) {
  // The default was pushed after the path, so it comes off the stack first.
  const String fallback = PopString();
  const String path = PopString();
  self.FileOk = ReadOrCreateText(self.Text, path.CStr(), fallback.CStr());
  // If the read left Text with no buffer, it becomes empty, because every method below passes
  // GetString straight to strlen or strstr.
  if (!self.Text.CStr()) self.Text.Assign("");
}

void str_save(StringVar& self) {
  const String path = PopString();
  self.FileOk = WriteTextFile(self.GetString(), path.CStr());
  // A failed save only warns; the script goes on, and fileok reports the result.
  if (!self.FileOk) Warn("can't save string %s to %s", self.Name.CStr(), path.CStr());
}

void str_getb(StringVar& self) {
  // n was pushed last, so it is popped before start.
  const int n = PopInt();
  const int start = PopInt();
  const char* s = self.GetString();
  // For "hello" with start 1 and n 3 this pushes "ell"; Slice does the clipping.
  PushString(Slice(s, static_cast<int>(std::strlen(s)), start, n));
}

void str_print(StringVar& self) {
  // A variable with no name prints as an empty name.
  EngineMessage("\nstring %s: %s", self.Name.CStr() ? self.Name.CStr() : "", self.GetString());
}

void str_sub(StringVar&) {
  // The string's own text is not touched; one stack value goes into register 0.
  PopToReg(0);
}

void str_gete(StringVar& self) {
  const int n = PopInt();
  int back = PopInt();
  const char* s = self.GetString();
  const int len = static_cast<int>(std::strlen(s));
  // A negative back counts as 0. A back that reaches the start of the text, or a non-positive n,
  // pushes an empty text.
  if (back < 0) back = 0;
  if (n <= 0 || back >= len) {
    PushString("");
    return;
  }
  // For "abcdef" (len 6) with back 1 and n 3: end is 5 and start is 2, so "cde" is pushed. With
  // back 4 and n 5, end is 2 and start is clamped to 0, giving "ab".
  const int end = len - back;
  const int start = end - n < 0 ? 0 : end - n;
  PushString(Slice(s, len, start, end - start));
}

void str_length(StringVar& self) {
  PushInt(static_cast<int>(std::strlen(self.GetString())));
}

void str_clear(StringVar& self) {
  const char* s = self.GetString();
  const int len = static_cast<int>(std::strlen(s));
  // a moves right past trimmed bytes and b moves left, never crossing a. For "  hi\n", a ends at 2
  // and b at 4, which gives "hi". A text made only of trimmed bytes leaves a equal to b, so it
  // becomes empty.
  int a = 0, b = len;
  while (a < b && IsTrimmed(s[a])) ++a;
  while (b > a && IsTrimmed(s[b - 1])) --b;
  String t = Slice(s, len, a, b - a);
  self.Text.Assign(t.CStr());
}

void str_contains(StringVar& self) {
  const char* t = PopString();
  // strstr finds an empty text at position 0, so contains "" pushes 1.
  PushInt(std::strstr(self.GetString(), t) ? 1 : 0);
}

void str_change(StringVar& self) {
  // to was pushed last, so it is popped first.
  const String to = PopString();
  const String from = PopString();
  // An empty from is refused because strstr would match it again at the same place and the scan
  // would never move on.
  if (from.Length() == 0)
    ScriptFatal("string change: empty text to replace in %s", self.Name.CStr());
  String out("");
  const char* p = self.GetString();
  // Each search starts after the last match, so inserted text is never searched again. For "aaa"
  // with from "aa" and to "b", the result is "ba". The result is built apart from the text and
  // assigned only at the end, because p points into the old text.
  while (const char* hit = std::strstr(p, from.CStr())) {
    out.AppendBytes(p, static_cast<int>(hit - p));
    out.Append(to.CStr());
    p = hit + from.Length();
  }
  out.Append(p);
  self.Text.Assign(out.CStr());
}

void str_find(StringVar& self) {
  const char* t = PopString();
  const char* hit = std::strstr(self.GetString(), t);
  // The index is the byte offset from the start of the text.
  PushInt(hit ? static_cast<int>(hit - self.GetString()) : -1);
}

void str_findfrom(StringVar& self) {
  const String t = PopString();
  // The search text was pushed after start, so it comes off the stack first.
  const int start = PopInt();
  const char* s = self.GetString();
  // A start outside the text pushes -1, even for an empty search text. A hit is counted from the
  // start of the text, not from start: in "abcabc" from 1, "abc" gives 3.
  if (start < 0 || start >= static_cast<int>(std::strlen(s))) {
    PushInt(-1);
    return;
  }
  const char* hit = std::strstr(s + start, t.CStr());
  PushInt(hit ? static_cast<int>(hit - s) : -1);
}

void str_to_i(StringVar& self) {
  PushInt(TextToInt(self.GetString()));
}

void str_to_r(StringVar& self) {
  PushReal(TextToFloat(self.GetString()));
}

void str_isptr(StringVar& self) {
  // The whole text is the key passed to LookupVar; any non-null result gives 1.
  PushInt(LookupVar(self.GetString()) ? 1 : 0);
}

// The text with the letters from..to moved by `shift` (the other case).
void PushShiftedCase(const char* s, char from, char to, int shift) {
  // Only bytes between from and to, inclusive, are shifted, so digits, punctuation and bytes above
  // 127 stay as they are: to_u of "aZ1" gives "AZ1".
  String t = s;
  char* p = const_cast<char*>(t.CStr());
  for (int i = 0; p[i]; ++i)
    if (p[i] >= from && p[i] <= to) p[i] = static_cast<char>(p[i] + shift);
  PushString(t);
}

void str_to_u(StringVar& self) {
  // The shift is 'A' - 'a', that is -32; to_l below uses +32.
  PushShiftedCase(self.GetString(), 'a', 'z', 'A' - 'a');
}

void str_to_l(StringVar& self) {
  PushShiftedCase(self.GetString(), 'A', 'Z', 'a' - 'A');
}

void str_getbyte(StringVar& self) {
  const int pos = PopInt();
  const char* s = self.GetString();
  const int len = static_cast<int>(std::strlen(s));
  // A byte above 127 reads as negative through signed char, so 0xE9 gives -23. A position outside
  // the text also gives -1, the same as a byte 0xFF.
  PushInt(pos >= 0 && pos < len ? static_cast<int>(static_cast<signed char>(s[pos])) : -1);
}

void str_setbyte(StringVar& self) {
  const int byte = PopInt();
  const int pos = PopInt();
  const char* s = self.GetString();
  // Only positions inside the current text can be set; the text never grows.
  if (pos < 0 || pos >= static_cast<int>(std::strlen(s))) return;
  // Only the low 8 bits of the value count, so 256 acts like 0. A zero byte cuts the text to pos
  // bytes: setbyte 2, 0 on "hello" leaves "he".
  if ((byte & 0xFF) == 0) {
    // The text ends there: keep it a plain C string, as every reader sees it.
    String cut;
    cut.AssignBytes(s, pos);
    self.Text = std::move(cut);
  } else {
    // The byte is written in place into Text's own buffer.
    const_cast<char*>(self.Text.CStr())[pos] = static_cast<char>(byte & 0xFF);
  }
}

void str_cmpalph(StringVar& self) {
  const char* t = PopString();
  const char* v = self.GetString();
  // i stops at the first differing byte or at the end of either text.
  int i = 0;
  while (v[i] && t[i] && v[i] == t[i]) ++i;
  // A text that ends first compares as larger: "ab" against "abc" pushes 1. Otherwise the result
  // is the signed difference of the first differing bytes: "a" against "c" gives 97 - 99 = -2.
  int r;
  if (!v[i] && !t[i])
    r = 0;
  else if (!v[i])
    r = 1;
  else if (!t[i])
    r = -1;
  else
    r = static_cast<signed char>(v[i]) - static_cast<signed char>(t[i]);
  PushInt(r);
}

void str_unknown(int number) {
  // This is reached for any method number that has no row in the table.
  ScriptFatal("unknown string built in method %d", number);
}

// The rows come in STRING_METHODS order, so a row's index is its constant.
constexpr MethodRow kStringRows[] = {STRING_METHODS(METHOD_ROWS)};
// Scripts store method numbers: every row keeps its place, new ones go at the end.
static_assert(kStrCmpAlph == 21 && kStrFileOk == 22);
// The built-in dispatch set is fixed at compile time; numbers it does not know go to str_unknown.
constexpr MethodSet kStringMethods = MakeMethodSet(kStringRows, str_unknown);

// gStringTable owns the script class, and Methods is a plain pointer to it.
std::unique_ptr<ScriptClass> gStringTable;
}  // namespace

ScriptClass* StringVar::Methods = nullptr;

// This must run before any StringVar is built, because the constructor hands Methods to Var;
// before it, Var gets nullptr.
void StringVar::RegisterMethods() {
  gStringTable = BuildMethodTable("string", kStringRows);
  Methods = gStringTable.get();
}
void StringVar::FreeMethods() {
  gStringTable.reset();
  Methods = nullptr;
}

StringVar::StringVar(const char* name) : Var(Methods, name) {
  Builtins = &kStringMethods;
  TypeCode = kVarString;
  // A new string holds the text "null", not an empty text.
  Text.Assign("null");
}

void StringVar::Set(Var* src) {
  // Setting a string from itself is skipped, so Text is never assigned from its own buffer.
  if (src == this) return;
  Text.Assign(src->GetString());
}
void StringVar::SetInt(int n) {
  char buf[16];
  // Sixteen bytes hold any 32-bit int in decimal, with its sign and the terminator.
  FormatInt(buf, sizeof buf, n);
  Text.Assign(buf);
}
void StringVar::SetReal(float x) {
  FormatReal(Text, x);
}
void StringVar::SetString(const String& text) {
  // A null text becomes empty; the other overload does the same.
  Text.Assign(text.CStr() ? text.CStr() : "");
}
void StringVar::SetString(const char* text) {
  Text.Assign(text ? text : "");
}

int StringVar::Cmp(Var* src) {
  // Every Cmp compares texts, so numbers compare by their decimal form: "10" against 9 is
  // negative, because '1' sorts before '9'.
  return std::strcmp(GetString(), src->GetString());
}
int StringVar::Cmp(int n) {
  char buf[16];
  FormatInt(buf, sizeof buf, n);
  return std::strcmp(GetString(), buf);
}
int StringVar::Cmp(float x) {
  String t;
  FormatReal(t, x);
  return std::strcmp(GetString(), t.CStr());
}
int StringVar::Cmp(const char* text) {
  return std::strcmp(GetString(), text ? text : "");
}

// A string only adds: it pushes its text joined with the partner's text (a variable's text, an
// int's decimal, a real's "%f" form, a literal text), in the order the operands stand.
void StringVar::Arithmetic(ArithOp op, const ArithOperand& other, ArithSide side) {
  // Every operator except addition goes to Forbidden.
  if (op != ArithOp::kAdd) Forbidden(ArithWord(op, side));
  char digits[16];
  String formatted;
  const char* text = "";
  switch (other.Kind) {
    case ArithOperand::kVariable:
      if (other.Variable == this) {  // the stack may move the text while it is copied
        String copy = GetString();
        PushConcat(GetString(), copy.CStr());
        return;
      }
      text = other.Variable->GetString();
      break;
    case ArithOperand::kInt:
      FormatInt(digits, sizeof digits, other.Int);
      text = digits;
      break;
    case ArithOperand::kReal:
      FormatReal(formatted, other.Real);
      text = formatted.CStr();
      break;
    case ArithOperand::kText:
      text = other.Text;
      break;
  }
  // kRight means the string stands on the right, so the partner's text comes first: 5 + a string
  // holding "x" pushes "5x".
  if (side == ArithSide::kRight)
    PushConcat(text, GetString());
  else
    PushConcat(GetString(), text);
}

}  // namespace adv
