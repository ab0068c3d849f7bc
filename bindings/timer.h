// The script type "timer" (TimerObject): a timer published to scripts. It is in the scene's
// timer list from birth and turns the timer's notifications into the script events "onstart",
// "ontick" and "onfinish" (each only once enabled with "addmethod").
#pragma once

#include "object/method_table.h"
#include "scene/timer.h"

namespace adv {

// The method table: constant, name, second name, handler, what it does (arguments in push
// order).
#define TIMER_METHODS(X)                                                                         \
  X(kTimerDelay, "delay", "setdelay", timer_delay, "ms: milliseconds between ticks (time mode)") \
  X(kTimerIsPlaying, "isplaying", "", timer_isplaying, "push 1 while running, else 0")           \
  X(kTimerPause, "pause", "", timer_pause, "freeze the timer (paused time does not count)")      \
  X(kTimerPlay, "play", "", timer_play,                                                          \
    "start a run (restart when running): onstart, then the ticks")                               \
  X(kTimerResume, "resume", "", timer_resume, "go on after pause")                               \
  X(kTimerSetTick, "settick", "", timer_settick,                                                 \
    "n: ticks of a run (n-1 ontick, then onfinish); below 1 is ignored")                         \
  X(kTimerStop, "stop", "", timer_stop, "notify: stop; non-zero fires onfinish")                 \
  X(kTimerSetCycle, "setcycle", "", timer_setcycle,                                              \
    "n: tick every n frames instead of by time; below 1 is ignored")                             \
  X(kTimerGetTick, "gettick", "", timer_gettick, "push the ticks done in this run")              \
  X(kTimerGetDelay, "getdelay", "", timer_getdelay, "push the delay in milliseconds")

enum TimerMethod { TIMER_METHODS(METHOD_ENUM) kTimerMethodCount };

class TimerObject : public Timer {
 public:
  TimerObject(ScriptClass* methods, const char* name);
  ~TimerObject() override;

  static void RegisterMethods();
  static void FreeMethods();
  static ScriptClass* Methods;

  void OnStart() override;
  void OnFinish() override;
  void OnTick() override;
};

// Enters "timer" among the interpreter's built-in types (done once at start-up).
void RegisterTimerType();

}  // namespace adv
