// Script games on the real frame loop: the game object's events and "gameapi" methods, and
// the "engine", "mouse" and "keyboard" objects, driven headless with pushed SDL events.
#include <SDL_mixer.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/registry.h"
#include "bindings/engine.h"
#include "bindings/keyboard.h"
#include "bindings/mouse.h"
#include "bindings/script_game.h"
#include "platform/clock.h"
#include "platform/input.h"
#include "platform/media_fixture.h"
#include "scene/music.h"
#include "scene/scene.h"
#include "scene/scene_fixture.h"
#include "scene/sound.h"
#include "script/interpreter.h"
#include "support/script_harness.h"
#include "support/temp_dir.h"

using namespace adv;

namespace {

std::string WriteWav(const char* path);
// Fake millisecond clock read by the engine once SetUp installs FakeTicks; it starts at 0 for each
// test and moves only when a frame sleeps through FakeDelay.
Uint32 FakeNow = 0;
Uint32 FakeTicks() {
  return FakeNow;
}
// Keys to push when the next frame sleeps, so that each reaches its own frame.
std::vector<SDLKey> LaterKeys;
// Declared ahead because FakeDelay, just below, pushes the queued keys.
void PushKey(SDLKey sym);
// Stands in for the frame's sleep: it adds `ms` to the fake clock at once instead of waiting, then
// pushes at most one queued key, front first. With LaterKeys = {c, b}, the first sleep pushes c,
// the second pushes b, and later sleeps push nothing, so each key is polled in a separate frame.
void FakeDelay(Uint32 ms) {
  FakeNow += ms;
  if (!LaterKeys.empty()) {
    PushKey(LaterKeys.front());
    LaterKeys.erase(LaterKeys.begin());
  }
}

// Queues a key-down for `sym` alone; `e{}` leaves every other field zero, including the unicode
// character, so a script reading the typed character gets nothing from these keys.
void PushKey(SDLKey sym) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.type = SDL_KEYDOWN;
  e.key.state = SDL_PRESSED;
  e.key.keysym.sym = sym;
  SDL_PushEvent(&e);
}

// Queues a left press with its position fields left at zero; the test that uses it expects no
// button to catch it.
void PushLeftPress() {
  SDL_Event e{};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.state = SDL_PRESSED;
  SDL_PushEvent(&e);
}

// A little test game: its "init" runs `init`, and it leaves after `frames` frames by itself
// (a frame counter in "mousemove" is not reliable, so the stop comes from keydown "escape"
// pushed by the test, or from the script).
class GameScriptTest : public testscene::SceneTest {
 protected:
  // Each test starts with an empty event queue, a zeroed fake clock and the script types
  // registered, because the interpreter built in Play reads them.
  void SetUp() override {
    SceneTest::SetUp();
    // Drains events left over from earlier tests or from the display, so the first frame sees only
    // what this test pushes.
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
    }
    FakeNow = 0;
    SetEngineClock(FakeTicks, FakeDelay);
    RegisterScriptTypes();
    // Moves gCursor to where SDL already has the mouse, so the first frame finds no position
    // change of its own making.
    int x = 0, y = 0;
    SDL_GetMouseState(&x, &y);
    gCursor->MoveTo(x, y);
  }
  // Puts back the real clock and key state, so later tests neither run on fake time nor read a key
  // array that belongs to this one.
  void TearDown() override {
    SetEngineClock(nullptr, nullptr);
    SetKeyStateOverride(nullptr);
    gKeyState = nullptr;
    SceneTest::TearDown();
  }
  // Loads and plays `source`; returns what it wrote.
  std::string Play(const std::string& source) {
    // Only standard output is captured; warnings on standard error stay out of the returned text.
    testing::internal::CaptureStdout();
    {
      // The interpreter lives only inside this block, so it is destroyed before capturing stops
      // and anything printed while it is torn down is part of the result.
      Interpreter interp;
      interp.LoadSource(source.data(), source.size());
      interp.PlayGames();
    }
    return testing::internal::GetCapturedStdout();
  }
};

