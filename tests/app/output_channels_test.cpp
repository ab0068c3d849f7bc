// Standard output belongs to the script: a game that meets damaged files, refused arguments
// and limits prints there only its own output, and every such message is one warning line on
// standard error with the position of the script instruction that caused it.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <string>

#include "app/registry.h"
#include "platform/video_fixture.h"
#include "scene/scene.h"
#include "support/script_harness.h"
#include "support/temp_dir.h"

using namespace adv;

namespace {

// RunScript receives this as its set-up step: it makes sure the test video is up and then puts a
// fresh Scene into the global gScene.
void SceneSetup() {
  testvideo::EnsureVideo();
  gScene = new Scene();
}

// The path is built from the source folder so that the font file exists, and the font case
// therefore warns about the size and not about a missing file.
std::string VeraPath() {
  return std::string(ADV_SOURCE_DIR) + "/games/demo/configs/fonts/Vera.ttf";
}

// The script's own last words, after whatever provoked a warning.
const char kDone[] = "new string, done\nmov done, \"over\"\ncall done, print\n";

TEST(OutputChannels, EngineMessagesAreWarningsAtTheScriptLine) {
  RegisterScriptTypes();
  TempDir dir;
  // The stream is a temporary, so it is flushed and closed at the end of its statement, before the
  // path is returned; each script then reads the complete file.
  auto write = [&](const char* name, const std::string& bytes) {
    std::ofstream(dir.File(name), std::ios::binary) << bytes;
    return dir.File(name);
  };
  // These files are written before the cases because the case sources and the expected warnings
  // contain their paths.
  const std::string graph =
      write("edges.ptf",
            "<><graph>2</graph><vertex><v>0 0 0 0 0</v><v>0 5 5 0 0</v></vertex><edge></edge></>");
  const std::string anim = write("snd.pyz", "<f> -1 early 0 0 <action> a <f> -1 x 0 0");
  const std::string png = write("words.png", "just some words");
  const std::string wav = write("junk.wav", "RIFF\x04\x00\x00\x00WAVE");
  // Name labels the trace, Source is the script that provokes the message, and Warning must appear
  // somewhere in standard error.
  struct Case {
    const char* Name;
    std::string Source;
    std::string Warning;  // the text after "warning: "
  } cases[] = {
      {"a damaged walk graph",
       "new path, p\npush \"" + graph + "\"\npush 10\npush 10\npush 10.0\npush 0\ncall p, build\n",
       "walk graph " + graph + ": \"v\" entry 1 gives slot 0 again; the later one is kept"},
      {"a walk asked for without an animation", "new path, p\npush 30\npush 100\ncall p, goto\n",
       "path p goto: no animation is linked"},
      {"a build cell outside the screen",
       "new path, p\npush \"x.ptf\"\npush 20\npush 241\npush 4.0\npush 0\ncall p, build\n",
       "path p build: cell 20 x 241 outside 1 x 1 .. 320 x 240"},
      {"faults in an animation description", "new anima, a\npush \"" + anim + "\"\ncall a, load\n",
       "animation " + anim + ": 1 frame lines before the first <action> are left out"},
      {"a damaged picture", "new img, i\npush \"" + png + "\"\ncall i, load\n",
       "LoadImage: " + png + ": "},
      {"a damaged sound", "new snd, s\npush \"" + wav + "\"\ncall s, load\n",
       "failed to load sound " + wav + ": "},
      {"a menu file that is not there", "new menu, m\npush \"/nowhere.menu\"\ncall m, load\n",
       "menu: cannot read the menu file /nowhere.menu"},
      {"a filter turned by too large a number",
       "new img, i\nnew filter, f\npush \"i\"\ncall f, link\nnew real, big\nmov big, 3.0e38\n"
       "mul big, 10.0\npop big\npush big\ncall f, setangle\n",
       "filter f: rotation by inf refused"},
      {"a font size out of range",
       "new font, f\npush \"" + VeraPath() + "\"\npush 0\ncall f, load\n",
       "font " + VeraPath() + ": size 0 is outside 1..256"},
      {"a text background that cannot be made",
       "new text, t\npush 255\npush 0\npush 0\npush 0\ncall t, buildbkg\n",
       "text t: a background of 0x0 cannot be made"},
  };
  // Matches one whole warning line: the script file, a line number, the marker and the text up to
  // its newline.
  const std::regex warningLine(R"(scripts/test:[0-9]+: warning: [^\n]*\n)");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // kDone is appended so that every case ends by printing the same line, whatever went wrong
    // before it.
    ScriptRun r = RunScript(c.Source + kDone, SceneSetup);
    EXPECT_EQ(r.Status, 0);
    // Standard output must hold only the script's own print, so nothing about the fault may reach
    // it.
    EXPECT_EQ(r.Out, "\nstring done: over");
    // For the picture and the sound the expected text stops at ": ", so the library's own reason
    // after it can be anything.
    EXPECT_NE(r.Err.find(": warning: " + c.Warning), std::string::npos) << r.Err;
    // Every line of standard error is a whole warning with its script position.
    std::string rest = r.Err;
    // match_continuous anchors each match at the front of rest, so the loop eats whole warning
    // lines one by one and stops at the first stray text. For example, "scripts/test:3: warning:
    // x\nnoise" leaves "noise", and the check below fails.
    std::smatch m;
    while (std::regex_search(rest, m, warningLine, std::regex_constants::match_continuous))
      rest = m.suffix();
    EXPECT_EQ(rest, "") << r.Err;
  }
}

}  // namespace
