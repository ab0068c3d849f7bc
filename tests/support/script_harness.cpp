#include "support/script_harness.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string_view>

#include "bindings/gameapi.h"
#include "core/log.h"
#include "script/interpreter.h"

using namespace adv;

namespace {

// On a busy machine the leak checker may note, at the child's exit, that it could not stop a
// thread ("==N==Running thread T was not suspended. False leaks are possible."). That line is
// the sanitizer's, not the script's; a real leak report still changes the exit status.
void DropSanitizerNotices(std::string& err) {
  std::string kept;
  size_t start = 0;
  while (start < err.size()) {
    size_t end = err.find('\n', start);
    end = end == std::string::npos ? err.size() : end + 1;
    const std::string_view line(err.data() + start, end - start);
    const bool notice =
        line.substr(0, 2) == "==" && line.find("was not suspended") != std::string_view::npos;
    if (!notice) kept.append(line);
    start = end;
  }
  err.swap(kept);
}

}  // namespace

ScriptRun RunScript(const std::string& source, const std::function<void()>& setup,
                    const std::function<void()>& after) {
  std::fflush(stdout);
  std::fflush(stderr);
  int fds[2];
  if (pipe(fds) != 0) return {};
  // Standard error goes to a file, read after the child ended (two pipes could fill).
  char errName[] = "/tmp/script-stderr-XXXXXX";
  int errFd = mkstemp(errName);
  if (errFd < 0) return {};
  unlink(errName);
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    dup2(fds[1], 1);
    close(fds[1]);
    dup2(errFd, 2);
    close(errFd);
    {
      RegisterGameApiGlobal();
      Interpreter interp;
      if (setup) setup();
      interp.LoadSource(source.data(), source.size(), "scripts/test");
      interp.PlayGames();
      if (after) after();
    }
    EngineExit(0);
  }
  close(fds[1]);
  ScriptRun run;
  char buf[4096];
  ssize_t n;
  while ((n = read(fds[0], buf, sizeof buf)) > 0) run.Out.append(buf, static_cast<size_t>(n));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  lseek(errFd, 0, SEEK_SET);
  while ((n = read(errFd, buf, sizeof buf)) > 0) run.Err.append(buf, static_cast<size_t>(n));
  close(errFd);
  DropSanitizerNotices(run.Err);
  run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
  // A sanitizer report or a crash belongs in the test's log.
  if (!WIFEXITED(status)) std::fputs(run.Err.c_str(), stderr);
  return run;
}
