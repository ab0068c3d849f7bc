// The built-in global object "keyboard": keys by name, typed characters, key repeat.
#pragma once

#include "object/name_trie.h"
#include "object/script_object.h"

namespace adv {

class KeyboardObject : public ScriptObject {
 public:
  explicit KeyboardObject(ScriptClass* cls);
  static void RegisterMethods();
  static void FreeMethods();
  static ScriptClass* Methods;

  // The SDL key symbol of a key name, or -1.
  int KeySym(const char* name) const;

  char KeyChar[2] = {0, 0};
  NumberTrie KeyNames;
};

// Enters "keyboard" among the interpreter's built-in globals.
void RegisterKeyboardGlobal();

}  // namespace adv
