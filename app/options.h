// The command line: advengine [OPTION]... [GAME].
#pragma once

#include <string>

namespace adv {

enum class RunMode { kPlay, kCheck, kHelp, kVersion, kUsageError };

struct Options {
  RunMode Mode = RunMode::kPlay;
  bool Quiet = false;
  std::string GameFolder;  // empty: the working directory
  std::string Error;       // kUsageError: what was wrong
};

Options ParseOptions(int argc, char** argv);

extern const char* const kUsageText;
extern const char* const kVersionText;

}  // namespace adv
