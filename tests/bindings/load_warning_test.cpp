// Files a script asks for that fail to load give a warning at the script line, once per
// place, on standard error; standard output stays as it was.
#include <gtest/gtest.h>

#include <string>

#include "bindings/anima.h"
#include "bindings/img.h"
#include "bindings/menu.h"
#include "bindings/snd.h"
#include "bindings/vector.h"
#include "platform/video_fixture.h"
#include "scene/scene.h"
#include "support/script_harness.h"

using namespace adv;

TEST(LoadWarnings, PictureAndSoundThatFailToLoad) {
  RegisterImgType();
  RegisterSndType();
  ScriptRun r = RunScript(
      "new img, p\n"                    // 1
      "new snd, s\n"                    // 2
      "new int, i\n"                    // 3
      "method m\n"                      // 4
      "l:\n"                            // 5
      "push \"nowhere/missing.png\"\n"  // 6
      "call p, load\n"                  // 7
      "add i, 1\n"                      // 8
      "pop i\n"                         // 9
      "cmp i, 3\n"                      // 10
      "jl l\n"                          // 11
      "end method\n"                    // 12
      "cthis m\n"                       // 13
      "push \"nowhere/missing.wav\"\n"  // 14
      "call s, load\n",                 // 15
      [] {
        testvideo::EnsureVideo();
        gScene = new Scene();
      });
  EXPECT_EQ(r.Status, 0);
  EXPECT_EQ(r.Out.find("warning"), std::string::npos) << r.Out;
  EXPECT_EQ(r.Err,
            "scripts/test:7: warning: picture nowhere/missing.png failed to load\n"
            "scripts/test:15: warning: failed to load sound nowhere/missing.wav: cannot open the "
            "file\n");
}

// A file the reader refuses before reading (here a device that never ends) gets the reader's
// one warning; the loader that asked does not add its own about the same file.
TEST(LoadWarnings, ARefusedFileGetsOneWarning) {
  struct Case {
    const char* Type;
    const char* Kind;  // the reader's words for the kind of file
  };
  const Case cases[] = {
      {"img", "a picture"},    {"anima", "a text file"}, {"vector", "a text file"},
      {"menu", "a text file"}, {"snd", "a sound"},
  };
  RegisterImgType();
  RegisterSndType();
  RegisterAnimaType();
  RegisterVectorType();
  RegisterMenuType();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Type);
    ScriptRun r =
        RunScript(std::string("new ") + c.Type + ", x\npush \"/dev/zero\"\ncall x, load\n", [] {
          testvideo::EnsureVideo();
          gScene = new Scene();
        });
    EXPECT_EQ(r.Status, 0);
    EXPECT_EQ(r.Err, std::string("scripts/test:3: warning: /dev/zero: not a regular file; ") +
                         c.Kind + " is read only from one\n");
  }
}
