#include "scene/timer.h"

#include <cstdint>

#include "platform/clock.h"
#include "scene/scene.h"

namespace adv {

Timer::Timer(ScriptClass* cls) : Signal(cls), TickCallback(NoSignalCallback) {}

Timer::~Timer() {
  if (gScene) gScene->RemoveTimer(this);
}

void Timer::OnRetire() {
  if (gScene) gScene->RemoveTimer(this);
}

void Timer::Pause() {
  // A second pause must not move the start of the pause: that time would count as running.
  if (PausedFlag) return;
  PausedFlag = 1;
  PauseStart = EngineTicks();
}

void Timer::Resume() {
  if (!PausedFlag) return;
  PausedFlag = 0;
  LastTime += EngineTicks() - PauseStart;
}

bool Timer::IsPlaying() {
  return Playing;
}

void Timer::Play() {
  Stop(StopNotice::kSilent);
  TicksLeft = Ticks;
  LastTime = EngineTicks();
  // Started while paused: the run's time begins now, not at the pause.
  if (PausedFlag) PauseStart = LastTime;
  Playing = true;
  CycleLeft = Cycle;
  OnStart();
}

void Timer::SetDelay(int ms) {
  Delay = ms;
}

void Timer::Stop(StopNotice notice) {
  Playing = false;
  if (notice == StopNotice::kNotify) OnFinish();
}

void Timer::OnTick() {
  TickCallback(Owner, UserData);
}

void Timer::SetTickCallback(SignalCallback fn) {
  TickCallback = fn ? fn : NoSignalCallback;
}

void Timer::Update() {
  if (PausedFlag || !Playing) return;
  if (Cycle != 0) {
    CycleLeft -= 1;
    if (CycleLeft > 0) return;
    CycleLeft = Cycle;
    Tick();
    return;
  }
  const Uint32 now = EngineTicks();
  if (int64_t{static_cast<Uint32>(now - LastTime)} < int64_t{Delay}) return;
  LastTime = now;
  Tick();
}

void Timer::SetTick(int ticks) {
  if (ticks > 0) Ticks = ticks;
}

void Timer::SetCycle(int cycle) {
  if (cycle > 0) Cycle = cycle;
}

void Timer::Tick() {
  const int a = TicksLeft;
  TicksLeft = a - 1;
  // The last tick of the run (a run can never be left with fewer) finishes it.
  if (a > 1)
    OnTick();
  else
    Stop(StopNotice::kNotify);
}

}  // namespace adv
