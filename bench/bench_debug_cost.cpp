// What the debugger's hooks cost the script interpreter: the programs of bench_interp
// (bench/interp/*.asm) run with no debugger, and with the debug adapter attached and no
// breakpoint set (its hook and message sink installed, as under `advengine --debug-adapter`).
// With a reference program given, the same programs also run in it: an interpreter built
// without the hooks (bench_interp of the commit before them, whose `--run FILE` does the same
// work), which shows what the hooks cost when no debugger is attached.
//
// Each run is a child process measured in process CPU time (user + system, from wait4); the
// sides take turns within every round, and each figure is the best of the rounds, less the
// same side's run of an empty program.
//
//   bench_debug_cost [rounds] [reference-bench_interp]
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/registry.h"
#include "core/log.h"
#include "devtools/dap_adapter.h"
#include "script/interpreter.h"

using namespace adv;

namespace {

const std::string kDir = std::string(ADV_SOURCE_DIR) + "/bench/interp/";

// --run FILE or --run-attached FILE: one measurement in this process.
int RunScriptFile(const char* path, bool attached) {
  std::unique_ptr<DebugAdapter> adapter;
  if (attached) {
    // A client that sends nothing; the output events go nowhere.
    static int quiet[2];
    if (pipe(quiet) != 0) return 1;
    adapter = std::make_unique<DebugAdapter>(quiet[0], std::fopen("/dev/null", "w"));
  }
  RegisterScriptTypes();
  {
    Interpreter interp;
    interp.LoadFile(path);
    interp.PlayGames();
  }
  EngineExit(0);
}

double RunChild(const std::vector<std::string>& args) {
  std::fflush(stdout);
  const pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return -1;
  auto ms = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3;
  };
  return ms(usage.ru_utime) + ms(usage.ru_stime);
}

enum Side { kReference, kPlain, kAttached, kSides };
const char* const kSideNames[kSides] = {"without hooks (reference)", "no debugger",
                                        "adapter attached"};

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--run") == 0) return RunScriptFile(argv[2], false);
  if (argc == 3 && std::strcmp(argv[1], "--run-attached") == 0) return RunScriptFile(argv[2], true);
  int rounds = argc > 1 ? std::atoi(argv[1]) : 7;
  if (rounds < 1) rounds = 1;
  const std::string reference = argc > 2 ? argv[2] : "";
  char path[4096];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  const std::string self = n > 0 ? std::string(path, static_cast<size_t>(n)) : argv[0];

  const char* const programs[] = {"empty",       "calls_local", "calls_named", "arith_local",
                                  "arith_named", "text_local",  "text_named"};
  const size_t count = sizeof programs / sizeof programs[0];
  std::vector<std::vector<double>> best(count, std::vector<double>(kSides, 1e300));
  for (int r = 0; r < rounds; ++r) {
    for (size_t p = 0; p < count; ++p) {
      const std::string file = kDir + programs[p] + ".asm";
      for (int side = 0; side < kSides; ++side) {
        if (side == kReference && reference.empty()) continue;
        const double ms = side == kReference ? RunChild({reference, "--run", file})
                          : side == kPlain   ? RunChild({self, "--run", file})
                                             : RunChild({self, "--run-attached", file});
        if (ms >= 0 && ms < best[p][side]) best[p][side] = ms;
      }
    }
  }
  std::printf(
      "Process CPU time, best of %d interleaved rounds, less each side's empty run (ms)\n\n",
      rounds);
  std::printf("| Program | %s | %s | %s | no debugger / reference | attached / no debugger |\n",
              kSideNames[kReference], kSideNames[kPlain], kSideNames[kAttached]);
  std::printf("|---|---:|---:|---:|---:|---:|\n");
  for (size_t p = 1; p < count; ++p) {
    double net[kSides];
    for (int side = 0; side < kSides; ++side) net[side] = best[p][side] - best[0][side];
    char ref[32] = "", refRatio[32] = "";
    if (!reference.empty()) {
      std::snprintf(ref, sizeof ref, "%.1f", net[kReference]);
      std::snprintf(refRatio, sizeof refRatio, "%.3fx", net[kPlain] / net[kReference]);
    }
    std::printf("| %s | %s | %.1f | %.1f | %s | %.3fx |\n", programs[p], ref, net[kPlain],
                net[kAttached], refRatio, net[kAttached] / net[kPlain]);
  }
  return 0;
}
