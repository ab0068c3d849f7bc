// The frame loop: event dispatch, pause rules, Alt+F4, window close and frame pacing, driven
// headless with pushed SDL events and a fake clock.
#include "loop/game.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/input.h"
#include "scene/canvas.h"
#include "scene/music.h"
#include "scene/scene.h"
#include "scene/scene_fixture.h"
#include "support/temp_dir.h"

using namespace adv;

namespace {

// A clock that only moves when the loop sleeps or a handler "works".
Uint32 FakeNow = 0;
std::vector<Uint32> Sleeps;
Uint32 FakeTicks() {
  return FakeNow;
}
void FakeDelay(Uint32 ms) {
  Sleeps.push_back(ms);
  FakeNow += ms;
}

class RecordingGame : public Game {
 public:
  void OnMouseMove() override { Log.push_back("move"); }
  void OnMouseLClick() override { Log.push_back("lclick"); }
  void OnMouseRClick() override { Log.push_back("rclick"); }
  void OnMouseLeftRelease() override { Log.push_back("lrel"); }
  void OnMouseRRel() override { Log.push_back("rrel"); }
  void OnKeyDown() override {
    Log.push_back("key");
    FakeNow += WorkMs;
  }
  void OnMusicFinished() override { Log.push_back("musicfin"); }
  void OnInit() override { Log.push_back("init"); }
  void OnExit() override { Log.push_back("exit"); }
  std::vector<std::string> Log;
  int WorkMs = 0;
};

class TextTarget : public TextInputTarget {
 public:
  void OnKey() override { ++Keys; }
  void Lock() override { Locked = true; }
  void Unlock() override { Locked = false; }
  int Keys = 0;
  bool Locked = true;
};

void PushKey(SDLKey sym) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.type = SDL_KEYDOWN;
  e.key.state = SDL_PRESSED;
  e.key.keysym.sym = sym;
  SDL_PushEvent(&e);
}

void PushButton(Uint8 type, Uint8 button) {
  SDL_Event e{};
  e.type = type;
  e.button.type = type;
  e.button.button = button;
  e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
  SDL_PushEvent(&e);
}

void DrainEvents() {
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
  }
}

class GameLoopTest : public testscene::SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    DrainEvents();
    FakeNow = 1000;
    Sleeps.clear();
    SetEngineClock(FakeTicks, FakeDelay);
    // The loop reads the pointer once per frame; park it where it already is.
    int x = 0, y = 0;
    SDL_GetMouseState(&x, &y);
    gCursor->MoveTo(x, y);
    gMusicFinished = 0;
  }
  void TearDown() override {
    SetEngineClock(nullptr, nullptr);
    SetKeyStateOverride(nullptr);
    gKeyState = nullptr;
    DrainEvents();
    SceneTest::TearDown();
  }
  // Runs frames until the game stops or `frames` have passed.
  static void RunFrames(RecordingGame& game, int frames) {
    game.Running = 1;
    for (int i = 0; i < frames && game.Running; ++i) game.Frame();
  }
};

TEST_F(GameLoopTest, DispatchesInputToHandlersAndTextInput) {
  RecordingGame game;
  TextTarget text;
  game.SetTextInput(&text);
  EXPECT_FALSE(text.Locked);
  PushKey(SDLK_a);
  PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT);
  PushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT);
  PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT);
  PushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT);
  PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE);
  PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_WHEELUP);
  RunFrames(game, 1);
  EXPECT_EQ(game.Log, (std::vector<std::string>{"key", "lclick", "lrel", "rclick", "rrel"}));
  EXPECT_EQ(text.Keys, 1);
  EXPECT_EQ(gLeftDown, 0);
  EXPECT_EQ(gRightDown, 0);
  game.ClearTextInput();
  EXPECT_TRUE(text.Locked);
}

TEST_F(GameLoopTest, PausedGameHearsNoInputButKeepsMusicEvents) {
  RecordingGame game;
  TextTarget text;
  game.SetTextInput(&text);
  game.Pause();
  game.Pause();  // a second pause changes nothing
  EXPECT_EQ(game.IsPaused(), 1);
  EXPECT_EQ(game.KeysPaused, 1);
  PushKey(SDLK_a);
  PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT);
  PushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT);
  PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT);
  RunFrames(game, 1);
  EXPECT_TRUE(game.Log.empty());
  EXPECT_EQ(text.Keys, 0);
  EXPECT_EQ(gLeftDown, 0);
  EXPECT_EQ(gRightDown, 1);  // the button state is kept even while paused

  gMusicFinished = 1;
  RunFrames(game, 1);
  EXPECT_EQ(game.Log, std::vector<std::string>{"musicfin"});
  EXPECT_EQ(gMusicFinished, 0);

  game.Resume();
  EXPECT_EQ(game.IsPaused(), 0);
  EXPECT_EQ(game.KeysPaused, 0);
  PushKey(SDLK_a);
  RunFrames(game, 1);
  EXPECT_EQ(game.Log.back(), "key");
}

