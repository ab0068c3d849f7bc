// Packed frame files from memory: the first byte picks the reader (even: ".ruq", odd: ".r16"),
// the rest is the file. Whatever loads must save and load again to the same frame count.
#include <SDL.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/frame_files.h"
#include "platform/video.h"

using namespace adv;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  SDL_Init(SDL_INIT_VIDEO);
  gScreenWidth = 64;
  gScreenHeight = 64;
  gScreenBpp = 32;
  gScreen = SDL_SetVideoMode(gScreenWidth, gScreenHeight, gScreenBpp, 0);
  // Messages about malformed files are expected by the thousand; keep the output readable.
  std::freopen("/dev/null", "w", stdout);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const FrameFormat format = (data[0] & 1) ? FrameFormat::R16 : FrameFormat::Ruq;
  constexpr int kCapacity = 16;
  SurfaceView frames[kCapacity];
  int n = -1;
  const LoadResult result =
      LoadFramesFromMemory(format, data + 1, size - 1, frames, kCapacity, "fuzz", n);
  if (n > 0 && !IsLoaded(result)) std::abort();  // frames kept are a load, whole or repaired
  if (n < 0 || n > kCapacity) std::abort();
  if (n == 0) return 0;
  std::vector<uint8_t> again = {static_cast<uint8_t>(n), 0, 0, 0};
  for (int i = 0; i < n; ++i) EncodeFrame(format, frames[i], &again);
  SurfaceView back[kCapacity];
  int m = -1;
  if (LoadFramesFromMemory(format, again.data(), again.size(), back, kCapacity, "again", m) !=
          LoadResult::Loaded ||
      m != n)
    std::abort();
  for (int i = 0; i < n; ++i)
    if (back[i].W != frames[i].W || back[i].H != frames[i].H || back[i].X != frames[i].X)
      std::abort();
  return 0;
}
