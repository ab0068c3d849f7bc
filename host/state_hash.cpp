/*
 * Computes the screen and state hashes by chaining Fnv1a over bytes. ScreenHash feeds it each row
 * of the screen surface's pixels, locking the surface first when SDL requires it. StateHash runs a
 * StateHasher over the interpreter's globals and then the game object, each scene image's name,
 * visibility, raw position, picture numbers and the timer count, and last the pointer position.
 * Every Add folds into one running hash, so the order of the calls shapes the result.
 */
#include "host/state_hash.h"

#include <SDL.h>

#include <cstring>
#include <unordered_set>

#include "host/session_file.h"
#include "platform/input.h"
#include "platform/video.h"
#include "scene/image.h"
#include "scene/scene.h"
#include "script/interpreter.h"
#include "script/variables.h"

namespace adv {

namespace {

class StateHasher {
 public:
  void Add(const void* data, size_t size) { Hash = Fnv1a(data, size, Hash); }
  // The terminating zero is hashed too, so "ab" then "c" differs from "a" then "bc"; a null text
  // hashes as an empty one.
  void Add(const char* text) { Add(text ? text : "", std::strlen(text ? text : "") + 1); }
  void Add(int n) { Add(&n, sizeof n); }

  void Object(ScriptObject* obj, int depth) {
    if (!obj) {
      Add("-");
      return;
    }
    Add(obj->Class ? obj->Class->Name.CStr() : "");
    // An object seen before (an alias, a cycle) is named, not walked again.
    if (!Seen.insert(obj).second || depth > 64) {
      Add("@");
      Add(obj->Name.CStr());
      return;
    }
    if (Var* v = obj->AsVar()) {
      const int type = v->GetType();
      Add(type);
      if (type == kVarInt) Add(v->GetInt());
      if (type == kVarString) Add(v->GetString());
      if (type == kVarReal) {
        const float x = v->GetReal();
        Add(&x, sizeof x);
      }
    }
    Table(obj->Vars, depth + 1);
  }

  void Table(const VarTrie& table, int depth) {
    table.Walk([&](const std::string& name, const VarTrie::Node* node) {
      // Trie nodes without a payload carry no object and add nothing, not even their name.
      if (!node->Payload) return;
      Add(name.c_str());
      Object(node->Payload->Obj, depth);
    });
  }

  uint64_t Hash = 0xCBF29CE484222325ULL;
  std::unordered_set<const ScriptObject*> Seen;
};

}  // namespace

std::string ScreenHash() {
  uint64_t hash = 0xCBF29CE484222325ULL;
  if (!gScreen) return HexHash(hash);
  if (SDL_MUSTLOCK(gScreen)) SDL_LockSurface(gScreen);
  const auto* pixels = static_cast<const Uint8*>(gScreen->pixels);
  // Only the visible bytes of each row are hashed, not the padding that pitch may add after them;
  // with no pixels the loop never runs and the hash stays at its starting value.
  const size_t row = static_cast<size_t>(gScreen->w) * gScreen->format->BytesPerPixel;
  for (int y = 0; pixels && y < gScreen->h; ++y)
    hash = Fnv1a(pixels + static_cast<size_t>(y) * gScreen->pitch, row, hash);
  if (SDL_MUSTLOCK(gScreen)) SDL_UnlockSurface(gScreen);
  return HexHash(hash);
}

std::string StateHash() {
  StateHasher h;
  if (gInterpreter) {
    h.Table(gInterpreter->Globals, 0);
    h.Add("game");
    h.Object(gInterpreter->Game, 0);
  }
  if (gScene) {
    h.Add("scene");
    for (Image* image : gScene->Images) {
      if (!image) continue;
      h.Add(image->Name.CStr());
      h.Add(image->Visible);
      h.Add(image->GetRawX());
      h.Add(image->GetRawY());
      h.Add(image->ImageNr);
      h.Add(image->Index);
    }
    h.Add(static_cast<int>(gScene->Timers.size()));
  }
  h.Add(gMouseX);
  h.Add(gMouseY);
  return HexHash(h.Hash);
}

}  // namespace adv