TEST_F(GameLoopTest, MouseMoveIsReadOncePerFrame) {
  RecordingGame game;
  SDL_WarpMouse(40, 30);
  RunFrames(game, 1);
  EXPECT_EQ(game.Log, std::vector<std::string>{"move"});
  EXPECT_EQ(gMouseX, 40);
  EXPECT_EQ(gMouseY, 30);
  RunFrames(game, 1);  // no motion: no second call
  EXPECT_EQ(game.Log.size(), 1u);
}

// A move and a press in the same frame: the press used to see the position of the last poll,
// so a quick click after a move landed where the pointer had been.
TEST_F(GameLoopTest, AClickTakesItsPositionFromItsOwnEvent) {
  class WhereGame : public RecordingGame {
   public:
    void OnMouseMove() override { Note("move"); }
    void OnMouseLClick() override { Note("lclick"); }
    void OnMouseLeftRelease() override { Note("lrel"); }
    void OnMouseRClick() override { Note("rclick"); }
    void Note(const char* what) {
      Log.push_back(std::string(what) + " " + std::to_string(gMouseX) + "," +
                    std::to_string(gMouseY));
    }
  };
  auto push = [](Uint8 type, Uint8 button, Uint16 x, Uint16 y) {
    SDL_Event e{};
    e.type = type;
    e.button.type = type;
    e.button.button = button;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
  };
  WhereGame game;
  push(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 70, 80);
  push(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 70, 80);
  push(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, 5, 5);  // ignored altogether
  push(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 10, 20);
  RunFrames(game, 1);
  EXPECT_EQ(game.Log, (std::vector<std::string>{"move 70,80", "lclick 70,80", "lrel 70,80",
                                                "move 10,20", "rclick 10,20"}));
}

TEST_F(GameLoopTest, AltF4EndsTheGameWithExit) {
  static Uint8 keys[SDLK_LAST] = {};
  keys[SDLK_LALT] = 1;
  SetKeyStateOverride(keys);
  PumpKeys();
  RecordingGame game;
  game.NextGame = "somewhere";
  PushKey(SDLK_F4);
  PushKey(SDLK_b);  // polled after the stop: dropped
  const char* next = nullptr;
  // Run() calls init, frames, exit; the pushed keys end it in the first frame.
  next = game.Run();
  EXPECT_STREQ(next, "exit");
  EXPECT_EQ(game.Log, (std::vector<std::string>{"init", "exit"}));
}

TEST_F(GameLoopTest, AltF4CountsTheModifiersOfTheEvent) {
  // Alt already released in the key array by the time F4 is handled: the event's own
  // modifiers still show it held.
  RecordingGame game;
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.type = SDL_KEYDOWN;
  e.key.state = SDL_PRESSED;
  e.key.keysym.sym = SDLK_F4;
  e.key.keysym.mod = KMOD_LALT;
  SDL_PushEvent(&e);
  RunFrames(game, 1);
  EXPECT_EQ(game.Running, 0);
  EXPECT_STREQ(game.NextGame.CStr(), "exit");
}

TEST_F(GameLoopTest, F4WithoutAltIsAnOrdinaryKey) {
  RecordingGame game;
  PushKey(SDLK_F4);
  RunFrames(game, 1);
  EXPECT_EQ(game.Log, std::vector<std::string>{"key"});
  EXPECT_EQ(game.Running, 1);
}

TEST_F(GameLoopTest, FramePacingSleepsForWhatIsLeftOf33ms) {
  struct Case {
    int WorkMs;
    std::vector<Uint32> Sleeps;
  };
  const Case cases[] = {{10, {23}}, {40, {}}, {33, {}}, {0, {33}}};
  for (const Case& c : cases) {
    RecordingGame game;
    game.WorkMs = c.WorkMs;
    Sleeps.clear();
    PushKey(SDLK_a);
    RunFrames(game, 1);
    EXPECT_EQ(Sleeps, c.Sleeps) << "work " << c.WorkMs << " ms";
  }
}

