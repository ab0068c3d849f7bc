// The execution loop. A code list runs in its rewritten form (script/code.h): one dispatch per
// operation, through a table of label addresses where the compiler has them (GCC, Clang) and a
// switch elsewhere. Every operation has a fast path for the common case (ints, locals,
// registers, names whose lookup is cached) that touches exactly what the instructions would
// touch, and falls back to running its instructions one by one (Step) for everything else.
#include <cstring>

#include "core/log.h"
#include "script/debug_hook.h"
#include "script/interpreter.h"
#include "script/run_frames.h"

namespace adv {

using I = Interpreter;

#if defined(__GNUC__)
#define ADV_ALWAYS_INLINE inline __attribute__((always_inline))
#else
#define ADV_ALWAYS_INLINE inline
#endif

namespace {
// The frame of the running code list: its locals and how many of them exist.
struct FrameView {
  RegisterVar** L;
  int Lim;  // local n exists when n < Lim
  ScriptObject** Active;
};

// The variable an operand names when it can be reached without a lookup (a local in range, a
// register, a name whose cached lookup still holds); null when the general path must find it
// (or report that it cannot).
ADV_ALWAYS_INLINE Var* FastVar(const FastArg& a, const FrameView& f) {
  switch (a.Kind) {
    case kArgLocal:
      return a.N < f.Lim ? f.L[a.N] : nullptr;
    case kArgReg:
      return a.Reg;
    case kArgName: {
      const Operand* o = a.Op;
      return (o->CacheEpoch == gVarEpoch && o->CacheActive == *f.Active) ? o->CacheVar : nullptr;
    }
    default:
      return nullptr;
  }
}

// The object an operand names, for calls (it need not be a variable).
ADV_ALWAYS_INLINE ScriptObject* FastObject(const FastArg& a, const FrameView& f) {
  switch (a.Kind) {
    case kArgLocal:
      return a.N < f.Lim ? f.L[a.N] : nullptr;
    case kArgReg:
      return a.Reg;
    case kArgName: {
      const Operand* o = a.Op;
      return (o->CacheEpoch == gVarEpoch && o->CacheActive == *f.Active) ? o->CacheObj : nullptr;
    }
    default:
      return nullptr;
  }
}

// An int literal or the value of an int-typed variable.
ADV_ALWAYS_INLINE bool FastInt(const FastArg& a, const FrameView& f, int& out) {
  if (a.Kind == kArgInt) {
    out = a.N;
    return true;
  }
  Var* v = FastVar(a, f);
  if (!v) return false;
  int* p = IntSlot(v);
  if (!p) return false;
  out = *p;
  return true;
}

// Stores an int as "pop" stores the int on top of the stack: a register takes it as an int,
// an int variable or an untyped or int-typed register holds it. False when the target needs the
// general path (another type, a lookup that is not cached, an indirect target).
ADV_ALWAYS_INLINE bool FastStoreInt(const FastArg& t, const FrameView& f, int value) {
  if (t.Kind == kArgReg) {
    t.Reg->SetAsInt(value);
    return true;
  }
  Var* v = FastVar(t, f);
  if (!v) return false;
  int* p = IntStoreSlot(v);
  if (!p) return false;
  *p = value;
  return true;
}

// "add" then "pop" into the same string: the text is appended where it stands instead of being
// built on the stack and copied back. Same text, same variable. False when the operands are of
// any other kind, and when the result comes within two growth steps of the longest text a
// String may hold: near the limit the instructions run as they stand, so that whether the
// "add" or the "pop" stops at the limit does not depend on appends that skipped the stack.
ADV_ALWAYS_INLINE bool FastAppend(const FastOp& op, const FrameView& f) {
  Var* a = FastVar(op.A, f);
  if (!a) return false;
  StringVar* s = StringOf(a);
  if (!s || FastVar(op.T, f) != a) return false;
  char digits[16];
  const char* text;
  switch (op.B.Kind) {
    case kArgText:
      text = op.B.Text;
      break;
    case kArgInt:
      FormatIntFast(digits, op.B.N);
      text = digits;
      break;
    default: {
      Var* b = FastVar(op.B, f);
      if (!b || b == a) return false;
      if (int* p = IntSlot(b)) {
        FormatIntFast(digits, *p);
        text = digits;
      } else if (StringVar* t = StringOf(b)) {
        text = t->GetString();
      } else {
        return false;
      }
    }
  }
  const size_t n = std::strlen(text);
  if (static_cast<size_t>(s->Text.Length()) + n + 2 * String::kGrowStep >
      static_cast<size_t>(String::LengthLimit()))
    return false;
  s->Text.AppendBytes(text, static_cast<int>(n));
  return true;
}

}  // namespace

// Computed goto: every operation ends in its own indirect jump, which the processor predicts
// per operation. GCC would merge those jumps into one shared one (cross-jumping), so that is
// turned off for this function.
#if defined(__GNUC__)
#define ADV_COMPUTED_GOTO 1
#endif
#if defined(__GNUC__) && !defined(__clang__)
#define ADV_DISPATCH_FUNCTION __attribute__((optimize("no-crossjumping", "no-gcse")))
#else
#define ADV_DISPATCH_FUNCTION
#endif

namespace {
// Each operation's general form, for frames where the local forms cannot be taken.
const unsigned short kGeneralForm[F_COUNT] = {
#define FAST_GENERAL(c, general) general,
    FAST_OPS(FAST_GENERAL)
#undef FAST_GENERAL
};
}  // namespace

ADV_DISPATCH_FUNCTION void Interpreter::Execute(CodeList* code) {
  if (code->FastFor != code->Count()) Compile(*code);
  // The running frame names the instruction that runs whenever it can fail, warn, call out or
  // poll (script/run_frames.h): the operations set it before their general paths and calls;
  // their fast paths do none of these.
  RunFrameScope frame(code);
  frame.Frame.Self = ActiveObj;
  frame.Frame.LocalsBase = LocalsBase;
  int& pc = frame.Frame.Pc;
  const FastOp* ip = code->Fast.data();
  Instruction* const src = code->Code.data();
  // LocalsBase stays put while this list runs: nested calls restore it.
  FrameView f;
  if (LocalsBase >= 0 && LocalsBase < kLocalsSize) {
    f.L = Locals + LocalsBase;
    f.Lim = kLocalsSize - LocalsBase;
  } else {
    f.L = Locals;
    f.Lim = 0;
  }
  f.Active = &ActiveObj;
  // The local forms read locals without checking their numbers: they need every local the list
  // names to exist in this frame.
  const bool localForms = code->MaxLocal < f.Lim;

#ifdef ADV_COMPUTED_GOTO
  static const void* const kLocalTable[F_COUNT] = {
#define FAST_LABEL(c, general) &&L_##c,
      FAST_OPS(FAST_LABEL)
#undef FAST_LABEL
  };
  static const void* const kGeneralTable[F_COUNT] = {
#define FAST_LABEL(c, general) &&L_##general,
      FAST_OPS(FAST_LABEL)
#undef FAST_LABEL
  };
  // While a debugger wants to see instructions every operation goes through L_DEBUG first,
  // then runs in its general form (whose operations end at the instructions' boundaries).
  static const void* const kDebugTable[F_COUNT] = {
#define FAST_LABEL(c, general) &&L_DEBUG,
      FAST_OPS(FAST_LABEL)
#undef FAST_LABEL
  };
  const void* const* const base = localForms ? kLocalTable : kGeneralTable;
  const void* const* table = DebugWanted() ? kDebugTable : base;
#define CASE(c) L_##c:
#define DISPATCH() goto* table[ip->Code]
// A debugger that wants instructions from now on gets them in this frame too.
#define WATCH_DEBUG() \
  if (__builtin_expect(DebugWanted(), 0)) table = kDebugTable
#else
#define CASE(c) \
  case c:       \
    L_##c:
#define DISPATCH() continue
#define WATCH_DEBUG() (void)0
#endif
#define NEXT()  \
  do {          \
    ++ip;       \
    DISPATCH(); \
  } while (0)
// Runs instruction i as it stands.
#define STEP(i)    \
  do {             \
    pc = (i);      \
    Step(src[pc]); \
  } while (0)
// A jump that goes back polls for a stop request and the test budget, at the jump instruction.
#define POLL_AT(back, i)                                                                      \
  do {                                                                                        \
    if ((back) && __builtin_expect(StopRequested() || gRunBudget >= 0 || DebugWanted(), 0)) { \
      pc = (i);                                                                               \
      PollRunSlow();                                                                          \
      WATCH_DEBUG();                                                                          \
    }                                                                                         \
  } while (0)
#define JUMP_IF(cond, from)      \
  do {                           \
    if (cond) {                  \
      POLL_AT(ip->Back, (from)); \
      ip = ip->Jump;             \
    } else {                     \
      ++ip;                      \
    }                            \
    DISPATCH();                  \
  } while (0)
// The fused arithmetic: both operands ints, the result stored straight into the target.
// Otherwise the result goes through the stack as the two instructions move it, or the
// instructions run one by one.
#define INT_POP(expr)                                                          \
  do {                                                                         \
    int a, b;                                                                  \
    if (FastInt(ip->A, f, a) && FastInt(ip->B, f, b) && Sp + 1 < kStackSize) { \
      const int r = (expr);                                                    \
      if (FastStoreInt(ip->T, f, r)) NEXT();                                   \
      Stack[++Sp]->SetAsInt(r);                                                \
      STEP(ip->Src + 1);                                                       \
      NEXT();                                                                  \
    }                                                                          \
    STEP(ip->Src);                                                             \
    STEP(ip->Src + 1);                                                         \
    NEXT();                                                                    \
  } while (0)
// The same with int locals A and T and an int literal or int local B.
#define INT_POP_LOCAL(expr, bvalue, general)                       \
  do {                                                             \
    RegisterVar* ra = f.L[ip->A.N];                                \
    RegisterVar* rt = f.L[ip->T.N];                                \
    if (ra->HoldsInt() && rt->HoldsInt() && Sp + 1 < kStackSize) { \
      const int a = ra->IntPart.Value;                             \
      const int b = (bvalue);                                      \
      rt->IntPart.Value = (expr);                                  \
      NEXT();                                                      \
    }                                                              \
    goto L_##general;                                              \
  } while (0)
#define INT_POP_LK(expr, general) INT_POP_LOCAL(expr, ip->B.N, general)
#define INT_POP_LL(expr, general)                    \
  do {                                               \
    RegisterVar* rb = f.L[ip->B.N];                  \
    if (!rb->HoldsInt()) goto L_##general;           \
    INT_POP_LOCAL(expr, rb->IntPart.Value, general); \
  } while (0)
// The fused compare-and-jump: flag from two ints when the first is a variable (a literal first
// operand loads ax, which the general path does).
#define CMP_JUMP(cond)                                                         \
  do {                                                                         \
    int a, b;                                                                  \
    if (ip->A.Kind != kArgInt && FastInt(ip->A, f, a) && FastInt(ip->B, f, b)) \
      CmpFlag = CmpDiff(a, b);                                                 \
    else                                                                       \
      STEP(ip->Src);                                                           \
    JUMP_IF(cond, ip->Src + 1);                                                \
  } while (0)
#define CMP_JUMP_LOCAL(cond, bvalue, general)       \
  do {                                              \
    RegisterVar* ra = f.L[ip->A.N];                 \
    if (!ra->HoldsInt()) goto L_##general;          \
    CmpFlag = CmpDiff(ra->IntPart.Value, (bvalue)); \
    JUMP_IF(cond, ip->Src + 1);                     \
  } while (0)
#define CMP_JUMP_LK(cond, general) CMP_JUMP_LOCAL(cond, ip->B.N, general)
#define CMP_JUMP_LL(cond, general)                    \
  do {                                                \
    RegisterVar* rb = f.L[ip->B.N];                   \
    if (!rb->HoldsInt()) goto L_##general;            \
    CMP_JUMP_LOCAL(cond, rb->IntPart.Value, general); \
  } while (0)

#ifdef ADV_COMPUTED_GOTO
  DISPATCH();
L_DEBUG:
  if (!DebugWanted() || !gDebugHook) {
    table = base;
    DISPATCH();
  }
  pc = ip->Src;
  gDebugHook->BeforeInstruction(*this, *code, ip->Src, ip->Code == F_END ? ip->Src : ip[1].Src);
  goto* kGeneralTable[ip->Code];
#else
  for (;;) {
    const bool debug = DebugWanted() && gDebugHook;
    if (debug) {
      pc = ip->Src;
      gDebugHook->BeforeInstruction(*this, *code, ip->Src, ip->Code == F_END ? ip->Src : ip[1].Src);
    }
    switch (localForms && !debug ? ip->Code : kGeneralForm[ip->Code]) {
#endif

  CASE(F_STEP) {
    STEP(ip->Src);
    WATCH_DEBUG();
    NEXT();
  }
  CASE(F_END) {
    return;
  }
  CASE(F_RET) {
    return;
  }
  CASE(F_JMP) {
    JUMP_IF(true, ip->Src);
  }
  CASE(F_JE) {
    JUMP_IF(CmpFlag == 0, ip->Src);
  }
  CASE(F_JNE) {
    JUMP_IF(CmpFlag != 0, ip->Src);
  }
  CASE(F_JL) {
    JUMP_IF(CmpFlag < 0, ip->Src);
  }
  CASE(F_JLE) {
    JUMP_IF(CmpFlag <= 0, ip->Src);
  }
  CASE(F_JA) {
    JUMP_IF(CmpFlag > 0, ip->Src);
  }
  CASE(F_JAE) {
    JUMP_IF(CmpFlag >= 0, ip->Src);
  }
  CASE(F_CMP) {
    int a, b;
    if (ip->A.Kind != kArgInt && FastInt(ip->A, f, a) && FastInt(ip->B, f, b))
      CmpFlag = CmpDiff(a, b);
    else
      STEP(ip->Src);
    NEXT();
  }
  CASE(F_CMP_JE) {
    CMP_JUMP(CmpFlag == 0);
  }
  CASE(F_CMP_JNE) {
    CMP_JUMP(CmpFlag != 0);
  }
  CASE(F_CMP_JL) {
    CMP_JUMP(CmpFlag < 0);
  }
  CASE(F_CMP_JLE) {
    CMP_JUMP(CmpFlag <= 0);
  }
  CASE(F_CMP_JA) {
    CMP_JUMP(CmpFlag > 0);
  }
  CASE(F_CMP_JAE) {
    CMP_JUMP(CmpFlag >= 0);
  }
  CASE(F_CMP_JE_LK) {
    CMP_JUMP_LK(CmpFlag == 0, F_CMP_JE);
  }
  CASE(F_CMP_JNE_LK) {
    CMP_JUMP_LK(CmpFlag != 0, F_CMP_JNE);
  }
  CASE(F_CMP_JL_LK) {
    CMP_JUMP_LK(CmpFlag < 0, F_CMP_JL);
  }
  CASE(F_CMP_JLE_LK) {
    CMP_JUMP_LK(CmpFlag <= 0, F_CMP_JLE);
  }
  CASE(F_CMP_JA_LK) {
    CMP_JUMP_LK(CmpFlag > 0, F_CMP_JA);
  }
  CASE(F_CMP_JAE_LK) {
    CMP_JUMP_LK(CmpFlag >= 0, F_CMP_JAE);
  }
  CASE(F_CMP_JE_LL) {
    CMP_JUMP_LL(CmpFlag == 0, F_CMP_JE);
  }
  CASE(F_CMP_JNE_LL) {
    CMP_JUMP_LL(CmpFlag != 0, F_CMP_JNE);
  }
  CASE(F_CMP_JL_LL) {
    CMP_JUMP_LL(CmpFlag < 0, F_CMP_JL);
  }
  CASE(F_CMP_JLE_LL) {
    CMP_JUMP_LL(CmpFlag <= 0, F_CMP_JLE);
  }
  CASE(F_CMP_JA_LL) {
    CMP_JUMP_LL(CmpFlag > 0, F_CMP_JA);
  }
  CASE(F_CMP_JAE_LL) {
    CMP_JUMP_LL(CmpFlag >= 0, F_CMP_JAE);
  }
  CASE(F_ADD_POP) {
    if (ip->B.Kind == kArgText || !(ip->A.Kind == kArgInt || ip->B.Kind == kArgInt)) {
      // Possibly a string: appended in place when it is popped into itself.
      if (Sp + 1 < kStackSize && FastAppend(*ip, f)) NEXT();
    }
    INT_POP(WrapAdd(a, b));
  }
  CASE(F_SUB_POP) {
    INT_POP(WrapSub(a, b));
  }
  CASE(F_MUL_POP) {
    INT_POP(WrapMul(a, b));
  }
  CASE(F_AND_POP) {
    INT_POP(a & b);
  }
  CASE(F_OR_POP) {
    INT_POP(a | b);
  }
  CASE(F_ADD_POP_LKL) {
    INT_POP_LK(WrapAdd(a, b), F_ADD_POP);
  }
  CASE(F_SUB_POP_LKL) {
    INT_POP_LK(WrapSub(a, b), F_SUB_POP);
  }
  CASE(F_MUL_POP_LKL) {
    INT_POP_LK(WrapMul(a, b), F_MUL_POP);
  }
  CASE(F_AND_POP_LKL) {
    INT_POP_LK(a & b, F_AND_POP);
  }
  CASE(F_OR_POP_LKL) {
    INT_POP_LK(a | b, F_OR_POP);
  }
  CASE(F_ADD_POP_LLL) {
    INT_POP_LL(WrapAdd(a, b), F_ADD_POP);
  }
  CASE(F_SUB_POP_LLL) {
    INT_POP_LL(WrapSub(a, b), F_SUB_POP);
  }
  CASE(F_MUL_POP_LLL) {
    INT_POP_LL(WrapMul(a, b), F_MUL_POP);
  }
  CASE(F_AND_POP_LLL) {
    INT_POP_LL(a & b, F_AND_POP);
  }
  CASE(F_OR_POP_LLL) {
    INT_POP_LL(a | b, F_OR_POP);
  }
#define ADD_CMP_JUMP(cond)                              \
  do {                                                  \
    RegisterVar* r = f.L[ip->T.N];                      \
    if (r->HoldsInt() && Sp + 1 < kStackSize) {         \
      const int v = WrapAdd(r->IntPart.Value, ip->B.N); \
      r->IntPart.Value = v;                             \
      CmpFlag = CmpDiff(v, ip[1].B.N);                  \
      if (cond) {                                       \
        POLL_AT(ip[1].Back, ip[1].Src + 1);             \
        ip = ip[1].Jump;                                \
      } else {                                          \
        ip += 2;                                        \
      }                                                 \
      DISPATCH();                                       \
    }                                                   \
    goto L_F_ADD_POP;                                   \
  } while (0)
  CASE(F_ADD_CMP_JE) {
    ADD_CMP_JUMP(CmpFlag == 0);
  }
  CASE(F_ADD_CMP_JNE) {
    ADD_CMP_JUMP(CmpFlag != 0);
  }
  CASE(F_ADD_CMP_JL) {
    ADD_CMP_JUMP(CmpFlag < 0);
  }
  CASE(F_ADD_CMP_JLE) {
    ADD_CMP_JUMP(CmpFlag <= 0);
  }
  CASE(F_ADD_CMP_JA) {
    ADD_CMP_JUMP(CmpFlag > 0);
  }
  CASE(F_ADD_CMP_JAE) {
    ADD_CMP_JUMP(CmpFlag >= 0);
  }
#undef ADD_CMP_JUMP
  CASE(F_DIV) {
    int a, b;
    if (FastInt(ip->A, f, a) && FastInt(ip->B, f, b) && b != 0) {
      if (b == -1) {  // INT_MIN / -1 would trap
        Regs[0]->SetAsInt(WrapSub(0, a));
        Regs[3]->SetAsInt(0);
      } else {
        Regs[0]->SetAsInt(a / b);
        Regs[3]->SetAsInt(a % b);
      }
      NEXT();
    }
    STEP(ip->Src);
    NEXT();
  }
  CASE(F_PUSH_L) {
    RegisterVar* v = f.L[ip->A.N];
    if (v->HoldsInt() && Sp + 1 < kStackSize) {
      Stack[++Sp]->SetAsInt(v->IntPart.Value);
      NEXT();
    }
    goto L_F_PUSH;
  }
  CASE(F_PUSH) {
    pc = ip->Src;
    if (Sp + 1 < kStackSize) {
      RegisterVar* dst = Stack[Sp + 1];
      switch (ip->A.Kind) {
        case kArgInt:
          dst->SetAsInt(ip->A.N);
          ++Sp;
          NEXT();
        case kArgReal:
          dst->SetAsReal(ip->A.Real);
          ++Sp;
          NEXT();
        case kArgText:
          dst->SetAsString(ip->A.Text);
          ++Sp;
          NEXT();
        default:
          if (Var* v = FastVar(ip->A, f)) {
            if (int* p = IntSlot(v))
              dst->SetAsInt(*p);
            else
              dst->SetAs(v);
            ++Sp;
            NEXT();
          }
      }
    }
    STEP(ip->Src);
    NEXT();
  }
  CASE(F_POP_L) {
    if (Sp >= 0) {
      RegisterVar* top = Stack[Sp];
      RegisterVar* t = f.L[ip->T.N];
      if (top->HoldsInt() && t->HoldsInt()) {
        t->IntPart.Value = top->IntPart.Value;
        --Sp;
        NEXT();
      }
    }
    goto L_F_POP;
  }
  CASE(F_POP) {
    pc = ip->Src;
    if (Sp >= 0) {
      RegisterVar* top = Stack[Sp];
      if (ip->T.Kind == kArgReg) {
        if (top->HoldsInt())
          ip->T.Reg->SetAsInt(top->IntPart.Value);
        else
          ip->T.Reg->SetAs(top);
        --Sp;
        NEXT();
      }
      if (Var* t = FastVar(ip->T, f)) {
        int* p;
        if (top->HoldsInt() && (p = IntStoreSlot(t)))
          *p = top->IntPart.Value;
        else
          t->Set(top);
        --Sp;
        NEXT();
      }
    }
    STEP(ip->Src);
    NEXT();
  }
  CASE(F_MOV) {
    pc = ip->Src;
    if (ip->T.Kind == kArgReg) {
      RegisterVar* r = ip->T.Reg;
      switch (ip->B.Kind) {
        case kArgInt:
          r->SetAsInt(ip->B.N);
          NEXT();
        case kArgReal:
          r->SetAsReal(ip->B.Real);
          NEXT();
        case kArgText:
          r->SetAsString(ip->B.Text);
          NEXT();
        default:
          if (Var* v = FastVar(ip->B, f)) {
            r->SetAs(v);
            NEXT();
          }
      }
    } else if (Var* t = FastVar(ip->T, f)) {
      switch (ip->B.Kind) {
        case kArgInt:
          if (int* p = IntStoreSlot(t))
            *p = ip->B.N;
          else
            t->SetInt(ip->B.N);
          NEXT();
        case kArgReal:
          t->SetReal(ip->B.Real);
          NEXT();
        case kArgText:
          t->SetString(ip->B.Text);
          NEXT();
        default:
          if (Var* v = FastVar(ip->B, f)) {
            if (v != t) {
              int *p, *q;
              if ((q = IntSlot(v)) && (p = IntStoreSlot(t)))
                *p = *q;
              else
                t->Set(v);
            }
            NEXT();
          }
      }
    }
    STEP(ip->Src);
    NEXT();
  }
  CASE(F_CALL) {
    pc = ip->Src;
    ScriptObject* obj = FastObject(ip->A, f);
    if (obj && ip->A.Kind != kArgName) {
      // A register answers by the part holding its value.
      obj = static_cast<RegisterVar*>(obj)->CurrentPart();
    }
    if (!obj) {
      STEP(ip->Src);
      NEXT();
    }
    CallAt(obj, ip->Name, src[ip->Src].Site);
    WATCH_DEBUG();
    NEXT();
  }
  CASE(F_CTHIS) {
    pc = ip->Src;
    if (!ActiveObj) {
      STEP(ip->Src);
      NEXT();
    }
    CallAt(ActiveObj, ip->Name, src[ip->Src].Site);
    WATCH_DEBUG();
    NEXT();
  }
  CASE(F_LOCAL) {
    const int n = ip->A.N;
    if (n < f.Lim) {
      if (n > LocalsTop) LocalsTop = n;
      f.L[n]->MakeType(ip->Type);
      NEXT();
    }
    STEP(ip->Src);
    NEXT();
  }

#ifndef ADV_COMPUTED_GOTO
}
}
#endif
#undef CASE
#undef DISPATCH
#undef NEXT
#undef STEP
#undef POLL_AT
#undef WATCH_DEBUG
#undef JUMP_IF
#undef INT_POP
#undef INT_POP_LOCAL
#undef INT_POP_LK
#undef INT_POP_LL
#undef CMP_JUMP
#undef CMP_JUMP_LOCAL
#undef CMP_JUMP_LK
#undef CMP_JUMP_LL
}

// A call through an instruction's cache: when the cache names a script or built-in method for
// this very object and class, the call goes straight there; anything else (a first call, a
// common method, no method, the debug trace) takes the whole CallMethod road.
void Interpreter::CallAt(ScriptObject* obj, const char* name, CallSite& s) {
  if (s.Epoch == gMethodEpoch && s.Obj == obj && s.Cls == obj->Class && DebugState != 1 &&
      gScriptHost == this) {
    if (s.Target == kTargetScript) {
      LastCalled = s.Interned;
      PollRun();
      // The caller's Dispatch holds a LifetimeScope for as long as this code runs.
      RunScriptMethod(obj, s.Code, s.Interned);
      return;
    }
    if (s.Target == kTargetBuiltin) {
      LastCalled = s.Interned;
      PollRun();
      obj->CallBuiltin(s.Index);
      return;
    }
  }
  obj->CallMethodAt(name, &s);
}

}  // namespace adv
