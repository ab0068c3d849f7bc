// The script type "menu" (MenuObject): a menu in the scene. It starts empty; "load" builds it
// from a menu definition file, as the game's menu factory does. A click is read back by hit
// testing ("isin") and asking for the selection ("getcheckedname", "on").
#pragma once

#include "object/method_table.h"
#include "scene/menu.h"

namespace adv {

// The method table: constant, name, alias, handler, what it does (arguments in push order).
// "int or text" arguments go by the pushed value's type.
#define MENU_METHODS(X)                                                                          \
  X(kMenuHide, "hide", "", menu_hide,                                                            \
    "name, or 0 or -1: close that item's submenu; 0 close every submenu; -1 hide the menu")      \
  X(kMenuShow, "show", "", menu_show,                                                            \
    "name, or 0 or -1: open the submenu of that item (and its way there); 0 show the top "       \
    "row only; -1 show the menu")                                                                \
  X(kMenuOn, "on", "", menu_on, "name: push 1 when the selected item has that name, else 0")     \
  X(kMenuIsVisSub, "isvissub", "", menu_isvissub,                                                \
    "name: push 1 when that item's submenu is open, else 0")                                     \
  X(kMenuGetId, "getid", "", menu_getid, "push the depth")                                       \
  X(kMenuGetCheckedTxt, "getcheckedtxt", "", menu_getcheckedtxt,                                 \
    "push the selected item's label (\"\" for none)")                                            \
  X(kMenuGetCheckedName, "getcheckedname", "", menu_getcheckedname,                              \
    "push the selected item's name (\"\" for none)")                                             \
  X(kMenuIsIn, "isin", "", menu_isin,                                                            \
    "x, y, mustBeVisible, mustBeOpaque: push 1 when a shown box is hit; the hit item becomes "   \
    "the selection")                                                                             \
  X(kMenuSetZ, "setz", "", menu_setz, "z: set the depth")                                        \
  X(kMenuIsVisible, "isvisible", "", menu_isvisible,                                             \
    "name or -1: push 1 when that item is shown / the menu is")                                  \
  X(kMenuMove, "move", "", menu_move, "dx, dy: move every box")                                  \
  X(kMenuNext, "next", "", menu_next, "name: show the next entry of that item's paged list")     \
  X(kMenuPrev, "prev", "", menu_prev, "name: show the previous entry of that item's paged list") \
  X(kMenuGetZ, "getz", "", menu_getz, "push the depth")                                          \
  X(kMenuAddBack, "addback", "", menu_addback,                                                   \
    "name, path: add a list file's labels to that item's submenu")                               \
  X(kMenuAddFront, "addfront", "", menu_addfront,                                                \
    "name, path: the same, in front of the items there")                                         \
  X(kMenuRewind, "rewind", "", menu_rewind,                                                      \
    "name, n: show that item's list n boxes at a time with Previous and Next (n <= 2: all)")     \
  X(kMenuPause, "pause", "", menu_pause, "pause")                                                \
  X(kMenuResume, "resume", "", menu_resume, "resume")                                            \
  X(kMenuLoad, "load", "", menu_load,                                                            \
    "path: build the menu from a menu definition file (unreadable: an empty menu)")

enum MenuMethod { MENU_METHODS(METHOD_ENUM) kMenuMethodCount };

class MenuObject : public Menu {
 public:
  MenuObject(ScriptClass* cls, const char* name);
  ~MenuObject() override;

  static void RegisterMethods();
  static void FreeMethods();
  static ScriptClass* Methods;
};

// Enters "menu" among the interpreter's built-in types (done once at start-up).
void RegisterMenuType();

}  // namespace adv
