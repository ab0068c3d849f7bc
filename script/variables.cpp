#include "script/variables.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/files.h"
#include "core/log.h"
#include "object/method_table.h"
#include "script/interpreter.h"
#include "script/stack.h"

namespace adv {

// ---------------------------------------------------------------------------------------------
// Method tables.

#define INT_METHODS(X)                                                                            \
  X(kIntGet, "get", "to_i", "push the value")                                                     \
  X(kIntSet, "set", "", "value = popped int")                                                     \
  X(kIntLoad, "load", "", "path, default: read the value from path, or use default and write it") \
  X(kIntSave, "save", "", "path: write the value (\"%d\")")                                       \
  X(kIntAbs, "abs", "", "push the absolute value")                                                \
  X(kIntSqrt, "sqrt", "", "push the truncated square root")                                       \
  X(kIntPrint, "print", "", "write \"int \" name \": \" value")                                   \
  X(kIntRand, "rand", "", "push a random number from 0 to value-1")                               \
  X(kIntLength, "length", "", "a, b: push the truncated square root of a*a + b*b")                \
  X(kIntSgn, "sgn", "", "push -1, 0 or 1")                                                        \
  X(kIntPow, "pow", "", "n: push value to the power n (1 when n <= 0)")                           \
  X(kIntToR, "to_r", "", "push the value as a real")                                              \
  X(kIntToS, "to_s", "", "push the value as text")

#define REAL_METHODS(X)                                                                            \
  X(kRealGet, "get", "to_r", "push the value")                                                     \
  X(kRealSet, "set", "", "value = popped real")                                                    \
  X(kRealLoad, "load", "", "path, default: read the value from path, or use default and write it") \
  X(kRealSave, "save", "", "path: write the value (\"%f\")")                                       \
  X(kRealAbs, "abs", "", "push the absolute value")                                                \
  X(kRealSqrt, "sqrt", "", "push the square root")                                                 \
  X(kRealPrint, "print", "", "write \"real \" name \": \" value")                                  \
  X(kRealLength, "length", "", "a, b: push the square root of a*a + b*b")                          \
  X(kRealRadSin, "radsin", "", "push the sine (radians)")                                          \
  X(kRealRadCos, "radcos", "", "push the cosine (radians)")                                        \
  X(kRealRadTg, "radtg", "", "push the tangent (radians)")                                         \
  X(kRealRadCtg, "radctg", "", "push 1 / tangent (radians)")                                       \
  X(kRealGetPi, "getpi", "", "push pi")                                                            \
  X(kRealSin, "sin", "", "push the sine (degrees)")                                                \
  X(kRealCos, "cos", "", "push the cosine (degrees)")                                              \
  X(kRealTg, "tg", "", "push the tangent (degrees)")                                               \
  X(kRealCtg, "ctg", "", "push 1 / tangent (degrees)")                                             \
  X(kRealGetE, "gete", "", "push e")                                                               \
  X(kRealLog, "log", "", "push the natural logarithm")                                             \
  X(kRealPow, "pow", "", "p: push value to the power p")                                           \
  X(kRealPowF, "powf", "", "base, p: push base to the power p")                                    \
  X(kRealAsin, "asin", "", "push the arc sine (radians)")                                          \
  X(kRealAcos, "acos", "", "push the arc cosine (radians)")                                        \
  X(kRealSgn, "sgn", "", "push int -1, 0 or 1")                                                    \
  X(kRealToI, "to_i", "", "push the truncated int")                                                \
  X(kRealToS, "to_s", "", "push the value as text (\"%f\")")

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

enum IntMethod { INT_METHODS(METHOD_ENUM) kIntMethodCount };
enum RealMethod { REAL_METHODS(METHOD_ENUM) kRealMethodCount };
enum StringMethod { STRING_METHODS(METHOD_ENUM) kStringMethodCount };

namespace {
const MethodRow kIntRows[] = {INT_METHODS(METHOD_ROWS)};
const MethodRow kRealRows[] = {REAL_METHODS(METHOD_ROWS)};
const MethodRow kStringRows[] = {STRING_METHODS(METHOD_ROWS)};
std::unique_ptr<ScriptClass> gIntTable, gRealTable, gStringTable;

inline int CmpReal(float v, float x) {
  if (v == x) return 0;
  return x > v ? -1 : 1;
}

RegisterVar* Ax() {
  return Interpreter::Regs[0];
}
RegisterVar* Dx() {
  return Interpreter::Regs[3];
}

void IntQuotient(int v, int d) {
  if (d == 0) ScriptFatal("division by 0");
  if (d == -1) {  // INT_MIN / -1 would trap
    Ax()->SetAsInt(WrapSub(0, v));
    Dx()->SetAsInt(0);
    return;
  }
  Ax()->SetAsInt(v / d);
  Dx()->SetAsInt(v % d);
}

[[noreturn]] void Forbidden(const char* word) {
  ScriptFatal("forbidden instruction %s", word);
}

void FormatInt(char* buf, size_t, int n) {
  FormatIntFast(buf, n);
}
void FormatReal(String& out, float x) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%f", static_cast<double>(x));
  out.Assign(buf);
}

// Pushes a followed by b, built in the stack register itself: one copy, no allocation once
// the register's buffer is big enough.
void PushConcat(const char* a, const char* b) {
  RegisterVar* slot = Interpreter::Sp + 1 < Interpreter::kStackSize
                          ? Interpreter::Stack[Interpreter::Sp + 1]
                          : nullptr;
  if (!slot) {
    PushString("");  // ends with "stack overflow"
    return;
  }
  String& buf = slot->StringPart.Text;
  const char* lo = buf.CStr();
  const char* hi = lo ? lo + buf.Capacity() : nullptr;
  auto inside = [&](const char* p) { return lo && p >= lo && p < hi; };
  if (inside(a) || inside(b)) {
    static String scratch;
    scratch.Assign(a);
    scratch.Append(b);
    PushString(scratch.CStr());
    return;
  }
  buf.Assign(a);
  buf.Append(b);
  slot->MakeType(kVarString);
  ++Interpreter::Sp;
}

int ScriptRandom() {
  return std::rand();
}
}  // namespace

