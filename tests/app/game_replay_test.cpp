// The games' recorded sessions: the demo's and the tutorial's plays, recorded with real input
// under Xvfb (games/*/tests/record.sh) with a checkpoint every 15 frames, replay headless and
// fast to the recorded screen and state at every checkpoint, ten times out of ten; a monkey
// session of the demo replays to the same state every time.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "support/headless_run.h"
#include "support/temp_dir.h"

namespace {

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs the engine headless in `dir` with `options` and the game folder `game`.
Outcome Engine(const std::string& dir, const std::string& options, const std::string& game) {
  return RunHeadless(dir, options, game);
}

// The checkpoints a recording carries ("c FRAME SCREEN STATE" lines).
int Checkpoints(const std::string& text) {
  int count = 0;
  for (size_t at = 0; (at = text.find("\nc ", at)) != std::string::npos; ++at) ++count;
  return count;
}

// The "frame N: screen ... state ..." line of a replay's output, or "" without one.
std::string HashLine(const std::string& out, long frame) {
  const std::string head = "frame " + std::to_string(frame) + ": screen ";
  const size_t at = out.find(head);
  if (at == std::string::npos) return "";
  return out.substr(at, out.find('\n', at) - at);
}

struct Recording {
  const char* Game;  // below games/
  const char* File;  // below the game's folder
  int MinChecks;     // the play is long enough to reach every step it shows
};

TEST(GameRecordings, ReplayToTheRecordedCheckpointsTenTimesOutOfTen) {
  const Recording recordings[] = {
      // The walk (a click and an arrow key), the signpost's dialog menu and its submenu, the
      // pause and the resume.
      {"demo", "tests/walk_menu_pause.rec", 20},
      // The locked door, the key, the door into the garden, the gate back to the hall, the
      // garden again and the flower that ends the game.
      {"tutorial", "tests/rooms.rec", 10},
  };
  for (const Recording& r : recordings) {
    const std::string game = std::string(ADV_SOURCE_DIR) + "/games/" + r.Game;
    const std::string file = game + "/" + r.File;
    const int checks = Checkpoints(ReadText(file));
    ASSERT_GE(checks, r.MinChecks) << file;
    const std::string closing = "\n" + std::to_string(checks) + " passed, 0 failed\n";
    TempDir dir;
    // Frame 7 has no checkpoint: the replay prints its hashes, which stay the same every run.
    std::string first;
    for (int run = 0; run < 10; ++run) {
      const Outcome o =
          Engine(dir.Dir(), "--replay '" + file + "' --fast --headless --check-frames 7", game);
      ASSERT_EQ(o.Status, 0) << r.Game << " run " << run << "\n" << o.Out << o.Err;
      EXPECT_NE(o.Out.find(closing), std::string::npos) << r.Game << " run " << run << "\n"
                                                        << o.Out;
      EXPECT_EQ(o.Out.find("failed:"), std::string::npos) << r.Game << "\n" << o.Out;
      const std::string hashes = HashLine(o.Out, 7);
      ASSERT_NE(hashes, "") << o.Out;
      if (run == 0) first = hashes;
      EXPECT_EQ(hashes, first) << r.Game << " run " << run;
    }
  }
}

TEST(GameRecordings, AMonkeySessionOfTheDemoReplaysToTheSameStateEveryTime) {
  const std::string game = std::string(ADV_SOURCE_DIR) + "/games/demo";
  TempDir dir;
  const Outcome monkey = Engine(dir.Dir(),
                                "--monkey 1000 --seed 23 --record monkey.rec --fast --headless "
                                "--check-frames 250,500,750,1000",
                                game);
  ASSERT_EQ(monkey.Status, 0) << monkey.Out << monkey.Err;
  const std::string recorded = HashLine(monkey.Out, 1000);
  ASSERT_NE(recorded, "") << monkey.Out;
  std::string first;
  for (int run = 0; run < 3; ++run) {
    const Outcome o =
        Engine(dir.Dir(), "--replay monkey.rec --fast --headless --check-frames 999", game);
    ASSERT_EQ(o.Status, 0) << "run " << run << "\n" << o.Out << o.Err;
    EXPECT_NE(o.Out.find("\nframe 1000: passed"), std::string::npos) << o.Out;
    EXPECT_NE(o.Out.find("\n4 passed, 0 failed\n"), std::string::npos) << o.Out;
    const std::string hashes = HashLine(o.Out, 999);
    ASSERT_NE(hashes, "") << o.Out;
    if (run == 0) first = hashes;
    EXPECT_EQ(hashes, first) << "run " << run;
  }
}

}  // namespace
