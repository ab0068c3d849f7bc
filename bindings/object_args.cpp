/*
 * Turns popped script values into method arguments, replacing null text with an empty string and
 * looking names up as image objects.
 */
#include "bindings/object_args.h"

#include "core/log.h"
#include "script/stack.h"

namespace adv {

String PopTextArg() {
  const char* text = PopString();
  return String(text ? text : "");
}

Image* PopImageArg(const char* who) {
  const String name = PopTextArg();
  ScriptObject* obj = GetVar(name.CStr());
  auto* image = dynamic_cast<Image*>(obj);
  if (!image) EngineMessage("\n%s: %s is not an image", who, name.CStr());
  return image;
}

Image* PopImageOrNullArg(const char* who) {
  const String name = PopTextArg();
  // "null" is tested before the lookup, so it never reaches GetVar and its fatal error for unknown
  // names.
  if (name.Equals("null")) return nullptr;
  ScriptObject* obj = GetVar(name.CStr());
  auto* image = dynamic_cast<Image*>(obj);
  if (!image) EngineMessage("\n%s: %s is not an image", who, name.CStr());
  return image;
}

}  // namespace adv
