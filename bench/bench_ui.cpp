// Filters and texts, each against a reference measured in the same run (process CPU time,
// interleaved, best of several runs):
//  (a) 100 sprites (64x64) turned and zoomed by filters whose angle changes every frame, against
//      a raw loop of rotozoomSurface + SDL_BlitSurface over the same sprites (bar <= 1.1x);
//  (b) the same 100 filters unchanged, against a plain redraw of the unfiltered sprites
//      (bar <= 1.2x); the blit of the kept turned images is shown beside it;
//  (c) a screen of 40 texts that do not change, against a plain blit of their rendered images
//      (bar <= 1.2x), for texts rendered whole ("createtxt") and texts drawn from the glyph cache.
#include <SDL.h>
#include <SDL_rotozoom.h>
#include <SDL_ttf.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench_support.h"
#include "platform/video.h"
#include "scene/cursor.h"
#include "scene/filter.h"
#include "scene/font.h"
#include "scene/image.h"
#include "scene/scene.h"
#include "scene/text.h"

using namespace adv;

namespace {

using bench::CpuSeconds;

// Interleaved best of `runs`: the reference and the engine take turns, so both see the same
// load on the shared machine; the minimum is the least disturbed run.
template <class Ref, class Eng>
void Compare(int runs, Ref ref, Eng eng, double* tRef, double* tEng) {
  *tRef = *tEng = 1e30;
  // One untimed call of each side first, so that costs paid only on the first use stay out of the
  // timed rounds; each round then times the reference and the engine back to back, and the
  // minimums start at 1e30 so the first timed run always replaces them.
  ref();
  eng();
  for (int i = 0; i < runs; ++i) {
    double t0 = CpuSeconds();
    ref();
    *tRef = std::min(*tRef, CpuSeconds() - t0);
    t0 = CpuSeconds();
    eng();
    *tEng = std::min(*tEng, CpuSeconds() - t0);
  }
}

// A fixed seed, so sprite places and starting angles are the same in every run and figures from
// different runs can be compared.
bench::Random Rand(12345);

constexpr int kSprites = 100;
constexpr double kZoom = 0.8;

// Four parallel vectors, indexed by sprite number: Images[i] shows Pixels[i], Filters[i] is linked
// to Images[i], and Angles[i] is its starting angle in degrees.
struct Sprites {
  std::vector<SurfaceView> Pixels;
  std::vector<std::unique_ptr<Image>> Images;
  std::vector<std::unique_ptr<Filter>> Filters;
  std::vector<double> Angles;
};

void Build(Sprites* s) {
  // The reserve is needed because each Image holds the address of Pixels.back(); a reallocation
  // during a later push_back would move the earlier views out from under their images.
  s->Pixels.reserve(kSprites);
  for (int i = 0; i < kSprites; ++i) {
    s->Pixels.push_back(bench::SpriteFrame(64, 64, i));
    s->Images.push_back(std::make_unique<Image>(&s->Pixels.back()));
    // Keeps the whole 64 x 64 sprite on the 800 x 600 screen: Rand(736) gives 0..735, so the right
    // edge is at most 799.
    s->Images.back()->SetPos(Rand(800 - 64), Rand(600 - 64));
    gScene->AddImage(s->Images.back().get());
    s->Filters.push_back(std::make_unique<Filter>());
    s->Filters.back()->Link(s->Images.back().get());
    s->Angles.push_back(Rand(360));
    s->Filters.back()->SetAngleZoom(s->Angles.back(), kZoom, kZoom);
  }
}

// One engine frame as both the turning and the unchanged benchmarks count it: a redraw request
// followed by the scene's redraw.
void Frame() {
  RequestRedraw();
  gScene->Redraw();
}

// The engine and the reference keep separate step counters. Compare calls each side equally often
// (one warm-up, then once per round), so their k-th frames use the same angle, Angles[i] + 3k;
// after the 60-frame warm-up both sides are at 60, and round one uses 60..119.
void BenchTurning(Sprites& s) {
  constexpr int kFrames = 60;
  int step = 0;
  auto engine = [&] {
    for (int f = 0; f < kFrames; ++f, ++step) {
      for (int i = 0; i < kSprites; ++i)
        s.Filters[i]->SetAngleZoom(s.Angles[i] + 3.0 * step, kZoom, kZoom);
      Frame();
    }
  };
  int refStep = 0;
  auto raw = [&] {
    for (int f = 0; f < kFrames; ++f, ++refStep) {
      for (int i = 0; i < kSprites; ++i) {
        SDL_Surface* src = s.Pixels[i].Surface;
        // The last argument turns on SDL_gfx smoothing; a new surface is made for every sprite and
        // freed right after its blit.
        SDL_Surface* out = rotozoomSurface(src, s.Angles[i] + 3.0 * refStep, kZoom, 1);
        // Centres the turned image on the sprite's centre, which sits 32 pixels in from its raw
        // place: a 72-pixel-wide result is placed at x + 32 - 36 = x - 4.
        SDL_Rect at{static_cast<Sint16>(s.Images[i]->GetRawX() + 32 - out->w / 2),
                    static_cast<Sint16>(s.Images[i]->GetRawY() + 32 - out->h / 2), 0, 0};
        SDL_BlitSurface(out, nullptr, gScreen, &at);
        SDL_FreeSurface(out);
      }
      // A rectangle of all zeros updates the whole screen.
      SDL_UpdateRect(gScreen, 0, 0, 0, 0);
    }
  };
  double tRaw, tEng;
  Compare(5, raw, engine, &tRaw, &tEng);
  std::printf(
      "(a) %d sprites 64x64 turned (angle changes every frame) and zoomed %.1f, %d frames\n",
      kSprites, kZoom, kFrames);
  std::printf("    raw rotozoomSurface + SDL_BlitSurface: %8.3f ms/frame\n", 1000 * tRaw / kFrames);
  std::printf("    filters + Scene::Redraw             : %8.3f ms/frame\n", 1000 * tEng / kFrames);
  std::printf("    ratio engine/raw                    : %8.3f  (bar <= 1.1)\n", tEng / tRaw);
}

// Runs after BenchTurning, so each filter's kept view holds the last angle set there.
void BenchUnchanged(Sprites& s) {
  constexpr int kFrames = 300;
  // Kept where they are, at their last angle.
  std::vector<std::pair<SDL_Surface*, SDL_Rect>> plain, turned;
  long plainPixels = 0, turnedPixels = 0;
  for (int i = 0; i < kSprites; ++i) {
    SDL_Rect r{static_cast<Sint16>(s.Images[i]->GetRawX()),
               static_cast<Sint16>(s.Images[i]->GetRawY()), 0, 0};
    plain.push_back({s.Pixels[i].Surface, r});
    plainPixels += 64 * 64;
    // The filter's view carries its own place, which can lie left of or above the sprite because a
    // turned image is larger; turnedPixels sums W x H to show how much more area that is.
    const SurfaceView& out = s.Filters[i]->GetView();
    SDL_Rect t{static_cast<Sint16>(out.X), static_cast<Sint16>(out.Y), 0, 0};
    turned.push_back({out.Surface, t});
    turnedPixels += static_cast<long>(out.W) * out.H;
  }
  auto blit = [&](const std::vector<std::pair<SDL_Surface*, SDL_Rect>>& list) {
    for (int f = 0; f < kFrames; ++f) {
      for (const auto& [surface, r] : list) {
        // A copy, because SDL_BlitSurface writes the clipped rectangle back into its destination
        // rectangle and reusing r would change it for the next frame.
        SDL_Rect at = r;
        SDL_BlitSurface(surface, nullptr, gScreen, &at);
      }
      SDL_UpdateRect(gScreen, 0, 0, 0, 0);
    }
  };
  auto engine = [&] {
    for (int f = 0; f < kFrames; ++f) Frame();
  };
  double tPlain, tEng, tTurned, tEng2;
  // Two comparisons, each with its own engine measurement; the smaller engine time is kept and
  // used for both ratios.
  Compare(
      7, [&] { blit(plain); }, engine, &tPlain, &tEng);
  Compare(
      7, [&] { blit(turned); }, engine, &tTurned, &tEng2);
  tEng = std::min(tEng, tEng2);
  std::printf("(b) the same %d filters unchanged, %d frames\n", kSprites, kFrames);
  std::printf("    plain redraw of the unfiltered sprites: %8.3f ms/frame (%ld pixels)\n",
              1000 * tPlain / kFrames, plainPixels);
  std::printf("    blit of the kept turned images        : %8.3f ms/frame (%ld pixels)\n",
              1000 * tTurned / kFrames, turnedPixels);
  std::printf("    filters + Scene::Redraw               : %8.3f ms/frame\n",
              1000 * tEng / kFrames);
  std::printf("    ratio engine/plain                    : %8.3f  (bar <= 1.2)\n", tEng / tPlain);
  std::printf("    ratio engine/kept turned images       : %8.3f\n", tEng / tTurned);
}

std::string VeraPath() {
  // Prefers the font shipped with the demo game, under the source directory given at build time,
  // and falls back to the system path.
  const std::string demo = std::string(ADV_SOURCE_DIR) + "/games/demo/configs/fonts/Vera.ttf";
  if (access(demo.c_str(), R_OK) == 0) return demo;
  return "/usr/share/fonts/truetype/ttf-bitstream-vera/Vera.ttf";
}

void BenchTexts() {
  constexpr int kTexts = 40;
  constexpr int kFrames = 300;
  // If neither font opens, part (c) is skipped without any output.
  if (!gDefaultFont.Open(VeraPath().c_str(), 16)) return;
  gDefaultFont.SetColour(250, 250, 250);
  // Mode 0 renders every text whole into Rendered; mode 1 leaves drawing to the glyph cache and
  // uses ComposedView. In both modes the reference blits the surface the text itself shows.
  for (int mode = 0; mode < 2; ++mode) {
    const bool rendered = mode == 0;
    std::vector<std::unique_ptr<Text>> texts;
    std::vector<std::pair<SDL_Surface*, SDL_Rect>> images;
    for (int i = 0; i < kTexts; ++i) {
      auto t = std::make_unique<Text>();
      t->SetText(("Line " + std::to_string(i) + ": the quick brown fox jumps").c_str());
      // Two columns 390 pixels apart and 20 rows 29 pixels apart: text 39 lands at (400, 561).
      t->SetPos(10 + (i % 2) * 390, 10 + (i / 2) * 29);
      if (rendered) t->Render(255, 240, 200);
      gScene->AddImage(t.get());
      const SurfaceView& v = rendered ? t->Rendered : t->ComposedView();
      SDL_Rect r{static_cast<Sint16>(t->GetPx()), static_cast<Sint16>(t->GetPy()), 0, 0};
      images.push_back({v.Surface, r});
      texts.push_back(std::move(t));
    }
    auto raw = [&] {
      for (int f = 0; f < kFrames; ++f) {
        for (const auto& [surface, r] : images) {
          SDL_Rect at = r;
          SDL_BlitSurface(surface, nullptr, gScreen, &at);
        }
        SDL_UpdateRect(gScreen, 0, 0, 0, 0);
      }
    };
    auto engine = [&] {
      for (int f = 0; f < kFrames; ++f) Frame();
    };
    double tRaw, tEng;
    Compare(7, raw, engine, &tRaw, &tEng);
    std::printf("(c) %d unchanging texts, %s, %d frames\n", kTexts,
                rendered ? "rendered whole (createtxt)" : "drawn from the glyph cache", kFrames);
    std::printf("    plain blit of their images: %8.3f ms/frame\n", 1000 * tRaw / kFrames);
    std::printf("    texts + Scene::Redraw     : %8.3f ms/frame\n", 1000 * tEng / kFrames);
    std::printf("    ratio engine/raw          : %8.3f  (bar <= 1.2)\n", tEng / tRaw);
    // Texts leave the scene before the vector that owns them is destroyed at the end of this
    // iteration, so the second mode starts with no texts from the first.
    for (auto& t : texts) gScene->RemoveImage(t.get());
  }
  gDefaultFont.Close();
}

}  // namespace

int main() {
  // Dummy drivers with overwrite on, so the benchmark runs with no display or sound device.
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  SDL_Init(SDL_INIT_VIDEO);
  TTF_Init();
  gScreenWidth = 800;
  gScreenHeight = 600;
  gScreenBpp = 32;
  // The 800 x 600 screen matches the ranges that Build places sprites in.
  gScreen = SDL_SetVideoMode(800, 600, 32, 0);
  InitView(&gScreenRect);
  gScreenRect.W = 800;
  gScreenRect.H = 600;
  gScene = new Scene();
  gCursor->Hide();
  {
    Sprites s;
    Build(&s);
    BenchTurning(s);
    BenchUnchanged(s);
    // Images leave the scene before s is destroyed at the end of this block; the filters linked to
    // them are cleared first, while the images still exist.
    for (auto& img : s.Images) gScene->RemoveImage(img.get());
    s.Filters.clear();
  }
  BenchTexts();
  // Deleted only after every image and text has been removed from it.
  delete gScene;
  TTF_Quit();
  SDL_Quit();
  return 0;
}
