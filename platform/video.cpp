// The display: opening audio, TrueType and the video mode, closing them in order, and
// presenting what a frame drew.
#include "platform/video.h"

#include <SDL_mixer.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstdint>

#include "core/log.h"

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

}  // namespace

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

}  // namespace adv
