// Surface views: their value semantics, making, copying, loading and converting surfaces, and
// writing them as BMP.
#include <SDL_image.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "core/files.h"
#include "core/log.h"
#include "platform/image_check.h"
#include "platform/pixel_helpers.h"
#include "platform/video.h"

namespace adv {

using pixel::Clamp255;
using pixel::CopyBox;

// ---- SurfaceView value semantics --------------------------------------------------------

SurfaceView::SurfaceView(const SurfaceView& other) {
  ShallowCopy(other, this);
}

SurfaceView& SurfaceView::operator=(const SurfaceView& other) {
  if (this != &other) {
    SurfaceView alias;
    ShallowCopy(other, &alias);
    FreeSurface(this);
    ShallowCopy(alias, this);
  }
  return *this;
}

SurfaceView::SurfaceView(SurfaceView&& other) noexcept
    : Surface(other.Surface),
      X(other.X),
      Y(other.Y),
      W(other.W),
      H(other.H),
      SrcX(other.SrcX),
      SrcY(other.SrcY),
      FullW(other.FullW),
      FullH(other.FullH),
      Borrowed(other.Borrowed) {
  other.Surface = nullptr;
  other.Borrowed = 1;
}

SurfaceView& SurfaceView::operator=(SurfaceView&& other) noexcept {
  if (this != &other) {
    FreeSurface(this);
    ShallowCopy(other, this);
    Borrowed = other.Borrowed;
    other.Surface = nullptr;
    other.Borrowed = 1;
  }
  return *this;
}

SurfaceView::~SurfaceView() {
  FreeSurface(this);
}

// ---- Views and surfaces ---------------------------------------------------------------

void InitView(SurfaceView* view) {
  if (!view) return;
  view->Surface = nullptr;
  view->X = view->Y = view->W = view->H = 0;
  view->SrcX = view->SrcY = view->FullW = view->FullH = 0;
  view->Borrowed = 1;
}

void ViewOfSurface(SDL_Surface* surface, SurfaceView* view) {
  if (!view) return;
  view->Surface = surface;
  view->X = view->Y = view->SrcX = view->SrcY = 0;
  view->W = view->FullW = surface ? surface->w : 0;
  view->H = view->FullH = surface ? surface->h : 0;
}

void ResetView(SurfaceView* view) {
  if (view) ViewOfSurface(view->Surface, view);
}

void ShallowCopy(const SurfaceView& src, SurfaceView* dst) {
  if (!dst) return;
  dst->Surface = src.Surface;
  dst->X = src.X;
  dst->Y = src.Y;
  dst->W = src.W;
  dst->H = src.H;
  dst->SrcX = src.SrcX;
  dst->SrcY = src.SrcY;
  dst->FullW = src.FullW;
  dst->FullH = src.FullH;
  dst->Borrowed = 1;
}

void SharedCopy(const SurfaceView& src, SurfaceView* dst) {
  if (!dst) return;
  SDL_Surface* s = src.Surface;
  if (s) ++s->refcount;  // taken first: src may be dst itself
  FreeSurface(dst);
  ShallowCopy(src, dst);
  dst->Surface = s;
  dst->Borrowed = s ? 0 : 1;
}

Uint8 SurfaceAlpha(const SDL_Surface* surface) {
#ifdef __EMSCRIPTEN__
  return WebSurfaceAlpha(const_cast<SDL_Surface*>(surface));
#else
  return surface->format->alpha;
#endif
}

SDL_Surface* ToArgb32(SDL_Surface* surface, AlphaChannel alpha) {
  if (!surface) return nullptr;
  const bool keep = alpha == AlphaChannel::kKeep;
  SDL_PixelFormat format{};
  format.BitsPerPixel = 32;
  format.BytesPerPixel = 4;
  format.Rmask = 0x00FF0000;
  format.Gmask = 0x0000FF00;
  format.Bmask = 0x000000FF;
  format.Amask = keep ? 0xFF000000 : 0;
  format.Rshift = 16;
  format.Gshift = 8;
  format.Bshift = 0;
  format.Ashift = keep ? 24 : 0;
#ifndef __EMSCRIPTEN__
  format.alpha = 255;
#endif
  return SDL_ConvertSurface(surface, &format, SDL_SWSURFACE | (keep ? SDL_SRCALPHA : 0));
}

SDL_Surface* ToDisplayFormat(SDL_Surface* surface, AlphaChannel alpha) {
  if (!surface) return nullptr;
  if (SDL_GetVideoSurface()) {
    SDL_Surface* out =
        alpha == AlphaChannel::kKeep ? SDL_DisplayFormatAlpha(surface) : SDL_DisplayFormat(surface);
    if (out) return out;
  }
  return SDL_ConvertSurface(surface, surface->format,
                            SDL_SWSURFACE | (surface->flags & SDL_SRCALPHA));
}

void DeepCopy(const SurfaceView& src, SurfaceView* dst) {
  if (!dst) return;
  SDL_Surface* copy = nullptr;
  if (src.Surface) {
    // The conversion must not blend: copy the pixels as they are, alpha included.
    SDL_Surface* s = src.Surface;
    Uint32 savedFlags = s->flags & SDL_SRCALPHA;
    Uint8 savedAlpha = SurfaceAlpha(s);
    bool alpha = s->format->Amask != 0;
    copy = ToDisplayFormat(s, alpha ? AlphaChannel::kKeep : AlphaChannel::kDrop);
    if (copy && alpha && (savedFlags & SDL_SRCALPHA)) SDL_SetAlpha(copy, SDL_SRCALPHA, savedAlpha);
  }
  FreeSurface(dst);
  ShallowCopy(src, dst);
  dst->Surface = copy;
  dst->Borrowed = copy ? 0 : 1;
}

void CreateSurface(SurfaceView* view, int w, int h, int alpha) {
  if (!view) return;
  FreeSurface(view);
  InitView(view);
  if (w <= 0 || h <= 0 || w > kMaxSurfaceSide || h > kMaxSurfaceSide ||
      int64_t{w} * h > kMaxSurfacePixels)
    return;
  int bpp = gScreenBpp > 0 ? gScreenBpp : 32;
  SDL_Surface* raw = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, bpp, 0, 0, 0, 0);
  if (!raw) return;
  SDL_Surface* s = nullptr;
  if (SDL_GetVideoSurface()) {
    s = alpha ? SDL_DisplayFormatAlpha(raw) : SDL_DisplayFormat(raw);
  } else {
    // Without a display there is no display format; keep a 32-bit layout with alpha on top.
    s = SDL_CreateRGBSurface(SDL_SWSURFACE | (alpha ? SDL_SRCALPHA : 0), w, h, 32, 0x00FF0000,
                             0x0000FF00, 0x000000FF, alpha ? 0xFF000000 : 0);
  }
  SDL_FreeSurface(raw);
  if (!s) return;
  ViewOfSurface(s, view);
  view->Borrowed = 0;
}

