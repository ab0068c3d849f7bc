// The loaded program's code: operand records, instruction records, the rewritten operations the
// machine runs, and code lists. Operands are classified once when the line is assembled; each
// record carries a cache of its last name lookup that is valid while the lookup epochs stand
// still (object/script_object.h).
#pragma once

#include <vector>

#include "core/string.h"
#include "object/script_object.h"
#include "script/opcodes.h"

namespace adv {

class ScriptObject;
class ScriptClass;
class Var;
class RegisterVar;
struct CodeList;

// Operand kinds.
enum OperandKind {
  kOpNone = -1,
  kOpInt = 0,         // 12, -3
  kOpReal = 1,        // 3.0
  kOpText = 2,        // "text"
  kOpIndirect = 3,    // [name]: the object named by variable name's string value
  kOpIndirReg = 4,    // [$a]: the object named by register a's string value
  kOpIndirLocal = 5,  // [$3]: the object named by local 3's string value
  kOpName = 6,        // name: the variable of that name
  kOpLocal = 7,       // $3: local 3 of the current frame
  kOpReg = 8,         // $a: register a
  kOpLabel = 9,       // jump target, resolved to a position
};

struct Operand {
  int Kind = kOpNone;
  int Int = 0;
  float Real = 0.0f;
  String Text;

  bool IsLiteral() const { return Kind >= kOpInt && Kind <= kOpText; }

