#include "object/script_object.h"

#include <vector>

#include "object/method_table.h"

namespace adv {

const char* const kEventNames[kEventCount] = {"onstart",  "onsetframe", "onendframe", "ontick",
                                              "onfinish", "onclick",    "onmoveon",   "onmoveoff",
                                              "onrel",    "onvisit"};

int ScriptObject::NextId = 0;
unsigned gVarEpoch = 1;
unsigned gMethodEpoch = 1;

namespace {
int gScopeDepth = 0;
// Retired objects waiting for the outermost scope to end. Owned here.
std::vector<ScriptObject*>& Graveyard() {
  static std::vector<ScriptObject*> list;
  return list;
}

// Objects whose owner's table let go of them while another retirement is under way. They are
// retired by the loop in RetireObject rather than by recursion, so a long chain of objects
// each owning the next ends without using the C++ stack for every link. Each entry holds a
// reference to the object's life token, so an entry whose object was deleted meanwhile is
// skipped.
std::vector<ObjectLife*>& PendingRetire() {
  static std::vector<ObjectLife*> list;
  return list;
}
int gRetiring = 0;

void DestroyRetired() {
  auto& list = Graveyard();
  // Destroying one may retire (and, with no scope open, destroy) others; take them in turns.
  while (!list.empty()) {
    std::vector<ScriptObject*> now;
    now.swap(list);
    ++gScopeDepth;  // objects their destructors retire join the next turn
    for (ScriptObject* obj : now) delete obj;
    --gScopeDepth;
  }
}
}  // namespace

ScriptHost* gScriptHost = nullptr;

void CodeTraits::Free(MethodCode* code, bool owned) {
  if (owned) delete code;
}

void VarTraits::Free(ObjectLife* life, bool owned) {
  if (owned && life->Obj) {
    if (gRetiring > 0) {
      objectlife::Retain(life);
      PendingRetire().push_back(life);
    } else {
      RetireObject(life->Obj);
    }
  }
  objectlife::Release(life);
  ++gVarEpoch;
}

void ScriptClass::AddBuiltin(const char* name, int number) {
  auto* node = Methods.Insert(name);
  if (!node) return;
  node->Value = number;
  node->Owned = false;
  node->Payload = nullptr;
}

ScriptObject::ScriptObject(ScriptClass* cls) : Class(cls), Id(NextId++) {
  Life = new ObjectLife;
  Life->Obj = this;
  Life->Refs = 1;
}

ScriptObject::~ScriptObject() {
  if (Life->Obj == this) {
    // Deleted directly by an owner, without RetireObject: readers still see it vanish.
    Life->Obj = nullptr;
    InvalidateLookups();
  }
  Vars.Clear();
  objectlife::Release(Life);
}

void ScriptObject::SetName(const char* name) {
  Name = name;
}

int ScriptObject::CallMethod(const char* name) {
  return CallMethodAt(name, nullptr);
}

int ScriptObject::CallMethodAt(const char* name, CallSite* site) {
  if (!gScriptHost) return 0;
  return gScriptHost->Dispatch(this, name, site);
}

void ScriptObject::CallBuiltin(int index) {
  if (Builtins) Builtins->Call(*this, index);
}

void ScriptObject::EnableEvent(int index) {
  if (index < 0 || index >= kEventCount) return;
  if (!EventFlags) {
    EventFlags = std::make_unique<int[]>(kEventCount);
    for (int i = 0; i < kEventCount; ++i) EventFlags[i] = 0;
  }
  EventFlags[index] = 1;
}

ScriptObject* ScriptObject::FindVar(const char* name) const {
  auto* node = Vars.Find(name);
  return (node && node->Payload) ? node->Payload->Obj : nullptr;
}

bool ScriptObject::AddVar(const char* name, ScriptObject* obj, Ownership ownership) {
  return VarTableAdd(const_cast<VarTrie&>(Vars), name, obj, ownership);
}

bool ScriptObject::RemoveVar(const char* name) {
  return VarTableRemove(Vars, name);
}

bool VarTableAdd(VarTrie& table, const char* name, ScriptObject* obj, Ownership ownership) {
  if (!obj || !obj->IsAlive()) return false;
  auto* node = table.Insert(name);
  if (!node) return false;
  if (node->Payload) {
    if (node->Payload->Obj) return false;
    objectlife::Release(node->Payload);  // a dead alias: the entry is free again
    node->Payload = nullptr;
  }
  node->Payload = obj->LifeToken();
  objectlife::Retain(node->Payload);
  node->Owned = ownership == Ownership::kOwned;
  ++gVarEpoch;
  return true;
}

bool VarTableRemove(VarTrie& table, const char* name) {
  auto* node = table.Find(name);
  if (!node || !node->Payload || !node->Payload->Obj) return false;
  ObjectLife* life = node->Payload;
  bool owned = node->Owned;
  node->Payload = nullptr;
  node->Owned = true;
  ++gVarEpoch;
  if (owned) RetireObject(life->Obj);
  objectlife::Release(life);
  return true;
}

ScriptObject* VarTableFind(const VarTrie& table, const char* name) {
  auto* node = table.Find(name);
  return (node && node->Payload) ? node->Payload->Obj : nullptr;
}

namespace {
// The steps of retiring one object; the objects its variables own are queued, not retired.
void RetireOne(ScriptObject* obj) {
  ObjectLife* life = obj->LifeToken();
  life->Obj = nullptr;
  InvalidateLookups();
  obj->OnRetire();
  // Its own variables go with it now, so nothing it owns stays reachable through aliases.
  ++gScopeDepth;
  obj->Vars.Clear();
  --gScopeDepth;
  if (gScriptHost) gScriptHost->ForgetObject(obj);
  Graveyard().push_back(obj);
}
}  // namespace

void RetireObject(ScriptObject* obj) {
  if (!obj) return;
  if (obj->LifeToken()->Obj != obj) return;  // already retired
  // Everything obj owns, and what that owns, is retired before this returns, as one loop.
  ++gRetiring;
  RetireOne(obj);
  auto& pending = PendingRetire();
  while (!pending.empty()) {
    ObjectLife* life = pending.back();
    pending.pop_back();
    if (life->Obj) RetireOne(life->Obj);
    objectlife::Release(life);
  }
  --gRetiring;
  if (gScopeDepth == 0 && gRetiring == 0) DestroyRetired();
}

LifetimeScope::LifetimeScope() {
  ++gScopeDepth;
}

LifetimeScope::~LifetimeScope() {
  if (--gScopeDepth == 0) DestroyRetired();
}

}  // namespace adv
