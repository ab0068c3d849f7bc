// asmInterpreter: the stack machine that loads a script file and runs its code, and the
// registry of built-in script types.
#pragma once

#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "foundation/ddstring.h"
#include "script/asmclassobj.h"
#include "script/asmcode.h"
#include "script/asmstack.h"
#include "script/asmvar.h"

// Kinds in the type table.
enum asmTypeKind {
  kKindClass = 0,
  kKindModule = 1,
  kKindGame = 2,
  kKindInt = 4,
  kKindReal = 5,
  kKindString = 6,
  kKindDef = 7,
  kKindSnd = 8,
  kKindAnima = 9,
  kKindTimer = 10,
  kKindVector = 11,
  kKindDb = 12,
  kKindMenu = 13,
  kKindText = 14,
  kKindImg = 15,
  kKindPath = 16,
  kKindButton = 17,
  kKindFont = 18,
  kKindFilter = 19,
};

// A built-in script type of another subsystem (img, anima, vector ...). Each class enters
// itself once, before the interpreter loads (asmRegisterBuiltinType); InitBuiltins then calls
// the RegisterMethods of all of them in the engine's fixed order and enters their type words.
struct asmBuiltinType {
  const char* Word;  // "img"
  int Kind;          // kKindImg
  void (*RegisterMethods)();
  void (*FreeMethods)();
  // The class's method table, valid after RegisterMethods.
  asmClass* (*Table)();
  // A new object of the type, named `name`, answering by `table`.
  asmClassObj* (*Create)(asmClass* table, const char* name);
};
void asmRegisterBuiltinType(const asmBuiltinType& type);

// Registers class T as the type named `word`: T has static RegisterMethods, FreeMethods and
// Methods, and a constructor taking (asmClass* table, const char* name).
template <class T>
void asmRegisterBuiltinClass(const char* word, int kind) {
  asmBuiltinType type;
  type.Word = word;
  type.Kind = kind;
  type.RegisterMethods = &T::RegisterMethods;
  type.FreeMethods = &T::FreeMethods;
  type.Table = [] { return T::Methods; };
  type.Create = [](asmClass* table, const char* name) -> asmClassObj* { return new T(table, name); };
  asmRegisterBuiltinType(type);
}

// A built-in global object of another subsystem ("engine", "mouse", "keyboard"): its methods
// are registered and the object is created and entered in the globals, owned, by InitBuiltins.
struct asmBuiltinGlobal {
  const char* Name;
  void (*RegisterMethods)();
  void (*FreeMethods)();
  asmClassObj* (*Create)();
};
void asmRegisterBuiltinGlobal(const asmBuiltinGlobal& global);

// Later subsystems plug the game object in here (the game's frame loop); until then the
// script machine plays a game headless: "init", then "exit", then the game named next.
struct asmGameHooks {
  // Creates the object of game class `cls`; null: a plain asmClassObj.
  asmClassObj* (*CreateGame)(asmClass* cls, const char* name) = nullptr;
  // Runs the game's frame loop and returns the name of the next game; null: headless run.
  ddString (*PlayGame)(asmClassObj* game) = nullptr;
  // Creates the built-in "gameapi" object; null: the interpreter's own, which records "play"
  // and "exit" and refuses the rest with "call game method not within game!".
  asmClassObj* (*CreateGameApi)(asmClass* table) = nullptr;
  // Runs a game method (number >= 1) while a game runs; null: the method does nothing.
  void (*GameBuiltin)(asmClassObj* game, int index) = nullptr;
};
extern asmGameHooks TheGameHooks;

class asmInterpreter {
 public:
  static constexpr int kStackSize = 1000;
  static constexpr int kLocalsSize = 1000;
  static constexpr int kRegCount = 10;
  static constexpr int kMaxCallDepth = 1000;

  asmInterpreter();
  ~asmInterpreter();
  asmInterpreter(const asmInterpreter&) = delete;
  asmInterpreter& operator=(const asmInterpreter&) = delete;

