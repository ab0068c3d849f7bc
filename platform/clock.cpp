/*
 * Routes the engine's tick and delay calls to replaceable functions, falling back to SDL's clock
 * when none is set.
 */
#include "platform/clock.h"

namespace adv {

namespace {
ClockTicksFn TicksFn = nullptr;
ClockDelayFn DelayFn = nullptr;
}  // namespace

Uint32 EngineTicks() {
  return TicksFn ? TicksFn() : SDL_GetTicks();
}

void EngineDelay(Uint32 ms) {
  if (DelayFn)
    DelayFn(ms);
  else
    SDL_Delay(ms);
}

void SetEngineClock(ClockTicksFn ticks, ClockDelayFn delay) {
  TicksFn = ticks;
  DelayFn = delay;
}

}  // namespace adv
