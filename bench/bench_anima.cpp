// Animation benchmarks, each against a reference measured in the same run (process CPU time,
// interleaved runs, best of several):
//  (a) 500 animated sprites (64x64, 8 frames, delay 1) stepped and redrawn every frame,
//      against the static redraw of the same 500 sprites;
//  (b) loading an animation of 200 frames from a description with one packed frame file,
//      against IMG_Load of the same frames as PNG files (converted to the display format, as
//      the engine would);
//  (c) frames in which nothing moved: what they present.
#include <SDL.h>
#include <SDL_image.h>
#include <malloc.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "bench_support.h"
#include "core/files.h"
#include "platform/frame_files.h"
#include "platform/video.h"
#include "scene/animation.h"
#include "scene/cursor.h"
#include "scene/image.h"
#include "scene/scene.h"

using namespace adv;

namespace {

using bench::CpuSeconds;

template <class Fn>
double Time(Fn fn) {
  const double t0 = CpuSeconds();
  fn();
  return CpuSeconds() - t0;
}

int Presents = 0;
void CountPresent(SDL_Surface*, int, int, int, int) {
  ++Presents;
}

bench::Random Rand(4711);

// A sprite-like frame: transparent surroundings, a disc of flat colour bands with a
// half-transparent rim, the bands shifted per frame as a walking figure's would be.
SurfaceView SpriteFrame(int size, int phase) {
  SurfaceView v;
  CreateSurface(&v, size, size, 1);
  const int c = size / 2, r = size / 2 - 4;
  const Uint32 colours[4] = {0xFFC04020, 0xFF20A040, 0xFF3050D0, 0xFFE0E0E0};
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const int d2 = (x - c) * (x - c) + (y - c) * (y - c);
      Uint32 p = 0;
      if (d2 <= r * r) {
        p = colours[(y + 3 * phase) / 8 % 4];
        if (d2 > (r - 2) * (r - 2)) p = (p & 0x00FFFFFF) | 0x80000000;
      }
      WritePixel(v.Surface, x, y, p);
    }
  return v;
}

// ---- a PNG writer (SDL_image reads PNG but cannot write it) ---------------------------------

void Be32(std::string* b, uint32_t v) {
  for (int i = 3; i >= 0; --i) b->push_back(static_cast<char>(v >> (8 * i)));
}

void Chunk(std::string* out, const char* type, const std::string& data) {
  Be32(out, static_cast<uint32_t>(data.size()));
  std::string body(type, 4);
  body += data;
  *out += body;
  Be32(out, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()),
                                        static_cast<uInt>(body.size()))));
}

bool WritePng(const SurfaceView& v, const std::string& path) {
  SDL_Surface* s = v.Surface;
  std::string raw;
  for (int y = 0; y < s->h; ++y) {
    raw.push_back(0);  // filter: none
    for (int x = 0; x < s->w; ++x) {
      Uint8 r, g, b, a;
      SplitPixel(s->format, ReadPixel(s, x, y), &r, &g, &b, &a);
      raw +=
          {static_cast<char>(r), static_cast<char>(g), static_cast<char>(b), static_cast<char>(a)};
    }
  }
  uLongf n = compressBound(static_cast<uLong>(raw.size()));
  std::string z(n, '\0');
  if (compress2(reinterpret_cast<Bytef*>(z.data()), &n, reinterpret_cast<const Bytef*>(raw.data()),
                static_cast<uLong>(raw.size()), 6) != Z_OK)
    return false;
  z.resize(n);
  std::string png = "\x89PNG\r\n\x1a\n";
  std::string ihdr;
  Be32(&ihdr, static_cast<uint32_t>(s->w));
  Be32(&ihdr, static_cast<uint32_t>(s->h));
  ihdr += std::string("\x08\x06\x00\x00\x00", 5);
  Chunk(&png, "IHDR", ihdr);
  Chunk(&png, "IDAT", z);
  Chunk(&png, "IEND", "");
  return WriteWholeFile(path.c_str(), png.data(), png.size());
}

// ---- (a) animated against static sprites -------------------------------------------------

