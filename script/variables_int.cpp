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

// The method table: constant, name, alias, handler, what it does (arguments in push order).
#define INT_METHODS(X)                                                                          \
  X(kIntGet, "get", "to_i", int_get, "push the value")                                          \
  X(kIntSet, "set", "", int_set, "value = popped int")                                          \
  X(kIntLoad, "load", "", int_load,                                                             \
    "path, default: read the value from path, or use default and write it (fileok: 1 when the " \
    "file was read or the default written)")                                                    \
  X(kIntSave, "save", "", int_save,                                                             \
    "path: write the value (\"%d\"); fileok tells whether it worked")                           \
  X(kIntAbs, "abs", "", int_abs, "push the absolute value")                                     \
  X(kIntSqrt, "sqrt", "", int_sqrt, "push the truncated square root")                           \
  X(kIntPrint, "print", "", int_print, "write \"int \" name \": \" value")                      \
  X(kIntRand, "rand", "", int_rand, "push a random number from 0 to value-1")                   \
  X(kIntLength, "length", "", int_length, "a, b: push the truncated square root of a*a + b*b")  \
  X(kIntSgn, "sgn", "", int_sgn, "push -1, 0 or 1")                                             \
  X(kIntPow, "pow", "", int_pow, "n: push value to the power n (1 when n <= 0)")                \
  X(kIntToR, "to_r", "", int_to_r, "push the value as a real")                                  \
  X(kIntToS, "to_s", "", int_to_s, "push the value as text")                                    \
  X(kIntFileOk, "fileok", "", object_fileok,                                                    \
    "push 1 when the last load or save worked, else 0 (0 before any)")

enum IntMethod { INT_METHODS(METHOD_ENUM) kIntMethodCount };

namespace {
std::unique_ptr<ScriptClass> gIntTable;

int ScriptRandom() {
  return RandomInt();
}

// ---- the methods, in table order ------------------------------------------------------

void int_get(IntVar& self) {
  PushInt(self.Value);
}

void int_set(IntVar& self) {
  self.Value = PopInt();
}

// Arguments come off in reverse push order, the default first and then the path. The path stays in
// a local String so its text lasts through the call.
void int_load(IntVar& self) {
  const int fallback = PopInt();
  const String path = PopString();
  self.FileOk = ReadOrCreateInt(self.Value, path.CStr(), fallback);
}

// A failed save only warns and sets fileok to 0; the script goes on and can test fileok.
void int_save(IntVar& self) {
  const String path = PopString();
  self.FileOk = WriteIntFile(self.Value, path.CStr());
  if (!self.FileOk) Warn("can't save int %s to %s", self.Name.CStr(), path.CStr());
}

// Negates through WrapSub, so -5 gives 5 and the lowest int wraps back to itself.
void int_abs(IntVar& self) {
  PushInt(self.Value < 0 ? WrapSub(0, self.Value) : self.Value);
}

// Values of 0 or less give 0, so std::sqrt never sees a negative. A double holds every int exactly
// and the cast truncates, e.g. 10 gives 3.
void int_sqrt(IntVar& self) {
  PushInt(self.Value <= 0 ? 0 : static_cast<int>(std::sqrt(static_cast<double>(self.Value))));
}

void int_print(IntVar& self) {
  EngineMessage("\nint %s: %d", self.Name.CStr() ? self.Name.CStr() : "", self.Value);
}

// A value of 0 or less ends the script before the modulo, which would otherwise divide by zero.
void int_rand(IntVar& self) {
  if (self.Value <= 0) ScriptFatal("asmVarInt->rand(i) error i = %d", self.Value);
  PushInt(ScriptRandom() % self.Value);
}

// Ignores the variable's own value; b is popped first because it was pushed last. 3, 4 gives 5.
void int_length(IntVar&) {
  const int b = PopInt();
  const int a = PopInt();
  // In double: a*a + b*b cannot overflow there.
  const double root = std::sqrt(static_cast<double>(a) * a + static_cast<double>(b) * b);
  // The root can pass the int range: a = b = the lowest int gives about 3.04e9, so it is clamped
  // before the cast.
  PushInt(root >= 2147483647.0 ? 2147483647 : static_cast<int>(root));
}

void int_sgn(IntVar& self) {
  PushInt(self.Value > 0 ? 1 : (self.Value < 0 ? -1 : 0));
}

// Works in unsigned so the wrapping is defined. Value 3, n 5: e = 5 sets result to 3 and base to
// 9, e = 2 squares base to 81, and e = 1 makes result 243. The loop is skipped for n of 0 or less,
// even with a base of 0.
void int_pow(IntVar& self) {
  const int n = PopInt();
  // Square-and-multiply gives the same wrapped product as n multiplications, in log n.
  unsigned result = 1, base = static_cast<unsigned>(self.Value);
  for (unsigned e = n > 0 ? static_cast<unsigned>(n) : 0; e; e >>= 1) {
    if (e & 1) result *= base;
    base *= base;
  }
  PushInt(static_cast<int>(result));
}

void int_to_r(IntVar& self) {
  // A float keeps 24 bits of mantissa, so large ints can round: 16777217 becomes 16777216.
  PushReal(static_cast<float>(self.Value));
}

void int_to_s(IntVar& self) {
  PushString(self.GetString());
}

void int_unknown(int number) {
  ScriptFatal("unknown int built in method %d", number);
}

constexpr MethodRow kIntRows[] = {INT_METHODS(METHOD_ROWS)};
// Scripts store method numbers: every row keeps its place, new ones go at the end.
static_assert(kIntToS == 12 && kIntFileOk == 13);
constexpr MethodSet kIntMethods = MakeMethodSet(kIntRows, int_unknown);
}  // namespace

