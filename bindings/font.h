// The script type "font" (FontObject): a TrueType font a script opens. A script font has no
// glyph cache, so texts show it through whole-text rendering ("createtxt"); texts that use a
// font that is deleted go back to the default font.
#pragma once

#include "object/method_table.h"
#include "scene/font.h"

namespace adv {

// The method table: constant, name, alias, what it does (arguments in push order).
#define FONT_METHODS(X)                                                                    \
  X(kFontLoad, "load", "", "path, size: open the TrueType file at size points (1 to 256)") \
  X(kFontGetSize, "getsize", "", "push the point size (0 when no font could be opened)")

enum FontMethod { FONT_METHODS(METHOD_ENUM) kFontMethodCount };

class FontObject : public Font {
 public:
  FontObject(ScriptClass* cls, const char* name);
  ~FontObject() override;

  static void RegisterMethods();
  static void FreeMethods();
  static ScriptClass* Methods;

  void CallBuiltin(int index) override;
};

// Enters "font" among the interpreter's built-in types (done once at start-up).
void RegisterFontType();

}  // namespace adv
