// Buttons, menus, texts and filters in script games on the real frame loop, driven headless: a
// list of steps runs one per frame (at the frame's sleep), moving the mouse, pushing presses,
// releases and keys, and checking the scene between frames.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/registry.h"
#include "platform/clock.h"
#include "platform/input.h"
#include "scene/cursor.h"
#include "scene/scene.h"
#include "scene/scene_fixture.h"
#include "script/interpreter.h"

using namespace adv;

namespace {

// Fake clock and step list, shared by the engine's clock hooks and the tests; SetUp resets all
// three.
Uint32 FakeNow = 0;
std::vector<std::function<void()>> Steps;
size_t NextStep = 0;

Uint32 FakeTicks() {
  return FakeNow;
}
// The frame loop sleeps here once per frame. The sleep advances fake time by the asked amount and
// runs the next step, if any. After the last step, frames go on with no input, so every list must
// end with Leave or the game never exits.
void FakeDelay(Uint32 ms) {
  FakeNow += ms;
  if (NextStep < Steps.size()) Steps[NextStep++]();
}

// A press or release where the pointer is (the frame loop takes the event's own position).
void PushMouse(Uint8 type, Uint8 button) {
  SDL_Event e{};
  e.type = type;
  e.button.type = type;
  e.button.button = button;
  int x = 0, y = 0;
  // Pumping first makes SDL report the position from the latest SDL_WarpMouse, which the pushed
  // event then carries.
  SDL_PumpEvents();
  SDL_GetMouseState(&x, &y);
  e.button.x = static_cast<Uint16>(x);
  e.button.y = static_cast<Uint16>(y);
  e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
  SDL_PushEvent(&e);
}
void Press() {
  PushMouse(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT);
}
void Release() {
  PushMouse(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT);
}
// The unicode field carries the typed character, e.g. 'h' for SDLK_h, 8 for backspace, 13 for
// return and 27 for escape.
void Key(SDLKey sym, int ch) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.type = SDL_KEYDOWN;
  e.key.state = SDL_PRESSED;
  e.key.keysym.sym = sym;
  e.key.keysym.unicode = static_cast<Uint16>(ch);
  SDL_PushEvent(&e);
}
// Escape ends every test game.
void Leave() {
  Key(SDLK_ESCAPE, 27);
}

// Every game starts with the fake clock reset, the steps empty, events drained, and the pointer
// and cursor at (1, 1), clear of anything the tests place. Each test process also gets its own
// scratch folder.
class UiGameTest : public testscene::SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    // Drops events left over from an earlier test so they cannot reach this game.
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
    }
    FakeNow = 0;
    Steps.clear();
    NextStep = 0;
    SetEngineClock(FakeTicks, FakeDelay);
    RegisterScriptTypes();
    // Warping the pointer queues a motion event, so the queue is drained again, and the scene
    // cursor is moved to match.
    SDL_WarpMouse(1, 1);
    while (SDL_PollEvent(&e)) {
    }
    gCursor->MoveTo(1, 1);
    // The process id in the name keeps test processes running at the same time apart.
    Dir = "/tmp/adv_ui_game_" + std::to_string(getpid());
    std::string mk = "mkdir -p " + Dir;
    ASSERT_EQ(std::system(mk.c_str()), 0);
  }
  void TearDown() override {
    // The real clock is restored before the scene goes, so later tests do not sleep into a stale
    // step list.
    SetEngineClock(nullptr, nullptr);
    std::string rm = "rm -rf " + Dir;
    ASSERT_EQ(std::system(rm.c_str()), 0);
    SceneTest::TearDown();
  }
  // Plays game g, built from body plus a keydown handler that calls gameapi exit on escape. Unless
  // body defines its own exit, an exit method is added that says "bye". Lines said through say are
  // printed as "string said: ...". The captured stdout is returned.
  std::string Play(const std::string& body) {
    const std::string source =
        "push \"g\"\ncall gameapi, play\n"
        "method say\n  new string, said\n  pop said\n  call said, print\n  delete said\n"
        "end method\n"
        "game g\n" +
        body +
        "method keydown\n  push \"escape\"\n  call keyboard, iskey\n  cmp0\n  je stay\n"
        "  call gameapi, exit\nstay:\nend method\n" +
        (body.find("method exit\n") == std::string::npos
             ? "method exit\n  push \"bye\"\n  cthis say\nend method\n"
             : "") +
        "end game\n";
    testing::internal::CaptureStdout();
    {
      Interpreter interp;
      interp.LoadSource(source.data(), source.size());
      // Runs the real frame loop, so it returns only after the game exits; the interpreter is
      // destroyed before the capture is read.
      interp.PlayGames();
    }
    return testing::internal::GetCapturedStdout();
  }
  std::string Dir;
};

