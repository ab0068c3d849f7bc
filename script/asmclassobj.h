// The root of everything a script can name: asmClassObj, its method tables (asmClass), and the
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
//     "addtogamevars" and "buildfullname" and every asmWeak<T> read null from now on), its own
//     variables are retired with it, and OnRetire() lets a class leave engine registries (the
//     scene's lists). IsAlive() turns false.
//  2. Destroy: the C++ object is deleted only when no engine frame can still touch it, that is
//     when the outermost asmLifetimeScope ends. Without an open scope it is deleted at once.
//
// Engine code that fires a script event and touches the object afterwards must hold an
// asmLifetimeScope across both (the frame loop holds one for the whole frame; the interpreter
// holds one for every CallMethod).
//
// Pointers to objects the holder does not own are asmWeak<T>: they read null once the target
// is retired, never dangle, and cost one indirection.
//
// Built-in classes
// ----------------
// A built-in class owns one asmClass (its method table), built by its RegisterMethods() from
// one table of names and numbers (see script/asmmethods.h), and answers CallBuiltin(number)
// with a switch over named constants from the same table. Arguments come from PopInt /
// PopReal / PopString / PopToReg and results go back with PushInt / PushReal / PushString
// (script/asmstack.h).
#pragma once

#include <memory>

#include "foundation/ddstring.h"
#include "script/nametrie.h"

class asmClassObj;
class asmVar;
struct asmCode;
struct asmCallSite;

// The shared control block behind weak references: Obj is null once the object is retired.
struct asmLife {
  asmClassObj* Obj = nullptr;
  int Refs = 0;
};

namespace asmlife {
inline void Retain(asmLife* l) {
  if (l) ++l->Refs;
}
inline void Release(asmLife* l) {
  if (l && --l->Refs == 0) delete l;
}
}  // namespace asmlife

// A non-owning pointer that reads null once its target is retired. Behaves like a raw
// pointer for reading (->, *, bool, Get) and takes raw pointers on assignment.
template <class T>
class asmWeak {
 public:
  asmWeak() = default;
  asmWeak(T* obj) { Reset(obj); }  // NOLINT: implicit, like a pointer
  asmWeak(const asmWeak& o) : Life(o.Life) { asmlife::Retain(Life); }
  asmWeak& operator=(const asmWeak& o) {
    if (this != &o) {
      asmlife::Retain(o.Life);
      asmlife::Release(Life);
      Life = o.Life;
    }
    return *this;
  }
  asmWeak& operator=(T* obj) {
    Reset(obj);
    return *this;
  }
  ~asmWeak() { asmlife::Release(Life); }

  void Reset(T* obj = nullptr);
  T* Get() const { return Life ? static_cast<T*>(Life->Obj) : nullptr; }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool operator==(const T* p) const { return Get() == p; }

 private:
  asmLife* Life = nullptr;
};

// Method tables hold code lists (owned where they were declared); number tables hold plain
// numbers.
struct asmCodeTraits {
  static void Free(asmCode* code, bool owned);
};
// Variable tables hold the life token of each object; "owned" entries retire their object
// when the entry or the table goes.
struct asmVarTraits {
  static void Free(asmLife* life, bool owned);
};

using asmMethodTrie = NameTrie<asmCode, asmCodeTraits>;
using asmNumberTrie = NameTrie<void>;
using asmVarTrie = NameTrie<asmLife, asmVarTraits>;

// Method index values in a method table.
constexpr int kMethodNone = -1;
constexpr int kMethodScript = -2;

// A named method table. Script classes, modules and games get one each when declared; every
// built-in type has one shared table.
class asmClass {
 public:
  explicit asmClass(const char* name = "") : Name(name) {}
  virtual ~asmClass() = default;

  // Enters a built-in method (number >= 0).
  void AddBuiltin(const char* name, int number);

  asmMethodTrie Methods;
  ddString Name;
};

// The ten script events, their indices in EventFlags.
enum asmEvent {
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

class asmClassObj {
 public:
  explicit asmClassObj(asmClass* cls);
  asmClassObj(const asmClassObj&) = delete;
  asmClassObj& operator=(const asmClassObj&) = delete;

  // --- virtual operations, in the engine's order ---
  virtual void SetName(const char* name);
  // Calls the method `name` on this object; arguments are on the value stack, results are
  // left there. The returned int carries no meaning.
  virtual int CallMethod(const char* name);
  // Runs built-in method number `index` of the object's type; the base does nothing.
  virtual void CallBuiltin(int index);
  virtual ~asmClassObj();

  // The same as CallMethod, with a per-instruction cache of the resolved target. Only the
  // register class overrides it (it forwards to the part holding its value).
  virtual int CallMethodAt(const char* name, asmCallSite* site);
  // The variable behind this object, or null when the object is not a variable.
  virtual asmVar* AsVar() { return nullptr; }
  // Called once when the object is retired: leave engine registries (scene lists) here.
  // The C++ object stays valid until the outermost asmLifetimeScope ends.
  virtual void OnRetire() {}

  // The flag of event `index` (0 to 9), 0 when no event was ever enabled.
  int IsEventEnabled(int index) const {
    return (EventFlags && index >= 0 && index < kEventCount) ? EventFlags[index] : 0;
  }
  void EnableEvent(int index);

  bool IsAlive() const { return Life && Life->Obj == this; }
  asmLife* LifeToken() const { return Life; }
  asmClassObj* GetBuilder() const { return Builder.Get(); }

  // Variable table helpers. FindVar returns the live object under `name` or null.
  asmClassObj* FindVar(const char* name) const;
  // Enters `obj` under `name`; false (and nothing changes) when the name already holds an
  // object. An owned entry retires the object when the entry is deleted or the table dies.
  bool AddVar(const char* name, asmClassObj* obj, bool owned);
  // Empties the entry of `name`: an owned object is retired, an alias only dropped. False when
  // the name holds no object.
  bool RemoveVar(const char* name);

  asmClass* Class = nullptr;
  std::unique_ptr<asmClass> AddedMethods;
  asmWeak<asmClassObj> Builder;
  ddString Name;
  std::unique_ptr<int[]> EventFlags;
  int Id = 0;
  asmVarTrie Vars;

  // Every construction takes the next Id; the scene orders equal depths by it.
  static int NextId;

 private:
  asmLife* Life = nullptr;
};

template <class T>
void asmWeak<T>::Reset(T* obj) {
  asmLife* l = obj ? static_cast<asmClassObj*>(obj)->LifeToken() : nullptr;
  if (l && l->Obj == nullptr) l = nullptr;  // already retired: stays null
  asmlife::Retain(l);
  asmlife::Release(Life);
  Life = l;
}

// Variable tables outside objects (the interpreter's globals) use the same entry rules.
bool asmVarTableAdd(asmVarTrie& table, const char* name, asmClassObj* obj, bool owned);
bool asmVarTableRemove(asmVarTrie& table, const char* name);
asmClassObj* asmVarTableFind(const asmVarTrie& table, const char* name);

// Ends an object (see the top of this file). Safe to call on an already retired object.
void RetireObject(asmClassObj* obj);

// While any scope is open, retired objects are kept; the outermost scope's end destroys them.
class asmLifetimeScope {
 public:
  asmLifetimeScope();
  ~asmLifetimeScope();
  asmLifetimeScope(const asmLifetimeScope&) = delete;
  asmLifetimeScope& operator=(const asmLifetimeScope&) = delete;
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
