// The root of everything a script can name: ScriptObject, its method tables (ScriptClass), and the
// one lifetime rule of the engine.
//
// Lifetime under re-entrancy
// --------------------------
// Script events run as nested calls while engine code is still on the C++ stack, and a
// handler may delete any object, the one whose code is running included. So ending an object
// happens in two steps:
//
//  1. Retire (RetireObject): at once. The object is taken out of every name table that
//     refers to it (its owner's entry is emptied by the caller; aliases made by
//     "addtogamevars" and "buildfullname" and every Weak<T> read null from now on), its own
//     variables are retired with it, and OnRetire() lets a class leave engine registries (the
//     scene's lists). IsAlive() turns false.
//  2. Destroy: the C++ object is deleted only when no engine frame can still touch it, that is
//     when the outermost LifetimeScope ends. Without an open scope it is deleted at once.
//
// Engine code that fires a script event and touches the object afterwards must hold an
// LifetimeScope across both (the frame loop holds one for the whole frame; the interpreter
// holds one for every CallMethod).
//
// Pointers to objects the holder does not own are Weak<T>: they read null once the target
// is retired, never dangle, and cost one indirection.
//
// Built-in classes
// ----------------
// A built-in class owns one ScriptClass (its method table), built by its RegisterMethods() from
// one table of rows (see object/method_table.h), and points Builtins at the same rows:
// CallBuiltin(number) calls the handler of row `number`. Arguments come from PopInt /
// PopReal / PopString / PopToReg and results go back with PushInt / PushReal / PushString
// (script/stack.h).
#pragma once

#include <memory>

#include "core/string.h"
#include "object/name_trie.h"

namespace adv {

class ScriptObject;
class Var;
struct MethodSet;
struct CallSite;

// The code of one script method. The script machine derives its code lists from it, so that
// method tables can own code without knowing its form.
struct MethodCode {
  virtual ~MethodCode() = default;
};

// What the object model asks of the script machine. The interpreter installs itself here while
// it exists; without it, calling a method does nothing.
class ScriptHost {
 public:
  // Calls method `name` on `obj` (arguments and results on the value stack), with an optional
  // per-instruction cache of the resolved target.
  virtual int Dispatch(ScriptObject* obj, const char* name, CallSite* site) = 0;
  // Drops every reference the machine holds to a retired object.
  virtual void ForgetObject(ScriptObject* obj) = 0;

 protected:
  ~ScriptHost() = default;
};
extern ScriptHost* gScriptHost;

// The shared control block behind weak references: Obj is null once the object is retired.
struct ObjectLife {
  ScriptObject* Obj = nullptr;
  int Refs = 0;
};

namespace objectlife {
inline void Retain(ObjectLife* l) {
  if (l) ++l->Refs;
}
inline void Release(ObjectLife* l) {
  if (l && --l->Refs == 0) delete l;
}
}  // namespace objectlife

// A non-owning pointer that reads null once its target is retired. Behaves like a raw
// pointer for reading (->, *, bool, Get) and takes raw pointers on assignment.
template <class T>
class Weak {
 public:
  Weak() = default;
  Weak(T* obj) { Reset(obj); }  // NOLINT: implicit, like a pointer
  Weak(const Weak& o) : Life(o.Life) { objectlife::Retain(Life); }
  Weak& operator=(const Weak& o) {
    if (this != &o) {
      objectlife::Retain(o.Life);
      objectlife::Release(Life);
      Life = o.Life;
    }
    return *this;
  }
  Weak& operator=(T* obj) {
    Reset(obj);
    return *this;
  }
  ~Weak() { objectlife::Release(Life); }

  void Reset(T* obj = nullptr);
  T* Get() const { return Life ? static_cast<T*>(Life->Obj) : nullptr; }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool operator==(const T* p) const { return Get() == p; }

 private:
  ObjectLife* Life = nullptr;
};

// Method tables hold code lists (owned where they were declared); number tables hold plain
// numbers.
struct CodeTraits {
  static void Free(MethodCode* code, bool owned);
};
// Variable tables hold the life token of each object; "owned" entries retire their object
// when the entry or the table goes.
struct VarTraits {
  static void Free(ObjectLife* life, bool owned);
};

using MethodTrie = NameTrie<MethodCode, CodeTraits>;
using NumberTrie = NameTrie<void>;
using VarTrie = NameTrie<ObjectLife, VarTraits>;

// Method index values in a method table.
constexpr int kMethodNone = -1;
constexpr int kMethodScript = -2;

// A named method table. Script classes, modules and games get one each when declared; every
// built-in type has one shared table.
class ScriptClass {
 public:
  explicit ScriptClass(const char* name = "") : Name(name) {}
  virtual ~ScriptClass() = default;

  // Enters a built-in method (number >= 0).
  void AddBuiltin(const char* name, int number);

