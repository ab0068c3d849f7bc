// Pictures of every kind an author's tools commonly write read back with their true colours
// and alpha: each is made by ImageMagick and decoded by it, independently of SDL_image, and
// the loaded pixels are compared with its decoding one by one.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/video.h"
#include "platform/video_fixture.h"
#include "support/temp_dir.h"

using namespace adv;
using namespace testvideo;

namespace {

class PictureLoad : public VideoTest {};

bool HasImageMagick() {
  return std::system("convert -version >/dev/null 2>&1") == 0;
}

bool Shell(const std::string& command) {
  return std::system((command + " 2>/dev/null").c_str()) == 0;
}

// ImageMagick's decoding of the file: 8-bit RGBA, row by row.
std::string DecodedByImageMagick(const std::string& file) {
  std::string out;
  FILE* pipe = popen(("convert '" + file + "' -depth 8 rgba:- 2>/dev/null").c_str(), "r");
  if (!pipe) return out;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  pclose(pipe);
  return out;
}

// The PNG header's colour type, bit depth and interlace method, and whether a tRNS chunk
// follows, as "ct bd il t": so that each case holds the kind it claims to.
std::string PngKind(const std::string& bytes) {
  if (bytes.size() < 29 || bytes.compare(1, 3, "PNG") != 0) return "";
  return std::to_string(static_cast<unsigned char>(bytes[25])) + " " +
         std::to_string(static_cast<unsigned char>(bytes[24])) + " " +
         std::to_string(static_cast<unsigned char>(bytes[28])) +
         (bytes.find("tRNS") != std::string::npos ? " t" : "");
}

TEST_F(PictureLoad, EveryKindOfPictureReadsBackAsAnIndependentDecoderReadsIt) {
  if (!HasImageMagick())
    GTEST_FAIL() << "ImageMagick's convert is needed (cmake/install-deps.sh --test)";
  TempDir dir;
  const std::string colour = dir.Dir() + "/colour.png";
  const std::string grey = dir.Dir() + "/grey.png";
  ASSERT_TRUE(
      Shell("convert -size 16x12 xc: -sparse-color bilinear "
            "'0,0 red 15,0 blue 0,11 yellow 15,11 green' '" +
            colour + "'"));
  ASSERT_TRUE(
      Shell("convert -size 12x16 gradient:white-black -rotate 90 -fill black -draw "
            "'rectangle 0,0 3,2' '" +
            grey + "'"));
  const std::string transparentBox = "-fill black -draw 'rectangle 0,0 3,3' -transparent black";
  const std::string alphaRamp = "-alpha set -channel A -fx 'i/16' +channel";
  struct Case {
    const char* file;  // the picture written; a prefix names ImageMagick's writer
    bool fromGrey;     // made from the grey picture, else from the colour one
    std::string args;  // what ImageMagick does to it
    const char* kind;  // for a PNG: colour type, bit depth, interlace, "t" with tRNS
    bool sixteenBits;  // 16-bit samples: the reduction to 8 bits may round either way
  };
  const Case cases[] = {
      {"g8.png", true, "-define png:color-type=0 -define png:bit-depth=8", "0 8 0", false},
      {"g1.png", true, "-threshold 50% -define png:color-type=0 -define png:bit-depth=1", "0 1 0",
       false},
      {"g2.png", true, "-colorspace Gray -depth 2", "0 2 0", false},
      {"g4.png", true, "-define png:color-type=0 -define png:bit-depth=4", "0 4 0", false},
      {"g16.png", true, "-define png:color-type=0 -define png:bit-depth=16", "0 16 0", true},
      {"g8t.png", true, "-transparent black -define png:color-type=0 -define png:bit-depth=8",
       "0 8 0 t", false},
      {"g4t.png", true, "-transparent black -define png:color-type=0 -define png:bit-depth=4",
       "0 4 0 t", false},
      {"g16t.png", true, "-transparent black -define png:color-type=0 -define png:bit-depth=16",
       "0 16 0 t", true},
      {"g8ti.png", true,
       "-transparent black -interlace PNG -define png:color-type=0 -define png:bit-depth=8",
       "0 8 1 t", false},
      {"ga8.png", true, alphaRamp + " -define png:color-type=4 -define png:bit-depth=8", "4 8 0",
       false},
      {"ga16.png", true, alphaRamp + " -define png:color-type=4 -define png:bit-depth=16", "4 16 0",
       true},
      {"p8.png", false, "-colors 40 -define png:color-type=3 -define png:bit-depth=8", "3 8 0",
       false},
      {"PNG8:p8t.png", false, "-colors 40 " + transparentBox, "3 8 0 t", false},
      {"PNG8:pa.png", false, "-colors 30 " + alphaRamp, "3 8 0 t", false},
      {"p4.png", false, "-colors 4 -depth 2 -type Palette", "3 4 0", false},
      {"p4t.png", false, "-colors 8 " + transparentBox + " -type PaletteAlpha -depth 4", "3 4 0 t",
       false},
      {"rgb.png", false, "-define png:color-type=2 -define png:bit-depth=8", "2 8 0", false},
      {"rgb16.png", false, "-define png:color-type=2 -define png:bit-depth=16", "2 16 0", true},
      {"rgbt.png", false, transparentBox + " -define png:color-type=2 -define png:bit-depth=8",
       "2 8 0 t", false},
      {"rgbi.png", false, "-interlace PNG -define png:color-type=2 -define png:bit-depth=8",
       "2 8 1", false},
      {"rgba.png", false, alphaRamp + " -define png:color-type=6 -define png:bit-depth=8", "6 8 0",
       false},
      {"rgba16.png", false, alphaRamp + " -define png:color-type=6 -define png:bit-depth=16",
       "6 16 0", true},
      {"plain.gif", false, "", nullptr, false},
      {"transparent.gif", false, transparentBox, nullptr, false},
      {"interlaced.gif", false, transparentBox + " -interlace GIF", nullptr, false},
      {"bmp3:c24.bmp", false, "-type truecolor", nullptr, false},
      {"bmp3:c8.bmp", false, "-colors 16 -type palette", nullptr, false},
      {"bmp3:c1.bmp", true, "-threshold 50% -type bilevel", nullptr, false},
      {"bmp:c32.bmp", false, alphaRamp, nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::string name = c.file;
    const std::string writer =
        name.find(':') != std::string::npos ? name.substr(0, name.find(':') + 1) : "";
    name = name.substr(writer.size());
    const std::string path = dir.Dir() + "/" + name;
    ASSERT_TRUE(Shell("convert '" + (c.fromGrey ? grey : colour) + "' " + c.args + " '" + writer +
                      path + "'"));
    if (c.kind) {
      ASSERT_EQ(PngKind(ReadFile(path)), c.kind);
    }
    const std::string want = DecodedByImageMagick(path);

    SurfaceView v;
    ASSERT_EQ(LoadImage(&v, path.c_str()), LoadResult::Loaded);
    ASSERT_EQ(want.size(), static_cast<size_t>(v.W) * v.H * 4);
    int wrong = 0;
    for (int y = 0; y < v.H; ++y) {
      for (int x = 0; x < v.W; ++x) {
        const unsigned char* w =
            reinterpret_cast<const unsigned char*>(want.data()) + (y * v.W + x) * 4;
        Uint8 got[4];
        SplitPixel(v.Surface->format, At(v, x, y), &got[0], &got[1], &got[2], &got[3]);
        // What lies under a fully transparent pixel is never seen.
        const int channels = w[3] == 0 && got[3] == 0 ? 0 : 4;
        for (int i = 0; i < channels; ++i) {
          const int apart = std::abs(got[i] - w[i]);
          if (apart > (c.sixteenBits ? 1 : 0) && wrong++ < 3) {
            ADD_FAILURE() << "pixel " << x << "," << y << " channel "
                          << "rgba"[i] << ": " << int{got[i]} << ", ImageMagick " << int{w[i]};
          }
        }
      }
    }
    EXPECT_EQ(wrong, 0);
  }
}

}  // namespace
