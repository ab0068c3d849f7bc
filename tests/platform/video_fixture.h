// Shared set-up for the platform and scene suites: one 32-bit dummy display for the whole
// test program, a recorder for what frames present, and small pixel helpers.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/video.h"

using namespace adv;

namespace testvideo {

constexpr int kScreenW = 320;
constexpr int kScreenH = 240;

inline void EnsureVideo() {
  static bool ready = false;
  if (ready) return;
  SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO);
  InitVideo(kScreenW, kScreenH, 32, 0, 0);
  ready = true;
}

struct Rect {
  int X, Y, W, H;
  bool operator==(const Rect&) const = default;
};

// Every rectangle presented since the last Clear; the whole screen is {0, 0, 0, 0}.
inline std::vector<Rect>& Presented() {
  static std::vector<Rect> rects;
  return rects;
}

inline void RecordPresent(SDL_Surface*, int x, int y, int w, int h) {
  Presented().push_back({x, y, w, h});
}

inline Uint32 Argb(int a, int r, int g, int b) {
  return (static_cast<Uint32>(a) << 24) | (static_cast<Uint32>(r) << 16) |
         (static_cast<Uint32>(g) << 8) | static_cast<Uint32>(b);
}

// A display-format surface (alpha or not) filled with one raw value.
inline SurfaceView MakeView(int w, int h, bool alpha, Uint32 fill) {
  SurfaceView v;
  CreateSurface(&v, w, h, alpha ? 1 : 0);
  if (v.Surface) SDL_FillRect(v.Surface, nullptr, fill);
  return v;
}

inline Uint32 At(const SurfaceView& v, int x, int y) {
  return ReadPixel(v.Surface, x, y);
}
inline void Set(const SurfaceView& v, int x, int y, Uint32 p) {
  WritePixel(v.Surface, x, y, p);
}
inline Uint32 ScreenAt(int x, int y) {
  return ReadPixel(gScreen, x, y);
}
inline void ClearScreen(Uint32 p = 0) {
  SDL_FillRect(gScreen, nullptr, p);
}

class VideoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureVideo();
    SetScreenPresenter(RecordPresent);
    Presented().clear();
  }
  void TearDown() override { SetScreenPresenter(nullptr); }
};

}  // namespace testvideo
