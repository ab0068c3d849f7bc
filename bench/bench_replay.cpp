// Replaying and recording play sessions, timed on the engine program itself (the child's CPU
// time, user + system, from wait4):
// - a headless --fast replay of the demo's recorded session (games/demo/tests/), its frames'
//   CPU time against the 33 ms a frame lasts in play: the real-time factor. The program's
//   start (loading the game) is taken out by replaying the same recording cut after its first
//   frames, interleaved with the whole one;
// - what recording costs: a headless --fast monkey session of the demo with and without
//   --record, interleaved, best of several rounds.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

const std::string kEngine = std::string(ADV_BINARY_DIR) + "/advengine";
const std::string kDemo = std::string(ADV_SOURCE_DIR) + "/games/demo";

// Runs the engine with `args` (output discarded); its CPU time in ms, or -1 when it failed.
double RunMs(const std::vector<std::string>& args) {
  std::fflush(stdout);  // else the child writes what is still buffered
  const pid_t pid = fork();
  if (pid == 0) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (!freopen("/dev/null", "w", stdout) || !freopen("/dev/null", "w", stderr)) _exit(127);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(kEngine.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(kEngine.c_str(), argv.data());
    _exit(127);
  }
  int status = 0;
  rusage use{};
  wait4(pid, &status, 0, &use);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return (use.ru_utime.tv_sec + use.ru_stime.tv_sec) * 1e3 +
         (use.ru_utime.tv_usec + use.ru_stime.tv_usec) * 1e-3;
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The recording cut after its first `frames` frame records, checkpoints dropped.
std::string CutAfter(const std::string& text, int frames) {
  std::string out;
  size_t at = 0;
  int seen = 0;
  while (at < text.size()) {
    const size_t end = text.find('\n', at);
    const std::string line = text.substr(at, end - at + 1);
    at = end == std::string::npos ? text.size() : end + 1;
    if (line.rfind("c ", 0) == 0) continue;
    if (line.rfind("f ", 0) == 0 && ++seen > frames) break;
    out += line;
  }
  return out;
}

int CountFrames(const std::string& text) {
  int n = 0;
  for (size_t at = 0; (at = text.find("\nf ", at)) != std::string::npos; ++at) ++n;
  return n;
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 7;
  const std::string recording = kDemo + "/tests/walk_menu_pause.rec";
  const std::string text = ReadText(recording);
  const int frames = CountFrames(text);
  const int shortFrames = 5;
  char tmpl[] = "/tmp/bench_replayXXXXXX";
  const std::string work = mkdtemp(tmpl);
  const std::string cut = work + "/cut.rec", rec = work + "/monkey.rec";
  std::ofstream(cut, std::ios::binary) << CutAfter(text, shortFrames);

  double whole = 1e30, start = 1e30;
  for (int r = 0; r < rounds; ++r) {
    const double w = RunMs({"--replay", recording, "--fast", "--headless", kDemo});
    const double s = RunMs({"--replay", cut, "--fast", "--headless", kDemo});
    if (w < 0 || s < 0) {
      std::fprintf(stderr, "bench_replay: the replay failed\n");
      return 1;
    }
    whole = std::min(whole, w);
    start = std::min(start, s);
  }
  const double perFrame = (whole - start) / (frames - shortFrames);
  std::printf("Replay of %s, headless --fast, best of %d rounds (process CPU time)\n",
              recording.c_str(), rounds);
  std::printf("  %d frames: %.1f ms; the first %d frames and the start: %.1f ms\n", frames, whole,
              shortFrames, start);
  std::printf("  per frame: %.3f ms; real-time factor against 33 ms: %.0fx (bar: >= 50x)\n",
              perFrame, 33.0 / perFrame);
  std::printf("  whole process per frame, start included: %.3f ms (%.0fx)\n", whole / frames,
              33.0 * frames / whole);

  const int monkeyFrames = 3000;
  const std::string n = std::to_string(monkeyFrames);
  double plain = 1e30, recorded = 1e30;
  for (int r = 0; r < rounds; ++r) {
    const double p = RunMs({"--monkey", n, "--seed", "5", "--fast", "--headless", kDemo});
    const double w =
        RunMs({"--monkey", n, "--seed", "5", "--record", rec, "--fast", "--headless", kDemo});
    if (p < 0 || w < 0) {
      std::fprintf(stderr, "bench_replay: the monkey failed\n");
      return 1;
    }
    plain = std::min(plain, p);
    recorded = std::min(recorded, w);
  }
  std::printf("Monkey session of %d frames, headless --fast, best of %d rounds, interleaved\n",
              monkeyFrames, rounds);
  std::printf("  without --record: %.1f ms (%.3f ms per frame)\n", plain, plain / monkeyFrames);
  std::printf("  with --record:    %.1f ms (%.3f ms per frame), %ld bytes written\n", recorded,
              recorded / monkeyFrames, static_cast<long>(ReadText(rec).size()));
  std::printf("  recording costs %.4f ms per frame (%.1f%% of the frame)\n",
              (recorded - plain) / monkeyFrames, 100.0 * (recorded - plain) / plain);
  std::remove(cut.c_str());
  std::remove(rec.c_str());
  rmdir(work.c_str());
  return 0;
}
