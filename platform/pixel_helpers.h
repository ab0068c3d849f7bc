// Pixel helpers shared by the platform's surface and pixel files: raw loads and stores by
// bytes per pixel, a decoded format for inner loops, a scoped lock and a box copy. Not for use
// outside platform/.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <cstring>

#include "platform/video.h"

namespace adv::pixel {

inline Uint32 LoadRaw(const Uint8* p, int bpp) {
  switch (bpp) {
    case 4: {
      Uint32 v;
      std::memcpy(&v, p, 4);
      return v;
    }
    case 2: {
      Uint16 v;
      std::memcpy(&v, p, 2);
      return v;
    }
    case 1:
      return p[0];
    case 3:
      return static_cast<Uint32>(p[0]) | (static_cast<Uint32>(p[1]) << 8) |
             (static_cast<Uint32>(p[2]) << 16);
    default:
      return 0;
  }
}

inline void StoreRaw(Uint8* p, int bpp, Uint32 v) {
  switch (bpp) {
    case 4:
      std::memcpy(p, &v, 4);
      break;
    case 2: {
      Uint16 s = static_cast<Uint16>(v);
      std::memcpy(p, &s, 2);
      break;
    }
    case 1:
      p[0] = static_cast<Uint8>(v);
      break;
    case 3:
      p[0] = static_cast<Uint8>(v);
      p[1] = static_cast<Uint8>(v >> 8);
      p[2] = static_cast<Uint8>(v >> 16);
      break;
    default:
      break;
  }
}

inline Uint8* PixelAddress(SDL_Surface* s, int x, int y) {
  return static_cast<Uint8*>(s->pixels) + static_cast<ptrdiff_t>(y) * s->pitch +
         static_cast<ptrdiff_t>(x) * s->format->BytesPerPixel;
}

inline bool InSurface(const SDL_Surface* s, int x, int y) {
  return s && s->pixels && x >= 0 && y >= 0 && x < s->w && y < s->h;
}

inline Uint8 Channel(Uint32 pixel, Uint32 mask, Uint8 shift, Uint8 loss) {
  unsigned v = (pixel & mask) >> shift;
  return static_cast<Uint8>((v << loss) + (v >> (8 - (loss << 1))));
}

inline int Clamp255(int v) {
  return v < 0 ? 0 : (v > 255 ? 255 : v);
}

// One decoded format, so inner loops work with plain integers.
struct DecodedFormat {
  const SDL_PixelFormat* F;
  bool Palette;
  explicit DecodedFormat(const SDL_PixelFormat* f) : F(f), Palette(f->palette != nullptr) {}
  void Split(Uint32 p, Uint8* r, Uint8* g, Uint8* b, Uint8* a) const {
    if (Palette) {
      SDL_GetRGBA(p, const_cast<SDL_PixelFormat*>(F), r, g, b, a);
      return;
    }
    *r = Channel(p, F->Rmask, F->Rshift, F->Rloss);
    *g = Channel(p, F->Gmask, F->Gshift, F->Gloss);
    *b = Channel(p, F->Bmask, F->Bshift, F->Bloss);
    *a = F->Amask ? Channel(p, F->Amask, F->Ashift, F->Aloss) : SDL_ALPHA_OPAQUE;
  }
  Uint8 Alpha(Uint32 p) const {
    if (Palette) return SDL_ALPHA_OPAQUE;
    return F->Amask ? Channel(p, F->Amask, F->Ashift, F->Aloss) : SDL_ALPHA_OPAQUE;
  }
  Uint32 Make(int r, int g, int b, int a) const {
    if (Palette)
      return SDL_MapRGBA(const_cast<SDL_PixelFormat*>(F), static_cast<Uint8>(r),
                         static_cast<Uint8>(g), static_cast<Uint8>(b), static_cast<Uint8>(a));
    return (static_cast<Uint32>(r >> F->Rloss) << F->Rshift) |
           (static_cast<Uint32>(g >> F->Gloss) << F->Gshift) |
           (static_cast<Uint32>(b >> F->Bloss) << F->Bshift) |
           ((static_cast<Uint32>(a >> F->Aloss) << F->Ashift) & F->Amask);
  }
};

// Scoped lock of up to two surfaces; unlocks in reverse order.
class SurfaceLock {
 public:
  explicit SurfaceLock(SDL_Surface* a, SDL_Surface* b = nullptr) {
    if (a && !LockSurface(a)) return;
    A = a;
    if (b && b != a) {
      if (!LockSurface(b)) return;
      B = b;
    }
    Ok = true;
  }
  ~SurfaceLock() {
    if (B) UnlockSurface(B);
    if (A) UnlockSurface(A);
  }
  bool Ok = false;

 private:
  SDL_Surface* A = nullptr;
  SDL_Surface* B = nullptr;
};

inline bool SameLayout(const SDL_PixelFormat* a, const SDL_PixelFormat* b) {
  return a->BytesPerPixel == b->BytesPerPixel && a->Rmask == b->Rmask && a->Gmask == b->Gmask &&
         a->Bmask == b->Bmask && a->Amask == b->Amask && !a->palette && !b->palette;
}

// Copies a w x h box between two surfaces, raw when the layouts match, colour by colour
// otherwise (a source without alpha counts as opaque). The box is cut to both surfaces.
void CopyBox(SDL_Surface* src, int sx, int sy, SDL_Surface* dst, int dx, int dy, int w, int h);

}  // namespace adv::pixel
