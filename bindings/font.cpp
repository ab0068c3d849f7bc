#include "bindings/font.h"

#include <memory>

#include "bindings/object_args.h"
#include "script/interpreter.h"
#include "script/stack.h"

namespace adv {

ScriptClass* FontObject::Methods = nullptr;

namespace {
const MethodRow kFontRows[] = {FONT_METHODS(METHOD_ROWS)};
static_assert(sizeof kFontRows / sizeof kFontRows[0] == kFontMethodCount);
std::unique_ptr<ScriptClass> FontTable;
}  // namespace

FontObject::FontObject(ScriptClass* cls, const char* name) : Font(cls) {
  SetName(name);
}

FontObject::~FontObject() = default;

void FontObject::RegisterMethods() {
  FontTable = BuildMethodTable("font", kFontRows);
  Methods = FontTable.get();
}

void FontObject::FreeMethods() {
  Methods = nullptr;
  FontTable.reset();
}

void FontObject::CallBuiltin(int index) {
  switch (index) {
    case kFontLoad: {
      const int size = PopInt();
      const String path = PopTextArg();
      Open(path.CStr(), size);
      break;
    }
    case kFontGetSize:
      PushInt(Size);
      break;
    default:
      // The font class reports under the text class's words.
      ScriptFatal("text unknown built in method %d", index);
  }
}

void RegisterFontType() {
  RegisterBuiltinClass<FontObject>("font", kKindFont);
}

}  // namespace adv