TEST_F(GameLoopTest, WindowCloseEndsTheProcessWithStatusZero) {
  EXPECT_EXIT(
      {
        RecordingGame game;
        SDL_Event e{};
        e.type = SDL_QUIT;
        SDL_PushEvent(&e);
        game.Run();
        std::exit(3);  // not reached: the close ends the process first
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace

namespace {

// A focused text that is a script object and is deleted by a handler stops receiving keys.
class ScriptText : public ScriptObject, public TextInputTarget {
 public:
  ScriptText() : ScriptObject(nullptr) {}
  void OnKey() override { ++*Keys; }
  void Lock() override {}
  void Unlock() override {}
  int* Keys = nullptr;
};

TEST_F(GameLoopTest, DeletedFocusedTextIsForgotten) {
  RecordingGame game;
  int keys = 0;
  auto* text = new ScriptText;
  text->Keys = &keys;
  game.SetTextInput(text);
  PushKey(SDLK_a);
  RunFrames(game, 1);
  EXPECT_EQ(keys, 1);
  RetireObject(text);  // no scope open: destroyed at once
  PushKey(SDLK_b);
  RunFrames(game, 1);
  EXPECT_EQ(keys, 1);
  EXPECT_EQ(game.Focused(), nullptr);
}

}  // namespace

namespace {

// Stand-ins with the constructors the factories expect of menus and animations.
class FakeMenu : public Image {
 public:
  explicit FakeMenu(const char* file) : File(file) {}
  std::string File;
};

TEST_F(GameLoopTest, FactoriesRegisterOwnAndFree) {
  RecordingGame game;
  int owner = 0;
  FakeMenu* menu = nullptr;
  game.NewMenu(&owner, menu, "menus/main.menu");
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->File, "menus/main.menu");
  EXPECT_EQ(menu->Owner, &owner);
  EXPECT_TRUE(gScene->HasImage(menu));

  TempDir dir;
  WriteFile(dir.File("walk.pyz"),
            "<delay> 4 <action> walk <f> -1 x 3 5 <action> stand <f> -1 y 0 0");
  Animation** set = nullptr;
  game.NewAnimationSet(&owner, set, dir.File("walk.pyz").c_str(), 3);
  ASSERT_NE(set, nullptr);
  const char* names[] = {"walk_0", "walk_1", "walk_2"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_STREQ(set[i]->Name.CStr(), names[i]);
    EXPECT_EQ(set[i]->Owner, &owner);
    EXPECT_TRUE(gScene->HasImage(set[i]));
  }
  // Element 0 is loaded, the others are copies of it.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(set[i]->NofActions(), 2);
    EXPECT_EQ(set[i]->Delay, 4);
    EXPECT_STREQ(set[i]->NameOfFrame(1, 0), "y");
  }
  EXPECT_EQ(set[3], nullptr);
  EXPECT_EQ(gScene->ImageCount(), 4);

  game.FreeAnimationSet(set);
  EXPECT_EQ(set, nullptr);
  game.FreeImage(menu);
  EXPECT_EQ(menu, nullptr);
  EXPECT_EQ(gScene->ImageCount(), 0);
  game.FreeAnimationSet(set);  // null: nothing
}

TEST_F(GameLoopTest, StandardBackgroundCoversTheScreen) {
  RecordingGame game;
  game.NewStdBackground();
  ASSERT_NE(game.StdBackground, nullptr);
  EXPECT_EQ(game.StdBackground->GetW(), gScreenWidth);
  EXPECT_EQ(game.StdBackground->GetH(), gScreenHeight);
  EXPECT_TRUE(gScene->HasImage(game.StdBackground));
  game.FreeStdBackground();
  EXPECT_EQ(game.StdBackground, nullptr);
  EXPECT_EQ(gScene->ImageCount(), 0);
}

}  // namespace

namespace {

TEST_F(GameLoopTest, ScreenshotIsAWindowsBitmap) {
  RecordingGame game;
  const char* path = "gameapi_screenshot.bmp";
  ASSERT_TRUE(game.SaveScreenshot(path));
  SDL_Surface* back = SDL_LoadBMP(path);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->w, gScreenWidth);
  EXPECT_EQ(back->h, gScreenHeight);
  SDL_FreeSurface(back);
  std::remove(path);
  EXPECT_FALSE(game.SaveScreenshot("no/such/folder/shot.bmp"));
}

}  // namespace