  // Lookup cache of kind 6 operands: the object a fresh lookup gave for CacheActive.
  unsigned CacheEpoch = 0;
  ScriptObject* CacheActive = nullptr;
  ScriptObject* CacheObj = nullptr;
  Var* CacheVar = nullptr;  // CacheObj as a variable, or null when it is not one
};

// Resolution of one call site: what CallMethod found for object Obj of class Cls.
enum TargetKind { kTargetNone, kTargetCommon, kTargetBuiltin, kTargetScript };
struct CallSite {
  unsigned Epoch = 0;
  const ScriptObject* Obj = nullptr;
  const ScriptClass* Cls = nullptr;
  int Target = kTargetNone;
  int Index = -1;
  CodeList* Code = nullptr;
  const char* Interned = nullptr;  // the method name, interned (stable for the program)
};

struct Instruction {
  int Op = 0;
  Operand A;
  Operand B;
  CallSite Site;
};

// Where an instruction was written: an index into the interpreter's table of source files and
// a line number counted from 1.
struct SourcePosition {
  int File = -1;
  int Line = 0;
};

// ---------------------------------------------------------------------------------------------
// The form a code list runs in. The first time a code list runs, its instructions are rewritten
// into operations that are cheap to run: an arithmetic or logic instruction and the "pop" after
// it become one operation that writes the pop's target, a "cmp" and the conditional jump after
// it become one, jumps point at operations, and operands that always mean the same slot (a
// register, a literal, a local of the running frame) are taken directly. Two instructions are
// never joined when a jump lands on the second. Every operation keeps the index of the first
// instruction it runs (Src); whatever an operation cannot do on its fast path it does by running
// its instructions one by one, so every result and message is the instructions' own.

// Operation codes, in the order of the dispatch table, each with the operation that does the
// same in general: the forms for locals (suffix L) and int literals (K) are taken only while
// every local the code list names exists in the running frame, and fall back to their general
// form when a value is not an int.
#define FAST_OPS(X)                                                                     \
  X(F_STEP, F_STEP) /* run instruction Src as it is */                                  \
  X(F_END, F_END)   /* the end of the code list */                                      \
  X(F_RET, F_RET)                                                                       \
  X(F_JMP, F_JMP)                                                                       \
  X(F_JE, F_JE)                                                                         \
  X(F_JNE, F_JNE)                                                                       \
  X(F_JL, F_JL)                                                                         \
  X(F_JLE, F_JLE)                                                                       \
  X(F_JA, F_JA)                                                                         \
  X(F_JAE, F_JAE)                                                                       \
  X(F_CMP, F_CMP)       /* flag = A compared with B */                                  \
  X(F_CMP_JE, F_CMP_JE) /* cmp, then je: flag = A compared with B; jump when = 0 */     \
  X(F_CMP_JNE, F_CMP_JNE)                                                               \
  X(F_CMP_JL, F_CMP_JL)                                                                 \
  X(F_CMP_JLE, F_CMP_JLE)                                                               \
  X(F_CMP_JA, F_CMP_JA)                                                                 \
  X(F_CMP_JAE, F_CMP_JAE)                                                               \
  X(F_CMP_JE_LK, F_CMP_JE) /* local A, int literal B */                                 \
  X(F_CMP_JNE_LK, F_CMP_JNE)                                                            \
  X(F_CMP_JL_LK, F_CMP_JL)                                                              \
  X(F_CMP_JLE_LK, F_CMP_JLE)                                                            \
  X(F_CMP_JA_LK, F_CMP_JA)                                                              \
  X(F_CMP_JAE_LK, F_CMP_JAE)                                                            \
  X(F_CMP_JE_LL, F_CMP_JE) /* local A, local B */                                       \
  X(F_CMP_JNE_LL, F_CMP_JNE)                                                            \
  X(F_CMP_JL_LL, F_CMP_JL)                                                              \
  X(F_CMP_JLE_LL, F_CMP_JLE)                                                            \
  X(F_CMP_JA_LL, F_CMP_JA)                                                              \
  X(F_CMP_JAE_LL, F_CMP_JAE)                                                            \
  X(F_ADD_POP, F_ADD_POP) /* add A, B then pop T: T = A + B */                          \
  X(F_SUB_POP, F_SUB_POP)                                                               \
  X(F_MUL_POP, F_MUL_POP)                                                               \
  X(F_AND_POP, F_AND_POP)                                                               \
  X(F_OR_POP, F_OR_POP)                                                                 \
  X(F_ADD_POP_LKL, F_ADD_POP) /* local A, int literal B, local T */                     \
  X(F_SUB_POP_LKL, F_SUB_POP)                                                           \
  X(F_MUL_POP_LKL, F_MUL_POP)                                                           \
  X(F_AND_POP_LKL, F_AND_POP)                                                           \
  X(F_OR_POP_LKL, F_OR_POP)                                                             \
  X(F_ADD_POP_LLL, F_ADD_POP) /* locals A, B and T */                                   \
  X(F_SUB_POP_LLL, F_SUB_POP)                                                           \
  X(F_MUL_POP_LLL, F_MUL_POP)                                                           \
  X(F_AND_POP_LLL, F_AND_POP)                                                           \
  X(F_OR_POP_LLL, F_OR_POP)                                                             \
  X(F_ADD_CMP_JE, F_ADD_POP)  /* add local A, literal B, pop A, then the F_CMP_J*_LK */ \
  X(F_ADD_CMP_JNE, F_ADD_POP) /* after it, of the same local, in one dispatch */        \
  X(F_ADD_CMP_JL, F_ADD_POP)                                                            \
  X(F_ADD_CMP_JLE, F_ADD_POP)                                                           \
  X(F_ADD_CMP_JA, F_ADD_POP)                                                            \
  X(F_ADD_CMP_JAE, F_ADD_POP)                                                           \
  X(F_DIV, F_DIV) /* ax = A / B, register d = remainder */                              \
  X(F_PUSH, F_PUSH)                                                                     \
  X(F_PUSH_L, F_PUSH)                                                                   \
  X(F_POP, F_POP) /* T = popped value */                                                \
  X(F_POP_L, F_POP)                                                                     \
  X(F_MOV, F_MOV)     /* T = B */                                                       \
  X(F_CALL, F_CALL)   /* call method Name on A */                                       \
  X(F_CTHIS, F_CTHIS) /* call method Name on this */                                    \
  X(F_LOCAL, F_LOCAL) /* local N becomes type Type */

enum FastCode : unsigned short {
#define FAST_ENUM(c, general) c,
  FAST_OPS(FAST_ENUM)
#undef FAST_ENUM
      F_COUNT
};

// How an operation reaches an operand.
enum FastArgKind : unsigned char {
  kArgNone,   // no operand, or one the operation leaves to the general path
  kArgInt,    // int literal N
  kArgReal,   // real literal Real
  kArgText,   // text literal Text
  kArgLocal,  // local N of the running frame
  kArgReg,    // register Reg
  kArgName,   // the variable named by operand Op (through its lookup cache)
  kArgOther,  // an indirect operand: only the general path reads it
};

struct FastArg {
  unsigned char Kind = kArgNone;
  int N = 0;
  union {
    float Real;
    const char* Text;
    RegisterVar* Reg;
    Operand* Op;
  };
  FastArg() : Op(nullptr) {}
};

struct FastOp {
  unsigned short Code = F_STEP;
  signed char Type = 0;  // F_LOCAL: the type a local takes
  bool Back = false;     // jumps: the target is not after the jump (the machine polls there)
  int Src = 0;           // the (first) instruction this operation runs
  const FastOp* Jump = nullptr;  // jumps: the operation to go on with
  FastArg A, B;
  union {
    FastArg T;         // the target of a pop, a mov
    const char* Name;  // F_CALL, F_CTHIS: the method name
  };
  FastOp() : T() {}
};

// A method's code. Positions runs parallel to Code: Positions[i] is where Code[i] was written.
struct CodeList final : MethodCode {
  String Name;
  std::vector<Instruction> Code;
  std::vector<SourcePosition> Positions;
  int Count() const { return static_cast<int>(Code.size()); }

  // The rewritten form, built when the code first runs (Fast.size() operations, the last one
  // F_END); FastFor is the instruction count it was built for.
  std::vector<FastOp> Fast;
  int FastFor = -1;
  int MaxLocal = -1;  // the highest local number an operation names
};

}  // namespace adv
