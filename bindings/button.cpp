#include "bindings/button.h"

#include <memory>

#include "bindings/object_args.h"
#include "scene/scene.h"
#include "script/interpreter.h"
#include "script/stack.h"

namespace adv {

ScriptClass* ButtonObject::Methods = nullptr;

namespace {
const MethodRow kButtonRows[] = {BUTTON_METHODS(METHOD_ROWS)};
static_assert(sizeof kButtonRows / sizeof kButtonRows[0] == kButtonMethodCount);
static_assert(kButtonSetAn == 4 && kButtonGetImg == 8 && kButtonSetCursorPos == 14);
std::unique_ptr<ScriptClass> ButtonTable;
}  // namespace

ButtonObject::ButtonObject(ScriptClass* cls, const char* name) : Button(cls) {
  SetName(name);
  if (gScene) gScene->AddButton(this);
}

ButtonObject::~ButtonObject() {
  if (gScene) gScene->RemoveButton(this);
}

void ButtonObject::RegisterMethods() {
  ButtonTable = BuildMethodTable("button", kButtonRows);
  Methods = ButtonTable.get();
}

void ButtonObject::FreeMethods() {
  Methods = nullptr;
  ButtonTable.reset();
}

void ButtonObject::Fire(int event) {
  // A button deleted by an earlier handler of the same walk runs no more script code.
  if (IsAlive() && IsEventEnabled(event)) CallMethod(kEventNames[event]);
}

void ButtonObject::OnMoveOn() {
  Fire(kEventOnMoveOn);
}
void ButtonObject::OnMoveOff() {
  Fire(kEventOnMoveOff);
}
void ButtonObject::OnClick() {
  Fire(kEventOnClick);
}
void ButtonObject::OnRel() {
  Fire(kEventOnRel);
}

void ButtonObject::CallBuiltin(int index) {
  switch (index) {
    case kButtonSet:
    case kButtonSetAn: {
      Image* pressed = PopImageOrNullArg("button set");
      Image* hover = PopImageOrNullArg("button set");
      Image* normal = PopImageOrNullArg("button set");
      SetImages(normal, hover, pressed);
      break;
    }
    case kButtonEnable:
      Reset();
      break;
    case kButtonDisable:
      Disable();
      break;
    case kButtonSetMouse:
      SetCursorImage(PopImageOrNullArg("button setmouse"));
      break;
    case kButtonSetFlags: {
      const int opaque = PopInt(), visible = PopInt();
      SetFlags(visible, opaque);
      break;
    }
    case kButtonShow:
      ShowButton();
      break;
    case kButtonHide:
      HideButton();
      break;
    case kButtonGetImg: {
      Image* n = Normal.Get();
      // The rectangle of "setrect" is no script image.
      PushString(n && n != &Area ? n->Name.CStr() : "null");
      break;
    }
    case kButtonDisabled:
      PushInt(IsDisabled());
      break;
    case kButtonPause:
      Pause();
      break;
    case kButtonResume:
      Resume();
      break;
    case kButtonSetRect: {
      const int y2 = PopInt(), x2 = PopInt(), y1 = PopInt(), x1 = PopInt();
      SetRect(x1, y1, x2, y2);
      break;
    }
    case kButtonSetPos: {
      const int y = PopInt(), x = PopInt();
      SetPos(x, y);
      break;
    }
    case kButtonSetCursorPos: {
      const int y = PopInt(), x = PopInt();
      CursorOffsetX = x;
      CursorOffsetY = y;
      break;
    }
    default:
      ScriptFatal("button unknown built in method %d", index);
  }
}

void RegisterButtonType() {
  RegisterBuiltinClass<ButtonObject>("button", kKindButton);
}

}  // namespace adv
