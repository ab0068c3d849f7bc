// The script type "font" (FontObject): a TrueType font a script opens. A script font has no
// glyph cache, so texts show it through whole-text rendering ("createtxt"); texts that use a
// font that is deleted go back to the default font.
#pragma once

#include "object/method_table.h"
#include "scene/font.h"
#include "script/variables.h"

namespace adv {

// The method table: constant, name, alias, handler, what it does (arguments in push order).
#define FONT_METHODS(X)                                                                   \
  X(kFontLoad, "load", "", font_load,                                                     \
    "path, size: open the TrueType file at size points (1 to 256); fileok tells whether " \
    "it opened")                                                                          \
  X(kFontGetSize, "getsize", "", font_getsize,                                            \
    "push the point size (0 when no font could be opened)")                               \
  X(kFontFileOk, "fileok", "", object_fileok,                                             \
    "push 1 when the last load worked, else 0 (0 before any)")

enum FontMethod { FONT_METHODS(METHOD_ENUM) kFontMethodCount };

class FontObject : public Font {
 public:
  FontObject(ScriptClass* cls, const char* name);
  ~FontObject() override;

  static void RegisterMethods();
  static void FreeMethods();
  static ScriptClass* Methods;
};

// Enters "font" among the interpreter's built-in types (done once at start-up).
void RegisterFontType();

}  // namespace adv
