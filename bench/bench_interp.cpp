// The script interpreter against Lua 5.4 and Python 3 on the same four programs.
//
// Every program exists twice in every language (bench/interp/): "local", written as its users
// write a hot loop (locals), and "named", with the loop state in named (global) variables.
// Each run is a child process, measured in process CPU time (user + system, from wait4), so
// that the neighbours sharing the machine do not count. The runs are interleaved, engine and
// references taking turns, and each figure is the best of several rounds. A program's figure
// is its run less the run of an empty program in the same language (each side's start-up); the
// engine's start-up, an empty script, is reported on its own.
//
// The engine side runs this program again as `bench_interp --run FILE`: it registers the
// script types, builds the interpreter, loads the script (which runs its top-level code) and
// plays the games it names. Every program prints one checksum, and the three languages must
// agree on it.
//
//   bench_interp [rounds]
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include "app/registry.h"
#include "bench_support.h"
#include "core/log.h"
#include "script/interpreter.h"

using namespace adv;

namespace {

const std::string kDir = std::string(ADV_SOURCE_DIR) + "/bench/interp/";

// --run FILE: the engine's side of one measurement.
int RunScriptFile(const char* path) {
  RegisterScriptTypes();
  {
    Interpreter interp;
    interp.LoadFile(path);
    interp.PlayGames();
  }
  EngineExit(0);
}

struct ChildRun {
  double CpuMs = -1;
  std::string Out;
};

// Runs argv as a child process; returns its CPU time and what it wrote on standard output.
ChildRun RunChild(const std::vector<std::string>& args) {
  ChildRun run;
  int fds[2];
  if (pipe(fds) != 0) return run;
  std::fflush(stdout);
  pid_t pid = fork();
  if (pid < 0) return run;
  if (pid == 0) {
    close(fds[0]);
    dup2(fds[1], 1);
    close(fds[1]);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  close(fds[1]);
  char buf[4096];
  ssize_t n;
  while ((n = read(fds[0], buf, sizeof buf)) > 0) run.Out.append(buf, static_cast<size_t>(n));
  close(fds[0]);
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return run;
  auto ms = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3;
  };
  run.CpuMs = ms(usage.ru_utime) + ms(usage.ru_stime);
  return run;
}

// The last integer a program wrote: its checksum.
std::string Checksum(const std::string& out) {
  size_t end = out.find_last_of("0123456789");
  if (end == std::string::npos) return "";
  size_t start = end;
  while (start > 0 && std::isdigit(static_cast<unsigned char>(out[start - 1]))) --start;
  if (start > 0 && out[start - 1] == '-') --start;
  return out.substr(start, end - start + 1);
}

enum Side { kEngine, kLua, kPython, kSides };
const char* const kSideNames[kSides] = {"engine", "Lua 5.4", "Python 3"};
const char* const kExtensions[kSides] = {".asm", ".lua", ".py"};

struct Job {
  Job(std::string program, Side runtime) : Program(std::move(program)), Runtime(runtime) {}
  std::string Program;  // "calls_local"
  Side Runtime;
  double Best = 1e300;
  std::string Sum;
  bool Failed = false;
};

// The interpreters of the distribution (/usr/bin) rather than whatever wrapper comes first on
// the path: a shell-script shim would add its own start-up to every run.
std::string Tool(const char* name) {
  std::string path = std::string("/usr/bin/") + name;
  return access(path.c_str(), X_OK) == 0 ? path : name;
}

std::vector<std::string> Command(const std::string& self, const Job& job) {
  std::string file = kDir + job.Program + kExtensions[job.Runtime];
  switch (job.Runtime) {
    case kEngine:
      return {self, "--run", file};
    case kLua:
      return {Tool("lua5.4"), file};
    default:
      return {Tool("python3"), file};
  }
}

struct Program {
  const char* Name;
  const char* What;
  const char* Bar;
};
const Program kPrograms[] = {
    {"calls", "(a) 2,000,000 method calls, each masking its argument into a field", "<= 2x"},
    {"arith", "(b) 3,000,000 iterations of int arithmetic (mul, add, and)", "<= 2x"},
    {"append", "(c) a string built by 20,000 appends", "<= 1.5x"},
    {"text", "(d) 200,000 rounds of building, findfrom, getb, gete", "<= 1.5x"},
};

double CpuNowMs() {
  return bench::CpuMs();
}

// Assembly speed: a generated 100,000-line script, loaded in this process (no code runs).
void LoadRow() {
  std::string big = "class big\nmethod init\nend method\n";
  for (int m = 0; m < 2272; ++m) {
    big.append("method m").append(std::to_string(m)).append("\n");
    for (int k = 0; k < 6; ++k) {
      std::string n = std::to_string(k);
      big.append("l").append(n).append(":\nmov $a, ").append(n);
      big.append("\nadd x, \"text\"\npop y\ncmp [n], 1.5\ncall obj, method\njl l")
          .append(n)
          .append("\n");
    }
    big += "end method\n";
  }
  big += "end class\n";
  int lines = 0;
  for (char c : big) lines += c == '\n';
  RegisterScriptTypes();
  double best = 1e300;
  for (int r = 0; r < 3; ++r) {
    Interpreter interp;
    interp.RunInitsOnLoad = false;
    double t0 = CpuNowMs();
    interp.LoadSource(big.data(), big.size());
    double took = CpuNowMs() - t0;
    if (took < best) best = took;
  }
  std::printf("\nLoading a generated %d-line script (assembly only, no code runs): %.1f ms CPU\n",
              lines, best);
}

// The interpreter's own start-up, in a fresh process that already has its libraries: the
// built-in tables, the registers and the load of an empty script. CPU ms, or -1.
double InterpreterStartup() {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  std::fflush(stdout);
  pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    close(fds[0]);
    double t0 = CpuNowMs();
    RegisterScriptTypes();
    {
      Interpreter interp;
      interp.LoadSource("", 0);
      interp.PlayGames();
    }
    double took = CpuNowMs() - t0;
    if (write(fds[1], &took, sizeof took) != sizeof took) _exit(1);
    _exit(0);
  }
  close(fds[1]);
  double took = -1;
  if (read(fds[0], &took, sizeof took) != sizeof took) took = -1;
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return took;
}