int FormatIntFast(char* buf, int n) {
  char digits[12];
  unsigned u = n < 0 ? 0u - static_cast<unsigned>(n) : static_cast<unsigned>(n);
  int k = 0;
  do {
    digits[k++] = static_cast<char>('0' + u % 10);
    u /= 10;
  } while (u);
  int len = 0;
  if (n < 0) buf[len++] = '-';
  while (k) buf[len++] = digits[--k];
  buf[len] = '\0';
  return len;
}

int FloatToInt(float x) {
  if (std::isnan(x)) return 0;
  if (x >= 2147483648.0f) return 2147483647;
  if (x <= -2147483648.0f) return -2147483647 - 1;
  return static_cast<int>(x);
}

// ---------------------------------------------------------------------------------------------
// Var: the base refuses everything.

// Only a string shows its text; ints and reals fill theirs before they show it.
Var::Var(ScriptClass* cls, const char* name) : ScriptObject(cls) {
  ScriptObject::SetName(name ? name : "");
}

void Var::Set(Var*) {
  Forbidden("Set");
}
int Var::GetInt() {
  Forbidden("GetInt");
}
const char* Var::GetString() {
  Forbidden("GetString");
}
float Var::GetReal() {
  Forbidden("GetReal");
}
void Var::SetInt(int) {
  Forbidden("SetInt");
}
void Var::SetReal(float) {
  Forbidden("SetReal");
}
void Var::SetString(const String&) {
  Forbidden("SetString");
}
void Var::SetString(const char*) {
  Forbidden("SetString");
}
void Var::Save(const char*) {
  Forbidden("Save");
}
void Var::Load(const char*) {
  Forbidden("Load");
}
int Var::Cmp(Var*) {
  Forbidden("Cmp");
}
int Var::Cmp(int) {
  Forbidden("Cmp");
}
int Var::Cmp(float) {
  Forbidden("Cmp");
}
int Var::Cmp(const char*) {
  Forbidden("Cmp");
}
void Var::Add(Var*) {
  Forbidden("Add");
}
void Var::Add(float) {
  Forbidden("Add");
}
void Var::Add(int) {
  Forbidden("Add");
}
void Var::Add(const char*) {
  Forbidden("Add");
}
void Var::AddR(float) {
  Forbidden("AddR");
}
void Var::AddR(int) {
  Forbidden("AddR");
}
void Var::AddR(const char*) {
  Forbidden("AddR");
}
void Var::Sub(Var*) {
  Forbidden("Sub");
}
void Var::Sub(int) {
  Forbidden("Sub");
}
void Var::Sub(const char*) {
  Forbidden("Sub");
}
void Var::Sub(float) {
  Forbidden("Sub");
}
void Var::SubR(const char*) {
  Forbidden("SubR");
}
void Var::SubR(int) {
  Forbidden("SubR");
}
void Var::SubR(float) {
  Forbidden("SubR");
}
void Var::Mul(Var*) {
  Forbidden("Mul");
}
void Var::Mul(int) {
  Forbidden("Mul");
}
void Var::Mul(float) {
  Forbidden("Mul");
}
void Var::Mul(const char*) {
  Forbidden("Mul");
}
void Var::MulR(const char*) {
  Forbidden("MulR");
}
void Var::MulR(int) {
  Forbidden("MulR");
}
void Var::MulR(float) {
  Forbidden("MulR");
}
void Var::Div(Var*) {
  Forbidden("Div");
}
void Var::Div(int) {
  Forbidden("Div");
}
void Var::Div(float) {
  Forbidden("Div");
}
void Var::Div(const char*) {
  Forbidden("Div");
}
void Var::DivR(const char*) {
  Forbidden("DivR");
}
void Var::DivR(int) {
  Forbidden("DivR");
}
void Var::DivR(float) {
  Forbidden("DivR");
}
void Var::InitReg(ScriptClass*, ScriptClass*, ScriptClass*) {}

