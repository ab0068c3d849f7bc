// The built-in global object "engine": scene queries, redraw control, timing, files and folders,
// debugging.
#pragma once

#include "object/script_object.h"

namespace adv {

class EngineObject : public ScriptObject {
 public:
  explicit EngineObject(ScriptClass* cls);
  static void RegisterMethods();
  static void FreeMethods();
  static ScriptClass* Methods;
};

// Enters "engine" among the interpreter's built-in globals.
void RegisterEngineGlobal();

// The per-user data folder ("getspecialpath" "appdata"), created when missing; empty on
// failure.
String AppDataFolder();

}  // namespace adv
