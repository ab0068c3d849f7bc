// The browser's program. The page's frame callback drives the engine: first a "click to start"
// screen (browsers keep sound off until the player clicks or presses a key), then one engine
// step per frame, at most one every 33 ms. The page passes the command line (normally just the
// game's folder, /<game>).
#include <SDL.h>
#include <emscripten.h>

#include <string>
#include <vector>

#include "app/config.h"
#include "app/entry.h"
#include "core/document.h"
#include "core/files.h"
#include "loop/frame_input.h"
#include "loop/game.h"
#include "platform/clock.h"
#include "platform/web/web_input.h"

namespace adv {
namespace {

// The page's input: its events with SDL 1.2's key numbers.
class WebFrameInput final : public FrameInput {
 public:
  bool PollEvent(SDL_Event& event) override { return PollWebEvent(event); }
  void MouseState(int& x, int& y) override { SDL_GetMouseState(&x, &y); }
};

// Every game steps on the page's input; the browser paces the frames.
class WebHost final : public FrameHost {
 public:
  void StepGame(Game& game) override {
    WebFrameInput input;
    game.Step(input);
  }
};

enum class Stage { kWaiting, kPlaying, kEnded };

struct WebRun {
  std::vector<std::string> Args;
  Stage Now = Stage::kWaiting;
  Uint32 LastFrame = 0;
  WebHost Host;
};
WebRun gRun;

void ReportEnd(int status) {
  EM_ASM(
      {
        if (Module.onEngineExit) Module.onEngineExit($0);
      },
      status);
}

// The start screen: the game's screen size, black, with "Click to start" in the game's font.
void DrawStartScreen(const char* folder) {
  Document config;
  config.Load((std::string(folder) + "/configs/ruq_config").c_str());
  EngineConfig settings;
  ReadEngineConfig(config, settings);
  SDL_Init(SDL_INIT_VIDEO);
  SDL_Surface* screen = SDL_SetVideoMode(settings.Width, settings.Height, 32, 0);
  if (!screen) return;
  SDL_FillRect(screen, nullptr, SDL_MapRGB(screen->format, 0, 0, 0));
  TTF_Init();
  const std::string font = std::string(folder) + "/" + settings.FontPath.CStr();
  if (TTF_Font* face = TTF_OpenFont(font.c_str(), 24)) {
    const SDL_Color white{230, 230, 230, 255};
    if (SDL_Surface* text = TTF_RenderUTF8_Blended(face, "Click to start", white)) {
      SDL_Rect at{static_cast<Sint16>((screen->w - text->w) / 2),
                  static_cast<Sint16>((screen->h - text->h) / 2), 0, 0};
      SDL_BlitSurface(text, nullptr, screen, &at);
      SDL_FreeSurface(text);
    }
    TTF_CloseFont(face);
  }
  SDL_Flip(screen);
}

bool PlayerStarted() {
  SDL_Event event;
  bool started = false;
  while (SDL_PollEvent(&event))
    started = started || event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_KEYDOWN;
  return started;
}

void Frame() {
  if (gRun.Now == Stage::kEnded) return;
  if (gRun.Now == Stage::kWaiting) {
    const bool autostart = EM_ASM_INT({ return Module.autostart ? 1 : 0; });
    if (!autostart && !PlayerStarted()) return;
    EM_ASM({
      if (Module.onEngineStart) Module.onEngineStart();
    });
    std::vector<char*> argv;
    for (std::string& a : gRun.Args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int status = 0;
    SetFrameHost(&gRun.Host);
    if (!BeginEngine(static_cast<int>(argv.size()) - 1, argv.data(), status)) {
      gRun.Now = Stage::kEnded;
      emscripten_cancel_main_loop();
      ReportEnd(status);
      return;
    }
    gRun.Now = Stage::kPlaying;
  }
  // The callback comes at the display's rate; a frame of the engine every 33 ms.
  const Uint32 now = SDL_GetTicks();
  if (gRun.LastFrame != 0 && now - gRun.LastFrame < static_cast<Uint32>(kFrameMs) - 3) return;
  gRun.LastFrame = now;
  int status = 0;
  const double started = emscripten_get_now();
  const bool going = StepEngine(status);
  // The page keeps the time of the last frames (Module.stepTimes) for measurements.
  EM_ASM(
      {
        var t = Module.stepTimes = Module.stepTimes || [];
        t.push($0);
        if (t.length > 2000) t.shift();
        Module.frames = (Module.frames || 0) + 1;
      },
      emscripten_get_now() - started);
  if (!going) {
    gRun.Now = Stage::kEnded;
    emscripten_cancel_main_loop();
    ReportEnd(status);
  }
}

}  // namespace
}  // namespace adv

int main(int argc, char** argv) {
  for (int i = 0; i < argc; ++i) adv::gRun.Args.emplace_back(argv[i]);
  // Files the game writes are kept by the page (IndexedDB) as soon as they are in place.
  adv::SetFileWrittenHook([](const char* path) {
    EM_ASM(
        {
          if (Module.fileWritten) Module.fileWritten(UTF8ToString($0));
        },
        path);
  });
  std::string folder = ".";
  for (int i = 1; i < argc; ++i)
    if (argv[i][0] != '-') folder = argv[i];
  adv::DrawStartScreen(folder.c_str());
  emscripten_set_main_loop(adv::Frame, 0, 0);
  return 0;
}
