// Script values: int, real and string variables and the machine's registers, all named
// objects that answer method calls. The interpreter drives them through the virtual
// operations below; an operation a type does not support ends the program with
// "forbidden instruction " + the operation's word.
//
// Arithmetic is defined: int arithmetic wraps as two's complement, INT_MIN / -1 is INT_MIN
// with remainder 0, and a NaN or out-of-range real converts to a fixed int (see FloatToInt).
#pragma once

#include <memory>

#include "core/files.h"
#include "core/string.h"
#include "core/wrap.h"
#include "object/script_object.h"

namespace adv {

// Type codes.
enum VarType { kVarNone = -1, kVarInt = 4, kVarReal = 5, kVarString = 6, kVarReg = 7 };

// Truncates toward zero; NaN gives 0 and values beyond the int range saturate.
int FloatToInt(float x);

// The comparison of two ints: a difference whose sign is always right (the jumps read only the
// sign).
inline int CmpDiff(int a, int b) {
  long long d = static_cast<long long>(a) - b;
  if (d > 2147483647LL) return 2147483647;
  if (d < -2147483648LL) return -2147483647 - 1;
  return static_cast<int>(d);
}

class Var : public ScriptObject {
 public:
  Var(ScriptClass* cls, const char* name);
  Var* AsVar() override { return this; }

  virtual void SetClass(ScriptClass* cls) { Class = cls; }
  virtual int GetType() { return TypeCode; }
  virtual void Set(Var* src);
  virtual int GetInt();
  virtual const char* GetString();
  virtual float GetReal();
  virtual void SetInt(int n);
  virtual void SetReal(float x);
  virtual void SetString(const String& text);
  virtual void SetString(const char* text);
  virtual void Save(const char* path);
  virtual void Load(const char* path);
  virtual int Cmp(Var* src);
  virtual int Cmp(int n);
  virtual int Cmp(float x);
  virtual int Cmp(const char* text);
  virtual void Add(Var* src);
  virtual void Add(float x);
  virtual void Add(int n);
  virtual void Add(const char* text);
  virtual void AddR(float x);
  virtual void AddR(int n);
  virtual void AddR(const char* text);
  virtual void Sub(Var* src);
  virtual void Sub(int n);
  virtual void Sub(const char* text);
  virtual void Sub(float x);
  virtual void SubR(const char* text);
  virtual void SubR(int n);
  virtual void SubR(float x);
  virtual void Mul(Var* src);
  virtual void Mul(int n);
  virtual void Mul(float x);
  virtual void Mul(const char* text);
  virtual void MulR(const char* text);
  virtual void MulR(int n);
  virtual void MulR(float x);
  virtual void Div(Var* src);
  virtual void Div(int n);
  virtual void Div(float x);
  virtual void Div(const char* text);
  virtual void DivR(const char* text);
  virtual void DivR(int n);
  virtual void DivR(float x);
  virtual void InitReg(ScriptClass* intTable, ScriptClass* realTable, ScriptClass* stringTable);

  int TypeCode = kVarNone;
  // The value of a string (it never holds a zero byte before its end, so its length is the
  // C string's); the conversion buffer of an int or a real.
  String Text;
};

class IntVar final : public Var {
 public:
  using Var::Div;
  using Var::DivR;
  using Var::Mul;
  using Var::MulR;
  using Var::Sub;
  using Var::SubR;
  explicit IntVar(const char* name = "");
  static void RegisterMethods();
  static void FreeMethods();
  static ScriptClass* Methods;

