// Interpreter: the stack machine that loads a script file and runs its code, and the
// registry of built-in script types.
#pragma once

#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/string.h"
#include "object/script_object.h"
#include "script/code.h"
#include "script/stack.h"
#include "script/variables.h"

namespace adv {

// Kinds in the type table.
enum TypeKind {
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
// itself once, before the interpreter loads (RegisterBuiltinType); InitBuiltins then calls
// the RegisterMethods of all of them in the engine's fixed order and enters their type words.
struct BuiltinType {
  const char* Word;  // "img"
  int Kind;          // kKindImg
  void (*RegisterMethods)();
  void (*FreeMethods)();
  // The class's method table, valid after RegisterMethods.
  ScriptClass* (*Table)();
  // A new object of the type, named `name`, answering by `table`.
  ScriptObject* (*Create)(ScriptClass* table, const char* name);
};
void RegisterBuiltinType(const BuiltinType& type);

// Registers class T as the type named `word`: T has static RegisterMethods, FreeMethods and
// Methods, and a constructor taking (ScriptClass* table, const char* name).
template <class T>
void RegisterBuiltinClass(const char* word, int kind) {
  BuiltinType type;
  type.Word = word;
  type.Kind = kind;
  type.RegisterMethods = &T::RegisterMethods;
  type.FreeMethods = &T::FreeMethods;
  type.Table = [] { return T::Methods; };
  type.Create = [](ScriptClass* table, const char* name) -> ScriptObject* {
    return new T(table, name);
  };
  RegisterBuiltinType(type);
}

// A built-in global object of another subsystem ("engine", "mouse", "keyboard"): its methods
// are registered and the object is created and entered in the globals, owned, by InitBuiltins.
struct BuiltinGlobal {
  const char* Name;
  void (*RegisterMethods)();
  void (*FreeMethods)();
  ScriptObject* (*Create)();
};
void RegisterBuiltinGlobal(const BuiltinGlobal& global);

// The program plugs the game object in here (the frame loop of a game); without it the
// script machine plays a game headless: "init", then "exit", then the game named next.
struct GameHooks {
  // Creates the object of game class `cls`; null: a plain ScriptObject.
  ScriptObject* (*CreateGame)(ScriptClass* cls, const char* name) = nullptr;
  // Runs the game's frame loop and returns the name of the next game; null: headless run.
  String (*PlayGame)(ScriptObject* game) = nullptr;
};
extern GameHooks gGameHooks;

class Interpreter final : public ScriptHost {
 public:
  static constexpr int kStackSize = 1000;
  static constexpr int kLocalsSize = 1000;
  static constexpr int kRegCount = 10;
  static constexpr int kMaxCallDepth = 1000;

  Interpreter();
  ~Interpreter();
  Interpreter(const Interpreter&) = delete;
  Interpreter& operator=(const Interpreter&) = delete;

  // Loads "scripts/" + the name in "scripts/game" and plays game after game until "exit".
  void Run();
  // Loads the program in "scripts/" + the name in "scripts/game" (builtins, assembly, "init"
  // calls).
  void Load();
  // The same for a given script file, and for a script held in memory (tests, tools, fuzzing).
  void LoadFile(const char* path);
  // `name` is the file name error reports give for the source's lines.
  void LoadSource(const char* text, size_t length, const char* name = "script");
  // Plays games from NextGameName until it is "exit" (the second half of Run), each through
  // the PlayGame hook.
  void PlayGames();
  // The same one game at a time, for a host that drives the games itself: the object of the
  // game NextGameName names (null once it is "exit"), and its end with the name of the game
  // that follows it.
  ScriptObject* BeginNextGame();
  void EndGame(ScriptObject* game, const String& next);

  // Runs a code list with the current "this"; returns when it ends.
  void Execute(CodeList* code);
  ScriptObject* LookupVar(const char* name);
  ScriptObject* GetVar(const char* name);
  // Creates an object of a script class, module or game (see the type table).
  ScriptObject* NewObject(const char* className, const char* objName);
  // CallMethod(name) on obj, with an optional per-instruction cache.
  int Dispatch(ScriptObject* obj, const char* name, CallSite* site) override;
  // Drops every reference the machine holds to a retired object.
  void ForgetObject(ScriptObject* obj) override;
  // A stable copy of a name, the same pointer for equal names.
  const char* Intern(const char* name);

  // Writes the context block of run-time errors (only while a game runs).
  void WriteContext(bool withWithin);

  // --- where things happened ---
  // The position of the instruction that runs now (the top running frame), or, while the
  // script is assembled, of the line being read. False when neither exists.
  bool WherePosition(SourcePosition& pos) const;
  // "scripts/FILE:LINE" and the line's text without its surrounding blanks.
  std::string PositionName(const SourcePosition& pos) const;
  std::string LineText(const SourcePosition& pos) const;
  // Writes on standard error where the running script is: "FILE:LINE: instruction text",
  // then the game, class, object and method that were running (or, while loading, the class
  // and method being declared). Nothing when no position is known.
  void WriteWhere() const;
  // A warning at the running instruction ("FILE:LINE: warning: ..."), once per place.
  void Warn(const char* text) const;
  // The running instruction's position for warnings ("scripts/main:12"), or "".
  static std::string CurrentPlace();

