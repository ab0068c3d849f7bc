/*
 * Translates key numbers from the browser's SDL into SDL 1.2's and keeps the held-key array.
 * PollWebEvent rewrites each key event through DesktopKeyOf and records it in HeldKeys, which
 * SDL_GetKeyState hands out, so keys count as held only when events are read through PollWebEvent.
 */
#include "platform/web/web_input.h"

#include <emscripten.h>

#include <cstring>

namespace adv {

namespace {

Uint8 HeldKeys[SDLK_LAST];

// Scan codes (of the USB tables the browser's SDL uses) of the keys without a character.
struct ScanKey {
  int Scan;
  int Key;
};
constexpr ScanKey kScanKeys[] = {
    {57, SDLK_CAPSLOCK},  {70, SDLK_PRINT},   {71, SDLK_SCROLLOCK},  {72, SDLK_PAUSE},
    {73, SDLK_INSERT},    {74, SDLK_HOME},    {75, SDLK_PAGEUP},     {77, SDLK_END},
    {78, SDLK_PAGEDOWN},  {79, SDLK_RIGHT},   {80, SDLK_LEFT},       {81, SDLK_DOWN},
    {82, SDLK_UP},        {83, SDLK_NUMLOCK}, {84, SDLK_KP_DIVIDE},  {85, SDLK_KP_MULTIPLY},
    {86, SDLK_KP_MINUS},  {87, SDLK_KP_PLUS}, {88, SDLK_KP_ENTER},   {98, SDLK_KP0},
    {99, SDLK_KP_PERIOD}, {101, SDLK_MENU},   {103, SDLK_KP_EQUALS}, {224, SDLK_LCTRL},
    {225, SDLK_LSHIFT},   {226, SDLK_LALT},   {227, SDLK_LSUPER},    {228, SDLK_RCTRL},
    {229, SDLK_RSHIFT},   {230, SDLK_RALT},   {231, SDLK_RSUPER},
};

}  // namespace

// Numbers below 1024 are characters and pass through when below SDLK_KP0; others carry a scan code
// above 1024, e.g. 1082 gives scan 58, so SDLK_F1 (282).
int DesktopKeyOf(int browserKey) {
  // Character numbers from 256 up would collide with SDL 1.2's keypad numbers, so they become 0.
  if (browserKey >= 0 && browserKey < 1024) return browserKey < SDLK_KP0 ? browserKey : 0;
  const int scan = browserKey - 1024;
  if (scan >= 58 && scan <= 69) return SDLK_F1 + (scan - 58);      // F1..F12
  if (scan >= 104 && scan <= 106) return SDLK_F13 + (scan - 104);  // F13..F15
  if (scan >= 89 && scan <= 97) return SDLK_KP1 + (scan - 89);     // keypad 1..9
  for (const ScanKey& k : kScanKeys)
    if (k.Scan == scan) return k.Key;
  return 0;
}

// An unknown key still returns its event, with sym 0, but leaves HeldKeys unchanged.
bool PollWebEvent(SDL_Event& event) {
  if (!SDL_PollEvent(&event)) return false;
  if (event.type == SDL_KEYDOWN || event.type == SDL_KEYUP) {
    const int key = DesktopKeyOf(static_cast<int>(event.key.keysym.sym));
    event.key.keysym.sym = static_cast<SDL_Keycode>(key);
    if (key > 0 && key < SDLK_LAST) HeldKeys[key] = event.type == SDL_KEYDOWN ? 1 : 0;
  }
  return true;
}

}  // namespace adv

// The array holds SDLK_LAST entries, indexed by SDL 1.2 number.
Uint8* SDL_GetKeyState(int* count) {
  if (count) *count = SDLK_LAST;
  return adv::HeldKeys;
}

// The browser's SDL keeps a surface's own alpha beside its canvas.
EM_JS(int, WebSurfaceAlphaOf, (SDL_Surface * surface), {
  var data = SDL.surfaces[surface];
  return data && typeof data.alpha == 'number' ? data.alpha : 255;
});

Uint8 WebSurfaceAlpha(SDL_Surface* surface) {
  return static_cast<Uint8>(WebSurfaceAlphaOf(surface));
}
