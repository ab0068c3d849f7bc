// The built-in object "gameapi": the controls of the running game (the game sequence, pause,
// music, the standard background). Without a running script game it only keeps the game
// sequence.
#include "bindings/gameapi.h"

#include <memory>

#include "bindings/script_game.h"
#include "core/log.h"
#include "object/method_table.h"
#include "scene/music.h"
#include "scene/sound.h"
#include "script/interpreter.h"
#include "script/stack.h"

namespace adv {

#define GAME_METHODS(X)                                                               \
  X(kGamePlay, "play", "", "name: end this game and play game name next")             \
  X(kGamePause, "pause", "", "pause the scene and the music")                         \
  X(kGameResume, "resume", "", "resume after pause")                                  \
  X(kGameExit, "exit", "", "end this game and the game sequence")                     \
  X(kGameGetGameName, "getgamename", "", "push the running game's name")              \
  X(kGameSetMusicVol, "setmusicvol", "", "volume: music volume, 0 to 100")            \
  X(kGameGetMusicVol, "getmusicvol", "", "push the music volume")                     \
  X(kGamePlayMusic, "playmusic", "", "path: load the music and play it forever")      \
  X(kGameStopMusic, "stopmusic", "", "halt the music")                                \
  X(kGameStdBkg, "stdbkg", "", "create the standard background canvas")               \
  X(kGameFreeStdBkg, "freestdbkg", "", "free the standard background canvas")         \
  X(kGamePauseMusic, "pausemusic", "", "pause the music")                             \
  X(kGameResumeMusic, "resumemusic", "", "resume the music")                          \
  X(kGameIsPaused, "ispaused", "", "push 1 when the game is paused")                  \
  X(kGameSetSndVol, "setsndvol", "", "volume: sound effect volume")                   \
  X(kGameGetSndVol, "getsndvol", "", "push the sound effect volume")                  \
  X(kGameStartMusic, "startmusic", "", "play the loaded music once")                  \
  X(kGameEndMusic, "endmusic", "", "flag: halt the music; non-zero calls onmusicfin") \
  X(kGameFadeInMusic, "fadeinmusic", "", "ms: play the loaded music once, fading in") \
  X(kGameFadeOutMusic, "fadeoutmusic", "", "ms: fade the music out")                  \
  X(kGameLoadMusic, "loadmusic", "", "path: load the music without playing it")       \
  X(kGameIsMusicPlaying, "ismusicplaying", "", "push 1 while the music plays")

enum GameMethod { GAME_METHODS(METHOD_ENUM) kGameMethodCount };

namespace {

const MethodRow kGameRows[] = {GAME_METHODS(METHOD_ROWS)};
std::unique_ptr<ScriptClass> GameTable;

// Runs method `index` on the running script game.
void CallOnGame(ScriptGame& game, int index) {
  switch (index) {
    case kGamePlay:
      game.SetNextGame(PopString());
      break;
    case kGamePause:
      game.Pause();
      break;
    case kGameResume:
      game.Resume();
      break;
    case kGameExit:
      game.SetNextGame("exit");
      break;
    case kGameGetGameName:
      PushString(game.Name);
      break;
    case kGameSetMusicVol:
      game.SetMusicVolume(PopInt());
      break;
    case kGameGetMusicVol:
      PushInt(gMusicVolume);
      break;
    case kGamePlayMusic: {
      String path = PopString();
      game.LoadMusic(path.CStr());
      if (!game.Music.IsLoaded()) ScriptWarning("music %s failed to load", path.CStr());
      game.PlayMusicForever();
      break;
    }
    case kGameStopMusic:
      game.Music.Halt(0);
      break;
    case kGameStdBkg:
      // A second request keeps the canvas already there: replacing the pointer would orphan
      // the first canvas in the scene, drawn and never freed.
      if (!game.StdBackground) game.NewStdBackground();
      break;
    case kGameFreeStdBkg:
      game.FreeStdBackground();
      break;
    case kGamePauseMusic:
      game.Music.Pause();
      break;
    case kGameResumeMusic:
      game.Music.Resume();
      break;
    case kGameIsPaused:
      PushInt(game.IsPaused());
      break;
    case kGameSetSndVol:
      gSoundVolume = PopInt();
      break;
    case kGameGetSndVol:
      PushInt(gSoundVolume);
      break;
    case kGameStartMusic:
      // Once through; Play halts a playing stream first and clears the finished mark.
      game.Music.Play(0, 0);
      break;
    case kGameEndMusic:
      game.Music.Halt(PopInt());
      break;
    case kGameFadeInMusic:
      game.Music.Play(0, PopInt());
      break;
    case kGameFadeOutMusic:
      game.Music.FadeOut(PopInt());
      break;
    case kGameLoadMusic: {
      String path = PopString();
      game.LoadMusic(path.CStr());
      if (!game.Music.IsLoaded()) ScriptWarning("music %s failed to load", path.CStr());
      break;
    }
    case kGameIsMusicPlaying:
      PushInt(gMusicPlaying);
      break;
    default:
      EngineMessage("\nunknown instruction to object game %d", index);
      break;
  }
}

class GameApiObject : public ScriptObject {
 public:
  explicit GameApiObject(ScriptClass* table) : ScriptObject(table) {}
  void CallBuiltin(int index) override {
    Interpreter* I = gInterpreter;
    if (index < 0 || index >= kGameMethodCount) {
      EngineMessage("\nunknown instruction to object game %d", index);
      return;
    }
    if (index == kGamePlay) I->NotePlay();
    if (!I->Game) {
      if (index != kGamePlay) ScriptFatal("call game method not within game!");
      I->NextGameName = PopString();
      return;
    }
    if (auto* game = dynamic_cast<ScriptGame*>(I->Game)) {
      CallOnGame(*game, index);
      return;
    }
    // A game played without a frame loop: only the game sequence is kept.
    switch (index) {
      case kGamePlay:
        I->NextGameName = PopString();
        break;
      case kGameExit:
        I->NextGameName = "exit";
        break;
      case kGameGetGameName:
        PushString(I->Game->Name);
        break;
      default:
        break;
    }
  }
};

}  // namespace

void RegisterGameApiGlobal() {
  RegisterBuiltinGlobal({"gameapi", [] { GameTable = BuildMethodTable("gameapi", kGameRows); },
                         [] { GameTable.reset(); },
                         []() -> ScriptObject* { return new GameApiObject(GameTable.get()); }});
}

}  // namespace adv