// Script method "say": pops the top value into a fresh string, prints it as "string said:
// <value>", then deletes the string so repeated calls do not pile up variables.
const char* kPrintHelpers =
    "method say\n"
    "  new string, said\n"
    "  pop said\n"
    "  call said, print\n"
    "  delete said\n"
    "end method\n";

// Builds a script that starts game "g" and then defines it with `body`; the appended exit method
// prints "bye", so a game that leaves through its exit method always ends its output with "string
// said: bye".
std::string GameSource(const std::string& body) {
  return std::string("push \"g\"\ncall gameapi, play\n") + kPrintHelpers + "game g\n" + body +
         "method exit\n  push \"bye\"\n  cthis say\nend method\nend game\n";
}

TEST_F(GameScriptTest, ButtonlessLeftPressReachesMouseLClick) {
  // Pushed before Play so it is already waiting when the first frame polls; the handler exits at
  // once, so one click is enough.
  PushLeftPress();
  std::string out = Play(GameSource(
      "method init\nend method\n"
      "method mouselclick\n  push \"clicked\"\n  cthis say\n  call gameapi, exit\nend method\n"));
  EXPECT_NE(out.find("string said: clicked"), std::string::npos) << out;
  EXPECT_NE(out.find("string said: bye"), std::string::npos) << out;
}

// A short mono 16-bit WAV of silence.
std::string WriteWav(const char* path) {
  // 4410 samples at 22050 per second is 0.2 s of sound; at 2 bytes a sample that is 8820 data
  // bytes.
  const int samples = 4410;
  const int bytes = samples * 2;
  std::string wav = "RIFF";
  auto u32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) wav.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  };
  auto u16 = [&](uint16_t v) {
    wav.push_back(static_cast<char>(v & 0xFF));
    wav.push_back(static_cast<char>(v >> 8));
  };
  // The RIFF size counts everything after this field: 4 bytes "WAVE", 24 of fmt chunk and 8 of
  // data header make 36, plus 8820 of samples.
  u32(36 + bytes);
  wav += "WAVEfmt ";
  // PCM layout: a 16-byte fmt body, format 1, one channel, 22050 Hz, 44100 bytes per second (22050
  // × 2), 2-byte blocks and 16 bits per sample.
  u32(16);
  u16(1);
  u16(1);
  u32(22050);
  u32(44100);
  u16(2);
  u16(16);
  wav += "data";
  u32(bytes);
  wav.append(static_cast<size_t>(bytes), '\0');
  // Binary mode keeps the header bytes exactly as built.
  FILE* f = std::fopen(path, "wb");
  std::fwrite(wav.data(), 1, wav.size(), f);
  std::fclose(f);
  return path;
}

// Whether "onmusicfin" runs after "endmusic" depends only on the number passed to it: 1 runs it, 0
// does not.
TEST_F(GameScriptTest, EndMusicFlagDecidesOnMusicFin) {
  const std::string music = WriteWav("/tmp/advengine_gamescript_music.wav");
  struct Case {
    int Flag;
    bool Fires;
  };
  for (Case c : {Case{1, true}, Case{0, false}}) {
    PushKey(SDLK_a);               // first frame: end the music
    LaterKeys = {SDLK_c, SDLK_b};  // then a quiet frame, then leave
    std::string flag = std::to_string(c.Flag);
    // In keydown, b leaves, a ends the music with this case's flag, and any other key, here c,
    // just returns; the c frame gives the music's end time to reach onmusicfin before b closes the
    // game.
    std::string out =
        Play(GameSource("method init\n  push \"" + music +
                        "\"\n  call gameapi, playmusic\nend method\n"
                        "method onmusicfin\n  push \"musicfin\"\n  cthis say\nend method\n"
                        "method keydown\n"
                        "  push \"b\"\n  call keyboard, iskey\n  cmp0\n  jne leave\n"
                        "  push \"a\"\n  call keyboard, iskey\n  cmp0\n  je quiet\n"
                        "  push " +
                        flag +
                        "\n  call gameapi, endmusic\n"
                        "quiet:\n  ret\n"
                        "leave:\n  call gameapi, exit\nend method\n"));
    // "musicfin" must appear exactly when the case expects the handler to fire.
    EXPECT_EQ(out.find("musicfin") != std::string::npos, c.Fires) << "flag " << c.Flag << out;
  }
}