void FreeSurface(SurfaceView* view) {
  if (!view) return;
  if (view->Surface && !view->Borrowed) SDL_FreeSurface(view->Surface);
  view->Surface = nullptr;
  view->Borrowed = 1;
}

namespace {

// A grey PNG with a transparent value comes from SDL_image as two bytes a pixel, grey then
// alpha, under the masks of an RGB picture whose blue lies beyond the pixel's 16 bits.
bool IsGreyAlphaPairs(const SDL_Surface* s) {
  const SDL_PixelFormat* f = s->format;
  return f->BitsPerPixel == 16 && !f->palette && f->Amask == 0 && f->Bmask > 0xFFFF;
}

SDL_Surface* NewRGBA(int w, int h) {
  return SDL_CreateRGBSurface(SDL_SWSURFACE | SDL_SRCALPHA, w, h, 32, 0x000000FF, 0x0000FF00,
                              0x00FF0000, 0xFF000000);
}

SDL_Surface* GreyAlphaToRGBA(SDL_Surface* s) {
  SDL_Surface* out = NewRGBA(s->w, s->h);
  if (!out) return nullptr;
  const int greyAt = s->format->Rshift / 8;
  const int alphaAt = s->format->Gshift / 8;
  SDL_LockSurface(s);
  for (int y = 0; y < s->h; ++y) {
    const Uint8* in = static_cast<const Uint8*>(s->pixels) + static_cast<ptrdiff_t>(y) * s->pitch;
    auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(out->pixels) +
                                          static_cast<ptrdiff_t>(y) * out->pitch);
    for (int x = 0; x < s->w; ++x, in += 2) {
      const Uint32 g = in[greyAt];
      row[x] = g | g << 8 | g << 16 | static_cast<Uint32>(in[alphaAt]) << 24;
    }
  }
  SDL_UnlockSurface(s);
  return out;
}

