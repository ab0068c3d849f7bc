/*
 * Ends objects in two steps. RetireObject nulls the object's shared asmLife, empties its variables
 * and queues it in the graveyard; DestroyRetired deletes the queue once gScopeDepth is zero.
 * Variable tables hold reference-counted life tokens, so aliases read null after retirement. Each
 * table change bumps gVarEpoch so lookup caches go stale.
 */
#include "script/asmclassobj.h"

#include <vector>

#include "script/asmcode.h"
#include "script/asminterpreter.h"

// The order matches the asmEvent indices.
const char* const kEventNames[kEventCount] = {"onstart", "onsetframe", "onendframe", "ontick",
                                              "onfinish", "onclick",   "onmoveon",   "onmoveoff",
                                              "onrel",    "onvisit"};

int asmClassObj::NextId = 0;
unsigned gVarEpoch = 1;
unsigned gMethodEpoch = 1;

namespace {
// Counts open asmLifetimeScopes plus the internal raises below; destruction happens only at 0.
int gScopeDepth = 0;
// Retired objects waiting for the outermost scope to end. Owned here.
std::vector<asmClassObj*>& Graveyard() {
  static std::vector<asmClassObj*> list;
  return list;
}

void DestroyRetired() {
  auto& list = Graveyard();
  // Destroying one may retire (and, with no scope open, destroy) others; take them in turns.
  while (!list.empty()) {
    std::vector<asmClassObj*> now;
    now.swap(list);
    ++gScopeDepth;  // objects their destructors retire join the next turn
    for (asmClassObj* obj : now) delete obj;
    --gScopeDepth;
  }
}
}  // namespace

void asmCodeTraits::Free(asmCode* code, bool owned) {
  if (owned) delete code;
}

void asmVarTraits::Free(asmLife* life, bool owned) {
  // An owned entry retires its object before the token reference is dropped.
  if (owned && life->Obj) RetireObject(life->Obj);
  asmlife::Release(life);
  ++gVarEpoch;
}

void asmClass::AddBuiltin(const char* name, int number) {
  auto* node = Methods.Insert(name);
  if (!node) return;
  node->Value = number;
  node->Owned = false;
  node->Payload = nullptr;
}

asmClassObj::asmClassObj(asmClass* cls) : Class(cls), Id(NextId++) {
  Life = new asmLife;
  Life->Obj = this;
  Life->Refs = 1;
}

asmClassObj::~asmClassObj() {
  if (Life->Obj == this) {
    // Deleted directly by an owner, without RetireObject: readers still see it vanish.
    Life->Obj = nullptr;
    InvalidateLookups();
  }
  // Clearing the variables may retire owned objects; the token is released after that.
  Vars.Clear();
  asmlife::Release(Life);
}

void asmClassObj::SetName(const char* name) { Name = name; }

int asmClassObj::CallMethod(const char* name) { return CallMethodAt(name, nullptr); }

int asmClassObj::CallMethodAt(const char* name, asmCallSite* site) {
  if (!TheInterpreter) return 0;
  return TheInterpreter->Dispatch(this, name, site);
}

void asmClassObj::CallBuiltin(int) {}

void asmClassObj::EnableEvent(int index) {
  if (index < 0 || index >= kEventCount) return;
  // Flags are allocated on the first enable, all 0.
  if (!EventFlags) {
    EventFlags = std::make_unique<int[]>(kEventCount);
    for (int i = 0; i < kEventCount; ++i) EventFlags[i] = 0;
  }
  EventFlags[index] = 1;
}

asmClassObj* asmClassObj::FindVar(const char* name) const {
  auto* node = Vars.Find(name);
  return (node && node->Payload) ? node->Payload->Obj : nullptr;
}

bool asmClassObj::AddVar(const char* name, asmClassObj* obj, bool owned) {
  return asmVarTableAdd(const_cast<asmVarTrie&>(Vars), name, obj, owned);
}

bool asmClassObj::RemoveVar(const char* name) { return asmVarTableRemove(Vars, name); }

bool asmVarTableAdd(asmVarTrie& table, const char* name, asmClassObj* obj, bool owned) {
  if (!obj || !obj->IsAlive()) return false;
  auto* node = table.Insert(name);
  if (!node) return false;
  // A name whose object is still alive refuses the add, while a dead alias is released and the
  // entry reused.
  if (node->Payload) {
    if (node->Payload->Obj) return false;
    asmlife::Release(node->Payload);  // a dead alias: the entry is free again
    node->Payload = nullptr;
  }
  node->Payload = obj->LifeToken();
  asmlife::Retain(node->Payload);
  node->Owned = owned;
  ++gVarEpoch;
  return true;
}

bool asmVarTableRemove(asmVarTrie& table, const char* name) {
  auto* node = table.Find(name);
  if (!node || !node->Payload || !node->Payload->Obj) return false;
  asmLife* life = node->Payload;
  bool owned = node->Owned;
  // The entry is emptied and the epoch bumped before RetireObject runs, so OnRetire code no longer
  // finds the object under this name.
  node->Payload = nullptr;
  node->Owned = true;
  ++gVarEpoch;
  if (owned) RetireObject(life->Obj);
  asmlife::Release(life);
  return true;
}

asmClassObj* asmVarTableFind(const asmVarTrie& table, const char* name) {
  auto* node = table.Find(name);
  return (node && node->Payload) ? node->Payload->Obj : nullptr;
}

void RetireObject(asmClassObj* obj) {
  if (!obj) return;
  asmLife* life = obj->LifeToken();
  // The token's Obj is nulled by the first retirement, so a second call returns here.
  if (life->Obj != obj) return;  // already retired
  life->Obj = nullptr;
  InvalidateLookups();
  obj->OnRetire();
  // Its own variables go with it now, so nothing it owns stays reachable through aliases.
  ++gScopeDepth;
  obj->Vars.Clear();
  --gScopeDepth;
  if (TheInterpreter) TheInterpreter->ForgetObject(obj);
  Graveyard().push_back(obj);
  if (gScopeDepth == 0) DestroyRetired();
}

asmLifetimeScope::asmLifetimeScope() { ++gScopeDepth; }

asmLifetimeScope::~asmLifetimeScope() {
  // Only the outermost scope, on reaching 0, destroys what was queued.
  if (--gScopeDepth == 0) DestroyRetired();
}
