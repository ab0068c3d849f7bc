#include "app/entry.h"

#include <SDL.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "app/config.h"
#include "app/options.h"
#include "app/program.h"
#include "app/registry.h"
#include "core/document.h"
#include "core/files.h"
#include "core/log.h"
#include "core/random.h"
#include "core/string.h"
#include "devtools/dap_adapter.h"
#include "devtools/lsp_server.h"
#include "host/session_file.h"
#include "host/session_host.h"
#include "platform/video.h"
#include "scene/font.h"
#include "scene/scene.h"
#include "script/interpreter.h"
#include "tools/layer_export.h"

namespace adv {

namespace {

void SetCaptionAndIcon(const EngineConfig& config) {
  if (!config.HasWindow) return;
  SDL_WM_SetCaption(config.Caption.CStr(), nullptr);
  if (!config.IconPath.IsAssigned()) return;
  // SDL takes the icon only before the video mode is set. A missing file is a null icon,
  // which SDL ignores.
  SDL_Surface* icon = SDL_LoadBMP_RW(SDL_RWFromFile(config.IconPath.CStr(), "rb"), 1);
  SDL_WM_SetIcon(icon, nullptr);
  if (icon) SDL_FreeSurface(icon);
}

// The font the engine's package depends on (ttf-bitstream-vera): a game folder without its own
// copy of configs/fonts/Vera.ttf (a fresh copy of games/tutorial) still shows its texts.
const char* const kPackagedFont = "/usr/share/fonts/truetype/ttf-bitstream-vera/Vera.ttf";

void OpenDefaultFont(const EngineConfig& config) {
  const char* fallback = "configs/fonts/Vera.ttf";
  // A game folder without its own Vera goes straight to the system's copy.
  const bool veraMissing = config.FontPath.Equals(fallback) && !FileExists(fallback);
  if (!veraMissing && gDefaultFont.Open(config.FontPath.CStr(), config.FontSize)) {
  } else if (!config.FontPath.Equals(fallback)) {
    Warn("cannot open font %s: %s", config.FontPath.CStr(), TTF_GetError());
    if (!gDefaultFont.Open(fallback, 12)) {
      Warn("cannot open font %s: %s", fallback, TTF_GetError());
      if (gDefaultFont.Open(kPackagedFont, 12)) Warn("font: using %s", kPackagedFont);
    }
  } else if (gDefaultFont.Open(kPackagedFont, config.FontSize)) {
    // The game's own copy of Vera is missing: the same face from the system, at its size.
    Warn("font: %s is missing; using %s (copy it into the game folder to ship it)", fallback,
         kPackagedFont);
  } else {
    Warn("cannot open font %s: %s", fallback, TTF_GetError());
  }
  gDefaultFont.SetColour(config.FontR, config.FontG, config.FontB);
}

// advengine --check: the problems of the game's script on standard output.
int CheckGame() {
  RegisterScriptTypes();
  Interpreter interpreter;
  std::vector<std::string> problems = interpreter.CheckProgram();
  int errors = 0;
  for (const std::string& p : problems) {
    EngineMessage("%s\n", p.c_str());
    if (p.find(": warning: ") == std::string::npos) ++errors;  // what a run also accepts
  }
  return errors == 0 ? 0 : 1;
}

}  // namespace

namespace {

// The host of a recorded, replayed or monkey session; null for a plain run.
std::unique_ptr<SessionHost> gSession;

// The last part of the game folder's path (the working directory, once the program is in it).
std::string GameFolderName() {
  std::string path;
  char buffer[4096];
  if (getcwd(buffer, sizeof buffer)) path = buffer;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Creates the session host (reading or creating its file, which is named relative to where
// the program started). False after the message.
bool OpenSession(const Options& options) {
  if (options.Session == SessionKind::kNone) return true;
  SessionSettings settings;
  settings.Mode = options.Session == SessionKind::kReplay   ? SessionMode::kReplay
                  : options.Session == SessionKind::kMonkey ? SessionMode::kMonkey
                                                            : SessionMode::kRecord;
  settings.File = options.SessionFile;
  settings.Fast = options.Fast;
  settings.CheckFrames.insert(options.CheckFrames.begin(), options.CheckFrames.end());
  settings.MonkeyFrames = options.MonkeyFrames;
  settings.MonkeySeed = options.Seed;
  gSession = std::make_unique<SessionHost>(std::move(settings));
  std::string error;
  if (!gSession->Open(error)) {
    EngineError("advengine: %s\n", error.c_str());
    gSession.reset();
    return false;
  }
  return true;
}

// What the set-up of a run decided.
constexpr int kPlayGames = -1000;

// Everything after the options and before the first game: the game folder, the session, SDL,
// the screen, the font, the scene. kPlayGames when the games are to be played; otherwise the
// program's exit status (the checker ran, or the set-up failed).
int SetUp(const Options& options) {
  if (!OpenSession(options)) return 1;
  if (!options.GameFolder.empty() && chdir(options.GameFolder.c_str()) != 0) {
    const int error = errno;
    EngineError("%s: cannot enter the game folder: %s\n", options.GameFolder.c_str(),
                std::strerror(error));
    return 1;
  }
  SetWarningsQuiet(options.Quiet);
  if (options.Mode == RunMode::kCheck) return CheckGame();
  // What a save killed mid-way left in the game folder goes now; every writer sweeps its own
  // folder again before it writes.
  SweepTemporaryFiles(".");
  InstallStopSignals();

  // One seed for every random draw of the run, chosen here and kept by a recording.
  uint32_t seed = options.HasSeed ? options.Seed
                                  : static_cast<uint32_t>(std::time(nullptr)) ^
                                        static_cast<uint32_t>(getpid()) << 16;
  if (gSession && options.Session == SessionKind::kReplay) {
    const SessionHeader& recorded = gSession->Recorded().Header;
    seed = recorded.Seed;
    if (recorded.ScriptHash != HashFolder("scripts"))
      Warn("%s: the scripts differ from the recorded ones; the replay may diverge",
           options.SessionFile.c_str());
    if (recorded.Game != GameFolderName())
      Warn("%s: recorded with the game %s, replayed with %s", options.SessionFile.c_str(),
           recorded.Game.c_str(), GameFolderName().c_str());
  }
  SeedRandom(seed);
  if (options.Headless) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
  }

  Document config;
  config.Load("configs/ruq_config");  // a missing file leaves every key at its default
  EngineConfig settings;

  if (SDL_Init(SDL_INIT_AUDIO | SDL_INIT_VIDEO) < 0) {
    EngineMessage("unable to initiazlize SDL: %s\n", SDL_GetError());
    return -1;
  }
  ReadEngineConfig(config, settings);
  if (gSession && options.Session == SessionKind::kReplay) {
    // The recorded screen, so that the pictures compare (the dummy driver's desktop depth is 8).
    const SessionHeader& recorded = gSession->Recorded().Header;
    settings.Width = recorded.Width;
    settings.Height = recorded.Height;
    settings.Bpp = recorded.Bpp;
    settings.Fullscreen = options.Headless ? 0 : recorded.Fullscreen;
    settings.DesktopDepth = 0;
  }
  SetCaptionAndIcon(settings);
  SetFontCloser([] { gDefaultFont.Close(); });
  InitVideo(settings.Width, settings.Height, settings.Bpp, settings.Fullscreen,
            settings.DesktopDepth);
  OpenDefaultFont(settings);
  ActiveGame = settings.ActiveGame;
  if (!options.Tool.empty()) ActiveGame = options.Tool.c_str();

  gScene = new Scene();
  if (gSession) {
    SessionHeader header;
    header.Engine = kVersionText;
    while (!header.Engine.empty() && header.Engine.back() == '\n') header.Engine.pop_back();
    header.Game = GameFolderName();
    header.ScriptHash = HashFolder("scripts");
    header.Seed = seed;
    header.Width = gScreen ? gScreen->w : settings.Width;
    header.Height = gScreen ? gScreen->h : settings.Height;
    header.Bpp = gScreen ? gScreen->format->BitsPerPixel : settings.Bpp;
    header.Fullscreen = settings.Fullscreen ? 1 : 0;
    gSession->Start(header);
  }
  return kPlayGames;
}

// The run's sequence of games while it plays, and the editor's debugger when one is attached.
// Plain pointers: a signal's exit() must not destroy the script that is running under them.
Program* gProgram = nullptr;
DebugAdapter* gAdapter = nullptr;

// After the games (or a script error that ended them): the session's summary, the scene and
// SDL go. Returns the exit status.
int TearDown(int status) {
  delete gProgram;
  gProgram = nullptr;
  if (gSession) status = gSession->Finish(status);
  if (gAdapter) status = gAdapter->Finish(status);
  delete gAdapter;
  gAdapter = nullptr;
  gSession.reset();
  delete gScene;
  gScene = nullptr;
  if (SDL_WasInit(SDL_INIT_AUDIO | SDL_INIT_VIDEO)) Shutdown();
  return status;
}

}  // namespace

bool BeginEngine(int argc, char** argv, int& status) {
  const Options options = ParseOptions(argc, argv);
  switch (options.Mode) {
    case RunMode::kHelp:
      EngineMessage("%s", kUsageText);
      status = 0;
      return false;
    case RunMode::kVersion:
      EngineMessage("%s", kVersionText);
      status = 0;
      return false;
    case RunMode::kXcfLayers:
      status = ExportXcfLayers(options.XcfFile, options.LayerFolder, stdout, stderr);
      return false;
    case RunMode::kUsageError:
      EngineError("advengine: %s\nTry 'advengine --help' for the options.\n",
                  options.Error.c_str());
      status = 2;
      return false;
    case RunMode::kLanguageServer:
      RegisterScriptTypes();
      status = RunLanguageServer();
      return false;
    case RunMode::kPlay:
    case RunMode::kCheck:
      break;
  }
  if (options.DebugAdapter) {
    // Under an editor's debugger the game waits for the client's launch (null: it left first).
    gAdapter = DebugAdapter::Attach().release();
    if (!gAdapter) {
      status = 0;
      return false;
    }
  }
  try {
    status = SetUp(options);
  } catch (const ScriptError& error) {
    status = error.Status();
  }
  if (status != kPlayGames) {
    status = TearDown(status);
    return false;
  }
  status = 0;
  gProgram = new Program();
  return true;
}

bool StepEngine(int& status) {
  try {
    if (gProgram && gProgram->Step(ActiveFrameHost())) return true;
  } catch (const ScriptError& error) {
    // The message and where it happened are written; the games unwind with the program.
    status = error.Status();
  }
  status = TearDown(status);
  return false;
}

int EngineMain(int argc, char** argv) {
  int status = 0;
  if (!BeginEngine(argc, argv, status)) return status;
  try {
    gProgram->Run(ActiveFrameHost());
  } catch (const ScriptError& error) {
    // The message and where it happened are written; the games have unwound, each one's
    // objects retired by its interpreter.
    status = error.Status();
  }
  return TearDown(status);
}

}  // namespace adv
