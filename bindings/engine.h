// The built-in global objects "engine" (scene queries, redraw control, timing, files and
// folders, debugging), "mouse" (pointer position and the drawn cursor) and "keyboard" (keys by
// name, typed characters, key repeat).
#pragma once

#include "object/script_object.h"

namespace adv {

class EngineObject : public ScriptObject {
 public:
  explicit EngineObject(ScriptClass* cls) : ScriptObject(cls) {}
  void CallBuiltin(int index) override;
  static void RegisterMethods();
  static void FreeMethods();
  static ScriptClass* Methods;
};

// Works on the scene's current cursor (TheCursor) rather than one taken at construction: a new
// scene replaces the cursor, and a copy kept here would then dangle.
class MouseObject : public ScriptObject {
 public:
  explicit MouseObject(ScriptClass* cls) : ScriptObject(cls) {}
  void CallBuiltin(int index) override;
  static void RegisterMethods();
  static void FreeMethods();
  static ScriptClass* Methods;
};

class KeyboardObject : public ScriptObject {
 public:
  explicit KeyboardObject(ScriptClass* cls);
  void CallBuiltin(int index) override;
  static void RegisterMethods();
  static void FreeMethods();
  static ScriptClass* Methods;

  // The SDL key symbol of a key name, or -1.
  int KeySym(const char* name) const;

  char KeyChar[2] = {0, 0};
  NumberTrie KeyNames;
};

// Enters "engine", "mouse" and "keyboard" among the interpreter's built-in globals.
void RegisterEngineGlobals();

// The per-user data folder ("getspecialpath" "appdata"), created when missing; empty on
// failure.
String AppDataFolder();

}  // namespace adv
