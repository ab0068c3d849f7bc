#include "core/random.h"

namespace adv {

namespace {
// xorshift64*: small, fast, and the same sequence on every platform.
uint64_t gRandomState = 0x9E3779B97F4A7C15ULL;
}  // namespace

void SeedRandom(uint32_t seed) {
  // SplitMix64 of the seed: never the all-zero state, and close seeds start far apart.
  uint64_t z = static_cast<uint64_t>(seed) + 0x9E3779B97F4A7C15ULL;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  z ^= z >> 31;
  gRandomState = z ? z : 0x9E3779B97F4A7C15ULL;
}

int RandomInt() {
  gRandomState ^= gRandomState >> 12;
  gRandomState ^= gRandomState << 25;
  gRandomState ^= gRandomState >> 27;
  return static_cast<int>((gRandomState * 0x2545F4914F6CDD1DULL) >> 33);
}

uint64_t GetRandomState() {
  return gRandomState;
}

void SetRandomState(uint64_t state) {
  gRandomState = state ? state : 0x9E3779B97F4A7C15ULL;
}

}  // namespace adv