// ---------------------------------------------------------------------------------------------
// IntVar

ScriptClass* IntVar::Methods = nullptr;

void IntVar::RegisterMethods() {
  gIntTable = BuildMethodTable("int", kIntRows);
  Methods = gIntTable.get();
}
void IntVar::FreeMethods() {
  gIntTable.reset();
  Methods = nullptr;
}

IntVar::IntVar(const char* name) : Var(Methods, name) {
  TypeCode = kVarInt;
}

const char* IntVar::GetString() {
  char buf[16];
  FormatInt(buf, sizeof buf, Value);
  Text.Assign(buf);
  return Text.CStr();
}

int IntVar::Cmp(Var* src) {
  return CmpDiff(Value, src->GetInt());
}
int IntVar::Cmp(int n) {
  return CmpDiff(Value, n);
}
int IntVar::Cmp(float x) {
  return CmpReal(static_cast<float>(Value), x);
}
int IntVar::Cmp(const char* text) {
  return CmpDiff(Value, TextToInt(text));
}
void IntVar::Add(Var* src) {
  PushInt(WrapAdd(Value, src->GetInt()));
}
void IntVar::Add(float x) {
  PushInt(WrapAdd(Value, FloatToInt(x)));
}
void IntVar::Add(int n) {
  PushInt(WrapAdd(Value, n));
}
void IntVar::Add(const char* text) {
  PushInt(WrapAdd(Value, TextToInt(text)));
}
void IntVar::AddR(float x) {
  PushReal(x + static_cast<float>(Value));
}
void IntVar::AddR(int n) {
  PushInt(WrapAdd(n, Value));
}
void IntVar::AddR(const char* text) {
  char buf[16];
  FormatInt(buf, sizeof buf, Value);
  PushConcat(text, buf);
}
void IntVar::Sub(Var* src) {
  PushInt(WrapSub(Value, src->GetInt()));
}
void IntVar::Sub(int n) {
  PushInt(WrapSub(Value, n));
}
void IntVar::Sub(float x) {
  PushInt(WrapSub(Value, FloatToInt(x)));
}
void IntVar::SubR(int n) {
  PushInt(WrapSub(n, Value));
}
void IntVar::SubR(float x) {
  PushReal(x - static_cast<float>(Value));
}
void IntVar::Mul(Var* src) {
  PushInt(WrapMul(Value, src->GetInt()));
}
void IntVar::Mul(int n) {
  PushInt(WrapMul(Value, n));
}
void IntVar::Mul(float x) {
  PushInt(FloatToInt(static_cast<float>(Value) * x));
}
void IntVar::MulR(int n) {
  PushInt(WrapMul(n, Value));
}
void IntVar::MulR(float x) {
  PushInt(FloatToInt(static_cast<float>(Value) * x));
}
void IntVar::Div(Var* src) {
  IntQuotient(Value, src->GetInt());
}
void IntVar::Div(int n) {
  IntQuotient(Value, n);
}
void IntVar::Div(float x) {
  if (x == 0.0f) ScriptFatal("division by 0");
  Ax()->SetAsInt(FloatToInt(static_cast<float>(Value) / x));
}
void IntVar::DivR(int n) {
  IntQuotient(n, Value);
}
void IntVar::DivR(float x) {
  if (Value == 0) ScriptFatal("division by 0");
  Ax()->SetAsReal(x / static_cast<float>(Value));
}

