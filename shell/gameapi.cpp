#include "shell/gameapi.h"

#include <SDL.h>

#include "foundation/log.h"
#include "platform/clock.h"
#include "platform/cursor.h"
#include "platform/graphapi.h"
#include "platform/input.h"
#include "scene/canvas.h"
#include "scene/scene.h"

namespace {
constexpr int kKeyF4 = 285;
constexpr int kKeyLeftAlt = 308;

// SDL's key array follows every event SDL has queued, so when Alt, F4 and their releases
// arrive in one pump the array already shows Alt up; the modifiers recorded with the key event
// itself say how things stood when F4 went down.
bool LeftAltHeld(const SDL_KeyboardEvent& key) {
  if (key.keysym.mod & KMOD_LALT) return true;
  if (!KeyState) KeyState = SDL_GetKeyState(nullptr);
  return KeyStateOf(kKeyLeftAlt) != 0;
}
}  // namespace

GameAPI::GameAPI() : asmClassObj(nullptr) {
  if (TheScene) TheScene->ResetButtonHover();
}

GameAPI::~GameAPI() { FreeStdBackground(); }

void GameAPI::SetNextGame(const char* name) {
  NextGame = name;
  Stop();
}

void GameAPI::Pause() {
  if (Paused) return;
  if (TheScene) TheScene->PauseAll();
  Music.Pause();
  Paused = 1;
  KeysPaused = 1;
}

void GameAPI::Resume() {
  if (!Paused) return;
  Paused = 0;
  KeysPaused = 0;
  Music.Resume();
  if (TheScene) TheScene->ResumeAll();
}

TextInputTarget* GameAPI::Focused() const {
  if (!TextInput) return nullptr;
  // A text that is a script object is tracked; one that is not lives as long as its owner.
  if (TextInputTracked && !TextInputObj) return nullptr;
  return TextInput;
}

void GameAPI::SetTextInput(TextInputTarget* text) {
  if (!text) return;
  if (TextInputTarget* old = Focused()) old->Lock();
  TextInput = text;
  TextInputObj = dynamic_cast<asmClassObj*>(text);
  TextInputTracked = static_cast<bool>(TextInputObj);
  TextInput->Unlock();
}

void GameAPI::ClearTextInput() {
  if (TextInputTarget* old = Focused()) old->Lock();
  TextInput = nullptr;
  TextInputObj = nullptr;
  TextInputTracked = false;
}

void GameAPI::NewStdBackground() {
  NewCanvas(this, StdBackground, 0, 0, ScreenW, ScreenH);
}

void GameAPI::FreeStdBackground() { FreeImage(StdBackground); }

bool GameAPI::SaveScreenshot(const char* path) {
  if (!Screen || !path) return false;
  SDL_RWops* out = SDL_RWFromFile(path, "wb");
  if (!out) return false;
  return SDL_SaveBMP_RW(Screen, out, 1) == 0;
}

void GameAPI::NewCanvas(void* owner, ddCanvas*& canvas, int x, int y, int w, int h) {
  canvas = new ddCanvas(x, y, w, h);
  canvas->SetOwner(owner);
  if (TheScene) TheScene->AddImage(canvas);
}

ddString AnimationBaseName(const char* path) {
  ddString base;
  base.SetBetween("/", ".pyz", path ? path : "");
  return base;
}

void GameAPI::FreeImage(Obraz*& image) {
  if (!image) return;
  if (TheScene) TheScene->RemoveImage(image);
  delete image;
  image = nullptr;
}

const char* GameAPI::Run() {
  Running = 1;
  Paused = 0;
  KeysPaused = 0;
  {
    asmLifetimeScope scope;
    OnInit();
  }
  if (TheScene) {
    TheScene->Sort();
    RequestRedraw();
  }
  MouseMoved = 0;
  while (Running) Frame();
  {
    asmLifetimeScope scope;
    OnExit();
  }
  return NextGame.CStr();
}

void GameAPI::Frame() {
  // Handlers may delete any object, this game's own objects included; nothing is destroyed
  // before the frame's last step has let go of it.
  asmLifetimeScope scope;
  const Uint32 start = EngineTicks();

  while (SDL_PollEvent(&CurrentEvent)) {
    if (!Running) break;  // the event polled after a stop is dropped
    DispatchEvent();
  }

  if (!MouseMoved) {
    SDL_PumpEvents();
    int x = 0, y = 0;
    SDL_GetMouseState(&x, &y);
    const bool moved = TheCursor ? TheCursor->MoveTo(x, y) : (x != MouseX || y != MouseY);
    if (moved) {
      MouseX = x;
      MouseY = y;
      MouseMoved = 1;
      DispatchMouseMove();
    }
  }

  if (Running) {
    if (TheScene) {
      TheScene->TickTimers();
      TheScene->UpdateSounds();
    }
    if (MusicFinished.exchange(0)) OnMusicFin();
    if (Running && TheScene) TheScene->Redraw();
  }
  MouseMoved = 0;

  const int elapsed = static_cast<int>(EngineTicks() - start);
  const int wait = kFrameMs - elapsed;
  if (wait > 0 && Running) EngineDelay(static_cast<Uint32>(wait));
}

void GameAPI::DispatchEvent() {
  switch (CurrentEvent.type) {
    case SDL_KEYDOWN:
      KeyIsDown = 1;
      if (CurrentEvent.key.keysym.sym == kKeyF4 && LeftAltHeld(CurrentEvent.key))
        SetNextGame("exit");
      else
        DispatchKey();
      break;
    case SDL_KEYUP:
      KeyIsDown = 0;
      break;
    case SDL_MOUSEBUTTONDOWN:
      if (CurrentEvent.button.button == SDL_BUTTON_LEFT) {
        LeftDown = 1;
        DispatchLeftPress();
      } else if (CurrentEvent.button.button == SDL_BUTTON_RIGHT) {
        RightDown = 1;
        DispatchRightPress();
      }
      break;
    case SDL_MOUSEBUTTONUP:
      if (CurrentEvent.button.button == SDL_BUTTON_LEFT) {
        LeftDown = 0;
        DispatchLeftRelease();
      } else if (CurrentEvent.button.button == SDL_BUTTON_RIGHT) {
        RightDown = 0;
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

void GameAPI::DispatchKey() {
  if (Paused) return;
  if (TextInputTarget* text = Focused()) text->OnKey();
  OnKeyDown();
}

void GameAPI::DispatchMouseMove() {
  if (!Paused) OnMouseMove();
  if (TheScene) TheScene->ButtonsMouseMove(MouseX, MouseY);
}

void GameAPI::DispatchLeftPress() {
  bool taken = TheScene && TheScene->ButtonsPress(MouseX, MouseY);
  if (!taken && !Paused) OnMouseLClick();
}

void GameAPI::DispatchLeftRelease() {
  if (TheScene) TheScene->ButtonsRelease(MouseX, MouseY);
  if (!Paused) OnMouseLRel();
}

void GameAPI::DispatchRightPress() {
  if (!Paused) OnMouseRClick();
}

void GameAPI::DispatchRightRelease() {
  if (!Paused) OnMouseRRel();
}
