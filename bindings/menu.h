// The script type "menu" (MenuObject): a menu in the scene. It starts empty; "load" builds it
// from a menu definition file, as the game's menu factory does. A click is read back by hit
// testing ("isin") and asking for the selection ("getcheckedname", "on").
#pragma once

#include "object/method_table.h"
#include "scene/menu.h"

namespace adv {

// The method table: constant, name, alias, what it does (arguments in push order). "int or
// text" arguments go by the pushed value's type.
#define MENU_METHODS(X)                                                                          \
  X(kMenuHide, "hide", "",                                                                       \
    "name, or 0 or -1: close that item's submenu; 0 close every submenu; -1 hide the menu")      \
  X(kMenuShow, "show", "",                                                                       \
    "name, or 0 or -1: open the submenu of that item (and its way there); 0 show the top "       \
    "row only; -1 show the menu")                                                                \
  X(kMenuOn, "on", "", "name: push 1 when the selected item has that name, else 0")              \
  X(kMenuIsVisSub, "isvissub", "", "name: push 1 when that item's submenu is open, else 0")      \
  X(kMenuGetId, "getid", "", "push the depth")                                                   \
  X(kMenuGetCheckedTxt, "getcheckedtxt", "", "push the selected item's label (\"\" for none)")   \
  X(kMenuGetCheckedName, "getcheckedname", "", "push the selected item's name (\"\" for none)")  \
  X(kMenuIsIn, "isin", "",                                                                       \
    "x, y, mustBeVisible, mustBeOpaque: push 1 when a shown box is hit; the hit item becomes "   \
    "the selection")                                                                             \
  X(kMenuSetZ, "setz", "", "z: set the depth")                                                   \
  X(kMenuIsVisible, "isvisible", "", "name or -1: push 1 when that item is shown / the menu is") \
  X(kMenuMove, "move", "", "dx, dy: move every box")                                             \
  X(kMenuNext, "next", "", "name: show the next entry of that item's paged list")                \
  X(kMenuPrev, "prev", "", "name: show the previous entry of that item's paged list")            \
  X(kMenuGetZ, "getz", "", "push the depth")                                                     \
  X(kMenuAddBack, "addback", "", "name, path: add a list file's labels to that item's submenu")  \
  X(kMenuAddFront, "addfront", "", "name, path: the same, in front of the items there")          \
  X(kMenuRewind, "rewind", "",                                                                   \
    "name, n: show that item's list n boxes at a time with Previous and Next (n <= 2: all)")     \
  X(kMenuPause, "pause", "", "pause")                                                            \
  X(kMenuResume, "resume", "", "resume")                                                         \
  X(kMenuLoad, "load", "",                                                                       \
    "path: build the menu from a menu definition file (unreadable: an empty menu)")

enum MenuMethod { MENU_METHODS(METHOD_ENUM) kMenuMethodCount };

class MenuObject : public Menu {
 public:
  MenuObject(ScriptClass* cls, const char* name);
  ~MenuObject() override;

  static void RegisterMethods();
  static void FreeMethods();
  static ScriptClass* Methods;

  void CallBuiltin(int index) override;
};

// Enters "menu" among the interpreter's built-in types (done once at start-up).
void RegisterMenuType();

}  // namespace adv
