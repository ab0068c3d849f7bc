#include "loop/game.h"

#include <SDL.h>

#include "core/log.h"
#include "platform/clock.h"
#include "platform/input.h"
#include "platform/video.h"
#include "scene/canvas.h"
#include "scene/cursor.h"
#include "scene/scene.h"

namespace adv {

namespace {
constexpr int kKeyF4 = 285;
constexpr int kKeyLeftAlt = 308;

// SDL's key array follows every event SDL has queued, so when Alt, F4 and their releases
// arrive in one pump the array already shows Alt up; the modifiers recorded with the key event
// itself say how things stood when F4 went down.
bool LeftAltHeld(const SDL_KeyboardEvent& key) {
  if (key.keysym.mod & KMOD_LALT) return true;
  if (!gKeyState) gKeyState = SDL_GetKeyState(nullptr);
  return KeyStateOf(kKeyLeftAlt) != 0;
}
}  // namespace

Game::Game() : ScriptObject(nullptr) {
  if (gScene) gScene->ResetButtonHover();
}

Game::~Game() {
  FreeStdBackground();
}

void Game::SetNextGame(const char* name) {
  NextGame = name;
  Stop();
}

void Game::Pause() {
  if (Paused) return;
  if (gScene) gScene->PauseAll();
  Music.Pause();
  Paused = 1;
  KeysPaused = 1;
}

void Game::Resume() {
  if (!Paused) return;
  Paused = 0;
  KeysPaused = 0;
  Music.Resume();
  if (gScene) gScene->ResumeAll();
}

TextInputTarget* Game::Focused() const {
  if (!TextInput) return nullptr;
  // A text that is a script object is tracked; one that is not lives as long as its owner.
  if (TextInputTracked && !TextInputObj) return nullptr;
  return TextInput;
}

void Game::SetTextInput(TextInputTarget* text) {
  if (!text) return;
  if (TextInputTarget* old = Focused()) old->Lock();
  TextInput = text;
  TextInputObj = dynamic_cast<ScriptObject*>(text);
  TextInputTracked = static_cast<bool>(TextInputObj);
  TextInput->Unlock();
}

void Game::ClearTextInput() {
  if (TextInputTarget* old = Focused()) old->Lock();
  TextInput = nullptr;
  TextInputObj = nullptr;
  TextInputTracked = false;
}

void Game::NewStdBackground() {
  NewCanvas(this, StdBackground, 0, 0, gScreenWidth, gScreenHeight);
}

void Game::FreeStdBackground() {
  FreeImage(StdBackground);
}

bool Game::SaveScreenshot(const char* path) {
  // Through the safe writer, so that a kill mid-way never leaves half a picture.
  return gScreen && path && SaveBmp(gScreen, path);
}

void Game::NewCanvas(void* owner, Canvas*& canvas, int x, int y, int w, int h) {
  canvas = new Canvas(x, y, w, h);
  canvas->SetOwner(owner);
  if (gScene) gScene->AddImage(canvas);
}

String AnimationBaseName(const char* path) {
  String base;
  base.SetBetween("/", ".pyz", path ? path : "");
  return base;
}

void Game::NewAnimationSet(void* owner, Animation**& set, const char* path, int n) {
  set = nullptr;
  if (n <= 0) return;
  set = new Animation*[static_cast<size_t>(n) + 1];
  set[n] = nullptr;
  const String base = AnimationBaseName(path);
  for (int i = 0; i < n; ++i) {
    set[i] = i == 0 ? new Animation(path) : new Animation(set[0]);
    set[i]->SetOwner(owner);
    String name = base;
    name.Append("_");
    name.AppendInt(i);
    set[i]->SetName(name.CStr());
    if (gScene) gScene->AddImage(set[i]);
  }
}

void Game::FreeAnimationSet(Animation**& set) {
  if (!set) return;
  for (int i = 0; set[i]; ++i) {
    if (gScene) gScene->RemoveImage(set[i]);
    RetireObject(set[i]);
    set[i] = nullptr;
  }
  delete[] set;
  set = nullptr;
}

void Game::FreeImage(Image*& image) {
  if (!image) return;
  if (gScene) gScene->RemoveImage(image);
  delete image;
  image = nullptr;
}

namespace {
FrameHost* gFrameHost = nullptr;
}  // namespace

void SetFrameHost(FrameHost* host) {
  gFrameHost = host;
}

FrameHost* CurrentFrameHost() {
  return gFrameHost;
}

FrameHost& ActiveFrameHost() {
  static DesktopHost desktop;
  return gFrameHost ? *gFrameHost : desktop;
}

void FrameHost::BeginGame(Game& game) {
  game.Begin();
}

const char* FrameHost::EndGame(Game& game) {
  return game.End();
}

void DesktopHost::StepGame(Game& game) {
  SdlFrameInput input;
  game.Step(input);
}

uint32_t DesktopHost::FrameStart() {
  return EngineTicks();
}

void DesktopHost::Pace(uint32_t started) {
  const int wait = kFrameMs - static_cast<int>(EngineTicks() - started);
  if (wait > 0) EngineDelay(static_cast<Uint32>(wait));
}

const char* PlayThrough(FrameHost& host, Game& game) {
  host.BeginGame(game);
  while (game.Running) {
    const uint32_t started = host.FrameStart();
    host.StepGame(game);
    if (game.Running) host.Pace(started);
  }
  return host.EndGame(game);
}

const char* Game::Run() {
  return PlayThrough(ActiveFrameHost(), *this);
}

void Game::Begin() {
  Running = 1;
  Paused = 0;
  KeysPaused = 0;
  {
    LifetimeScope scope;
    OnInit();
  }
  if (gScene) {
    gScene->Sort();
    RequestRedraw();
  }
  gMouseMoved = 0;
}

const char* Game::End() {
  {
    LifetimeScope scope;
    OnExit();
  }
  return NextGame.CStr();
}

void Game::Frame() {
  DesktopHost desktop;
  const uint32_t started = desktop.FrameStart();
  desktop.StepGame(*this);
  if (Running) desktop.Pace(started);
}

void Game::Step(FrameInput& input) {
  // Handlers may delete any object, this game's own objects included; nothing is destroyed
  // before the frame's last step has let go of it.
  LifetimeScope scope;
  if (StopRequested()) StopBySignal();

  while (input.PollEvent(gCurrentEvent)) {
    if (!Running) break;  // the event polled after a stop is dropped
    DispatchEvent();
  }

  if (!gMouseMoved) {
    int x = 0, y = 0;
    input.MouseState(x, y);
    const bool moved = gCursor ? gCursor->MoveTo(x, y) : (x != gMouseX || y != gMouseY);
    if (moved) {
      gMouseX = x;
      gMouseY = y;
      gMouseMoved = 1;
      DispatchMouseMove();
    }
  }

  if (Running) {
    if (gScene) {
      gScene->TickTimers();
      gScene->UpdateSounds();
    }
    if (gMusicFinished.exchange(0)) OnMusicFinished();
    if (Running && gScene) gScene->Redraw();
  }
  gMouseMoved = 0;
}

void Game::DispatchEvent() {
  if (gCurrentEvent.type == SDL_MOUSEBUTTONDOWN || gCurrentEvent.type == SDL_MOUSEBUTTONUP)
    TakeButtonPosition();
  switch (gCurrentEvent.type) {
    case SDL_KEYDOWN:
      gKeyIsDown = 1;
      if (gCurrentEvent.key.keysym.sym == kKeyF4 && LeftAltHeld(gCurrentEvent.key))
        SetNextGame("exit");
      else
        DispatchKey();
      break;
    case SDL_KEYUP:
      gKeyIsDown = 0;
      break;
    case SDL_MOUSEBUTTONDOWN:
      if (gCurrentEvent.button.button == SDL_BUTTON_LEFT) {
        gLeftDown = 1;
        DispatchLeftPress();
      } else if (gCurrentEvent.button.button == SDL_BUTTON_RIGHT) {
        gRightDown = 1;
        DispatchRightPress();
      }
      break;
    case SDL_MOUSEBUTTONUP:
      if (gCurrentEvent.button.button == SDL_BUTTON_LEFT) {
        gLeftDown = 0;
        DispatchLeftRelease();
      } else if (gCurrentEvent.button.button == SDL_BUTTON_RIGHT) {
        gRightDown = 0;
        DispatchRightRelease();
      }
      break;
    case SDL_QUIT:
      // Closing the window ends the process at once, without the game's teardown.
      EngineExit(0);
    default:
      break;
  }
}

void Game::TakeButtonPosition() {
  // Other buttons (middle, wheel) are ignored altogether.
  const Uint8 button = gCurrentEvent.button.button;
  if (button != SDL_BUTTON_LEFT && button != SDL_BUTTON_RIGHT) return;
  // The press happened where the event says, which is not where the pointer was at the last
  // poll when the move and the press arrive in the same frame; the move goes first, as the
  // player made it.
  const int x = gCurrentEvent.button.x, y = gCurrentEvent.button.y;
  const bool moved = gCursor ? gCursor->MoveTo(x, y) : (x != gMouseX || y != gMouseY);
  if (!moved) return;
  gMouseX = x;
  gMouseY = y;
  gMouseMoved = 1;
  DispatchMouseMove();
}

void Game::DispatchKey() {
  if (Paused) return;
  if (TextInputTarget* text = Focused()) text->OnKey();
  OnKeyDown();
}

void Game::DispatchMouseMove() {
  if (!Paused) OnMouseMove();
  if (gScene) gScene->ButtonsMouseMove(gMouseX, gMouseY);
}

void Game::DispatchLeftPress() {
  bool taken = gScene && gScene->ButtonsPress(gMouseX, gMouseY);
  if (!taken && !Paused) OnMouseLClick();
}

void Game::DispatchLeftRelease() {
  if (gScene) gScene->ButtonsRelease(gMouseX, gMouseY);
  if (!Paused) OnMouseLeftRelease();
}

void Game::DispatchRightPress() {
  if (!Paused) OnMouseRClick();
}

void Game::DispatchRightRelease() {
  if (!Paused) OnMouseRRel();
}

}  // namespace adv
