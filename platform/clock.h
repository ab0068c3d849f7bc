// The engine's clock: milliseconds since start-up and sleeping. The frame loop paces itself
// through these two calls only, so tests can run it on a fake clock.
#pragma once

#include <SDL.h>

namespace adv {

using ClockTicksFn = Uint32 (*)();
using ClockDelayFn = void (*)(Uint32 ms);

Uint32 EngineTicks();
void EngineDelay(Uint32 ms);
// Replaces the clock; null for either returns it to SDL's.
void SetEngineClock(ClockTicksFn ticks, ClockDelayFn delay);

}  // namespace adv
