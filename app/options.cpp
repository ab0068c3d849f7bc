#include "app/options.h"

#include <cstring>

namespace adv {

const char* const kUsageText =
    "Usage: advengine [OPTION]... [GAME]\n"
    "Plays the adventure game in the folder GAME (by default the working directory).\n"
    "\n"
    "  --check    assemble the game's script without running it and list every mistake\n"
    "             found as FILE:LINE: problem; exit status 1 when there is one\n"
    "  --quiet    no warnings on standard error (calls that nothing answers, files that\n"
    "             failed to load)\n"
    "  --help     show this help and end\n"
    "  --version  show the version and end\n"
    "  --         what follows is the game folder, even when it starts with -\n"
    "\n"
    "Exit status: 0 after an orderly end, 1 after a script or engine error (or problems\n"
    "found by --check), 2 for a wrong command line.\n";

const char* const kVersionText = "advengine 0.1\n";

Options ParseOptions(int argc, char** argv) {
  Options o;
  bool check = false, help = false, version = false, onlyFolders = false;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i] ? argv[i] : "";
    if (!onlyFolders && arg[0] == '-' && arg[1] != '\0') {
      if (std::strcmp(arg, "--") == 0)
        onlyFolders = true;
      else if (std::strcmp(arg, "--check") == 0)
        check = true;
      else if (std::strcmp(arg, "--quiet") == 0)
        o.Quiet = true;
      else if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0)
        help = true;
      else if (std::strcmp(arg, "--version") == 0)
        version = true;
      else {
        o.Mode = RunMode::kUsageError;
        o.Error = std::string("unknown option ") + arg;
        return o;
      }
      continue;
    }
    if (!o.GameFolder.empty()) {
      o.Mode = RunMode::kUsageError;
      o.Error = std::string("more than one game folder: ") + o.GameFolder + " and " + arg;
      return o;
    }
    o.GameFolder = arg;
  }
  o.Mode = help      ? RunMode::kHelp
           : version ? RunMode::kVersion
           : check   ? RunMode::kCheck
                     : RunMode::kPlay;
  return o;
}

}  // namespace adv
