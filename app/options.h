// The command line: advengine [OPTION]... [GAME], or advengine --xcf-layers FILE OUTDIR.
#pragma once

#include <string>

namespace adv {

enum class RunMode { kPlay, kCheck, kHelp, kVersion, kXcfLayers, kUsageError };

struct Options {
  RunMode Mode = RunMode::kPlay;
  bool Quiet = false;
  std::string GameFolder;  // empty: the working directory
  std::string Tool;        // --tool: what runs first instead of the configuration's activegame
  std::string XcfFile;     // --xcf-layers: the picture and the folder its layers go to
  std::string LayerFolder;
  std::string Error;  // kUsageError: what was wrong
};

Options ParseOptions(int argc, char** argv);

extern const char* const kUsageText;
extern const char* const kVersionText;

}  // namespace adv
