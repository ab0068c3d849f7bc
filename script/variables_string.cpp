// The string variable: its method table, its arithmetic and its built-in methods.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/files.h"
#include "object/method_table.h"
#include "script/variables_internal.h"

namespace adv {

using namespace variables;

#define STRING_METHODS(X)                                                                         \
  X(kStrGet, "get", "to_s", "push the text")                                                      \
  X(kStrSet, "set", "", "text = popped text")                                                     \
  X(kStrLoad, "load", "", "path, default: read the whole file, or use default and write it")      \
  X(kStrSave, "save", "", "path: write the text")                                                 \
  X(kStrGetB, "getb", "", "start, n: push n characters from start")                               \
  X(kStrPrint, "print", "", "write \"string \" name \": \" text")                                 \
  X(kStrSub, "sub", "", "pop one value into ax")                                                  \
  X(kStrGetE, "gete", "", "back, n: push the n characters ending back characters before the end") \
  X(kStrLength, "length", "", "push the length")                                                  \
  X(kStrClear, "clear", "", "remove spaces, tabs and line feeds from both ends")                  \
  X(kStrContains, "contains", "", "text: push 1 if text occurs, else 0")                          \
  X(kStrChange, "change", "", "from, to: replace every occurrence of from by to")                 \
  X(kStrFind, "find", "", "text: push the index of the first occurrence, or -1")                  \
  X(kStrFindFrom, "findfrom", "",                                                                 \
    "start, text: push the index of the first occurrence at or after start, or -1")               \
  X(kStrToI, "to_i", "", "push the text read as an int")                                          \
  X(kStrToR, "to_r", "", "push the text read as a real")                                          \
  X(kStrIsPtr, "isptr", "", "push 1 if the text names a reachable object, else 0")                \
  X(kStrToU, "to_u", "", "push the text in upper case")                                           \
  X(kStrToL, "to_l", "", "push the text in lower case")                                           \
  X(kStrGetByte, "getbyte", "", "pos: push the byte at pos (signed), or -1")                      \
  X(kStrSetByte, "setbyte", "", "pos, byte: set the byte at pos")                                 \
  X(kStrCmpAlph, "cmpalph", "", "text: push the alphabetical comparison with text")

enum StringMethod { STRING_METHODS(METHOD_ENUM) kStringMethodCount };

namespace {
const MethodRow kStringRows[] = {STRING_METHODS(METHOD_ROWS)};
std::unique_ptr<ScriptClass> gStringTable;
}  // namespace

ScriptClass* StringVar::Methods = nullptr;

void StringVar::RegisterMethods() {
  gStringTable = BuildMethodTable("string", kStringRows);
  Methods = gStringTable.get();
}
void StringVar::FreeMethods() {
  gStringTable.reset();
  Methods = nullptr;
}

StringVar::StringVar(const char* name) : Var(Methods, name) {
  TypeCode = kVarString;
  Text.Assign("null");
}

void StringVar::Set(Var* src) {
  if (src == this) return;
  Text.Assign(src->GetString());
}
void StringVar::SetInt(int n) {
  char buf[16];
  FormatInt(buf, sizeof buf, n);
  Text.Assign(buf);
}
void StringVar::SetReal(float x) {
  FormatReal(Text, x);
}
void StringVar::SetString(const String& text) {
  Text.Assign(text.CStr() ? text.CStr() : "");
}
void StringVar::SetString(const char* text) {
  Text.Assign(text ? text : "");
}

int StringVar::Cmp(Var* src) {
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
  if (side == ArithSide::kRight)
    PushConcat(text, GetString());
  else
    PushConcat(GetString(), text);
}

namespace {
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
}  // namespace

void StringVar::CallBuiltin(int index) {
  const char* s = GetString();
  int len = static_cast<int>(std::strlen(s));
  switch (index) {
    case kStrGet:
      PushString(s);
      break;
    case kStrSet: {
      const char* t = PopString();
      Text.Assign(t);
      break;
    }
    case kStrLoad: {
      String fallback = PopString();
      String path = PopString();
      ReadOrCreateText(Text, path.CStr(), fallback.CStr());
      if (!Text.CStr()) Text.Assign("");
      break;
    }
    case kStrSave: {
      String path = PopString();
      if (!WriteTextFile(s, path.CStr()))
        adv::Warn("can't save string %s to %s", Name.CStr(), path.CStr());
      break;
    }
    case kStrGetB: {
      int n = PopInt();
      int start = PopInt();
      PushString(Slice(s, len, start, n));
      break;
    }
    case kStrPrint:
      EngineMessage("\nstring %s: %s", Name.CStr() ? Name.CStr() : "", s);
      break;
    case kStrSub:
      PopToReg(0);
      break;
    case kStrGetE: {
      int n = PopInt();
      int back = PopInt();
      if (back < 0) back = 0;
      if (n <= 0 || back >= len) {
        PushString("");
        break;
      }
      int end = len - back;
      int start = end - n < 0 ? 0 : end - n;
      PushString(Slice(s, len, start, end - start));
      break;
    }
    case kStrLength:
      PushInt(len);
      break;
    case kStrClear: {
      int a = 0, b = len;
      while (a < b && IsTrimmed(s[a])) ++a;
      while (b > a && IsTrimmed(s[b - 1])) --b;
      String t = Slice(s, len, a, b - a);
      Text.Assign(t.CStr());
      break;
    }
    case kStrContains: {
      const char* t = PopString();
      PushInt(std::strstr(GetString(), t) ? 1 : 0);
      break;
    }
    case kStrChange: {
      String to = PopString();
      String from = PopString();
      if (from.Length() == 0)
        ScriptFatal("string change: empty text to replace in %s", Name.CStr());
      String out("");
      const char* p = s;
      while (const char* hit = std::strstr(p, from.CStr())) {
        out.AppendBytes(p, static_cast<int>(hit - p));
        out.Append(to.CStr());
        p = hit + from.Length();
      }
      out.Append(p);
      Text.Assign(out.CStr());
      break;
    }
    case kStrFind: {
      const char* t = PopString();
      const char* hit = std::strstr(GetString(), t);
      PushInt(hit ? static_cast<int>(hit - GetString()) : -1);
      break;
    }
    case kStrFindFrom: {
      String t = PopString();
      int start = PopInt();
      if (start < 0 || start >= len) {
        PushInt(-1);
        break;
      }
      const char* hit = std::strstr(s + start, t.CStr());
      PushInt(hit ? static_cast<int>(hit - s) : -1);
      break;
    }
    case kStrToI:
      PushInt(TextToInt(s));
      break;
    case kStrToR:
      PushReal(TextToFloat(s));
      break;
    case kStrIsPtr:
      PushInt(LookupVar(s) ? 1 : 0);
      break;
    case kStrToU:
    case kStrToL: {
      String t = s;
      char* p = const_cast<char*>(t.CStr());
      for (int i = 0; i < len; ++i) {
        if (index == kStrToU && p[i] >= 'a' && p[i] <= 'z')
          p[i] = static_cast<char>(p[i] - 'a' + 'A');
        if (index == kStrToL && p[i] >= 'A' && p[i] <= 'Z')
          p[i] = static_cast<char>(p[i] - 'A' + 'a');
      }
      PushString(t);
      break;
    }
    case kStrGetByte: {
      int pos = PopInt();
      PushInt(pos >= 0 && pos < len ? static_cast<int>(static_cast<signed char>(s[pos])) : -1);
      break;
    }
    case kStrSetByte: {
      int byte = PopInt();
      int pos = PopInt();
      if (pos >= 0 && pos < len) {
        if ((byte & 0xFF) == 0) {
          // The text ends there: keep it a plain C string, as every reader sees it.
          String cut;
          cut.AssignBytes(s, pos);
          Text = std::move(cut);
        } else {
          const_cast<char*>(Text.CStr())[pos] = static_cast<char>(byte & 0xFF);
        }
      }
      break;
    }
    case kStrCmpAlph: {
      const char* t = PopString();
      const char* v = GetString();
      int i = 0;
      while (v[i] && t[i] && v[i] == t[i]) ++i;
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
      break;
    }
    default:
      ScriptFatal("unknown string built in method %d", index);
  }
}

}  // namespace adv
