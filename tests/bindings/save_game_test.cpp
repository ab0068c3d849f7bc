// Whole-game saves from scripts: "savegame" and "loadgame" on a running game, the update rules
// for objects a newer game adds, removes or no longer declares, "onsave" and "onrestore", and
// refused files that leave the game untouched.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "app/registry.h"
#include "bindings/button.h"
#include "bindings/font.h"
#include "bindings/img.h"
#include "bindings/save_slots.h"
#include "bindings/save_state.h"
#include "bindings/script_game.h"
#include "bindings/text.h"
#include "core/log.h"
#include "platform/clock.h"
#include "platform/input.h"
#include "platform/video_fixture.h"
#include "scene/cursor.h"
#include "scene/music.h"
#include "scene/scene.h"
#include "scene/scene_fixture.h"
#include "scene/sound_fixture.h"
#include "script/interpreter.h"
#include "support/temp_dir.h"
#include "support/warning_capture.h"
#include "walk/walk_graph.h"

using namespace adv;

namespace {

// The fake clock and key queue are shared by the hooks below. SetUp and TearDown reset them so no
// test sees another's.
Uint32 FakeNow = 0;
std::vector<SDLKey> LaterKeys;
// Runs at every frame's sleep, before the clock moves on (the game still running).
std::function<void()> AtDelay;
// Installed as the engine's tick source; time moves only inside FakeDelay.
Uint32 FakeTicks() {
  return FakeNow;
}
// A key-down event with only the symbol filled in; the type is set both on the event and on its
// key part.
void PushKey(SDLKey sym) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.type = SDL_KEYDOWN;
  e.key.state = SDL_PRESSED;
  e.key.keysym.sym = sym;
  SDL_PushEvent(&e);
}
// The hook runs first, so it sees the frame just finished before the clock moves. Then at most one
// queued key is posted, so each later frame handles one key.
void FakeDelay(Uint32 ms) {
  if (AtDelay) AtDelay();
  FakeNow += ms;
  if (!LaterKeys.empty()) {
    PushKey(LaterKeys.front());
    LaterKeys.erase(LaterKeys.begin());
  }
}

class SaveGameTest : public testscene::SceneTest {
 protected:
  // Leftover events are drained so only this test's keys arrive. XDG_DATA_HOME points at the temp
  // folder so slot files land there. The version is cleared so a previous test's game does not
  // label these saves.
  void SetUp() override {
    SceneTest::SetUp();
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
    }
    FakeNow = 0;
    SetEngineClock(FakeTicks, FakeDelay);
    RegisterScriptTypes();
    setenv("XDG_DATA_HOME", Data.Dir().c_str(), 1);
    gGameVersion.clear();
    ResetWarnings();
  }
  // Undone in reverse order; the real clock is restored so later tests run on real time.
  void TearDown() override {
    unsetenv("XDG_DATA_HOME");
    SetEngineClock(nullptr, nullptr);
    LaterKeys.clear();
    AtDelay = nullptr;
    SceneTest::TearDown();
  }
  // Plays `source`, one key per frame from `keys` (the first at once); returns standard output.
  std::string Play(const std::string& source, std::vector<SDLKey> keys) {
    // The first key is posted before the interpreter starts, so the first frame already sees it.
    if (!keys.empty()) {
      PushKey(keys.front());
      keys.erase(keys.begin());
    }
    LaterKeys = keys;
    testing::internal::CaptureStdout();
    {
      // The interpreter is scoped, so it and its game are destroyed while stdout is still
      // captured, and before the next Play.
      Interpreter interp;
      interp.LoadSource(source.data(), source.size());
      interp.PlayGames();
    }
    return testing::internal::GetCapturedStdout();
  }
  TempDir Data;
};

// Prints a value held in $a with its label: "call $a, print" writes "TYPE _regax: VALUE".
const char* kGameHead =
    "push \"g\"\n"
    "call gameapi, play\n"
    "game g\n";