void BenchSprites() {
  constexpr int kSprites = 500, kFrames = 8, kSteps = 120, kRuns = 15;
  std::vector<SurfaceView> frames;
  for (int i = 0; i < kFrames; ++i) frames.push_back(SpriteFrame(64, i));

  // One animation holds the frames; the others are copies sharing its pixels, as an animation
  // set is made.
  Animation master;
  AnimationAction* walk = master.AddAction("walk");
  for (int i = 0; i < kFrames; ++i) {
    SurfaceView shared;
    SharedCopy(frames[static_cast<size_t>(i)], &shared);
    const int nr = master.AddImage(std::move(shared));
    walk->AddFrame(&master.FrameImages[static_cast<size_t>(nr)], nr, "f", 0, 0);
  }
  walk->Loop = 1;
  master.SetDelay(1);

  std::vector<std::unique_ptr<Animation>> anims;
  std::vector<std::unique_ptr<Image>> stills;
  std::vector<std::pair<int, int>> places;
  for (int i = 0; i < kSprites; ++i) places.emplace_back(Rand(800 - 32) - 16, Rand(600 - 32) - 16);
  auto build = [&](bool animated) {
    gScene->Images.clear();
    anims.clear();
    stills.clear();
    for (int i = 0; i < kSprites; ++i) {
      Image* sprite;
      if (animated) {
        anims.push_back(std::make_unique<Animation>(&master));
        anims.back()->Play(0);
        anims.back()->SetFrame(0, i % kFrames);
        sprite = anims.back().get();
      } else {
        stills.push_back(std::make_unique<Image>(&frames[static_cast<size_t>(i % kFrames)]));
        sprite = stills.back().get();
      }
      sprite->SetPos(places[static_cast<size_t>(i)].first, places[static_cast<size_t>(i)].second);
      sprite->SetZ(i % 10);
      gScene->AddImage(sprite);
    }
    gScene->Sort();
  };
  auto run = [&](bool animated) {
    return Time([&] {
      for (int f = 0; f < kSteps; ++f) {
        if (!animated) RequestRedraw();  // the static scene is drawn anew every frame too
        gScene->Redraw();
      }
    });
  };
  double bestStatic = 1e30, bestAnim = 1e30;
  int drawnAnimated = 0;
  for (int r = 0; r < kRuns; ++r) {
    build(false);
    bestStatic = std::min(bestStatic, run(false));
    build(true);
    Presents = 0;
    bestAnim = std::min(bestAnim, run(true));
    drawnAnimated = Presents;
  }
  gScene->Images.clear();
  anims.clear();
  stills.clear();
  std::printf(
      "(a) 500 sprites 64x64 on 800x600, %d frames each:\n"
      "    static redraw      %.3f ms/frame\n"
      "    animated (8 frames, delay 1, stepped and redrawn) %.3f ms/frame (%d of %d frames "
      "presented)\n"
      "    ratio %.3fx (bar <= 1.1x)\n",
      kSteps, bestStatic * 1000 / kSteps, bestAnim * 1000 / kSteps, drawnAnimated, kSteps,
      bestAnim / bestStatic);
}

// ---- (b) loading 200 frames -----------------------------------------------------------------

