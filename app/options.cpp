#include "app/options.h"

#include <cstring>

namespace adv {

const char* const kUsageText =
    "Usage: advengine [OPTION]... [GAME]\n"
    "   or: advengine --xcf-layers FILE.xcf OUTDIR\n"
    "Plays the adventure game in the folder GAME (by default the working directory).\n"
    "\n"
    "  --check    assemble the game's script without running it and list every mistake\n"
    "             found as FILE:LINE: problem; exit status 1 when there is one\n"
    "  --tool NAME  start NAME instead of the configuration's activegame: ptbuilder (the\n"
    "             walk-path editor), pyza (the frame factory), gamechooser (the game menu)\n"
    "             or asmgame (the script game)\n"
    "  --xcf-layers FILE.xcf OUTDIR\n"
    "             write every layer of a GIMP picture as OUTDIR/NN-NAME.png (OUTDIR is\n"
    "             created when missing) and print each layer's name, offset and size\n"
    "  --quiet    no warnings on standard error (calls that nothing answers, files that\n"
    "             failed to load)\n"
    "  --help     show this help and end\n"
    "  --version  show the version and end\n"
    "  --         what follows is the game folder, even when it starts with -\n"
    "\n"
    "Exit status: 0 after an orderly end, 1 after a script or engine error (or problems\n"
    "found by --check, or layers --xcf-layers could not read or write), 2 for a wrong\n"
    "command line.\n";

const char* const kToolNames[] = {"asmgame", "pyza", "ptbuilder", "gamechooser"};

const char* const kVersionText = "advengine 0.1\n";

namespace {

bool KnownTool(const char* name) {
  for (const char* t : kToolNames)
    if (std::strcmp(t, name) == 0) return true;
  return false;
}

}  // namespace

Options ParseOptions(int argc, char** argv) {
  Options o;
  bool check = false, help = false, version = false, onlyFolders = false, xcf = false;
  auto fail = [&o](std::string error) {
    o.Mode = RunMode::kUsageError;
    o.Error = std::move(error);
    return o;
  };
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i] ? argv[i] : "";
    if (!onlyFolders && arg[0] == '-' && arg[1] != '\0') {
      if (std::strcmp(arg, "--") == 0) {
        onlyFolders = true;
      } else if (std::strcmp(arg, "--tool") == 0) {
        if (i + 1 >= argc || !argv[i + 1]) return fail("--tool needs a NAME");
        o.Tool = argv[++i];
        if (!KnownTool(o.Tool.c_str()))
          return fail("--tool " + o.Tool +
                      ": not a tool; the names are ptbuilder, pyza, gamechooser, asmgame");
      } else if (std::strcmp(arg, "--xcf-layers") == 0) {
        if (i + 2 >= argc || !argv[i + 1] || !argv[i + 2])
          return fail("--xcf-layers needs FILE.xcf and OUTDIR");
        xcf = true;
        o.XcfFile = argv[++i];
        o.LayerFolder = argv[++i];
      } else if (std::strcmp(arg, "--check") == 0)
        check = true;
      else if (std::strcmp(arg, "--quiet") == 0)
        o.Quiet = true;
      else if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0)
        help = true;
      else if (std::strcmp(arg, "--version") == 0)
        version = true;
      else
        return fail(std::string("unknown option ") + arg);
      continue;
    }
    if (!o.GameFolder.empty())
      return fail(std::string("more than one game folder: ") + o.GameFolder + " and " + arg);
    o.GameFolder = arg;
  }
  if (xcf && !help && !version && (check || !o.Tool.empty() || !o.GameFolder.empty()))
    return fail("--xcf-layers takes no game, --check or --tool");
  o.Mode = help      ? RunMode::kHelp
           : version ? RunMode::kVersion
           : xcf     ? RunMode::kXcfLayers
           : check   ? RunMode::kCheck
                     : RunMode::kPlay;
  return o;
}

}  // namespace adv