// Every picture ends up in the display format; one with any transparency (an alpha channel,
// a transparent palette entry or GIF colour, a grey value made transparent) gets an alpha
// channel that holds it, so that reading a pixel's alpha tells what drawing shows.
SDL_Surface* LoadedToDisplayFormat(SDL_Surface* loaded) {
  if (IsGreyAlphaPairs(loaded)) {
    SDL_Surface* rgba = GreyAlphaToRGBA(loaded);
    if (!rgba) return nullptr;
    SDL_Surface* s = ToDisplayFormat(rgba, AlphaChannel::kKeep);
    SDL_FreeSurface(rgba);
    return s;
  }
  const bool keyed = (loaded->flags & SDL_SRCCOLORKEY) != 0;
  if (!keyed || SDL_GetVideoSurface())
    return ToDisplayFormat(
        loaded, keyed || loaded->format->Amask ? AlphaChannel::kKeep : AlphaChannel::kDrop);
  // Without a display there is no display format: SDL turns the colour key into alpha when it
  // converts to a layout with an alpha channel.
  SDL_Surface* rgba = NewRGBA(1, 1);
  if (!rgba) return nullptr;
  SDL_Surface* s = SDL_ConvertSurface(loaded, rgba->format, SDL_SWSURFACE | SDL_SRCALPHA);
  SDL_FreeSurface(rgba);
  return s;
}

}  // namespace

LoadResult LoadImage(SurfaceView* view, const char* path) {
  if (!view) return LoadResult::Missing;
  FreeSurface(view);
  InitView(view);
  if (!path) return LoadResult::Missing;
  size_t size = 0;
  LoadResult read = LoadResult::Missing;
  std::unique_ptr<char[]> bytes = ReadWholeFile(path, &size, FileKind::Picture, &read);
  if (!bytes) return read;
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.get());
  // Checked bytes are decoded from memory, so the library sees exactly what was checked.
  if (const char* why = CheckImageData(data, size)) {
    Warn("LoadImage: %s: %s", path, why);
    return LoadResult::Damaged;
  }
  // SDL_image recognises most formats by their content; the extension only names the
  // formats that have no signature.
  const char* dot = std::strrchr(path, '.');
  std::string type = dot && !std::strchr(dot, '/') ? dot + 1 : "";
  SDL_Surface* loaded = IMG_LoadTyped_RW(
      SDL_RWFromConstMem(data, static_cast<int>(std::min<size_t>(size, INT_MAX))), 1, type.data());
  if (!loaded) {
    Warn("LoadImage: %s: %s", path, IMG_GetError());
    return LoadResult::Damaged;
  }
  SDL_Surface* s = LoadedToDisplayFormat(loaded);
  SDL_FreeSurface(loaded);
  if (!s) {
    Warn("LoadImage: %s: no surface for the picture", path);
    return LoadResult::Damaged;
  }
  ViewOfSurface(s, view);
  view->Borrowed = 0;
  return LoadResult::Loaded;
}

SurfaceView CopyRegion(int w, int h, SDL_Surface* surface) {
  SurfaceView out;
  CreateSurface(&out, w, h, 1);
  if (out.Surface && surface) {
    // Whatever the source does not cover stays transparent.
    SDL_FillRect(out.Surface, nullptr, 0);
    CopyBox(surface, 0, 0, out.Surface, 0, 0, w, h);
  }
  return out;
}