std::string Cell(double ms, bool ok) {
  if (!ok) return "failed";
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f", ms);
  return buf;
}

std::string Ratio(double a, double b, bool ok) {
  if (!ok) return "";
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2fx", a / b);
  return buf;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--run") == 0) return RunScriptFile(argv[2]);
  int rounds = argc > 1 ? std::atoi(argv[1]) : 5;
  if (rounds < 1) rounds = 1;
  std::string self = "/proc/self/exe";
  char path[4096];
  ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n > 0) self.assign(path, static_cast<size_t>(n));

  std::vector<Job> jobs;
  for (int side = 0; side < kSides; ++side) jobs.emplace_back("empty", static_cast<Side>(side));
  for (const Program& p : kPrograms)
    for (const char* style : {"_local", "_named"})
      for (int side = 0; side < kSides; ++side)
        jobs.emplace_back(std::string(p.Name) + style, static_cast<Side>(side));

  double interpStartup = 1e300;
  for (int r = 0; r < rounds; ++r) {
    double s = InterpreterStartup();
    if (s >= 0 && s < interpStartup) interpStartup = s;
    for (Job& job : jobs) {
      ChildRun run = RunChild(Command(self, job));
      if (run.CpuMs < 0) {
        job.Failed = true;
        continue;
      }
      if (run.CpuMs < job.Best) job.Best = run.CpuMs;
      job.Sum = Checksum(run.Out);
    }
  }

  auto find = [&](const std::string& program, Side side) -> Job& {
    for (Job& j : jobs)
      if (j.Program == program && j.Runtime == side) return j;
    return jobs.front();
  };
  double startup[kSides];
  bool startupOk[kSides];
  for (int side = 0; side < kSides; ++side) {
    startup[side] = find("empty", Side(side)).Best;
    startupOk[side] = !find("empty", Side(side)).Failed;
  }

  std::printf(
      "Process CPU time, best of %d interleaved rounds, less each language's start-up (ms)\n\n",
      rounds);
  std::printf("| %-68s | %-5s | %8s | %8s | %8s | %7s | %7s | %-9s |\n", "Program", "style",
              "engine", "Lua 5.4", "Python 3", "/Lua", "/Python", "Bar (Lua)");
  std::printf("|---|---|---:|---:|---:|---:|---:|---|\n");
  bool bad = false;
  for (const Program& p : kPrograms) {
    for (const char* style : {"_local", "_named"}) {
      std::string name = std::string(p.Name) + style;
      double net[kSides];
      bool ok[kSides];
      std::string sums[kSides];
      for (int side = 0; side < kSides; ++side) {
        Job& j = find(name, Side(side));
        ok[side] = !j.Failed && startupOk[side];
        net[side] = j.Best - startup[side];
        if (net[side] < 0.1) net[side] = 0.1;  // below what the clock resolves
        sums[side] = j.Sum;
      }
      std::printf("| %-68s | %-5s | %8s | %8s | %8s | %7s | %7s | %-9s |\n", p.What, style + 1,
                  Cell(net[kEngine], ok[kEngine]).c_str(), Cell(net[kLua], ok[kLua]).c_str(),
                  Cell(net[kPython], ok[kPython]).c_str(),
                  Ratio(net[kEngine], net[kLua], ok[kEngine] && ok[kLua]).c_str(),
                  Ratio(net[kEngine], net[kPython], ok[kEngine] && ok[kPython]).c_str(),
                  style[1] == 'l' ? p.Bar : "");
      if (sums[kEngine] != sums[kLua] || sums[kEngine] != sums[kPython]) {
        bad = true;
        std::printf("checksums differ: engine %s, Lua %s, Python %s\n", sums[kEngine].c_str(),
                    sums[kLua].c_str(), sums[kPython].c_str());
      }
      for (int side = 0; side < kSides; ++side) bad |= !ok[side];
    }
  }
  std::printf(
      "\nStart-up, an empty program (ms CPU): engine %s (bar < 50), Lua %s, Python %s\n"
      "  of the engine's: the interpreter %s (built-in tables, registers, loading), the rest is\n"
      "  the process start and the dynamic loading of its libraries\n",
      Cell(startup[kEngine], startupOk[kEngine]).c_str(),
      Cell(startup[kLua], startupOk[kLua]).c_str(),
      Cell(startup[kPython], startupOk[kPython]).c_str(),
      Cell(interpStartup, interpStartup < 1e299).c_str());
  LoadRow();
  return bad ? 1 : 0;
}
