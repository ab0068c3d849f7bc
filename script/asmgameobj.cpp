/*
 * Implements the built-in methods of a script game and installs the hooks through which the
 * interpreter creates games, plays them and forwards "gameapi" calls to them. GameBuiltin takes
 * its arguments from, and leaves its results on, the interpreter's value stack, chosen by method
 * index. Music goes through the game's Music member, while the sound volume is one process-wide
 * value. Until asmInstallGameObject has set the hooks, the interpreter creates plain objects and
 * plays games headless.
 */
#include "script/asmgameobj.h"

#include "foundation/log.h"
#include "platform/cursor.h"
#include "platform/input.h"
#include "script/asmgametable.h"
#include "script/asminterpreter.h"
#include "script/asmstack.h"

// Sound volume shared by every game and kept from one game to the next; 100 until a script sets
// it.
int SoundVolume = 100;

asmGameObj::asmGameObj(asmClass* cls, const char* name) {
  Class = cls;
  SetName(name);
}

// Each case pops exactly the arguments it uses and pushes at most one result; an unknown index is
// only logged and leaves the stack as it is.
void asmGameObj::GameBuiltin(int index) {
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
    // Loads and then loops the track; "loadmusic" below only loads and "startmusic" plays once.
    case kGamePlayMusic: {
      ddString path = PopString();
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
      // The popped value goes to Halt, where "stopmusic" passes 0.
      Music.Halt(PopInt());
      break;
    case kGameFadeInMusic:
      Music.Play(0, PopInt());
      break;
    case kGameFadeOutMusic:
      Music.FadeOut(PopInt());
      break;
    case kGameLoadMusic: {
      ddString path = PopString();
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

void asmInstallGameObject() {
  TheGameHooks.CreateGame = [](asmClass* cls, const char* name) -> asmClassObj* {
    return new asmGameObj(cls, name);
  };
  // A game that is not an asmGameObj yields "exit", which ends the loop in PlayGames; otherwise
  // the text Run returns names the next game to play.
  TheGameHooks.PlayGame = [](asmClassObj* game) -> ddString {
    auto* g = dynamic_cast<asmGameObj*>(game);
    if (!g) return ddString("exit");
    // A script game draws its own pointer.
    if (TheCursor) TheCursor->Show();
    HideSystemCursor();
    return ddString(g->Run());
  };
  // Calls on any other kind of object are dropped without a message.
  TheGameHooks.GameBuiltin = [](asmClassObj* game, int index) {
    if (auto* g = dynamic_cast<asmGameObj*>(game)) g->GameBuiltin(index);
  };
}
