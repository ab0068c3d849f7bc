// The program driven one frame at a time, the way a browser's frame callback drives it: the
// games follow each other across calls and the last call tears everything down.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "app/entry.h"
#include "support/temp_dir.h"

namespace {

class ProgramStep : public ::testing::Test {
 protected:
  void SetUp() override {
    Start = std::filesystem::current_path();
    Game.Write("configs/ruq_config", "<config><screen>160 120 32 0 0</screen></config>");
    Game.Write("scripts/game", "main\n");
  }
  void TearDown() override { std::filesystem::current_path(Start); }

  // Steps until the program ends; the number of steps that played a frame.
  int StepToEnd(int& status) {
    int steps = 0;
    while (adv::StepEngine(status)) {
      ++steps;
      if (steps > 1000) break;
    }
    return steps;
  }

  TempDir Game;
  std::filesystem::path Start;
};

TEST_F(ProgramStep, GamesFollowEachOtherAcrossSteps) {
  // Game a hands over in its "init"; game b runs until its timer has counted three frames.
  Game.Write("scripts/main",
             "push \"a\"\ncall gameapi, play\n"
             "game a\nmethod init\n  push \"b\"\n  call gameapi, play\nend method\n"
             "method exit\n  new string, s\n  mov s, \"a ends\"\n  call s, print\nend method\n"
             "end game\n"
             "game b\nmethod init\n  new timer, t\n  push 3\n  call t, settick\n  push 1\n"
             "  call t, setcycle\n  push \"onfinish\"\n  push \"done\"\n  call t, addmethod\n"
             "  call t, play\nend method\n"
             "method done\n  call gameapi, exit\nend method\nend game\n");
  std::string args[] = {"advengine", "--quiet", Game.Dir()};
  char* argv[] = {args[0].data(), args[1].data(), args[2].data()};
  int status = -1;
  testing::internal::CaptureStdout();
  ASSERT_TRUE(adv::BeginEngine(3, argv, status));
  const int steps = StepToEnd(status);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(status, 0);
  EXPECT_GE(steps, 3);
  EXPECT_LE(steps, 5);
  EXPECT_NE(out.find("a ends"), std::string::npos) << out;
  EXPECT_FALSE(adv::StepEngine(status));  // over is over
}

TEST_F(ProgramStep, AScriptErrorInAStepEndsTheProgramWithItsStatus) {
  Game.Write("scripts/main",
             "push \"g\"\ncall gameapi, play\n"
             "game g\nmethod init\n  call nothing, here\nend method\nend game\n");
  std::string args[] = {"advengine", "--quiet", Game.Dir()};
  char* argv[] = {args[0].data(), args[1].data(), args[2].data()};
  int status = -1;
  testing::internal::CaptureStderr();
  ASSERT_TRUE(adv::BeginEngine(3, argv, status));
  StepToEnd(status);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(status, 1);
}

TEST_F(ProgramStep, OptionsThatEndAtOnceNeverStep) {
  std::string args[] = {"advengine", "--version"};
  char* argv[] = {args[0].data(), args[1].data()};
  int status = -1;
  testing::internal::CaptureStdout();
  EXPECT_FALSE(adv::BeginEngine(2, argv, status));
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(status, 0);
}

}  // namespace
