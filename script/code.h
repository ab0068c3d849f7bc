// The loaded program's code: operand records, instruction records and code lists. Operands
// are classified once when the line is assembled; each record carries a cache of its last
// name lookup that is valid while the lookup epochs stand still (script/asmclassobj.h).
#pragma once

#include <vector>

#include "core/string.h"
#include "object/script_object.h"
#include "script/opcodes.h"

namespace adv {

class ScriptObject;
class ScriptClass;
class Var;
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

// A method's code. Positions runs parallel to Code: Positions[i] is where Code[i] was written.
struct CodeList final : MethodCode {
  String Name;
  std::vector<Instruction> Code;
  std::vector<SourcePosition> Positions;
  int Count() const { return static_cast<int>(Code.size()); }
};

}  // namespace adv
