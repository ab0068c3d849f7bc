/*
 * Binds the built-in global "mouse" to the pointer and the scene's drawn cursor. Each handler pops
 * its arguments from the script stack and pushes its answers back. The MOUSE_METHODS rows feed
 * both the method-number enum and kMouseRows, so a row's place gives its number. The factory
 * passed to RegisterBuiltinGlobal hands the object MouseObject::Methods, which stays null until
 * RegisterMethods has built the table. Handlers that touch the cursor test gCursor first, so with
 * no cursor they do nothing or push 0.
 */
#include "bindings/mouse.h"

#include <memory>

#include "core/log.h"
#include "object/method_table.h"
#include "platform/input.h"
#include "scene/button.h"
#include "scene/cursor.h"
#include "scene/image.h"
#include "scene/scene.h"
#include "script/interpreter.h"
#include "script/stack.h"

namespace adv {

// Each row holds the constant, name, second name, handler and description; "getpx" and "getpy"
// also answer to "getposx" and "getposy".
#define MOUSE_METHODS(X)                                                                     \
  X(kMouseGetPx, "getpx", "getposx", mouse_getpx, "push the mouse x")                        \
  X(kMouseGetPy, "getpy", "getposy", mouse_getpy, "push the mouse y")                        \
  X(kMouseSetCursor, "setcursor", "", mouse_setcursor, "name: the image becomes the cursor") \
  X(kMouseShow, "show", "", mouse_show, "show the drawn cursor")                             \
  X(kMouseHide, "hide", "", mouse_hide, "hide the drawn cursor")                             \
  X(kMouseStdCursor, "stdcursor", "", mouse_stdcursor, "back to the standard arrow")         \
  X(kMouseStdButCursor, "stdbutcursor", "", mouse_stdbutcursor,                              \
    "name: the image becomes the cursor over buttons")                                       \
  X(kMouseGetCx, "getcx", "", mouse_getcx, "push the centre x of the cursor image")          \
  X(kMouseGetCy, "getcy", "", mouse_getcy, "push the centre y of the cursor image")          \
  X(kMouseSetPos, "setpos", "", mouse_setpos, "x, y: move the pointer there")                \
  X(kMouseGetPos, "getpos", "", mouse_getpos, "push x, then y")                              \
  X(kMouseIsVisible, "isvisible", "", mouse_isvisible, "push 1 if the drawn cursor is shown")

enum MouseMethod { MOUSE_METHODS(METHOD_ENUM) kMouseMethodCount };

ScriptClass* MouseObject::Methods = nullptr;

namespace {

// Owns the class that MouseObject::Methods points into; only RegisterMethods fills it and only
// FreeMethods empties it.
std::unique_ptr<ScriptClass> MouseTable;

// The named image of an argument, or null when the object is not an image.
Image* ImageArg() {
  // Unlike PopImageArg in object_args.cpp, a name whose object is not an image writes no message
  // here.
  String name = PopString();
  return dynamic_cast<Image*>(GetVar(name.CStr()));
}

// ---- the methods, in table order ------------------------------------------------------

void mouse_getpx(MouseObject&) {
  PushInt(GetMouseX());
}

void mouse_getpy(MouseObject&) {
  PushInt(GetMouseY());
}

void mouse_setcursor(MouseObject&) {
  // A name that is not an image, or no current cursor, leaves the cursor as it was.
  if (Image* image = ImageArg(); image && gCursor) gCursor->SetImage(image);
}

void mouse_show(MouseObject&) {
  if (gCursor) gCursor->Show();
  // A redraw is requested even when there is no cursor to show.
  RequestRedraw();
}

void mouse_hide(MouseObject&) {
  if (gCursor) gCursor->Hide();
  RequestRedraw();
}

void mouse_stdcursor(MouseObject&) {
  if (gCursor) gCursor->UseStdImage();
}

void mouse_stdbutcursor(MouseObject&) {
  if (Image* image = ImageArg()) SetDefaultCursor(image);
}

void mouse_getcx(MouseObject&) {
  // Falls back to 0 when there is no cursor or the cursor has no picture.
  PushInt(gCursor && gCursor->Picture ? gCursor->Picture->GetCx() : 0);
}

void mouse_getcy(MouseObject&) {
  PushInt(gCursor && gCursor->Picture ? gCursor->Picture->GetCy() : 0);
}

void mouse_setpos(MouseObject&) {
  // The script pushes x and then y, so y is on top and comes off first.
  int y = PopInt();
  int x = PopInt();
  if (gCursor) gCursor->WarpTo(x, y);
}

void mouse_getpos(MouseObject&) {
  // x goes on before y, so a script that calls "getpos" pops y first.
  PushInt(GetMouseX());
  PushInt(GetMouseY());
}

void mouse_isvisible(MouseObject&) {
  PushInt(gCursor && gCursor->IsShown() ? 1 : 0);
}

// Reached for method numbers outside the table; it only writes a message and pushes nothing,
// whereas the path type's fallback is fatal.
void mouse_unknown(int number) {
  EngineMessage("\nmouse unknown built in method %d", number);
}

constexpr MethodRow kMouseRows[] = {MOUSE_METHODS(METHOD_ROWS)};
constexpr MethodSet kMouseMethods = MakeMethodSet(kMouseRows, mouse_unknown);
}  // namespace

MouseObject::MouseObject(ScriptClass* cls) : ScriptObject(cls) {
  // Every mouse object shares the one static method set.
  Builtins = &kMouseMethods;
}

void MouseObject::RegisterMethods() {
  MouseTable = BuildMethodTable("mouse", kMouseRows);
  Methods = MouseTable.get();
}

void MouseObject::FreeMethods() {
  // The pointer is cleared before the table is freed, so Methods never points at freed memory.
  Methods = nullptr;
  MouseTable.reset();
}

void RegisterMouseGlobal() {
  RegisterBuiltinGlobal({"mouse", &MouseObject::RegisterMethods, &MouseObject::FreeMethods,
                         []() -> ScriptObject* { return new MouseObject(MouseObject::Methods); }});
}

}  // namespace adv