// Said lines, in order.
std::string Said(std::initializer_list<const char*> lines) {
  std::string out;
  for (const char* l : lines) out += std::string("\nstring said: ") + l;
  return out;
}

// n and h are placed at (100, 100), so a pointer at (105, 105) is on the button and one at (5, 5)
// is off it. hand is 7 wide and is the button's cursor picture. The game's own mouselclick and
// mouselrel say "lclick" and "lrel", which shows what reaches the game.
const char* kButtonInit =
    "method init\n"
    "  new img, n\n  push 20\n  push 10\n  push 255\n  push 0\n  push 0\n  push 255\n"
    "  call n, create\n  push 100\n  push 100\n  call n, setpos\n"
    "  new img, h\n  push 20\n  push 10\n  push 0\n  push 255\n  push 0\n  push 255\n"
    "  call h, create\n  push 100\n  push 100\n  call h, setpos\n"
    "  new img, hand\n  push 7\n  push 7\n  push 1\n  push 1\n  push 1\n  push 255\n"
    "  call hand, create\n  call hand, hide\n"
    "  new button, b\n  push \"n\"\n  push \"h\"\n  push \"null\"\n  call b, set\n"
    "  push \"hand\"\n  call b, setmouse\n"
    "  push \"onmoveon\"\n  push \"on\"\n  call b, addmethod\n"
    "  push \"onmoveoff\"\n  push \"off\"\n  call b, addmethod\n"
    "  push \"onclick\"\n  push \"click\"\n  call b, addmethod\n"
    "  push \"onrel\"\n  push \"rel\"\n  call b, addmethod\n"
    "end method\n"
    "method on\n  push \"on\"\n  cthis say\nend method\n"
    "method off\n  push \"off\"\n  cthis say\nend method\n"
    "method rel\n  push \"rel\"\n  cthis say\nend method\n"
    "method mouselclick\n  push \"lclick\"\n  cthis say\nend method\n"
    "method mouselrel\n  push \"lrel\"\n  cthis say\nend method\n";

// Trace: the move onto the button gives "on"; the press goes only to the button ("click", no
// "lclick"); the release reaches both ("rel", then "lrel"); leaving gives "off"; a press off the
// button reaches the game ("lclick").
TEST_F(UiGameTest, ButtonsTakeLeftPressesBeforeTheGame) {
  int hoverCursor = 0;
  Steps = {
      [] { SDL_WarpMouse(105, 105); },
      [&] {
        // Read while the pointer is over the button; -1 means the cursor had no picture.
        hoverCursor = gCursor->Picture ? gCursor->Picture->GetW() : -1;
        Press();
      },
      [] { Release(); },
      [] { SDL_WarpMouse(5, 5); },
      [] { Press(); },
      [] { Leave(); },
  };
  const std::string out =
      Play(std::string(kButtonInit) + "method click\n  push \"click\"\n  cthis say\nend method\n");
  EXPECT_EQ(out, Said({"on", "click", "rel", "lrel", "off", "lclick", "bye"}));
  EXPECT_EQ(hoverCursor, 7);
}

// Once click has deleted b, there is no "rel" and no "off": only the game's "lrel" follows, and
// the scene keeps no buttons.
TEST_F(UiGameTest, AButtonDeletedByItsOwnClickHandler) {
  Steps = {
      [] { SDL_WarpMouse(105, 105); },
      [] { Press(); },
      [] { Release(); },  // nothing takes it now: only the game sees it
      [] { SDL_WarpMouse(5, 5); },
      [] { Leave(); },
  };
  const std::string out =
      Play(std::string(kButtonInit) +
           "method click\n  push \"click\"\n  cthis say\n  call g, drop\nend method\n"
           "method drop\n  delete b\n  delete n\n  delete h\nend method\n");
  EXPECT_EQ(out, Said({"on", "click", "lrel", "bye"}));
  EXPECT_EQ(gScene->ButtonCount(), 0);
}

