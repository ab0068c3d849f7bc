// The methods every script object answers whatever its type ("getname", "addmethod",
// "addtogamevars" ...). The interpreter resolves them before a type's own methods.
#include "script/common_methods.h"

#include <memory>

#include "core/log.h"
#include "script/interpreter.h"
#include "script/stack.h"

namespace adv {

namespace {
// Walks the builder chain upward and puts each name in front, so the outermost builder comes first
// with no separator: "door" built by "room" gives "roomdoor". A null name counts as empty.
String FullName(ScriptObject* obj) {
  String text("");
  for (ScriptObject* o = obj; o; o = o->GetBuilder()) {
    String front(o->Name.CStr() ? o->Name.CStr() : "");
    front.Append(text);
    text = front;
  }
  return text;
}

// Finds a method by the caller's context for "addmethod": the class (any entry) or the added
// methods (script only).
MethodTrie::Node* FindForAdd(ScriptObject* o, const char* name) {
  if (!o) return nullptr;
  if (o->Class) {
    auto* n = o->Class->Methods.Find(name);
    // Any class entry other than kMethodNone qualifies here; from the added methods only script
    // methods do.
    if (n && n->Value != kMethodNone) return n;
  }
  if (o->AddedMethods) {
    auto* n = o->AddedMethods->Methods.Find(name);
    if (n && n->Value == kMethodScript) return n;
  }
  return nullptr;
}
// Enters the object in the running game's variables under `name`; `method` names the caller in
// the message when no game runs.
void EnterInGameVars(ScriptObject& obj, const String& name, const char* method) {
  ScriptObject* game = gInterpreter->Game;
  if (!game) ScriptFatal("%s: no game is running", method);
  // The object is entered borrowed, so the game's variables never own it. An existing name, or an
  // AddVar that fails, is fatal.
  if (game->FindVar(name.CStr()) || !game->AddVar(name.CStr(), &obj, Ownership::kBorrowed))
    ScriptFatal("there's already declared object %s", name.CStr());
}
}  // namespace

void common_getname(ScriptObject& obj) {
  PushString(obj.Name.CStr() ? obj.Name.CStr() : "");
}

void common_addmethod(ScriptObject& obj) {
  Interpreter& I = *gInterpreter;
  // The method name is popped first, so the script pushes the new name and then the method name.
  String methodName = PopString();
  String newName = PopString();
  // The method is looked up on the active object first, then on the game, then in the global
  // class.
  MethodTrie::Node* found = FindForAdd(I.ActiveObj, methodName.CStr());
  if (!found) found = FindForAdd(I.Game, methodName.CStr());
  if (!found && I.GlobalClass) {
    auto* n = I.GlobalClass->Methods.Find(methodName.CStr());
    if (n && n->Value != kMethodNone) found = n;
  }
  // Only script methods can be copied; a built-in or unknown name makes the call do nothing.
  if (!found || found->Value != kMethodScript) return;
  if (!obj.AddedMethods) obj.AddedMethods = std::make_unique<ScriptClass>("");
  auto* node = obj.AddedMethods->Methods.Insert(newName.CStr());
  if (!node) return;
  // Reusing a name that owns its code is fatal; a borrowed entry is simply overwritten.
  if (node->Payload && node->Owned) ScriptFatal("method %s already in use", newName.CStr());
  node->Value = kMethodScript;
  // The code is shared with its source and not owned, so removing this entry never frees it.
  node->Payload = found->Payload;
  node->Owned = false;
  // Bumping the epoch invalidates every cached call-site lookup, so the new name is seen at once.
  ++gMethodEpoch;
  // If the new name is an event name, that event is switched on for the object.
  int ev = I.EventNames.FindValue(newName.CStr());
  if (ev >= 0) obj.EnableEvent(ev);
}

void common_getidobj(ScriptObject& obj) {
  PushInt(obj.Id);
}

void common_addtogamevars(ScriptObject& obj) {
  EnterInGameVars(obj, String(PopString()), "addtogamevars");
}

void common_getbuildername(ScriptObject& obj) {
  ScriptObject* b = obj.GetBuilder();
  // The script gets "null" when there is no builder, and "" when the builder has no name.
  PushString(b ? (b->Name.CStr() ? b->Name.CStr() : "") : "null");
}

void common_getfullname(ScriptObject& obj) {
  PushString(FullName(&obj));
}

void common_buildfullname(ScriptObject& obj) {
  EnterInGameVars(obj, FullName(&obj), "buildfullname");
}

void common_setname(ScriptObject& obj) {
  String name = PopString();
  obj.SetName(name.CStr());
}

void common_printvars(ScriptObject& obj) {
  obj.Vars.Walk([](const char* name, VarTrie::Node* node) {
    // Only entries that hold an object are printed.
    if (node->Payload && node->Payload->Obj) EngineMessage("\n%s", name);
  });
}

void common_printmethods(ScriptObject& obj) {
  auto print = [](const char* name, MethodTrie::Node* node) {
    if (node->Value != kMethodNone) EngineMessage("\n%s", name);
  };
  if (obj.Class) obj.Class->Methods.Walk(print);
  if (obj.AddedMethods) obj.AddedMethods->Methods.Walk(print);
}

void common_hasvar(ScriptObject& obj) {
  const char* name = PopString();
  PushInt(obj.FindVar(name) ? 1 : 0);
}

void common_gettype(ScriptObject& obj) {
  PushString(obj.Class && obj.Class->Name.CStr() ? obj.Class->Name.CStr() : "");
}

void common_methodname(ScriptObject&) {
  PushString(Interpreter::CurrentMethod);
}

void common_hasmet(ScriptObject& obj) {
  const char* name = PopString();
  // Only the class table is checked here; added methods are reported by hasaddedmet.
  PushInt(obj.Class && obj.Class->Methods.FindValue(name) != kMethodNone ? 1 : 0);
}

void common_hasaddedmet(ScriptObject& obj) {
  const char* name = PopString();
  PushInt(obj.AddedMethods && obj.AddedMethods->Methods.FindValue(name) == kMethodScript ? 1 : 0);
}

// The rows come from the COMMON_METHODS X-macro, so a row's position is the method's number.
const MethodRow kCommonRows[kCommonMethodCount] = {COMMON_METHODS(METHOD_ROWS)};

void Interpreter::CallCommon(ScriptObject* obj, int number) {
  // number must lie below kCommonMethodCount, and it is not checked here.
  kCommonRows[number].Handler(*obj);
}

// ---------------------------------------------------------------------------------------------
// Variables and objects.

}  // namespace adv
