/*
 * Runs the script interpreter. It holds the process-wide value stack, locals and registers that
 * built-in methods push to and pop from, and sets up the built-in types and globals. It resolves
 * and dispatches method calls, creates and deletes script objects, and plays games one after
 * another. Types and globals enter static registries first; InitBuiltins then registers their
 * methods in a fixed order, and FreeBuiltins frees them in reverse. Dispatch caches each
 * resolution in a call site keyed by the method epoch, the object and its class. PlayGames loops
 * until NextGameName reads "exit", and fatal errors print their context and end the process.
 */
#include "script/asminterpreter.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <utility>

#include "foundation/log.h"
#include "script/asmgametable.h"
#include "script/asmmethods.h"

// Set by the constructor and cleared by the destructor only while it still points at that
// interpreter.
asmInterpreter* TheInterpreter = nullptr;
asmGameHooks TheGameHooks;

// The slots are allocated by the first ResetMachine and reused by later interpreters; Sp and
// SpecialSp at -1 mean empty.
asmVarReg* asmInterpreter::Stack[kStackSize];
asmVarReg* asmInterpreter::SpecialStack[kStackSize];
asmVarReg* asmInterpreter::Locals[kLocalsSize];
asmVarReg* asmInterpreter::Regs[kRegCount];
int asmInterpreter::Sp = -1;
int asmInterpreter::SpecialSp = -1;
int asmInterpreter::LocalsBase = 0;
int asmInterpreter::LocalsTop = 0;
int asmInterpreter::CmpFlag = 0;
const char* asmInterpreter::CurrentMethod = "";

