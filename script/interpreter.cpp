/*
 * Runs loaded script code as a stack machine and keeps the registries that other subsystems fill
 * with built-in types and globals before an interpreter exists. The constructor installs this
 * instance as gInterpreter, which the free helpers (push and pop, variable lookup, fatal errors)
 * reach it through. The registers are class statics shared by every interpreter and are built once
 * per process. Method calls go from Dispatch to ResolveTarget, whose result a CallSite may cache,
 * and then to a common, built-in or script method, and script methods restore the caller's state
 * on every way out. Games run in a loop: BeginNextGame creates the game NextGameName names, a hook
 * or a headless init and exit plays it, and EndGame retires it and takes the next name.
 */
#include "script/interpreter.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>
#include <string>
#include <utility>

#include "core/log.h"
#include "object/method_table.h"
#include "script/common_methods.h"
#include "script/run_frames.h"

namespace adv {

// The most recently constructed interpreter; the destructor clears it only if it still points at
// that instance.
Interpreter* gInterpreter = nullptr;
GameHooks gGameHooks;

// One register set per process: these point into the block ResetMachine allocates on first use,
// and Sp and SpecialSp at -1 mean empty.
RegisterVar* Interpreter::Stack[kStackSize];
RegisterVar* Interpreter::SpecialStack[kStackSize];
RegisterVar* Interpreter::Locals[kLocalsSize];
RegisterVar* Interpreter::Regs[kRegCount];
int Interpreter::Sp = -1;
int Interpreter::SpecialSp = -1;
int Interpreter::LocalsBase = 0;
int Interpreter::LocalsTop = 0;
int Interpreter::CmpFlag = 0;
const char* Interpreter::CurrentMethod = "";

namespace {
// Function-local statics are built on first use, so registrations made from other files' static
// initialisers find the lists ready.
std::vector<BuiltinType>& TypeRegistry() {
  static std::vector<BuiltinType> list;
  return list;
}
std::vector<BuiltinGlobal>& GlobalRegistry() {
  static std::vector<BuiltinGlobal> list;
  return list;
}

// The order in which the scene and data types register their methods.
const int kRegisterOrder[] = {kKindFont,   kKindAnima, kKindImg,    kKindSnd,
                              kKindVector, kKindDb,    kKindText,   kKindMenu,
                              kKindTimer,  kKindPath,  kKindButton, kKindFilter};

// An empty string fails because '\0' is neither a letter nor '_': "_x" and "a1" pass, "3x" fails.
bool StartsLikeName(const char* s) {
  return s && (std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_');
}
}  // namespace

// A second registration of the same Kind replaces the first, so each kind has at most one entry.
// The order of registration does not matter because InitBuiltins walks kRegisterOrder.
void RegisterBuiltinType(const BuiltinType& type) {
  for (auto& t : TypeRegistry())
    if (t.Kind == type.Kind) {
      t = type;
      return;
    }
  TypeRegistry().push_back(type);
}

// Entries are matched by Name with strcmp, so Name must not be null, and the last registration of
// a name wins.
void RegisterBuiltinGlobal(const BuiltinGlobal& global) {
  for (auto& g : GlobalRegistry())
    if (std::strcmp(g.Name, global.Name) == 0) {
      g = global;
      return;
    }
  GlobalRegistry().push_back(global);
}

// ---------------------------------------------------------------------------------------------
// Fatal errors.

namespace {
void ReportWhere() {
  if (gInterpreter) gInterpreter->WriteWhere();
}

// The va_list can be read only once, so a copy measures the text first and the original then
// writes it into a string of that exact length. The problem is filed at LoadPosition, and
// ScriptError(1) unwinds to the loader, which skips the line.
[[noreturn]] void RejectLine(const char* format, va_list args) {
  va_list copy;
  va_copy(copy, args);
  int n = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string text(n > 0 ? static_cast<size_t>(n) : 0, '\0');
  if (n > 0) std::vsnprintf(text.data(), text.size() + 1, format, args);
  gInterpreter->AddProblem(gInterpreter->LoadPosition, text);
  throw ScriptError(1);
}

// RejectLine dereferences gInterpreter, so this test must stay in front of it.
bool CheckingLoad() {
  return gInterpreter && gInterpreter->Checking;
}
}  // namespace

[[noreturn]] static void EndScript() {
  EndFatal(1);
}

// While checking a load, the error becomes a recorded problem and throws; otherwise the message is
// written and the program ends through EndFatal(1).
void ScriptFatal(const char* format, ...) {
  va_list args;
  va_start(args, format);
  if (CheckingLoad()) RejectLine(format, args);
  EngineMessage("\n");
  EngineMessageV(format, args);
  va_end(args);
  EndScript();
}

// Same as ScriptFatal, except that outside checking the context block, with the running method,
// comes first.
void ScriptFatalInContext(const char* format, ...) {
  va_list args;
  va_start(args, format);
  if (CheckingLoad()) RejectLine(format, args);
  if (gInterpreter) gInterpreter->WriteContext(true);
  EngineMessage("\n");
  EngineMessageV(format, args);
  va_end(args);
  EndScript();
}

// Nothing is written before a game exists; a missing active object or name prints "null".
void Interpreter::WriteContext(bool withWithin) {
  if (!Game) return;
  const char* cls = ActiveObj && ActiveObj->Name.CStr() ? ActiveObj->Name.CStr() : "null";
  EngineMessage("\ngame : %s\nclass : %s\nmethod: %s", Game->Name.CStr() ? Game->Name.CStr() : "",
                cls, LastCalled);
  if (withWithin) EngineMessage(" within %s", CurrentMethod);
}

// ---------------------------------------------------------------------------------------------
// Where things happened.

RunFrame* gTopRunFrame = nullptr;
// -1 means no limit; a value of zero or more is the number of polls still allowed.
long long gRunBudget = -1;

// With a budget of 2, the first poll leaves 1 and the second 0, and the third drops below zero and
// is fatal.
void PollRunSlow() {
  if (StopRequested()) StopBySignal();
  if (gRunBudget >= 0 && --gRunBudget < 0) {
    gRunBudget = 0;  // stays spent: every later poll stops again
    ScriptFatal("step budget spent");
  }
}

// A running frame takes priority: if its Pc has no recorded position, the result is false and no
// load or play position is used. Without a frame, the play line is used while a game starts, then
// the line being assembled.
bool Interpreter::WherePosition(SourcePosition& pos) const {
  if (const RunFrame* f = gTopRunFrame) {
    if (f->Code && f->Pc >= 0 && f->Pc < static_cast<int>(f->Code->Positions.size())) {
      pos = f->Code->Positions[static_cast<size_t>(f->Pc)];
      return pos.File >= 0;
    }
    return false;
  }
  if (StartingGame && PlayPosition.File >= 0) {
    pos = PlayPosition;
    return true;
  }
  if (LoadPosition.File >= 0) {
    pos = LoadPosition;
    return true;
  }
  return false;
}

// An unknown position clears PlayPosition, so a stale line from an earlier play is never reported.
void Interpreter::NotePlay() {
  if (!WherePosition(PlayPosition)) PlayPosition = SourcePosition{};
}

std::string Interpreter::PositionName(const SourcePosition& pos) const {
  std::string out;
  if (pos.File >= 0 && pos.File < static_cast<int>(Sources.size()))
    out = Sources[static_cast<size_t>(pos.File)].Name;
  out += ":" + std::to_string(pos.Line);
  return out;
}

// Lines are 1-based, and LineStarts[Line-1] is where the line begins. Tabs and blanks are trimmed
// from both ends, and a '\r' from the end: "  x = 1\r" becomes "x = 1". A bad file or line gives
// "".
std::string Interpreter::LineText(const SourcePosition& pos) const {
  if (pos.File < 0 || pos.File >= static_cast<int>(Sources.size())) return "";
  const SourceFile& f = Sources[static_cast<size_t>(pos.File)];
  if (pos.Line < 1 || pos.Line > static_cast<int>(f.LineStarts.size())) return "";
  size_t begin = f.LineStarts[static_cast<size_t>(pos.Line - 1)];
  size_t end = f.Text.find('\n', begin);
  if (end == std::string::npos) end = f.Text.size();
  while (begin < end && (f.Text[begin] == ' ' || f.Text[begin] == '\t')) ++begin;
  while (end > begin &&
         (f.Text[end - 1] == ' ' || f.Text[end - 1] == '\t' || f.Text[end - 1] == '\r'))
    --end;
  return f.Text.substr(begin, end - begin);
}

// Writes two lines: the position with its text, then either the running context or, without a
// frame, the game start or the declaration being loaded.
void Interpreter::WriteWhere() const {
  SourcePosition pos;
  if (!WherePosition(pos)) return;
  std::string where = PositionName(pos);
  EngineError("%s: %s\n", where.c_str(), LineText(pos).c_str());
  if (!gTopRunFrame) {
    if (StartingGame && PlayPosition.File >= 0)
      EngineError("%s: while starting the game %s that this play named\n", where.c_str(),
                  NextGameName.CStr() ? NextGameName.CStr() : "");
    else if (LoadMethod.empty())
      EngineError("%s: while loading %s\n", where.c_str(),
                  LoadClass.empty() ? "the top-level code" : ("class " + LoadClass).c_str());
    else
      EngineError("%s: while loading class %s, method %s\n", where.c_str(),
                  LoadClass.empty() ? "global" : LoadClass.c_str(), LoadMethod.c_str());
    return;
  }
  // Null objects and unnamed objects print as "none".
  auto name = [](const ScriptObject* o) -> const char* {
    return o && o->Name.CStr() ? o->Name.CStr() : "none";
  };
  const char* cls = ActiveObj && ActiveObj->Class && ActiveObj->Class->Name.CStr()
                        ? ActiveObj->Class->Name.CStr()
                        : "none";
  EngineError("%s: in game %s, class %s, object %s, method %s\n", where.c_str(), name(Game), cls,
              name(ActiveObj), CurrentMethod && *CurrentMethod ? CurrentMethod : "none");
}

void Interpreter::Warn(const char* text) const {
  adv::Warn("%s", text);
}

void ScriptWarning(const char* format, ...) {
  va_list args;
  va_start(args, format);
  WarnV(format, args);
  va_end(args);
}

// Static so that it can be installed as the warning-place callback; it returns "" without an
// interpreter or a known position.
std::string Interpreter::CurrentPlace() {
  SourcePosition pos;
  if (!gInterpreter || !gInterpreter->WherePosition(pos)) return std::string();
  return gInterpreter->PositionName(pos);
}

void Interpreter::AddProblem(const SourcePosition& pos, const std::string& text) {
  Problems.push_back({pos, text});
}

// Reached on a pop from an empty stack. The context is written without and then with the enclosing
// method.
[[noreturn]] static void PopFatal(const char* what) {
  if (gInterpreter) {
    gInterpreter->WriteContext(false);
    gInterpreter->WriteContext(true);
  }
  EngineMessage("\n%s  : stack pointer < 0", what);
  EndScript();
}

// ---------------------------------------------------------------------------------------------
// The value stack for built-in methods.

static inline RegisterVar* PushSlot() {
  // Sp indexes the top slot, so the check runs before the increment and the last usable slot is
  // kStackSize-1.
  if (Interpreter::Sp + 1 >= Interpreter::kStackSize) ScriptFatalInContext("stack overflow");
  // Slots are preallocated registers; a push overwrites whatever the slot held last.
  return Interpreter::Stack[++Interpreter::Sp];
}

void PushInt(int n) {
  PushSlot()->SetAsInt(n);
}
void PushReal(float x) {
  PushSlot()->SetAsReal(x);
}
void PushString(const char* text) {
  PushSlot()->SetAsString(text);
}
void PushString(const String& text) {
  PushSlot()->SetAsString(text.CStr());
}

// The popped register stays in the array, and the next push to that index overwrites it.
static inline RegisterVar* PopSlot() {
  if (Interpreter::Sp < 0) PopFatal("PopArg");
  return Interpreter::Stack[Interpreter::Sp--];
}
int PopInt() {
  return PopSlot()->GetInt();
}
float PopReal() {
  return PopSlot()->GetReal();
}
const char* PopString() {
  return PopSlot()->GetString();
}
// Copies the top into register k so that the value outlives later pushes. k is not checked: it
// must be in 0..kRegCount-1.
RegisterVar* PopToReg(int k) {
  RegisterVar* top = PopSlot();
  RegisterVar* reg = Interpreter::Regs[k];
  reg->SetAs(top);
  return reg;
}

ScriptObject* LookupVar(const char* name) {
  return gInterpreter ? gInterpreter->LookupVar(name) : nullptr;
}
ScriptObject* GetVar(const char* name) {
  if (!gInterpreter) ScriptFatal("no such var: %s", name);
  return gInterpreter->GetVar(name);
}

// ---------------------------------------------------------------------------------------------
// Construction and built-ins.

Interpreter::Interpreter() : NextGameName("exit") {
  // A later interpreter replaces these process-wide hooks, and the fatal reporter and warning
  // place then describe that one.
  gInterpreter = this;
  gScriptHost = this;
  SetFatalReporter(ReportWhere);
  SetWarningPlace(CurrentPlace);
  InitBuiltins();
}

Interpreter::~Interpreter() {
  {
    // Objects are retired and the globals cleared inside this scope, which ends before the
    // classes, code and built-in method tables are released.
    LifetimeScope scope;
    if (Game) RetireObject(Game);
    Game = nullptr;
    ActiveObj = nullptr;
    Globals.Clear();
    GlobalObj = nullptr;
  }
  InitList.clear();
  Types.Clear();
  ScriptClasses.clear();
  FreeBuiltins();
  if (gInterpreter == this) {
    gInterpreter = nullptr;
    SetFatalReporter(nullptr);
    SetWarningPlace(nullptr);
  }
  if (gScriptHost == this) gScriptHost = nullptr;
}

// Runs once until FreeBuiltins. Event and common method names are numbered by their index in the
// tables. ResetMachine must follow the int, real and string method registration, because it hands
// their tables to every register. Types whose kind is missing from kRegisterOrder never register
// and never enter LiveTypes.
void Interpreter::InitBuiltins() {
  if (BuiltinsReady) return;
  for (int i = 0; i < kEventCount; ++i) EventNames.Insert(kEventNames[i])->Value = i;
  for (int i = 0; i < kCommonMethodCount; ++i) CommonMethods.Insert(kCommonRows[i].Name)->Value = i;
  BuildMethodTable("common", kCommonRows);  // for the reference only

  for (auto& g : GlobalRegistry()) {
    if (g.RegisterMethods) g.RegisterMethods();
    // A global with no Create, or whose Create returns null, still has its methods registered but
    // gets no object.
    ScriptObject* obj = g.Create ? g.Create() : nullptr;
    if (!obj) continue;
    obj->SetName(g.Name);
    VarTableAdd(Globals, g.Name, obj, true);
    Globals.Find(g.Name)->Value = 1;
  }
  DefMethods = std::make_unique<ScriptClass>("def");
  IntVar::RegisterMethods();
  RealVar::RegisterMethods();
  StringVar::RegisterMethods();

  ResetMachine();

  for (int kind : kRegisterOrder)
    for (auto& t : TypeRegistry())
      if (t.Kind == kind) {
        if (t.RegisterMethods) t.RegisterMethods();
        LiveTypes.push_back(t);
      }
  BuiltinsReady = true;
}

void Interpreter::ResetMachine() {
  // The registers exist once per process; a new interpreter only clears them.
  if (!Stack[0]) {
    // One block holds them all, built in the order that gives them their Ids. They live as long
    // as the process.
    constexpr int kTotal = 2 * kStackSize + kLocalsSize + kRegCount;
    // Raw storage with placement new: the registers are never destroyed. Each stack slot is built
    // next to its special slot, then the locals, then the registers.
    auto* block = static_cast<RegisterVar*>(::operator new(sizeof(RegisterVar) * kTotal));
    int used = 0;
    auto make = [&](const char* name) { return new (block + used++) RegisterVar(name); };
    char name[32];
    for (int i = 0; i < kStackSize; ++i) {
      std::snprintf(name, sizeof name, "_stack%d", i);
      Stack[i] = make(name);
      SpecialStack[i] = make("");
    }
    for (int i = 0; i < kLocalsSize; ++i) {
      std::snprintf(name, sizeof name, "_local%d", i);
      Locals[i] = make(name);
    }
    for (int i = 0; i < kRegCount; ++i) {
      // Index 0 is "_regax", index 1 is "_regbx", and so on.
      std::snprintf(name, sizeof name, "_reg%cx", 'a' + i);
      Regs[i] = make(name);
    }
  }
  auto prepare = [](RegisterVar* r) {
    r->SetClass(nullptr);
    r->MakeType(kVarNone);
    // A new interpreter starts from the values a fresh one has (a string holds "null"): none
    // kept from the last.
    r->IntPart.Value = 0;
    r->RealPart.Value = 0.0f;
    r->StringPart.Text.Clear();  // and no buffer grown by the last: limits hit alike
    r->StringPart.Text.Assign("null");
    r->InitReg(IntVar::Methods, RealVar::Methods, StringVar::Methods);
  };
  for (auto* r : Stack) prepare(r);
  for (auto* r : SpecialStack) prepare(r);
  for (auto* r : Locals) prepare(r);
  for (auto* r : Regs) prepare(r);
  // Every interpreter begins with empty stacks, no locals and a clear compare flag.
  Sp = SpecialSp = -1;
  LocalsBase = LocalsTop = 0;
  CmpFlag = 0;
  CurrentMethod = "";
}

void Interpreter::FreeBuiltins() {
  // Built-in types are freed in the reverse order of their registration, while globals and the
  // int, real and string tables follow.
  for (auto it = LiveTypes.rbegin(); it != LiveTypes.rend(); ++it)
    if (it->FreeMethods) it->FreeMethods();
  LiveTypes.clear();
  for (auto& g : GlobalRegistry())
    if (g.FreeMethods) g.FreeMethods();
  IntVar::FreeMethods();
  RealVar::FreeMethods();
  StringVar::FreeMethods();
  DefMethods.reset();
  BuiltinPlaceholders.clear();
  // Cleared so that InitBuiltins can run again.
  BuiltinsReady = false;
}

// An unordered_set keeps its elements in place across rehashing, so returned pointers stay valid.
// A null name is stored as "", and equal names give the same pointer.
const char* Interpreter::Intern(const char* name) {
  if (!name) name = "";
  return Interned.emplace(name).first->c_str();
}

void Interpreter::ForgetObject(ScriptObject* obj) {
  // Entries are set to null rather than erased, so the list keeps its length.
  for (auto& o : InitList)
    if (o == obj) o = nullptr;
  if (Game == obj) Game = nullptr;
  if (GlobalObj == obj) GlobalObj = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Method calls.

namespace {
// Class rule: any defined entry; added-methods rule: script methods only.
bool FindScript(const ScriptClass* cls, const char* name, CallSite& out) {
  // Only script entries count; a built-in entry in these tables is ignored.
  if (!cls) return false;
  auto* node = cls->Methods.Find(name);
  if (!node || node->Value != kMethodScript) return false;
  out.Target = kTargetScript;
  out.Code = static_cast<CodeList*>(node->Payload);
  return true;
}
}  // namespace

// Searches in this order: the object's class (script or built-in), the common methods, the
// object's added methods, the builder's class and added methods, the game's, and the global class.
// For example, an object without "draw" runs the game class's script "draw". If nothing matches,
// Target stays kTargetNone.
void Interpreter::ResolveTarget(ScriptObject* obj, const char* name, CallSite& out) {
  out.Target = kTargetNone;
  out.Code = nullptr;
  out.Index = -1;
  if (obj->Class) {
    auto* node = obj->Class->Methods.Find(name);
    if (node && node->Value != kMethodNone) {
      if (node->Value == kMethodScript) {
        out.Target = kTargetScript;
        out.Code = static_cast<CodeList*>(node->Payload);
      } else {
        out.Target = kTargetBuiltin;
        out.Index = node->Value;
      }
      return;
    }
  }
  int common = CommonMethods.FindValue(name);
  if (common >= 0) {
    out.Target = kTargetCommon;
    out.Index = common;
    return;
  }
  if (FindScript(obj->AddedMethods.get(), name, out)) return;
  if (ScriptObject* b = obj->GetBuilder()) {
    if (FindScript(b->Class, name, out) || FindScript(b->AddedMethods.get(), name, out)) return;
  }
  if (Game) {
    if (FindScript(Game->Class, name, out) || FindScript(Game->AddedMethods.get(), name, out))
      return;
  }
  if (GlobalClass) {
    auto* node = GlobalClass->Methods.Find(name);
    // The global "init" is the top-level code, which names the first game: run as the init
    // of a game without its own, it would start that game again for ever.
    if (node && node->Payload == GlobalInit && obj == Game) return;
    if (node && node->Value != kMethodNone) {
      if (node->Value == kMethodScript) {
        out.Target = kTargetScript;
        out.Code = static_cast<CodeList*>(node->Payload);
      } else {
        out.Target = kTargetBuiltin;
        out.Index = node->Value;
      }
    }
  }
}

void Interpreter::WarnUnanswered(ScriptObject* obj, const char* name) {
  // Only calls a script writes: the engine calls event methods that a script need not define.
  const RunFrame* f = gTopRunFrame;
  // Without a running frame the call came from the engine, not from a script instruction.
  if (!f || WarningsQuiet() || f->Pc < 0 || f->Pc >= f->Code->Count()) return;
  const Instruction& in = f->Code->Code[static_cast<size_t>(f->Pc)];
  // Only OP_CALL and OP_CLPARENT (operand B) and OP_CTHIS (operand A) name a method; any other
  // instruction gives no warning.
  const Operand* method = in.Op == OP_CALL       ? &in.B
                          : in.Op == OP_CLPARENT ? &in.B
                          : in.Op == OP_CTHIS    ? &in.A
                                                 : nullptr;
  if (!method) return;
  if (method->Kind == kOpName && !method->Text.Equals(name)) return;  // an event it fired
  std::string text = std::string("nothing answers method \"") + name + "\" of " +
                     (obj->Name.CStr() && *obj->Name.CStr() ? obj->Name.CStr() : "an object");
  if (obj->Class && obj->Class->Name.CStr() && *obj->Class->Name.CStr())
    text += std::string(" (") + obj->Class->Name.CStr() + ")";
  text += "; the call does nothing";
  Warn(text.c_str());
}

// A cached site is reused only while the method epoch, object and class all match; otherwise it is
// resolved again, and a null site uses a temporary. The return value is always 0.
int Interpreter::Dispatch(ScriptObject* obj, const char* name, CallSite* site) {
  CallSite local;
  CallSite* s = site;
  if (!s || s->Epoch != gMethodEpoch || s->Obj != obj || s->Cls != obj->Class) {
    if (!s) s = &local;
    ResolveTarget(obj, name, *s);
    // A site interns its name once; later re-resolutions keep that pointer.
    if (!s->Interned) s->Interned = Intern(name);
    s->Epoch = gMethodEpoch;
    s->Obj = obj;
    s->Cls = obj->Class;
  }
  LastCalled = s->Interned;
  PollRun();
  const char* objName = obj->Name.CStr() ? obj->Name.CStr() : "";
  if (s->Target == kTargetNone) {
    // A debug notice that values are still on the stack when a call finds no method.
    if (DebugState == 2 && Sp >= 0) {
      if (obj->Name.CStr())
        EngineMessage("\nstack!=-1 !! :  %s::%s", objName, name);
      else
        EngineMessage("\nstack!=-1 !! : null::%s", name);
    }
    WarnUnanswered(obj, name);
    return 0;
  }
  if (DebugState == 1) EngineMessage("\ncall: %s::%s", obj->Name.CStr() ? objName : "null", name);
  // Every answered call, whether common, built-in or script, runs inside one lifetime scope.
  LifetimeScope scope;
  switch (s->Target) {
    case kTargetCommon:
      CallCommon(obj, s->Index);
      break;
    case kTargetBuiltin:
      obj->CallBuiltin(s->Index);
      break;
    case kTargetScript:
      RunScriptMethod(obj, s->Code, s->Interned);
      break;
  }
  return 0;
}

void Interpreter::RunScriptMethod(ScriptObject* obj, CodeList* code, const char* name) {
  if (!code) return;
  // The depth is checked before the increment, so at most kMaxCallDepth script methods are nested.
  if (CallDepth >= kMaxCallDepth)
    ScriptFatalInContext("call depth limit: more than %d nested method calls", kMaxCallDepth);
  // The caller's state comes back on every way out, a script error's unwinding included, so
  // that a caught error leaves the machine as the outermost call found it.
  struct CallerState {
    Interpreter& I;
    ScriptObject* Active = I.ActiveObj;
    int Base = LocalsBase, Top = LocalsTop;
    const char* Method = CurrentMethod;
    ~CallerState() {
      I.ActiveObj = Active;
      LocalsBase = Base;
      LocalsTop = Top;
      CurrentMethod = Method;
      --I.CallDepth;
    }
  };
  // The increment comes before saved exists, so the destructor's decrement always pairs with it.
  ++CallDepth;
  CallerState saved{*this};
  ActiveObj = obj;
  // The callee's locals begin past the caller's: with base 0 and top 4, the callee's base is 5.
  LocalsBase = LocalsBase + LocalsTop + 1;
  CurrentMethod = name;
  Execute(code);
}

// The first match wins in this order: the active object, its builder, the Globals table, the
// global object, the game. A member therefore hides a global of the same name. Null if nothing
// matches.
ScriptObject* Interpreter::LookupVar(const char* name) {
  if (ActiveObj) {
    if (ScriptObject* o = ActiveObj->FindVar(name)) return o;
    if (ScriptObject* b = ActiveObj->GetBuilder())
      if (ScriptObject* o = b->FindVar(name)) return o;
  }
  if (ScriptObject* o = VarTableFind(Globals, name)) return o;
  if (GlobalObj)
    if (ScriptObject* o = GlobalObj->FindVar(name)) return o;
  if (Game)
    if (ScriptObject* o = Game->FindVar(name)) return o;
  return nullptr;
}

ScriptObject* Interpreter::GetVar(const char* name) {
  ScriptObject* o = LookupVar(name);
  if (!o) ScriptFatalInContext("no such var: %s", name);
  return o;
}

// A game needs no table: it becomes Game and the active object, and it holds itself as a variable
// under its own name. Modules go into Globals, and classes go there too while loading or with no
// active object; otherwise they go into the active object's variables. A duplicate name is fatal.
ScriptObject* Interpreter::NewObject(const char* className, const char* objName) {
  auto* node = Types.Find(className);
  if (!node || !node->Payload || node->Value == -1)
    ScriptFatalInContext("no such class to new object: %s", className);
  ScriptClass* cls = node->Payload;
  int kind = node->Value;
  if (kind == kKindGame) {
    ScriptObject* game =
        gGameHooks.CreateGame ? gGameHooks.CreateGame(cls, objName) : new ScriptObject(cls);
    game->SetName(objName);
    game->AddVar(objName, game, false);
    Game = game;
    ActiveObj = game;
    InvalidateLookups();
    return game;
  }
  VarTrie* table;
  if (kind == kKindModule)
    table = &Globals;
  else if (kind == kKindClass)
    table = (Loading || !ActiveObj) ? &Globals : &ActiveObj->Vars;
  else
    ScriptFatal("no such class %s", className);
  if (VarTableFind(*table, objName)) ScriptFatal("there's already declared object %s", objName);
  ScriptObject* obj = new ScriptObject(cls);
  obj->SetName(objName);
  VarTableAdd(*table, objName, obj, true);
  // Objects made while loading, and modules, wait in InitList for their "init". Others get their
  // builder and run "init" at once.
  if (Loading || kind == kKindModule) {
    InitList.push_back(obj);
  } else {
    obj->Builder = ActiveObj;
    ++gVarEpoch;  // the builder is part of every lookup made from the new object
    obj->CallMethod("init");
  }
  return obj;
}

// Operand A holds the type word and B the new name, as in "new int x". Script classes go through
// NewObject. Other kinds must lie between int and filter, which rejects modules and games here.
void Interpreter::NewInstruction(Instruction& in) {
  String name = NameOf(in.B);
  String word = NameOf(in.A);
  if (!StartsLikeName(name.CStr())) ScriptFatalInContext("wrong new object name: %s", name.CStr());
  auto* node = Types.Find(word.CStr());
  if (!node || node->Value == -1 || !node->Payload)
    ScriptFatalInContext("declaration of non existing type %s", word.CStr());
  int kind = node->Value;
  if (kind == kKindClass) {
    NewObject(word.CStr(), name.CStr());
    return;
  }
  // The error names the object, not the type.
  if (kind < kKindInt || kind > kKindFilter)
    ScriptFatalInContext("can't create object of such type: %s", name.CStr());
  VarTrie& table = ActiveObj ? ActiveObj->Vars : Globals;
  if (VarTableFind(table, name.CStr())) ScriptFatalInContext("already created %s", name.CStr());
  ScriptClass* cls = node->Payload;
  ScriptObject* obj = nullptr;
  switch (kind) {
    case kKindInt:
      obj = new IntVar(name.CStr());
      break;
    case kKindReal:
      obj = new RealVar(name.CStr());
      break;
    case kKindString:
      obj = new StringVar(name.CStr());
      break;
    case kKindDef: {
      auto* reg = new RegisterVar(name.CStr());
      reg->SetClass(cls);
      reg->InitReg(IntVar::Methods, RealVar::Methods, StringVar::Methods);
      obj = reg;
      break;
    }
    default:
      // Built-in kinds come from LiveTypes, so a type whose RegisterMethods never ran cannot be
      // created.
      for (auto& t : LiveTypes)
        if (t.Kind == kind && t.Create) obj = t.Create(cls, name.CStr());
      if (!obj) ScriptFatalInContext("can't create object of such type: %s", name.CStr());
      obj->SetName(name.CStr());
  }
  // The active object becomes the builder, which LookupVar and ResolveTarget search after the
  // object itself.
  obj->Builder = ActiveObj;
  VarTableAdd(table, name.CStr(), obj, true);
}

void Interpreter::DeleteInstruction(Instruction& in) {
  String name = NameOf(in.A);
  if (!StartsLikeName(name.CStr())) ScriptFatalInContext("wrong new object name: %s", name.CStr());
  VarTrie& table = ActiveObj ? ActiveObj->Vars : Globals;
  // Removing a name that is not in the table is fatal.
  if (!VarTableRemove(table, name.CStr()))
    ScriptFatalInContext("there is no object to delete:  %s", name.CStr());
}

// ---------------------------------------------------------------------------------------------
// Playing.

void Interpreter::Run() {
  // Reset before Load, so only the program just loaded can name the first game.
  NextGameName = "exit";
  Load();
  PlayGames();
}

ScriptObject* Interpreter::BeginNextGame() {
  // "exit" ends the play loop.
  if (NextGameName.Equals("exit")) return nullptr;
  String name = NextGameName;
  auto* node = Types.Find(name.CStr());
  // Set before the type check, so a fatal error here names the line of the "play".
  StartingGame = true;
  if (node && node->Payload && node->Value != kKindGame && node->Value != -1)
    ScriptFatal("can't play %s: it is not a game", name.CStr());
  ScriptObject* game = NewObject(name.CStr(), name.CStr());
  StartingGame = false;
  // Reset so that a game which names no successor ends the loop.
  NextGameName = "exit";
  return game;
}

void Interpreter::EndGame(ScriptObject* game, const String& next) {
  NextGameName = next;
  // The game is retired only if it is still the current one. The lookup caches are invalidated
  // because Game and the active object change.
  if (Game == game) RetireObject(game);
  Game = nullptr;
  ActiveObj = GlobalObj;
  InvalidateLookups();
}

void Interpreter::PlayGames() {
  while (ScriptObject* game = BeginNextGame()) {
    String next("exit");
    if (gGameHooks.PlayGame) {
      next = gGameHooks.PlayGame(game);
    } else {
      // Headless: the game starts and ends at once; "play" and "exit" it calls name the next.
      LifetimeScope scope;
      // Headless mode: a game named in init through "play" only sets NextGameName, which is read
      // after init and exit.
      ActiveObj = game;
      game->CallMethod("init");
      // "exit" runs only if init left this object as the game.
      if (Game == game) game->CallMethod("exit");
      next = NextGameName;
    }
    EndGame(game, next);
  }
}

}  // namespace adv
