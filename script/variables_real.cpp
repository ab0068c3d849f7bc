// The real variable: its method table, its arithmetic and its built-in methods.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/files.h"
#include "object/method_table.h"
#include "script/variables_internal.h"

namespace adv {

using namespace variables;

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

enum RealMethod { REAL_METHODS(METHOD_ENUM) kRealMethodCount };

namespace {
const MethodRow kRealRows[] = {REAL_METHODS(METHOD_ROWS)};
std::unique_ptr<ScriptClass> gRealTable;
}  // namespace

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

// A real computes in float with any number, its partner read as a real. A text literal goes
// only with "add": read as a number on the right, joined with the real's "%f" text on the left.
void RealVar::Arithmetic(ArithOp op, const ArithOperand& other, ArithSide side) {
  if (side == ArithSide::kRight) {
    float x = 0.0f;
    switch (other.Kind) {
      case ArithOperand::kInt:
        x = static_cast<float>(other.Int);
        break;
      case ArithOperand::kReal:
        x = other.Real;
        break;
      default:
        if (other.Kind == ArithOperand::kText && op == ArithOp::kAdd) {
          String v;
          FormatReal(v, Value);
          PushConcat(other.Text, v.CStr());
          return;
        }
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
        Ax()->SetAsReal(x / Value);
        break;
    }
    return;
  }

  float x = 0.0f;
  switch (other.Kind) {
    case ArithOperand::kVariable:
      x = other.Variable->GetReal();
      break;
    case ArithOperand::kInt:
      x = static_cast<float>(other.Int);
      break;
    case ArithOperand::kReal:
      x = other.Real;
      break;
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
      if (x == 0.0f) ScriptFatal("division by 0");
      Ax()->SetAsReal(Value / x);
      break;
  }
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

}  // namespace adv
