// Pixel operations: locking, reading and writing single pixels, and the drawing operations
// over placed views (blits with alpha, masks, paint, threshold, mirror, crop to alpha).
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>

#include "core/log.h"
#include "platform/pixel_helpers.h"
#include "platform/video.h"

namespace adv {

namespace pixel {

// Copies a w x h box between two surfaces, raw when the layouts match, colour by colour
// otherwise (a source without alpha counts as opaque). The box is cut to both surfaces.
void CopyBox(SDL_Surface* src, int sx, int sy, SDL_Surface* dst, int dx, int dy, int w, int h) {
  if (!src || !dst || !src->pixels || !dst->pixels) return;
  // A negative offset shrinks the box and moves the other side by the same amount, so pixels stay
  // paired; e.g. sx=-3, w=10, dx=5 becomes sx=0, w=7, dx=8.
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
  // After the left and top cuts, the right and bottom edges are cut against both surfaces at once.
  w = std::min({w, src->w - sx, dst->w - dx});
  h = std::min({h, src->h - sy, dst->h - dy});
  if (w <= 0 || h <= 0) return;
  // SurfaceLock skips a second lock when src and dst are the same surface; Ok false means nothing
  // is copied.
  SurfaceLock lock(dst, src);
  if (!lock.Ok) return;
  const int sb = src->format->BytesPerPixel;
  const int db = dst->format->BytesPerPixel;
  // Raw row copies need equal bytes per pixel, equal masks and no palette; memmove allows one
  // surface with overlapping rows.
  if (SameLayout(src->format, dst->format)) {
    for (int j = 0; j < h; ++j)
      std::memmove(PixelAddress(dst, dx, dy + j), PixelAddress(src, sx, sy + j),
                   static_cast<size_t>(w) * sb);
    return;
  }
  // Each pixel is split to RGBA in the source format and rebuilt in the destination's; Make masks
  // alpha with Amask, so a destination without alpha drops it.
  DecodedFormat sf(src->format), df(dst->format);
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

}  // namespace pixel

using namespace pixel;

namespace {

// The overlap of two placed rectangles, with the pixel origins in both surfaces: the source
// is read at its SrcX/SrcY, the destination relative to its X/Y. Cut to both surfaces so no
// caller can step outside them.
struct Overlap {
  int W = 0, H = 0;
  int SrcX = 0, SrcY = 0;  // in the source surface
  int DstX = 0, DstY = 0;  // in the destination surface
};

// clip carries dst's left and top in X/Y and its right and bottom edges in W/H, the form Intersect
// takes. Intersect trims src to that rectangle and advances SrcX/SrcY by what it cut; the offsets
// into dst are the cut position minus dst.X/Y. Example: dst at X=10, src at X=4 with SrcX=0 and
// W=20 gives cut X=10, SrcX=6, DstX=0.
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
  // *o is written only when a non-empty box is left.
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
  // Placement X/Y is ignored: only SrcX/SrcY and W/H are checked against the surface size, in
  // 64-bit so SrcX + W cannot wrap.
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

// ---- Pixel access ---------------------------------------------------------------------

bool LockSurface(SDL_Surface* surface) {
  // A null surface, or one that needs no lock, counts as locked, so callers can lock without
  // testing; UnlockSurface makes the same test.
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
  // ReadPixel and WritePixel do not lock; out-of-range coordinates read as 0 and writes to them
  // are dropped.
  if (!InSurface(surface, x, y)) return 0;
  return LoadRaw(PixelAddress(surface, x, y), surface->format->BytesPerPixel);
}

void WritePixel(SDL_Surface* surface, int x, int y, Uint32 value) {
  if (!InSurface(surface, x, y)) return;
  StoreRaw(PixelAddress(surface, x, y), surface->format->BytesPerPixel, value);
}

// x and y are placed coordinates here: the view's X/Y are subtracted before reading, while
// PutPixel writes surface coordinates as given.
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
  DecodedFormat(format).Split(pixel, r, g, b, a);
}

Uint32 MakePixel(const SDL_PixelFormat* format, int r, int g, int b, int a) {
  // Channels are clamped first, so (300, -5, 0, 255) packs as 255, 0, 0, 255.
  return DecodedFormat(format).Make(Clamp255(r), Clamp255(g), Clamp255(b), Clamp255(a));
}

Uint8 AlphaOf(const SDL_PixelFormat* format, Uint32 pixel) {
  return DecodedFormat(format).Alpha(pixel);
}

void PutRGBA(SurfaceView* view, int x, int y, int r, int g, int b, int a) {
  if (!view || !view->Surface) return;
  PutPixel(view, x, y, MakePixel(view->Surface->format, r, g, b, a));
}

// SDL_MapRGB yields an opaque pixel on a surface with an alpha channel.
void PutRGB(SurfaceView* view, int x, int y, int r, int g, int b) {
  if (!view || !view->Surface) return;
  PutPixel(view, x, y,
           SDL_MapRGB(view->Surface->format, static_cast<Uint8>(Clamp255(r)),
                      static_cast<Uint8>(Clamp255(g)), static_cast<Uint8>(Clamp255(b))));
}

// Fills the whole surface, whatever the view's rectangle.
void FillRGBA(SurfaceView* view, int r, int g, int b, int a) {
  if (!view || !view->Surface) return;
  SDL_FillRect(view->Surface, nullptr, MakePixel(view->Surface->format, r, g, b, a));
}

// Compares raw pixels of the first W x H from each surface's origin, ignoring X/Y and SrcX/SrcY.
// Positions outside both surfaces read as 0 and count as equal.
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

// clip holds its right and bottom edges in W/H, not a size. out may be view itself, as
// BlendToScreen passes it: every input is read into locals before out is written. With no overlap
// only out's W or H is zeroed.
bool Intersect(const SurfaceView& view, const SurfaceView& clip, SurfaceView* out) {
  if (!out) return false;
  const int64_t x = view.X, y = view.Y, w = view.W, h = view.H;
  const int64_t x1 = clip.X, y1 = clip.Y, x2 = clip.W, y2 = clip.H;
  if (x + w <= x1 || y + h <= y1 || x >= x2 || y >= y2) {
    out->W = 0;
    return false;
  }
  const int64_t left = std::max<int64_t>(0, x1 - x), top = std::max<int64_t>(0, y1 - y);
  // Example: view X=5, W=10 against clip X=0 with right edge 8 gives ow = min(15,8) - max(5,0) =
  // 3, left = 0, so SrcX stays and out X=5.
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
  if (!view.Surface || !gScreen || view.W <= 0 || view.H <= 0) return;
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
  w = std::min({w, int64_t{view.Surface->w} - sx, int64_t{gScreen->w} - dx});
  h = std::min({h, int64_t{view.Surface->h} - sy, int64_t{gScreen->h} - dy});
  if (w <= 0 || h <= 0) return;
  SDL_Rect src{static_cast<Sint16>(sx), static_cast<Sint16>(sy), static_cast<Uint16>(w),
               static_cast<Uint16>(h)};
  SDL_Rect dst{static_cast<Sint16>(dx), static_cast<Sint16>(dy), 0, 0};
  SDL_UpperBlit(view.Surface, &src, gScreen, &dst);
}

// alpha scales the source's own alpha into b = alpha*sa/255. With destination alpha it lays source
// over destination: e = (255-b)*da/255 is what still shows of the destination, l = e+b the new
// alpha, and colours are weighted by e and b over l. For alpha 255, sa 128, da 255: b=128, e=127,
// l=255, an even mix. Without destination alpha it mixes by b and keeps da.
void BlitAlpha(const SurfaceView& dst, const SurfaceView& src, int alpha) {
  Overlap o;
  if (!OverlapOf(dst, src, &o)) return;
  alpha = Clamp255(alpha);
  SDL_Surface* ds = dst.Surface;
  SDL_Surface* ss = src.Surface;
  SurfaceLock lock(ds, ss);
  if (!lock.Ok) return;
  DecodedFormat df(ds->format), sf(ss->format);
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
        // l is 0 only when neither side contributes; skipping keeps the divisions below defined.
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

// Mixes by source alpha but keeps the destination alpha, and leaves destination pixels with alpha
// 0 untouched, so only what is already visible is tinted.
void AlphaOver(const SurfaceView& dst, const SurfaceView& src) {
  Overlap o;
  if (!OverlapOf(dst, src, &o)) return;
  SDL_Surface* ds = dst.Surface;
  SDL_Surface* ss = src.Surface;
  SurfaceLock lock(ds, ss);
  if (!lock.Ok) return;
  DecodedFormat df(ds->format), sf(ss->format);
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

// Sets to raw 0 each pixel of the first min(W, width) x min(H, height) of dst's surface whose
// placed position (dst.X+i, dst.Y+j) lies outside mask's placed rectangle or over a mask pixel
// with alpha 0. When the rectangles do not meet, dst's W becomes 0 and no pixel changes.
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
        // The offset into mask's rectangle plus its SrcX/SrcY, tested against the mask surface
        // itself because Intersect does not cut to it.
        const int64_t px = mask.SrcX + (sx - mx1), py = mask.SrcY + (sy - my1);
        keep = ms && px >= 0 && py >= 0 && px < ms->w && py < ms->h &&
               AlphaOf(ms->format, ReadPixel(ms, static_cast<int>(px), static_cast<int>(py))) != 0;
      }
      if (!keep) StoreRaw(dp, db, 0);
    }
  }
}

