// The load-time rewrite of a code list into compact operations (script/code.h): operands
// decoded once, jumps resolved to indices, and common instruction pairs fused.
#include <cstring>

#include "core/log.h"
#include "script/interpreter.h"

namespace adv {

using I = Interpreter;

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

}  // namespace adv
