#include "bindings/font.h"

#include <memory>

#include "bindings/object_args.h"
#include "script/interpreter.h"
#include "script/stack.h"

namespace adv {

ScriptClass* FontObject::Methods = nullptr;

namespace {

void font_load(FontObject& self) {
  const int size = PopInt();
  const String path = PopTextArg();
  self.FileOk = self.Open(path.CStr(), size);
}

void font_getsize(FontObject& self) {
  PushInt(self.Size);
}

void font_unknown(int number) {
  // The font class reports under the text class's words.
  ScriptFatal("text unknown built in method %d", number);
}

constexpr MethodRow kFontRows[] = {FONT_METHODS(METHOD_ROWS)};
// Scripts store method numbers: every row keeps its place, new ones go at the end.
static_assert(kFontGetSize == 1 && kFontFileOk == 2);
constexpr MethodSet kFontMethods = MakeMethodSet(kFontRows, font_unknown);

std::unique_ptr<ScriptClass> FontTable;
}  // namespace

FontObject::FontObject(ScriptClass* cls, const char* name) : Font(cls) {
  Builtins = &kFontMethods;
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

void RegisterFontType() {
  RegisterBuiltinClass<FontObject>("font", kKindFont);
}

}  // namespace adv
