// The built-in global objects "engine" (scene queries, redraw control, timing, files and
// folders, debugging), "mouse" (pointer position and the drawn cursor) and "keyboard" (keys by
// name, typed characters, key repeat).
#pragma once

#include "script/asmclassobj.h"

class asmClassEngine : public asmClassObj {
 public:
  explicit asmClassEngine(asmClass* cls) : asmClassObj(cls) {}
  void CallBuiltin(int index) override;
  static void RegisterMethods();
  static void FreeMethods();
  static asmClass* Methods;
};

// Works on the scene's current cursor (TheCursor) rather than one taken at construction: a new
// scene replaces the cursor, and a copy kept here would then dangle.
class asmClassMouse : public asmClassObj {
 public:
  explicit asmClassMouse(asmClass* cls) : asmClassObj(cls) {}
  void CallBuiltin(int index) override;
  static void RegisterMethods();
  static void FreeMethods();
  static asmClass* Methods;
};

class asmClassKeyboard : public asmClassObj {
 public:
  explicit asmClassKeyboard(asmClass* cls);
  void CallBuiltin(int index) override;
  static void RegisterMethods();
  static void FreeMethods();
  static asmClass* Methods;

  // The SDL key symbol of a key name, or -1.
  int KeySym(const char* name) const;

  char KeyChar[2] = {0, 0};
  asmNumberTrie KeyNames;
};

// Enters "engine", "mouse" and "keyboard" among the interpreter's built-in globals.
void asmRegisterEngineGlobals();

// The per-user data folder ("getspecialpath" "appdata"), created when missing; empty on
// failure.
ddString AppDataFolder();
