/*
 * Tests the input accessors by writing the globals they read (gCurrentEvent, gKeyIsDown, gMouseX
 * and gMouseY) and by installing a key-state array through SetKeyStateOverride.
 */
#include "platform/input.h"

#include <gtest/gtest.h>

#include <vector>

using namespace adv;

namespace {

// Sets both the event's type and the key event's type, and derives the pressed or released state
// from that type.
SDL_Event KeyEvent(Uint8 type, SDLKey sym, Uint16 unicode) {
  SDL_Event e{};
  e.type = type;
  e.key.type = type;
  e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.sym = sym;
  e.key.keysym.unicode = unicode;
  return e;
}

// A key counts as pressed only for a key-down event of that same key while gKeyIsDown is set; a
// different key, a key-up, or any later event gives false.
TEST(Input, KeyPressedOnlyWhileTheLastEventIsThatPress) {
  SDL_Event motion{};
  motion.type = SDL_MOUSEMOTION;
  struct Case {
    SDL_Event Event;
    int Down;
    int Sym;
    bool Pressed;
  } cases[] = {
      {KeyEvent(SDL_KEYDOWN, SDLK_a, 'a'), 1, SDLK_a, true},
      {KeyEvent(SDL_KEYDOWN, SDLK_a, 'a'), 1, SDLK_b, false},
      {KeyEvent(SDL_KEYUP, SDLK_a, 0), 0, SDLK_a, false},
      // Another event polled after the press: the key is no longer "pressed" even though
      // nothing released it yet.
      {motion, 1, SDLK_a, false},
  };
  for (const Case& c : cases) {
    gCurrentEvent = c.Event;
    gKeyIsDown = c.Down;
    EXPECT_EQ(IsKeyPressed(c.Sym), c.Pressed);
  }
}

// The character keeps only its low seven bits, so 0x105 gives 0x05, and a key without a character
// gives 0.
TEST(Input, LastCharIsSevenBitsAndZeroWithoutACharacter) {
  struct Case {
    SDL_Event Event;
    int Char;
  } cases[] = {
      {KeyEvent(SDL_KEYDOWN, SDLK_a, 'a'), 'a'},
      {KeyEvent(SDL_KEYDOWN, SDLK_F1, 0), 0},
      {KeyEvent(SDL_KEYDOWN, SDLK_WORLD_0, 0x105), 0x05},
  };
  for (const Case& c : cases) {
    gCurrentEvent = c.Event;
    EXPECT_EQ(GetLastChar(), c.Char);
  }
  // IsEventPressed follows the event's type, not its key.
  gCurrentEvent = KeyEvent(SDL_KEYDOWN, SDLK_a, 'a');
  EXPECT_TRUE(IsEventPressed());
  gCurrentEvent = KeyEvent(SDL_KEYUP, SDLK_a, 'a');
  EXPECT_FALSE(IsEventPressed());
}

// Indices below 0 or at SDLK_LAST and above are refused rather than read from the array.
TEST(Input, KeyStateThroughTheSeam) {
  std::vector<Uint8> keys(SDLK_LAST, 0);
  keys[SDLK_LEFT] = 1;
  SetKeyStateOverride(keys.data());
  EXPECT_TRUE(IsKeyDownNow(SDLK_LEFT));
  EXPECT_FALSE(IsKeyDownNow(SDLK_RIGHT));
  EXPECT_FALSE(IsKeyDownNow(-1));
  EXPECT_FALSE(IsKeyDownNow(SDLK_LAST));
  // The override array is read in place, so later changes to it show through without another call.
  keys[SDLK_LEFT] = 0;
  EXPECT_EQ(KeyStateOf(SDLK_LEFT), 0);  // read as last refreshed: the same array
  keys[SDLK_RIGHT] = 1;
  EXPECT_EQ(KeyStateOf(SDLK_RIGHT), 1);
  // Removes the override once the test is done.
  SetKeyStateOverride(nullptr);
}

TEST(Input, MouseAccessors) {
  gMouseX = 12;
  gMouseY = -3;
  EXPECT_EQ(GetMouseX(), 12);
  EXPECT_EQ(GetMouseY(), -3);
}

}  // namespace
