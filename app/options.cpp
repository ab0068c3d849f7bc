/*
 * Turns the command line into an Options record and holds the usage, version and tool-name texts.
 * ParseOptions reads the arguments once from left to right: a word starting with a dash is an
 * option, some options consume the next one or two arguments, and any other word is the one game
 * folder. After "--" every word is a folder. The first mistake returns at once as kUsageError with
 * its message. After the loop, options that do not go together are refused unless --help or
 * --version was given, and then the mode is chosen.
 */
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
    "  --record FILE  play as usual and write the session (input, clock, seed) to FILE\n"
    "  --replay FILE  play the session recorded in FILE again; with --fast no waiting\n"
    "             between frames, with --headless no window and no sound device\n"
    "  --check-frames N,M,...  write a hash of the screen and of the game state after\n"
    "             those frames (a recording keeps them; a replay compares them)\n"
    "  --monkey N  play N frames of random clicks, moves and keys (with --record FILE,\n"
    "             --fast, --headless); status 0, or 1 after a script error\n"
    "  --seed S   the seed of the random numbers (scripts' rand, the monkey)\n"
    "  --debug-adapter  run the game under an editor's debugger: speak the Debug Adapter\n"
    "             Protocol on standard input and output (the game's output goes to the\n"
    "             editor); see the guide's chapter Debugging\n"
    "  --quiet    no warnings on standard error (calls that nothing answers, files that\n"
    "             failed to load)\n"
    "  --language-server  speak the Language Server Protocol on standard input and\n"
    "             output (an editor starts it for script files)\n"
    "  --help     show this help and end\n"
    "  --version  show the version and end\n"
    "  --         what follows is the game folder, even when it starts with -\n"
    "\n"
    "Exit status: 0 after an orderly end, 1 after a script or engine error (or problems\n"
    "found by --check, or layers --xcf-layers could not read or write, or a failed check\n"
    "or a damaged recording in --replay), 2 for a wrong command line.\n";

// The names --tool accepts, compared exactly by KnownTool.
const char* const kToolNames[] = {"asmgame", "pyza", "ptbuilder", "gamechooser"};

const char* const kVersionText = "advengine 0.1\n";

namespace {

// A whole decimal number from `min` to `max`.
bool ParseNumber(const char* text, long long min, long long max, long long& value) {
  // Null or empty text is no number, and so is any sign: "-1" and "+1" both fail.
  if (!text || !*text) return false;
  long long v = 0;
  for (const char* p = text; *p; ++p) {
    // Checking v against max before each digit keeps v within long long: with max 4294967295, v is
    // at most that before the step, so v*10+9 still fits.
    if (*p < '0' || *p > '9' || v > max) return false;
    v = v * 10 + (*p - '0');
  }
  // The last digit can still pass max, and a value may fall below min: "0" fails where min is 1.
  if (v < min || v > max) return false;
  value = v;
  return true;
}

bool ParseFrameList(const char* text, std::vector<long>& frames) {
  std::string item;
  const std::string all = text ? text : "";
  if (all.empty()) return false;
  size_t start = 0;
  // Looping while start <= size makes a trailing or doubled comma an empty item, which ParseNumber
  // rejects: "10,20," and "10,,20" fail, while "10,20,300" gives three frames.
  while (start <= all.size()) {
    size_t comma = all.find(',', start);
    if (comma == std::string::npos) comma = all.size();
    long long n = 0;
    if (!ParseNumber(all.substr(start, comma - start).c_str(), 1, 2147483647LL, n)) return false;
    frames.push_back(static_cast<long>(n));
    // After the last item comma equals the size, so start passes it and the loop ends.
    start = comma + 1;
  }
  return true;
}

bool KnownTool(const char* name) {
  for (const char* t : kToolNames)
    if (std::strcmp(t, name) == 0) return true;
  return false;
}

}  // namespace