// Version 1 of a little game: "score", "inv", "coin" (picked up at the first key) and "old"
// come from init; the first key makes "found" at run time and saves in slot 1.
std::string VersionOne() {
  // On the first key, score becomes 7, the lamp is added, coin is deleted and found is made, then
  // everything is saved to slot 1. The printed savegame result shows whether it succeeded.
  return std::string(kGameHead) +
         "method init\n"
         "  push \"1.0\"\n  call gameapi, setgameversion\n"
         "  new int, score\n  mov score, 5\n"
         "  new vector, inv\n  push \"rope\"\n  call inv, add\n"
         "  new int, coin\n"
         "  new string, old\n  mov old, \"only in 1.0\"\n"
         "end method\n"
         "method keydown\n"
         "  mov score, 7\n"
         "  push \"lamp\"\n  call inv, add\n"
         "  delete coin\n"
         "  new real, found\n  mov found, 2.5\n"
         "  push 1\n  push \"at the well\"\n  call gameapi, savegame\n"
         "  pop $a\n  call $a, print\n"
         "  call gameapi, exit\n"
         "end method\n"
         "end game\n";
}

TEST_F(SaveGameTest, LoadRestoresValuesInPlaceAndUndoesLaterChanges) {
  const std::string source =
      std::string(kGameHead) +
      "method init\n"
      "  new int, score\n  mov score, 5\n"
      "  new vector, inv\n  push \"rope\"\n  call inv, add\n"
      "  new int, coin\n"
      "end method\n"
      "method keydown\n"
      "  mov score, 7\n"
      "  delete coin\n"
      "  new string, note\n  mov note, \"made at run time\"\n"
      "  push 2\n  push \"before the bridge\"\n  call gameapi, savegame\n  pop $a\n"
      "  mov score, 99\n  mov note, \"changed\"\n  new int, coin\n  new int, later\n"
      "  push \"lamp\"\n  call inv, add\n"
      "  push 2\n  call gameapi, loadgame\n  pop $a\n  call $a, print\n"
      "  call score, print\n  call note, print\n  call inv, size\n  pop $a\n  call $a, print\n"
      "  push \"coin\"\n  call g, hasvar\n  pop $a\n  call $a, print\n"
      "  push \"later\"\n  call g, hasvar\n  pop $a\n  call $a, print\n"
      "  call gameapi, exit\n"
      "end method\n"
      "end game\n";
  // The load returns 1. It brings back the values saved in slot 2: score 7, the note, and an inv
  // of 1 item, since the lamp came later. coin and later, both made after the save, are gone, so
  // each hasvar reads 0.
  const std::string out = Play(source, {SDLK_a});
  EXPECT_NE(out.find("int _regax: 1\nint score: 7\nstring note: made at run time\n"
                     "int _regax: 1\nint _regax: 0\nint _regax: 0"),
            std::string::npos)
      << out;
}

// The save VersionOne makes, committed: a change of the file format that loses old saves
// fails here. ADV_UPDATE_FIXTURES=1 writes it again.
const std::string kOldSave = std::string(ADV_SOURCE_DIR) + "/tests/bindings/data/game_1.0.sav";

