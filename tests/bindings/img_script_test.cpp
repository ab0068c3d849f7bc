// The script type "img" as scripts see it: exact output of whole scripts run in a child.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <initializer_list>
#include <string>

#include "bindings/img.h"
#include "platform/video_fixture.h"
#include "scene/scene.h"
#include "script/interpreter.h"
#include "support/script_case.h"

using namespace adv;

namespace {

// The child gets the dummy display and a fresh scene before the script loads.
void SceneSetup() {
  testvideo::EnsureVideo();
  gScene = new Scene();
}

// Prepends "new int, v" so that PrintTop has a variable to pop into; `after` runs once the script
// has run.
ScriptRun RunImg(const std::string& body, const std::function<void()>& after = {}) {
  RegisterImgType();  // before the interpreter exists: it reads the types when built
  return RunScript("new int, v\n" + body, SceneSetup, after);
}

// Pops and prints n values (top of the stack first).
std::string PrintTop(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "pop v\ncall v, print\n";
  return s;
}

// The output PrintTop gives for `values`: each one on a new line as "int v: <n>".
std::string Vals(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s += "\nint v: " + std::to_string(v);
  return s;
}

// Tells whether `path` can be opened for reading, which the save tests use to check that no file
// was written.
bool Exists(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (f) std::fclose(f);
  return f != nullptr;
}

// Registers the type before the cases run, as RunImg does, and gives every case the same prelude
// and setup.
void RunCases(std::initializer_list<ScriptCase> cases) {
  RegisterImgType();
  RunScriptCases(cases, {.Prelude = "new int, v\n", .Setup = SceneSetup});
}

// A 4 by 4 opaque red image named p; "create" takes width, height, red, green, blue, alpha.
const std::string kRed4x4 =
    "new img, p\npush 4\npush 4\npush 255\npush 0\npush 0\npush 255\ncall p, create\n";

TEST(ImgScript, PlacementAndGeometry) {
  // Values are printed top first, so each list reads backwards: for the 100 by 50 image at 10, 20,
  // getex is 10 + 100 = 110, getey 20 + 50 = 70, getcx 10 + 50 = 60, getcy 20 + 25 = 45, and the
  // pixel at 10, 20 prints alpha 128 first.
  RunCases({
      {"a new image stands at 0, 0, depth 0, visible, without pixels",
       "new img, p\ncall p, getpx\ncall p, getpy\ncall p, getz\ncall p, isvisible\ncall p, "
       "lodx\ncall p, lody\n" +
           PrintTop(6),
       Vals({0, 0, 1, 0, 0, 0})},
      {"getpx and getposx agree; getpos leaves y on top",
       "new img, p\npush 10\npush 20\ncall p, setpos\ncall p, getpx\ncall p, getposx\ncall p, "
       "getpy\n"
       "call p, getposy\ncall p, getpos\n" +
           PrintTop(6),
       Vals({20, 10, 20, 20, 10, 10})},
      {"create at 10, 20 keeps the place and takes the size",
       "new img, p\npush 10\npush 20\ncall p, setpos\npush 100\npush 50\npush 255\npush 0\npush "
       "0\npush 128\n"
       "call p, create\ncall p, getw\ncall p, geth\ncall p, getex\ncall p, getey\ncall p, "
       "getcx\ncall p, getcy\n"
       "push 10\npush 20\ncall p, getrgba\n" +
           PrintTop(10),
       Vals({128, 0, 0, 255, 45, 60, 70, 110, 50, 100})},
      {"move, setz and hide",
       kRed4x4 +
           "push 3\npush -4\ncall p, move\npush 7\ncall p, setz\ncall p, hide\ncall p, "
           "getpos\ncall p, getz\n"
           "call p, isvisible\ncall p, show\ncall p, isvisible\n" +
           PrintTop(5),
       Vals({1, 0, 7, -4, 3})},
      {"create of no size leaves no pixels",
       kRed4x4 +
           "push 0\npush 5\npush 1\npush 1\npush 1\npush 1\ncall p, create\ncall p, getw\ncall p, "
           "geth\n" +
           PrintTop(2),
       Vals({0, 0})},
  });
}

TEST(ImgScript, PixelsAndHits) {
  // In the isin case, reading back from the bottom: 9, 9 lies outside the image; the opaque 0, 0
  // hits with -1 and 2; the cleared 1, 1 misses with -9 as last value; the hidden image misses
  // with 5 as third value but hits with 0.
  RunCases({
      {"getrgba outside the image, and getrgb without pixels, push zeros",
       kRed4x4 + "push 50\npush 50\ncall p, getrgba\nnew img, q\npush 0\npush 0\ncall q, getrgb\n" +
           PrintTop(7),
       Vals({0, 0, 0, 0, 0, 0, 0})},
      {"isin takes any nonzero flag as set",
       kRed4x4 +
           "push 1\npush 1\npush 0\npush 0\npush 0\npush 0\ncall p, putrgba\ncall p, hide\n"
           "push 0\npush 0\npush 5\npush 0\ncall p, isin\n"
           "push 0\npush 0\npush 0\npush 0\ncall p, isin\ncall p, show\n"
           "push 1\npush 1\npush 0\npush -9\ncall p, isin\n"
           "push 0\npush 0\npush -1\npush 2\ncall p, isin\n"
           "push 9\npush 9\npush 0\npush 0\ncall p, isin\n" +
           PrintTop(5),
       Vals({0, 1, 0, 1, 0})},
      {"equal on two creates, then after one pixel changed",
       kRed4x4 +
           "new img, q\npush 4\npush 4\npush 255\npush 0\npush 0\npush 255\ncall q, create\npush "
           "\"q\"\n"
           "call p, equal\npush 2\npush 2\npush 255\npush 0\npush 0\npush 254\ncall q, "
           "putrgba\npush \"q\"\n"
           "call p, equal\n" +
           PrintTop(2),
       Vals({0, 1})},
      {"putrgb and paint in mode 1",
       kRed4x4 +
           "push 1\npush 1\npush 200\npush 100\npush 50\ncall p, putrgb\n"
           "push 255\npush 255\npush 255\npush 128\npush 1\ncall p, paint\npush 1\npush 1\ncall p, "
           "getrgba\n" +
           PrintTop(4),
       Vals({128, 50, 100, 200})},
      {"blit draws the other image in",
       "new img, d\npush 4\npush 4\npush 0\npush 0\npush 0\npush 255\ncall d, create\nnew img, "
       "s\npush 2\npush 2\n"
       "push 255\npush 0\npush 0\npush 255\ncall s, create\npush 1\npush 1\ncall s, setpos\npush "
       "\"s\"\n"
       "call d, blit\npush 1\npush 1\ncall d, getrgb\npush 0\npush 0\ncall d, getrgb\n" +
           PrintTop(6),
       Vals({0, 0, 0, 0, 0, 255})},
  });
}

TEST(ImgScript, SharingCopyingAndPixelMethods) {
  // Pixel positions are scene positions: p stands at 5, 6, so putrgb at 5, 6 changes its first
  // pixel, and q, a copy, reads 9 there too.
  RunCases({
      {"copy shares the pixels and takes place, depth and hidden state",
       kRed4x4 +
           "push 5\npush 6\ncall p, setpos\npush 4\ncall p, setz\ncall p, hide\nnew img, q\npush "
           "\"p\"\n"
           "call q, copy\ncall q, getpos\ncall q, getz\ncall q, isvisible\npush 5\npush 6\npush 9\n"
           "push 0\npush 0\ncall p, putrgb\npush 5\npush 6\ncall q, getrgb\n" +
           PrintTop(7),
       Vals({0, 0, 9, 0, 4, 6, 5})},
      {"clone owns its copy; create on a copy leaves the source alone",
       kRed4x4 +
           "new img, c\npush \"p\"\ncall c, clone\nnew img, q\npush \"p\"\ncall q, copy\npush "
           "2\npush 2\n"
           "push 0\npush 9\npush 0\npush 255\ncall q, create\npush 0\npush 0\npush 0\npush 0\npush "
           "0\n"
           "call p, putrgb\npush 0\npush 0\ncall c, getrgb\npush 3\npush 3\ncall p, getrgb\n" +
           PrintTop(6),
       Vals({0, 0, 255, 0, 0, 255})},
      {"transparency 300 makes clear pixels opaque",
       kRed4x4 +
           "push 0\npush 0\npush 1\npush 2\npush 3\npush 0\ncall p, putrgba\npush 300\n"
           "call p, transparency\npush 0\npush 0\ncall p, getrgba\n" +
           PrintTop(4),
       Vals({255, 3, 2, 1})},
      {"convert takes the other image's format",
       kRed4x4 +
           "push 0\npush 0\npush 1\npush 2\npush 3\npush 0\ncall p, putrgba\nnew img, q\npush "
           "1\npush 1\n"
           "push 0\npush 0\npush 0\npush 255\ncall q, create\npush 255\ncall q, transparency\npush "
           "\"q\"\n"
           "call p, convert\npush 0\npush 0\ncall p, getrgba\ncall p, getw\n" +
           PrintTop(5),
       Vals({4, 255, 3, 2, 1})},
      {"erase clears under the other image's pixels",
       kRed4x4 +
           "new img, e\npush 2\npush 2\npush 1\npush 1\npush 1\npush 255\ncall e, create\npush "
           "1\npush 1\n"
           "call e, setpos\npush \"e\"\ncall p, erase\npush 1\npush 1\ncall p, getrgba\npush "
           "0\npush 0\n"
           "call p, getrgba\n" +
           PrintTop(8),
       Vals({255, 0, 0, 255, 0, 0, 0, 0})},
  });
}

TEST(ImgScript, SaveAndLoad) {
  const std::string path = "img_script_test.bmp";
  // A file left by an earlier run would let the load succeed even if the save failed.
  std::remove(path.c_str());
  // The bmp round trip keeps size and the pixel at 1, 2; a failed load afterwards leaves q with
  // width 0.
  ScriptRun r =
      RunImg(kRed4x4 + "push 1\npush 2\npush 10\npush 20\npush 30\ncall p, putrgb\npush \"" + path +
             "\"\ncall p, save\nnew img, q\npush \"" + path +
             "\"\ncall q, load\ncall q, getw\ncall q, geth\npush 1\npush 2\ncall q, getrgb\n"
             "push \"no_such_picture.png\"\ncall q, load\ncall q, getw\n" +
             PrintTop(6));
  std::remove(path.c_str());
  EXPECT_EQ(r.Out, Vals({0, 30, 20, 10, 4, 4}));
  EXPECT_NE(r.Err.find("warning: picture no_such_picture.png failed to load\n"), std::string::npos)
      << r.Err;
  EXPECT_EQ(r.Status, 0);

  // Other endings, and an image without pixels, write nothing and say so.
  r = RunImg(kRed4x4 + "push \"img_script_test.png\"\ncall p, save\nnew img, q\npush \"" + path +
             "\"\ncall q, save\n");
  // Both refusals are warnings only: nothing on standard output, status 0 and no file written.
  EXPECT_EQ(r.Out, "");
  EXPECT_NE(r.Err.find("warning: save img_script_test.png: only names ending in ruq or bmp are "
                       "written\n"),
            std::string::npos)
      << r.Err;
  EXPECT_NE(r.Err.find("warning: save img_script_test.bmp: the image has no pixels\n"),
            std::string::npos)
      << r.Err;
  EXPECT_EQ(r.Status, 0);
  EXPECT_FALSE(Exists("img_script_test.png"));
  EXPECT_FALSE(Exists(path));
}

TEST(ImgScript, NamesOfOtherKindsAreRefused) {
  // Every method given the int n warns and goes on; p stays 4 wide and its first pixel keeps alpha
  // 255.
  const std::string body = kRed4x4 + "new int, n\n";
  RunCases({
      {"copy", body + "push \"n\"\ncall p, copy\ncall p, getw\n" + PrintTop(1), Vals({4}), 0,
       "scripts/test:12: warning: image copy: n is not an image"},
      {"blit", body + "push \"n\"\ncall p, blit\n", "", 0,
       "scripts/test:12: warning: image blit: n is not an image"},
      {"clone", body + "push \"n\"\ncall p, clone\ncall p, getw\n" + PrintTop(1), Vals({4}), 0,
       "scripts/test:12: warning: image clone: n is not an image"},
      {"equal pushes 0", body + "push \"n\"\ncall p, equal\n" + PrintTop(1), Vals({0}), 0,
       "scripts/test:12: warning: image equal: n is not an image"},
      {"convert", body + "push \"n\"\ncall p, convert\n", "", 0,
       "scripts/test:12: warning: image convert: n is not an image"},
      {"erase", body + "push \"n\"\ncall p, erase\npush 0\npush 0\ncall p, getrgba\n" + PrintTop(1),
       Vals({255}), 0, "scripts/test:12: warning: image erase: n is not an image"},
  });
}

TEST(ImgScript, FatalErrors) {
  RunCases({
      {"missing name", "new img, p\npush \"ghost\"\ncall p, copy\n", "\nno such var: ghost", 1},
      {"missing name of equal", "new img, p\npush \"ghost\"\ncall p, equal\n",
       "\nno such var: ghost", 1},
      {"too few arguments", "new img, p\npush 1\ncall p, setpos\n", "\nPopArg  : stack pointer < 0",
       1},
  });
  // Each number is passed straight to CallBuiltin after the script ends, bypassing name lookup,
  // and each must be reported as unknown and end the run with status 1.
  for (int number : {26, 27, static_cast<int>(kImgMethodCount), -1}) {
    SCOPED_TRACE(number);
    ScriptRun r =
        RunImg("new img, p\n", [number] { gInterpreter->LookupVar("p")->CallBuiltin(number); });
    EXPECT_EQ(r.Out, "\nimage unknown built in method " + std::to_string(number));
    EXPECT_EQ(r.Status, 1);
  }
}

TEST(ImgScript, InTheSceneUntilDeleted) {
  // Deleting p takes it out of the scene while q stays; the callback prints the count and q's
  // presence inside the run so they reach r.Out.
  ScriptRun r = RunImg("new img, p\nnew img, q\ndelete p\n", [] {
    auto* q = dynamic_cast<Image*>(gInterpreter->LookupVar("q"));
    std::printf("%d %d", gScene->ImageCount(), q && gScene->HasImage(q) ? 1 : 0);
  });
  EXPECT_EQ(r.Out, "1 1");
  EXPECT_EQ(r.Status, 0);
}

}  // namespace
