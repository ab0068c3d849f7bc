// The execution loop. A code list runs in its rewritten form (script/code.h): one dispatch per
// operation, through a table of label addresses where the compiler has them (GCC, Clang) and a
// switch elsewhere. Every operation has a fast path for the common case (ints, locals,
// registers, names whose lookup is cached) that touches exactly what the instructions would
// touch, and falls back to running its instructions one by one (Step) for everything else.
#include <cstring>

#include "core/log.h"
#include "script/interpreter.h"
#include "script/run_frames.h"

namespace adv {

using I = Interpreter;

RegisterVar* Interpreter::LocalAt(int n) {
  // Compared without forming LocalsBase + n, which overflows for numbers near INT_MAX.
  if (n < 0 || n >= kLocalsSize - LocalsBase) ScriptFatalInContext("locals stack overflow");
  return Locals[LocalsBase + n];
}

ScriptObject* Interpreter::ObjectOf(Operand& op) {
  switch (op.Kind) {
    case kOpName:
      if (op.CacheEpoch == gVarEpoch && op.CacheActive == ActiveObj) return op.CacheObj;
      op.CacheObj = GetVar(op.Text.CStr());
      op.CacheVar = op.CacheObj->AsVar();
      op.CacheActive = ActiveObj;
      op.CacheEpoch = gVarEpoch;
      return op.CacheObj;
    case kOpLocal:
      return LocalAt(op.Int);
    case kOpReg:
      return Regs[op.Int];
    case kOpIndirect: {
      ScriptObject* holder = GetVar(op.Text.CStr());
      Var* v = holder->AsVar();
      if (!v) ScriptFatalInContext("no such var: %s is not a variable", op.Text.CStr());
      String name = v->GetString();
      return GetVar(name.CStr());
    }
    case kOpIndirReg: {
      String name = Regs[op.Int]->GetString();
      return GetVar(name.CStr());
    }
    case kOpIndirLocal: {
      String name = LocalAt(op.Int)->GetString();
      return GetVar(name.CStr());
    }
    default:
      return nullptr;
  }
}

Var* Interpreter::VarOf(Operand& op) {
  if (op.Kind == kOpName && op.CacheEpoch == gVarEpoch && op.CacheActive == ActiveObj &&
      op.CacheVar)
    return op.CacheVar;
  ScriptObject* obj = ObjectOf(op);
  if (!obj) ScriptFatalInContext("no such var: a literal is not a variable");
  Var* v = obj->AsVar();
  if (!v)
    ScriptFatalInContext("no such var: %s is not a variable",
                         obj->Name.CStr() ? obj->Name.CStr() : "");
  return v;
}

const char* Interpreter::NameOf(Operand& op) {
  switch (op.Kind) {
    case kOpIndirect: {
      ScriptObject* holder = GetVar(op.Text.CStr());
      Var* v = holder->AsVar();
      if (!v) ScriptFatalInContext("no such var: %s is not a variable", op.Text.CStr());
      return v->GetString();
    }
    case kOpIndirReg:
      return Regs[op.Int]->GetString();
    case kOpIndirLocal:
      return LocalAt(op.Int)->GetString();
    default:
      return op.Text.CStr() ? op.Text.CStr() : "";
  }
}

namespace {
inline bool IsVarKind(int kind) {
  return kind >= kOpIndirect && kind <= kOpReg;
}

// A register takes a literal's type and value.
inline void SetRegLiteral(RegisterVar* r, const Operand& op) {
  switch (op.Kind) {
    case kOpInt:
      r->SetAsInt(op.Int);
      break;
    case kOpReal:
      r->SetAsReal(op.Real);
      break;
    default:
      r->SetAsString(op.Text.CStr() ? op.Text.CStr() : "");
  }
}

inline void StoreLiteral(Var* v, const Operand& op) {
  switch (op.Kind) {
    case kOpInt:
      v->SetInt(op.Int);
      break;
    case kOpReal:
      v->SetReal(op.Real);
      break;
    default:
      v->SetString(op.Text.CStr() ? op.Text.CStr() : "");
  }
}

inline const char* LitText(const Operand& op) {
  return op.Text.CStr() ? op.Text.CStr() : "";
}

enum Arith { kAdd, kSub, kMul, kDiv };

// a OP literal.
void ApplyLiteral(Var* a, Arith op, const Operand& b) {
  switch (b.Kind) {
    case kOpInt:
      switch (op) {
        case kAdd:
          a->Add(b.Int);
          break;
        case kSub:
          a->Sub(b.Int);
          break;
        case kMul:
          a->Mul(b.Int);
          break;
        case kDiv:
          a->Div(b.Int);
          break;
      }
      break;
    case kOpReal:
      switch (op) {
        case kAdd:
          a->Add(b.Real);
          break;
        case kSub:
          a->Sub(b.Real);
          break;
        case kMul:
          a->Mul(b.Real);
          break;
        case kDiv:
          a->Div(b.Real);
          break;
      }
      break;
    case kOpText:
      switch (op) {
        case kAdd:
          a->Add(LitText(b));
          break;
        case kSub:
          a->Sub(LitText(b));
          break;
        case kMul:
          a->Mul(LitText(b));
          break;
        case kDiv:
          a->Div(LitText(b));
          break;
      }
      break;
    default:
      ScriptFatalInContext("unknown format");
  }
}

// literal OP b.
void ApplyReversed(Var* b, Arith op, const Operand& a) {
  switch (a.Kind) {
    case kOpInt:
      switch (op) {
        case kAdd:
          b->AddR(a.Int);
          break;
        case kSub:
          b->SubR(a.Int);
          break;
        case kMul:
          b->MulR(a.Int);
          break;
        case kDiv:
          b->DivR(a.Int);
          break;
      }
      break;
    case kOpReal:
      switch (op) {
        case kAdd:
          b->AddR(a.Real);
          break;
        case kSub:
          b->SubR(a.Real);
          break;
        case kMul:
          b->MulR(a.Real);
          break;
        case kDiv:
          b->DivR(a.Real);
          break;
      }
      break;
    default:
      switch (op) {
        case kAdd:
          b->AddR(LitText(a));
          break;
        case kSub:
          b->SubR(LitText(a));
          break;
        case kMul:
          b->MulR(LitText(a));
          break;
        case kDiv:
          b->DivR(LitText(a));
          break;
      }
  }
}

void ApplyVar(Var* a, Arith op, Var* b) {
  switch (op) {
    case kAdd:
      a->Add(b);
      break;
    case kSub:
      a->Sub(b);
      break;
    case kMul:
      a->Mul(b);
      break;
    case kDiv:
      a->Div(b);
      break;
  }
}

inline int CmpLiteral(Var* a, const Operand& b) {
  switch (b.Kind) {
    case kOpInt:
      return a->Cmp(b.Int);
    case kOpReal:
      return a->Cmp(b.Real);
    default:
      return a->Cmp(LitText(b));
  }
}
}  // namespace

void Interpreter::Step(Instruction& in) {
  {
    switch (in.Op) {
      case OP_AND:
      case OP_OR: {
        int v[2];
        Operand* ops[2] = {&in.A, &in.B};
        for (int k = 0; k < 2; ++k) {
          Operand& o = *ops[k];
          if (o.Kind == kOpInt)
            v[k] = o.Int;
          else if (IsVarKind(o.Kind))
            v[k] = VarOf(o)->GetInt();
          else
            ScriptFatal("wrong argument to instruction: not int");
        }
        PushInt(in.Op == OP_AND ? (v[0] & v[1]) : (v[0] | v[1]));
        break;
      }
      case OP_MOV: {
        if (in.A.Kind == kOpReg) {
          RegisterVar* r = Regs[in.A.Int];
          if (in.B.IsLiteral())
            SetRegLiteral(r, in.B);
          else
            r->SetAs(VarOf(in.B));
        } else {
          Var* t = VarOf(in.A);
          if (in.B.IsLiteral())
            StoreLiteral(t, in.B);
          else {
            Var* src = VarOf(in.B);
            if (src != t) t->Set(src);
          }
        }
        break;
      }
      case OP_CMP: {
        Var* a;
        if (in.A.IsLiteral()) {
          a = Regs[0];
          SetRegLiteral(Regs[0], in.A);
        } else {
          a = VarOf(in.A);
        }
        CmpFlag = in.B.IsLiteral() ? CmpLiteral(a, in.B) : a->Cmp(VarOf(in.B));
        break;
      }
      case OP_ADD:
      case OP_SUB:
      case OP_MUL:
      case OP_DIV: {
        Arith op = in.Op == OP_ADD ? kAdd : in.Op == OP_SUB ? kSub : in.Op == OP_MUL ? kMul : kDiv;
        if (in.A.IsLiteral()) {
          if (IsVarKind(in.B.Kind)) {
            ApplyReversed(VarOf(in.B), op, in.A);
          } else {
            if (!in.B.IsLiteral()) ScriptFatalInContext("unknown format");
            SetRegLiteral(Regs[0], in.A);
            ApplyLiteral(Regs[0], op, in.B);
          }
        } else if (IsVarKind(in.A.Kind)) {
          Var* a = VarOf(in.A);
          if (IsVarKind(in.B.Kind))
            ApplyVar(a, op, VarOf(in.B));
          else
            ApplyLiteral(a, op, in.B);
        } else {
          ScriptFatalInContext("unknown format");
        }
        break;
      }
      case OP_NEW:
        NewInstruction(in);
        break;
      case OP_PUSH:
      case OP_SPUSH: {
        bool special = in.Op == OP_SPUSH;
        int& sp = special ? SpecialSp : Sp;
        if (sp + 1 >= kStackSize)
          ScriptFatalInContext(special ? "special stack overflow" : "stack overflow");
        RegisterVar* dst = (special ? SpecialStack : Stack)[sp + 1];
        if (in.A.IsLiteral()) {
          SetRegLiteral(dst, in.A);
        } else {
          Var* src = VarOf(in.A);
          dst->SetAs(src);
        }
        ++sp;
        break;
      }
      case OP_POP:
      case OP_SPOP: {
        bool special = in.Op == OP_SPOP;
        int& sp = special ? SpecialSp : Sp;
        if (sp < 0) {
          if (special) ScriptFatalInContext("special stack pointer < 0");
          WriteContext(false);
          WriteContext(true);
          ScriptFatal("InterpPop  : stack pointer < 0");
        }
        RegisterVar* src = (special ? SpecialStack : Stack)[sp];
        if (in.A.Kind == kOpReg)
          Regs[in.A.Int]->SetAs(src);
        else
          VarOf(in.A)->Set(src);
        --sp;
        break;
      }
      case OP_CALL: {
        if (!IsVarKind(in.A.Kind)) break;  // a literal receives nothing
        ScriptObject* obj = ObjectOf(in.A);
        bool dynamic = in.B.Kind >= kOpIndirect && in.B.Kind <= kOpIndirLocal;
        if (dynamic) {
          String name = NameOf(in.B);
          obj->CallMethodAt(name.CStr(), nullptr);
        } else {
          obj->CallMethodAt(NameOf(in.B), &in.Site);
        }
        break;
      }
      case OP_CTHIS: {
        if (!ActiveObj) ScriptFatalInContext("callthis: active object is null");
        bool dynamic = in.A.Kind >= kOpIndirect && in.A.Kind <= kOpIndirLocal;
        if (dynamic) {
          String name = NameOf(in.A);
          ActiveObj->CallMethodAt(name.CStr(), nullptr);
        } else {
          ActiveObj->CallMethodAt(NameOf(in.A), &in.Site);
        }
        break;
      }
      case OP_CLPARENT: {
        auto* node = Types.Find(NameOf(in.A));
        if (!node || !node->Payload) break;
        if (!ActiveObj) ScriptFatalInContext("callthis: active object is null");
        ScriptObject* self = ActiveObj;
        ScriptClass* saved = self->Class;
        self->Class = node->Payload;
        String name = NameOf(in.B);
        self->CallMethodAt(name.CStr(), nullptr);
        self->Class = saved;
        break;
      }
      case OP_LOCALINT:
      case OP_LOCALSTRING:
      case OP_LOCALREAL:
      case OP_LOCALDEF: {
        int n = in.A.Int;
        RegisterVar* local = LocalAt(n);  // an out-of-range number stops before LocalsTop moves
        if (n > LocalsTop) LocalsTop = n;
        int type = in.Op == OP_LOCALINT      ? kVarInt
                   : in.Op == OP_LOCALREAL   ? kVarReal
                   : in.Op == OP_LOCALSTRING ? kVarString
                                             : kVarNone;
        local->MakeType(type);
        break;
      }
      case OP_PSAX: {
        if (Sp + 1 >= kStackSize) ScriptFatalInContext("stack overflow");
        Stack[Sp + 1]->SetAs(Regs[0]);
        ++Sp;
        break;
      }
      case OP_POPAX:
        PopToReg(0);
        break;
      case OP_NEG: {
        RegisterVar* ax = PopToReg(0);
        PushInt(ax->Cmp(0) == 0 ? 1 : 0);
        break;
      }
      case OP_CMPJE:
      case OP_CMPJNE:
      case OP_CMPJAE:
      case OP_CMPJLE:
      case OP_CMPJA:
      case OP_CMPJL: {
        RegisterVar* b = PopToReg(1);
        RegisterVar* a = PopToReg(0);
        int c = a->Cmp(static_cast<Var*>(b));
        bool r = in.Op == OP_CMPJE    ? c == 0
                 : in.Op == OP_CMPJNE ? c != 0
                 : in.Op == OP_CMPJAE ? c >= 0
                 : in.Op == OP_CMPJLE ? c <= 0
                 : in.Op == OP_CMPJA  ? c > 0
                                      : c < 0;
        PushInt(r ? 1 : 0);
        break;
      }
      case OP_SPUSHS: {
        if (SpecialSp + 1 >= kStackSize) ScriptFatalInContext("special stack overflow");
        RegisterVar* ax = PopToReg(0);
        SpecialStack[SpecialSp + 1]->SetAs(ax);
        ++SpecialSp;
        break;
      }
      case OP_CMP0: {
        RegisterVar* ax = PopToReg(0);
        CmpFlag = ax->Cmp(0);
        break;
      }
      case OP_DELETE:
        DeleteInstruction(in);
        break;
      case OP_CMPST: {
        if (SpecialSp < 0) ScriptFatalInContext("cmpst: idsstack<0");
        RegisterVar* ax = PopToReg(0);
        CmpFlag = SpecialStack[SpecialSp]->Cmp(static_cast<Var*>(ax));
        break;
      }
      default:
        break;  // jumps and "ret" are operations of their own; declarations never get here
    }
  }
}

// ---------------------------------------------------------------------------------------------
// The rewrite.

namespace {
bool IsJumpOp(int op) {
  return op >= OP_JMP && op <= OP_JAE;
}

// Jump operations and fused compare-and-jump operations, by the jump instruction.
unsigned short JumpCode(int op) {
  static const unsigned short kCodes[] = {F_JMP, F_JE, F_JNE, F_JL, F_JLE, F_JA, F_JAE};
  return kCodes[op - OP_JMP];
}
unsigned short CmpJumpCode(int op) {
  static const unsigned short kCodes[] = {F_STEP,    F_CMP_JE, F_CMP_JNE, F_CMP_JL,
                                          F_CMP_JLE, F_CMP_JA, F_CMP_JAE};
  return kCodes[op - OP_JMP];
}

FastArg ArgOf(Operand& op) {
  FastArg a;
  switch (op.Kind) {
    case kOpInt:
      a.Kind = kArgInt;
      a.N = op.Int;
      break;
    case kOpReal:
      a.Kind = kArgReal;
      a.Real = op.Real;
      break;
    case kOpText:
      a.Kind = kArgText;
      a.Text = op.Text.CStr() ? op.Text.CStr() : "";
      break;
    case kOpLocal:
      a.Kind = kArgLocal;
      a.N = op.Int;
      break;
    case kOpReg:
      a.Kind = kArgReg;
      a.N = op.Int;
      a.Reg = Interpreter::Regs[op.Int];
      break;
    case kOpName:
      a.Kind = kArgName;
      a.Op = &op;
      break;
    case kOpIndirect:
    case kOpIndirReg:
    case kOpIndirLocal:
      a.Kind = kArgOther;
      a.Op = &op;
      break;
    default:
      a.Kind = kArgNone;
  }
  return a;
}

// An operand an int fast path can read: an int literal or a variable slot.
bool IntReadable(const FastArg& a) {
  return a.Kind == kArgInt || a.Kind == kArgLocal || a.Kind == kArgReg || a.Kind == kArgName;
}
bool VarSlot(const FastArg& a) {
  return a.Kind == kArgLocal || a.Kind == kArgReg || a.Kind == kArgName;
}
}  // namespace

void Interpreter::Compile(CodeList& code) {
  const int n = code.Count();
  std::vector<Instruction>& in = code.Code;
  // Where jumps land. A label that no jump names changes nothing, so these are all the places
  // where running can enter the list other than its start.
  std::vector<char> target(static_cast<size_t>(n) + 1, 0);
  for (const Instruction& i : in)
    if (IsJumpOp(i.Op) && i.A.Int >= 0 && i.A.Int <= n) target[static_cast<size_t>(i.A.Int)] = 1;

  std::vector<int> at(static_cast<size_t>(n) + 1, 0);  // instruction -> operation
  std::vector<int> jumpTo;                             // per operation: instruction, or -1
  std::vector<FastOp>& out = code.Fast;
  out.clear();
  out.reserve(static_cast<size_t>(n) + 1);
  for (int i = 0; i < n;) {
    Instruction& cur = in[static_cast<size_t>(i)];
    // The next instruction can join this one when no jump lands on it.
    Instruction* next = (i + 1 < n && !target[static_cast<size_t>(i) + 1])
                            ? &in[static_cast<size_t>(i) + 1]
                            : nullptr;
    FastOp op;
    op.Src = i;
    int used = 1;
    int jump = -1;
    switch (cur.Op) {
      case OP_JMP:
      case OP_JE:
      case OP_JNE:
      case OP_JL:
      case OP_JLE:
      case OP_JA:
      case OP_JAE:
        op.Code = JumpCode(cur.Op);
        jump = cur.A.Int;
        break;
      case OP_RET:
        op.Code = F_RET;
        break;
      case OP_CMP:
        op.A = ArgOf(cur.A);
        op.B = ArgOf(cur.B);
        op.Code = F_CMP;
        if (next && IsJumpOp(next->Op) && next->Op != OP_JMP) {
          op.Code = CmpJumpCode(next->Op);
          jump = next->A.Int;
          used = 2;
          // Forms for a local compared with an int literal or another local.
          if (op.A.Kind == kArgLocal && op.B.Kind == kArgInt)
            op.Code = static_cast<unsigned short>(op.Code - F_CMP_JE + F_CMP_JE_LK);
          else if (op.A.Kind == kArgLocal && op.B.Kind == kArgLocal)
            op.Code = static_cast<unsigned short>(op.Code - F_CMP_JE + F_CMP_JE_LL);
        }
        break;
      case OP_ADD:
      case OP_SUB:
      case OP_MUL:
      case OP_AND:
      case OP_OR: {
        op.A = ArgOf(cur.A);
        op.B = ArgOf(cur.B);
        // Two literals: "add" and its kin load ax first, which is the general path's business.
        bool both = op.A.Kind == kArgInt && op.B.Kind == kArgInt;
        bool readable = (op.A.Kind == kArgInt || VarSlot(op.A)) &&
                        (op.B.Kind == kArgInt || op.B.Kind == kArgText || VarSlot(op.B));
        if (next && next->Op == OP_POP && readable &&
            (!both || cur.Op == OP_AND || cur.Op == OP_OR)) {
          static const unsigned short kFused[] = {
              F_AND_POP, F_OR_POP, 0, 0, 0, 0, 0, 0, 0, 0, 0, F_ADD_POP, F_MUL_POP, 0, F_SUB_POP};
          op.Code = kFused[cur.Op];
          op.T = ArgOf(next->A);
          used = 2;
          if (op.A.Kind == kArgLocal && op.T.Kind == kArgLocal) {
            if (op.B.Kind == kArgInt)
              op.Code = static_cast<unsigned short>(op.Code - F_ADD_POP + F_ADD_POP_LKL);
            else if (op.B.Kind == kArgLocal)
              op.Code = static_cast<unsigned short>(op.Code - F_ADD_POP + F_ADD_POP_LLL);
          }
        }
        break;
      }
      case OP_DIV:
        op.A = ArgOf(cur.A);
        op.B = ArgOf(cur.B);
        if (IntReadable(op.A) && IntReadable(op.B) &&
            !(op.A.Kind == kArgInt && op.B.Kind == kArgInt))
          op.Code = F_DIV;
        break;
      case OP_PUSH:
        op.Code = F_PUSH;
        op.A = ArgOf(cur.A);
        if (op.A.Kind == kArgLocal) op.Code = F_PUSH_L;
        break;
      case OP_POP:
        op.Code = F_POP;
        op.T = ArgOf(cur.A);
        if (op.T.Kind == kArgLocal) op.Code = F_POP_L;
        break;
      case OP_MOV:
        op.Code = F_MOV;
        op.T = ArgOf(cur.A);
        op.B = ArgOf(cur.B);
        break;
      case OP_CALL:
        if (VarSlot(ArgOf(cur.A)) && !(cur.B.Kind >= kOpIndirect && cur.B.Kind <= kOpIndirLocal)) {
          op.Code = F_CALL;
          op.A = ArgOf(cur.A);
          op.Name = cur.B.Text.CStr() ? cur.B.Text.CStr() : "";
        }
        break;
      case OP_CTHIS:
        if (!(cur.A.Kind >= kOpIndirect && cur.A.Kind <= kOpIndirLocal)) {
          op.Code = F_CTHIS;
          op.Name = cur.A.Text.CStr() ? cur.A.Text.CStr() : "";
        }
        break;
      case OP_LOCALINT:
      case OP_LOCALREAL:
      case OP_LOCALSTRING:
      case OP_LOCALDEF:
        op.Code = F_LOCAL;
        op.A.N = cur.A.Int;
        op.Type = static_cast<signed char>(cur.Op == OP_LOCALINT      ? kVarInt
                                           : cur.Op == OP_LOCALREAL   ? kVarReal
                                           : cur.Op == OP_LOCALSTRING ? kVarString
                                                                      : kVarNone);
        break;
      default:
        break;  // F_STEP
    }
    for (int k = 0; k < used; ++k) at[static_cast<size_t>(i + k)] = static_cast<int>(out.size());
    out.push_back(op);
    jumpTo.push_back(jump);
    i += used;
  }
  at[static_cast<size_t>(n)] = static_cast<int>(out.size());
  FastOp end;
  end.Code = F_END;
  end.Src = n;
  out.push_back(end);
  jumpTo.push_back(-1);
  // A counting step and the test after it ("add $n, k", "pop $n", "cmp $n, m", "jl ...") run
  // in one dispatch. The compare keeps its own operation right after, for jumps that land on it
  // and for the general path, which runs the step and then goes on to it.
  for (size_t k = 0; k + 1 < out.size(); ++k) {
    FastOp& step = out[k];
    const FastOp& test = out[k + 1];
    if (step.Code == F_ADD_POP_LKL && test.Code >= F_CMP_JE_LK && test.Code <= F_CMP_JAE_LK &&
        test.A.N == step.T.N && step.A.N == step.T.N)
      step.Code = static_cast<unsigned short>(test.Code - F_CMP_JE_LK + F_ADD_CMP_JE);
  }
  int maxLocal = -1;
  for (size_t k = 0; k < out.size(); ++k) {
    FastOp& op = out[k];
    if (jumpTo[k] >= 0) {
      op.Jump = &out[static_cast<size_t>(jumpTo[k] <= n ? at[static_cast<size_t>(jumpTo[k])]
                                                        : static_cast<int>(out.size()) - 1)];
      // The jump instruction is the operation's first (a plain jump) or second (after a cmp).
      int from = op.Code >= F_JMP && op.Code <= F_JAE ? op.Src : op.Src + 1;
      op.Back = jumpTo[k] <= from;
    }
    for (const FastArg* a : {&op.A, &op.B})
      if (a->Kind == kArgLocal && a->N > maxLocal) maxLocal = a->N;
    bool hasTarget = op.Code != F_CALL && op.Code != F_CTHIS;
    if (hasTarget && op.T.Kind == kArgLocal && op.T.N > maxLocal) maxLocal = op.T.N;
  }
  code.MaxLocal = maxLocal;
  code.FastFor = n;
}

// ---------------------------------------------------------------------------------------------
// Running.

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
  const void* const* const table = localForms ? kLocalTable : kGeneralTable;
#define CASE(c) L_##c:
#define DISPATCH() goto* table[ip->Code]
#else
#define CASE(c) \
  case c:       \
    L_##c:
#define DISPATCH() continue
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
#define POLL_AT(back, i)                                                     \
  do {                                                                       \
    if ((back) && __builtin_expect(StopRequested() || gRunBudget >= 0, 0)) { \
      pc = (i);                                                              \
      PollRunSlow();                                                         \
    }                                                                        \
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
#else
  for (;;) {
    switch (localForms ? ip->Code : kGeneralForm[ip->Code]) {
#endif

  CASE(F_STEP) {
    STEP(ip->Src);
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
    NEXT();
  }
  CASE(F_CTHIS) {
    pc = ip->Src;
    if (!ActiveObj) {
      STEP(ip->Src);
      NEXT();
    }
    CallAt(ActiveObj, ip->Name, src[ip->Src].Site);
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
      TheScriptHost == this) {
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
