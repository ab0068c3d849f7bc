// Recorded sessions end to end: the monkey plays and records a small game headless, replays of
// the recording reach the same checkpoints every time, assertions and changed scripts fail a
// replay, bad recordings end it with one message, and a session played with real input under
// Xvfb replays headless to the same output.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app/real_input_support.h"
#include "support/headless_run.h"
#include "support/temp_dir.h"

namespace {

// Clicks print a random number and the pointer's x and move a box there; keys print another
// random number. Every click checks an assertion that holds.
const char* kGame =
    "push \"g\"\ncall gameapi, play\n"
    "game g\n"
    "method init\n"
    "  new int, r\n  push 1000\n  call r, set\n  new int, n\n"
    "  new img, box\n  push 20\n  push 20\n  push 200\n  push 40\n  push 40\n  push 255\n"
    "  call box, create\n"
    "end method\n"
    "method mouselclick\n"
    "  call r, rand\n  pop n\n  call n, print\n"
    "  call mouse, getpx\n  pop n\n  call n, print\n"
    "  call mouse, getpos\n  call box, setpos\n"
    "  push 1\n  push \"always\"\n  call engine, assert\n"
    "end method\n"
    "method keydown\n  call r, rand\n  pop n\n  call n, print\nend method\n"
    "end game\n";

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

class SessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mkdir((Folder + "/configs").c_str(), 0755);
    mkdir((Folder + "/scripts").c_str(), 0755);
    Write("configs/ruq_config",
          "<config><screen>320 240 32 0 0</screen><activegame>asmgame</activegame></config>");
    Write("scripts/game", "g");
    Write("scripts/g", kGame);
  }
  void Write(const std::string& name, const std::string& text) {
    std::ofstream(Folder + "/" + name, std::ios::binary) << text;
  }
  std::string Read(const std::string& name) {
    std::ifstream in(Folder + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  Outcome Run(const std::string& options) { return RunHeadless(Folder, options, Folder); }
  // The lines the game printed (not the checks).
  static std::string GameLines(const std::string& out) {
    std::string lines;
    size_t at = 0;
    while ((at = out.find("int n: ", at)) != std::string::npos) {
      const size_t end = out.find_first_of("\n", at);
      lines += out.substr(at, end - at) + ";";
      at = end;
    }
    return lines;
  }
  TempDir Dir;
  const std::string Folder = Dir.Dir();
};

TEST_F(SessionTest, MonkeySessionReplaysToTheSameStateEveryTime) {
  const Outcome monkey = Run(
      "--monkey 400 --seed 7 --record session.rec --fast --headless --check-frames 100,250,400");
  ASSERT_EQ(monkey.Status, 0) << monkey.Err;
  const std::string played = GameLines(monkey.Out);
  EXPECT_NE(played.find("int n: "), std::string::npos) << monkey.Out;  // the monkey clicked
  EXPECT_NE(monkey.Out.find("frame 400: screen "), std::string::npos) << monkey.Out;
  for (int run = 0; run < 10; ++run) {
    const Outcome replay = Run("--replay session.rec --fast --headless");
    EXPECT_EQ(replay.Status, 0) << run << replay.Out << replay.Err;
    EXPECT_NE(replay.Out.find("\nframe 100: passed"), std::string::npos) << replay.Out;
    EXPECT_NE(replay.Out.find("\nframe 400: passed"), std::string::npos) << replay.Out;
    EXPECT_NE(replay.Out.find("\n3 passed, 0 failed\n"), std::string::npos) << replay.Out;
    EXPECT_EQ(GameLines(replay.Out), played) << run;
  }
}

TEST_F(SessionTest, AChangedScriptWarnsAndTheFirstDifferingFrameFails) {
  ASSERT_EQ(Run("--monkey 300 --seed 3 --record session.rec --fast --headless --check-frames "
                "150,300")
                .Status,
            0);
  // The box is now wider.
  Write("scripts/g",
        Replaced(kGame, "push 20\n  push 20\n  push 200", "push 30\n  push 20\n  push 200"));
  const Outcome replay = Run("--replay session.rec --fast --headless");
  EXPECT_EQ(replay.Status, 1) << replay.Out;
  EXPECT_NE(replay.Err.find("session.rec: the scripts differ from the recorded ones"),
            std::string::npos)
      << replay.Err;
  EXPECT_NE(replay.Out.find("frame 150: failed:"), std::string::npos) << replay.Out;
  EXPECT_NE(replay.Out.find("0 passed, 2 failed\n"), std::string::npos) << replay.Out;
  // The recording kept its screens; the first differing one gets the replayed screen and a
  // difference picture beside the recording, the later one none.
  EXPECT_TRUE(std::filesystem::exists(Folder + "/session-150.png"));
  EXPECT_TRUE(std::filesystem::exists(Folder + "/session-150-replayed.png"));
  EXPECT_TRUE(std::filesystem::exists(Folder + "/session-150-difference.png"));
  EXPECT_FALSE(std::filesystem::exists(Folder + "/session-300-difference.png"));
  EXPECT_NE(replay.Out.find("pixels differ, shown in " + Folder + "/session-150-difference.png"),
            std::string::npos)
      << replay.Out;
}

TEST_F(SessionTest, AFailedAssertionOnlyWarnsInPlayButFailsAReplay) {
  // Every click fails the assertion.
  Write("scripts/g", Replaced(kGame, "push 1\n  push \"always\"", "push 0\n  push \"clicked\""));
  const Outcome monkey = Run("--monkey 120 --seed 11 --record session.rec --fast --headless");
  ASSERT_EQ(monkey.Status, 0) << monkey.Err;
  EXPECT_NE(monkey.Err.find("warning: assertion failed: clicked"), std::string::npos) << monkey.Err;
  const Outcome replay = Run("--replay session.rec --fast --headless");
  EXPECT_EQ(replay.Status, 1) << replay.Out;
  EXPECT_NE(replay.Out.find("assertion failed: scripts/g:"), std::string::npos) << replay.Out;
  EXPECT_NE(replay.Out.find(": clicked"), std::string::npos) << replay.Out;
  EXPECT_NE(replay.Out.find(" failed\n"), std::string::npos) << replay.Out;
  EXPECT_EQ(replay.Out.find("0 failed\n"), std::string::npos) << replay.Out;
}

TEST_F(SessionTest, BadRecordingsEndWithOneMessageAndStatusOne) {
  struct Case {
    const char* Name;
    std::string Text;  // written as bad.rec; null-like "-" leaves the file missing
    const char* Message;
  };
  const std::string header =
      "advengine-session 1\nengine advengine 0.1\ngame g\nscripts 0123456789abcdef\nseed 1\n"
      "screen 320 240 32 0\nstart 0\n";
  const Case cases[] = {
      {"missing", "-", "bad.rec: cannot open: No such file or directory"},
      {"foreign", "\x89PNG\r\n\x1a\n", "bad.rec: not a recorded session"},
      {"header cut short", "advengine-session 1\nengine x\n", "bad.rec: the header is cut short"},
      {"damaged record", header + "b 1\nf 2 p 9\n", "bad.rec: line 9: damaged record"},
  };
  for (const Case& c : cases) {
    std::remove((Folder + "/bad.rec").c_str());
    if (c.Text != "-") Write("bad.rec", c.Text);
    const Outcome o = Run("--replay bad.rec --fast --headless");
    EXPECT_EQ(o.Status, 1) << c.Name;
    EXPECT_EQ(o.Err, std::string("advengine: ") + c.Message + "\n") << c.Name;
    EXPECT_EQ(o.Out, "") << c.Name;
  }
}

TEST_F(SessionTest, ARecordingCutShortReplaysUpToItsEnd) {
  ASSERT_EQ(Run("--monkey 200 --seed 5 --record session.rec --fast --headless").Status, 0);
  std::string text = Read("session.rec");
  // Cut in the middle of a frame line, as a crash while writing would.
  text.resize(text.size() * 2 / 3);
  Write("session.rec", text);
  const Outcome replay = Run("--replay session.rec --fast --headless");
  EXPECT_EQ(replay.Status, 0) << replay.Out << replay.Err;
  EXPECT_NE(replay.Err.find("the recording ends after frame"), std::string::npos) << replay.Err;
  EXPECT_NE(replay.Out.find("0 passed, 0 failed\n"), std::string::npos) << replay.Out;
}

// A session played with real input (a window under Xvfb, xdotool) replays headless and fast
// to the same output and the same checkpoint.
TEST(SessionRealInput, RecordedPlayReplaysHeadless) {
  using namespace realinput;
  ASSERT_TRUE(Have("Xvfb") && Have("xdotool"))
      << "Xvfb and xdotool are needed: bash cmake/install-deps.sh";
  GameFolder game("Session_Record", "asmgame");
  game.Write("scripts/game", "g");
  game.Write("scripts/g", kGame);
  const char* steps =
      "step mousemove --window \"$win\" 130 115\n"
      "step click 1\n"
      "step mousemove --window \"$win\" 310 210\n"
      "step click 1\n"
      "step key a\n"
      "x key alt+F4\n";
  const int status = game.Drive(
      DriverStart("Session Record", "--record session.rec --check-frames 5") + steps + kDriverEnd);
  const std::string out = game.Read("out.txt"), err = game.Read("err.txt");
  ASSERT_EQ(status, 0) << err;
  ASSERT_NE(out.find("int n: 130"), std::string::npos) << out << err;
  ASSERT_NE(out.find("int n: 310"), std::string::npos) << out << err;
  const std::string cmd = "cd '" + game.Dir + "' && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy '" +
                          std::string(ADV_BINARY_DIR) +
                          "/advengine' --replay session.rec --fast --headless . >replay.txt "
                          "2>replay-err.txt";
  const int replayStatus = std::system(cmd.c_str());
  const std::string replay = game.Read("replay.txt");
  EXPECT_TRUE(WIFEXITED(replayStatus) && WEXITSTATUS(replayStatus) == 0)
      << replay << game.Read("replay-err.txt");
  // The game's lines, in the same order, then the check.
  const std::string played = out.substr(out.find("int n: "));
  EXPECT_NE(replay.find(played.substr(0, played.find("frame 5"))), std::string::npos)
      << "played:\n"
      << out << "replayed:\n"
      << replay;
  EXPECT_NE(replay.find("\nframe 5: passed"), std::string::npos) << replay;
  EXPECT_NE(replay.find("1 passed, 0 failed\n"), std::string::npos) << replay;
}

}  // namespace