// A WAV whose data chunk is missing, or runs far past the end, used to hang SDL_mixer's stream
// loader for ever. "playmusic" refuses it with one message naming it, and the game goes on.
TEST_F(GameScriptTest, DamagedMusicIsRefusedAndTheGameGoesOn) {
  // The same file is rewritten for each case and removed at the end.
  const std::string path = "/tmp/advengine_gamescript_damaged.wav";
  std::string longData = testmedia::WavOf(testmedia::FmtChunk({}) +
                                          testmedia::RiffChunk("data", std::string(64, '\0')));
  // Sets the little-endian word at byte 40 to a size far larger than the 64 bytes actually
  // written, which gives the second case its chunk running past the end of the file.
  testmedia::SetLe32(longData, 40, 0x7FFFFFF0u);
  struct Case {
    std::string Bytes;
    const char* Why;
  } cases[] = {{testmedia::WavOf(testmedia::FmtChunk({})), "no data chunk"},
               {longData, "chunk runs past the end of the file"}};
  for (const Case& c : cases) {
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(c.Bytes.data(), 1, c.Bytes.size(), f);
    std::fclose(f);
    // After the refused playmusic, ismusicplaying must answer 0 and the game must still reach its
    // exit method.
    std::string out = Play(GameSource("method init\n  push \"" + path +
                                      "\"\n  call gameapi, playmusic\n"
                                      "  call gameapi, ismusicplaying\n  cthis say\n"
                                      "  call gameapi, exit\nend method\n"));
    // The refusal is a warning on standard error; the game's own output goes on.
    EXPECT_EQ(out, "\nstring said: 0\nstring said: bye") << out;
  }
  std::remove(path.c_str());
}

// Game-wide methods called from init: pause, volumes, the game's name, background requests and
// music state.
TEST_F(GameScriptTest, GameMethodsActOnTheRunningGame) {
  const std::string music = WriteWav("/tmp/advengine_gamescript_volume.wav");
  std::string out = Play(GameSource(
      "method init\n"
      "  push \"" +
      music +
      "\"\n  call gameapi, loadmusic\n"
      "  call gameapi, ispaused\n  cthis say\n"
      "  call gameapi, pause\n  call gameapi, pause\n"
      "  call gameapi, ispaused\n  cthis say\n"
      "  call gameapi, resume\n"
      "  call gameapi, ispaused\n  cthis say\n"
      "  call gameapi, getgamename\n  cthis say\n"
      "  push 40\n  call gameapi, setsndvol\n  call gameapi, getsndvol\n  cthis say\n"
      "  push 50\n  call gameapi, setmusicvol\n  call gameapi, getmusicvol\n  cthis say\n"
      "  call gameapi, stdbkg\n  call gameapi, stdbkg\n  call gameapi, freestdbkg\n"
      "  call gameapi, freestdbkg\n"
      "  call gameapi, ismusicplaying\n  cthis say\n"
      "  call gameapi, exit\n"
      "end method\n"));
  // Two pauses followed by one resume read as not paused, so pausing is not counted; "loadmusic"
  // alone leaves ismusicplaying at 0.
  EXPECT_NE(out.find("string said: 0\nstring said: 1\nstring said: 0\nstring said: g\n"
                     "string said: 40\nstring said: 50\nstring said: 0"),
            std::string::npos)
      << out;
  // Two "stdbkg" calls and two "freestdbkg" calls must leave the scene with no images.
  EXPECT_EQ(gScene->ImageCount(), 0);  // both background requests left nothing behind
  EXPECT_EQ(Mix_VolumeMusic(-1), 64);  // 50 percent of the mixer's 128
  // The volumes are globals shared by every test, so they go back to 100 rather than keep this
  // test's 40 and 50.
  gSoundVolume = 100;
  gMusicVolume = 100;
}

TEST_F(GameScriptTest, GameMethodOutsideAGameIsFatal) {
  // RunScript runs without any game started, so "gameapi" has no game to act on and the run ends
  // with status 1.
  ScriptRun run = RunScript("call gameapi, pause\n", [] { RegisterScriptTypes(); });
  EXPECT_EQ(run.Status, 1);
  EXPECT_NE(run.Out.find("call game method not within game!"), std::string::npos) << run.Out;
}

