// The instruction set of the script machine, one row per instruction, in number order.
//
//   X(constant, "name", operands, what it does)
//
// operands: 0 none, 1 the first only, 2 both; 'L' a label (jump target), 'D' a declaration
// handled by the loader. "target" is the variable an operand names; a, b, x are values
// (literals, variables, locals "$n", registers "$a".."$j").
#pragma once

#include "core/string.h"

namespace adv {

// The instruction list is a macro that takes another macro X, called once per row. The Opcode enum
// and kOpcodes both expand it, so row order fixes each number; for example OP_AND is 0 and OP_MOV
// is 2, and those numbers appear in the reference. 'L' and 'D' are character codes above 2, so the
// loader's generic path would classify both operands of such a row; every 'L' and 'D' row here has
// its own case in Process, and CheckLine counts them as one operand.
#define OPCODES(X)                                                                    \
  X(OP_AND, "and", 2, "push int a AND b (bitwise); a and b must be ints")             \
  X(OP_OR, "or", 2, "push int a OR b (bitwise); a and b must be ints")                \
  X(OP_MOV, "mov", 2, "target = x (a register target takes x's type)")                \
  X(OP_CMP, "cmp", 2, "flag = a compared with b")                                     \
  X(OP_JMP, "jmp", 'L', "go to label")                                                \
  X(OP_JE, "je", 'L', "go to label when flag = 0")                                    \
  X(OP_JNE, "jne", 'L', "go to label when flag != 0")                                 \
  X(OP_JL, "jl", 'L', "go to label when flag < 0")                                    \
  X(OP_JLE, "jle", 'L', "go to label when flag <= 0")                                 \
  X(OP_JA, "ja", 'L', "go to label when flag > 0")                                    \
  X(OP_JAE, "jae", 'L', "go to label when flag >= 0")                                 \
  X(OP_ADD, "add", 2, "push a + b")                                                   \
  X(OP_MUL, "mul", 2, "push a * b")                                                   \
  X(OP_DIV, "div", 2, "ax = a / b; for ints register d = remainder")                  \
  X(OP_SUB, "sub", 2, "push a - b")                                                   \
  X(OP_CLASS, "class", 'D', "declare a class")                                        \
  X(OP_MODULE, "module", 'D', "declare a module (one object, made at its end)")       \
  X(OP_GAME, "game", 'D', "declare a game class")                                     \
  X(OP_END, "end", 'D', "end a method, class, module or game")                        \
  X(OP_NEW, "new", 2, "create object b of type or class a")                           \
  X(OP_PUSH, "push", 1, "push x on the value stack")                                  \
  X(OP_POP, "pop", 1, "target = popped value")                                        \
  X(OP_RET, "ret", 0, "end the method")                                               \
  X(OP_CALL, "call", 2, "call method b on object a")                                  \
  X(OP_CTHIS, "cthis", 1, "call method a on this")                                    \
  X(OP_CLPARENT, "clparent", 2, "call method b on this as if its class were a")       \
  X(OP_PARENT, "parent", 'D', "copy the methods of a base class")                     \
  X(OP_METHOD, "method", 'D', "declare a method")                                     \
  X(OP_LOCALINT, "localint", 1, "local $n becomes an int")                            \
  X(OP_LOCALSTRING, "localstring", 1, "local $n becomes a string")                    \
  X(OP_LOCALREAL, "localreal", 1, "local $n becomes a real")                          \
  X(OP_PSAX, "psax", 0, "push a copy of ax")                                          \
  X(OP_POPAX, "popax", 0, "ax = popped value")                                        \
  X(OP_SPUSH, "spush", 1, "push x on the special stack")                              \
  X(OP_SPOP, "spop", 1, "target = value popped from the special stack")               \
  X(OP_NEG, "neg", 0, "pop into ax; push 1 if ax = 0, else 0")                        \
  X(OP_CMPJE, "cmpje", 0, "pop b, pop a; push 1 if a = b")                            \
  X(OP_CMPJNE, "cmpjne", 0, "pop b, pop a; push 1 if a != b")                         \
  X(OP_CMPJAE, "cmpjae", 0, "pop b, pop a; push 1 if a >= b")                         \
  X(OP_CMPJLE, "cmpjle", 0, "pop b, pop a; push 1 if a <= b")                         \
  X(OP_CMPJA, "cmpja", 0, "pop b, pop a; push 1 if a > b")                            \
  X(OP_CMPJL, "cmpjl", 0, "pop b, pop a; push 1 if a < b")                            \
  X(OP_SPUSHS, "spushs", 0, "pop into ax and push ax on the special stack")           \
  X(OP_CMP0, "cmp0", 0, "pop into ax; flag = ax compared with 0")                     \
  X(OP_DELETE, "delete", 1, "delete the object named a from this object's variables") \
  X(OP_LOCALDEF, "localdef", 1, "local $n becomes untyped (keeps its values)")        \
  X(OP_CMPST, "cmpst", 0, "pop into ax; flag = special stack top compared with ax")

// OP_COUNT follows the last row, so it equals the number of instructions; it sizes kOpcodes and
// bounds the loops that fill the name table and write the reference.
enum Opcode {
#define OPCODE_ENUM(c, name, ops, doc) c,
  OPCODES(OPCODE_ENUM)
#undef OPCODE_ENUM
      OP_COUNT
};

// One row of the instruction list, kept in number order in kOpcodes.
struct OpcodeInfo {
  // The word written in scripts; LoadSource maps it to the opcode number.
  const char* Name;
  // 0, 1 or 2 for the operands the loader classifies, or the character 'L' or 'D'.
  int Operands;
  // One-line effect, copied into the reference table.
  const char* Doc;
};
// Indexed by Opcode and defined in opcodes.cpp from the same rows.
extern const OpcodeInfo kOpcodes[OP_COUNT];

// Writes the script reference in Markdown: the instruction set, then the method table of every
// built-in type built so far.
void WriteScriptReference(String& out);

}  // namespace adv
