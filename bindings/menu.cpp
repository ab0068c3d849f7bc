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

// The reference shows a whole dialog built with "load".
const char* const kMenuNotes =
    "A dialog: the definition file `menus/talk.menu` holds a column of two boxes, the first "
    "opening a submenu to its right (labels take `_` for a blank):\n"
    "\n"
    "    <talk>\n"
    "      <size>180 24</size> <color>40 40 90 220</color> <border>2</border>\n"
    "      <menu>20 420 bottom\n"
    "        <ask>Ask_about... right bottom\n"
    "          <weather>The_weather</weather>\n"
    "          <way>The_way_home</way>\n"
    "        </ask>\n"
    "        <bye>Goodbye</bye>\n"
    "      </menu>\n"
    "    </talk>\n"
    "\n"
    "The game loads it, opens the submenu when \"Ask about...\" is clicked and reads the choice "
    "back:\n"
    "\n"
    "    method init\n"
    "      new string, said\n"
    "      new menu, talk\n"
    "      push \"menus/talk.menu\"\n"
    "      call talk, load\n"
    "      push 50\n"
    "      call talk, setz\n"
    "    end method\n"
    "\n"
    "    method mouselclick\n"
    "      call mouse, getpos\n"
    "      push 1\n"
    "      push 1\n"
    "      call talk, isin        ; the box hit becomes the selection\n"
    "      cmp0\n"
    "      je done\n"
    "      push \"ask\"\n"
    "      call talk, on\n"
    "      cmp0\n"
    "      je picked\n"
    "      push \"ask\"\n"
    "      call talk, show        ; open the submenu beside \"Ask about...\"\n"
    "      ret\n"
    "    picked:\n"
    "      call talk, getcheckedtxt\n"
    "      pop said               ; \"The way home\", \"Goodbye\", ...\n"
    "      push -1\n"
    "      call talk, hide        ; the dialog is over (or: delete talk)\n"
    "    done:\n"
    "    end method\n";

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
  if (gScene) gScene->AddImage(this);
  SetName(name);
}

MenuObject::~MenuObject() {
  if (gScene) gScene->RemoveImage(this);
}

void MenuObject::RegisterMethods() {
  MenuTable = BuildMethodTable("menu", kMenuRows, kMenuNotes);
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
