// The script interpreter against Lua 5.4 and Python 3 on the same programs, in one run.
// Companion programs live in bench/interp/; each prints its own elapsed seconds.
#include <chrono>
#include <cstdio>
#include <string>

#include "bindings/gameapi.h"
#include "script/interpreter.h"

using namespace adv;

namespace {
double Seconds(const std::string& source) {
  RegisterGameApiGlobal();
  Interpreter interp;
  auto t0 = std::chrono::steady_clock::now();
  interp.LoadSource(source.data(), source.size());
  auto t1 = std::chrono::steady_clock::now();
  return std::chrono::duration<double>(t1 - t0).count();
}

double Companion(const char* interpreter, const char* file) {
  std::string cmd =
      std::string(interpreter) + " " + ADV_SOURCE_DIR + "/bench/interp/" + file + " 2>/dev/null";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return -1;
  double s = -1;
  if (std::fscanf(p, "%lf", &s) != 1) s = -1;
  pclose(p);
  return s;
}

const char* kCalls =
    "class worker\nmethod init\nnew int, v\nend method\n"
    "method work\nand v, 7\npop $b\nadd v, 1\npop v\nend method\nend class\n"
    "new worker, w\nnew int, i\n"
    "method main\nl:\ncall w, work\nadd i, 1\npop i\ncmp i, 2000000\njl l\nend method\ncthis "
    "main\n";

const char* kArith =
    "new int, i\nnew int, x\nnew int, y\nnew int, t\n"
    "method main\nl:\nmul i, 3\npop t\nadd x, t\npop x\nsub x, i\npop y\nadd i, 1\npop i\n"
    "cmp i, 3000000\njl l\nend method\ncthis main\n";

const char* kStrings =
    "new string, s\nnew int, i\nmov s, \"\"\n"
    "method main\nl:\nadd s, \"ab\"\npop s\nadd i, 1\npop i\ncmp i, 20000\njl l\nend method\ncthis "
    "main\n";

void Row(const char* what, const std::string& source, const char* lua, const char* py) {
  double e = Seconds(source);
  double l = Companion("lua5.4", lua);
  double p = Companion("python3", py);
  std::printf("| %-28s | %8.3f s | %8.3f s | %8.3f s | %5.2fx | %5.2fx |\n", what, e, l, p,
              l > 0 ? e / l : 0.0, p > 0 ? e / p : 0.0);
}
}  // namespace

int main() {
  std::printf("| %-28s | %10s | %10s | %10s | %6s | %6s |\n", "Program", "engine", "Lua 5.4",
              "Python 3", "/Lua", "/Py");
  std::printf("|---|---|---|---|---|---|\n");
  Row("2M method calls (and, add)", kCalls, "calls.lua", "calls.py");
  Row("3M int arithmetic steps", kArith, "arith.lua", "arith.py");
  Row("string of 20k appends", kStrings, "strings.lua", "strings.py");

  // Loading a generated 100,000-line script: 2,272 methods of 44 lines with instructions and
  // labels.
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
  double load = Seconds(big);
  std::printf("\nLoading a generated %d-line script: %.3f s (%.0f lines/s)\n", lines, load,
              lines / load);
  return 0;
}
