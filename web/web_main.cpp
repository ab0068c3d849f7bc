// The browser's program: the engine's start-up, then one frame per call of the page's frame
// callback. The sequence of games is kept here as states (start the next game, play its
// frames, end it) because a page may not block: every state returns to the browser.
#include <SDL.h>
#include <emscripten.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <memory>

#include "app/config.h"
#include "app/registry.h"
#include "bindings/script_game.h"
#include "core/document.h"
#include "core/files.h"
#include "core/log.h"
#include "core/random.h"
#include "loop/frame_input.h"
#include "loop/game.h"
#include "platform/clock.h"
#include "platform/input.h"
#include "platform/video.h"
#include "platform/web/web_input.h"
#include "scene/cursor.h"
#include "scene/font.h"
#include "scene/scene.h"
#include "script/interpreter.h"

namespace adv {
namespace {

class WebFrameInput final : public FrameInput {
 public:
  bool PollEvent(SDL_Event& event) override { return PollWebEvent(event); }
  void MouseState(int& x, int& y) override { SDL_GetMouseState(&x, &y); }
};

struct WebRun {
  std::unique_ptr<Interpreter> Machine;
  ScriptObject* Current = nullptr;
  Uint32 LastFrame = 0;
  bool Done = false;
};
WebRun gRun;

void OpenFont(const EngineConfig& config) {
  if (!gDefaultFont.Open(config.FontPath.CStr(), config.FontSize) &&
      !gDefaultFont.Open("configs/fonts/Vera.ttf", 12))
    Warn("cannot open font %s: %s", config.FontPath.CStr(), TTF_GetError());
  gDefaultFont.SetColour(config.FontR, config.FontG, config.FontB);
}

// Creates the game NextGameName names (the first half of a turn of Interpreter::PlayGames).
void StartNextGame() {
  Interpreter& machine = *gRun.Machine;
  while (machine.NextGameName.Differs("exit")) {
    String name = machine.NextGameName;
    auto* node = machine.Types.Find(name.CStr());
    machine.StartingGame = true;
    if (node && node->Payload && node->Value != kKindGame && node->Value != -1)
      ScriptFatal("can't play %s: it is not a game", name.CStr());
    ScriptObject* game = machine.NewObject(name.CStr(), name.CStr());
    machine.StartingGame = false;
    auto* playable = dynamic_cast<ScriptGame*>(game);
    if (playable) {
      if (gCursor) gCursor->Show();
      HideSystemCursor();
      playable->Begin();
      if (playable->Running) {
        gRun.Current = game;
        return;
      }
      machine.NextGameName = playable->End();
    } else {
      machine.NextGameName = "exit";
    }
    if (machine.Game == game) RetireObject(game);
    machine.Game = nullptr;
    machine.ActiveObj = machine.GlobalObj;
    InvalidateLookups();
  }
  gRun.Done = true;
}

void EndCurrentGame() {
  Interpreter& machine = *gRun.Machine;
  auto* game = dynamic_cast<ScriptGame*>(gRun.Current);
  machine.NextGameName = game->End();
  if (machine.Game == gRun.Current) RetireObject(gRun.Current);
  machine.Game = nullptr;
  machine.ActiveObj = machine.GlobalObj;
  InvalidateLookups();
  gRun.Current = nullptr;
}

void Finish(int status) {
  gRun.Done = true;
  emscripten_cancel_main_loop();
  gRun.Machine.reset();
  EngineMessage("%s", "");
  EM_ASM(
      {
        if (Module.onEngineExit) Module.onEngineExit($0);
      },
      status);
}

void FrameCallback() {
  if (gRun.Done) return;
  // The page calls at the display's rate; the engine's frames come every 33 ms.
  const Uint32 now = EngineTicks();
  if (gRun.LastFrame != 0 && now - gRun.LastFrame < static_cast<Uint32>(kFrameMs) - 4) return;
  gRun.LastFrame = now;
  try {
    if (!gRun.Current) StartNextGame();
    if (gRun.Done) return Finish(0);
    auto* game = dynamic_cast<ScriptGame*>(gRun.Current);
    WebFrameInput input;
    game->Step(input);
    if (!game->Running) {
      EndCurrentGame();
      StartNextGame();
      if (gRun.Done) Finish(0);
    }
  } catch (const ScriptError& error) {
    Finish(error.Status());
  }
}

int Start(int argc, char** argv) {
  const char* folder = argc > 1 ? argv[1] : "/game";
  if (chdir(folder) != 0) {
    EngineError("%s: cannot enter the game folder\n", folder);
    return 1;
  }
  SeedRandom(static_cast<uint32_t>(std::time(nullptr)));
  SetFileWrittenHook([](const char* path) {
    EM_ASM(
        {
          if (Module.fileWritten) Module.fileWritten(UTF8ToString($0));
        },
        path);
  });
  Document config;
  config.Load("configs/ruq_config");
  EngineConfig settings;
  if (SDL_Init(SDL_INIT_AUDIO | SDL_INIT_VIDEO) < 0) {
    EngineMessage("unable to initiazlize SDL: %s\n", SDL_GetError());
    return 1;
  }
  ReadEngineConfig(config, settings);
  SDL_WM_SetCaption(settings.Caption.CStr(), nullptr);
  SetFontCloser([] { gDefaultFont.Close(); });
  InitVideo(settings.Width, settings.Height, settings.Bpp, 0, 0);
  OpenFont(settings);
  gScene = new Scene();
  try {
    RegisterScriptTypes();
    gRun.Machine = std::make_unique<Interpreter>();
    gRun.Machine->NextGameName = "exit";
    gRun.Machine->Load();
  } catch (const ScriptError& error) {
    return error.Status();
  }
  return 0;
}

}  // namespace
}  // namespace adv

int main(int argc, char** argv) {
  const int status = adv::Start(argc, argv);
  if (status != 0) {
    EM_ASM(
        {
          if (Module.onEngineExit) Module.onEngineExit($0);
        },
        status);
    return status;
  }
  emscripten_set_main_loop(adv::FrameCallback, 0, 0);
  return 0;
}