// Trace: the first press hits "ask", which is shown and reports 1 from isvissub. The second press
// picks "way", whose text reads "The way" where the file has "The_way"; the menu is then deleted.
// The third press finds gone set and says "no menu". No images are left afterwards.
TEST_F(UiGameTest, ADialogMenuWithASubmenuDeletedFromItsClickHandler) {
  std::ofstream(Dir + "/dialog.menu")
      << "<dialog><size>100 20</size><menu>10 10 bottom"
         "<ask>Ask right bottom<weather>Weather</weather><way>The_way</way></ask>"
         "<bye>Goodbye</bye></menu></dialog>";
  Steps = {
      [] { SDL_WarpMouse(20, 15); },  // Ask
      [] { Press(); },                // opens the submenu
      [] { SDL_WarpMouse(115, 35); },
      [] { Press(); },  // The way: picked, the menu goes
      [] { SDL_WarpMouse(20, 15); },
      [] { Press(); },
      [] { Leave(); },
  };
  const std::string out =
      Play("method init\n  new menu, dlg\n  push \"" + Dir +
           "/dialog.menu\"\n  call dlg, load\n  new int, gone\n  mov gone, 0\nend method\n"
           "method mouselclick\n"
           "  cmp gone, 1\n  je late\n"
           "  call mouse, getpos\n  push 1\n  push 1\n  call dlg, isin\n  cmp0\n  je miss\n"
           "  call dlg, getcheckedname\n  cthis say\n"
           "  push \"ask\"\n  call dlg, on\n  cmp0\n  je notask\n"
           "  push \"ask\"\n  call dlg, show\n  push \"ask\"\n  call dlg, isvissub\n  cthis say\n"
           "  ret\n"
           "notask:\n  call dlg, getcheckedtxt\n  cthis say\n  delete dlg\n  mov gone, 1\n  ret\n"
           "miss:\n  push \"miss\"\n  cthis say\n  ret\n"
           "late:\n  push \"no menu\"\n  cthis say\nend method\n");
  EXPECT_EQ(out, Said({"ask", "1", "way", "The way", "no menu", "bye"}));
  EXPECT_EQ(gScene->ImageCount(), 0);
}

// letalf accepts 'h' and 'i', refuses '1', accepts the space, which backspace then removes; after
// return, 'x' is not taken, and unlocked reports 0.
TEST_F(UiGameTest, TypingIntoAnEditableText) {
  Steps = {
      [] { Key(SDLK_h, 'h'); },     [] { Key(SDLK_i, 'i'); },
      [] { Key(SDLK_1, '1'); },  // letters only: no digit
      [] { Key(SDLK_SPACE, ' '); }, [] { Key(SDLK_BACKSPACE, 8); },
      [] { Key(SDLK_RETURN, 13); },  // ends the editing
      [] { Key(SDLK_x, 'x'); },     [] { Leave(); },
  };
  const std::string out = Play(
      "method init\n  new text, name\n  push 10\n  push 10\n  call name, setpos\n"
      "  call name, letalf\nend method\n"
      "method exit\n  call name, get\n  cthis say\n  call name, unlocked\n  cthis say\nend "
      "method\n");
  EXPECT_EQ(out, Said({"hi", "0"}));
}

// p is 10 wide at (50, 60). Zoom 2 makes the filter 20 wide, centred on p, so its x is 50 - (20 -
// 10) / 2 = 45. Once p is deleted, the filter reports 0 and a rotate still runs. The text keeps
// working after its font failed to open and was deleted.
TEST_F(UiGameTest, FilterAndFontOutliveNothing) {
  Steps = {
      [] {},
      [] { Leave(); },
  };
  const std::string out = Play(
      "method init\n"
      "  new img, p\n  push 10\n  push 10\n  push 9\n  push 9\n  push 9\n  push 255\n"
      "  call p, create\n  push 50\n  push 60\n  call p, setpos\n"
      "  new filter, f\n  push \"p\"\n  call f, link\n  push 2.0\n  call f, setzoom\n"
      "  call f, getw\n  cthis say\n  call p, getpx\n  cthis say\n"
      "  delete p\n  call f, getw\n  cthis say\n  push 1.0\n  call f, rotate\n"
      "  new font, vera\n  push \"/nowhere.ttf\"\n  push 12\n  call vera, load\n"
      "  new text, t\n  push \"vera\"\n  call t, setfont\n  delete vera\n  push \"x\"\n"
      "  call t, set\n  call t, getw\n  cthis say\n"
      "end method\n");
  EXPECT_EQ(out, Said({"20", "45", "0"}) + "TTF_OpenFont: Couldn't open /nowhere.ttf\n" +
                     Said({"0", "bye"}));
}

}  // namespace
