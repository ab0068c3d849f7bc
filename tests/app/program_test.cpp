// The program as a whole: run build/advengine in a temporary game folder and check what it
// writes and how it ends.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "support/temp_dir.h"

namespace {

struct Outcome {
  std::string Out;
  int Status = -1;
};

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mkdir((Folder + "/configs").c_str(), 0755);
    mkdir((Folder + "/scripts").c_str(), 0755);
  }

  void Write(const std::string& name, const std::string& text) {
    std::ofstream(Folder + "/" + name, std::ios::binary) << text;
  }
  // A 32-bit dummy screen, as the tests' display needs.
  void WriteConfig(const std::string& extra = "") {
    Write("configs/ruq_config", "<config><screen>320 240 32 0 0</screen>" + extra + "</config>");
  }
  Outcome Run() {
    std::string cmd = "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy '" +
                      std::string(ADV_BINARY_DIR) + "/advengine' '" + Folder + "' 2>/dev/null";
    Outcome o;
    FILE* p = popen(cmd.c_str(), "r");
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) o.Out.append(buf, n);
    int status = pclose(p);
    o.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return o;
  }
  TempDir Dir;
  const std::string Folder = Dir.Dir();
};

TEST_F(ProgramTest, UnknownActiveGameEndsAtOnceWithStatusZero) {
  WriteConfig("<activegame> gamechooser</activegame>");
  Outcome o = Run();
  EXPECT_EQ(o.Status, 0);
  EXPECT_EQ(o.Out.find("failed to open asm file"), std::string::npos);
}

TEST_F(ProgramTest, MissingScriptIsFatal) {
  WriteConfig();
  Outcome o = Run();
  EXPECT_EQ(o.Status, 1);
  EXPECT_NE(o.Out.find("failed to open asm file!"), std::string::npos) << o.Out;
}

TEST_F(ProgramTest, MissingFontIsReportedAndTheGameStillRuns) {
  WriteConfig("<font>nowhere.ttf 12 1 2 3</font>");
  Write("scripts/game", "  main\n");
  Write("scripts/main",
        "push \"g\"\ncall gameapi, play\ngame g\nmethod init\nnew string, s\n"
        "mov s, \"hello\"\ncall s, print\ncall gameapi, exit\nend method\nmethod exit\n"
        "end method\nend game\n");
  Outcome o = Run();
  EXPECT_EQ(o.Status, 0) << o.Out;
  EXPECT_NE(o.Out.find("cannot open font nowhere.ttf"), std::string::npos) << o.Out;
  EXPECT_NE(o.Out.find("string s: hello"), std::string::npos) << o.Out;
}

TEST_F(ProgramTest, GamesChainThroughPlay) {
  WriteConfig();
  Write("scripts/game", "chain");
  Write("scripts/chain",
        "push \"first\"\ncall gameapi, play\n"
        "game first\nmethod init\nnew string, s\nmov s, \"one\"\ncall s, print\n"
        "push \"second\"\ncall gameapi, play\nend method\nmethod exit\nend method\nend game\n"
        "game second\nmethod init\nnew string, s\nmov s, \"two\"\ncall s, print\n"
        "call gameapi, exit\nend method\nmethod exit\nend method\nend game\n");
  Outcome o = Run();
  EXPECT_EQ(o.Status, 0) << o.Out;
  size_t one = o.Out.find("string s: one");
  size_t two = o.Out.find("string s: two");
  ASSERT_NE(one, std::string::npos) << o.Out;
  ASSERT_NE(two, std::string::npos) << o.Out;
  EXPECT_LT(one, two);
}

TEST_F(ProgramTest, ScriptErrorsEndWithStatusOneAndContext) {
  WriteConfig();
  Write("scripts/game", "bad");
  Write("scripts/bad",
        "push \"g\"\ncall gameapi, play\ngame g\nmethod init\ncall nothing, here\n"
        "mov missing, 1\nend method\nend game\n");
  Outcome o = Run();
  EXPECT_EQ(o.Status, 1);
  EXPECT_NE(o.Out.find("\ngame : g"), std::string::npos) << o.Out;
  EXPECT_NE(o.Out.find("no such var:"), std::string::npos) << o.Out;
}

}  // namespace

namespace {

// The default game must start and keep running until the player leaves.
TEST(DemoGame, StartsAndKeepsRunning) {
  const std::string game = std::string(ADV_SOURCE_DIR) + "/games/demo";
  std::string cmd = "cd '" + game +
                    "' && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "
                    "timeout 3 '" +
                    std::string(ADV_BINARY_DIR) + "/advengine' 2>/dev/null";
  FILE* p = popen(cmd.c_str(), "r");
  std::string out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  int status = pclose(p);
  EXPECT_EQ(WEXITSTATUS(status), 124) << out;  // still running when the timeout ended it
  // Only the font may be missing (the set-up copies it); nothing else is reported.
  EXPECT_EQ(out.find("failed"), std::string::npos) << out;
  EXPECT_EQ(out.find("no such"), std::string::npos) << out;
}

}  // namespace
