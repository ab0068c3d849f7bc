/*
 * Holds the engine's input globals and small queries over them and over SDL's key-state array.
 * IsKeyPressed and GetLastChar read gCurrentEvent, which is written elsewhere. IsKeyDownNow first
 * refreshes gKeyState through PumpKeys, which takes the override array when one is set instead of
 * pumping SDL.
 */
#include "platform/input.h"

namespace adv {

SDL_Event gCurrentEvent{};
bool gKeyIsDown = false;
bool gLeftDown = false;
bool gRightDown = false;
int gMouseX = 0;
int gMouseY = 0;
bool gMouseMoved = false;
Uint8* gKeyState = nullptr;

namespace {
Uint8* KeyOverride = nullptr;

bool ValidSym(int sym) {
  return sym >= 0 && sym < SDLK_LAST;
}
}  // namespace

int GetMouseX() {
  return gMouseX;
}
int GetMouseY() {
  return gMouseY;
}

bool IsKeyPressed(int sym) {
  // True only while the current event is a key event for sym and gKeyIsDown is set.
  return (gCurrentEvent.type == SDL_KEYDOWN || gCurrentEvent.type == SDL_KEYUP) &&
         static_cast<int>(gCurrentEvent.key.keysym.sym) == sym && gKeyIsDown != 0;
}

int GetLastChar() {
  if (gCurrentEvent.type != SDL_KEYDOWN && gCurrentEvent.type != SDL_KEYUP) return 0;
  // Only the low seven bits are kept, so a non-ASCII character comes back changed; non-key events
  // give 0.
  return gCurrentEvent.key.keysym.unicode & 0x7F;
}

bool IsEventPressed() {
  return gCurrentEvent.key.state == SDL_PRESSED;
}

void SetKeyStateOverride(Uint8* keys) {
  KeyOverride = keys;
}

void PumpKeys() {
  if (KeyOverride) {
    gKeyState = KeyOverride;
    return;
  }
  SDL_PumpEvents();
  gKeyState = SDL_GetKeyState(nullptr);
}

bool IsKeyDownNow(int sym) {
  PumpKeys();
  // ValidSym keeps the index within the SDLK_LAST entries of the array.
  return gKeyState && ValidSym(sym) && gKeyState[sym] != 0;
}

int KeyStateOf(int sym) {
  return gKeyState && ValidSym(sym) ? gKeyState[sym] : 0;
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
