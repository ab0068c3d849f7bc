// advengine --xcf-layers FILE.xcf OUTDIR: every layer of a GIMP picture as a PNG file, with a
// line per layer, checked against the PNG files GIMP itself exported for the same layers.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "support/temp_dir.h"
#include "tools/layer_export.h"

namespace {

// Folder holding the test's XCF pictures and the PNG files GIMP exported from them, named "rgb-"
// plus the layer name, as the loop below builds them.
const std::string kData = std::string(ADV_SOURCE_DIR) + "/tests/tools/data/xcf/";

// Any surface SDL_image gives, as 0xAARRGGBB.
uint32_t Pixel(SDL_Surface* s, int x, int y) {
  // The pixel's address is the row start (y times the pitch, which may include row padding) plus x
  // times the bytes per pixel, so this works for any depth SDL_image returns.
  const uint8_t* p = static_cast<const uint8_t*>(s->pixels) + static_cast<size_t>(y) * s->pitch +
                     x * s->format->BytesPerPixel;
  Uint32 v = 0;
  // Assembles the pixel with its first byte lowest: bytes 11 22 33 give 0x332211, which
  // SDL_GetRGBA then splits using the surface's own format.
  for (int i = s->format->BytesPerPixel - 1; i >= 0; --i) v = (v << 8) | p[i];
  Uint8 r, g, b, a;
  SDL_GetRGBA(v, s->format, &r, &g, &b, &a);
  // Repacking to one ARGB layout lets two surfaces in different formats compare equal whenever
  // their colours agree.
  return (Uint32{a} << 24) | (r << 16) | (g << 8) | b;
}

// Runs the built advengine binary in a fresh temporary folder and keeps its stdout and stderr for
// the checks.
class XcfLayersRun : public ::testing::Test {
 protected:
  // The cd makes a relative output folder such as "frames" land in the temporary folder; a run
  // that does not exit normally, for example one killed by a signal, returns -1.
  int Run(const std::string& xcf, const std::string& out) {
    const std::string cmd = "cd '" + Folder + "' && '" + std::string(ADV_BINARY_DIR) +
                            "/advengine' --xcf-layers '" + xcf + "' '" + out + "' >out 2>err";
    const int status = std::system(cmd.c_str());
    Out = ReadFile(Folder + "/out");
    Err = ReadFile(Folder + "/err");
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  TempDir Dir;
  const std::string Folder = Dir.Dir();
  std::string Out, Err;
};

// Each expected line gives the layer index, its name, its offset, its size, an optional hidden
// flag and the PNG path; the corner layer has a negative offset and is hidden, yet it is still
// written.
TEST_F(XcfLayersRun, EveryLayerBecomesAPngWithItsPlaceAndSize) {
  ASSERT_EQ(Run(kData + "rgb.xcf", "frames"), 0) << Err;
  EXPECT_EQ(Err, "");
  EXPECT_EQ(Out,
            "0 \"Background\" at 0,0 size 120x90 -> frames/00-Background.png\n"
            "1 \"sprite\" at 10,20 size 100x70 -> frames/01-sprite.png\n"
            "2 \"corner\" at -5,-7 size 30x40 hidden -> frames/02-corner.png\n"
            "3 \"overhang\" at 100,60 size 50x50 -> frames/03-overhang.png\n");
  const char* const names[] = {"Background", "sprite", "corner", "overhang"};
  for (int i = 0; i < 4; ++i) {
    const char* name = names[i];
    SCOPED_TRACE(name);
    // The name comes from LayerFileName, which is checked on its own in the last test.
    const std::string file = Folder + "/frames/" + adv::LayerFileName(i, name);
    SDL_Surface* got = IMG_Load(file.c_str());
    SDL_Surface* want = IMG_Load((kData + "rgb-" + name + ".png").c_str());
    ASSERT_NE(got, nullptr) << file;
    ASSERT_NE(want, nullptr);
    ASSERT_EQ(got->w, want->w);
    ASSERT_EQ(got->h, want->h);
    // Counts every differing pixel but reports only the first three, so a wholly wrong picture
    // does not flood the output.
    int wrong = 0;
    for (int y = 0; y < want->h; ++y)
      for (int x = 0; x < want->w; ++x)
        if (Pixel(got, x, y) != Pixel(want, x, y) && wrong++ < 3)
          ADD_FAILURE() << "pixel (" << x << ", " << y << "): " << std::hex << Pixel(got, x, y)
                        << " instead of " << Pixel(want, x, y);
    EXPECT_EQ(wrong, 0);
    SDL_FreeSurface(got);
    SDL_FreeSurface(want);
  }
}

// The reason after "cannot create the folder: " comes from the system, so only the prefix is
// compared (rfind at position 0); the plain file named "file" makes "file/frames" impossible to
// create.
TEST_F(XcfLayersRun, UnreadablePictureOrFolderIsOneLineAndStatusOne) {
  EXPECT_EQ(Run(kData + "none.xcf", "frames"), 1);
  EXPECT_EQ(Err, "advengine: " + kData + "none.xcf: no layers could be read\n");
  EXPECT_EQ(Out, "");
  std::ofstream(Folder + "/file") << "x";
  EXPECT_EQ(Run(kData + "rgb.xcf", "file/frames"), 1);
  EXPECT_EQ(Err.rfind("advengine: file/frames: cannot create the folder: ", 0), 0u) << Err;
}

// The index is padded to two digits; each space, '#' and '/' becomes '_' while dots stay, so "walk
// left #2" gives "walk_left__2"; an empty name becomes "layer".
TEST(LayerFileNames, OrderAndSafeCharacters) {
  struct Case {
    int index;
    const char* name;
    const char* file;
  } cases[] = {{0, "Background", "00-Background.png"},
               {7, "walk left #2", "07-walk_left__2.png"},
               {12, "../up", "12-.._up.png"},
               {3, "", "03-layer.png"}};
  for (const Case& c : cases) EXPECT_EQ(adv::LayerFileName(c.index, c.name), c.file);
}

}  // namespace
