// What the variable types share (script/variables*.cpp only): number formatting, the registers
// that "div" writes, the refusal of an unsupported operation and the concatenation that "add"
// of texts pushes.
#pragma once

#include <cstddef>
#include <cstdio>

#include "core/log.h"
#include "script/interpreter.h"
#include "script/variables.h"

namespace adv::variables {

inline int CmpReal(float v, float x) {
  if (v == x) return 0;
  return x > v ? -1 : 1;
}

inline RegisterVar* Ax() {
  return Interpreter::Regs[0];
}
inline RegisterVar* Dx() {
  return Interpreter::Regs[3];
}

// "div" of two ints: the quotient in ax, the remainder in register d.
void IntQuotient(int v, int d);

// Ends the program with "forbidden instruction " + word.
[[noreturn]] void Forbidden(const char* word);

// The word an unsupported arithmetic operation reports: "Add", "Sub", "Mul", "Div", with "R"
// when the variable stands on the right of a literal.
const char* ArithWord(ArithOp op, ArithSide side);

// The decimal text of n into buf (at least 16 bytes).
inline void FormatInt(char* buf, size_t, int n) {
  FormatIntFast(buf, n);
}
// The "%f" text of x.
inline void FormatReal(String& out, float x) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%f", static_cast<double>(x));
  out.Assign(buf);
}

// Pushes a followed by b.
void PushConcat(const char* a, const char* b);

}  // namespace adv::variables