TEST_F(SaveGameTest, ANewerGameTakesAnOlderSaveByTheUpdateRules) {
  // Regenerating writes into the source tree, so this only works where that folder is writable.
  if (std::getenv("ADV_UPDATE_FIXTURES")) {
    Play(VersionOne(), {SDLK_a});
    WriteFile(kOldSave, ReadFile(SlotPath(1)));
  }
  const std::string old = ReadFile(kOldSave);
  ASSERT_FALSE(old.empty()) << kOldSave;
  // Puts the committed 1.0 save into slot 1 of the temp data folder, where loadgame looks.
  WriteFile(SlotPath(1), old);
  // Version 2 renamed "old" to "motto", added "lives" and asks onrestore about 1.0 saves.
  const std::string two =
      std::string(kGameHead) +
      "method init\n"
      "  push \"2.0\"\n  call gameapi, setgameversion\n"
      "  new int, score\n  mov score, 5\n"
      "  new vector, inv\n  push \"rope\"\n  call inv, add\n"
      "  new int, coin\n"
      "  new string, motto\n  mov motto, \"new in 2.0\"\n"
      "  new int, lives\n  mov lives, 3\n"
      "end method\n"
      "method onrestore\n"
      "  new string, version\n  pop version\n  call version, print\n"
      "  add score, 100\n  pop score\n"
      "end method\n"
      "method keydown\n"
      "  mov lives, 1\n  mov motto, \"x\"\n"
      "  push 1\n  call gameapi, loadgame\n  pop $a\n  call $a, print\n"
      "  call score, print\n  call found, print\n  call lives, print\n  call motto, print\n"
      "  call inv, size\n  pop $a\n  call $a, print\n"
      "  push \"coin\"\n  call g, hasvar\n  pop $a\n  call $a, print\n"
      "  call gameapi, exit\n"
      "end method\n"
      "end game\n";
  CaptureWarnings();
  const std::string out = Play(two, {SDLK_a});
  const std::string err = CapturedWarnings();
  // onrestore first pops the saved version "1.0". The score ends at 107: the saved 7 plus 100 from
  // onrestore. found comes back from the save although 2.0 never declares it.
  EXPECT_NE(out.find("string version: 1.0\nint _regax: 1\nint score: 107\nreal found: 2.5"),
            std::string::npos)
      << out;
  // "lives" and "motto" are new in 2.0: their init values; "coin" was picked up in the save.
  EXPECT_NE(out.find("int lives: 3\nstring motto: new in 2.0\nint _regax: 2\nint _regax: 0"),
            std::string::npos)
      << out;
  // Besides init values for lives and motto, inv has 2 items (rope and lamp, from the save). "old"
  // is saved but undeclared in 2.0, and the check below makes sure it is reported only once.
  EXPECT_NE(err.find("game/old is no longer in the game"), std::string::npos) << err;
  EXPECT_EQ(err.find("game/old is no longer", err.find("game/old is no longer") + 1),
            std::string::npos);
}

// After refuserestore the load returns 0, and score is 42, its value just before the load rather
// than the saved 7. The version variable made by onrestore does not exist either.
TEST_F(SaveGameTest, OnRestoreMayRefuseAndTheGameGoesBack) {
  Play(VersionOne(), {SDLK_a});
  const std::string strict =
      std::string(kGameHead) +
      "method init\n  new int, score\n  mov score, 5\nend method\n"
      "method onrestore\n"
      "  new string, version\n  pop version\n"
      "  push \"saves of 1.0 no longer fit\"\n  call gameapi, refuserestore\n"
      "end method\n"
      "method keydown\n"
      "  mov score, 42\n"
      "  push 1\n  call gameapi, loadgame\n  pop $a\n"
      "  call score, print\n"
      "  push \"version\"\n  call g, hasvar\n  pop $a\n  call $a, print\n"
      "  call gameapi, exit\n"
      "end method\n"
      "end game\n";
  CaptureWarnings();
  const std::string out = Play(strict, {SDLK_a});
  const std::string err = CapturedWarnings();
  EXPECT_NE(out.find("int score: 42\nint _regax: 0"), std::string::npos) << out;
  EXPECT_NE(err.find("slot 1: refused by the game: saves of 1.0 no longer fit"), std::string::npos)
      << err;
}

TEST_F(SaveGameTest, RefusedFilesLeaveTheGameUntouched) {
  Play(VersionOne(), {SDLK_a});
  const std::string path = SlotPath(1);
  const std::string good = ReadFile(path);
  ASSERT_FALSE(good.empty());
  std::string damaged = good;
  // One byte inside the saved string is changed, so the chunk holding "game/old" fails its CRC.
  // Slot 4 gets only the first half of the file, and slot 5 is never written.
  const size_t at = good.find("only in 1.0");
  ASSERT_NE(at, std::string::npos);
  damaged[at] = 'L';
  WriteFile(SlotPath(3), damaged);
  WriteFile(SlotPath(4), good.substr(0, good.size() / 2));
  const std::string probe = std::string(kGameHead) +
                            "method init\n  new int, score\n  mov score, 5\nend method\n"
                            "method keydown\n"
                            "  push 3\n  call gameapi, loadgame\n  pop $a\n  call $a, print\n"
                            "  push 4\n  call gameapi, loadgame\n  pop $a\n  call $a, print\n"
                            "  push 5\n  call gameapi, loadgame\n  pop $a\n  call $a, print\n"
                            "  call score, print\n"
                            "  call gameapi, exit\n"
                            "end method\n"
                            "end game\n";
  CaptureWarnings();
  const std::string out = Play(probe, {SDLK_a});
  const std::string err = CapturedWarnings();
  // Each refused load returns 0 and changes nothing, so score keeps its init value 5.
  EXPECT_NE(out.find("int _regax: 0\nint _regax: 0\nint _regax: 0\nint score: 5"),
            std::string::npos)
      << out;
  EXPECT_NE(err.find("slot 3: refused: chunk \"game/old\": damaged (CRC mismatch)"),
            std::string::npos)
      << err;
  EXPECT_NE(err.find("slot 4: refused: chunk"), std::string::npos) << err;
  EXPECT_NE(err.find("slot 5: there is no save"), std::string::npos) << err;
}

