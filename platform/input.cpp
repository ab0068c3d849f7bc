#include "platform/input.h"

namespace adv {

SDL_Event CurrentEvent{};
int KeyIsDown = 0;
int LeftDown = 0;
int RightDown = 0;
int MouseX = 0;
int MouseY = 0;
int MouseMoved = 0;
Uint8* KeyState = nullptr;

namespace {
Uint8* KeyOverride = nullptr;

bool ValidSym(int sym) {
  return sym >= 0 && sym < SDLK_LAST;
}
}  // namespace

int GetMouseX() {
  return MouseX;
}
int GetMouseY() {
  return MouseY;
}

bool IsKeyPressed(int sym) {
  return (CurrentEvent.type == SDL_KEYDOWN || CurrentEvent.type == SDL_KEYUP) &&
         static_cast<int>(CurrentEvent.key.keysym.sym) == sym && KeyIsDown != 0;
}

int GetLastChar() {
  if (CurrentEvent.type != SDL_KEYDOWN && CurrentEvent.type != SDL_KEYUP) return 0;
  return CurrentEvent.key.keysym.unicode & 0x7F;
}

bool IsEventPressed() {
  return CurrentEvent.key.state == SDL_PRESSED;
}

void SetKeyStateOverride(Uint8* keys) {
  KeyOverride = keys;
}

void PumpKeys() {
  if (KeyOverride) {
    KeyState = KeyOverride;
    return;
  }
  SDL_PumpEvents();
  KeyState = SDL_GetKeyState(nullptr);
}

bool IsKeyDownNow(int sym) {
  PumpKeys();
  return KeyState && ValidSym(sym) && KeyState[sym] != 0;
}

int KeyStateOf(int sym) {
  return KeyState && ValidSym(sym) ? KeyState[sym] : 0;
}

void SetKeyRepeat(int delay, int interval) {
  SDL_EnableKeyRepeat(delay, interval);
}
void DefaultKeyRepeat() {
  SDL_EnableKeyRepeat(500, 30);
}
void HideSystemCursor() {
  SDL_ShowCursor(0);
}
void ShowSystemCursor() {
  SDL_ShowCursor(1);
}

}  // namespace adv
