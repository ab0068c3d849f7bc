// What the benchmark programs share: the process's CPU clock, a small deterministic random
// generator and the sprite-like pictures they draw.
#pragma once

#include <time.h>

#include <algorithm>

#include "platform/video.h"

namespace bench {

// The process's CPU time (user + system), so that other jobs on the machine do not count.
inline double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

inline double CpuMs() {
  return CpuSeconds() * 1e3;
}

// The same numbers in every run: a linear congruential generator from a given seed.
class Random {
 public:
  explicit Random(unsigned seed) : State(seed) {}
  int operator()(int n) {
    State = State * 1103515245u + 12345u;
    return static_cast<int>((State >> 16) % static_cast<unsigned>(n));
  }

 private:
  unsigned State;
};

// A sprite-like frame: transparent surroundings, a disc of a few flat colour bands with a soft
// (half-transparent) rim; `shift` moves the disc a little and the bands, as an animation would.
inline adv::SurfaceView SpriteFrame(int w, int h, int shift) {
  adv::SurfaceView v;
  adv::CreateSurface(&v, w, h, 1);
  SDL_Surface* s = v.Surface;
  const int cx = w / 2 + shift % 7 - 3, cy = h / 2, r = std::min(w, h) / 2 - 4;
  const Uint32 colours[4] = {0xFFC04020, 0xFF20A040, 0xFF3050D0, 0xFFE0E0E0};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
      Uint32 p = 0;
      if (d2 <= r * r) {
        p = colours[(y + shift) / 8 % 4];
        if (d2 > (r - 2) * (r - 2)) p = (p & 0x00FFFFFF) | 0x80000000;
      }
      adv::WritePixel(s, x, y, p);
    }
  return v;
}

}  // namespace bench