  // Loads "scripts/" + the name in "scripts/game" and plays game after game until "exit".
  void Run();
  // Loads the program in "scripts/" + the name in "scripts/game" (builtins, assembly, "init"
  // calls).
  void Load();
  // The same for a given script file, and for a script held in memory (tests, tools, fuzzing).
  void LoadFile(const char* path);
  void LoadSource(const char* text, size_t length);
  // Plays games from NextGameName until it is "exit" (the second half of Run).
  void PlayGames();

  // Runs a code list with the current "this"; returns when it ends.
  void Execute(asmCode* code);
  asmClassObj* LookupVar(const char* name);
  asmClassObj* GetVar(const char* name);
  // Creates an object of a script class, module or game (see the type table).
  asmClassObj* NewObject(const char* className, const char* objName);
  // CallMethod(name) on obj, with an optional per-instruction cache.
  int Dispatch(asmClassObj* obj, const char* name, asmCallSite* site);
  // Drops every reference the machine holds to a retired object.
  void ForgetObject(asmClassObj* obj);
  // A stable copy of a name, the same pointer for equal names.
  const char* Intern(const char* name);

  // Writes the context block of run-time errors (only while a game runs).
  void WriteContext(bool withWithin);

  // --- loaded program ---
  NameTrie<asmClass> Types;  // value = kind, payload = the type's method table
  asmNumberTrie InstrNames;
  asmNumberTrie EndKinds;
  asmNumberTrie EventNames;
  asmNumberTrie CommonMethods;
  asmVarTrie Globals;
  std::vector<std::unique_ptr<asmClass>> ScriptClasses;
  std::vector<std::unique_ptr<asmCode>> ScriptCode;  // code no table owns any more

  // --- running state ---
  asmClassObj* Game = nullptr;
  asmClassObj* ActiveObj = nullptr;
  const char* LastCalled = "";
  ddString NextGameName;
  asmClass* GlobalClass = nullptr;
  asmCode* GlobalInit = nullptr;
  asmClassObj* GlobalObj = nullptr;
  int Loading = 0;
  int DebugState = 0;
  int CallDepth = 0;
  // False: LoadSource assembles and creates the load-time objects but runs no script code
  // (their "init" calls are skipped). For tools that only check a script, and for fuzzing.
  bool RunInitsOnLoad = true;

  // --- machine registers (one set for the program) ---
  static asmVarReg* Stack[kStackSize];
  static asmVarReg* SpecialStack[kStackSize];
  static asmVarReg* Locals[kLocalsSize];
  static asmVarReg* Regs[kRegCount];
  static int Sp;
  static int SpecialSp;
  static int LocalsBase;
  static int LocalsTop;
  static int CmpFlag;
  static const char* CurrentMethod;

  // Method tables of the built-in types this subsystem owns.
  std::unique_ptr<asmClass> GameMethods;
  std::unique_ptr<asmClass> DefMethods;

 private:
  friend class asmLoader;
  void InitBuiltins();
  void FreeBuiltins();
  void ResetMachine();
  void Assemble(const char* text, size_t length);
  void RunInits();
  void CallCommon(asmClassObj* obj, int number);
  void ResolveTarget(asmClassObj* obj, const char* name, asmCallSite& out);
  void RunScriptMethod(asmClassObj* obj, asmCode* code, const char* name);
  void NewInstruction(asmInstr& in);
  void DeleteInstruction(asmInstr& in);

  // Operand access for the instructions.
  asmClassObj* ObjectOf(asmOperand& op);  // kinds 3 to 8, or null for literals
  asmVar* VarOf(asmOperand& op);          // the variable an operand names (fatal otherwise)
  const char* NameOf(asmOperand& op);     // method, class and object names
  asmVarReg* LocalAt(int n);

  std::unordered_set<std::string> Interned;
  std::vector<asmClassObj*> InitList;  // not owned; entries are cleared when retired
  std::vector<std::unique_ptr<asmClass>> BuiltinPlaceholders;
  std::vector<asmBuiltinType> LiveTypes;  // types whose RegisterMethods ran
  bool BuiltinsReady = false;
  bool Loaded = false;
};
