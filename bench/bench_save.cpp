// Whole-game saves of the demo, timed inside the engine as it plays: the demo's recorded
// session replays headless, and at its 15th checkpoint (the wanderer has walked, the signpost's
// dialog is open) the game is saved into a slot (onsave, state, thumbnail, file) and loaded
// back from it (read, checks, restore), each timed as process CPU time, best of several runs.
// Then 99 slots hold that save and listing them with their information (description, date,
// play time, game name) is timed the same way. The bars: save and load under 100 ms each, the
// list of 99 slots under 50 ms.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "app/entry.h"
#include "bindings/save_slots.h"
#include "host/session_host.h"

namespace {

constexpr int kRounds = 15;
double SaveMs = 1e9, LoadMs = 1e9, ListMs = 1e9;
size_t SaveSize = 0;
int Checkpoints = 0;

double CpuMs() {
  timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

void Measure(adv::Game&, long) {
  if (++Checkpoints != 15) return;
  for (int round = 0; round < kRounds; ++round) {
    double t0 = CpuMs();
    const bool saved = adv::SaveToSlot(1, "the meadow");
    double t1 = CpuMs();
    const bool loaded = adv::LoadFromSlot(1);
    double t2 = CpuMs();
    if (!saved || !loaded) std::fprintf(stderr, "save or load failed\n");
    SaveMs = std::min(SaveMs, t1 - t0);
    LoadMs = std::min(LoadMs, t2 - t1);
  }
  std::FILE* f = std::fopen(adv::SlotPath(1).c_str(), "rb");
  std::string bytes;
  char buf[65536];
  size_t n;
  while (f && (n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.append(buf, n);
  if (f) std::fclose(f);
  SaveSize = bytes.size();
  for (int slot = 2; slot <= adv::kMaxSlot; ++slot) {
    std::FILE* out = std::fopen(adv::SlotPath(slot).c_str(), "wb");
    if (!out) continue;
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fclose(out);
  }
  for (int round = 0; round < kRounds; ++round) {
    const double t0 = CpuMs();
    size_t seen = 0;
    for (int slot = 1; slot <= adv::kMaxSlot; ++slot) {
      adv::SaveHeader h;
      if (adv::ReadSlotHeader(slot, h))
        seen += h.Description.size() + h.GameName.size() + (h.Date != 0) + (h.PlayTimeMs != 0);
    }
    const double t1 = CpuMs();
    if (seen == 0) std::fprintf(stderr, "no slot listed\n");
    ListMs = std::min(ListMs, t1 - t0);
  }
}

}  // namespace

int main() {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  char folder[] = "/tmp/advbench-save-XXXXXX";
  if (!mkdtemp(folder)) return 1;
  setenv("XDG_DATA_HOME", folder, 1);
  const std::string game = std::string(ADV_SOURCE_DIR) + "/games/demo";
  std::vector<std::string> args = {"advengine",  "--replay", game + "/tests/walk_menu_pause.rec",
                                   "--headless", "--fast",   "--quiet",
                                   game};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  adv::SetCheckpointHook(Measure);
  std::FILE* out = std::fopen("/dev/null", "w");
  std::fflush(stdout);
  const int saved = dup(1);
  dup2(fileno(out), 1);
  adv::EngineMain(static_cast<int>(argv.size()), argv.data());
  std::fflush(stdout);
  dup2(saved, 1);
  std::fclose(out);
  std::string rm = std::string("rm -rf '") + folder + "'";
  if (std::system(rm.c_str()) != 0) return 1;
  std::printf("demo save: %zu bytes (the file, thumbnail included)\n", SaveSize);
  std::printf("save into a slot        %8.2f ms   bar < 100 ms: %s\n", SaveMs,
              SaveMs < 100 ? "met" : "over");
  std::printf("load from the slot      %8.2f ms   bar < 100 ms: %s\n", LoadMs,
              LoadMs < 100 ? "met" : "over");
  std::printf("list 99 slots with info %8.2f ms   bar < 50 ms: %s\n", ListMs,
              ListMs < 50 ? "met" : "over");
  return 0;
}
