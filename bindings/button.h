// The script type "button" (ButtonObject): a button published to scripts. It enters the scene's
// button list when created and leaves it when deleted; its mouse events become the script
// events "onmoveon", "onmoveoff", "onclick" and "onrel" when the script added handlers for them.
#pragma once

#include "object/method_table.h"
#include "scene/button.h"

namespace adv {

// The method table: constant, name, alias, handler, what it does (arguments in push order).
// Image arguments are names of script images, "null" meaning none.
#define BUTTON_METHODS(X)                                                                         \
  X(kButtonSet, "set", "", button_set,                                                            \
    "normal, hover, pressed: the three images (hover defaults to normal, pressed to hover); "     \
    "enables the button")                                                                         \
  X(kButtonEnable, "enable", "", button_enable, "react to the mouse again, normal image shown")   \
  X(kButtonDisable, "disable", "", button_disable, "ignore the mouse and hide all three images")  \
  X(kButtonSetMouse, "setmouse", "", button_setmouse,                                             \
    "image: the pointer while the mouse is over the button")                                      \
  X(kButtonSetAn, "setan", "", button_set, "normal, hover, pressed: the same as set")             \
  X(kButtonSetFlags, "setflags", "", button_setflags,                                             \
    "visible, opaque: a point counts only on shown images / on non-clear pixels")                 \
  X(kButtonShow, "show", "", button_show, "let the images show; enables the button")              \
  X(kButtonHide, "hide", "", button_hide, "keep the images hidden; enables the button")           \
  X(kButtonGetImg, "getimg", "", button_getimg, "push the name of the normal image, or \"null\"") \
  X(kButtonDisabled, "disabled", "", button_disabled, "push 1 while disabled, else 0")            \
  X(kButtonPause, "pause", "", button_pause, "ignore the mouse, images unchanged")                \
  X(kButtonResume, "resume", "", button_resume, "react to the mouse again")                       \
  X(kButtonSetRect, "setrect", "", button_setrect,                                                \
    "x1, y1, x2, y2: an invisible button on this rectangle (reacts anywhere inside)")             \
  X(kButtonSetPos, "setpos", "", button_setpos,                                                   \
    "x, y: place the pressed, hover and normal images and the rectangle")                         \
  X(kButtonSetCursorPos, "setcursorpos", "", button_setcursorpos,                                 \
    "x, y: react as if the mouse were x, y further")

enum ButtonMethod { BUTTON_METHODS(METHOD_ENUM) kButtonMethodCount };

class ButtonObject : public Button {
 public:
  ButtonObject(ScriptClass* cls, const char* name);
  ~ButtonObject() override;

  static void RegisterMethods();
  static void FreeMethods();
  static ScriptClass* Methods;

  void OnMoveOn() override;
  void OnMoveOff() override;
  void OnClick() override;
  void OnRel() override;

 private:
  void Fire(int event);
};

// Enters "button" among the interpreter's built-in types (done once at start-up).
void RegisterButtonType();

}  // namespace adv