bool HasAlpha(const SurfaceView* view) {
  return view && view->Surface && view->Surface->format->Amask != 0;
}

void SetColorKey(SurfaceView* view, int r, int g, int b) {
  if (!view || !view->Surface) return;
  SDL_SetColorKey(view->Surface, SDL_SRCCOLORKEY,
                  SDL_MapRGB(view->Surface->format, static_cast<Uint8>(r), static_cast<Uint8>(g),
                             static_cast<Uint8>(b)));
}

void SetAlpha(SurfaceView* view, int alpha) {
  if (!view || !view->Surface ||
      SDL_SetAlpha(view->Surface, SDL_SRCALPHA, static_cast<Uint8>(Clamp255(alpha))) != 0) {
    EngineMessage("\nGraphAPI::SetAlpha error");
  }
}

SDL_Surface* Convert(const SurfaceView* view, const SurfaceView* target) {
  if (!view || !target || !view->Surface || !target->Surface) return nullptr;
  return SDL_ConvertSurface(view->Surface, target->Surface->format, target->Surface->flags);
}

namespace {

// A growing memory stream for SDL's writers, which seek back to fill in sizes.
struct MemoryOut {
  std::vector<char> Bytes;
  size_t Pos = 0;
};

// The callbacks' integer types: the browser's SDL has those of a later SDL.
#ifdef __EMSCRIPTEN__
using RwOffset = long;
using RwCount = size_t;
#else
using RwOffset = int;
using RwCount = int;
#endif

RwOffset MemorySeek(SDL_RWops* rw, RwOffset offset, int whence) {
  auto* m = static_cast<MemoryOut*>(rw->hidden.unknown.data1);
  const int64_t base = whence == RW_SEEK_SET   ? 0
                       : whence == RW_SEEK_CUR ? static_cast<int64_t>(m->Pos)
                                               : static_cast<int64_t>(m->Bytes.size());
  const int64_t to = base + offset;
  if (to < 0 || to > INT_MAX) return -1;
  m->Pos = static_cast<size_t>(to);
  return static_cast<RwOffset>(to);
}

RwCount MemoryRead(SDL_RWops*, void*, RwCount, RwCount) {
  return static_cast<RwCount>(-1);
}

RwCount MemoryWrite(SDL_RWops* rw, const void* data, RwCount size, RwCount num) {
  auto* m = static_cast<MemoryOut*>(rw->hidden.unknown.data1);
  if (size <= 0 || num <= 0) return 0;
  const size_t n = static_cast<size_t>(size) * static_cast<size_t>(num);
  if (m->Bytes.size() < m->Pos + n) m->Bytes.resize(m->Pos + n);
  std::memcpy(m->Bytes.data() + m->Pos, data, n);
  m->Pos += n;
  return num;
}

int MemoryClose(SDL_RWops* rw) {
  SDL_FreeRW(rw);
  return 0;
}

}  // namespace

bool SaveBmp(SDL_Surface* surface, const char* path) {
  if (!surface || !path) return false;
  MemoryOut out;
  SDL_RWops* rw = SDL_AllocRW();
  if (!rw) {
    Warn("SaveBmp: %s: %s", path, SDL_GetError());
    return false;
  }
  rw->seek = MemorySeek;
  rw->read = MemoryRead;
  rw->write = MemoryWrite;
  rw->close = MemoryClose;
  rw->hidden.unknown.data1 = &out;
  if (SDL_SaveBMP_RW(surface, rw, 1) != 0) {
    Warn("SaveBmp: %s: %s", path, SDL_GetError());
    return false;
  }
  if (!WriteWholeFile(path, out.Bytes.data(), out.Bytes.size())) {
    Warn("SaveBmp: cannot write %s: %s", path, std::strerror(errno));
    return false;
  }
  return true;
}

}  // namespace adv
