// What one frame reads from outside the engine, and who drives the frames. The host hands a
// step its input: the desktop reads SDL's queue and pointer, a replay reads a recording, a
// monkey run makes input up. Nothing inside a step reads the wall clock or sleeps.
#pragma once

#include <SDL.h>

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

// Drives a game from its start to its end: Begin, one Step per frame while it runs, End.
class FrameHost {
 public:
  virtual ~FrameHost() = default;
  // Returns the name of the game to run next (Game::End's result).
  virtual const char* Play(Game& game) = 0;
};

// The host every Game::Run goes through; null: the desktop window at 30 frames a second.
void SetFrameHost(FrameHost* host);
FrameHost* CurrentFrameHost();

}  // namespace adv