void IntVar::CallBuiltin(int index) {
  switch (index) {
    case kIntGet:
      PushInt(Value);
      break;
    case kIntSet:
      Value = PopInt();
      break;
    case kIntLoad: {
      int fallback = PopInt();
      String path = PopString();
      ReadOrCreateInt(Value, path.CStr(), fallback);
      break;
    }
    case kIntSave: {
      String path = PopString();
      if (!WriteIntFile(Value, path.CStr()))
        adv::Warn("can't save int %s to %s", Name.CStr(), path.CStr());
      break;
    }
    case kIntAbs:
      PushInt(Value < 0 ? WrapSub(0, Value) : Value);
      break;
    case kIntSqrt:
      PushInt(Value <= 0 ? 0 : static_cast<int>(std::sqrt(static_cast<double>(Value))));
      break;
    case kIntPrint:
      EngineMessage("\nint %s: %d", Name.CStr() ? Name.CStr() : "", Value);
      break;
    case kIntRand:
      if (Value <= 0) ScriptFatal("asmVarInt->rand(i) error i = %d", Value);
      PushInt(ScriptRandom() % Value);
      break;
    case kIntLength: {
      int b = PopInt();
      int a = PopInt();
      // In double: a*a + b*b cannot overflow there.
      double sum = static_cast<double>(a) * a + static_cast<double>(b) * b;
      double root = std::sqrt(sum);
      PushInt(root >= 2147483647.0 ? 2147483647 : static_cast<int>(root));
      break;
    }
    case kIntSgn:
      PushInt(Value > 0 ? 1 : (Value < 0 ? -1 : 0));
      break;
    case kIntPow: {
      int n = PopInt();
      // Square-and-multiply gives the same wrapped product as n multiplications, in log n.
      unsigned result = 1, base = static_cast<unsigned>(Value);
      for (unsigned e = n > 0 ? static_cast<unsigned>(n) : 0; e; e >>= 1) {
        if (e & 1) result *= base;
        base *= base;
      }
      PushInt(static_cast<int>(result));
      break;
    }
    case kIntToR:
      PushReal(static_cast<float>(Value));
      break;
    case kIntToS:
      PushString(GetString());
      break;
    default:
      ScriptFatal("unknown int built in method %d", index);
  }
}

// ---------------------------------------------------------------------------------------------
// RealVar

ScriptClass* RealVar::Methods = nullptr;

