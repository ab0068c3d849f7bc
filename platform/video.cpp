#include "platform/video.h"

#include <SDL_image.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/files.h"
#include "core/log.h"
#include "platform/image_check.h"

namespace adv {

SDL_Surface* Screen = nullptr;
int ScreenW = 0;
int ScreenH = 0;
int ScreenBpp = 0;
SurfaceView ScreenRect;

namespace {

void (*FontCloser)() = nullptr;

void SdlPresenter(SDL_Surface* screen, int x, int y, int w, int h) {
  SDL_UpdateRect(screen, x, y, static_cast<Uint32>(w), static_cast<Uint32>(h));
}

ScreenPresenter Presenter = SdlPresenter;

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
struct Fmt {
  const SDL_PixelFormat* F;
  bool Palette;
  explicit Fmt(const SDL_PixelFormat* f) : F(f), Palette(f->palette != nullptr) {}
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

bool SameLayout(const SDL_PixelFormat* a, const SDL_PixelFormat* b) {
  return a->BytesPerPixel == b->BytesPerPixel && a->Rmask == b->Rmask && a->Gmask == b->Gmask &&
         a->Bmask == b->Bmask && a->Amask == b->Amask && !a->palette && !b->palette;
}

// Copies a w x h box between two surfaces, raw when the layouts match, colour by colour
// otherwise (a source without alpha counts as opaque). The box is cut to both surfaces.
void CopyBox(SDL_Surface* src, int sx, int sy, SDL_Surface* dst, int dx, int dy, int w, int h) {
  if (!src || !dst || !src->pixels || !dst->pixels) return;
  if (sx < 0) {
    w += sx;
    dx -= sx;
    sx = 0;
  }
  if (sy < 0) {
    h += sy;
    dy -= sy;
    sy = 0;
  }
  if (dx < 0) {
    w += dx;
    sx -= dx;
    dx = 0;
  }
  if (dy < 0) {
    h += dy;
    sy -= dy;
    dy = 0;
  }
  w = std::min({w, src->w - sx, dst->w - dx});
  h = std::min({h, src->h - sy, dst->h - dy});
  if (w <= 0 || h <= 0) return;
  SurfaceLock lock(dst, src);
  if (!lock.Ok) return;
  const int sb = src->format->BytesPerPixel;
  const int db = dst->format->BytesPerPixel;
  if (SameLayout(src->format, dst->format)) {
    for (int j = 0; j < h; ++j)
      std::memmove(PixelAddress(dst, dx, dy + j), PixelAddress(src, sx, sy + j),
                   static_cast<size_t>(w) * sb);
    return;
  }
  Fmt sf(src->format), df(dst->format);
  for (int j = 0; j < h; ++j) {
    const Uint8* s = PixelAddress(src, sx, sy + j);
    Uint8* d = PixelAddress(dst, dx, dy + j);
    for (int i = 0; i < w; ++i, s += sb, d += db) {
      Uint8 r, g, b, a;
      sf.Split(LoadRaw(s, sb), &r, &g, &b, &a);
      StoreRaw(d, db, df.Make(r, g, b, a));
    }
  }
}

// The overlap of two placed rectangles, with the pixel origins in both surfaces: the source
// is read at its SrcX/SrcY, the destination relative to its X/Y. Cut to both surfaces so no
// caller can step outside them.
struct Overlap {
  int W = 0, H = 0;
  int SrcX = 0, SrcY = 0;  // in the source surface
  int DstX = 0, DstY = 0;  // in the destination surface
};

bool OverlapOf(const SurfaceView& dst, const SurfaceView& src, Overlap* o) {
  if (!dst.Surface || !src.Surface || !dst.Surface->pixels || !src.Surface->pixels) return false;
  SurfaceView clip;
  clip.X = dst.X;
  clip.Y = dst.Y;
  clip.W = static_cast<int>(std::clamp<int64_t>(int64_t{dst.X} + dst.W, INT32_MIN, INT32_MAX));
  clip.H = static_cast<int>(std::clamp<int64_t>(int64_t{dst.Y} + dst.H, INT32_MIN, INT32_MAX));
  SurfaceView cut;
  ShallowCopy(src, &cut);
  if (!Intersect(src, clip, &cut)) return false;
  int sx = cut.SrcX, sy = cut.SrcY;
  int dx = cut.X - dst.X, dy = cut.Y - dst.Y;
  int w = cut.W, h = cut.H;
  // Cut to the source surface.
  if (sx < 0) {
    w += sx;
    dx -= sx;
    sx = 0;
  }
  if (sy < 0) {
    h += sy;
    dy -= sy;
    sy = 0;
  }
  if (dx < 0) {
    w += dx;
    sx -= dx;
    dx = 0;
  }
  if (dy < 0) {
    h += dy;
    sy -= dy;
    dy = 0;
  }
  w = std::min({w, src.Surface->w - sx, dst.Surface->w - dx});
  h = std::min({h, src.Surface->h - sy, dst.Surface->h - dy});
  if (w <= 0 || h <= 0) return false;
  o->W = w;
  o->H = h;
  o->SrcX = sx;
  o->SrcY = sy;
  o->DstX = dx;
  o->DstY = dy;
  return true;
}

// The part of a view's W x H pixels (from SrcX/SrcY) that lies inside its surface.
bool OwnBox(const SurfaceView& v, int* x, int* y, int* w, int* h) {
  if (!v.Surface || !v.Surface->pixels) return false;
  int64_t x1 = std::max<int64_t>(v.SrcX, 0), y1 = std::max<int64_t>(v.SrcY, 0);
  int64_t x2 = std::min<int64_t>(int64_t{v.SrcX} + v.W, v.Surface->w);
  int64_t y2 = std::min<int64_t>(int64_t{v.SrcY} + v.H, v.Surface->h);
  if (x2 <= x1 || y2 <= y1) return false;
  *x = static_cast<int>(x1);
  *y = static_cast<int>(y1);
  *w = static_cast<int>(x2 - x1);
  *h = static_cast<int>(y2 - y1);
  return true;
}

}  // namespace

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

// ---- Display lifecycle ----------------------------------------------------------------

int InitVideo(int width, int height, int bpp, int fullscreen, int desktopDepth) {
  ScreenW = width;
  ScreenH = height;
  ScreenBpp = bpp;
  Uint32 flags = 0;
  if (Mix_OpenAudio(44100, AUDIO_S16LSB, 2, kAudioChunkSamples) < 0) {
    EngineMessage("Unable to open audio!\n");
  } else {
    Mix_AllocateChannels(64);
  }
  if (TTF_Init() < 0) FatalError(2, "TTF_Init: %s\n", SDL_GetError());
  if (desktopDepth != 0) {
    const SDL_VideoInfo* info = SDL_GetVideoInfo();
    if (info && info->vfmt) ScreenBpp = info->vfmt->BitsPerPixel;
  }
  if (fullscreen == 1) flags |= SDL_FULLSCREEN;
  // SDL 1.2 keeps the pitch in 16 bits and overflows on wider modes; a screen is held to the
  // sizes a surface may have.
  if (ScreenW <= 0 || ScreenH <= 0 || ScreenW > kMaxSurfaceSide || ScreenH > kMaxSurfaceSide ||
      int64_t{ScreenW} * ScreenH > kMaxSurfacePixels)
    FatalError(1, "unable to set video mode: %dx%d (sides must be 1 to %d, at most %lld pixels)\n",
               ScreenW, ScreenH, kMaxSurfaceSide, static_cast<long long>(kMaxSurfacePixels));
  Screen = SDL_SetVideoMode(ScreenW, ScreenH, ScreenBpp, flags);
  if (!Screen) FatalError(1, "unable to set video mode: %s\n", SDL_GetError());
  InitView(&ScreenRect);
  ScreenRect.X = 0;
  ScreenRect.Y = 0;
  ScreenRect.W = ScreenW;
  ScreenRect.H = ScreenH;
  return 0;
}

void SetFontCloser(void (*closer)()) {
  FontCloser = closer;
}

void Shutdown() {
  Mix_CloseAudio();
  if (FontCloser) FontCloser();
  TTF_Quit();
  SDL_Quit();
  Screen = nullptr;
}

void SetScreenPresenter(ScreenPresenter presenter) {
  Presenter = presenter ? presenter : SdlPresenter;
}

void UpdateScreen() {
  if (Screen) Presenter(Screen, 0, 0, 0, 0);
}

void UpdateRect(const SurfaceView& view) {
  if (!Screen) return;
  // SDL 1.2 takes 16-bit rectangles and misbehaves on ones that leave the screen.
  int64_t x1 = std::max<int64_t>(view.X, 0), y1 = std::max<int64_t>(view.Y, 0);
  int64_t x2 = std::min<int64_t>(int64_t{view.X} + view.W, Screen->w);
  int64_t y2 = std::min<int64_t>(int64_t{view.Y} + view.H, Screen->h);
  if (x2 <= x1 || y2 <= y1) return;
  Presenter(Screen, static_cast<int>(x1), static_cast<int>(y1), static_cast<int>(x2 - x1),
            static_cast<int>(y2 - y1));
}

void Flip() {
  if (Screen) SDL_Flip(Screen);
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

SDL_Surface* ToDisplayFormat(SDL_Surface* surface, bool alpha) {
  if (!surface) return nullptr;
  if (SDL_GetVideoSurface()) {
    SDL_Surface* out = alpha ? SDL_DisplayFormatAlpha(surface) : SDL_DisplayFormat(surface);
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
    Uint8 savedAlpha = s->format->alpha;
    bool alpha = s->format->Amask != 0;
    copy = ToDisplayFormat(s, alpha);
    if (copy && alpha && (savedFlags & SDL_SRCALPHA)) SDL_SetAlpha(copy, SDL_SRCALPHA, savedAlpha);
  }
  FreeSurface(dst);
  dst->X = src.X;
  dst->Y = src.Y;
  dst->W = src.W;
  dst->H = src.H;
  dst->SrcX = src.SrcX;
  dst->SrcY = src.SrcY;
  dst->FullW = src.FullW;
  dst->FullH = src.FullH;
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
  int bpp = ScreenBpp > 0 ? ScreenBpp : 32;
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

ImageLoad LoadImage(SurfaceView* view, const char* path) {
  if (!view) return ImageLoad::kMissing;
  FreeSurface(view);
  InitView(view);
  if (!path) return ImageLoad::kMissing;
  size_t size = 0;
  std::unique_ptr<char[]> bytes = ReadWholeFile(path, &size);
  if (!bytes) return ImageLoad::kMissing;
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.get());
  // Checked bytes are decoded from memory, so the library sees exactly what was checked.
  if (const char* why = CheckImageData(data, size)) {
    EngineMessage("\nLoadImage: %s: %s", path, why);
    return ImageLoad::kDamaged;
  }
  // SDL_image recognises most formats by their content; the extension only names the
  // formats that have no signature.
  const char* dot = std::strrchr(path, '.');
  std::string type = dot && !std::strchr(dot, '/') ? dot + 1 : "";
  SDL_Surface* loaded = IMG_LoadTyped_RW(
      SDL_RWFromConstMem(data, static_cast<int>(std::min<size_t>(size, INT_MAX))), 1, type.data());
  if (!loaded) {
    EngineMessage("\nLoadImage: %s: %s", path, IMG_GetError());
    return ImageLoad::kDamaged;
  }
  SDL_Surface* s = ToDisplayFormat(loaded, loaded->format->Amask != 0);
  SDL_FreeSurface(loaded);
  if (!s) {
    EngineMessage("\nLoadImage: %s: no surface for the picture", path);
    return ImageLoad::kDamaged;
  }
  ViewOfSurface(s, view);
  view->Borrowed = 0;
  return ImageLoad::kLoaded;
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

// ---- Pixel access ---------------------------------------------------------------------

bool LockSurface(SDL_Surface* surface) {
  if (!surface || !SDL_MUSTLOCK(surface)) return true;
  if (SDL_LockSurface(surface) < 0) {
    EngineError("Can't lock screen: %s\n", SDL_GetError());
    return false;
  }
  return true;
}

void UnlockSurface(SDL_Surface* surface) {
  if (surface && SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
}

bool Lock(const SurfaceView* view) {
  return view ? LockSurface(view->Surface) : true;
}

void Unlock(const SurfaceView* view) {
  if (view) UnlockSurface(view->Surface);
}

Uint32 ReadPixel(SDL_Surface* surface, int x, int y) {
  if (!InSurface(surface, x, y)) return 0;
  return LoadRaw(PixelAddress(surface, x, y), surface->format->BytesPerPixel);
}

void WritePixel(SDL_Surface* surface, int x, int y, Uint32 value) {
  if (!InSurface(surface, x, y)) return;
  StoreRaw(PixelAddress(surface, x, y), surface->format->BytesPerPixel, value);
}

Uint32 GetPixelIn(const SurfaceView* view, int x, int y) {
  if (!view || !view->Surface) return 0;
  SDL_Surface* s = view->Surface;
  if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) < 0) {
    EngineMessage("\nnie udalo sie lock surface %s", SDL_GetError());
    return 0;
  }
  Uint32 v = ReadPixel(s, x - view->X, y - view->Y);
  UnlockSurface(s);
  return v;
}

void PutPixel(SurfaceView* view, int x, int y, Uint32 value) {
  if (!view || !view->Surface || !LockSurface(view->Surface)) return;
  WritePixel(view->Surface, x, y, value);
  UnlockSurface(view->Surface);
}

void SplitPixel(const SDL_PixelFormat* format, Uint32 pixel, Uint8* r, Uint8* g, Uint8* b,
                Uint8* a) {
  Fmt(format).Split(pixel, r, g, b, a);
}

Uint32 MakePixel(const SDL_PixelFormat* format, int r, int g, int b, int a) {
  return Fmt(format).Make(Clamp255(r), Clamp255(g), Clamp255(b), Clamp255(a));
}

Uint8 AlphaOf(const SDL_PixelFormat* format, Uint32 pixel) {
  return Fmt(format).Alpha(pixel);
}

void PutRGBA(SurfaceView* view, int x, int y, int r, int g, int b, int a) {
  if (!view || !view->Surface) return;
  PutPixel(view, x, y, MakePixel(view->Surface->format, r, g, b, a));
}

void PutRGB(SurfaceView* view, int x, int y, int r, int g, int b) {
  if (!view || !view->Surface) return;
  PutPixel(view, x, y,
           SDL_MapRGB(view->Surface->format, static_cast<Uint8>(Clamp255(r)),
                      static_cast<Uint8>(Clamp255(g)), static_cast<Uint8>(Clamp255(b))));
}

void FillRGBA(SurfaceView* view, int r, int g, int b, int a) {
  if (!view || !view->Surface) return;
  SDL_FillRect(view->Surface, nullptr, MakePixel(view->Surface->format, r, g, b, a));
}

bool Equal(const SurfaceView* a, const SurfaceView* b) {
  if (!a || !b || !a->Surface || !b->Surface) return false;
  if (a->W != b->W || a->H != b->H) return false;
  SurfaceLock lock(a->Surface, b->Surface);
  if (!lock.Ok) return false;
  for (int y = 0; y < a->H; ++y)
    for (int x = 0; x < a->W; ++x)
      if (ReadPixel(a->Surface, x, y) != ReadPixel(b->Surface, x, y)) return false;
  return true;
}

bool Intersect(const SurfaceView& view, const SurfaceView& clip, SurfaceView* out) {
  if (!out) return false;
  const int64_t x = view.X, y = view.Y, w = view.W, h = view.H;
  const int64_t x1 = clip.X, y1 = clip.Y, x2 = clip.W, y2 = clip.H;
  if (x + w <= x1 || y + h <= y1 || x >= x2 || y >= y2) {
    out->W = 0;
    return false;
  }
  const int64_t left = std::max<int64_t>(0, x1 - x), top = std::max<int64_t>(0, y1 - y);
  const int64_t ow = std::min(x + w, x2) - std::max(x, x1);
  const int64_t oh = std::min(y + h, y2) - std::max(y, y1);
  const int srcX = static_cast<int>(std::clamp<int64_t>(view.SrcX + left, INT32_MIN, INT32_MAX));
  const int srcY = static_cast<int>(std::clamp<int64_t>(view.SrcY + top, INT32_MIN, INT32_MAX));
  SDL_Surface* surface = view.Surface;
  if (ow <= 0) {
    out->W = 0;
    return false;
  }
  if (oh <= 0) {
    out->H = 0;
    return false;
  }
  out->SrcX = srcX;
  out->SrcY = srcY;
  out->W = static_cast<int>(ow);
  out->H = static_cast<int>(oh);
  out->X = static_cast<int>(std::max(x, x1));
  out->Y = static_cast<int>(std::max(y, y1));
  out->Surface = surface;
  return true;
}

// ---- Drawing --------------------------------------------------------------------------

void BlitToScreen(const SurfaceView& view) {
  if (!view.Surface || !Screen || view.W <= 0 || view.H <= 0) return;
  // Clip in 64-bit first: SDL_Rect is 16-bit and would wrap far-off views onto the screen.
  int64_t sx = view.SrcX, sy = view.SrcY, dx = view.X, dy = view.Y, w = view.W, h = view.H;
  if (sx < 0) {
    w += sx;
    dx -= sx;
    sx = 0;
  }
  if (sy < 0) {
    h += sy;
    dy -= sy;
    sy = 0;
  }
  if (dx < 0) {
    w += dx;
    sx -= dx;
    dx = 0;
  }
  if (dy < 0) {
    h += dy;
    sy -= dy;
    dy = 0;
  }
  w = std::min({w, int64_t{view.Surface->w} - sx, int64_t{Screen->w} - dx});
  h = std::min({h, int64_t{view.Surface->h} - sy, int64_t{Screen->h} - dy});
  if (w <= 0 || h <= 0) return;
  SDL_Rect src{static_cast<Sint16>(sx), static_cast<Sint16>(sy), static_cast<Uint16>(w),
               static_cast<Uint16>(h)};
  SDL_Rect dst{static_cast<Sint16>(dx), static_cast<Sint16>(dy), 0, 0};
  SDL_UpperBlit(view.Surface, &src, Screen, &dst);
}

void BlitAlpha(const SurfaceView& dst, const SurfaceView& src, int alpha) {
  Overlap o;
  if (!OverlapOf(dst, src, &o)) return;
  alpha = Clamp255(alpha);
  SDL_Surface* ds = dst.Surface;
  SDL_Surface* ss = src.Surface;
  SurfaceLock lock(ds, ss);
  if (!lock.Ok) return;
  Fmt df(ds->format), sf(ss->format);
  const int db = ds->format->BytesPerPixel, sb = ss->format->BytesPerPixel;
  const bool dstAlpha = ds->format->Amask != 0;
  for (int j = 0; j < o.H; ++j) {
    const Uint8* sp = PixelAddress(ss, o.SrcX, o.SrcY + j);
    Uint8* dp = PixelAddress(ds, o.DstX, o.DstY + j);
    for (int i = 0; i < o.W; ++i, sp += sb, dp += db) {
      Uint8 sr, sg, sbl, sa;
      sf.Split(LoadRaw(sp, sb), &sr, &sg, &sbl, &sa);
      if (dstAlpha) {
        if (sa == 0) continue;
        Uint8 dr, dg, dbl, da;
        df.Split(LoadRaw(dp, db), &dr, &dg, &dbl, &da);
        const int b = alpha * sa / 255;
        const int e = (255 - b) * da / 255;
        const int l = e + b;
        if (l == 0) continue;
        StoreRaw(dp, db,
                 df.Make((e * dr + b * sr) / l, (e * dg + b * sg) / l, (e * dbl + b * sbl) / l, l));
      } else {
        Uint8 dr, dg, dbl, da;
        df.Split(LoadRaw(dp, db), &dr, &dg, &dbl, &da);
        const int b = alpha * sa / 255;
        StoreRaw(dp, db,
                 df.Make(((255 - b) * dr + b * sr) / 255, ((255 - b) * dg + b * sg) / 255,
                         ((255 - b) * dbl + b * sbl) / 255, da));
      }
    }
  }
}

void AlphaOver(const SurfaceView& dst, const SurfaceView& src) {
  Overlap o;
  if (!OverlapOf(dst, src, &o)) return;
  SDL_Surface* ds = dst.Surface;
  SDL_Surface* ss = src.Surface;
  SurfaceLock lock(ds, ss);
  if (!lock.Ok) return;
  Fmt df(ds->format), sf(ss->format);
  const int db = ds->format->BytesPerPixel, sb = ss->format->BytesPerPixel;
  for (int j = 0; j < o.H; ++j) {
    const Uint8* sp = PixelAddress(ss, o.SrcX, o.SrcY + j);
    Uint8* dp = PixelAddress(ds, o.DstX, o.DstY + j);
    for (int i = 0; i < o.W; ++i, sp += sb, dp += db) {
      Uint8 sr, sg, sbl, a;
      sf.Split(LoadRaw(sp, sb), &sr, &sg, &sbl, &a);
      if (a == 0) continue;
      Uint8 dr, dg, dbl, da;
      df.Split(LoadRaw(dp, db), &dr, &dg, &dbl, &da);
      if (da == 0) continue;
      StoreRaw(dp, db,
               df.Make((a * sr + (255 - a) * dr) / 255, (a * sg + (255 - a) * dg) / 255,
                       (a * sbl + (255 - a) * dbl) / 255, da));
    }
  }
}

void Mask(SurfaceView* dst, const SurfaceView& mask) {
  if (!dst || !dst->Surface || !dst->Surface->pixels) return;
  SurfaceView probe;
  ShallowCopy(mask, &probe);
  SurfaceView clip;
  clip.X = dst->X;
  clip.Y = dst->Y;
  clip.W = static_cast<int>(std::clamp<int64_t>(int64_t{dst->X} + dst->W, INT32_MIN, INT32_MAX));
  clip.H = static_cast<int>(std::clamp<int64_t>(int64_t{dst->Y} + dst->H, INT32_MIN, INT32_MAX));
  if (!Intersect(mask, clip, &probe)) {
    dst->W = 0;
    return;
  }
  SDL_Surface* ds = dst->Surface;
  SDL_Surface* ms = mask.Surface;
  SurfaceLock lock(ds, ms);
  if (!lock.Ok) return;
  const int w = std::min(dst->W, ds->w), h = std::min(dst->H, ds->h);
  const int db = ds->format->BytesPerPixel;
  const int64_t mx1 = mask.X, my1 = mask.Y;
  const int64_t mx2 = mx1 + mask.W, my2 = my1 + mask.H;
  for (int j = 0; j < h; ++j) {
    Uint8* dp = PixelAddress(ds, 0, j);
    const int64_t sy = int64_t{dst->Y} + j;
    for (int i = 0; i < w; ++i, dp += db) {
      const int64_t sx = int64_t{dst->X} + i;
      bool keep = sx >= mx1 && sx < mx2 && sy >= my1 && sy < my2;
      if (keep) {
        const int64_t px = mask.SrcX + (sx - mx1), py = mask.SrcY + (sy - my1);
        keep = ms && px >= 0 && py >= 0 && px < ms->w && py < ms->h &&
               AlphaOf(ms->format, ReadPixel(ms, static_cast<int>(px), static_cast<int>(py))) != 0;
      }
      if (!keep) StoreRaw(dp, db, 0);
    }
  }
}

void Erase(const SurfaceView& dst, const SurfaceView& src) {
  Overlap o;
  if (!OverlapOf(dst, src, &o)) return;
  SDL_Surface* ds = dst.Surface;
  SDL_Surface* ss = src.Surface;
  if (ds->format->Amask == 0) {
    SDL_Rect r{static_cast<Sint16>(o.DstX), static_cast<Sint16>(o.DstY), static_cast<Uint16>(o.W),
               static_cast<Uint16>(o.H)};
    SDL_FillRect(ds, &r, SDL_MapRGB(ds->format, 0, 0, 0));
    return;
  }
  SurfaceLock lock(ds, ss);
  if (!lock.Ok) return;
  Fmt sf(ss->format);
  const int db = ds->format->BytesPerPixel, sb = ss->format->BytesPerPixel;
  const Uint32 clear = Fmt(ds->format).Make(0, 0, 0, 0);
  for (int j = 0; j < o.H; ++j) {
    const Uint8* sp = PixelAddress(ss, o.SrcX, o.SrcY + j);
    Uint8* dp = PixelAddress(ds, o.DstX, o.DstY + j);
    for (int i = 0; i < o.W; ++i, sp += sb, dp += db)
      if (sf.Alpha(LoadRaw(sp, sb)) != 0) StoreRaw(dp, db, clear);
  }
}

void BlendToScreen(SurfaceView* view, int alpha) {
  if (!view || !view->Surface || !Screen) return;
  if (!Intersect(*view, ScreenRect, view)) return;
  SurfaceView screenView;
  ViewOfSurface(Screen, &screenView);
  Overlap o;
  if (!OverlapOf(screenView, *view, &o)) return;
  alpha = Clamp255(alpha);
  SDL_Surface* ss = view->Surface;
  SurfaceLock lock(Screen, ss);
  if (!lock.Ok) return;
  Fmt df(Screen->format), sf(ss->format);
  const int db = Screen->format->BytesPerPixel, sb = ss->format->BytesPerPixel;
  for (int j = 0; j < o.H; ++j) {
    const Uint8* sp = PixelAddress(ss, o.SrcX, o.SrcY + j);
    Uint8* dp = PixelAddress(Screen, o.DstX, o.DstY + j);
    for (int i = 0; i < o.W; ++i, sp += sb, dp += db) {
      Uint8 sr, sg, sbl, sa, dr, dg, dbl, da;
      sf.Split(LoadRaw(sp, sb), &sr, &sg, &sbl, &sa);
      const int op = alpha * sa / 255;
      if (op == 0) continue;
      df.Split(LoadRaw(dp, db), &dr, &dg, &dbl, &da);
      StoreRaw(dp, db,
               df.Make(((255 - op) * dr + op * sr) / 255, ((255 - op) * dg + op * sg) / 255,
                       ((255 - op) * dbl + op * sbl) / 255, da));
    }
  }
}

void Paint(SurfaceView* view, int r, int g, int b, int a, int mode) {
  if (!view || (mode != 0 && mode != 1)) return;
  int x0, y0, w, h;
  if (!OwnBox(*view, &x0, &y0, &w, &h)) return;
  SDL_Surface* s = view->Surface;
  SurfaceLock lock(s);
  if (!lock.Ok) return;
  r = Clamp255(r);
  g = Clamp255(g);
  b = Clamp255(b);
  a = Clamp255(a);
  Fmt f(s->format);
  const int bp = s->format->BytesPerPixel;
  const Uint32 replace = f.Make(r, g, b, a);
  for (int j = 0; j < h; ++j) {
    Uint8* p = PixelAddress(s, x0, y0 + j);
    for (int i = 0; i < w; ++i, p += bp) {
      Uint8 pr, pg, pb, pa;
      f.Split(LoadRaw(p, bp), &pr, &pg, &pb, &pa);
      if (pa == 0) continue;
      if (mode == 0)
        StoreRaw(p, bp, replace);
      else
        StoreRaw(p, bp, f.Make(r * pr / 255, g * pg / 255, b * pb / 255, a * pa / 255));
    }
  }
}

void Threshold(SurfaceView* view, int level) {
  if (!view) return;
  int x0, y0, w, h;
  if (!OwnBox(*view, &x0, &y0, &w, &h)) return;
  SDL_Surface* s = view->Surface;
  SurfaceLock lock(s);
  if (!lock.Ok) return;
  Fmt f(s->format);
  const int bp = s->format->BytesPerPixel;
  for (int j = 0; j < h; ++j) {
    Uint8* p = PixelAddress(s, x0, y0 + j);
    for (int i = 0; i < w; ++i, p += bp) {
      Uint8 pr, pg, pb, pa;
      f.Split(LoadRaw(p, bp), &pr, &pg, &pb, &pa);
      if (pa == 0) continue;
      // Integer weights: the same truncated gray as 0.30/0.59/0.11 without rounding drift.
      const int gray = (30 * pr + 59 * pg + 11 * pb) / 100;
      const int v = level < gray ? 255 : 0;
      StoreRaw(p, bp, f.Make(v, v, v, pa));
    }
  }
}

void Mirror(SurfaceView* view, int horizontal, int vertical) {
  if (!view) return;
  int x0, y0, w, h;
  if (!OwnBox(*view, &x0, &y0, &w, &h)) return;
  SDL_Surface* s = view->Surface;
  SurfaceLock lock(s);
  if (!lock.Ok) return;
  const int bp = s->format->BytesPerPixel;
  if (horizontal) {
    for (int j = 0; j < h; ++j) {
      Uint8* row = PixelAddress(s, x0, y0 + j);
      for (int i = 0; i < w / 2; ++i) {
        Uint8* l = row + static_cast<ptrdiff_t>(i) * bp;
        Uint8* r = row + static_cast<ptrdiff_t>(w - 1 - i) * bp;
        Uint32 lv = LoadRaw(l, bp), rv = LoadRaw(r, bp);
        StoreRaw(l, bp, rv);
        StoreRaw(r, bp, lv);
      }
    }
  }
  if (vertical) {
    const size_t bytes = static_cast<size_t>(w) * bp;
    for (int j = 0; j < h / 2; ++j)
      std::swap_ranges(PixelAddress(s, x0, y0 + j), PixelAddress(s, x0, y0 + j) + bytes,
                       PixelAddress(s, x0, y0 + h - 1 - j));
  }
}

void CutAlpha(SurfaceView* view) {
  if (!view) {
    EngineMessage("\nCutAlpha img=NULL");
    return;
  }
  if (!view->Surface) {
    EngineMessage("\nCuthAlpha img->img=NULL");
    return;
  }
  SDL_Surface* s = view->Surface;
  const int W = std::max(0, view->W), H = std::max(0, view->H);
  int x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  {
    SurfaceLock lock(s);
    if (!lock.Ok) return;
    Fmt f(s->format);
    // Pixels are read as GetPixelIn reads them: the view's W x H from the surface origin.
    auto opaque = [&](int x, int y) { return f.Alpha(ReadPixel(s, x, y)) != 0; };
    auto columnUsed = [&](int x) {
      for (int y = 0; y < H; ++y)
        if (opaque(x, y)) return true;
      return false;
    };
    auto rowUsed = [&](int y) {
      for (int x = 0; x < W; ++x)
        if (opaque(x, y)) return true;
      return false;
    };
    while (x1 < W && !columnUsed(x1)) ++x1;
    int right = 0;
    while (right < W && !columnUsed(W - 1 - right)) ++right;
    x2 = W - right;
    while (y1 < H && !rowUsed(y1)) ++y1;
    int bottom = 0;
    while (bottom < H && !rowUsed(H - 1 - bottom)) ++bottom;
    y2 = H - bottom;
  }
  if (x2 - x1 <= 0 || y2 - y1 <= 0) {
    EngineMessage("\npusty surface CuthAlpha! x1: %d x2: %d y1: %d y2: %d", x1, x2, y1, y2);
    return;
  }
  SurfaceView cut;
  CreateSurface(&cut, x2 - x1, y2 - y1, s->format->Amask != 0);
  if (!cut.Surface) return;
  CopyBox(s, x1, y1, cut.Surface, 0, 0, x2 - x1, y2 - y1);
  FreeSurface(view);
  ViewOfSurface(cut.Surface, view);
  // The view now holds the only reference to the new pixels, so it owns them even when it
  // borrowed the old ones.
  view->Borrowed = 0;
  cut.Surface = nullptr;
  view->X = x1;
  view->Y = y1;
}

namespace {

// A growing memory stream for SDL's writers, which seek back to fill in sizes.
struct MemoryOut {
  std::vector<char> Bytes;
  size_t Pos = 0;
};

int MemorySeek(SDL_RWops* rw, int offset, int whence) {
  auto* m = static_cast<MemoryOut*>(rw->hidden.unknown.data1);
  const int64_t base = whence == RW_SEEK_SET   ? 0
                       : whence == RW_SEEK_CUR ? static_cast<int64_t>(m->Pos)
                                               : static_cast<int64_t>(m->Bytes.size());
  const int64_t to = base + offset;
  if (to < 0 || to > INT_MAX) return -1;
  m->Pos = static_cast<size_t>(to);
  return static_cast<int>(to);
}

int MemoryRead(SDL_RWops*, void*, int, int) {
  return -1;
}

int MemoryWrite(SDL_RWops* rw, const void* data, int size, int num) {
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
    EngineMessage("\nSaveBmp: %s: %s", path, SDL_GetError());
    return false;
  }
  rw->seek = MemorySeek;
  rw->read = MemoryRead;
  rw->write = MemoryWrite;
  rw->close = MemoryClose;
  rw->hidden.unknown.data1 = &out;
  if (SDL_SaveBMP_RW(surface, rw, 1) != 0) {
    EngineMessage("\nSaveBmp: %s: %s", path, SDL_GetError());
    return false;
  }
  if (!WriteWholeFile(path, out.Bytes.data(), out.Bytes.size())) {
    EngineMessage("\nSaveBmp: cannot write %s: %s", path, std::strerror(errno));
    return false;
  }
  return true;
}

}  // namespace adv
