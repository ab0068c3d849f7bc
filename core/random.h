// The engine's one random generator. The script "rand", the walkers' turns, sound banks and
// vector shuffles all draw from it, so a session seeded alike draws alike (a replay depends on
// it). The program seeds it once at start-up; the same algorithm everywhere, unlike rand().
#pragma once

#include <cstdint>

namespace adv {

void SeedRandom(uint32_t seed);
// A number from 0 to 2147483647.
int RandomInt();
// The generator's whole state, for saves: a restored state draws what the saved one would.
uint64_t GetRandomState();
void SetRandomState(uint64_t state);

}  // namespace adv
