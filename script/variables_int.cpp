// The int variable: its method table, its arithmetic and its built-in methods.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/files.h"
#include "core/random.h"
#include "object/method_table.h"
#include "script/variables_internal.h"

namespace adv {

using namespace variables;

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

enum IntMethod { INT_METHODS(METHOD_ENUM) kIntMethodCount };

namespace {
const MethodRow kIntRows[] = {INT_METHODS(METHOD_ROWS)};
std::unique_ptr<ScriptClass> gIntTable;

int ScriptRandom() {
  return RandomInt();
}
}  // namespace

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

// Int arithmetic wraps. An int on the left reads its partner as an int, except that "mul" and
// "div" by a real literal compute in float and truncate; on the right of a real literal it
// gives a real for "add", "sub" and "div". A text literal goes only with "add": read as a
// number on the right, joined with the int's decimal text on the left.
void IntVar::Arithmetic(ArithOp op, const ArithOperand& other, ArithSide side) {
  if (side == ArithSide::kRight) {
    if (other.Kind == ArithOperand::kInt) {
      const int n = other.Int;
      switch (op) {
        case ArithOp::kAdd:
          PushInt(WrapAdd(n, Value));
          return;
        case ArithOp::kSub:
          PushInt(WrapSub(n, Value));
          return;
        case ArithOp::kMul:
          PushInt(WrapMul(n, Value));
          return;
        case ArithOp::kDiv:
          IntQuotient(n, Value);
          return;
      }
    }
    if (other.Kind == ArithOperand::kReal) {
      const float x = other.Real;
      switch (op) {
        case ArithOp::kAdd:
          PushReal(x + static_cast<float>(Value));
          return;
        case ArithOp::kSub:
          PushReal(x - static_cast<float>(Value));
          return;
        case ArithOp::kMul:
          PushInt(FloatToInt(static_cast<float>(Value) * x));
          return;
        case ArithOp::kDiv:
          if (Value == 0) ScriptFatal("division by 0");
          Ax()->SetAsReal(x / static_cast<float>(Value));
          return;
      }
    }
    if (other.Kind == ArithOperand::kText && op == ArithOp::kAdd) {
      char buf[16];
      FormatInt(buf, sizeof buf, Value);
      PushConcat(other.Text, buf);
      return;
    }
    Forbidden(ArithWord(op, side));
  }

  int n = 0;
  switch (other.Kind) {
    case ArithOperand::kVariable:
      n = other.Variable->GetInt();
      break;
    case ArithOperand::kInt:
      n = other.Int;
      break;
    case ArithOperand::kReal:
      if (op == ArithOp::kMul) {
        PushInt(FloatToInt(static_cast<float>(Value) * other.Real));
        return;
      }
      if (op == ArithOp::kDiv) {  // a quotient only: no remainder in register d
        if (other.Real == 0.0f) ScriptFatal("division by 0");
        Ax()->SetAsInt(FloatToInt(static_cast<float>(Value) / other.Real));
        return;
      }
      n = FloatToInt(other.Real);
      break;
    case ArithOperand::kText:
      if (op != ArithOp::kAdd) Forbidden(ArithWord(op, side));
      n = TextToInt(other.Text);
      break;
  }
  switch (op) {
    case ArithOp::kAdd:
      PushInt(WrapAdd(Value, n));
      break;
    case ArithOp::kSub:
      PushInt(WrapSub(Value, n));
      break;
    case ArithOp::kMul:
      PushInt(WrapMul(Value, n));
      break;
    case ArithOp::kDiv:
      IntQuotient(Value, n);
      break;
  }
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

}  // namespace adv
