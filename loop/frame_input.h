// What one frame reads from outside the engine, and who drives the frames. The host hands a
// step its input: the desktop reads SDL's queue and pointer, a replay reads a recording, a
// monkey run makes input up. Nothing inside a step reads the wall clock or sleeps.
#pragma once

#include <SDL.h>

#include <cstdint>

namespace adv {

class Game;

class FrameInput {
 public:
  virtual ~FrameInput() = default;
  // The next input event of this frame; false when the frame has no more.
  virtual bool PollEvent(SDL_Event& event) = 0;
  // Where the pointer is now (asked at most once a frame, when no event moved it).
  virtual void MouseState(int& x, int& y) = 0;
};

// The desktop window's input: SDL's event queue and pointer.
class SdlFrameInput final : public FrameInput {
 public:
  bool PollEvent(SDL_Event& event) override { return SDL_PollEvent(&event) != 0; }
  void MouseState(int& x, int& y) override {
    SDL_PumpEvents();
    SDL_GetMouseState(&x, &y);
  }
};

// Drives a game from its start to its end, one call per state: BeginGame, StepGame once a
// frame while the game runs, EndGame. Nothing here blocks except Pace, which a blocking
// driver (the desktop, a replay) calls between frames; a browser's frame callback calls
// StepGame only and lets the browser pace the frames.
class FrameHost {
 public:
  virtual ~FrameHost() = default;
  virtual void BeginGame(Game& game);
  virtual void StepGame(Game& game) = 0;
  // Called by a blocking driver after a frame that began at `started` (FrameStart's value).
  virtual uint32_t FrameStart() { return 0; }
  virtual void Pace(uint32_t started) { (void)started; }
  // Returns the name of the game to run next (Game::End's result).
  virtual const char* EndGame(Game& game);
};

// The desktop window: SDL's input, at most one frame every 33 ms of the engine clock.
class DesktopHost final : public FrameHost {
 public:
  void StepGame(Game& game) override;
  uint32_t FrameStart() override;
  void Pace(uint32_t started) override;
};

// Plays `game` through `host` from Begin to End, pacing the frames; returns the next game.
const char* PlayThrough(FrameHost& host, Game& game);

// The host every game goes through; null restores the desktop window.
void SetFrameHost(FrameHost* host);
FrameHost* CurrentFrameHost();
// The host set, or the desktop window when none is.
FrameHost& ActiveFrameHost();

}  // namespace adv
