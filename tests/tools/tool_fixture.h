// A scene on the dummy display with a fake clock, pushed SDL events and a scratch folder, for
// driving the tools frame by frame.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "loop/game.h"
#include "platform/clock.h"
#include "platform/input.h"
#include "scene/cursor.h"
#include "scene/scene_fixture.h"

namespace testtools {

// Current time of the fake clock in milliseconds; SetUp installs FakeTicks and FakeDelay as the
// engine clock, so a delay advances this value at once instead of waiting.
inline Uint32 FakeNow = 0;
inline Uint32 FakeTicks() {
  return FakeNow;
}
inline void FakeDelay(Uint32 ms) {
  FakeNow += ms;
}

// The event only queues; the next Frame polls it, so Key pushes and then runs one frame.
inline void PushKey(SDLKey sym, Uint16 unicode = 0) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.type = SDL_KEYDOWN;
  e.key.state = SDL_PRESSED;
  e.key.keysym.sym = sym;
  e.key.keysym.unicode = unicode;
  SDL_PushEvent(&e);
}

// A button event carries the pointer's position, as SDL's own do.
inline void PushButton(Uint8 type, Uint8 button) {
  // The button goes where the pointer is now, so a Warp before it decides where the click lands.
  int x = 0, y = 0;
  SDL_GetMouseState(&x, &y);
  SDL_Event e{};
  e.type = type;
  e.button.type = type;
  e.button.button = button;
  e.button.x = static_cast<Uint16>(x);
  e.button.y = static_cast<Uint16>(y);
  e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
  SDL_PushEvent(&e);
}

// Discards every queued event, so nothing left from setup or an earlier test reaches the next
// frame.
inline void DrainEvents() {
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
  }
}

class ToolTest : public testscene::SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    DrainEvents();
    // Each test starts the fake clock from the same time.
    FakeNow = 1000;
    adv::SetEngineClock(FakeTicks, FakeDelay);
    // The array is static and outlives each test, so it is zeroed on every SetUp: all keys start
    // released.
    static Uint8 keys[SDLK_LAST];
    for (auto& k : keys) k = 0;
    Keys = keys;
    adv::SetKeyStateOverride(Keys);
    adv::PumpKeys();
    int x = 0, y = 0;
    SDL_GetMouseState(&x, &y);
    // Puts the cursor where the pointer already is, so the first frame sees no stray movement.
    adv::gCursor->MoveTo(x, y);
    // One scratch folder per process; removing it first clears anything an earlier run with the
    // same process id left there.
    Dir = "/tmp/adv_tools_test_" + std::to_string(getpid());
    ASSERT_EQ(std::system(("rm -rf " + Dir + " && mkdir -p " + Dir).c_str()), 0);
  }
  void TearDown() override {
    // Removes the fake clock and the key override, so later tests in the same process get the
    // engine's own.
    adv::SetEngineClock(nullptr, nullptr);
    adv::SetKeyStateOverride(nullptr);
    adv::gKeyState = nullptr;
    DrainEvents();
    ASSERT_EQ(std::system(("rm -rf " + Dir).c_str()), 0);
    SceneTest::TearDown();
  }
  // Holds or releases a key in the key state the tools read.
  void Hold(SDLKey sym, bool down = true) {
    // Pumping right away makes the change visible without waiting for a frame.
    Keys[sym] = down ? 1 : 0;
    adv::PumpKeys();
  }
  // Moves the pointer; the next frame sees the move.
  static void Warp(int x, int y) { SDL_WarpMouse(static_cast<Uint16>(x), static_cast<Uint16>(y)); }
  static void Frames(adv::Game& game, int n = 1) {
    // Running is set again before each batch; the loop stops early once a frame clears it.
    game.Running = 1;
    for (int i = 0; i < n && game.Running; ++i) game.Frame();
  }
  static void Click(adv::Game& game, int x, int y, Uint8 button = SDL_BUTTON_LEFT) {
    // One frame between the warp and the buttons lets the move take effect; the press and the
    // release are then both handled in a single frame.
    Warp(x, y);
    Frames(game);
    PushButton(SDL_MOUSEBUTTONDOWN, button);
    PushButton(SDL_MOUSEBUTTONUP, button);
    Frames(game);
  }
  static void Key(adv::Game& game, SDLKey sym, Uint16 unicode = 0) {
    PushKey(sym, unicode);
    Frames(game);
  }
  std::string Write(const std::string& name, const std::string& text) {
    const std::string path = Dir + "/" + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  Uint8* Keys = nullptr;
  std::string Dir;
};

}  // namespace testtools
