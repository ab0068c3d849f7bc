// A game folder made by copying games/tutorial runs as it is, even without its own copy of the
// default font (the engine takes the system's Vera) and without the walk-path editor's menu
// file (the editor writes its own).
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

const char* const kSystemFont = "/usr/share/fonts/truetype/ttf-bitstream-vera/Vera.ttf";
const std::string kFontWarning = std::string("font: configs/fonts/Vera.ttf is missing; using ") +
                                 kSystemFont + " (copy it into the game folder to ship it)\n";

struct Outcome {
  std::string Out;
  std::string Err;
  int Status = -1;
};

class GameCopyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(kSystemFont)) GTEST_SKIP() << "no " << kSystemFont;
    fs::copy(std::string(ADV_SOURCE_DIR) + "/games/tutorial", Folder, fs::copy_options::recursive);
    fs::remove(Folder + "/configs/fonts/Vera.ttf");
    fs::remove_all(Folder + "/configs/progs");
  }
  // The program on the folder for at most `seconds` (status 124: still running then).
  Outcome Run(const std::string& options, int seconds) {
    const std::string cmd = "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout " +
                            std::to_string(seconds) + " '" + std::string(ADV_BINARY_DIR) +
                            "/advengine' " + options + " '" + Folder + "' 2>'" + Folder +
                            "/stderr.txt'";
    Outcome o;
    FILE* p = popen(cmd.c_str(), "r");
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) o.Out.append(buf, n);
    const int status = pclose(p);
    o.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    o.Err = ReadFile(Folder + "/stderr.txt");
    return o;
  }
  TempDir Dir;
  const std::string Folder = Dir.Dir();
};

TEST_F(GameCopyTest, TheGameRunsWithTheSystemFont) {
  Outcome o = Run("", 3);
  EXPECT_EQ(o.Status, 124) << o.Out << o.Err;  // still running when the timeout ended it
  EXPECT_EQ(o.Out, "");
  // One warning, then the note of the timeout's signal.
  EXPECT_EQ(o.Err.rfind(kFontWarning, 0), 0u) << o.Err;
  EXPECT_EQ(o.Err.find("cannot open font"), std::string::npos) << o.Err;
  // Its texts have letters: a text of two characters drawn from the glyph cache has a width.
  WriteFile(Folder + "/scripts/game", "check");
  WriteFile(Folder + "/scripts/check",
            "push \"g\"\ncall gameapi, play\ngame g\nmethod init\nnew text, t\npush \"Hi\"\n"
            "call t, set\ncall t, getw\npop $a\ncmp $a, 10\njl thin\nnew string, s\n"
            "mov s, \"letters\"\ncall s, print\nthin:\ncall gameapi, exit\nend method\nend game\n");
  o = Run("", 10);
  EXPECT_EQ(o.Status, 0) << o.Err;
  EXPECT_EQ(o.Out, "\nstring s: letters");
}

TEST_F(GameCopyTest, ThePathEditorWritesItsMenuFile) {
  Outcome o = Run("--tool ptbuilder", 3);
  EXPECT_EQ(o.Status, 124) << o.Out << o.Err;
  EXPECT_NE(o.Err.find("ptbuilder: configs/progs/ptbuilder.db was missing; the "
                       "editor's menu is written there\n"),
            std::string::npos)
      << o.Err;
  EXPECT_EQ(o.Err.find("no menu element"), std::string::npos) << o.Err;
  const std::string menu = ReadFile(Folder + "/configs/progs/ptbuilder.db");
  EXPECT_NE(menu.find("<exit>Exit</exit>"), std::string::npos) << menu;
  // The second start finds it.
  o = Run("--tool ptbuilder", 3);
  EXPECT_EQ(o.Status, 124);
  EXPECT_EQ(o.Err.find("ptbuilder.db"), std::string::npos) << o.Err;
}

}  // namespace
