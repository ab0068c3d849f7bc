/*
 * Binds the script type "menu" to MenuObject, a Menu that joins the scene's drawing list when it
 * is built and leaves it when destroyed. Each handler pops its arguments in reverse push order and
 * forwards them to the menu, pushing an int or a text where the method answers. hide, show and
 * isvisible accept either a submenu or item name, or a number that picks the whole menu, and
 * PopIntOrText tells the two apart. The method numbers are pinned by static_assert because scripts
 * store them. The whole-dialog example in kMenuNotes is attached to the method table as its
 * reference text.
 */
#include "bindings/menu.h"

#include <memory>

#include "bindings/object_args.h"
#include "core/log.h"
#include "scene/scene.h"
#include "script/interpreter.h"
#include "script/stack.h"

namespace adv {

// Points into MenuTable, which owns the table; RegisterMethods sets both and FreeMethods clears
// both.
ScriptClass* MenuObject::Methods = nullptr;

namespace {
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
  // Decides which of the next two fields holds the argument: Number only when true, Text only when
  // false.
  bool IsInt = false;
  int Number = 0;
  String Text;
};

IntOrText PopIntOrText() {
  IntOrText out;
  // The type is checked before either value is read, so an int is never taken as a name. A null
  // text becomes "".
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

// ---- the methods, in table order ------------------------------------------------------

void menu_hide(MenuObject& self) {
  const IntOrText arg = PopIntOrText();
  // A text names a submenu, 0 goes to HideSub(nullptr) and -1 hides the whole menu. Any other
  // number only prints a message.
  if (!arg.IsInt)
    self.HideSub(arg.Text.CStr());
  else if (arg.Number == 0)
    self.HideSub(nullptr);
  else if (arg.Number == -1)
    self.Hide();
  else
    EngineMessage("\nmenu:hide forbidden argument :%d", arg.Number);
}

void menu_show(MenuObject& self) {
  const IntOrText arg = PopIntOrText();
  // Same dispatch as menu_hide: a text names a submenu, 0 goes to ShowSub(nullptr) and -1 shows
  // the whole menu.
  if (!arg.IsInt)
    self.ShowSub(arg.Text.CStr());
  else if (arg.Number == 0)
    self.ShowSub(nullptr);
  else if (arg.Number == -1)
    self.Show();
  else
    EngineMessage("\nmenu:show forbidden argument :%d", arg.Number);
}

void menu_on(MenuObject& self) {
  const String name = PopTextArg();
  const char* selected = self.SelectedName();
  // With no selection the answer is 0, whatever name is given.
  PushInt(selected && name.Equals(selected) ? 1 : 0);
}

void menu_isvissub(MenuObject& self) {
  const String name = PopTextArg();
  PushInt(self.IsSubOpen(name.CStr()) ? 1 : 0);
}

void menu_getid(MenuObject& self) {
  // Pushes the depth, the same value as getz.
  PushInt(self.GetZ());
}

void menu_getcheckedtxt(MenuObject& self) {
  // An empty selection pushes "", never a null text.
  const char* text = self.SelectedText();
  PushString(text ? text : "");
}

void menu_getcheckedname(MenuObject& self) {
  const char* name = self.SelectedName();
  PushString(name ? name : "");
}

void menu_isin(MenuObject& self) {
  // Popped in reverse: opaque was pushed last. In kMenuNotes, getpos pushes x and y, then two
  // pushes of 1 give visible = 1 and opaque = 1.
  const int opaque = PopInt(), visible = PopInt(), y = PopInt(), x = PopInt();
  PushInt(self.IsIn(x, y, visible, opaque) ? 1 : 0);
}

void menu_setz(MenuObject& self) {
  self.SetZ(PopInt());
}

void menu_isvisible(MenuObject& self) {
  const IntOrText arg = PopIntOrText();
  // A text asks about one item and -1 about the whole menu. 0 is not accepted here, unlike in hide
  // and show. Any other number prints a message and pushes no result.
  if (!arg.IsInt)
    PushInt(self.IsItemVisible(arg.Text.CStr()) ? 1 : 0);
  else if (arg.Number == -1)
    PushInt(self.IsVisible());
  else
    EngineMessage("\nmenu:isvisible forbidden argument :%d", arg.Number);
}

void menu_move(MenuObject& self) {
  // dy is popped first because it was pushed after dx.
  const int dy = PopInt(), dx = PopInt();
  self.Move(dx, dy);
}

void menu_next(MenuObject& self) {
  const String name = PopTextArg();
  // Pages only a visible menu found by that name. An unknown name, or a hidden one, does nothing.
  if (Menu* m = self.FindVisible(name.CStr())) m->NextPage();
}

void menu_prev(MenuObject& self) {
  const String name = PopTextArg();
  if (Menu* m = self.FindVisible(name.CStr())) m->PrevPage();
}

void menu_getz(MenuObject& self) {
  PushInt(self.GetZ());
}

// The path is popped before the name, so the script pushes the name first. addback and addfront
// differ only in the ListEnd they pass.
void FillFromListArgs(MenuObject& self, ListEnd end) {
  const String path = PopTextArg();
  const String name = PopTextArg();
  self.FillFromList(name.CStr(), path.CStr(), end);
}

void menu_addback(MenuObject& self) {
  FillFromListArgs(self, ListEnd::kBack);
}

void menu_addfront(MenuObject& self) {
  FillFromListArgs(self, ListEnd::kFront);
}

void menu_rewind(MenuObject& self) {
  // n was pushed after the name, so it comes off the stack first.
  const int n = PopInt();
  const String name = PopTextArg();
  if (Menu* m = self.FindVisible(name.CStr())) m->SetPaging(n);
}

void menu_pause(MenuObject& self) {
  self.Pause();
}

void menu_resume(MenuObject& self) {
  self.Resume();
}

void menu_load(MenuObject& self) {
  const String path = PopTextArg();
  self.Load(path.CStr());
}

void menu_unknown(int number) {
  // Unlike keyboard, a method number with no row stops the script.
  ScriptFatal("menu unknown built in method %d", number);
}

constexpr MethodRow kMenuRows[] = {MENU_METHODS(METHOD_ROWS)};
// Scripts store method numbers: every row keeps its place.
static_assert(sizeof kMenuRows / sizeof kMenuRows[0] == kMenuMethodCount);
// Together with the count check above, this fails the build if a row is added, removed or moved.
static_assert(kMenuIsIn == 7 && kMenuRewind == 16 && kMenuResume == 18 && kMenuLoad == 19);
constexpr MethodSet kMenuMethods = MakeMethodSet(kMenuRows, menu_unknown);

}  // namespace

// Joins the scene's drawing list only when a scene exists; the destructor removes the object under
// the same condition.
MenuObject::MenuObject(ScriptClass* cls, const char* name) : Menu(nullptr, cls) {
  Builtins = &kMenuMethods;
  if (gScene) gScene->AddImage(this);
  SetName(name);
}

MenuObject::~MenuObject() {
  if (gScene) gScene->RemoveImage(this);
}

void MenuObject::RegisterMethods() {
  // kMenuNotes goes in as the table's reference text.
  MenuTable = BuildMethodTable("menu", kMenuRows, kMenuNotes);
  Methods = MenuTable.get();
}

void MenuObject::FreeMethods() {
  Methods = nullptr;
  MenuTable.reset();
}

void RegisterMenuType() {
  RegisterBuiltinClass<MenuObject>("menu", kKindMenu);
}

}  // namespace adv