TEST_F(SaveGameTest, SlotInformationAndDeletion) {
  Play(VersionOne(), {SDLK_a});
  const std::string probe =
      std::string(kGameHead) +
      "method init\nend method\n"
      "method keydown\n"
      "  push 1\n  call gameapi, slotdesc\n  pop $a\n  call $a, print\n"
      "  push 1\n  call gameapi, slotgamename\n  pop $a\n  call $a, print\n"
      "  push 1\n  call gameapi, slotversion\n  pop $a\n  call $a, print\n"
      "  call gameapi, newestslot\n  pop $a\n  call $a, print\n"
      "  push 1\n  call gameapi, slotdate\n  pop $a\n"
      "  new img, thumb\n"
      "  push 1\n  push \"thumb\"\n  call gameapi, slotthumb\n  pop $a\n  call $a, print\n"
      "  call thumb, getw\n  pop $a\n  call $a, print\n"
      "  call gameapi, autosave\n  pop $a\n"
      "  call gameapi, newestslot\n  pop $a\n  call $a, print\n"
      "  push 1\n  call gameapi, deleteslot\n  pop $a\n"
      "  push 1\n  call gameapi, slotexists\n  pop $a\n  call $a, print\n"
      "  push 7\n  call gameapi, slotplaytime\n  pop $a\n  call $a, print\n"
      "  call gameapi, exit\n"
      "end method\n"
      "end game\n";
  const std::string out = Play(probe, {SDLK_a});
  EXPECT_NE(out.find("string _regax: at the well\nstring _regax: g\nstring _regax: 1.0\n"
                     "int _regax: 1\n"),
            std::string::npos)
      << out;
  // The thumbnail loaded into "thumb" is 160 wide. After autosave, newestslot reads 0. The deleted
  // slot 1 no longer exists, and the never-used slot 7 reports a play time of -1.
  EXPECT_NE(out.find("int _regax: 1\nint _regax: 160\nint _regax: 0\nint _regax: 0\n"
                     "int _regax: -1"),
            std::string::npos)
      << out;
}

// Null when the name is absent, has no payload, or holds another type, so callers can test before
// use.
template <typename T>
T* GameObject(const char* name) {
  auto* node = gInterpreter->Game->Vars.Find(name);
  return node && node->Payload ? dynamic_cast<T*>(node->Payload->Obj) : nullptr;
}

