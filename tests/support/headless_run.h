// Runs the engine program headless (SDL's dummy drivers) from a folder, as a build machine
// would, and keeps what it wrote and how it ended.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "support/temp_dir.h"

struct Outcome {
  std::string Out;
  std::string Err;
  int Status = -1;
};

// `advengine OPTIONS GAME` in `dir`; standard error goes through a file in `dir`.
inline Outcome RunHeadless(const std::string& dir, const std::string& options,
                           const std::string& game) {
  const std::string cmd = "cd '" + dir + "' && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy '" +
                          std::string(ADV_BINARY_DIR) + "/advengine' " + options + " '" + game +
                          "' 2>'" + dir + "/stderr.txt'";
  Outcome o;
  FILE* p = popen(cmd.c_str(), "r");
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) o.Out.append(buf, n);
  const int status = pclose(p);
  o.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  o.Err = ReadFile(dir + "/stderr.txt");
  return o;
}
