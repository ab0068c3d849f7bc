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

#define MOUSE_METHODS(X)                                                                       \
  X(kMouseGetPx, "getpx", "getposx", "push the mouse x")                                       \
  X(kMouseGetPy, "getpy", "getposy", "push the mouse y")                                       \
  X(kMouseSetCursor, "setcursor", "", "name: the image becomes the cursor")                    \
  X(kMouseShow, "show", "", "show the drawn cursor")                                           \
  X(kMouseHide, "hide", "", "hide the drawn cursor")                                           \
  X(kMouseStdCursor, "stdcursor", "", "back to the standard arrow")                            \
  X(kMouseStdButCursor, "stdbutcursor", "", "name: the image becomes the cursor over buttons") \
  X(kMouseGetCx, "getcx", "", "push the centre x of the cursor image")                         \
  X(kMouseGetCy, "getcy", "", "push the centre y of the cursor image")                         \
  X(kMouseSetPos, "setpos", "", "x, y: move the pointer there")                                \
  X(kMouseGetPos, "getpos", "", "push x, then y")                                              \
  X(kMouseIsVisible, "isvisible", "", "push 1 if the drawn cursor is shown")

enum MouseMethod { MOUSE_METHODS(METHOD_ENUM) kMouseMethodCount };

ScriptClass* MouseObject::Methods = nullptr;

namespace {

const MethodRow kMouseRows[] = {MOUSE_METHODS(METHOD_ROWS)};
std::unique_ptr<ScriptClass> MouseTable;

// The named image of an argument, or null when the object is not an image.
Image* ImageArg() {
  String name = PopString();
  return dynamic_cast<Image*>(GetVar(name.CStr()));
}

}  // namespace

void MouseObject::RegisterMethods() {
  MouseTable = BuildMethodTable("mouse", kMouseRows);
  Methods = MouseTable.get();
}

void MouseObject::FreeMethods() {
  Methods = nullptr;
  MouseTable.reset();
}

void MouseObject::CallBuiltin(int index) {
  Cursor* cursor = gCursor;
  switch (index) {
    case kMouseGetPx:
      PushInt(GetMouseX());
      break;
    case kMouseGetPy:
      PushInt(GetMouseY());
      break;
    case kMouseSetCursor:
      if (Image* image = ImageArg(); image && cursor) cursor->SetImage(image);
      break;
    case kMouseShow:
      if (cursor) cursor->Show();
      RequestRedraw();
      break;
    case kMouseHide:
      if (cursor) cursor->Hide();
      RequestRedraw();
      break;
    case kMouseStdCursor:
      if (cursor) cursor->UseStdImage();
      break;
    case kMouseStdButCursor:
      if (Image* image = ImageArg()) SetDefaultCursor(image);
      break;
    case kMouseGetCx:
      PushInt(cursor && cursor->Picture ? cursor->Picture->GetCx() : 0);
      break;
    case kMouseGetCy:
      PushInt(cursor && cursor->Picture ? cursor->Picture->GetCy() : 0);
      break;
    case kMouseSetPos: {
      int y = PopInt();
      int x = PopInt();
      if (cursor) cursor->WarpTo(x, y);
      break;
    }
    case kMouseGetPos:
      PushInt(GetMouseX());
      PushInt(GetMouseY());
      break;
    case kMouseIsVisible:
      PushInt(cursor && cursor->IsShown() ? 1 : 0);
      break;
    default:
      EngineMessage("\nmouse unknown built in method %d", index);
      break;
  }
}

void RegisterMouseGlobal() {
  RegisterBuiltinGlobal({"mouse", &MouseObject::RegisterMethods, &MouseObject::FreeMethods,
                         []() -> ScriptObject* { return new MouseObject(MouseObject::Methods); }});
}

}  // namespace adv
