// Operand lookup and the instruction-by-instruction step. An operand names a variable, a local,
// a register or a literal; lookups of names are cached per operand while no variable table
// changed (gVarEpoch) and the active object is the same. Step runs one instruction as it
// stands: the dispatch loop (script/execute.cpp) falls back to it for every case its fast
// paths do not cover.
#include <cstring>

#include "core/log.h"
#include "script/interpreter.h"
#include "script/run_frames.h"

namespace adv {

using I = Interpreter;

// Local numbers count from LocalsBase, the start of the running frame's locals. A negative number
// or one at or past the end of the locals array is a fatal script error, so the register returned
// always lies inside the array.
RegisterVar* Interpreter::LocalAt(int n) {
  // Compared without forming LocalsBase + n, which overflows for numbers near INT_MAX.
  if (n < 0 || n >= kLocalsSize - LocalsBase) ScriptFatalInContext("locals stack overflow");
  return Locals[LocalsBase + n];
}

// Resolves an operand to the object it denotes. Literal kinds fall to the default and give null,
// which VarOf turns into a fatal error. The three indirect kinds read a string value and look up
// the object of that name again on every call, with no cache.
ScriptObject* Interpreter::ObjectOf(Operand& op) {
  switch (op.Kind) {
    case kOpName:
      // A hit needs both the same epoch and the same active object, because the lookup starts from
      // the active object's variables. A change in either one redoes the lookup.
      if (op.CacheEpoch == gVarEpoch && op.CacheActive == ActiveObj) return op.CacheObj;
      op.CacheObj = GetVar(op.Text.CStr());
      // CacheVar stays null when the name denotes an object that is not a variable. VarOf then
      // skips its shortcut, and its AsVar check reports the error.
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

// A name operand with a valid cache returns its Var without calling ObjectOf. Every other case
// resolves through ObjectOf and then requires the object to be a variable.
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

// For indirect kinds the name is the string value of the holder variable, register or local; other
// kinds give their own text, or "" when there is none. The pointer belongs to that variable or
// operand, so callers that may change it copy it first.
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
// Kinds from kOpIndirect through kOpReg, in the enumeration's order, are the ones VarOf resolves;
// Step treats every other kind as a literal or rejects it.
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

// Unlike SetRegLiteral, the target keeps its own type and converts the literal through its setter.
// For example, the text "12" stored into an int variable goes through SetString.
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

// A literal as the other operand of an arithmetic instruction: an int, a real, or else a text.
inline ArithOperand LiteralOperand(const Operand& op) {
  switch (op.Kind) {
    case kOpInt:
      return ArithOperand::Of(op.Int);
    case kOpReal:
      return ArithOperand::Of(op.Real);
    default:
      return ArithOperand::Of(LitText(op));
  }
}

// a OP literal.
void ApplyLiteral(Var* a, ArithOp op, const Operand& b) {
  if (!b.IsLiteral()) ScriptFatalInContext("unknown format");
  a->Arithmetic(op, LiteralOperand(b), ArithSide::kLeft);
}

// Chooses the Cmp overload by the literal's kind, so the variable's type does the conversion. Only
// the sign of the result is meaningful.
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

// Runs one instruction according to its operand kinds. "and", "or", "neg" and the compare-and-push
// forms push their result on the value stack. "cmp", "cmp0" and "cmpst" set CmpFlag, and
// arithmetic leaves its result to the variable's Arithmetic.
void Interpreter::Step(Instruction& in) {
  {
    switch (in.Op) {
      case OP_AND:
      case OP_OR: {
        // Each operand must read as an int: an int literal, or any variable kind through GetInt. A
        // real or text literal is fatal. For example, "and 6, 3" pushes 2 and "or 6, 3" pushes 7.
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
        // A register destination takes the source's type. Any other destination keeps its own type
        // and converts the source.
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
            // A variable moved onto itself is left as it is, rather than read and written through
            // one object.
            if (src != t) t->Set(src);
          }
        }
        break;
      }
      case OP_CMP: {
        Var* a;
        if (in.A.IsLiteral()) {
          // A literal on the left is loaded into register 0 (ax), so that Cmp runs on a variable.
          // This overwrites ax.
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
        ArithOp op = in.Op == OP_ADD   ? ArithOp::kAdd
                     : in.Op == OP_SUB ? ArithOp::kSub
                     : in.Op == OP_MUL ? ArithOp::kMul
                                       : ArithOp::kDiv;
        // With a literal on the left and a variable on the right, the variable computes literal OP
        // itself (kRight). With two literals, the first is loaded into ax and the second is
        // applied to ax, so "sub 5, 2" runs as ax = 5, then ax - 2.
        if (in.A.IsLiteral()) {
          if (IsVarKind(in.B.Kind)) {
            VarOf(in.B)->Arithmetic(op, LiteralOperand(in.A), ArithSide::kRight);
          } else {
            if (!in.B.IsLiteral()) ScriptFatalInContext("unknown format");
            SetRegLiteral(Regs[0], in.A);
            ApplyLiteral(Regs[0], op, in.B);
          }
        } else if (IsVarKind(in.A.Kind)) {
          Var* a = VarOf(in.A);
          if (IsVarKind(in.B.Kind))
            a->Arithmetic(op, ArithOperand::Of(VarOf(in.B)), ArithSide::kLeft);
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
        // The pointer indexes the top entry, and -1 means empty. The check lets the highest write
        // land at index kStackSize - 1.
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
        // The pointer moves only after the copy, so a fatal error in VarOf leaves the stack as it
        // was.
        ++sp;
        break;
      }
      case OP_POP:
      case OP_SPOP: {
        bool special = in.Op == OP_SPOP;
        int& sp = special ? SpecialSp : Sp;
        if (sp < 0) {
          if (special) ScriptFatalInContext("special stack pointer < 0");
          // An ordinary underflow writes the place and method context before the fatal message;
          // the special stack fails through the InContext form instead.
          WriteContext(ContextLines::kPlace);
          WriteContext(ContextLines::kWithMethod);
          ScriptFatal("InterpPop  : stack pointer < 0");
        }
        RegisterVar* src = (special ? SpecialStack : Stack)[sp];
        // A register target takes the popped entry's type; any other target converts it through
        // Set.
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
        // A name read at run time is copied and called without the instruction's call site, since
        // it can differ from one run of the instruction to the next. A fixed name passes &in.Site.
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
        // An unknown class name, or one without a payload, makes the instruction do nothing.
        if (!node || !node->Payload) break;
        if (!ActiveObj) ScriptFatalInContext("callthis: active object is null");
        // The object's own class comes back on every way out, a script error's too.
        struct ClassBack {
          ScriptObject* Self;
          ScriptClass* Saved;
          ~ClassBack() { Self->Class = Saved; }
        } back{ActiveObj, ActiveObj->Class};
        // For this one call, the active object runs the named class's method as that class.
        // ClassBack then restores the object's own class.
        back.Self->Class = node->Payload;
        String name = NameOf(in.B);
        back.Self->CallMethodAt(name.CStr(), nullptr);
        break;
      }
      case OP_LOCALINT:
      case OP_LOCALSTRING:
      case OP_LOCALREAL:
      case OP_LOCALDEF: {
        int n = in.A.Int;
        RegisterVar* local = LocalAt(n);  // an out-of-range number stops before LocalsTop moves
        // LocalsTop keeps the highest local number declared so far.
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
        // Pushes a copy of ax, the register 0 that arithmetic and compares on literals use.
        Stack[Sp + 1]->SetAs(Regs[0]);
        ++Sp;
        break;
      }
      case OP_POPAX:
        PopToReg(0);
        break;
      case OP_NEG: {
        // Logical not: pops into ax and pushes 1 when the value compares equal to 0, else 0. So 5
        // gives 0 and 0 gives 1.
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
        // b was pushed last, so it is popped first, and c's sign compares a against b. For
        // example, "cmpja" with a = 3 and b = 2 gives c > 0 and pushes 1.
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
        // Checked before popping, so an overflow is reported before the value stack changes.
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
        // Compares the special stack's top entry, which stays in place, with the popped value.
        // CmpFlag carries the sign.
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

}  // namespace adv
