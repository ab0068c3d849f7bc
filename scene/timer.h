// Timer: counts a number of ticks and tells its owner about each one: OnTick for every tick
// but the last, OnFinish on the last. A tick comes after a time in milliseconds (on the
// engine clock) or, in cycle mode, after a number of scene updates. The scene calls Update
// once per pass of the frame loop (Scene::TickTimers).
//
// A run of N ticks gives N-1 tick notifications and then the finish; Play on a running timer
// restarts it silently and notifies the start again. Pausing freezes both modes; in time mode
// the time spent paused is added back on Resume.
#pragma once

#include <SDL.h>

#include "scene/signal.h"
#include "scene/stop_notice.h"

namespace adv {

class Timer : public Signal {
 public:
  explicit Timer(ScriptClass* cls = nullptr);
  ~Timer() override;
  void OnRetire() override;

  void Pause() override;
  void Resume() override;

  virtual bool IsPlaying();
  virtual void Play();
  // Milliseconds between ticks in time mode (any value).
  virtual void SetDelay(int ms);
  virtual void Stop(StopNotice notice);
  virtual void OnTick();
  // The per-frame step.
  virtual void Update();
  // Ticks of one run; values below 1 are ignored.
  virtual void SetTick(int ticks);

  // Cycle mode: a tick every `cycle` updates. Values below 1 are ignored; once chosen, cycle
  // mode stays.
  void SetCycle(int cycle);
  void Tick();
  void SetTickCallback(SignalCallback fn);
  // Ticks done in this run.
  int TicksDone() const { return Ticks - TicksLeft; }

  int Delay = 0;
  bool Playing = false;
  int Ticks = 1;
  int TicksLeft = 0;
  Uint32 LastTime = 0;
  Uint32 PauseStart = 0;
  int Cycle = 0;
  int CycleLeft = 0;
  SignalCallback TickCallback;
};

}  // namespace adv