void RealVar::RegisterMethods() {
  gRealTable = BuildMethodTable("real", kRealRows);
  Methods = gRealTable.get();
}
void RealVar::FreeMethods() {
  gRealTable.reset();
  Methods = nullptr;
}

RealVar::RealVar(const char* name) : Var(Methods, name) {
  TypeCode = kVarReal;
}

const char* RealVar::GetString() {
  FormatReal(Text, Value);
  return Text.CStr();
}

int RealVar::Cmp(Var* src) {
  return CmpReal(Value, src->GetReal());
}
int RealVar::Cmp(int n) {
  return CmpReal(Value, static_cast<float>(n));
}
int RealVar::Cmp(float x) {
  return CmpReal(Value, x);
}
int RealVar::Cmp(const char* text) {
  return CmpReal(Value, TextToFloat(text));
}
void RealVar::Add(Var* src) {
  PushReal(Value + src->GetReal());
}
void RealVar::Add(float x) {
  PushReal(Value + x);
}
void RealVar::Add(int n) {
  PushReal(Value + static_cast<float>(n));
}
void RealVar::Add(const char* text) {
  PushReal(TextToFloat(text) + Value);
}
void RealVar::AddR(float x) {
  PushReal(x + Value);
}
void RealVar::AddR(int n) {
  PushReal(static_cast<float>(n) + Value);
}
void RealVar::AddR(const char* text) {
  String v;
  FormatReal(v, Value);
  PushConcat(text, v.CStr());
}
void RealVar::Sub(Var* src) {
  PushReal(Value - src->GetReal());
}
void RealVar::Sub(int n) {
  PushReal(Value - static_cast<float>(n));
}
void RealVar::Sub(float x) {
  PushReal(Value - x);
}
void RealVar::SubR(int n) {
  PushReal(static_cast<float>(n) - Value);
}
void RealVar::SubR(float x) {
  PushReal(x - Value);
}
void RealVar::Mul(Var* src) {
  PushReal(Value * src->GetReal());
}
void RealVar::Mul(int n) {
  PushReal(Value * static_cast<float>(n));
}
void RealVar::Mul(float x) {
  PushReal(Value * x);
}
void RealVar::MulR(int n) {
  PushReal(static_cast<float>(n) * Value);
}
void RealVar::MulR(float x) {
  PushReal(x * Value);
}
void RealVar::Div(Var* src) {
  float d = src->GetReal();
  if (d == 0.0f) ScriptFatal("division by 0");
  Ax()->SetAsReal(Value / d);
}
void RealVar::Div(int n) {
  if (n == 0) ScriptFatal("division by 0");
  Ax()->SetAsReal(Value / static_cast<float>(n));
}
void RealVar::Div(float x) {
  if (x == 0.0f) ScriptFatal("division by 0");
  Ax()->SetAsReal(Value / x);
}
void RealVar::DivR(int n) {
  if (Value == 0.0f) ScriptFatal("division by 0");
  Ax()->SetAsReal(static_cast<float>(n) / Value);
}
void RealVar::DivR(float x) {
  if (Value == 0.0f) ScriptFatal("division by 0");
  Ax()->SetAsReal(x / Value);
}