// Values kept beside the objects' first ones: the music's place, an image's "transparency", a
// button's state. Key "b" saves, changes them all and loads; the frame's sleep looks.
TEST_F(SaveGameTest, MusicPlaceTransparencyAndButtonStateComeBack) {
  const std::string music = Data.File("theme.wav");
  WriteFile(music, testsound::WavBytes(3000));
  const std::string source =
      std::string(kGameHead) +
      "method init\n"
      "  push \"" +
      music +
      "\"\n  call gameapi, playmusic\n"
      "  new img, pic\n  push 4\n  push 4\n  push 9\n  push 9\n  push 9\n  push 255\n"
      "  call pic, create\n"
      "  new button, b\n  push \"pic\"\n  push \"null\"\n  push \"null\"\n  call b, set\n"
      "end method\n"
      "method keydown\n"
      "  push \"c\"\n  call keyboard, iskey\n  cmp0\n  jne leave\n"
      "  push \"a\"\n  call keyboard, iskey\n  cmp0\n  jne quiet\n"
      "  push 100\n  call pic, transparency\n  call b, pause\n  call b, hide\n"
      "  push 1\n  push \"\"\n  call gameapi, savegame\n  pop $a\n"
      "  push 200\n  call pic, transparency\n  call b, resume\n  call b, show\n"
      "  call gameapi, stopmusic\n"
      "  push 1\n  call gameapi, loadgame\n  pop $a\n"
      "quiet:\n  ret\n"
      "leave:\n  call gameapi, exit\n"
      "end method\n"
      "end game\n";
  // Key a's frame returns at once. Its sleep moves the clock 5000 ms ahead so the music has played
  // before key b saves. The second sleep follows key b's save, change and load, and records what
  // the load restored.
  int delays = 0;
  int alpha = -1, position = -1, playing = -1;
  Uint32 now = 0;
  bool paused = false, shown = true;
  AtDelay = [&] {
    if (++delays == 1) FakeNow += 5000;  // the music plays a while before the save
    if (delays != 2) return;
    auto* pic = GameObject<ImgObject>("pic");
    auto* b = GameObject<ButtonObject>("b");
    auto* game = dynamic_cast<ScriptGame*>(gInterpreter->Game);
    ASSERT_TRUE(pic && pic->GetView().Surface && b && game);
    // 100 is the transparency at the save, not the 200 set just before loading.
    alpha = pic->GetView().Surface->format->alpha;
    paused = b->IsPaused();
    shown = b->Shown;
    playing = gMusicPlaying;
    position = game->Music.PositionMs();
    now = FakeNow;
  };
  Play(source, {SDLK_a, SDLK_b, SDLK_c});
  EXPECT_EQ(alpha, 100);
  EXPECT_TRUE(paused);
  EXPECT_FALSE(shown);
  EXPECT_EQ(playing, 1);
  // Played since init at 0: the place at the save, no time having passed since.
  EXPECT_GE(now, 5000u);
  // The music began at time 0, and the save and load happen in the same frame, so the restored
  // place equals the elapsed time.
  EXPECT_EQ(position, static_cast<int>(now));
}

// A walk in progress goes on toward its goal after a load; a save made standing stops one.
// The graph: 0 (0,0) - 1 (30,40) - 2 (30,100); the character stands on 0.
TEST_F(SaveGameTest, PathWalkInProgressGoesOnTowardItsGoal) {
  // The same 4×4 bitmap and go actions as the path tests, but standdd is the only standing action.
  SurfaceView v = testvideo::MakeView(4, 4, false, 0xFF0000);
  SaveBmp(v.Surface, Data.File("f.bmp").c_str());
  FreeSurface(&v);
  std::string pyz = "<delay> 1\n<files> 1 " + Data.File("f.bmp") + "\n";
  pyz += "<action> standdd\n\t<f> 0 a 0 0\n";
  for (const char* d : {"uu", "ru", "rr", "rd", "dd", "ld", "ll", "lu"})
    pyz += std::string("<action> go") + d + "\n\t<f> 0 a 0 0\n";
  WriteFile(Data.File("hero.pyz"), pyz);
  WalkGraph g;
  g.Add(0, 0, 0.0f, 1);
  g.Add(30, 40, 0.0f, 1);
  g.Add(30, 100, 0.0f, 2);
  g.Connect(0, 1, 1.0f);
  g.Connect(1, 2, 1.0f);
  g.SaveGraph(Data.File("g.ptf").c_str());
  const std::string source =
      std::string(kGameHead) + "method init\n" +
      Data.In(
          "  new path, p\n  push \"@/g.ptf\"\n  push 10\n  push 10\n  push 10.0\n"
          "  push 0\n  call p, build\n"
          "  new anima, a\n  push \"@/hero.pyz\"\n  call a, load\n"
          "  push \"a\"\n  call p, linkanima\n") +
      "end method\n"
      "method keydown\n"
      "  push 2\n  push \"\"\n  call gameapi, savegame\n  pop $a\n"
      "  push 30\n  push 100\n  call p, goto\n  pop $a\n"
      "  push 1\n  push \"\"\n  call gameapi, savegame\n  pop $a\n"
      "  push 0\n  call p, stop\n"
      "  push 1\n  call gameapi, loadgame\n  pop $a\n"
      "  call p, iswalking\n  pop $a\n  call $a, print\n"
      "  call p, getidgo\n  pop $a\n  call $a, print\n"
      "  push 2\n  call gameapi, loadgame\n  pop $a\n"
      "  call p, iswalking\n  pop $a\n  call $a, print\n"
      "  call gameapi, exit\n"
      "end method\n"
      "end game\n";
  // Slot 2 is saved standing and slot 1 while walking toward (30,100). After stop, loading slot 1
  // resumes the walk (1) toward goal 2; loading slot 2 stops it (0).
  const std::string out = Play(source, {SDLK_a});
  EXPECT_NE(out.find("int _regax: 1\nint _regax: 2\nint _regax: 0"), std::string::npos) << out;
}