  void CallBuiltin(int index) override;
  void Set(Var* src) override { Value = src->GetInt(); }
  int GetInt() override { return Value; }
  const char* GetString() override;
  float GetReal() override { return static_cast<float>(Value); }
  void SetInt(int n) override { Value = n; }
  void SetReal(float x) override { Value = FloatToInt(x); }
  void SetString(const String& text) override { Value = TextToInt(text.CStr()); }
  void SetString(const char* text) override { Value = TextToInt(text); }
  int Cmp(Var* src) override;
  int Cmp(int n) override;
  int Cmp(float x) override;
  int Cmp(const char* text) override;
  void Add(Var* src) override;
  void Add(float x) override;
  void Add(int n) override;
  void Add(const char* text) override;
  void AddR(float x) override;
  void AddR(int n) override;
  void AddR(const char* text) override;
  void Sub(Var* src) override;
  void Sub(int n) override;
  void Sub(float x) override;
  void SubR(int n) override;
  void SubR(float x) override;
  void Mul(Var* src) override;
  void Mul(int n) override;
  void Mul(float x) override;
  void MulR(int n) override;
  void MulR(float x) override;
  void Div(Var* src) override;
  void Div(int n) override;
  void Div(float x) override;
  void DivR(int n) override;
  void DivR(float x) override;

  int Value = 0;
};

class RealVar final : public Var {
 public:
  using Var::Div;
  using Var::DivR;
  using Var::Mul;
  using Var::MulR;
  using Var::Sub;
  using Var::SubR;
  explicit RealVar(const char* name = "");
  static void RegisterMethods();
  static void FreeMethods();
  static ScriptClass* Methods;

  void CallBuiltin(int index) override;
  void Set(Var* src) override { Value = src->GetReal(); }
  int GetInt() override { return FloatToInt(Value); }
  const char* GetString() override;
  float GetReal() override { return Value; }
  void SetInt(int n) override { Value = static_cast<float>(n); }
  void SetReal(float x) override { Value = x; }
  void SetString(const String& text) override { Value = TextToFloat(text.CStr()); }
  void SetString(const char* text) override { Value = TextToFloat(text); }
  int Cmp(Var* src) override;
  int Cmp(int n) override;
  int Cmp(float x) override;
  int Cmp(const char* text) override;
  void Add(Var* src) override;
  void Add(float x) override;
  void Add(int n) override;
  void Add(const char* text) override;
  void AddR(float x) override;
  void AddR(int n) override;
  void AddR(const char* text) override;
  void Sub(Var* src) override;
  void Sub(int n) override;
  void Sub(float x) override;
  void SubR(int n) override;
  void SubR(float x) override;
  void Mul(Var* src) override;
  void Mul(int n) override;
  void Mul(float x) override;
  void MulR(int n) override;
  void MulR(float x) override;
  void Div(Var* src) override;
  void Div(int n) override;
  void Div(float x) override;
  void DivR(int n) override;
  void DivR(float x) override;

  float Value = 0.0f;
};

class StringVar final : public Var {
 public:
  using Var::Div;
  using Var::DivR;
  using Var::Mul;
  using Var::MulR;
  using Var::Sub;
  using Var::SubR;
  explicit StringVar(const char* name = "");
  static void RegisterMethods();
  static void FreeMethods();
  static ScriptClass* Methods;

  void CallBuiltin(int index) override;
  void Set(Var* src) override;
  int GetInt() override { return TextToInt(Text.CStr()); }
  const char* GetString() override { return Text.CStr() ? Text.CStr() : ""; }
  float GetReal() override { return TextToFloat(GetString()); }
  void SetInt(int n) override;
  void SetReal(float x) override;
  void SetString(const String& text) override;
  void SetString(const char* text) override;
  int Cmp(Var* src) override;
  int Cmp(int n) override;
  int Cmp(float x) override;
  int Cmp(const char* text) override;
  void Add(Var* src) override;
  void Add(float x) override;
  void Add(int n) override;
  void Add(const char* text) override;
  void AddR(float x) override;
  void AddR(int n) override;
  void AddR(const char* text) override;
};

// A register: holds an int, a real or a string and changes type. Every entry of the value
// stack, the special stack, the locals and the argument registers is one, and so is a "def"
// variable. Its three parts keep their values when the current type changes.
class RegisterVar final : public Var {
 public:
  explicit RegisterVar(const char* name = "");
  ~RegisterVar() override;

  void SetName(const char* name) override;
  int CallMethod(const char* name) override;
  int CallMethodAt(const char* name, CallSite* site) override;
  void CallBuiltin(int index) override;

