// The real variable: its method table, its arithmetic and its built-in methods.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/files.h"
#include "object/method_table.h"
#include "script/variables_internal.h"

namespace adv {

using namespace variables;

// The method table: constant, name, alias, handler, what it does (arguments in push order).
#define REAL_METHODS(X)                                                                         \
  X(kRealGet, "get", "to_r", real_get, "push the value")                                        \
  X(kRealSet, "set", "", real_set, "value = popped real")                                       \
  X(kRealLoad, "load", "", real_load,                                                           \
    "path, default: read the value from path, or use default and write it (fileok: 1 when the " \
    "file was read or the default written)")                                                    \
  X(kRealSave, "save", "", real_save,                                                           \
    "path: write the value (\"%f\"); fileok tells whether it worked")                           \
  X(kRealAbs, "abs", "", real_abs, "push the absolute value")                                   \
  X(kRealSqrt, "sqrt", "", real_sqrt, "push the square root")                                   \
  X(kRealPrint, "print", "", real_print, "write \"real \" name \": \" value")                   \
  X(kRealLength, "length", "", real_length, "a, b: push the square root of a*a + b*b")          \
  X(kRealRadSin, "radsin", "", real_radsin, "push the sine (radians)")                          \
  X(kRealRadCos, "radcos", "", real_radcos, "push the cosine (radians)")                        \
  X(kRealRadTg, "radtg", "", real_radtg, "push the tangent (radians)")                          \
  X(kRealRadCtg, "radctg", "", real_radctg, "push 1 / tangent (radians)")                       \
  X(kRealGetPi, "getpi", "", real_getpi, "push pi")                                             \
  X(kRealSin, "sin", "", real_sin, "push the sine (degrees)")                                   \
  X(kRealCos, "cos", "", real_cos, "push the cosine (degrees)")                                 \
  X(kRealTg, "tg", "", real_tg, "push the tangent (degrees)")                                   \
  X(kRealCtg, "ctg", "", real_ctg, "push 1 / tangent (degrees)")                                \
  X(kRealGetE, "gete", "", real_gete, "push e")                                                 \
  X(kRealLog, "log", "", real_log, "push the natural logarithm")                                \
  X(kRealPow, "pow", "", real_pow, "p: push value to the power p")                              \
  X(kRealPowF, "powf", "", real_powf, "base, p: push base to the power p")                      \
  X(kRealAsin, "asin", "", real_asin, "push the arc sine (radians)")                            \
  X(kRealAcos, "acos", "", real_acos, "push the arc cosine (radians)")                          \
  X(kRealSgn, "sgn", "", real_sgn, "push int -1, 0 or 1")                                       \
  X(kRealToI, "to_i", "", real_to_i, "push the truncated int")                                  \
  X(kRealToS, "to_s", "", real_to_s, "push the value as text (\"%f\")")                         \
  X(kRealFileOk, "fileok", "", object_fileok,                                                   \
    "push 1 when the last load or save worked, else 0 (0 before any)")

// Numbers the 27 rows from 0 in order. Numbers 0 to 6 name the same methods as the int table, and
// 7 on differ: 7 is length here but rand there.
enum RealMethod { REAL_METHODS(METHOD_ENUM) kRealMethodCount };

namespace {

// Converts degrees to radians in double. The degree methods multiply in double and cast the result
// back to float.
constexpr double kDeg = 3.141592653589793 / 180.0;

// ---- the methods, in table order ------------------------------------------------------

void real_get(RealVar& self) {
  PushReal(self.Value);
}

void real_set(RealVar& self) {
  self.Value = PopReal();
}

// The default is popped before the path, the reverse of push order.
void real_load(RealVar& self) {
  const float fallback = PopReal();
  const String path = PopString();
  self.FileOk = ReadOrCreateFloat(self.Value, path.CStr(), fallback);
}

// A failed save warns and sets fileok to 0 without ending the script.
void real_save(RealVar& self) {
  const String path = PopString();
  self.FileOk = WriteFloatFile(self.Value, path.CStr());
  if (!self.FileOk) Warn("can't save real %s to %s", self.Name.CStr(), path.CStr());
}

void real_abs(RealVar& self) {
  PushReal(std::fabs(self.Value));
}

// A negative value gives NaN, not an error.
void real_sqrt(RealVar& self) {
  PushReal(std::sqrt(self.Value));
}

// Printing uses %g while to_s uses %f, so 0.5 prints as 0.5 but converts to the text 0.500000.
void real_print(RealVar& self) {
  EngineMessage("\nreal %s: %g", self.Name.CStr() ? self.Name.CStr() : "",
                static_cast<double>(self.Value));
}

// Ignores the variable's value; b is popped first. 3, 4 gives 5, all in float.
void real_length(RealVar&) {
  const float b = PopReal();
  const float a = PopReal();
  PushReal(std::sqrt(a * a + b * b));
}

void real_radsin(RealVar& self) {
  PushReal(std::sin(self.Value));
}

void real_radcos(RealVar& self) {
  PushReal(std::cos(self.Value));
}

void real_radtg(RealVar& self) {
  PushReal(std::tan(self.Value));
}

void real_radctg(RealVar& self) {
  // A value of 0 makes the tangent 0 and the result infinite.
  PushReal(1.0f / std::tan(self.Value));
}

void real_getpi(RealVar&) {
  // The float nearest pi; the degree methods use the double pi in kDeg instead.
  PushReal(3.14159274f);
}

void real_sin(RealVar& self) {
  // 90 gives the sine of pi/2, which is 1. 180 gives about 1.2e-16 rather than 0, because the
  // double pi is only close.
  PushReal(static_cast<float>(std::sin(self.Value * kDeg)));
}

void real_cos(RealVar& self) {
  PushReal(static_cast<float>(std::cos(self.Value * kDeg)));
}

void real_tg(RealVar& self) {
  PushReal(static_cast<float>(std::tan(self.Value * kDeg)));
}

void real_ctg(RealVar& self) {
  // Divides in double. At 90 degrees the tangent is huge but finite, so the result is near 0
  // rather than infinite.
  PushReal(static_cast<float>(1.0 / std::tan(self.Value * kDeg)));
}

void real_gete(RealVar&) {
  PushReal(2.71828175f);
}

void real_log(RealVar& self) {
  // 0 gives minus infinity and a negative value gives NaN.
  PushReal(std::log(self.Value));
}

void real_pow(RealVar& self) {
  const float p = PopReal();
  PushReal(std::pow(self.Value, p));
}

// Ignores the variable's value. The base is pushed first, so it is popped last: 2, 10 gives 1024.
void real_powf(RealVar&) {
  const float p = PopReal();
  const float base = PopReal();
  PushReal(std::pow(base, p));
}

// Values outside -1 to 1 give NaN; acos below has the same domain.
void real_asin(RealVar& self) {
  PushReal(std::asin(self.Value));
}

void real_acos(RealVar& self) {
  PushReal(std::acos(self.Value));
}

void real_sgn(RealVar& self) {
  // Pushes an int; NaN fails both tests and gives 0.
  PushInt(self.Value > 0 ? 1 : (self.Value < 0 ? -1 : 0));
}

void real_to_i(RealVar& self) {
  PushInt(FloatToInt(self.Value));
}

void real_to_s(RealVar& self) {
  PushString(self.GetString());
}

void real_unknown(int number) {
  ScriptFatal("unknown real built in method %d", number);
}

constexpr MethodRow kRealRows[] = {REAL_METHODS(METHOD_ROWS)};
// Scripts store method numbers: every row keeps its place, new ones go at the end.
static_assert(kRealToS == 25 && kRealFileOk == 26);
constexpr MethodSet kRealMethods = MakeMethodSet(kRealRows, real_unknown);

// Owns the table that RegisterMethods builds; RealVar::Methods points into it only while this
// holds it.
std::unique_ptr<ScriptClass> gRealTable;
}  // namespace

ScriptClass* RealVar::Methods = nullptr;

// The constructor reads Methods, so RealVars built before this call get nullptr. A second call
// frees the previous table.
void RealVar::RegisterMethods() {
  gRealTable = BuildMethodTable("real", kRealRows);
  Methods = gRealTable.get();
}
void RealVar::FreeMethods() {
  gRealTable.reset();
  Methods = nullptr;
}

RealVar::RealVar(const char* name) : Var(Methods, name) {
  Builtins = &kRealMethods;
  TypeCode = kVarReal;
}

// %f gives six decimals, so 1.5 becomes 1.500000. Even the lowest float, 47 characters with its
// sign, fits FormatReal's 64-byte buffer. The result points into Text and the next call overwrites
// it.
const char* RealVar::GetString() {
  FormatReal(Text, Value);
  return Text.CStr();
}

// The partner is read with GetReal, so an int partner compares as a float.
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

// A real computes in float with any number, its partner read as a real. A text literal goes
// only with "add": read as a number on the right, joined with the real's "%f" text on the left.
void RealVar::Arithmetic(ArithOp op, const ArithOperand& other, ArithSide side) {
  // On the right the variable is the second operand: literal 10 sub variable 4 gives 6.
  if (side == ArithSide::kRight) {
    float x = 0.0f;
    switch (other.Kind) {
      case ArithOperand::kInt:
        x = static_cast<float>(other.Int);
        break;
      case ArithOperand::kReal:
        x = other.Real;
        break;
      // Variable partners land here too and are forbidden, as are texts with sub, mul or div.
      default:
        if (other.Kind == ArithOperand::kText && op == ArithOp::kAdd) {
          String v;
          FormatReal(v, Value);
          PushConcat(other.Text, v.CStr());
          return;
        }
        // Forbidden does not return, so the switch below never runs with x left at 0.
        Forbidden(ArithWord(op, side));
    }
    switch (op) {
      case ArithOp::kAdd:
        PushReal(x + Value);
        break;
      case ArithOp::kSub:
        PushReal(x - Value);
        break;
      case ArithOp::kMul:
        PushReal(x * Value);
        break;
      case ArithOp::kDiv:
        if (Value == 0.0f) ScriptFatal("division by 0");
        // Div leaves a real in ax and writes no remainder: 9 div 2 gives 4.5.
        Ax()->SetAsReal(x / Value);
        break;
    }
    return;
  }

  float x = 0.0f;
  switch (other.Kind) {
    // On the left, a variable partner is read with GetReal whatever its type.
    case ArithOperand::kVariable:
      x = other.Variable->GetReal();
      break;
    case ArithOperand::kInt:
      x = static_cast<float>(other.Int);
      break;
    case ArithOperand::kReal:
      x = other.Real;
      break;
    // A text partner is parsed, not joined: 2.5 add "1.5" pushes 4.
    case ArithOperand::kText:
      if (op != ArithOp::kAdd) Forbidden(ArithWord(op, side));
      PushReal(TextToFloat(other.Text) + Value);
      return;
  }
  switch (op) {
    case ArithOp::kAdd:
      PushReal(Value + x);
      break;
    case ArithOp::kSub:
      PushReal(Value - x);
      break;
    case ArithOp::kMul:
      PushReal(Value * x);
      break;
    case ArithOp::kDiv:
      // Only an exact 0 is refused; a tiny divisor still divides.
      if (x == 0.0f) ScriptFatal("division by 0");
      Ax()->SetAsReal(Value / x);
      break;
  }
}

}  // namespace adv