// A text's font (another font object was set after the save) and its background come back; so
// do the cursor's picture and its hiding.
TEST_F(SaveGameTest, TextFontBackgroundAndCursorComeBack) {
  const std::string ttf = std::string(ADV_SOURCE_DIR) + "/games/demo/configs/fonts/Vera.ttf";
  const std::string source =
      std::string(kGameHead) +
      "method init\n"
      "  new font, small\n  push \"" +
      ttf +
      "\"\n  push 12\n  call small, load\n"
      "  new font, big\n  push \"" +
      ttf +
      "\"\n  push 20\n  call big, load\n"
      "  new text, t\n  push \"hi\"\n  call t, set\n"
      "  new img, arrow\n  push 5\n  push 7\n  push 9\n  push 9\n  push 9\n  push 255\n"
      "  call arrow, create\n"
      "end method\n"
      "method keydown\n"
      "  push \"c\"\n  call keyboard, iskey\n  cmp0\n  jne leave\n"
      "  push \"small\"\n  call t, setfont\n"
      "  push 2\n  push 3\n  push 10\n  push 8\n  push 1\n  push 2\n  push 3\n  push 255\n"
      "  call t, setbkg\n"
      "  push \"arrow\"\n  call mouse, setcursor\n  call mouse, hide\n"
      "  push 1\n  push \"\"\n  call gameapi, savegame\n  pop $a\n"
      "  call mouse, stdcursor\n  call mouse, show\n"
      "  push \"big\"\n  call t, setfont\n"
      "  push 0\n  push 0\n  push 20\n  push 20\n  push 9\n  push 9\n  push 9\n  push 255\n"
      "  call t, setbkg\n"
      "  push 1\n  call gameapi, loadgame\n  pop $a\n"
      "  ret\n"
      "leave:\n  call gameapi, exit\n"
      "end method\n"
      "end game\n";
  bool sameFont = false;
  int w = 0, h = 0, cursorShown = -1, cursorW = 0, cursorH = 0;
  // Records on every sleep that has a cursor picture and both objects. The values checked come
  // from the sleep after key a's frame, which saved, changed and loaded.
  AtDelay = [&] {
    if (gCursor && gCursor->Picture) {
      cursorShown = gCursor->IsShown();
      cursorW = gCursor->Picture->GetView().W;
      cursorH = gCursor->Picture->GetView().H;
    }
    auto* t = GameObject<TextObject>("t");
    auto* small = GameObject<Font>("small");
    if (!t || !small) return;
    sameFont = t->TextFont.Get() == small;
    w = t->GetView().W;
    h = t->GetView().H;
  };
  Play(source, {SDLK_a, SDLK_c});
  EXPECT_TRUE(sameFont);
  // The 10×8 background set before the save comes back, not the 20×20 one set after it.
  EXPECT_EQ(w, 10);
  EXPECT_EQ(h, 8);
  // The cursor is hidden again, with its 5×7 arrow picture, as it was when saved.
  EXPECT_EQ(cursorShown, 0);
  EXPECT_EQ(cursorW, 5);
  EXPECT_EQ(cursorH, 7);
}

}  // namespace