namespace {
// Run by EndScript before the process exits, so a host can react to a fatal script error.
asmFatalHook gFatalHook = nullptr;

// Function-local statics, so a registration made during static initialization in another file
// finds its list already constructed.
std::vector<asmBuiltinType>& TypeRegistry() {
  static std::vector<asmBuiltinType> list;
  return list;
}
std::vector<asmBuiltinGlobal>& GlobalRegistry() {
  static std::vector<asmBuiltinGlobal> list;
  return list;
}

// Row i of each list is method index i, as InitBuiltins inserts the common names with their
// position as value.
const asmMethodRow kGameRows[] = {ASM_GAME_METHODS(ASM_METHOD_ROWS)};
const asmMethodRow kCommonRows[] = {ASM_COMMON_METHODS(ASM_METHOD_ROWS)};

// The order in which the scene and data types register their methods.
const int kRegisterOrder[] = {kKindFont, kKindAnima, kKindImg,  kKindSnd,  kKindVector, kKindDb,
                              kKindText, kKindMenu,  kKindTimer, kKindPath, kKindButton, kKindFilter};

// "gameapi" until the game object plugs its own in: records the next game; refuses the rest
// while no game runs.
class asmGameApiObj : public asmClassObj {
 public:
  explicit asmGameApiObj(asmClass* table) : asmClassObj(table) {}
  // An out-of-range index returns before anything is popped. While no game runs, only "play" goes
  // through: it pops the name that PlayGames starts next, and any other method ends the script.
  void CallBuiltin(int index) override {
    asmInterpreter* I = TheInterpreter;
    if (index < 0 || index >= kGameMethodCount) {
      EngineMessage("\nunknown instruction to object game %d", index);
      return;
    }
    if (!I->Game) {
      if (index != kGamePlay) ScriptFatal("call game method not within game!");
      I->NextGameName = PopString();
      return;
    }
    // With a game hook set, the call is forwarded whole, its arguments still on the stack.
    if (TheGameHooks.GameBuiltin) {
      TheGameHooks.GameBuiltin(I->Game, index);
      return;
    }
    // Headless: only the game sequence is kept.
    switch (index) {
      case kGamePlay:
        I->NextGameName = PopString();
        break;
      case kGameExit:
        I->NextGameName = "exit";
        break;
      case kGameGetGameName:
        PushString(I->Game->Name);
        break;
      default:
        break;
    }
  }
};

// False for null or empty text; only the first byte is tested, so "a-b" passes.
bool StartsLikeName(const char* s) {
  return s && (std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_');
}
}  // namespace

// A second registration of the same Kind replaces the first in place, keeping its position in the
// list.
void asmRegisterBuiltinType(const asmBuiltinType& type) {
  for (auto& t : TypeRegistry())
    if (t.Kind == type.Kind) {
      t = type;
      return;
    }
  TypeRegistry().push_back(type);
}

// Matched by name, as types are matched by Kind.
void asmRegisterBuiltinGlobal(const asmBuiltinGlobal& global) {
  for (auto& g : GlobalRegistry())
    if (std::strcmp(g.Name, global.Name) == 0) {
      g = global;
      return;
    }
  GlobalRegistry().push_back(global);
}

// ---------------------------------------------------------------------------------------------
// Fatal errors.

void SetScriptFatalHook(asmFatalHook hook) { gFatalHook = hook; }

// The hook runs first, then the process exits with status 1.
[[noreturn]] static void EndScript() {
  if (gFatalHook) gFatalHook();
  EngineExit(1);
}

void ScriptFatal(const char* format, ...) {
  EngineMessage("\n");
  va_list args;
  va_start(args, format);
  EngineMessageV(format, args);
  va_end(args);
  EndScript();
}

// The context, including the method it happened within, is printed before the message.
void ScriptFatalInContext(const char* format, ...) {
  if (TheInterpreter) TheInterpreter->WriteContext(true);
  EngineMessage("\n");
  va_list args;
  va_start(args, format);
  EngineMessageV(format, args);
  va_end(args);
  EndScript();
}

// Prints nothing while no game runs; an active object without a name shows as "null", a nameless
// game as an empty text.
void asmInterpreter::WriteContext(bool withWithin) {
  if (!Game) return;
  const char* cls = ActiveObj && ActiveObj->Name.CStr() ? ActiveObj->Name.CStr() : "null";
  EngineMessage("\ngame : %s\nclass : %s\nmethod: %s", Game->Name.CStr() ? Game->Name.CStr() : "",
                cls, LastCalled);
  if (withWithin) EngineMessage(" within %s", CurrentMethod);
}

// Writes the context twice, the second time with the method it happened within.
[[noreturn]] static void PopFatal(const char* what) {
  if (TheInterpreter) {
    TheInterpreter->WriteContext(false);
    TheInterpreter->WriteContext(true);
  }
  EngineMessage("\n%s  : stack pointer < 0", what);
  EndScript();
}

// ---------------------------------------------------------------------------------------------
// The value stack for built-in methods.

static inline asmVarReg* PushSlot() {
  // Checked before the increment, so Sp never passes kStackSize - 1; the slot is overwritten, not
  // allocated.
  if (asmInterpreter::Sp + 1 >= asmInterpreter::kStackSize) ScriptFatalInContext("stack overflow");
  return asmInterpreter::Stack[++asmInterpreter::Sp];
}

void PushInt(int n) { PushSlot()->SetAsInt(n); }
void PushReal(float x) { PushSlot()->SetAsReal(x); }
void PushString(const char* text) { PushSlot()->SetAsString(text); }
void PushString(const ddString& text) { PushSlot()->SetAsString(text.CStr()); }

static inline asmVarReg* PopSlot() {
  // Popping an empty stack ends the script.
  if (asmInterpreter::Sp < 0) PopFatal("PopArg");
  return asmInterpreter::Stack[asmInterpreter::Sp--];
}
int PopInt() { return PopSlot()->GetInt(); }
float PopReal() { return PopSlot()->GetReal(); }
const char* PopString() { return PopSlot()->GetString(); }
// Copies the top value into register k and returns that register; k must be below kRegCount.
asmVarReg* PopToReg(int k) {
  asmVarReg* top = PopSlot();
  asmVarReg* reg = asmInterpreter::Regs[k];
  reg->SetAs(top);
  return reg;
}

// Null without an interpreter, as for a name found nowhere.
asmClassObj* LookupVar(const char* name) {
  return TheInterpreter ? TheInterpreter->LookupVar(name) : nullptr;
}
// Ends the script both without an interpreter and when the name is not found.
asmClassObj* GetVar(const char* name) {
  if (!TheInterpreter) ScriptFatal("no such var: %s", name);
  return TheInterpreter->GetVar(name);
}

// ---------------------------------------------------------------------------------------------
// Construction and built-ins.

asmInterpreter::asmInterpreter() : NextGameName("exit") {
  // The random generator is seeded from the clock once for each interpreter.
  TheInterpreter = this;
  std::srand(static_cast<unsigned>(std::time(nullptr)));
  InitBuiltins();
}

// The game is retired and the globals cleared inside a lifetime scope, before the class tables and
// built-in method tables they refer to are freed.
asmInterpreter::~asmInterpreter() {
  {
    asmLifetimeScope scope;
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
  if (TheInterpreter == this) TheInterpreter = nullptr;
}

// Runs once until FreeBuiltins resets BuiltinsReady. Events and common names come first, then
// "gameapi" and the registered globals, then the variable types. A registered type whose Kind is
// missing from kRegisterOrder never has its methods registered and cannot be created.
void asmInterpreter::InitBuiltins() {
  if (BuiltinsReady) return;
  for (int i = 0; i < kEventCount; ++i) EventNames.Insert(kEventNames[i])->Value = i;
  for (int i = 0; i < kCommonMethodCount; ++i) CommonMethods.Insert(kCommonRows[i].Name)->Value = i;
  // The returned table is dropped at once.
  asmBuildMethodTable("common", kCommonRows);  // for the reference only

  GameMethods = asmBuildMethodTable("gameapi", kGameRows);
  // The game hook may supply its own "gameapi" object; otherwise the fallback object above is
  // used.
  asmClassObj* gameapi = TheGameHooks.CreateGameApi ? TheGameHooks.CreateGameApi(GameMethods.get())
                                                    : new asmGameApiObj(GameMethods.get());
  gameapi->SetName("gameapi");
  asmVarTableAdd(Globals, "gameapi", gameapi, true);
  Globals.Find("gameapi")->Value = 1;
  for (auto& g : GlobalRegistry()) {
    if (g.RegisterMethods) g.RegisterMethods();
    asmClassObj* obj = g.Create ? g.Create() : nullptr;
    // A global without Create, or whose Create returns null, keeps its registered methods but gets
    // no variable.
    if (!obj) continue;
    obj->SetName(g.Name);
    asmVarTableAdd(Globals, g.Name, obj, true);
    Globals.Find(g.Name)->Value = 1;
  }
  DefMethods = std::make_unique<asmClass>("def");
  asmVarInt::RegisterMethods();
  asmVarReal::RegisterMethods();
  asmVarString::RegisterMethods();

  // Must follow the three variable-type registrations: it hands their method tables to every
  // register.
  ResetMachine();

  for (int kind : kRegisterOrder)
    for (auto& t : TypeRegistry())
      if (t.Kind == kind) {
        if (t.RegisterMethods) t.RegisterMethods();
        LiveTypes.push_back(t);
      }
  BuiltinsReady = true;
}

void asmInterpreter::ResetMachine() {
  // The registers exist once per process; a new interpreter only clears them.
  if (!Stack[0]) {
    char name[32];
    for (int i = 0; i < kStackSize; ++i) {
      std::snprintf(name, sizeof name, "_stack%d", i);
      Stack[i] = new asmVarReg(name);
      SpecialStack[i] = new asmVarReg("");
    }
    for (int i = 0; i < kLocalsSize; ++i) {
      std::snprintf(name, sizeof name, "_local%d", i);
      Locals[i] = new asmVarReg(name);
    }
    for (int i = 0; i < kRegCount; ++i) {
      // Registers are named "_regax", "_regbx" and so on.
      std::snprintf(name, sizeof name, "_reg%cx", 'a' + i);
      Regs[i] = new asmVarReg(name);
    }
  }
  // Every slot loses its class and value type, so nothing left by an earlier interpreter survives.
  auto prepare = [](asmVarReg* r) {
    r->SetClass(nullptr);
    r->MakeType(kVarNone);
    r->InitReg(asmVarInt::Methods, asmVarReal::Methods, asmVarString::Methods);
  };
  for (auto* r : Stack) prepare(r);
  for (auto* r : SpecialStack) prepare(r);
  for (auto* r : Locals) prepare(r);
  for (auto* r : Regs) prepare(r);
  Sp = SpecialSp = -1;
  LocalsBase = LocalsTop = 0;
  CmpFlag = 0;
  CurrentMethod = "";
}

// Types are freed in the reverse of their registration order, then the globals, then the variable
// types and the two tables the interpreter owns.
void asmInterpreter::FreeBuiltins() {
  for (auto it = LiveTypes.rbegin(); it != LiveTypes.rend(); ++it)
    if (it->FreeMethods) it->FreeMethods();
  LiveTypes.clear();
  for (auto& g : GlobalRegistry())
    if (g.FreeMethods) g.FreeMethods();
  asmVarInt::FreeMethods();
  asmVarReal::FreeMethods();
  asmVarString::FreeMethods();
  DefMethods.reset();
  GameMethods.reset();
  BuiltinPlaceholders.clear();
  BuiltinsReady = false;
}

// The same text always maps to the same entry, so interned names can be compared by pointer; null
// counts as an empty name.
const char* asmInterpreter::Intern(const char* name) {
  if (!name) name = "";
  return Interned.emplace(name).first->c_str();
}

// InitList entries become null rather than being removed; ActiveObj is not touched.
void asmInterpreter::ForgetObject(asmClassObj* obj) {
  for (auto& o : InitList)
    if (o == obj) o = nullptr;
  if (Game == obj) Game = nullptr;
  if (GlobalObj == obj) GlobalObj = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Method calls.

namespace {
// Class rule: any defined entry; added-methods rule: script methods only.
bool FindScript(const asmClass* cls, const char* name, asmCallSite& out) {
  if (!cls) return false;
  auto* node = cls->Methods.Find(name);
  if (!node || node->Value != kMethodScript) return false;
  out.Target = kTargetScript;
  out.Code = node->Payload;
  return true;
}
}  // namespace

// Searches in this order: the object's own class (built-in or script), the common methods, its
// added methods, its builder's class and added methods (one level only), the game's class and
// added methods, then the global class. The first hit wins, so a class method named "getname"
// hides the common one. When nothing matches, the target stays kTargetNone.
void asmInterpreter::ResolveTarget(asmClassObj* obj, const char* name, asmCallSite& out) {
  out.Target = kTargetNone;
  out.Code = nullptr;
  out.Index = -1;
  if (obj->Class) {
    auto* node = obj->Class->Methods.Find(name);
    if (node && node->Value != kMethodNone) {
      if (node->Value == kMethodScript) {
        out.Target = kTargetScript;
        out.Code = node->Payload;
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
  if (asmClassObj* b = obj->GetBuilder()) {
    if (FindScript(b->Class, name, out) || FindScript(b->AddedMethods.get(), name, out)) return;
  }
  if (Game) {
    if (FindScript(Game->Class, name, out) || FindScript(Game->AddedMethods.get(), name, out)) return;
  }
  if (GlobalClass) {
    auto* node = GlobalClass->Methods.Find(name);
    if (node && node->Value != kMethodNone) {
      if (node->Value == kMethodScript) {
        out.Target = kTargetScript;
        out.Code = node->Payload;
      } else {
        out.Target = kTargetBuiltin;
        out.Index = node->Value;
      }
    }
  }
}

// The cached site is reused only while epoch, object and class all match. The interned name is
// kept once set, so each site must belong to a single method name. The result is always 0.
int asmInterpreter::Dispatch(asmClassObj* obj, const char* name, asmCallSite* site) {
  asmCallSite local;
  asmCallSite* s = site;
  if (!s || s->Epoch != gMethodEpoch || s->Obj != obj || s->Cls != obj->Class) {
    if (!s) s = &local;
    ResolveTarget(obj, name, *s);
    if (!s->Interned) s->Interned = Intern(name);
    s->Epoch = gMethodEpoch;
    s->Obj = obj;
    s->Cls = obj->Class;
  }
  LastCalled = s->Interned;
  const char* objName = obj->Name.CStr() ? obj->Name.CStr() : "";
  // An unresolved call is ignored; with DebugState 2 it reports when values are left on the stack.
  if (s->Target == kTargetNone) {
    if (DebugState == 2 && Sp >= 0) {
      if (obj->Name.CStr())
        EngineMessage("\nstack!=-1 !! :  %s::%s", objName, name);
      else
        EngineMessage("\nstack!=-1 !! : null::%s", name);
    }
    return 0;
  }
  if (DebugState == 1) EngineMessage("\ncall: %s::%s", obj->Name.CStr() ? objName : "null", name);
  asmLifetimeScope scope;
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

// Null code does nothing. The caller's active object, locals window and method name are restored
// after Execute, but a fatal error inside ends the process without restoring them.
void asmInterpreter::RunScriptMethod(asmClassObj* obj, asmCode* code, const char* name) {
  if (!code) return;
  if (CallDepth >= kMaxCallDepth)
    ScriptFatalInContext("call depth limit: more than %d nested method calls", kMaxCallDepth);
  ++CallDepth;
  asmClassObj* savedActive = ActiveObj;
  int savedBase = LocalsBase, savedTop = LocalsTop;
  const char* savedMethod = CurrentMethod;
  ActiveObj = obj;
  // The callee's locals begin past the caller's: base 0 with top 3 gives base 4.
  LocalsBase = LocalsBase + LocalsTop + 1;
  CurrentMethod = name;
  Execute(code);
  ActiveObj = savedActive;
  LocalsBase = savedBase;
  LocalsTop = savedTop;
  CurrentMethod = savedMethod;
  --CallDepth;
}

namespace {
// Joins the names from the outermost builder down to the object with no separator: game "g",
// builder "m", object "b" gives "gmb".
ddString FullName(asmClassObj* obj) {
  ddString text("");
  for (asmClassObj* o = obj; o; o = o->GetBuilder()) {
    ddString front(o->Name.CStr() ? o->Name.CStr() : "");
    front.Append(text);
    text = front;
  }
  return text;
}

// Finds a method by the caller's context for "addmethod": the class (any entry) or the added
// methods (script only).
asmMethodTrie::Node* FindForAdd(asmClassObj* o, const char* name) {
  if (!o) return nullptr;
  if (o->Class) {
    auto* n = o->Class->Methods.Find(name);
    if (n && n->Value != kMethodNone) return n;
  }
  if (o->AddedMethods) {
    auto* n = o->AddedMethods->Methods.Find(name);
    if (n && n->Value == kMethodScript) return n;
  }
  return nullptr;
}
}  // namespace

// number is a common-method index from CommonMethods.
void asmInterpreter::CallCommon(asmClassObj* obj, int number) {
  switch (number) {
    case kCommonGetName:
      PushString(obj->Name.CStr() ? obj->Name.CStr() : "");
      break;
    // Pops the method name first, so a script pushes the new name before the method name. Only
    // script methods are copied; the new entry shares the found code without owning it. An
    // existing owned entry of that name ends the script, while an unowned one is overwritten. The
    // epoch bump makes every cached call site resolve again.
    case kCommonAddMethod: {
      ddString methodName = PopString();
      ddString newName = PopString();
      asmMethodTrie::Node* found = FindForAdd(ActiveObj, methodName.CStr());
      if (!found) found = FindForAdd(Game, methodName.CStr());
      if (!found && GlobalClass) {
        auto* n = GlobalClass->Methods.Find(methodName.CStr());
        if (n && n->Value != kMethodNone) found = n;
      }
      if (!found || found->Value != kMethodScript) break;
      if (!obj->AddedMethods) obj->AddedMethods = std::make_unique<asmClass>("");
      auto* node = obj->AddedMethods->Methods.Insert(newName.CStr());
      if (!node) break;
      if (node->Payload && node->Owned) ScriptFatal("method %s already in use", newName.CStr());
      node->Value = kMethodScript;
      node->Payload = found->Payload;
      node->Owned = false;
      ++gMethodEpoch;
      int ev = EventNames.FindValue(newName.CStr());
      // A new name that is an event name also enables that event on the object.
      if (ev >= 0) obj->EnableEvent(ev);
      break;
    }
    case kCommonGetIdObj:
      PushInt(obj->Id);
      break;
    // Registers the object as a game variable, under a popped name or its full name; ending the
    // script when no game runs or the name is taken.
    case kCommonAddToGameVars:
    case kCommonBuildFullName: {
      ddString name = number == kCommonAddToGameVars ? ddString(PopString()) : FullName(obj);
      if (!Game)
        ScriptFatal("%s: no game is running", number == kCommonAddToGameVars ? "addtogamevars" : "buildfullname");
      if (Game->FindVar(name.CStr()) || !Game->AddVar(name.CStr(), obj, false))
        ScriptFatal("there's already declared object %s", name.CStr());
      break;
    }
    case kCommonGetBuilderName: {
      asmClassObj* b = obj->GetBuilder();
      // No builder gives "null", a nameless builder an empty text.
      PushString(b ? (b->Name.CStr() ? b->Name.CStr() : "") : "null");
      break;
    }
    case kCommonGetFullName:
      PushString(FullName(obj));
      break;
    case kCommonSetName: {
      ddString name = PopString();
      obj->SetName(name.CStr());
      break;
    }
    case kCommonPrintVars:
      // Only variables whose payload holds an object are listed.
      obj->Vars.Walk([](const char* name, asmVarTrie::Node* node) {
        if (node->Payload && node->Payload->Obj) EngineMessage("\n%s", name);
      });
      break;
    case kCommonPrintMethods: {
      auto print = [](const char* name, asmMethodTrie::Node* node) {
        if (node->Value != kMethodNone) EngineMessage("\n%s", name);
      };
      if (obj->Class) obj->Class->Methods.Walk(print);
      if (obj->AddedMethods) obj->AddedMethods->Methods.Walk(print);
      break;
    }
    case kCommonHasVar: {
      const char* name = PopString();
      PushInt(obj->FindVar(name) ? 1 : 0);
      break;
    }
    case kCommonGetType:
      PushString(obj->Class && obj->Class->Name.CStr() ? obj->Class->Name.CStr() : "");
      break;
    case kCommonMethodName:
      PushString(CurrentMethod);
      break;
    case kCommonHasMet: {
      const char* name = PopString();
      // Any class entry counts here, while only script entries count for added methods below.
      PushInt(obj->Class && obj->Class->Methods.FindValue(name) != kMethodNone ? 1 : 0);
      break;
    }
    case kCommonHasAddedMet: {
      const char* name = PopString();
      PushInt(obj->AddedMethods && obj->AddedMethods->Methods.FindValue(name) == kMethodScript ? 1 : 0);
      break;
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Variables and objects.

asmClassObj* asmInterpreter::LookupVar(const char* name) {
  if (ActiveObj) {
    if (asmClassObj* o = ActiveObj->FindVar(name)) return o;
    if (asmClassObj* b = ActiveObj->GetBuilder())
      if (asmClassObj* o = b->FindVar(name)) return o;
  }
  if (asmClassObj* o = asmVarTableFind(Globals, name)) return o;
  if (GlobalObj)
    if (asmClassObj* o = GlobalObj->FindVar(name)) return o;
  if (Game)
    if (asmClassObj* o = Game->FindVar(name)) return o;
  return nullptr;
}

asmClassObj* asmInterpreter::GetVar(const char* name) {
  asmClassObj* o = LookupVar(name);
  if (!o) ScriptFatalInContext("no such var: %s", name);
  return o;
}

// Ends the script for an unknown class name. A game object becomes both Game and the active object
// and is entered among its own variables under its name.
asmClassObj* asmInterpreter::NewObject(const char* className, const char* objName) {
  auto* node = Types.Find(className);
  if (!node || !node->Payload || node->Value == -1)
    ScriptFatalInContext("no such class to new object: %s", className);
  asmClass* cls = node->Payload;
  int kind = node->Value;
  if (kind == kKindGame) {
    asmClassObj* game = TheGameHooks.CreateGame ? TheGameHooks.CreateGame(cls, objName)
                                                : new asmClassObj(cls);
    game->SetName(objName);
    game->AddVar(objName, game, false);
    Game = game;
    ActiveObj = game;
    InvalidateLookups();
    return game;
  }
  asmVarTrie* table;
  if (kind == kKindModule)
    table = &Globals;
  else if (kind == kKindClass)
    table = (Loading || !ActiveObj) ? &Globals : &ActiveObj->Vars;
  else
    ScriptFatal("no such class %s", className);
  if (asmVarTableFind(*table, objName)) ScriptFatal("there's already declared object %s", objName);
  asmClassObj* obj = new asmClassObj(cls);
  obj->SetName(objName);
  asmVarTableAdd(*table, objName, obj, true);
  // Objects made while loading, and every module, wait on InitList for their "init"; others get
  // the active object as builder and run "init" at once.
  if (Loading || kind == kKindModule) {
    InitList.push_back(obj);
  } else {
    obj->Builder = ActiveObj;
    ++gVarEpoch;  // the builder is part of every lookup made from the new object
    obj->CallMethod("init");
  }
  return obj;
}

// Operand B names the object and A its type; a script class is handed to NewObject.
void asmInterpreter::NewInstruction(asmInstr& in) {
  ddString name = NameOf(in.B);
  ddString word = NameOf(in.A);
  if (!StartsLikeName(name.CStr())) ScriptFatalInContext("wrong new object name: %s", name.CStr());
  auto* node = Types.Find(word.CStr());
  if (!node || node->Value == -1 || !node->Payload)
    ScriptFatalInContext("declaration of non existing type %s", word.CStr());
  int kind = node->Value;
  if (kind == kKindClass) {
    NewObject(word.CStr(), name.CStr());
    return;
  }
  // Creatable kinds must be numbered from kKindInt to kKindFilter.
  if (kind < kKindInt || kind > kKindFilter)
    ScriptFatalInContext("can't create object of such type: %s", name.CStr());
  asmVarTrie& table = ActiveObj ? ActiveObj->Vars : Globals;
  if (asmVarTableFind(table, name.CStr())) ScriptFatalInContext("already created %s", name.CStr());
  asmClass* cls = node->Payload;
  asmClassObj* obj = nullptr;
  switch (kind) {
    case kKindInt:
      obj = new asmVarInt(name.CStr());
      break;
    case kKindReal:
      obj = new asmVarReal(name.CStr());
      break;
    case kKindString:
      obj = new asmVarString(name.CStr());
      break;
    case kKindDef: {
      auto* reg = new asmVarReg(name.CStr());
      reg->SetClass(cls);
      reg->InitReg(asmVarInt::Methods, asmVarReal::Methods, asmVarString::Methods);
      obj = reg;
      break;
    }
    default:
      // If several live types share a Kind, the last one with Create wins.
      for (auto& t : LiveTypes)
        if (t.Kind == kind && t.Create) obj = t.Create(cls, name.CStr());
      if (!obj) ScriptFatalInContext("can't create object of such type: %s", name.CStr());
      obj->SetName(name.CStr());
  }
  // The builder is null when the object is created at top level.
  obj->Builder = ActiveObj;
  asmVarTableAdd(table, name.CStr(), obj, true);
}

// Only the active object's variables, or the globals, are searched; a builder's or the game's
// variables cannot be deleted this way.
void asmInterpreter::DeleteInstruction(asmInstr& in) {
  ddString name = NameOf(in.A);
  if (!StartsLikeName(name.CStr())) ScriptFatalInContext("wrong new object name: %s", name.CStr());
  asmVarTrie& table = ActiveObj ? ActiveObj->Vars : Globals;
  if (!asmVarTableRemove(table, name.CStr()))
    ScriptFatalInContext("there is no object to delete:  %s", name.CStr());
}

// ---------------------------------------------------------------------------------------------
// Playing.

void asmInterpreter::Run() {
  // Nothing is played unless loading leaves a name other than "exit" in NextGameName, as "play"
  // without a running game does.
  NextGameName = "exit";
  Load();
  PlayGames();
}

void asmInterpreter::PlayGames() {
  while (NextGameName.Differs("exit")) {
    ddString name = NextGameName;
    auto* node = Types.Find(name.CStr());
    // A known type that is not a game ends the script here; an unknown name ends it in NewObject.
    if (node && node->Payload && node->Value != kKindGame && node->Value != -1)
      ScriptFatal("can't play %s: it is not a game", name.CStr());
    asmClassObj* game = NewObject(name.CStr(), name.CStr());
    if (TheGameHooks.PlayGame) {
      NextGameName = TheGameHooks.PlayGame(game);
    } else {
      // Headless: the game starts and ends at once; "play" and "exit" it calls name the next.
      NextGameName = "exit";
      // Without a play hook, "exit" runs only if "init" left the same object as the game.
      asmLifetimeScope scope;
      ActiveObj = game;
      game->CallMethod("init");
      if (Game == game) game->CallMethod("exit");
    }
    // After each game the active object returns to the global object and cached lookups are
    // invalidated.
    if (Game == game) RetireObject(game);
    Game = nullptr;
    ActiveObj = GlobalObj;
    InvalidateLookups();
  }
}