  int GetType() override;
  void Set(Var* src) override;
  int GetInt() override;
  const char* GetString() override;
  float GetReal() override;
  void SetInt(int n) override;
  void SetReal(float x) override;
  void SetString(const String& text) override;
  void SetString(const char* text) override;
  int Cmp(Var* src) override;
  int Cmp(int n) override;
  int Cmp(float x) override;
  int Cmp(const char* text) override;
  void Add(Var* src) override;
  void Add(float x) override;
  void Add(int n) override;
  void Add(const char* text) override;
  void AddR(float x) override;
  void AddR(int n) override;
  void AddR(const char* text) override;
  void Sub(Var* src) override;
  void Sub(int n) override;
  void Sub(const char* text) override;
  void Sub(float x) override;
  void SubR(const char* text) override;
  void SubR(int n) override;
  void SubR(float x) override;
  void Mul(Var* src) override;
  void Mul(int n) override;
  void Mul(float x) override;
  void Mul(const char* text) override;
  void MulR(const char* text) override;
  void MulR(int n) override;
  void MulR(float x) override;
  void Div(Var* src) override;
  void Div(int n) override;
  void Div(float x) override;
  void Div(const char* text) override;
  void DivR(const char* text) override;
  void DivR(int n) override;
  void DivR(float x) override;
  void InitReg(ScriptClass* intTable, ScriptClass* realTable, ScriptClass* stringTable) override;

  // The register takes src's type and value ("asmvarreg::setas no such type " otherwise).
  void SetAs(Var* src);
  // Fast typed stores for the machine: the register becomes that type.
  void SetAsInt(int n) {
    IntPart.Value = n;
    Current = &IntPart;
  }
  void SetAsReal(float x) {
    RealPart.Value = x;
    Current = &RealPart;
  }
  void SetAsString(const char* text) {
    StringPart.Text.Assign(text ? text : "");
    Current = &StringPart;
  }
  // The typing of a local: 4, 5, 6 or kVarNone (untyped).
  void MakeType(int type);
  Var* CurrentPart() const { return Current; }
  bool HoldsInt() const { return Current == &IntPart; }

  // The parts live inside the register, so that the machine reaches a value with one test.
  Var* Current = nullptr;
  IntVar IntPart;
  RealVar RealPart;
  StringVar StringPart;

 private:
  Var* Need(const char* message);  // the current part, or the fatal message
};

// The int an int variable or an int-typed register holds, for the machine's fast paths:
// null when the value is not an int (the general path then does what the type says).
inline int* IntSlot(Var* v) {
  if (v->TypeCode == kVarInt) return &static_cast<IntVar*>(v)->Value;
  if (v->TypeCode == kVarReg) {
    auto* r = static_cast<RegisterVar*>(v);
    if (r->HoldsInt()) return &r->IntPart.Value;
  }
  return nullptr;
}

// Where an int result can be stored as the "pop" of an int would store it: an int variable,
// a register holding an int, or an untyped register (which becomes an int). Null otherwise.
inline int* IntStoreSlot(Var* v) {
  if (v->TypeCode == kVarInt) return &static_cast<IntVar*>(v)->Value;
  if (v->TypeCode == kVarReg) {
    auto* r = static_cast<RegisterVar*>(v);
    if (r->Current == nullptr) r->Current = &r->IntPart;
    if (r->HoldsInt()) return &r->IntPart.Value;
  }
  return nullptr;
}

// The string variable behind a string variable or a string-typed register, or null.
inline StringVar* StringOf(Var* v) {
  if (v->TypeCode == kVarString) return static_cast<StringVar*>(v);
  if (v->TypeCode == kVarReg) {
    auto* r = static_cast<RegisterVar*>(v);
    if (r->Current == &r->StringPart) return &r->StringPart;
  }
  return nullptr;
}

// Decimal text of n into buf (at least 12 bytes); returns the length.
int FormatIntFast(char* buf, int n);

}  // namespace adv
