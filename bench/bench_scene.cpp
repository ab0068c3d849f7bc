// Platform and scene benchmarks, each against a reference measured in the same run:
//  (a) a full redraw of 500 alpha sprites (64x64) on 800x600 against a raw loop of
//      SDL_BlitSurface over the same surfaces;
//  (b) loading 200 frames from ".ruq" and from ".r16" against IMG_Load of the same frames as
//      PNG files (converted to the display format, as the engine would);
//  (c) a frame in which only the mouse moved: which rectangles it presents.
#include <SDL.h>
#include <SDL_image.h>
#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench_support.h"
#include "platform/frame_files.h"
#include "platform/input.h"
#include "platform/video.h"
#include "scene/cursor.h"
#include "scene/image.h"
#include "scene/scene.h"

using namespace adv;

namespace {

using Clock = std::chrono::steady_clock;

// Converts the interval from a to b into seconds as a double, keeping fractions, so a 2.5 ms run
// gives 0.0025.
double Seconds(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

// Best of several runs: the machine is shared, and the minimum is the least disturbed.
template <class Fn>
double Best(int runs, Fn fn) {
  // Starts far above any real time so the first run always replaces it; with runs at 0 the 1e30
  // comes back unchanged, and every caller here passes 1.
  double best = 1e30;
  for (int i = 0; i < runs; ++i) {
    auto t0 = Clock::now();
    fn();
    best = std::min(best, Seconds(t0, Clock::now()));
  }
  return best;
}

// One rectangle handed to the screen presenter during the mouse-only frame in (c); a 0 by 0
// rectangle is read there as the whole screen, the meaning SDL_UpdateRect gives it.
struct PresentedRect {
  int X, Y, W, H;
};
// Filled only while RecordPresent is installed through SetScreenPresenter, and cleared just before
// the measured frame.
std::vector<PresentedRect> Presented;
void RecordPresent(SDL_Surface*, int x, int y, int w, int h) {
  Presented.push_back({x, y, w, h});
}

// A fixed seed; (a) and (c) draw sprite positions and depths from this one generator in turn.
bench::Random Rand(12345);

using bench::SpriteFrame;

// ---- a small PNG writer (SDL_image reads PNG but cannot write it) --------------------------

using Compress2 = int (*)(unsigned char*, unsigned long*, const unsigned char*, unsigned long, int);

// CRC-32 as PNG chunks use it (reflected polynomial 0xEDB88320); the 256-entry table is built on
// the first call, the caller starts from all ones and must xor the result with 0xFFFFFFFF itself.
uint32_t Crc(const uint8_t* p, size_t n, uint32_t c = 0xFFFFFFFFu) {
  static uint32_t table[256];
  static bool ready = false;
  if (!ready) {
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t k = i;
      for (int j = 0; j < 8; ++j) k = (k & 1) ? 0xEDB88320u ^ (k >> 1) : k >> 1;
      table[i] = k;
    }
    ready = true;
  }
  for (size_t i = 0; i < n; ++i) c = table[(c ^ p[i]) & 0xFF] ^ (c >> 8);
  return c;
}

// Big-endian, most significant byte first: 800 (0x320) appends 00 00 03 20.
void Be32(std::vector<uint8_t>* b, uint32_t v) {
  for (int i = 3; i >= 0; --i) b->push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// The length field counts the data alone, while the CRC covers the four type bytes and the data
// but not the length, so a chunk is 12 bytes plus its data.
void Chunk(std::vector<uint8_t>* out, const char* type, const std::vector<uint8_t>& data) {
  Be32(out, static_cast<uint32_t>(data.size()));
  std::vector<uint8_t> body(type, type + 4);
  body.insert(body.end(), data.begin(), data.end());
  out->insert(out->end(), body.begin(), body.end());
  Be32(out, Crc(body.data(), body.size()) ^ 0xFFFFFFFFu);
}

// Stored (uncompressed) deflate blocks, used only when zlib cannot be found.
std::vector<uint8_t> StoredZlib(const std::vector<uint8_t>& raw) {
  // The two bytes open a zlib stream; it closes with the Adler-32 of the raw bytes, big-endian.
  std::vector<uint8_t> z = {0x78, 0x01};
  size_t pos = 0;
  // A do-while, so empty input still writes one final empty block; each block is a final-flag
  // byte, LEN little-endian and its one's complement, then up to 65535 raw bytes. 70000 bytes give
  // a block of 65535 flagged 0 and one of 4465 flagged 1.
  do {
    const size_t n = std::min<size_t>(65535, raw.size() - pos);
    z.push_back(pos + n == raw.size() ? 1 : 0);
    z.push_back(static_cast<uint8_t>(n));
    z.push_back(static_cast<uint8_t>(n >> 8));
    z.push_back(static_cast<uint8_t>(~n));
    z.push_back(static_cast<uint8_t>(~n >> 8));
    z.insert(z.end(), raw.begin() + static_cast<long>(pos),
             raw.begin() + static_cast<long>(pos + n));
    pos += n;
  } while (pos < raw.size());
  // Adler-32: a sums the bytes, b sums the successive values of a, both modulo 65521, stored as b
  // in the high half and a in the low half.
  uint32_t a = 1, b = 0;
  for (uint8_t c : raw) {
    a = (a + c) % 65521;
    b = (b + a) % 65521;
  }
  Be32(&z, (b << 16) | a);
  return z;
}

// Writes each row as filter byte 0 then 8-bit RGBA per pixel, read through SplitPixel so any
// surface format works; a 64x64 frame gives 64 * (1 + 256) = 16448 raw bytes. Returns false only
// when compress2 fails or the file cannot be opened.
bool WritePng(const SurfaceView& v, const std::string& path, Compress2 compress) {
  SDL_Surface* s = v.Surface;
  std::vector<uint8_t> raw;
  for (int y = 0; y < s->h; ++y) {
    raw.push_back(0);  // filter: none
    for (int x = 0; x < s->w; ++x) {
      Uint8 r, g, b, a;
      SplitPixel(s->format, ReadPixel(s, x, y), &r, &g, &b, &a);
      raw.insert(raw.end(), {r, g, b, a});
    }
  }
  std::vector<uint8_t> z;
  if (compress) {
    // n goes in as the buffer's size and comes back as the compressed length, to which the buffer
    // is then cut; 6 is the compression level and 0 is compress2's success code.
    unsigned long n = raw.size() + raw.size() / 100 + 64;
    z.resize(n);
    if (compress(z.data(), &n, raw.data(), raw.size(), 6) != 0) return false;
    z.resize(n);
  } else {
    z = StoredZlib(raw);
  }
  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> ihdr;
  Be32(&ihdr, static_cast<uint32_t>(s->w));
  Be32(&ihdr, static_cast<uint32_t>(s->h));
  // Bit depth 8, colour type 6 (RGBA), then compression, filter and interlace methods all 0,
  // matching the rows built above.
  ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
  Chunk(&png, "IHDR", ihdr);
  Chunk(&png, "IDAT", z);
  Chunk(&png, "IEND", {});
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  std::fwrite(png.data(), 1, png.size(), f);
  std::fclose(f);
  return true;
}

// Returns 0 when the file cannot be opened, so a missing file adds nothing to the byte totals.
long FileSize(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return 0;
  std::fseek(f, 0, SEEK_END);
  long n = std::ftell(f);
  std::fclose(f);
  return n;
}

// ---- (a) full redraw ---------------------------------------------------------------------

void BenchRedraw() {
  constexpr int kSprites = 500;
  std::vector<SurfaceView> pixels;
  std::vector<std::unique_ptr<Image>> images;
  for (int i = 0; i < kSprites; ++i) {
    pixels.push_back(SpriteFrame(64, 64, i));
    images.push_back(std::make_unique<Image>(&pixels.back()));
    images.back()->SetPos(Rand(800 - 32) - 16, Rand(600 - 32) - 16);
    images.back()->SetZ(Rand(10));
    gScene->AddImage(images.back().get());
  }
  // The pointer is hidden so the engine's frames draw only the sprites, the same work the raw loop
  // does.
  gCursor->Hide();
  constexpr int kFrames = 200;
  auto engine = [&] {
    for (int f = 0; f < kFrames; ++f) {
      // Requested before every frame so each of the 200 frames repaints all 500 sprites.
      RequestRedraw();
      gScene->Redraw();
    }
  };
  // The raw loop blits the same surfaces at the same places, in the scene's order.
  std::vector<std::pair<SDL_Surface*, SDL_Rect>> order;
  // Drawn once first so the order of Images and the positions read below are those the scene
  // paints with.
  gScene->Redraw();
  for (Image* img : gScene->Images) {
    // Width and height stay 0: with a null source rectangle SDL_BlitSurface copies the whole
    // surface and reads only x and y of the destination, which SDL 1.2 holds as Sint16.
    SDL_Rect r{static_cast<Sint16>(img->GetPx()), static_cast<Sint16>(img->GetPy()), 0, 0};
    order.push_back({img->GetView().Surface, r});
  }
  auto raw = [&] {
    for (int f = 0; f < kFrames; ++f) {
      for (auto& [s, r] : order) {
        SDL_Rect dst = r;
        SDL_BlitSurface(s, nullptr, gScreen, &dst);
      }
      // All zeros present the whole screen, as each engine frame ends with a presented screen.
      SDL_UpdateRect(gScreen, 0, 0, 0, 0);
    }
  };
  // One untimed run of each first, so neither side pays for cold caches in the timing.
  raw();
  engine();
  double tRaw = 1e30, tEngine = 1e30;
  // Five rounds of one run each, alternating; the bar compares the best engine time to the best
  // raw time, so 1.2 means at most 20% slower.
  for (int i = 0; i < 5; ++i) {  // interleaved, so both see the same machine load
    tRaw = std::min(tRaw, Best(1, raw));
    tEngine = std::min(tEngine, Best(1, engine));
  }
  std::printf("(a) redraw of %d sprites 64x64 (alpha) on 800x600, %d frames\n", kSprites, kFrames);
  std::printf("    raw SDL_BlitSurface loop: %8.3f ms/frame\n", 1000 * tRaw / kFrames);
  std::printf("    Scene::Redraw           : %8.3f ms/frame\n", 1000 * tEngine / kFrames);
  std::printf("    ratio engine/raw        : %8.3f  (bar <= 1.2)\n", tEngine / tRaw);
  // Taken out of the scene before the unique_ptrs destroy the images on return.
  for (auto& img : images) gScene->RemoveImage(img.get());
  gCursor->Show();
}

// ---- (b) loading frames ------------------------------------------------------------------

void BenchLoad() {
  constexpr int kFrames = 200;
  std::vector<SurfaceView> frames;
  for (int i = 0; i < kFrames; ++i) frames.push_back(SpriteFrame(64, 64, i));
  const std::string dir = "bench_scene_frames";
  std::string mk = "mkdir -p " + dir;
  // Without the folder nothing is written or timed, and (b) prints nothing.
  if (std::system(mk.c_str()) != 0) return;
  SaveRuqSeq(frames.data(), (dir + "/frames.ruq").c_str(), kFrames);
  SaveR16Seq(frames.data(), (dir + "/frames.r16").c_str(), kFrames);
  // zlib is looked up at run time; if it is absent the PNGs use stored blocks, still valid but
  // larger, and the report says which was used.
  void* zlib = dlopen("libz.so.1", RTLD_NOW);
  auto compress = zlib ? reinterpret_cast<Compress2>(dlsym(zlib, "compress2")) : nullptr;
  long pngBytes = 0;
  std::vector<std::string> pngs;
  for (int i = 0; i < kFrames; ++i) {
    pngs.push_back(dir + "/frame" + std::to_string(i) + ".png");
    WritePng(frames[i], pngs.back(), compress);
    pngBytes += FileSize(pngs.back());
  }
  auto loadPng = [&] {
    for (const std::string& p : pngs) {
      SDL_Surface* s = IMG_Load(p.c_str());
      SDL_Surface* d = SDL_DisplayFormatAlpha(s);
      SDL_FreeSurface(s);
      SDL_FreeSurface(d);
    }
  };
  auto loadPacked = [&](bool r16) {
    const std::string path = dir + (r16 ? "/frames.r16" : "/frames.ruq");
    // Sized by the frame count read from the file; n receives how many frames loaded, and anything
    // other than 200 is reported.
    std::vector<SurfaceView> out(static_cast<size_t>(ReadFrameCount(path.c_str())));
    int n = 0;
    if (r16)
      LoadR16(out.data(), path.c_str(), n);
    else
      LoadRuq(out.data(), path.c_str(), n);
    if (n != kFrames) std::printf("    (loaded %d frames!)\n", n);
  };
  // Check the PNG fixtures decode to the same pixels before timing them.
  SDL_Surface* probe = IMG_Load(pngs[7].c_str());
  SDL_Surface* probeD = probe ? SDL_DisplayFormatAlpha(probe) : nullptr;
  // Compares 64x64 pixels of 4 bytes each, which holds only when both surfaces are 32-bit with
  // rows of exactly 256 bytes.
  bool same = probeD && std::memcmp(probeD->pixels, frames[7].Surface->pixels,
                                    static_cast<size_t>(64 * 64 * 4)) == 0;
  // SDL_FreeSurface does nothing on null, so a failed load needs no separate check here.
  SDL_FreeSurface(probe);
  SDL_FreeSurface(probeD);
  double tPng = 1e30, tRuq = 1e30, tR16 = 1e30;
  // Seven rounds with PNG, .ruq and .r16 in turn, each keeping its best; the bars ask the packed
  // formats for at most half the PNG time.
  for (int i = 0; i < 7; ++i) {
    tPng = std::min(tPng, Best(1, loadPng));
    tRuq = std::min(tRuq, Best(1, [&] { loadPacked(false); }));
    tR16 = std::min(tR16, Best(1, [&] { loadPacked(true); }));
  }
  std::printf("(b) loading %d frames of 64x64 (sprite-like, alpha)\n", kFrames);
  std::printf("    PNG (%s, %ld bytes), IMG_Load + display format: %8.3f ms\n",
              compress ? "zlib level 6" : "stored", pngBytes, 1000 * tPng);
  std::printf("    PNG fixtures decode to the saved pixels: %s\n", same ? "yes" : "NO");
  std::printf("    .ruq (%ld bytes): %8.3f ms   ratio ruq/png: %6.3f  (bar <= 0.5)\n",
              FileSize(dir + "/frames.ruq"), 1000 * tRuq, tRuq / tPng);
  std::printf("    .r16 (%ld bytes): %8.3f ms   ratio r16/png: %6.3f  (bar <= 0.5)\n",
              FileSize(dir + "/frames.r16"), 1000 * tR16, tR16 / tPng);
  std::string rm = "rm -rf " + dir;
  if (std::system(rm.c_str()) != 0) return;
}

// ---- (c) a frame where only the mouse moved ----------------------------------------------

void BenchMouseOnly() {
  std::vector<SurfaceView> pixels;
  std::vector<std::unique_ptr<Image>> images;
  for (int i = 0; i < 500; ++i) {
    pixels.push_back(SpriteFrame(64, 64, i));
    images.push_back(std::make_unique<Image>(&pixels.back()));
    images.back()->SetPos(Rand(800), Rand(600));
    gScene->AddImage(images.back().get());
  }
  SurfaceView arrow = SpriteFrame(16, 16, 0);
  Image pointer(&arrow);
  gCursor->SetImage(&pointer);
  // A settling frame with the pointer at (100, 100) draws everything, so the measured frame
  // differs from it only by the pointer's move to (300, 200).
  gMouseX = 100;
  gMouseY = 100;
  gMouseMoved = 1;
  RequestRedraw();
  gScene->Redraw();
  gMouseMoved = 0;
  // Installed only after the settling frame, so Presented holds just the measured frame's
  // rectangles.
  SetScreenPresenter(RecordPresent);
  Presented.clear();
  gMouseX = 300;
  gMouseY = 200;
  gMouseMoved = 1;
  // One frame timed once, without Best, since repeating it would find nothing left to move.
  auto t0 = Clock::now();
  gScene->Redraw();
  const double tMove = Seconds(t0, Clock::now());
  gMouseMoved = 0;
  std::printf("(c) a frame where only the mouse moved (500 sprites, 16x16 pointer): %.3f ms\n",
              1000 * tMove);
  long area = 0;
  bool whole = false;
  for (const PresentedRect& r : Presented) {
    std::printf("    presented (%d, %d, %d, %d)\n", r.X, r.Y, r.W, r.H);
    area += static_cast<long>(r.W) * r.H;
    // A 0 by 0 rectangle means the whole screen went out, which the printout marks as a fault;
    // otherwise the area sums what was presented.
    whole = whole || (r.W == 0 && r.H == 0);
  }
  std::printf("    %zu rectangles, %ld pixels of %d; whole screen presented: %s\n",
              Presented.size(), area, 800 * 600, whole ? "YES (fault)" : "no");
  // Uninstalls RecordPresent so later redraws append nothing to Presented.
  SetScreenPresenter(nullptr);
  for (auto& img : images) gScene->RemoveImage(img.get());
}

}  // namespace

int main() {
  // Dummy drivers let the benchmark run with no display or sound device; the 800x600 32-bit screen
  // and its rectangle are set up before the scene is created, and (a), (b), (c) run in that order
  // on the one scene.
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  SDL_Init(SDL_INIT_VIDEO);
  gScreenWidth = 800;
  gScreenHeight = 600;
  gScreenBpp = 32;
  gScreen = SDL_SetVideoMode(800, 600, 32, 0);
  InitView(&gScreenRect);
  gScreenRect.W = 800;
  gScreenRect.H = 600;
  gScene = new Scene();
  BenchRedraw();
  BenchLoad();
  BenchMouseOnly();
  delete gScene;
  SDL_Quit();
  return 0;
}
