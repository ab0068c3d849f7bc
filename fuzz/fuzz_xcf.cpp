// XCF layer reader from memory. Beyond "no crash": every delivered layer owns a 32-bit surface
// with alpha of exactly its size, and all layers together stay within the reader's pixel
// limit. Each damaged input writes one line on standard error; run with -close_fd_mask=2 to
// keep the output readable.
#include <SDL.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "tools/xcf_reader.h"

using namespace adv;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  SDL_Init(SDL_INIT_VIDEO);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<adv::XcfLayer> layers;
  const adv::LoadResult result = adv::LoadXcfLayersFromMemory(data, size, "fuzz", layers);
  if (layers.empty() ? result == adv::LoadResult::Repaired : !adv::IsLoaded(result)) std::abort();
  uint64_t pixels = 0;
  for (const adv::XcfLayer& layer : layers) {
    const SDL_Surface* s = layer.Pixels();
    if (!s || s->w != layer.W || s->h != layer.H || layer.W < 1 || layer.H < 1 ||
        s->format->BitsPerPixel != 32 || s->format->Amask != adv::kXcfAlphaMask)
      std::abort();
    if (layer.Opacity < 0 || layer.Opacity > 255) std::abort();
    pixels += static_cast<uint64_t>(layer.W) * layer.H;
  }
  if (pixels > adv::kXcfMaxPixels) std::abort();
  return 0;
}
