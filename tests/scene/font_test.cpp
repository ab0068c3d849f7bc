// Composing a character-drawn text into one surface: a text larger than a surface may be keeps
// what fits and says so once, instead of vanishing.
#include "scene/font.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "scene/scene_fixture.h"
#include "support/warning_capture.h"

using namespace adv;
using namespace testscene;

namespace {

class FontComposeTest : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    // Glyphs 33..126 are 6 x 14 blocks; the font's size (a space, a line) is 10.
    Face.Size = 10;
    Face.FileName = "blocks.ttf";
    for (int c = 33; c <= 126; ++c)
      Face.Glyphs[c] = std::make_unique<SurfaceView>(MakeView(6, 14, true, Argb(255, 200, 0, 0)));
  }
  Font Face;
};

int AlphaAt(const SurfaceView& v, int x, int y) {
  return AlphaOf(v.Surface->format, At(v, x, y));
}

TEST_F(FontComposeTest, ATextLargerThanASurfaceKeepsItsTopLeftPartWithOneWarning) {
  struct Case {
    const char* What;
    std::string Text;
    int W, H;  // the composed surface
    const char* Warning;
  };
  std::string tall;
  for (int i = 0; i < 1700; ++i) tall += "A\n";  // the last line's glyph ends at 16990 + 14
  const Case cases[] = {
      {"a line that fits", std::string(2730, 'A'), 16380, 14, ""},
      {"a line of 2,731 glyphs is one pixel too wide", std::string(2731, 'A'), 16383, 14,
       "font blocks.ttf: a text of 16386x14 pixels is cut to its top-left 16383x14\n"},
      {"a line of 3,000 glyphs", std::string(3000, 'A'), 16383, 14,
       "font blocks.ttf: a text of 18000x14 pixels is cut to its top-left 16383x14\n"},
      {"1,700 lines", tall, 6, 16383,
       "font blocks.ttf: a text of 6x17004 pixels is cut to its top-left 6x16383\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    CaptureWarnings();
    SurfaceView out = Face.Compose(c.Text.c_str(), nullptr);
    SurfaceView again = Face.Compose(c.Text.c_str(), nullptr);
    EXPECT_EQ(CapturedWarnings(), c.Warning);  // once, however often it is composed
    ASSERT_NE(out.Surface, nullptr);
    EXPECT_EQ(out.W, c.W);
    EXPECT_EQ(out.H, c.H);
    // The glyphs show up to the cut: the first pixel and the last one of the surface.
    EXPECT_EQ(AlphaAt(out, 0, 0), 255);
    EXPECT_EQ(AlphaAt(out, c.W - 1, c.H - 1), 255);
    FreeSurface(&out);
    FreeSurface(&again);
  }
}

}  // namespace
