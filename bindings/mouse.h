// The built-in global object "mouse": the pointer position and the drawn cursor.
#pragma once

#include "object/script_object.h"

namespace adv {

// Works on the scene's current cursor (gCursor) rather than one taken at construction: a new
// scene replaces the cursor, and a copy kept here would then dangle.
class MouseObject : public ScriptObject {
 public:
  explicit MouseObject(ScriptClass* cls);
  static void RegisterMethods();
  static void FreeMethods();
  static ScriptClass* Methods;
};

// Enters "mouse" among the interpreter's built-in globals.
void RegisterMouseGlobal();

}  // namespace adv