Options ParseOptions(int argc, char** argv) {
  Options o;
  bool check = false, help = false, version = false, onlyFolders = false, xcf = false;
  bool languageServer = false;
  // Sets the error and returns a copy of o, so each "return fail(...)" ends the parse.
  auto fail = [&o](std::string error) {
    o.Mode = RunMode::kUsageError;
    o.Error = std::move(error);
    return o;
  };
  for (int i = 1; i < argc; ++i) {
    // A null entry counts as an empty word.
    const char* arg = argv[i] ? argv[i] : "";
    // A lone "-" is not an option; it goes to the game folder below.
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
      } else if (std::strcmp(arg, "--record") == 0 || std::strcmp(arg, "--replay") == 0) {
        const bool record = std::strcmp(arg, "--record") == 0;
        // The file name must follow and must not be empty.
        if (i + 1 >= argc || !argv[i + 1] || !*argv[i + 1])
          return fail(std::string(arg) + " needs a FILE");
        // Only one session file is allowed: a second --record or --replay is refused.
        if (!o.SessionFile.empty()) return fail("--record and --replay name one file, once");
        o.SessionFile = argv[++i];
        // The options can come in either order: --monkey with --record keeps the monkey and
        // records it to FILE, while --monkey with --replay is refused here or in the --monkey
        // branch.
        if (o.Session == SessionKind::kMonkey && !record)
          return fail("--monkey plays its own input; it cannot --replay");
        if (o.Session != SessionKind::kMonkey)
          o.Session = record ? SessionKind::kRecord : SessionKind::kReplay;
      } else if (std::strcmp(arg, "--monkey") == 0) {
        long long n = 0;
        // The frame count must be the next argument, from 1 to 2147483647.
        if (i + 1 >= argc || !ParseNumber(argv[i + 1], 1, 2147483647LL, n))
          return fail("--monkey needs a number of frames");
        ++i;
        if (o.Session == SessionKind::kReplay)
          return fail("--monkey plays its own input; it cannot --replay");
        // This also turns an earlier --record into a recorded monkey run, keeping its file.
        o.Session = SessionKind::kMonkey;
        o.MonkeyFrames = static_cast<long>(n);
      } else if (std::strcmp(arg, "--seed") == 0) {
        long long n = 0;
        // Any 32-bit unsigned value, 0 included.
        if (i + 1 >= argc || !ParseNumber(argv[i + 1], 0, 4294967295LL, n))
          return fail("--seed needs a number from 0 to 4294967295");
        ++i;
        o.HasSeed = true;
        o.Seed = static_cast<uint32_t>(n);
      } else if (std::strcmp(arg, "--check-frames") == 0) {
        if (i + 1 >= argc || !ParseFrameList(argv[i + 1], o.CheckFrames))
          return fail("--check-frames needs frame numbers like 10,20,300");
        ++i;
      } else if (std::strcmp(arg, "--fast") == 0)
        o.Fast = true;
      else if (std::strcmp(arg, "--headless") == 0)
        o.Headless = true;
      else if (std::strcmp(arg, "--check") == 0)
        check = true;
      else if (std::strcmp(arg, "--language-server") == 0)
        languageServer = true;
      else if (std::strcmp(arg, "--debug-adapter") == 0)
        o.DebugAdapter = true;
      else if (std::strcmp(arg, "--quiet") == 0)
        o.Quiet = true;
      else if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0)
        help = true;
      else if (std::strcmp(arg, "--version") == 0)
        version = true;
      else
        return fail(std::string("unknown option ") + arg);
      // An option never counts as the game folder.
      continue;
    }
    // Only one game folder is allowed, wherever it stands among the options.
    if (!o.GameFolder.empty())
      return fail(std::string("more than one game folder: ") + o.GameFolder + " and " + arg);
    o.GameFolder = arg;
  }
  // Combinations are refused only when neither --help nor --version was given, since those end the
  // run before anything else matters.
  if (xcf && !help && !version && (check || !o.Tool.empty() || !o.GameFolder.empty()))
    return fail("--xcf-layers takes no game, --check or --tool");
  const bool replayOrMonkey =
      o.Session == SessionKind::kReplay || o.Session == SessionKind::kMonkey;
  // --fast and --headless need a replay or a monkey run; a plain --record with them is refused.
  if (!help && !version && (o.Fast || o.Headless) && !replayOrMonkey)
    return fail("--fast and --headless go with --replay or --monkey");
  if (!help && !version && !o.CheckFrames.empty() && o.Session == SessionKind::kNone)
    return fail("--check-frames goes with --record, --replay or --monkey");
  if (!help && !version && o.Session != SessionKind::kNone && (check || xcf))
    return fail("a recorded session cannot go with --check or --xcf-layers");
  if (!help && !version && o.DebugAdapter && (check || xcf))
    return fail("--debug-adapter runs the game; it cannot go with --check or --xcf-layers");
  // A replay takes its seed from the recording's header, so one given here is refused.
  if (!help && !version && o.Session == SessionKind::kReplay && o.HasSeed)
    return fail("--replay takes the seed from the recording");
  if (!help && !version && languageServer &&
      (check || xcf || o.DebugAdapter || !o.Tool.empty() || o.Session != SessionKind::kNone))
    return fail("--language-server goes with no other mode");
  // The language server wins over every mode but help and version.
  if (languageServer && !help && !version) {
    o.Mode = RunMode::kLanguageServer;
    return o;
  }
  // Help comes first, then version, the layer export, the checker, and playing by default, so
  // --xcf-layers with --help shows the help.
  o.Mode = help      ? RunMode::kHelp
           : version ? RunMode::kVersion
           : xcf     ? RunMode::kXcfLayers
           : check   ? RunMode::kCheck
                     : RunMode::kPlay;
  return o;
}

}  // namespace adv
