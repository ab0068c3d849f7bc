#include "support/script_harness.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include "bindings/gameapi.h"
#include "core/log.h"
#include "script/interpreter.h"

using namespace adv;

ScriptRun RunScript(const std::string& source, const std::function<void()>& setup,
                    const std::function<void()>& after) {
  std::fflush(stdout);
  int fds[2];
  if (pipe(fds) != 0) return {};
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    dup2(fds[1], 1);
    close(fds[1]);
    {
      RegisterGameApiGlobal();
      Interpreter interp;
      if (setup) setup();
      interp.LoadSource(source.data(), source.size());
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
  run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
  return run;
}
