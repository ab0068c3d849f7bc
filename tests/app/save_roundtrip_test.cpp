// Saves of a real game in play: the demo's recorded session replays, and at each of its
// checkpoints the game is saved, loaded back in place and saved again. The second save is the
// same bytes as the first, the state hash after loading is the one at saving, and the replay
// then goes on to pass every later checkpoint (the load changed nothing the game can see).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/entry.h"
#include "bindings/save_slots.h"
#include "core/save_format.h"
#include "host/session_host.h"
#include "host/state_hash.h"
#include "support/temp_dir.h"

namespace {

struct RoundTrip {
  long Frame;
  bool SameBytes;
  bool SameHash;
  size_t Size;
};
std::vector<RoundTrip> Trips;
std::string FirstSave;

void SaveLoadSave(adv::Game&, long frame) {
  const std::string hashBefore = adv::StateHash();
  const std::string first = adv::SaveBytes("round trip");
  const bool loaded = adv::LoadSaveBytes(first.data(), first.size(), "round trip");
  const std::string hashAfter = adv::StateHash();
  const std::string second = adv::SaveBytes("round trip");
  Trips.push_back({frame, loaded && first == second, hashBefore == hashAfter, first.size()});
  if (FirstSave.empty()) FirstSave = first;
}

TEST(SaveRoundTrip, DemoReplaySavesLoadsAndSavesAgainIdenticallyAtEveryCheckpoint) {
  const std::string game = std::string(ADV_SOURCE_DIR) + "/games/demo";
  const std::string rec = game + "/tests/walk_menu_pause.rec";
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  adv::SetCheckpointHook(SaveLoadSave);
  std::vector<std::string> args = {"advengine", "--replay", rec, "--headless", "--fast", game};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  testing::internal::CaptureStdout();
  const int status = adv::EngineMain(static_cast<int>(argv.size()), argv.data());
  const std::string out = testing::internal::GetCapturedStdout();
  adv::SetCheckpointHook(nullptr);
  ASSERT_EQ(chdir(cwd), 0);
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find(" passed, 0 failed"), std::string::npos) << out;
  ASSERT_GE(Trips.size(), 20u) << out;
  for (const RoundTrip& t : Trips) {
    EXPECT_TRUE(t.SameBytes) << "frame " << t.Frame;
    EXPECT_TRUE(t.SameHash) << "frame " << t.Frame;
  }
  // Every cut of a real save is refused.
  ASSERT_FALSE(FirstSave.empty());
  if (std::getenv("ADV_UPDATE_FIXTURES"))  // a seed of the save reader's fuzz target
    WriteFile(std::string(ADV_SOURCE_DIR) + "/fuzz/corpus/save_reader/demo_meadow",
              std::string(1, '\0') + FirstSave);
  for (size_t n = 0; n < FirstSave.size(); ++n) {
    adv::SaveData data;
    adv::SaveFault fault;
    EXPECT_FALSE(adv::DecodeSave(FirstSave.data(), n, data, fault)) << "cut at " << n;
  }
}

}  // namespace