  struct SourceFile {
    std::string Name;
    std::string Text;
    std::vector<size_t> LineStarts;  // offset of each line, line 1 first
  };
  std::vector<SourceFile> Sources;
  SourcePosition LoadPosition;  // the line being assembled; File -1 outside assembly
  std::string LoadClass;        // what is being declared, for load error reports
  std::string LoadMethod;

  // --- checking (advengine --check) ---
  // While Checking, LoadSource assembles without running anything and records every problem
  // it meets as "FILE:LINE: problem" in Problems instead of ending the program; then Check()
  // adds what can only be seen in the whole program.
  bool Checking = false;
  struct Problem {
    SourcePosition Pos;  // File -1: the problem has no line
    std::string Text;
  };
  std::vector<Problem> Problems;
  // While Checking, a fatal error of the loader comes here and the line is skipped.
  void AddProblem(const SourcePosition& pos, const std::string& text);
  // Assembles the program named by "scripts/game" for checking and returns every problem as
  // "FILE:LINE: problem", in the order of the source.
  std::vector<std::string> CheckProgram();

  // --- loaded program ---
  NameTrie<ScriptClass> Types;  // value = kind, payload = the type's method table
  NumberTrie InstrNames;
  NumberTrie EndKinds;
  NumberTrie EventNames;
  NumberTrie CommonMethods;
  VarTrie Globals;
  std::vector<std::unique_ptr<ScriptClass>> ScriptClasses;
  std::vector<std::unique_ptr<CodeList>> ScriptCode;  // code no table owns any more

  // --- running state ---
  ScriptObject* Game = nullptr;
  ScriptObject* ActiveObj = nullptr;
  const char* LastCalled = "";
  String NextGameName;
  // Where the "play" that named NextGameName was called (File -1: nowhere known). Until the
  // next game exists, errors name that line: the name may come from a save the script read.
  SourcePosition PlayPosition;
  bool StartingGame = false;
  // Called by "play": keeps the calling line.
  void NotePlay();
  ScriptClass* GlobalClass = nullptr;
  CodeList* GlobalInit = nullptr;
  ScriptObject* GlobalObj = nullptr;
  int Loading = 0;
  int DebugState = 0;
  int CallDepth = 0;
  // False: LoadSource assembles and creates the load-time objects but runs no script code
  // (their "init" calls are skipped). For tools that only check a script, and for fuzzing.
  bool RunInitsOnLoad = true;

  // --- machine registers (one set for the program) ---
  static RegisterVar* Stack[kStackSize];
  static RegisterVar* SpecialStack[kStackSize];
  static RegisterVar* Locals[kLocalsSize];
  static RegisterVar* Regs[kRegCount];
  static int Sp;
  static int SpecialSp;
  static int LocalsBase;
  static int LocalsTop;
  static int CmpFlag;
  static const char* CurrentMethod;

  // Method tables of the built-in types this subsystem owns.
  std::unique_ptr<ScriptClass> DefMethods;

 private:
  friend class Loader;
  friend class Checker;
  void InitBuiltins();
  void FreeBuiltins();
  void ResetMachine();
  void Assemble(const char* text, size_t length);
  void RunInits();
  void CallCommon(ScriptObject* obj, int number);
  void ResolveTarget(ScriptObject* obj, const char* name, CallSite& out);
  void RunScriptMethod(ScriptObject* obj, CodeList* code, const char* name);
  void WarnUnanswered(ScriptObject* obj, const char* name);
  void NewInstruction(Instruction& in);
  void DeleteInstruction(Instruction& in);
  // Runs one instruction as it stands (the general path of every operation).
  void Step(Instruction& in);
  // Builds code.Fast from code.Code (script/code.h).
  void Compile(CodeList& code);
  // CallMethod(name) on obj through an instruction's call cache.
  void CallAt(ScriptObject* obj, const char* name, CallSite& site);

  // Operand access for the instructions.
  ScriptObject* ObjectOf(Operand& op);  // kinds 3 to 8, or null for literals
  Var* VarOf(Operand& op);              // the variable an operand names (fatal otherwise)
  const char* NameOf(Operand& op);      // method, class and object names
  RegisterVar* LocalAt(int n);

  struct NameAt {
    SourcePosition Pos;
    std::string Name;
  };
  std::vector<NameAt> LoadTimeNews;  // checking: "new" outside methods, not run

  std::unordered_set<std::string> Interned;
  std::vector<ScriptObject*> InitList;  // not owned; entries are cleared when retired
  std::vector<std::unique_ptr<ScriptClass>> BuiltinPlaceholders;
  std::vector<BuiltinType> LiveTypes;  // types whose RegisterMethods ran
  bool BuiltinsReady = false;
  bool Loaded = false;
};

}  // namespace adv
