// The PNG structure check, and SDL_image behind it: whatever the check passes must decode or
// fail, never hang or crash. The first byte picks whether the chunk CRCs are repaired before the
// check (odd) or left as they are (even); repaired inputs get past the CRCs into the fields and
// the image data that libpng reads.
#include <SDL.h>
#include <SDL_image.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/image_check.h"

using namespace adv;

namespace {

uint32_t Be32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

// Rewrites the CRC of every chunk that lies whole inside the data.
void RepairCrcs(std::vector<uint8_t>& png) {
  size_t pos = 8;
  while (png.size() >= 12 && pos <= png.size() - 12) {
    const uint32_t length = Be32(&png[pos]);
    if (length > png.size() - pos - 12) break;
    const uint32_t crc =
        static_cast<uint32_t>(crc32(0, &png[pos + 4], static_cast<uInt>(length) + 4));
    const size_t at = pos + 8 + length;
    for (int i = 0; i < 4; ++i) png[at + i] = static_cast<uint8_t>(crc >> (8 * (3 - i)));
    pos = at + 4;
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  SDL_Init(SDL_INIT_VIDEO);
  std::freopen("/dev/null", "w", stdout);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  std::vector<uint8_t> png(data + 1, data + size);
  if (data[0] & 1) RepairCrcs(png);
  const char* why = CheckImageData(png.data(), png.size());
  // Only PNG data goes on: the other readers of SDL_image are not what is checked here.
  if (why || !LooksLikePng(png.data(), png.size())) return 0;
  SDL_RWops* rw = SDL_RWFromConstMem(png.data(), static_cast<int>(png.size()));
  SDL_Surface* s = IMG_LoadPNG_RW(rw);
  SDL_RWclose(rw);
  if (s) SDL_FreeSurface(s);
  return 0;
}