  MethodTrie Methods;
  String Name;
};

// The ten script events, their indices in EventFlags.
enum ScriptEvent {
  kEventOnStart = 0,
  kEventOnSetFrame = 1,
  kEventOnEndFrame = 2,
  kEventOnTick = 3,
  kEventOnFinish = 4,
  kEventOnClick = 5,
  kEventOnMoveOn = 6,
  kEventOnMoveOff = 7,
  kEventOnRel = 8,
  kEventOnVisit = 9,
  kEventCount = 10,
};
extern const char* const kEventNames[kEventCount];

// Whether a name table owns the object it names (and retires it with the name) or only
// refers to an object that lives elsewhere.
enum class Ownership { kBorrowed, kOwned };

class ScriptObject {
 public:
  explicit ScriptObject(ScriptClass* cls);
  ScriptObject(const ScriptObject&) = delete;
  ScriptObject& operator=(const ScriptObject&) = delete;

  // --- virtual operations, in the engine's order ---
  virtual void SetName(const char* name);
  // Calls the method `name` on this object; arguments are on the value stack, results are
  // left there. The returned int carries no meaning.
  virtual int CallMethod(const char* name);
  // Runs built-in method number `index` of the object's type: the handler of that row of
  // Builtins (nothing without a table).
  virtual void CallBuiltin(int index);
  virtual ~ScriptObject();

  // The same as CallMethod, with a per-instruction cache of the resolved target. Only the
  // register class overrides it (it forwards to the part holding its value).
  virtual int CallMethodAt(const char* name, CallSite* site);
  // The variable behind this object, or null when the object is not a variable.
  virtual Var* AsVar() { return nullptr; }
  // Called once when the object is retired: leave engine registries (scene lists) here.
  // The C++ object stays valid until the outermost LifetimeScope ends.
  virtual void OnRetire() {}

  // The flag of event `index` (0 to 9), 0 when no event was ever enabled.
  int IsEventEnabled(int index) const {
    return (EventFlags && index >= 0 && index < kEventCount) ? EventFlags[index] : 0;
  }
  void EnableEvent(int index);

  bool IsAlive() const { return Life && Life->Obj == this; }
  ObjectLife* LifeToken() const { return Life; }
  ScriptObject* GetBuilder() const { return Builder.Get(); }

  // Variable table helpers. FindVar returns the live object under `name` or null.
  ScriptObject* FindVar(const char* name) const;
  // Enters `obj` under `name`; false (and nothing changes) when the name already holds an
  // object. An owned entry retires the object when the entry is deleted or the table dies.
  bool AddVar(const char* name, ScriptObject* obj, Ownership ownership);
  // Empties the entry of `name`: an owned object is retired, an alias only dropped. False when
  // the name holds no object.
  bool RemoveVar(const char* name);

  ScriptClass* Class = nullptr;
  // The handlers of the object's built-in type, set by its constructor; null for script
  // objects.
  const MethodSet* Builtins = nullptr;
  std::unique_ptr<ScriptClass> AddedMethods;
  Weak<ScriptObject> Builder;
  String Name;
  std::unique_ptr<int[]> EventFlags;
  int Id = 0;
  // Whether the object's last file method ("save", "load" and their kin) worked; the
  // built-in types that read or write files answer "fileok" with it. Scripts cannot get it
  // from the stack: those methods push nothing, and the stack is not reset between calls.
  // (It sits in the padding after Id: the fields the interpreter reads keep their places.)
  bool FileOk = false;
  VarTrie Vars;

  // Every construction takes the next Id; the scene orders equal depths by it.
  static int NextId;

 private:
  ObjectLife* Life = nullptr;
};

template <class T>
void Weak<T>::Reset(T* obj) {
  ObjectLife* l = obj ? static_cast<ScriptObject*>(obj)->LifeToken() : nullptr;
  if (l && l->Obj == nullptr) l = nullptr;  // already retired: stays null
  objectlife::Retain(l);
  objectlife::Release(Life);
  Life = l;
}

// Variable tables outside objects (the interpreter's globals) use the same entry rules.
bool VarTableAdd(VarTrie& table, const char* name, ScriptObject* obj, Ownership ownership);
bool VarTableRemove(VarTrie& table, const char* name);
ScriptObject* VarTableFind(const VarTrie& table, const char* name);

// Ends an object (see the top of this file). Safe to call on an already retired object.
void RetireObject(ScriptObject* obj);

// While any scope is open, retired objects are kept; the outermost scope's end destroys them.
class LifetimeScope {
 public:
  LifetimeScope();
  ~LifetimeScope();
  LifetimeScope(const LifetimeScope&) = delete;
  LifetimeScope& operator=(const LifetimeScope&) = delete;
};

// Bumped whenever any variable table or method resolution input changes (an entry added or
// removed, an object retired, a method added, the running game changed). Caches of name
// lookups compare against them, so a cached answer is always the one a fresh lookup would
// give.
extern unsigned gVarEpoch;
extern unsigned gMethodEpoch;
inline void InvalidateLookups() {
  ++gVarEpoch;
  ++gMethodEpoch;
}

}  // namespace adv
