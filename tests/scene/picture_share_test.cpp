// A description that names one picture many times decodes it once: every image of that name
// holds a reference on the same pixels.
#include <gtest/gtest.h>

#include <string>

#include "scene/animation_fixture.h"
#include "support/warning_capture.h"

using namespace testanim;

namespace {
class PictureShareTest : public SceneTest {};
}  // namespace

TEST_F(PictureShareTest, APictureNamedAgainIsDecodedOnce) {
  MemorySource source;
  std::string text = "<files> 1000";
  for (int i = 0; i < 1000; ++i) text += i % 2 ? " p1" : " p2";
  text += " <action> a <f> 0 f0 0 0 <f> 999 f1 0 0";
  source.Texts["many.pyz"] = text;
  Animation anim;
  CaptureWarnings();
  anim.LoadFrom("many.pyz", source);
  EXPECT_EQ(CapturedWarnings(), "");
  EXPECT_EQ(source.Pictures, (std::vector<std::string>{"p2", "p1"}));
  ASSERT_EQ(anim.ImageCount(), 1000);
  for (int i = 2; i < 1000; ++i) {
    ASSERT_EQ(anim.FrameImages[i].Surface, anim.FrameImages[i % 2].Surface) << i;
    EXPECT_EQ(anim.FrameImages[i].Borrowed, 0);  // each image holds its own reference
  }
  EXPECT_GE(anim.FrameImages[0].Surface->refcount, 500);
  // Files named again are read again at the next load, so a changed picture is seen.
  anim.LoadFrom("many.pyz", source);
  EXPECT_EQ(source.Pictures.size(), 4u);
}
