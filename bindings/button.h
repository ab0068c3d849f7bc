// The script type "button" (ButtonObject): a button published to scripts. It enters the scene's
// button list when created and leaves it when deleted; its mouse events become the script
// events "onmoveon", "onmoveoff", "onclick" and "onrel" when the script added handlers for them.
#pragma once

#include "object/method_table.h"
#include "scene/button.h"

namespace adv {

// The method table: constant, name, alias, what it does (arguments in push order). Image
// arguments are names of script images, "null" meaning none.
#define BUTTON_METHODS(X)                                                                     \
  X(kButtonSet, "set", "",                                                                    \
    "normal, hover, pressed: the three images (hover defaults to normal, pressed to hover); " \
    "enables the button")                                                                     \
  X(kButtonEnable, "enable", "", "react to the mouse again, normal image shown")              \
  X(kButtonDisable, "disable", "", "ignore the mouse and hide all three images")              \
  X(kButtonSetMouse, "setmouse", "", "image: the pointer while the mouse is over the button") \
  X(kButtonSetAn, "setan", "", "normal, hover, pressed: the same as set")                     \
  X(kButtonSetFlags, "setflags", "",                                                          \
    "visible, opaque: a point counts only on shown images / on non-clear pixels")             \
  X(kButtonShow, "show", "", "let the images show; enables the button")                       \
  X(kButtonHide, "hide", "", "keep the images hidden; enables the button")                    \
  X(kButtonGetImg, "getimg", "", "push the name of the normal image, or \"null\"")            \
  X(kButtonDisabled, "disabled", "", "push 1 while disabled, else 0")                         \
  X(kButtonPause, "pause", "", "ignore the mouse, images unchanged")                          \
  X(kButtonResume, "resume", "", "react to the mouse again")                                  \
  X(kButtonSetRect, "setrect", "",                                                            \
    "x1, y1, x2, y2: an invisible button on this rectangle (reacts anywhere inside)")         \
  X(kButtonSetPos, "setpos", "",                                                              \
    "x, y: place the pressed, hover and normal images and the rectangle")                     \
  X(kButtonSetCursorPos, "setcursorpos", "", "x, y: react as if the mouse were x, y further")

enum ButtonMethod { BUTTON_METHODS(METHOD_ENUM) kButtonMethodCount };

class ButtonObject : public Button {
 public:
  ButtonObject(ScriptClass* cls, const char* name);
  ~ButtonObject() override;

  static void RegisterMethods();
  static void FreeMethods();
  static ScriptClass* Methods;

  void CallBuiltin(int index) override;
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