void BenchLoad() {
  constexpr int kFrames = 200, kRuns = 7;
  const std::string dir = "/tmp/bench_anima";
  std::string cmd = "mkdir -p " + dir;
  if (std::system(cmd.c_str()) != 0) return;
  std::vector<SurfaceView> frames;
  for (int i = 0; i < kFrames; ++i) frames.push_back(SpriteFrame(64, i));
  SaveRuqSeq(frames.data(), (dir + "/walk.ruq").c_str(), kFrames);
  std::string text = "<delay>\t2\n<files>\t0\n\t<< >>\twalk.ruq\n<loop>\twalk\n<action>\twalk\n";
  for (int i = 0; i < kFrames; ++i)
    text += "\t<f>\t" + std::to_string(i) + "\tw" + std::to_string(i) + "\t0\t0\n";
  text += "</action>\n";
  WriteWholeFile((dir + "/walk.pyz").c_str(), text.data(), text.size());
  long pngBytes = 0;
  std::vector<std::string> pngs;
  for (int i = 0; i < kFrames; ++i) {
    pngs.push_back(dir + "/f" + std::to_string(i) + ".png");
    WritePng(frames[static_cast<size_t>(i)], pngs.back());
    size_t n = 0;
    ReadWholeFile(pngs.back().c_str(), &n);
    pngBytes += static_cast<long>(n);
  }
  size_t ruqBytes = 0;
  ReadWholeFile((dir + "/walk.ruq").c_str(), &ruqBytes);

  // Both sides must give the same pixels.
  {
    Animation check((dir + "/walk.pyz").c_str());
    SurfaceView png;
    LoadImage(&png, pngs[77].c_str());
    if (check.FrameCount(0) != kFrames || !Equal(&png, &check.FrameImages[77]))
      std::printf("(b) MISMATCH between the packed and the PNG frames\n");
  }

  double bestPng = 1e30, bestAnim = 1e30;
  for (int r = 0; r < kRuns; ++r) {
    // Both sides hold all 200 frames at once, as an animation must, and free them at the end.
    bestPng = std::min(bestPng, Time([&] {
                         std::vector<SDL_Surface*> loaded;
                         for (const auto& p : pngs) {
                           SDL_Surface* s = IMG_Load(p.c_str());
                           loaded.push_back(SDL_DisplayFormatAlpha(s));
                           SDL_FreeSurface(s);
                         }
                         for (SDL_Surface* d : loaded) SDL_FreeSurface(d);
                       }));
    bestAnim = std::min(bestAnim, Time([&] { Animation a((dir + "/walk.pyz").c_str()); }));
  }
  std::printf(
      "(b) an animation of 200 frames 64x64:\n"
      "    IMG_Load of 200 PNGs (%ld bytes) + display format, then freed: %.3f ms\n"
      "    Animation::Load of the description with one packed file (%zu bytes), then freed: "
      "%.3f ms\n"
      "    ratio %.3fx (bar <= 0.5x)\n",
      pngBytes, bestPng * 1000, ruqBytes, bestAnim * 1000, bestAnim / bestPng);
  cmd = "rm -rf " + dir;
  if (std::system(cmd.c_str()) != 0) return;
}

// ---- (c) a frame in which nothing moved ------------------------------------------------------

void BenchStill() {
  constexpr int kSprites = 500;
  SurfaceView frame = SpriteFrame(64, 0);
  Animation master;
  AnimationAction* idle = master.AddAction("idle");
  const int nr = master.AddImage(std::move(frame));
  idle->AddFrame(&master.FrameImages[static_cast<size_t>(nr)], nr, "f", 0, 0);
  idle->Loop = 1;
  master.SetDelay(1);
  std::vector<std::unique_ptr<Animation>> anims;
  for (int i = 0; i < kSprites; ++i) {
    anims.push_back(std::make_unique<Animation>(&master));
    anims.back()->SetPos(Rand(800), Rand(600));
    anims.back()->Play(0);
    gScene->AddImage(anims.back().get());
  }
  gScene->Redraw();
  Presents = 0;
  const double t = Time([&] {
    for (int f = 0; f < 100; ++f) gScene->Redraw();
  });
  std::printf(
      "(c) 100 frames of 500 playing one-frame looping animations: %d presents, %.4f ms/frame\n",
      Presents, t * 10);
  gScene->Images.clear();
}

}  // namespace

int main() {
  // Freed memory stays in the heap for both sides, so the figures measure decoding and
  // building rather than how fast this virtual machine maps fresh pages.
  mallopt(M_TRIM_THRESHOLD, 512 << 20);
  mallopt(M_MMAP_THRESHOLD, 256 << 20);
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  SDL_Init(SDL_INIT_VIDEO);
  InitVideo(800, 600, 32, 0, 0);
  gScene = new Scene();
  gCursor->Hide();
  SetScreenPresenter(CountPresent);
  BenchSprites();
  BenchLoad();
  BenchStill();
  delete gScene;
  return 0;
}
