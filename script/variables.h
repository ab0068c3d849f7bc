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

class Var;

// "fileok" of every built-in type with file methods (variables, vectors, tables, images,
// animations, paths, sounds, fonts): push 1 when the object's last save or load worked, else 0
// (0 before any). Those methods push nothing themselves: the value stack is not reset between
// calls, so an extra value would stay behind in scripts that do not pop it.
void object_fileok(ScriptObject& self);

// The arithmetic instructions "add", "sub", "mul" and "div".
enum class ArithOp { kAdd, kSub, kMul, kDiv };

// Where the variable that does the arithmetic stands. A variable on the left ("sub x, 1", or
// "sub x, y") computes x OP other; a variable on the right of a literal ("sub 1, x") computes
// literal OP x. Either way the variable's type decides the result, so "sub 1.5, x" with an int
// x pushes a real but "mul 1.5, x" pushes an int.
enum class ArithSide { kLeft, kRight };

// The other operand of an arithmetic instruction: a variable (only with the variable on the
// left) or a literal int, real or text.
struct ArithOperand {
  enum Form { kVariable, kInt, kReal, kText };
  Form Kind;
  Var* Variable = nullptr;
  int Int = 0;
  float Real = 0.0f;
  const char* Text = "";

  static ArithOperand Of(Var* v) { return {kVariable, v, 0, 0.0f, ""}; }
  static ArithOperand Of(int n) { return {kInt, nullptr, n, 0.0f, ""}; }
  static ArithOperand Of(float x) { return {kReal, nullptr, 0, x, ""}; }
  static ArithOperand Of(const char* text) { return {kText, nullptr, 0, 0.0f, text}; }
};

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
  // One arithmetic instruction this variable takes part in (see ArithOperand). The variable's
  // type decides what the result is; the base refuses with "forbidden instruction " and the
  // operation's word.
  virtual void Arithmetic(ArithOp op, const ArithOperand& other, ArithSide side);
  virtual void InitReg(ScriptClass* intTable, ScriptClass* realTable, ScriptClass* stringTable);

  int TypeCode = kVarNone;
  // The value of a string (it never holds a zero byte before its end, so its length is the
  // C string's); the conversion buffer of an int or a real.
  String Text;
};

class IntVar final : public Var {
 public:
  explicit IntVar(const char* name = "");
  static void RegisterMethods();
  static void FreeMethods();
  static ScriptClass* Methods;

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
  void Arithmetic(ArithOp op, const ArithOperand& other, ArithSide side) override;

  int Value = 0;
};

class RealVar final : public Var {
 public:
  explicit RealVar(const char* name = "");
  static void RegisterMethods();
  static void FreeMethods();
  static ScriptClass* Methods;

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
  void Arithmetic(ArithOp op, const ArithOperand& other, ArithSide side) override;

  float Value = 0.0f;
};

class StringVar final : public Var {
 public:
  explicit StringVar(const char* name = "");
  static void RegisterMethods();
  static void FreeMethods();
  static ScriptClass* Methods;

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
  void Arithmetic(ArithOp op, const ArithOperand& other, ArithSide side) override;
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
  void Arithmetic(ArithOp op, const ArithOperand& other, ArithSide side) override;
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
