// The command line: advengine [OPTION]... [GAME], or advengine --xcf-layers FILE OUTDIR.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace adv {

enum class RunMode {
  kPlay,
  kCheck,
  kHelp,
  kVersion,
  kXcfLayers,
  kUsageError,
  kLanguageServer,
};
// How a played session is driven: a window as usual, recorded, replayed, or by the monkey.
enum class SessionKind { kNone, kRecord, kReplay, kMonkey };

struct Options {
  RunMode Mode = RunMode::kPlay;
  bool Quiet = false;
  std::string GameFolder;  // empty: the working directory
  std::string Tool;        // --tool: what runs first instead of the configuration's activegame
  std::string XcfFile;     // --xcf-layers: the picture and the folder its layers go to
  std::string LayerFolder;
  std::string Error;  // kUsageError: what was wrong
  SessionKind Session = SessionKind::kNone;
  std::string SessionFile;  // --record or --replay FILE (a monkey run may record too)
  bool Fast = false;        // --fast: no waiting between frames
  bool Headless = false;    // --headless: SDL's dummy video and audio drivers
  std::vector<long> CheckFrames;
  long MonkeyFrames = 0;
  bool DebugAdapter = false;  // --debug-adapter: the Debug Adapter Protocol on stdin/stdout
  bool HasSeed = false;
  uint32_t Seed = 0;
};

Options ParseOptions(int argc, char** argv);

extern const char* const kUsageText;
extern const char* const kVersionText;

}  // namespace adv
