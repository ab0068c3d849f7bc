// The variables' shared parts: number conversion, the helpers every type uses and the base,
// which refuses everything. Each type is in its own file: script/variables_int.cpp,
// variables_real.cpp, variables_string.cpp and variables_register.cpp.
#include "script/variables.h"

#include <cmath>
#include <cstdio>

#include "core/log.h"
#include "script/interpreter.h"
#include "script/stack.h"
#include "script/variables_internal.h"

namespace adv {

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
// Helpers of the variable types.

namespace variables {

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

void Forbidden(const char* word) {
  ScriptFatal("forbidden instruction %s", word);
}

const char* ArithWord(ArithOp op, ArithSide side) {
  static const char* const kWords[4][2] = {
      {"Add", "AddR"}, {"Sub", "SubR"}, {"Mul", "MulR"}, {"Div", "DivR"}};
  return kWords[static_cast<int>(op)][side == ArithSide::kRight ? 1 : 0];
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

}  // namespace variables

using variables::Forbidden;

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
void Var::Arithmetic(ArithOp op, const ArithOperand&, ArithSide side) {
  Forbidden(variables::ArithWord(op, side));
}
void Var::InitReg(ScriptClass*, ScriptClass*, ScriptClass*) {}

}  // namespace adv
