// The script type "anima" (AnimaObject): an animation published to scripts. It is in the
// scene's drawing list from birth and turns the animation's notifications into the script
// events "onstart", "onsetframe", "onendframe" and "onfinish" (each only once enabled with
// "addmethod"). A frame's "<snd>" names a script object whose "play" is called whenever that
// frame is set.
#pragma once

#include "bindings/image_methods.h"
#include "object/method_table.h"
#include "scene/animation.h"

namespace adv {

// The method table: constant, name, second name, handler, what it does (arguments in push
// order); I(constant, shared) rows take a shared image method (bindings/image_methods.h).
// "int or text" arguments take the pushed value's own type: an int is a number, anything else
// a name.
#define ANIMA_METHODS(X, I)                                                                     \
  X(kAnimaNofActions, "nofactions", "", anima_nofactions, "push the number of actions")         \
  X(kAnimaActionName, "actionname", "", anima_actionname, "push the current action's name")     \
  X(kAnimaActionNr, "actionnr", "", anima_actionnr,                                             \
    "int or name: an int pushes the current action's number; a name pushes that action's "      \
    "number (nofactions when none)")                                                            \
  X(kAnimaNofFrames, "nofframes", "", anima_nofframes,                                          \
    "int or name: push the frame count of the current action (-1), of that action, or of the "  \
    "action of that name (0 when none)")                                                        \
  X(kAnimaFrameName, "framename", "", anima_framename, "push the current frame's name")         \
  X(kAnimaFrameNr, "framenr", "", anima_framenr, "push the current frame's number")             \
  X(kAnimaIsPlaying, "isplaying", "", anima_isplaying,                                          \
    "int or name: push current action + 1 while playing (-1: any action; else only that "       \
    "action), else 0")                                                                          \
  I(kAnimaLodX, kImageLodX)                                                                     \
  I(kAnimaLodY, kImageLodY)                                                                     \
  X(kAnimaPlay, "play", "", anima_play,                                                         \
    "int or name: play that action from frame 0 (out of range, -1 included: the current one); " \
    "onsetframe, then onstart")                                                                 \
  X(kAnimaSetDelay, "setdelay", "", anima_setdelay,                                             \
    "n: a frame lasts n scene updates (below 1: one update)")                                   \
  X(kAnimaSetFrame, "setframe", "", anima_setframe,                                             \
    "int or name, frame: show that frame of the current action (-1), of that action or of the " \
    "action of that name (frame 0 when out of range)")                                          \
  X(kAnimaStop, "stop", "", anima_stop, "notify: stop playing; non-zero fires onfinish")        \
  I(kAnimaSetPos, kImageSetPos)                                                                 \
  I(kAnimaGetPx, kImageGetPx)                                                                   \
  I(kAnimaGetPy, kImageGetPy)                                                                   \
  I(kAnimaGetCx, kImageGetCx)                                                                   \
  I(kAnimaGetCy, kImageGetCy)                                                                   \
  I(kAnimaGetEx, kImageGetEx)                                                                   \
  I(kAnimaGetEy, kImageGetEy)                                                                   \
  X(kAnimaGetPosX, "getposx", "", anima_getposx,                                                \
    "push the animation's own x (without the frame's offset)")                                  \
  X(kAnimaGetPosY, "getposy", "", anima_getposy,                                                \
    "push the animation's own y (without the frame's offset)")                                  \
  I(kAnimaSetZ, kImageSetZ)                                                                     \
  I(kAnimaGetZ, kImageGetZ)                                                                     \
  X(kAnimaGetDelay, "getdelay", "", anima_getdelay, "push the delay")                           \
  I(kAnimaIsIn, kImageIsIn)                                                                     \
  X(kAnimaCopy, "copy", "", anima_copy,                                                         \
    "name: become a copy of that animation (frames share pixels)")                              \
  I(kAnimaMove, kImageMove)                                                                     \
  I(kAnimaGetW, kImageGetW)                                                                     \
  I(kAnimaGetH, kImageGetH)                                                                     \
  I(kAnimaHide, kImageHide)                                                                     \
  I(kAnimaShow, kImageShow)                                                                     \
  I(kAnimaClip, kImageClip)                                                                     \
  X(kAnimaPause, "pause", "", anima_pause, "frames stop stepping")                              \
  X(kAnimaResume, "resume", "", anima_resume, "frames step again")                              \
  X(kAnimaNameOfAction, "nameofaction", "", anima_nameofaction,                                 \
    "i: push action i's name, \"null\" when none")                                              \
  I(kAnimaIsVisible, kImageIsVisible)                                                           \
  X(kAnimaWithinCut, "withincut", "", anima_withincut,                                          \
    "x, y: push 1 when the point lies inside the clip")                                         \
  X(kAnimaLoad, "load", "", anima_load,                                                         \
    "path: read an animation description file; fileok tells whether it loaded")                 \
  X(kAnimaLoadBank, "loadbank", "", anima_loadbank,                                             \
    "path: load a sound bank file (the path as given); fileok tells whether it loaded")         \
  X(kAnimaGetPos, "getpos", "", anima_getpos, "push the animation's own x, then y (y on top)")  \
  I(kAnimaPaint, kImagePaint)                                                                   \
  I(kAnimaGetRGBA, kImageGetRGBA)                                                               \
  I(kAnimaGetRGB, kImageGetRGB)                                                                 \
  X(kAnimaNameOfFrame, "nameofframe", "", anima_nameofframe,                                    \
    "int or name, frame: push the frame's name in the current action (-1), that action or the " \
    "action of that name; \"null\" when none")                                                  \
  X(kAnimaNrOfFrame, "nrofframe", "", anima_nrofframe,                                          \
    "int or name, frame name: push the number of the first frame of that name in the current "  \
    "action (-1), that action or the action of that name; -1 when none")                        \
  I(kAnimaPutRGBA, kImagePutRGBA)                                                               \
  I(kAnimaPutRGB, kImagePutRGB)                                                                 \
  I(kAnimaEqual, kImageEqual)                                                                   \
  X(kAnimaSubLoad, "subload", "", anima_subload,                                                \
    "path: add the actions and images of another description; fileok: 1 when the file could "   \
    "be read")                                                                                  \
  X(kAnimaFileOk, "fileok", "", object_fileok,                                                  \
    "push 1 when the last load, loadbank or subload worked, else 0 (0 before any)")

enum AnimaMethod { ANIMA_METHODS(METHOD_ENUM, METHOD_ENUM) kAnimaMethodCount };

// Everything except the script-side method table and the four notification overrides below comes
// from Animation.
class AnimaObject : public Animation {
 public:
  AnimaObject(ScriptClass* methods, const char* name);
  ~AnimaObject() override;

  static void RegisterMethods();
  static void FreeMethods();
  static ScriptClass* Methods;

  // Runs when play starts an action; play sets frame 0 first, so within one play call a script
  // sees onsetframe before onstart.
  void OnStart() override;
  // Besides whatever Animation raises itself, stop reaches here only when its argument is
  // non-zero, so stop(0) ends playing without onfinish.
  void OnFinish() override;
  // Raised by Animation at a frame's end; the delay from setdelay decides how many scene updates
  // that takes.
  void OnEndFrame() override;
  // Called for each frame that is set, by play and setframe included; within play it comes before
  // OnStart.
  void OnSetFrame() override;
};

// Enters "anima" among the interpreter's built-in types (done once at start-up).
void RegisterAnimaType();

}  // namespace adv
