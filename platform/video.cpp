// The display: opening audio, TrueType and the video mode, closing them in order, and
// presenting what a frame drew.
#include "platform/video.h"

#include <SDL_mixer.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstdint>

#include "core/log.h"

namespace adv {

SDL_Surface* gScreen = nullptr;
int gScreenWidth = 0;
int gScreenHeight = 0;
int gScreenBpp = 0;
SurfaceView gScreenRect;

namespace {

void (*FontCloser)() = nullptr;

void SdlPresenter(SDL_Surface* screen, int x, int y, int w, int h) {
  SDL_UpdateRect(screen, x, y, static_cast<Uint32>(w), static_cast<Uint32>(h));
}

ScreenPresenter Presenter = SdlPresenter;

}  // namespace

// ---- Display lifecycle ----------------------------------------------------------------

int InitVideo(int width, int height, int bpp, int fullscreen, int desktopDepth) {
  gScreenWidth = width;
  gScreenHeight = height;
  gScreenBpp = bpp;
  Uint32 flags = 0;
  if (Mix_OpenAudio(44100, AUDIO_S16LSB, 2, kAudioChunkSamples) < 0) {
    EngineMessage("Unable to open audio!\n");
  } else {
    Mix_AllocateChannels(64);
  }
  if (TTF_Init() < 0) FatalError(2, "TTF_Init: %s\n", SDL_GetError());
  if (desktopDepth != 0) {
    const SDL_VideoInfo* info = SDL_GetVideoInfo();
    if (info && info->vfmt) gScreenBpp = info->vfmt->BitsPerPixel;
  }
  if (fullscreen == 1) flags |= SDL_FULLSCREEN;
  // SDL 1.2 keeps the pitch in 16 bits and overflows on wider modes; a screen is held to the
  // sizes a surface may have.
  if (gScreenWidth <= 0 || gScreenHeight <= 0 || gScreenWidth > kMaxSurfaceSide ||
      gScreenHeight > kMaxSurfaceSide || int64_t{gScreenWidth} * gScreenHeight > kMaxSurfacePixels)
    FatalError(1, "unable to set video mode: %dx%d (sides must be 1 to %d, at most %lld pixels)\n",
               gScreenWidth, gScreenHeight, kMaxSurfaceSide,
               static_cast<long long>(kMaxSurfacePixels));
  gScreen = SDL_SetVideoMode(gScreenWidth, gScreenHeight, gScreenBpp, flags);
  if (!gScreen) FatalError(1, "unable to set video mode: %s\n", SDL_GetError());
  InitView(&gScreenRect);
  gScreenRect.X = 0;
  gScreenRect.Y = 0;
  gScreenRect.W = gScreenWidth;
  gScreenRect.H = gScreenHeight;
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
  gScreen = nullptr;
}

void SetScreenPresenter(ScreenPresenter presenter) {
  Presenter = presenter ? presenter : SdlPresenter;
}

void UpdateScreen() {
  if (gScreen) Presenter(gScreen, 0, 0, 0, 0);
}

void UpdateRect(const SurfaceView& view) {
  if (!gScreen) return;
  // SDL 1.2 takes 16-bit rectangles and misbehaves on ones that leave the screen.
  int64_t x1 = std::max<int64_t>(view.X, 0), y1 = std::max<int64_t>(view.Y, 0);
  int64_t x2 = std::min<int64_t>(int64_t{view.X} + view.W, gScreen->w);
  int64_t y2 = std::min<int64_t>(int64_t{view.Y} + view.H, gScreen->h);
  if (x2 <= x1 || y2 <= y1) return;
  Presenter(gScreen, static_cast<int>(x1), static_cast<int>(y1), static_cast<int>(x2 - x1),
            static_cast<int>(y2 - y1));
}

void Flip() {
  if (gScreen) SDL_Flip(gScreen);
}

}  // namespace adv
