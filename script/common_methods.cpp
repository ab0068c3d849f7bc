// The methods every script object answers whatever its type ("getname", "addmethod",
// "addtogamevars" ...). The interpreter resolves them before a type's own methods.
#include "script/common_methods.h"

#include <memory>

#include "core/log.h"
#include "script/interpreter.h"
#include "script/stack.h"

namespace adv {

namespace {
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
    if (n && n->Value != kMethodNone) return n;
  }
  if (o->AddedMethods) {
    auto* n = o->AddedMethods->Methods.Find(name);
    if (n && n->Value == kMethodScript) return n;
  }
  return nullptr;
}
}  // namespace

void Interpreter::CallCommon(ScriptObject* obj, int number) {
  switch (number) {
    case kCommonGetName:
      PushString(obj->Name.CStr() ? obj->Name.CStr() : "");
      break;
    case kCommonAddMethod: {
      String methodName = PopString();
      String newName = PopString();
      MethodTrie::Node* found = FindForAdd(ActiveObj, methodName.CStr());
      if (!found) found = FindForAdd(Game, methodName.CStr());
      if (!found && GlobalClass) {
        auto* n = GlobalClass->Methods.Find(methodName.CStr());
        if (n && n->Value != kMethodNone) found = n;
      }
      if (!found || found->Value != kMethodScript) break;
      if (!obj->AddedMethods) obj->AddedMethods = std::make_unique<ScriptClass>("");
      auto* node = obj->AddedMethods->Methods.Insert(newName.CStr());
      if (!node) break;
      if (node->Payload && node->Owned) ScriptFatal("method %s already in use", newName.CStr());
      node->Value = kMethodScript;
      node->Payload = found->Payload;
      node->Owned = false;
      ++gMethodEpoch;
      int ev = EventNames.FindValue(newName.CStr());
      if (ev >= 0) obj->EnableEvent(ev);
      break;
    }
    case kCommonGetIdObj:
      PushInt(obj->Id);
      break;
    case kCommonAddToGameVars:
    case kCommonBuildFullName: {
      String name = number == kCommonAddToGameVars ? String(PopString()) : FullName(obj);
      if (!Game)
        ScriptFatal("%s: no game is running",
                    number == kCommonAddToGameVars ? "addtogamevars" : "buildfullname");
      if (Game->FindVar(name.CStr()) || !Game->AddVar(name.CStr(), obj, false))
        ScriptFatal("there's already declared object %s", name.CStr());
      break;
    }
    case kCommonGetBuilderName: {
      ScriptObject* b = obj->GetBuilder();
      PushString(b ? (b->Name.CStr() ? b->Name.CStr() : "") : "null");
      break;
    }
    case kCommonGetFullName:
      PushString(FullName(obj));
      break;
    case kCommonSetName: {
      String name = PopString();
      obj->SetName(name.CStr());
      break;
    }
    case kCommonPrintVars:
      obj->Vars.Walk([](const char* name, VarTrie::Node* node) {
        if (node->Payload && node->Payload->Obj) EngineMessage("\n%s", name);
      });
      break;
    case kCommonPrintMethods: {
      auto print = [](const char* name, MethodTrie::Node* node) {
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
      PushInt(obj->Class && obj->Class->Methods.FindValue(name) != kMethodNone ? 1 : 0);
      break;
    }
    case kCommonHasAddedMet: {
      const char* name = PopString();
      PushInt(obj->AddedMethods && obj->AddedMethods->Methods.FindValue(name) == kMethodScript ? 1
                                                                                               : 0);
      break;
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Variables and objects.

}  // namespace adv
