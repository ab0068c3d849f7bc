#include "bindings/script_game.h"
#include "scene/sound.h"

#include "core/log.h"
#include "scene/cursor.h"
#include "platform/input.h"
#include "script/game_methods.h"
#include "script/interpreter.h"
#include "script/stack.h"

namespace adv {


ScriptGame::ScriptGame(ScriptClass* cls, const char* name) {
  Class = cls;
  SetName(name);
}

void ScriptGame::GameBuiltin(int index) {
  switch (index) {
    case kGamePlay:
      SetNextGame(PopString());
      break;
    case kGamePause:
      Pause();
      break;
    case kGameResume:
      Resume();
      break;
    case kGameExit:
      SetNextGame("exit");
      break;
    case kGameGetGameName:
      PushString(Name);
      break;
    case kGameSetMusicVol:
      SetMusicVolume(PopInt());
      break;
    case kGameGetMusicVol:
      PushInt(MusicVolume);
      break;
    case kGamePlayMusic: {
      String path = PopString();
      LoadMusic(path.CStr());
      PlayMusicForever();
      break;
    }
    case kGameStopMusic:
      Music.Halt(0);
      break;
    case kGameStdBkg:
      // A second request keeps the canvas already there: replacing the pointer would orphan
      // the first canvas in the scene, drawn and never freed.
      if (!StdBackground) NewStdBackground();
      break;
    case kGameFreeStdBkg:
      FreeStdBackground();
      break;
    case kGamePauseMusic:
      Music.Pause();
      break;
    case kGameResumeMusic:
      Music.Resume();
      break;
    case kGameIsPaused:
      PushInt(IsPaused());
      break;
    case kGameSetSndVol:
      SoundVolume = PopInt();
      break;
    case kGameGetSndVol:
      PushInt(SoundVolume);
      break;
    case kGameStartMusic:
      // Once through; Play halts a playing stream first and clears the finished mark.
      Music.Play(0, 0);
      break;
    case kGameEndMusic:
      Music.Halt(PopInt());
      break;
    case kGameFadeInMusic:
      Music.Play(0, PopInt());
      break;
    case kGameFadeOutMusic:
      Music.FadeOut(PopInt());
      break;
    case kGameLoadMusic: {
      String path = PopString();
      LoadMusic(path.CStr());
      break;
    }
    case kGameIsMusicPlaying:
      PushInt(MusicPlaying);
      break;
    default:
      EngineMessage("\nunknown instruction to object game %d", index);
      break;
  }
}

void InstallGameObject() {
  TheGameHooks.CreateGame = [](ScriptClass* cls, const char* name) -> ScriptObject* {
    return new ScriptGame(cls, name);
  };
  TheGameHooks.PlayGame = [](ScriptObject* game) -> String {
    auto* g = dynamic_cast<ScriptGame*>(game);
    if (!g) return String("exit");
    // A script game draws its own pointer.
    if (TheCursor) TheCursor->Show();
    HideSystemCursor();
    return String(g->Run());
  };
  TheGameHooks.GameBuiltin = [](ScriptObject* game, int index) {
    if (auto* g = dynamic_cast<ScriptGame*>(game)) g->GameBuiltin(index);
  };
}

}  // namespace adv