TEST_F(GameScriptTest, KeyNamesFollowTheTable) {
  // Built with no owner; only its name table is used here.
  KeyboardObject keyboard(nullptr);
  struct Case {
    const char* Name;
    int Sym;
  };
  const Case cases[] = {
      {"a", 97},         {"z", 122},       {"0", 48},        {"9", 57},       {"\"", 34},
      {"\\", 92},        {"`", 96},        {"@", 64},        {"space", 32},   {"enter", 13},
      {"escape", 27},    {"delete", 127},  {"backspace", 8}, {"tab", 9},      {"up", 273},
      {"down", 274},     {"left", 276},    {"right", 275},   {"plus", 43},    {"minus", 45},
      {"lctrl", 306},    {"rctrl", 305},   {"lalt", 308},    {"ralt", 307},   {"kp.", 266},
      {"kp/", 267},      {"kp*", 268},     {"kp+", 270},     {"kp-", 269},    {"lshift", 304},
      {"rshift", 303},   {"kpenter", 271}, {"kp=", 272},     {"insert", 277}, {"home", 278},
      {"end", 279},      {"pgup", 280},    {"pgdown", 281},  {"F1", 282},     {"F12", 293},
      {"capslock", 301}, {"numlock", 300}, {"A", -1},        {"f1", -1},      {"%", -1},
      {"&", -1},         {"-1", -1},
  };
  // Lookups are case-sensitive ("A" and "f1" fail) and unknown names, including the text "-1",
  // give -1.
  for (const Case& c : cases) EXPECT_EQ(keyboard.KeySym(c.Name), c.Sym) << c.Name;
  int defined = 0;
  // Counts the names whose value is not negative, so adding or dropping a table entry changes the
  // 106.
  keyboard.KeyNames.Walk([&](const char*, auto* node) { defined += node->Value >= 0; });
  EXPECT_EQ(defined, 106);
}

TEST_F(GameScriptTest, KeyboardMouseAndEngineMethods) {
  // Static so the array outlives this test body until TearDown removes the override; only the left
  // arrow is held down.
  static Uint8 keys[SDLK_LAST] = {};
  keys[SDLK_LEFT] = 1;
  SetKeyStateOverride(keys);
  // Warping the pointer is what brings the game into "mousemove", which runs after keydown has
  // handled F1.
  SDL_WarpMouse(12, 34);
  PushKey(SDLK_F1);
  std::string out =
      Play(GameSource("method init\nend method\n"
                      "method keydown\n"
                      "  push \"F1\"\n  call keyboard, iskey\n  cthis say\n"
                      "  push \"f1\"\n  call keyboard, iskey\n  cthis say\n"
                      "  push \"left\"\n  call keyboard, iskeydown\n  cthis say\n"
                      "  push \"-1\"\n  call keyboard, iskeydown\n  cthis say\n"
                      "  push -1\n  call keyboard, iskeydown\n  cthis say\n"
                      "  call keyboard, getkeystate\n"
                      "  push \"left\"\n  call keyboard, keypressed\n  cthis say\n"
                      "end method\n"
                      "method mousemove\n"
                      "  call mouse, getpos\n  cthis say\n  cthis say\n"
                      "  call engine, getstack\n  cthis say\n"
                      "  push \"temp\"\n  call engine, getspecialpath\n  cthis say\n"
                      "  call engine, print\n  call engine, removesnd\n"
                      "  call engine, getstack\n  cthis say\n"
                      "  push \"g\"\n  call engine, varexist\n  cthis say\n"
                      "  push \"nothing\"\n  call engine, varexist\n  cthis say\n"
                      "  call engine, actclassname\n  cthis say\n"
                      "  call gameapi, exit\n"
                      "end method\n"));
  // "getpos" leaves y on top, so 34 is printed before 12; "getstack" answers -1 both before and
  // after "print" and "removesnd", and "getspecialpath" with "temp" gives null.
  EXPECT_NE(out.find("string said: 1\nstring said: 0\nstring said: 1\nstring said: 0\n"
                     "string said: 1\nstring said: 1\nstring said: 34\nstring said: 12\n"
                     "string said: -1\nstring said: null\nstring said: -1\n"
                     "string said: 1\nstring said: 0\nstring said: g"),
            std::string::npos)
      << out;
}

}  // namespace

