// Video: the display, the surface view value type and every pixel operation the scene,
// filters, the cursor and the tools use. Free functions over SDL 1.2 surfaces.
//
// Pixel ownership: a view with Borrowed == 0 holds one reference on its surface
// (surface->refcount) and drops it when freed; a borrowed view holds none and must not
// outlive the view it aliases. SharedCopy gives a second owning reference, so images that
// share pixels (copies, the cursor's pointer, a filter's source) never free them under
// each other.
#pragma once

#include <SDL.h>

#include <cstdint>

#include "core/load_result.h"

namespace adv {

struct SurfaceView {
  SDL_Surface* Surface = nullptr;
  int X = 0;
  int Y = 0;
  int W = 0;
  int H = 0;
  int SrcX = 0;
  int SrcY = 0;
  int FullW = 0;
  int FullH = 0;
  int Borrowed = 1;

  SurfaceView() = default;
  // A copied view is an alias: it never owns the surface, whatever the source did.
  SurfaceView(const SurfaceView& other);
  SurfaceView& operator=(const SurfaceView& other);
  // Moving hands the ownership over.
  SurfaceView(SurfaceView&& other) noexcept;
  SurfaceView& operator=(SurfaceView&& other) noexcept;
  ~SurfaceView();
};

// When a view is a clip its rectangle fields hold corners.
inline int ClipX1(const SurfaceView& c) {
  return c.X;
}
inline int ClipY1(const SurfaceView& c) {
  return c.Y;
}
inline int ClipX2(const SurfaceView& c) {
  return c.W;
}
inline int ClipY2(const SurfaceView& c) {
  return c.H;
}

extern SDL_Surface* gScreen;
extern int gScreenWidth;
extern int gScreenHeight;
extern int gScreenBpp;
extern SurfaceView gScreenRect;

// ---- Display lifecycle ----------------------------------------------------------------

// The audio device is opened with chunks of this many samples; SDL_mixer steps its fades by
// one chunk.
constexpr int kAudioChunkSamples = 4096;

int InitVideo(int width, int height, int bpp, int fullscreen, int desktopDepth);
void Shutdown();
// The default font belongs to the text module; it registers how to close it so that
// Shutdown keeps the order audio, font, TrueType, SDL.
void SetFontCloser(void (*closer)());

void UpdateScreen();
void UpdateRect(const SurfaceView& view);
void Flip();

// Presenting is a seam: tests and benchmarks see which rectangles a frame presented.
// A rectangle of all zeros means the whole screen. Null restores SDL_UpdateRect.
using ScreenPresenter = void (*)(SDL_Surface* screen, int x, int y, int w, int h);
void SetScreenPresenter(ScreenPresenter presenter);

// ---- Views and surfaces ---------------------------------------------------------------

void InitView(SurfaceView* view);
void ViewOfSurface(SDL_Surface* surface, SurfaceView* view);
void ResetView(SurfaceView* view);
void ShallowCopy(const SurfaceView& src, SurfaceView* dst);
// Like ShallowCopy, but dst takes its own reference on the surface (Borrowed 0).
void SharedCopy(const SurfaceView& src, SurfaceView* dst);
void DeepCopy(const SurfaceView& src, SurfaceView* dst);
// SDL 1.2 keeps the pitch in 16 bits, so wider surfaces would be allocated too small;
// CreateSurface refuses them (and absurd pixel counts) and leaves the view without pixels.
constexpr int kMaxSurfaceSide = 16383;
constexpr int64_t kMaxSurfacePixels = int64_t{1} << 26;
// The most pixels one file may make, all its pictures together (1 GiB at 4 bytes a pixel, the
// budget of the XCF reader too): a small packed file that announces many huge frames is
// refused before any pixels are made.
constexpr int64_t kMaxFilePixels = int64_t{1} << 28;
void CreateSurface(SurfaceView* view, int w, int h, int alpha);
void FreeSurface(SurfaceView* view);
// Loads any picture SDL_image reads, converted to the display format. On failure the view is
// empty (no surface, zero size). Missing: the file cannot be opened, and no message. Damaged
// (refused by the structure check, or not decoded), NotAFile and TooLarge (past the limit for
// pictures): one message naming it.
LoadResult LoadImage(SurfaceView* view, const char* path);
SurfaceView CopyRegion(int w, int h, SDL_Surface* surface);
bool HasAlpha(const SurfaceView* view);
void SetColorKey(SurfaceView* view, int r, int g, int b);
void SetAlpha(SurfaceView* view, int alpha);
SDL_Surface* Convert(const SurfaceView* view, const SurfaceView* target);

// Converts to the display format (with alpha when asked); falls back to a plain copy in the
// surface's own format when no video mode is set. Never frees `surface`.
// Whether a conversion keeps the picture's alpha channel.
enum class AlphaChannel { kDrop, kKeep };
SDL_Surface* ToDisplayFormat(SDL_Surface* surface, AlphaChannel alpha);
// A copy of `surface` in the one 32-bit layout the engine reads pixel by pixel: 0xAARRGGBB
// (alpha only with kKeep). Null when SDL cannot convert it.
SDL_Surface* ToArgb32(SDL_Surface* surface, AlphaChannel alpha);
// The opacity SDL_SetAlpha gave the whole surface (255 when none).
Uint8 SurfaceAlpha(const SDL_Surface* surface);

// ---- Pixel access ---------------------------------------------------------------------

bool Lock(const SurfaceView* view);
void Unlock(const SurfaceView* view);
bool LockSurface(SDL_Surface* surface);
void UnlockSurface(SDL_Surface* surface);
// Raw access without locking; coordinates outside the surface read 0 and write nothing.
Uint32 ReadPixel(SDL_Surface* surface, int x, int y);
void WritePixel(SDL_Surface* surface, int x, int y, Uint32 value);
Uint32 GetPixelIn(const SurfaceView* view, int x, int y);
void PutPixel(SurfaceView* view, int x, int y, Uint32 value);
void PutRGBA(SurfaceView* view, int x, int y, int r, int g, int b, int a);
void PutRGB(SurfaceView* view, int x, int y, int r, int g, int b);
void FillRGBA(SurfaceView* view, int r, int g, int b, int a);
bool Equal(const SurfaceView* a, const SurfaceView* b);
bool Intersect(const SurfaceView& view, const SurfaceView& clip, SurfaceView* out);

// Splits and builds pixels with the format's shifts and masks, as SDL_GetRGBA/SDL_MapRGBA
// do, without a call per pixel.
void SplitPixel(const SDL_PixelFormat* format, Uint32 pixel, Uint8* r, Uint8* g, Uint8* b,
                Uint8* a);
Uint32 MakePixel(const SDL_PixelFormat* format, int r, int g, int b, int a);
Uint8 AlphaOf(const SDL_PixelFormat* format, Uint32 pixel);

// ---- Drawing --------------------------------------------------------------------------

void BlitToScreen(const SurfaceView& view);
void BlitAlpha(const SurfaceView& dst, const SurfaceView& src, int alpha);
void AlphaOver(const SurfaceView& dst, const SurfaceView& src);
void Mask(SurfaceView* dst, const SurfaceView& mask);
void Erase(const SurfaceView& dst, const SurfaceView& src);
void BlendToScreen(SurfaceView* view, int alpha);
void Paint(SurfaceView* view, int r, int g, int b, int a, int mode);
void Threshold(SurfaceView* view, int level);
void Mirror(SurfaceView* view, int horizontal, int vertical);
void CutAlpha(SurfaceView* view);

// Writes the surface as BMP through a temporary file, so a failed save keeps the old file;
// false, with one message naming the file, when it cannot be written.
bool SaveBmp(SDL_Surface* surface, const char* path);

}  // namespace adv
