// The script type "anima" (AnimaObject): an animation published to scripts. It is in the
// scene's drawing list from birth and turns the animation's notifications into the script
// events "onstart", "onsetframe", "onendframe" and "onfinish" (each only once enabled with
// "addmethod"). A frame's "<snd>" names a script object whose "play" is called whenever that
// frame is set.
#pragma once

#include "object/method_table.h"
#include "scene/animation.h"

namespace adv {

// The method table: constant, name, second name, what it does (arguments in push order).
// "int or text" arguments take the pushed value's own type: an int is a number, anything else
// a name.
#define ANIMA_METHODS(X)                                                                        \
  X(kAnimaNofActions, "nofactions", "", "push the number of actions")                           \
  X(kAnimaActionName, "actionname", "", "push the current action's name")                       \
  X(kAnimaActionNr, "actionnr", "",                                                             \
    "int or name: an int pushes the current action's number; a name pushes that action's "      \
    "number (nofactions when none)")                                                            \
  X(kAnimaNofFrames, "nofframes", "",                                                           \
    "int or name: push the frame count of the current action (-1), of that action, or of the "  \
    "action of that name (0 when none)")                                                        \
  X(kAnimaFrameName, "framename", "", "push the current frame's name")                          \
  X(kAnimaFrameNr, "framenr", "", "push the current frame's number")                            \
  X(kAnimaIsPlaying, "isplaying", "",                                                           \
    "int or name: push current action + 1 while playing (-1: any action; else only that "       \
    "action), else 0")                                                                          \
  X(kAnimaLodX, "lodx", "", "push the current frame's x offset (0 while a filter is linked)")   \
  X(kAnimaLodY, "lody", "", "push the current frame's y offset (0 while a filter is linked)")   \
  X(kAnimaPlay, "play", "",                                                                     \
    "int or name: play that action from frame 0 (out of range, -1 included: the current one); " \
    "onsetframe, then onstart")                                                                 \
  X(kAnimaSetDelay, "setdelay", "", "n: a frame lasts n scene updates (below 1: one update)")   \
  X(kAnimaSetFrame, "setframe", "",                                                             \
    "int or name, frame: show that frame of the current action (-1), of that action or of the " \
    "action of that name (frame 0 when out of range)")                                          \
  X(kAnimaStop, "stop", "", "notify: stop playing; non-zero fires onfinish")                    \
  X(kAnimaSetPos, "setpos", "", "x, y: place the animation")                                    \
  X(kAnimaGetPx, "getpx", "", "push the x of the shown frame")                                  \
  X(kAnimaGetPy, "getpy", "", "push the y of the shown frame")                                  \
  X(kAnimaGetCx, "getcx", "", "push the x of the shown frame's centre")                         \
  X(kAnimaGetCy, "getcy", "", "push the y of the shown frame's centre")                         \
  X(kAnimaGetEx, "getex", "", "push the x just right of the shown frame")                       \
  X(kAnimaGetEy, "getey", "", "push the y just below the shown frame")                          \
  X(kAnimaGetPosX, "getposx", "", "push the animation's own x (without the frame's offset)")    \
  X(kAnimaGetPosY, "getposy", "", "push the animation's own y (without the frame's offset)")    \
  X(kAnimaSetZ, "setz", "", "z: set the depth")                                                 \
  X(kAnimaGetZ, "getz", "", "push the depth")                                                   \
  X(kAnimaGetDelay, "getdelay", "", "push the delay")                                           \
  X(kAnimaIsIn, "isin", "",                                                                     \
    "x, y, mustBeVisible, mustBeOpaque: push 1 when the point hits the shown frame, else 0")    \
  X(kAnimaCopy, "copy", "", "name: become a copy of that animation (frames share pixels)")      \
  X(kAnimaMove, "move", "", "dx, dy: move the animation")                                       \
  X(kAnimaGetW, "getw", "", "push the shown frame's width")                                     \
  X(kAnimaGetH, "geth", "", "push the shown frame's height")                                    \
  X(kAnimaHide, "hide", "", "hide the animation")                                               \
  X(kAnimaShow, "show", "", "show the animation")                                               \
  X(kAnimaClip, "clip", "", "x1, y1, x2, y2: draw only inside these corners")                   \
  X(kAnimaPause, "pause", "", "frames stop stepping")                                           \
  X(kAnimaResume, "resume", "", "frames step again")                                            \
  X(kAnimaNameOfAction, "nameofaction", "", "i: push action i's name, \"null\" when none")      \
  X(kAnimaIsVisible, "isvisible", "", "push 1 when shown, 0 when hidden")                       \
  X(kAnimaWithinCut, "withincut", "", "x, y: push 1 when the point lies inside the clip")       \
  X(kAnimaLoad, "load", "", "path: read an animation description file")                         \
  X(kAnimaLoadBank, "loadbank", "", "path: load a sound bank file (the path as given)")         \
  X(kAnimaGetPos, "getpos", "", "push the animation's own x, then y (y on top)")                \
  X(kAnimaPaint, "paint", "",                                                                   \
    "r, g, b, a, mode: recolour (0) or tint (1) the shown frame's non-clear pixels")            \
  X(kAnimaGetRGBA, "getrgba", "", "x, y: push r, g, b, a of the shown frame (zeros outside)")   \
  X(kAnimaGetRGB, "getrgb", "", "x, y: push r, g, b of the shown frame (zeros outside)")        \
  X(kAnimaNameOfFrame, "nameofframe", "",                                                       \
    "int or name, frame: push the frame's name in the current action (-1), that action or the " \
    "action of that name; \"null\" when none")                                                  \
  X(kAnimaNrOfFrame, "nrofframe", "",                                                           \
    "int or name, frame name: push the number of the first frame of that name in the current "  \
    "action (-1), that action or the action of that name; -1 when none")                        \
  X(kAnimaPutRGBA, "putrgba", "", "x, y, r, g, b, a: write the shown frame's pixel")            \
  X(kAnimaPutRGB, "putrgb", "", "x, y, r, g, b: write the shown frame's pixel colour")          \
  X(kAnimaEqual, "equal", "", "name: push 1 when that image shows the same size and pixels")    \
  X(kAnimaSubLoad, "subload", "", "path: add the actions and images of another description")

enum AnimaMethod { ANIMA_METHODS(METHOD_ENUM) kAnimaMethodCount };

class AnimaObject : public Animation {
 public:
  AnimaObject(ScriptClass* methods, const char* name);
  ~AnimaObject() override;

  static void RegisterMethods();
  static void FreeMethods();
  static ScriptClass* Methods;

  void CallBuiltin(int index) override;
  void OnStart() override;
  void OnFinish() override;
  void OnEndFrame() override;
  void OnSetFrame() override;
};

// Enters "anima" among the interpreter's built-in types (done once at start-up).
void RegisterAnimaType();

}  // namespace adv
