// The register: a value that changes type, forwarding every operation to its current part.
#include "script/variables_internal.h"

namespace adv {

using namespace variables;

// The register gets no class of its own. Each part carries the register's name and gets its class
// from InitReg.
RegisterVar::RegisterVar(const char* name)
    : Var(nullptr, name), IntPart(name), RealPart(name), StringPart(name) {
  TypeCode = kVarReg;
}

RegisterVar::~RegisterVar() = default;

// Renames every part along with the register, so messages from a part, such as print, show the
// register's name.
void RegisterVar::SetName(const char* name) {
  ScriptObject::SetName(name);
  IntPart.SetName(name);
  RealPart.SetName(name);
  StringPart.SetName(name);
}

// Gives each part its class. Until this runs, a part keeps whatever class its constructor set.
void RegisterVar::InitReg(ScriptClass* intTable, ScriptClass* realTable, ScriptClass* stringTable) {
  IntPart.SetClass(intTable);
  RealPart.SetClass(realTable);
  StringPart.SetClass(stringTable);
}

// With no current part, ends the script with the caller's own message.
Var* RegisterVar::Need(const char* message) {
  if (!Current) ScriptFatal("%s", message);
  return Current;
}

int RegisterVar::CallMethod(const char* name) {
  return CallMethodAt(name, nullptr);
}
int RegisterVar::CallMethodAt(const char* name, CallSite* site) {
  return Need("unknown value of register!")->CallMethodAt(name, site);
}
// The index is read against the current part's method set: 7 is rand on an int part but length on
// a real part.
void RegisterVar::CallBuiltin(int index) {
  Need("can't set var to register!")->CallBuiltin(index);
}

int RegisterVar::GetType() {
  return Need("unknown register type")->GetType();
}

// Picks the setter from src's reported type. A register source reports through its current part,
// and assigning a register to itself is skipped.
void RegisterVar::SetAs(Var* src) {
  if (src == this) return;
  switch (src->GetType()) {
    case kVarInt:
      SetAsInt(src->GetInt());
      break;
    case kVarReal:
      SetAsReal(src->GetReal());
      break;
    case kVarString:
      SetAsString(src->GetString());
      break;
    default:
      ScriptFatal("asmvarreg::setas no such type %d", src->GetType());
  }
}

// Only moves Current; the chosen part keeps its last value. Any other code, kVarReg included,
// empties the register, so later reads end with "unknown register type".
void RegisterVar::MakeType(int type) {
  switch (type) {
    case kVarInt:
      Current = &IntPart;
      break;
    case kVarReal:
      Current = &RealPart;
      break;
    case kVarString:
      Current = &StringPart;
      break;
    default:
      Current = nullptr;
  }
}

// An empty register takes src's type through SetAs. Otherwise the current part converts src into
// its own type.
void RegisterVar::Set(Var* src) {
  if (!Current) {
    SetAs(src);
    return;
  }
  if (src == this) return;
  Current->Set(src);
}
int RegisterVar::GetInt() {
  return Need("unknown register type")->GetInt();
}
const char* RegisterVar::GetString() {
  return Need("unknown register type")->GetString();
}
float RegisterVar::GetReal() {
  return Need("unknown register type")->GetReal();
}
// An empty register becomes an int. One that already has a part keeps it, so SetInt on a real
// register stores into the real part.
void RegisterVar::SetInt(int n) {
  if (!Current) Current = &IntPart;
  Current->SetInt(n);
}
void RegisterVar::SetReal(float x) {
  if (!Current) Current = &RealPart;
  Current->SetReal(x);
}
void RegisterVar::SetString(const String& text) {
  if (!Current) Current = &StringPart;
  Current->SetString(text);
}
void RegisterVar::SetString(const char* text) {
  if (!Current) Current = &StringPart;
  Current->SetString(text);
}
int RegisterVar::Cmp(Var* src) {
  return Need("unknown register type")->Cmp(src);
}
int RegisterVar::Cmp(int n) {
  return Need("unknown register type")->Cmp(n);
}
int RegisterVar::Cmp(float x) {
  return Need("unknown register type")->Cmp(x);
}
int RegisterVar::Cmp(const char* text) {
  return Need("unknown register type")->Cmp(text);
}

// The text forms of "sub", "mul" and "div" are refused before the register's type is asked for.
void RegisterVar::Arithmetic(ArithOp op, const ArithOperand& other, ArithSide side) {
  // So "sub" with a text fails as a forbidden instruction even on an empty register, rather than
  // with Need's message.
  if (other.Kind == ArithOperand::kText && op != ArithOp::kAdd) Forbidden(ArithWord(op, side));
  Need("can't set var to register!")->Arithmetic(op, other, side);
}

}  // namespace adv
