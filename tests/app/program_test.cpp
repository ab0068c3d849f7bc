// The program as a whole: run build/advengine in a temporary game folder and check what it
// writes and how it ends.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "support/temp_dir.h"

namespace {

// Status stays -1 when the program did not end through a normal exit.
struct Outcome {
  std::string Out;
  std::string Err;
  int Status = -1;
};

class ProgramTest : public ::testing::Test {
 protected:
  // Every test writes into configs and scripts, so both folders must exist before any Write.
  void SetUp() override {
    mkdir((Folder + "/configs").c_str(), 0755);
    mkdir((Folder + "/scripts").c_str(), 0755);
  }

  void Write(const std::string& name, const std::string& text) {
    std::ofstream(Folder + "/" + name, std::ios::binary) << text;
  }
  // A 32-bit dummy screen, as the tests' display needs.
  void WriteConfig(const std::string& extra = "") {
    // extra goes inside <config>, after the screen entry.
    Write("configs/ruq_config", "<config><screen>320 240 32 0 0</screen>" + extra + "</config>");
  }
  // `before` goes before the program's path (more variables, or a command that starts it),
  // `options` after it.
  Outcome Run(const std::string& before = "", const std::string& options = "") {
    // The dummy drivers come first, so a later assignment in `before` takes their place. Standard
    // error goes to a file, so the pipe carries only standard output.
    std::string cmd = "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy " + before + " '" +
                      std::string(ADV_BINARY_DIR) + "/advengine' " + options + " '" + Folder +
                      "' 2>'" + Folder + "/stderr.txt'";
    Outcome o;
    FILE* p = popen(cmd.c_str(), "r");
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) o.Out.append(buf, n);
    // pclose gives a wait status; a program ended by a signal is reported as -1 rather than as a
    // status.
    int status = pclose(p);
    o.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream err(Folder + "/stderr.txt", std::ios::binary);
    o.Err.assign(std::istreambuf_iterator<char>(err), std::istreambuf_iterator<char>());
    return o;
  }
  TempDir Dir;
  // Dir is declared before Folder, so it is constructed first and Dir.Dir() is ready here.
  const std::string Folder = Dir.Dir();
};

// The active game names no script game, so the program must end with 0 without ever trying to open
// a script.
TEST_F(ProgramTest, UnknownActiveGameEndsAtOnceWithStatusZero) {
  WriteConfig("<activegame> gamechooser</activegame>");
  Outcome o = Run();
  EXPECT_EQ(o.Status, 0);
  EXPECT_EQ(o.Out.find("failed to open asm file"), std::string::npos);
}

// No scripts/game is written, so loading has nothing to open and the program ends with status 1.
TEST_F(ProgramTest, MissingScriptIsFatal) {
  WriteConfig();
  Outcome o = Run();
  EXPECT_EQ(o.Status, 1);
  EXPECT_NE(o.Out.find("failed to open asm file!"), std::string::npos) << o.Out;
}

TEST_F(ProgramTest, MissingFontIsReportedAndTheGameStillRuns) {
  // rfind at position 0 checks that standard error starts with the font message. The second check
  // keeps the message off standard output.
  WriteConfig("<font>nowhere.ttf 12 1 2 3</font>");
  // Leading blanks before the script's name must still find scripts/main.
  Write("scripts/game", "  main\n");
  Write("scripts/main",
        "push \"g\"\ncall gameapi, play\ngame g\nmethod init\nnew string, s\n"
        "mov s, \"hello\"\ncall s, print\ncall gameapi, exit\nend method\nmethod exit\n"
        "end method\nend game\n");
  Outcome o = Run();
  EXPECT_EQ(o.Status, 0) << o.Out;
  EXPECT_EQ(o.Err.rfind("cannot open font nowhere.ttf: ", 0), 0u) << o.Err;
  EXPECT_EQ(o.Out.find("cannot open font"), std::string::npos) << o.Out;
  EXPECT_NE(o.Out.find("string s: hello"), std::string::npos) << o.Out;
}

// Both prints must appear, with the first game's print before the second's.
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

// The error report goes to standard output, naming the game it happened in.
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

// Every exit status the README's table lists, from the program itself.
TEST_F(ProgramTest, EachExitStatus) {
  // This script plays a game whose init ends the games at once.
  const char* const kEnds =
      "push \"g\"\ncall gameapi, play\ngame g\nmethod init\ncall gameapi, exit\nend method\n"
      "method exit\nend method\nend game\n";
  // This script fails on a variable that was never made.
  const char* const kFails =
      "push \"g\"\ncall gameapi, play\ngame g\nmethod init\n"
      "mov missing, 1\nend method\nend game\n";
  // This script loops forever, so only a signal can end it.
  const char* const kLoops =
      "push \"g\"\ncall gameapi, play\ngame g\nmethod init\nl:\njmp l\nend method\nend game\n";
  const struct {
    const char* Name;
    const char* Script;
    const char* Before;
    const char* Options;
    int Status;
  } cases[] = {
      {"the games end", kEnds, "", "", 0},
      {"--check finds nothing", kEnds, "", "--check", 0},
      {"a script error", kFails, "", "", 1},
      {"--check finds a problem", "nosuch 1\n", "", "--check", 1},
      {"a wrong option", kEnds, "", "--nosuch", 2},
      {"SIGTERM", kLoops, "timeout --preserve-status -s TERM 3", "", 128 + SIGTERM},
      {"SDL cannot start", kEnds, "SDL_VIDEODRIVER=nosuch", "", 255},
  };
  // The configuration and scripts/game are shared by all cases; each case rewrites only
  // scripts/main.
  WriteConfig();
  Write("scripts/game", "main");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Write("scripts/main", c.Script);
    const Outcome o = Run(c.Before, c.Options);
    // With a signal, the expected status is 128 + SIGTERM, which is 143 where SIGTERM is 15.
    EXPECT_EQ(o.Status, c.Status) << o.Out;
  }
}

}  // namespace

namespace {

// The default game must start and keep running until the player leaves.
TEST(DemoGame, StartsAndKeepsRunning) {
  const std::string game = std::string(ADV_SOURCE_DIR) + "/games/demo";
  // No folder is passed to the engine, so it plays the demo folder it is started in. Standard
  // error is discarded.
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
  // timeout ends with 124 when it had to stop the command, so a program that ended earlier fails
  // this check.
  EXPECT_EQ(WEXITSTATUS(status), 124) << out;  // still running when the timeout ended it
  // Only the font may be missing (the set-up copies it); nothing else is reported.
  EXPECT_EQ(out.find("failed"), std::string::npos) << out;
  EXPECT_EQ(out.find("no such"), std::string::npos) << out;
}

}  // namespace