void RealVar::CallBuiltin(int index) {
  constexpr double kDeg = 3.141592653589793 / 180.0;
  switch (index) {
    case kRealGet:
      PushReal(Value);
      break;
    case kRealSet:
      Value = PopReal();
      break;
    case kRealLoad: {
      float fallback = PopReal();
      String path = PopString();
      ReadOrCreateFloat(Value, path.CStr(), fallback);
      break;
    }
    case kRealSave: {
      String path = PopString();
      if (!WriteFloatFile(Value, path.CStr()))
        adv::Warn("can't save real %s to %s", Name.CStr(), path.CStr());
      break;
    }
    case kRealAbs:
      PushReal(std::fabs(Value));
      break;
    case kRealSqrt:
      PushReal(std::sqrt(Value));
      break;
    case kRealPrint:
      EngineMessage("\nreal %s: %g", Name.CStr() ? Name.CStr() : "", static_cast<double>(Value));
      break;
    case kRealLength: {
      float b = PopReal();
      float a = PopReal();
      PushReal(std::sqrt(a * a + b * b));
      break;
    }
    case kRealRadSin:
      PushReal(std::sin(Value));
      break;
    case kRealRadCos:
      PushReal(std::cos(Value));
      break;
    case kRealRadTg:
      PushReal(std::tan(Value));
      break;
    case kRealRadCtg:
      PushReal(1.0f / std::tan(Value));
      break;
    case kRealGetPi:
      PushReal(3.14159274f);
      break;
    case kRealSin:
      PushReal(static_cast<float>(std::sin(Value * kDeg)));
      break;
    case kRealCos:
      PushReal(static_cast<float>(std::cos(Value * kDeg)));
      break;
    case kRealTg:
      PushReal(static_cast<float>(std::tan(Value * kDeg)));
      break;
    case kRealCtg:
      PushReal(static_cast<float>(1.0 / std::tan(Value * kDeg)));
      break;
    case kRealGetE:
      PushReal(2.71828175f);
      break;
    case kRealLog:
      PushReal(std::log(Value));
      break;
    case kRealPow: {
      float p = PopReal();
      PushReal(std::pow(Value, p));
      break;
    }
    case kRealPowF: {
      float p = PopReal();
      float base = PopReal();
      PushReal(std::pow(base, p));
      break;
    }
    case kRealAsin:
      PushReal(std::asin(Value));
      break;
    case kRealAcos:
      PushReal(std::acos(Value));
      break;
    case kRealSgn:
      PushInt(Value > 0 ? 1 : (Value < 0 ? -1 : 0));
      break;
    case kRealToI:
      PushInt(FloatToInt(Value));
      break;
    case kRealToS:
      PushString(GetString());
      break;
    default:
      ScriptFatal("unknown real built in method %d", index);
  }
}

