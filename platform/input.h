// What the engine knows about the keyboard and the mouse between events. The frame loop
// writes these globals as it polls; handlers and script objects read them.
#pragma once

#include <SDL.h>

namespace adv {

extern SDL_Event gCurrentEvent;
extern bool gKeyIsDown;
extern bool gLeftDown;
extern bool gRightDown;
extern int gMouseX;
extern int gMouseY;
extern bool gMouseMoved;
extern Uint8* gKeyState;

int GetMouseX();
int GetMouseY();
bool IsKeyPressed(int sym);
int GetLastChar();
bool IsEventPressed();
void PumpKeys();
bool IsKeyDownNow(int sym);
int KeyStateOf(int sym);
void SetKeyRepeat(int delay, int interval);
void DefaultKeyRepeat();
void HideSystemCursor();
void ShowSystemCursor();

// Key-state seam: while set, PumpKeys reads this array (SDLK_LAST entries) instead of
// SDL's, so tests can hold keys down. Null returns to SDL.
void SetKeyStateOverride(Uint8* keys);

}  // namespace adv