// Where the source alpha is non-zero, destination pixels become transparent black. A destination
// without an alpha mask has its whole overlap box filled black instead, whatever the source alpha.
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
  DecodedFormat sf(ss->format);
  const int db = ds->format->BytesPerPixel, sb = ss->format->BytesPerPixel;
  const Uint32 clear = DecodedFormat(ds->format).Make(0, 0, 0, 0);
  for (int j = 0; j < o.H; ++j) {
    const Uint8* sp = PixelAddress(ss, o.SrcX, o.SrcY + j);
    Uint8* dp = PixelAddress(ds, o.DstX, o.DstY + j);
    for (int i = 0; i < o.W; ++i, sp += sb, dp += db)
      if (sf.Alpha(LoadRaw(sp, sb)) != 0) StoreRaw(dp, db, clear);
  }
}

// view is first trimmed in place to gScreenRect, so the caller keeps the trimmed
// X/Y/W/H/SrcX/SrcY. Each pixel then mixes by op = alpha*sa/255, skips op 0 and keeps the screen's
// alpha.
void BlendToScreen(SurfaceView* view, int alpha) {
  if (!view || !view->Surface || !gScreen) return;
  if (!Intersect(*view, gScreenRect, view)) return;
  SurfaceView screenView;
  ViewOfSurface(gScreen, &screenView);
  Overlap o;
  if (!OverlapOf(screenView, *view, &o)) return;
  alpha = Clamp255(alpha);
  SDL_Surface* ss = view->Surface;
  SurfaceLock lock(gScreen, ss);
  if (!lock.Ok) return;
  DecodedFormat df(gScreen->format), sf(ss->format);
  const int db = gScreen->format->BytesPerPixel, sb = ss->format->BytesPerPixel;
  for (int j = 0; j < o.H; ++j) {
    const Uint8* sp = PixelAddress(ss, o.SrcX, o.SrcY + j);
    Uint8* dp = PixelAddress(gScreen, o.DstX, o.DstY + j);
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

// Mode 0 replaces each pixel of non-zero alpha in the view's own box with the colour; mode 1
// multiplies, e.g. r=128 on a red of 200 gives 128*200/255 = 100. Pixels with alpha 0 stay, and
// other modes do nothing.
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
  DecodedFormat f(s->format);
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

// gray lies in 0..255 and level is not clamped: a level below 0 turns every visible pixel white,
// and 255 or more turns them all black. Alpha is kept.
void Threshold(SurfaceView* view, int level) {
  if (!view) return;
  int x0, y0, w, h;
  if (!OwnBox(*view, &x0, &y0, &w, &h)) return;
  SDL_Surface* s = view->Surface;
  SurfaceLock lock(s);
  if (!lock.Ok) return;
  DecodedFormat f(s->format);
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

// horizontal swaps pixels within each row of the box and vertical swaps whole rows; both together
// turn it through 180 degrees. The middle column or row of an odd size stays in place.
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
    // For j < h/2, rows j and h-1-j differ, so the swapped byte ranges never overlap.
    for (int j = 0; j < h / 2; ++j)
      std::swap_ranges(PixelAddress(s, x0, y0 + j), PixelAddress(s, x0, y0 + j) + bytes,
                       PixelAddress(s, x0, y0 + h - 1 - j));
  }
}

// Finds the smallest box holding every pixel of non-zero alpha within the surface's first W x H,
// copies it into a new surface and rebuilds the view on it. Example: opaque pixels only in columns
// 3..6 of W=10 give x1=3, right=3, x2=7, a width of 4.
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
    DecodedFormat f(s->format);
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
  // A fully transparent area leaves x1=W and x2=0, so the width is negative and only the message
  // is given; the view is unchanged.
  if (x2 - x1 <= 0 || y2 - y1 <= 0) {
    EngineMessage("\npusty surface CuthAlpha! x1: %d x2: %d y1: %d y2: %d", x1, x2, y1, y2);
    return;
  }
  // The lock scope has closed, and CopyBox takes its own lock.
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
  // X/Y become the box's offset within the old surface; the old placement is not added.
  view->X = x1;
  view->Y = y1;
}

}  // namespace adv