// ---------------------------------------------------------------------------------------------
// StringVar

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
void StringVar::Add(Var* src) {
  if (src == this) {
    String copy = GetString();
    PushConcat(GetString(), copy.CStr());
    return;
  }
  PushConcat(GetString(), src->GetString());
}
void StringVar::Add(float x) {
  String t;
  FormatReal(t, x);
  PushConcat(GetString(), t.CStr());
}
void StringVar::Add(int n) {
  char buf[16];
  FormatInt(buf, sizeof buf, n);
  PushConcat(GetString(), buf);
}
void StringVar::Add(const char* text) {
  PushConcat(GetString(), text);
}
void StringVar::AddR(float x) {
  String t;
  FormatReal(t, x);
  PushConcat(t.CStr(), GetString());
}
void StringVar::AddR(int n) {
  char buf[16];
  FormatInt(buf, sizeof buf, n);
  PushConcat(buf, GetString());
}
void StringVar::AddR(const char* text) {
  PushConcat(text, GetString());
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

// ---------------------------------------------------------------------------------------------
// RegisterVar

RegisterVar::RegisterVar(const char* name)
    : Var(nullptr, name), IntPart(name), RealPart(name), StringPart(name) {
  TypeCode = kVarReg;
}

RegisterVar::~RegisterVar() = default;

void RegisterVar::SetName(const char* name) {
  ScriptObject::SetName(name);
  IntPart.SetName(name);
  RealPart.SetName(name);
  StringPart.SetName(name);
}

void RegisterVar::InitReg(ScriptClass* intTable, ScriptClass* realTable, ScriptClass* stringTable) {
  IntPart.SetClass(intTable);
  RealPart.SetClass(realTable);
  StringPart.SetClass(stringTable);
}

Var* RegisterVar::Need(const char* message) {
  if (!Current) ScriptFatal("%s", message);
  return Current;
}

int RegisterVar::CallMethod(const char* name) {
  return CallMethodAt(name, nullptr);
}
int RegisterVar::CallMethodAt(const char* name, CallSite* site) {
  return Need("unknown value of register!")->CallMethodAt(name, site);
}
void RegisterVar::CallBuiltin(int index) {
  Need("can't set var to register!")->CallBuiltin(index);
}

int RegisterVar::GetType() {
  return Need("unknown register type")->GetType();
}

void RegisterVar::SetAs(Var* src) {
  if (src == this) return;
  switch (src->GetType()) {
    case kVarInt:
      SetAsInt(src->GetInt());
      break;
    case kVarReal:
      SetAsReal(src->GetReal());
      break;
    case kVarString:
      SetAsString(src->GetString());
      break;
    default:
      ScriptFatal("asmvarreg::setas no such type %d", src->GetType());
  }
}

void RegisterVar::MakeType(int type) {
  switch (type) {
    case kVarInt:
      Current = &IntPart;
      break;
    case kVarReal:
      Current = &RealPart;
      break;
    case kVarString:
      Current = &StringPart;
      break;
    default:
      Current = nullptr;
  }
}

void RegisterVar::Set(Var* src) {
  if (!Current) {
    SetAs(src);
    return;
  }
  if (src == this) return;
  Current->Set(src);
}
int RegisterVar::GetInt() {
  return Need("unknown register type")->GetInt();
}
const char* RegisterVar::GetString() {
  return Need("unknown register type")->GetString();
}
float RegisterVar::GetReal() {
  return Need("unknown register type")->GetReal();
}
void RegisterVar::SetInt(int n) {
  if (!Current) Current = &IntPart;
  Current->SetInt(n);
}
void RegisterVar::SetReal(float x) {
  if (!Current) Current = &RealPart;
  Current->SetReal(x);
}
void RegisterVar::SetString(const String& text) {
  if (!Current) Current = &StringPart;
  Current->SetString(text);
}
void RegisterVar::SetString(const char* text) {
  if (!Current) Current = &StringPart;
  Current->SetString(text);
}
int RegisterVar::Cmp(Var* src) {
  return Need("unknown register type")->Cmp(src);
}
int RegisterVar::Cmp(int n) {
  return Need("unknown register type")->Cmp(n);
}
int RegisterVar::Cmp(float x) {
  return Need("unknown register type")->Cmp(x);
}
int RegisterVar::Cmp(const char* text) {
  return Need("unknown register type")->Cmp(text);
}

#define REG_FORWARD(op, type)                  \
  void RegisterVar::op(type v) {               \
    Need("can't set var to register!")->op(v); \
  }
REG_FORWARD(Add, Var*)
REG_FORWARD(Add, float)
REG_FORWARD(Add, int)
REG_FORWARD(Add, const char*)
REG_FORWARD(AddR, float)
REG_FORWARD(AddR, int)
REG_FORWARD(AddR, const char*)
REG_FORWARD(Sub, Var*)
REG_FORWARD(Sub, int)
REG_FORWARD(Sub, float)
REG_FORWARD(SubR, int)
REG_FORWARD(SubR, float)
REG_FORWARD(Mul, Var*)
REG_FORWARD(Mul, int)
REG_FORWARD(Mul, float)
REG_FORWARD(MulR, int)
REG_FORWARD(MulR, float)
REG_FORWARD(Div, Var*)
REG_FORWARD(Div, int)
REG_FORWARD(Div, float)
REG_FORWARD(DivR, int)
REG_FORWARD(DivR, float)
#undef REG_FORWARD
void RegisterVar::Sub(const char*) {
  Forbidden("Sub");
}
void RegisterVar::SubR(const char*) {
  Forbidden("SubR");
}
void RegisterVar::Mul(const char*) {
  Forbidden("Mul");
}
void RegisterVar::MulR(const char*) {
  Forbidden("MulR");
}
void RegisterVar::Div(const char*) {
  Forbidden("Div");
}
void RegisterVar::DivR(const char*) {
  Forbidden("DivR");
}

}  // namespace adv