namespace {

// Cursor methods on a 10 by 6 image: its centre is 5, 3, half of each side, and "setpos" moves
// both the engine's mouse globals and SDL's real pointer.
TEST_F(GameScriptTest, MouseMethodsDriveTheCursor) {
  std::string out = Play(GameSource(
      "method init\n"
      "  new img, pointer\n"
      "  push 10\n  push 6\n  push 255\n  push 0\n  push 0\n  push 255\n  call pointer, create\n"
      "  push \"pointer\"\n  call mouse, setcursor\n"
      "  call mouse, getcx\n  cthis say\n  call mouse, getcy\n  cthis say\n"
      "  call mouse, hide\n  call mouse, isvisible\n  cthis say\n"
      "  call mouse, show\n  call mouse, isvisible\n  cthis say\n"
      "  push 50\n  push 60\n  call mouse, setpos\n"
      "  call mouse, getpx\n  cthis say\n  call mouse, getposy\n  cthis say\n"
      "  call mouse, stdcursor\n"
      "  push \"pointer\"\n  call mouse, stdbutcursor\n"
      "  new int, notimage\n"
      "  push \"notimage\"\n  call mouse, stdbutcursor\n"
      "  push \"notimage\"\n  call mouse, setcursor\n"
      "  call gameapi, exit\n"
      "end method\n"));
  // The "stdbutcursor" and "setcursor" calls with a non-image name are not checked here beyond
  // letting the game reach its exit method.
  EXPECT_NE(out.find("string said: 5\nstring said: 3\nstring said: 0\nstring said: 1\n"
                     "string said: 50\nstring said: 60\n"),
            std::string::npos)
      << out;
  EXPECT_EQ(gMouseX, 50);
  EXPECT_EQ(gMouseY, 60);
  // SDL's own pointer state must agree with the 50, 60 set by the script.
  int x = 0, y = 0;
  SDL_GetMouseState(&x, &y);
  EXPECT_EQ(x, 50);
  EXPECT_EQ(y, 60);
}

TEST_F(GameScriptTest, EngineMethodsQueryTheSceneAndFiles) {
  // The folder made by "mkdir" lives under this temporary directory.
  const TempDir folder;
  const std::string& dir = folder.Dir();
  char here[4096];
  // The working directory is saved so the script can "chdir" back to it; otherwise later tests
  // would run from inside the temporary folder.
  ASSERT_NE(getcwd(here, sizeof here), nullptr);
  std::string out = Play(GameSource(
      "method init\n"
      "  new img, low\n"
      "  push 20\n  push 20\n  push 0\n  push 255\n  push 0\n  push 255\n  call low, create\n"
      "  push 1\n  call low, setz\n"
      "  new img, high\n"
      "  push 10\n  push 10\n  push 0\n  push 0\n  push 255\n  push 255\n  call high, create\n"
      "  push 5\n  call high, setz\n"
      "  call engine, sortimages\n"
      "  push 5\n  push 5\n  push 1\n  push 1\n  push 0\n  push 10\n  call engine, getimg\n  cthis "
      "say\n"
      "  push 5\n  push 5\n  push 1\n  push 1\n  push 0\n  push 2\n  call engine, getimg\n  cthis "
      "say\n"
      "  push 15\n  push 15\n  push 1\n  push 1\n  push 2\n  push 10\n  call engine, getimg\n  "
      "cthis say\n"
      "  push \"high\"\n  call engine, removeimg\n"
      "  push 5\n  push 5\n  push 1\n  push 1\n  push 0\n  push 10\n  call engine, getimg\n  cthis "
      "say\n"
      "  call engine, refresh\n  call engine, redraw\n"
      "  push \"" +
      dir +
      "/made\"\n  call engine, mkdir\n  cthis say\n"
      "  push \"" +
      dir +
      "/made\"\n  call engine, mkdir\n  cthis say\n"
      "  push \"" +
      dir +
      "/made\"\n  call engine, chdir\n  cthis say\n"
      "  push \"" +
      dir +
      "/nowhere\"\n  call engine, chdir\n  cthis say\n"
      "  push \"" +
      std::string(here) +
      "\"\n  call engine, chdir\n  pop $a\n"
      "  push \"" +
      dir +
      "/made\"\n  call engine, fileexist\n  cthis say\n"
      "  push \"" +
      dir +
      "/none\"\n  call engine, fileexist\n  cthis say\n"
      "  push 1\n  call engine, setdebugstate\n  call engine, getstack\n  pop $a\n"
      "  push 0\n  call engine, setdebugstate\n"
      "  call engine, getticks\n  pop $a\n"
      "  call engine, printtypes\n"
      "  call gameapi, exit\n"
      "end method\n"));
  // Hits at 5, 5 with 10 as last value find "high" (depth 5) before "low" (depth 1); with 2 as
  // last value only "low" is found; at 15, 15 with 2 to 10 nothing is, since "high" covers only 0
  // to 9 and "low" has depth 1; once "high" is removed, 5, 5 finds "low".
  EXPECT_NE(out.find("string said: high\nstring said: low\nstring said: null\n"
                     "string said: low\n"),
            std::string::npos)
      << out;
  // "mkdir" answers 0 then -1 for an existing folder, "chdir" 0 then -1 for a missing one, and
  // "fileexist" 1 for the made folder and 0 for a missing name.
  EXPECT_NE(out.find("string said: 0\nstring said: -1\nstring said: 0\nstring said: -1\n"
                     "string said: 1\nstring said: 0\n"),
            std::string::npos)
      << out;
  // With the debug state on, the call to getstack is traced in the output.
  EXPECT_NE(out.find("call: engine::getstack"), std::string::npos) << out;
  EXPECT_NE(out.find("\nimg\n"), std::string::npos) << out;  // printtypes
  EXPECT_NE(out.find("\nvector\n"), std::string::npos) << out;
}

TEST_F(GameScriptTest, KeyboardCharactersRepeatAndPause) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.type = SDL_KEYDOWN;
  e.key.state = SDL_PRESSED;
  e.key.keysym.sym = SDLK_q;
  // The character Q is set apart from the key q, so "getkey" can be seen to answer with the
  // character, not the key.
  e.key.keysym.unicode = 'Q';
  SDL_PushEvent(&e);
  std::string out =
      Play(GameSource("method init\nend method\n"
                      "method keydown\n"
                      "  call keyboard, getkey\n  cthis say\n"
                      "  call keyboard, isalpha\n  cthis say\n"
                      "  call keyboard, isdigit\n  cthis say\n"
                      "  call keyboard, isalnum\n  cthis say\n"
                      "  call keyboard, pause\n"
                      "  push 0\n  call keyboard, autorepeat\n"
                      "  push 200\n  push 40\n  call keyboard, setautorepeat\n"
                      "  call gameapi, exit\n"
                      "end method\n"));
  EXPECT_NE(out.find("string said: Q\nstring said: 1\nstring said: 0\nstring said: 1\n"),
            std::string::npos)
      << out;
  // The repeat values set by "setautorepeat" must reach SDL.
  int delay = 0, interval = 0;
  SDL_GetKeyRepeat(&delay, &interval);
  EXPECT_EQ(delay, 200);
  EXPECT_EQ(interval, 40);
  // SDL's key repeat is process-wide, so it is set back to 500 and 30 and later tests do not
  // inherit 200 and 40.
  SDL_EnableKeyRepeat(500, 30);
}

}  // namespace

namespace {

TEST_F(GameScriptTest, PlayingAnUnknownGameStopsWithAMessage) {
  // Here RunScript gets no setup of its own, so the types are registered beforehand; "play" of a
  // name that is no class is fatal.
  RegisterScriptTypes();
  ScriptRun run = RunScript("push \"nowhere\"\ncall gameapi, play\n");
  EXPECT_EQ(run.Status, 1);
  EXPECT_NE(run.Out.find("no such class to new object: nowhere"), std::string::npos) << run.Out;
}

}  // namespace
