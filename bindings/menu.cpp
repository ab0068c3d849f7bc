#include "bindings/menu.h"

#include <memory>

#include "bindings/object_args.h"
#include "core/log.h"
#include "scene/scene.h"
#include "script/interpreter.h"
#include "script/stack.h"

namespace adv {

ScriptClass* MenuObject::Methods = nullptr;

namespace {
const MethodRow kMenuRows[] = {MENU_METHODS(METHOD_ROWS)};
static_assert(sizeof kMenuRows / sizeof kMenuRows[0] == kMenuMethodCount);
static_assert(kMenuIsIn == 7 && kMenuRewind == 16 && kMenuResume == 18 && kMenuLoad == 19);
std::unique_ptr<ScriptClass> MenuTable;

// An "int or text" argument: an int-typed value gives its number, anything else its text.
struct IntOrText {
  bool IsInt = false;
  int Number = 0;
  String Text;
};

IntOrText PopIntOrText() {
  IntOrText out;
  RegisterVar* arg = PopToReg(0);
  if (arg->GetType() == kVarInt) {
    out.IsInt = true;
    out.Number = arg->GetInt();
  } else {
    const char* text = arg->GetString();
    out.Text = text ? text : "";
  }
  return out;
}

}  // namespace

MenuObject::MenuObject(ScriptClass* cls, const char* name) : Menu(nullptr, cls) {
  if (TheScene) TheScene->AddImage(this);
  SetName(name);
}

MenuObject::~MenuObject() {
  if (TheScene) TheScene->RemoveImage(this);
}

void MenuObject::RegisterMethods() {
  MenuTable = BuildMethodTable("menu", kMenuRows);
  Methods = MenuTable.get();
}

void MenuObject::FreeMethods() {
  Methods = nullptr;
  MenuTable.reset();
}

void MenuObject::CallBuiltin(int index) {
  switch (index) {
    case kMenuHide: {
      const IntOrText arg = PopIntOrText();
      if (!arg.IsInt)
        HideSub(arg.Text.CStr());
      else if (arg.Number == 0)
        HideSub(nullptr);
      else if (arg.Number == -1)
        Hide();
      else
        EngineMessage("\nmenu:hide forbidden argument :%d", arg.Number);
      break;
    }
    case kMenuShow: {
      const IntOrText arg = PopIntOrText();
      if (!arg.IsInt)
        ShowSub(arg.Text.CStr());
      else if (arg.Number == 0)
        ShowSub(nullptr);
      else if (arg.Number == -1)
        Show();
      else
        EngineMessage("\nmenu:show forbidden argument :%d", arg.Number);
      break;
    }
    case kMenuOn: {
      const String name = PopTextArg();
      const char* selected = SelectedName();
      PushInt(selected && name.Equals(selected) ? 1 : 0);
      break;
    }
    case kMenuIsVisSub: {
      const String name = PopTextArg();
      PushInt(IsSubOpen(name.CStr()) ? 1 : 0);
      break;
    }
    case kMenuGetId:
    case kMenuGetZ:
      PushInt(GetZ());
      break;
    case kMenuGetCheckedTxt: {
      const char* text = SelectedText();
      PushString(text ? text : "");
      break;
    }
    case kMenuGetCheckedName: {
      const char* name = SelectedName();
      PushString(name ? name : "");
      break;
    }
    case kMenuIsIn: {
      const int opaque = PopInt(), visible = PopInt(), y = PopInt(), x = PopInt();
      PushInt(IsIn(x, y, visible, opaque) ? 1 : 0);
      break;
    }
    case kMenuSetZ:
      SetZ(PopInt());
      break;
    case kMenuIsVisible: {
      const IntOrText arg = PopIntOrText();
      if (!arg.IsInt)
        PushInt(IsItemVisible(arg.Text.CStr()) ? 1 : 0);
      else if (arg.Number == -1)
        PushInt(IsVisible());
      else
        EngineMessage("\nmenu:isvisible forbidden argument :%d", arg.Number);
      break;
    }
    case kMenuMove: {
      const int dy = PopInt(), dx = PopInt();
      Move(dx, dy);
      break;
    }
    case kMenuNext: {
      const String name = PopTextArg();
      if (Menu* m = FindVisible(name.CStr())) m->NextPage();
      break;
    }
    case kMenuPrev: {
      const String name = PopTextArg();
      if (Menu* m = FindVisible(name.CStr())) m->PrevPage();
      break;
    }
    case kMenuAddBack:
    case kMenuAddFront: {
      const String path = PopTextArg();
      const String name = PopTextArg();
      FillFromList(name.CStr(), path.CStr(), index == kMenuAddFront);
      break;
    }
    case kMenuRewind: {
      const int n = PopInt();
      const String name = PopTextArg();
      if (Menu* m = FindVisible(name.CStr())) m->SetPaging(n);
      break;
    }
    case kMenuPause:
      Pause();
      break;
    case kMenuResume:
      Resume();
      break;
    case kMenuLoad: {
      const String path = PopTextArg();
      Load(path.CStr());
      break;
    }
    default:
      ScriptFatal("menu unknown built in method %d", index);
  }
}

void RegisterMenuType() {
  RegisterBuiltinClass<MenuObject>("menu", kKindMenu);
}

}  // namespace adv