ScriptClass* IntVar::Methods = nullptr;

// The constructor passes Methods as it stands, so IntVars made before this call get nullptr.
// Calling again replaces the table and frees the old one.
void IntVar::RegisterMethods() {
  gIntTable = BuildMethodTable("int", kIntRows);
  Methods = gIntTable.get();
}
void IntVar::FreeMethods() {
  gIntTable.reset();
  Methods = nullptr;
}

IntVar::IntVar(const char* name) : Var(Methods, name) {
  Builtins = &kIntMethods;
  TypeCode = kVarInt;
}

// 16 bytes fit the longest int text, "-2147483648", with its terminator. The result points into
// Text, so the next call overwrites it.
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
// Compares in float, so a large int can equal a nearby real. CmpReal gives 0 when equal, -1 when x
// is greater, and 1 otherwise, also when x is NaN.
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
  // On the right the variable is the second operand: literal 10 sub variable 3 pushes 7, not -7.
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
          // Pushes nothing: the quotient goes to ax and the remainder to register d.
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
          // Mul stays an int: 2.5 mul 3 gives 7.5, truncated to 7.
          PushInt(FloatToInt(static_cast<float>(Value) * x));
          return;
        case ArithOp::kDiv:
          if (Value == 0) ScriptFatal("division by 0");
          // Div leaves a real in ax, e.g. 7.5 div 2 gives 3.75, with nothing written to register
          // d.
          Ax()->SetAsReal(x / static_cast<float>(Value));
          return;
      }
    }
    // The literal's text comes first: "x" add 5 pushes "x5".
    if (other.Kind == ArithOperand::kText && op == ArithOp::kAdd) {
      char buf[16];
      FormatInt(buf, sizeof buf, Value);
      PushConcat(other.Text, buf);
      return;
    }
    // Variables and texts with sub, mul or div land here. Forbidden does not return, so control
    // never reaches the left-side code.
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
      // Multiplying in float keeps the fraction: 5 mul 1.5 gives 7.5, then 7. Converting 1.5 first
      // would give 5.
      if (op == ArithOp::kMul) {
        PushInt(FloatToInt(static_cast<float>(Value) * other.Real));
        return;
      }
      if (op == ArithOp::kDiv) {  // a quotient only: no remainder in register d
        if (other.Real == 0.0f) ScriptFatal("division by 0");
        // 7 div 2.0 gives 3.5, so ax holds the int 3.
        Ax()->SetAsInt(FloatToInt(static_cast<float>(Value) / other.Real));
        return;
      }
      // Add and sub convert the real first: 5 add 1.9 becomes 5 add 1, which is 6.
      n = FloatToInt(other.Real);
      break;
    case ArithOperand::kText:
      if (op != ArithOp::kAdd) Forbidden(ArithWord(op, side));
      // On this side a text is read as a number: 5 add "12" pushes 17.
      n = TextToInt(other.Text);
      break;
  }
  // Add, sub and mul wrap: 2147483647 add 1 gives -2147483648.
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

}  // namespace adv
