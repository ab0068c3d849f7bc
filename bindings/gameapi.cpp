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

// The method table: constant, name, alias, handler, what it does (arguments in push order).
// Every method works on the running game, never on the "gameapi" object itself: the handlers
// go through OnGame, which checks that a game runs first.
#define GAME_METHODS(X)                                                                         \
  X(kGamePlay, "play", "", game_play, "name: end this game and play game name next")            \
  X(kGamePause, "pause", "", OnGame<game_pause>, "pause the scene and the music")               \
  X(kGameResume, "resume", "", OnGame<game_resume>, "resume after pause")                       \
  X(kGameExit, "exit", "", game_exit, "end this game and the game sequence")                    \
  X(kGameGetGameName, "getgamename", "", game_getgamename, "push the running game's name")      \
  X(kGameSetMusicVol, "setmusicvol", "", OnGame<game_setmusicvol>,                              \
    "volume: music volume, 0 to 100")                                                           \
  X(kGameGetMusicVol, "getmusicvol", "", OnGame<game_getmusicvol>, "push the music volume")     \
  X(kGamePlayMusic, "playmusic", "", OnGame<game_playmusic>,                                    \
    "path: load the music and play it forever")                                                 \
  X(kGameStopMusic, "stopmusic", "", OnGame<game_stopmusic>, "halt the music")                  \
  X(kGameStdBkg, "stdbkg", "", OnGame<game_stdbkg>, "create the standard background canvas")    \
  X(kGameFreeStdBkg, "freestdbkg", "", OnGame<game_freestdbkg>,                                 \
    "free the standard background canvas")                                                      \
  X(kGamePauseMusic, "pausemusic", "", OnGame<game_pausemusic>, "pause the music")              \
  X(kGameResumeMusic, "resumemusic", "", OnGame<game_resumemusic>, "resume the music")          \
  X(kGameIsPaused, "ispaused", "", OnGame<game_ispaused>, "push 1 when the game is paused")     \
  X(kGameSetSndVol, "setsndvol", "", OnGame<game_setsndvol>, "volume: sound effect volume")     \
  X(kGameGetSndVol, "getsndvol", "", OnGame<game_getsndvol>, "push the sound effect volume")    \
  X(kGameStartMusic, "startmusic", "", OnGame<game_startmusic>, "play the loaded music once")   \
  X(kGameEndMusic, "endmusic", "", OnGame<game_endmusic>,                                       \
    "flag: halt the music; non-zero calls onmusicfin")                                          \
  X(kGameFadeInMusic, "fadeinmusic", "", OnGame<game_fadeinmusic>,                              \
    "ms: play the loaded music once, fading in")                                                \
  X(kGameFadeOutMusic, "fadeoutmusic", "", OnGame<game_fadeoutmusic>, "ms: fade the music out") \
  X(kGameLoadMusic, "loadmusic", "", OnGame<game_loadmusic>,                                    \
    "path: load the music without playing it")                                                  \
  X(kGameIsMusicPlaying, "ismusicplaying", "", OnGame<game_ismusicplaying>,                     \
    "push 1 while the music plays")

enum GameMethod { GAME_METHODS(METHOD_ENUM) kGameMethodCount };

namespace {

std::unique_ptr<ScriptClass> GameTable;

// The running game, for every method but "play": none running ends the program. Null for a
// game played without a frame loop, which only keeps the game sequence.
ScriptGame* RunningGame() {
  Interpreter* I = gInterpreter;
  if (!I->Game) ScriptFatal("call game method not within game!");
  return dynamic_cast<ScriptGame*>(I->Game);
}

// The handler of a method that only a script game with its frame loop answers.
template <void (*F)(ScriptGame&)>
void OnGame(ScriptObject&) {
  if (ScriptGame* game = RunningGame()) F(*game);
}

// ---- the methods, in table order ------------------------------------------------------

// Also before any game runs: the name is the game that runs after loading.
void game_play(ScriptObject&) {
  Interpreter* I = gInterpreter;
  // Kept so that a failure to start the named game points at this call.
  I->NotePlay();
  if (auto* game = I->Game ? dynamic_cast<ScriptGame*>(I->Game) : nullptr)
    game->SetNextGame(PopString());
  else
    I->NextGameName = PopString();
}

void game_pause(ScriptGame& game) {
  game.Pause();
}

void game_resume(ScriptGame& game) {
  game.Resume();
}

void game_exit(ScriptObject&) {
  if (ScriptGame* game = RunningGame())
    game->SetNextGame("exit");
  else
    gInterpreter->NextGameName = "exit";
}

void game_getgamename(ScriptObject&) {
  if (ScriptGame* game = RunningGame())
    PushString(game->Name);
  else
    PushString(gInterpreter->Game->Name);
}

void game_setmusicvol(ScriptGame& game) {
  game.SetMusicVolume(PopInt());
}

void game_getmusicvol(ScriptGame&) {
  PushInt(gMusicVolume);
}

void game_playmusic(ScriptGame& game) {
  String path = PopString();
  game.LoadMusic(path.CStr());
  if (!game.Music.IsLoaded()) Warn("music %s failed to load", path.CStr());
  game.PlayMusicForever();
}

void game_stopmusic(ScriptGame& game) {
  game.Music.Halt(0);
}

void game_stdbkg(ScriptGame& game) {
  // A second request keeps the canvas already there: replacing the pointer would orphan the
  // first canvas in the scene, drawn and never freed.
  if (!game.StdBackground) game.NewStdBackground();
}

void game_freestdbkg(ScriptGame& game) {
  game.FreeStdBackground();
}

void game_pausemusic(ScriptGame& game) {
  game.Music.Pause();
}

void game_resumemusic(ScriptGame& game) {
  game.Music.Resume();
}

void game_ispaused(ScriptGame& game) {
  PushInt(game.IsPaused());
}

void game_setsndvol(ScriptGame&) {
  gSoundVolume = PopInt();
}

void game_getsndvol(ScriptGame&) {
  PushInt(gSoundVolume);
}

void game_startmusic(ScriptGame& game) {
  // Once through; Play halts a playing stream first and clears the finished mark.
  game.Music.Play(0, 0);
}

void game_endmusic(ScriptGame& game) {
  game.Music.Halt(PopInt());
}

void game_fadeinmusic(ScriptGame& game) {
  game.Music.Play(0, PopInt());
}

void game_fadeoutmusic(ScriptGame& game) {
  game.Music.FadeOut(PopInt());
}

void game_loadmusic(ScriptGame& game) {
  String path = PopString();
  game.LoadMusic(path.CStr());
  if (!game.Music.IsLoaded()) Warn("music %s failed to load", path.CStr());
}

void game_ismusicplaying(ScriptGame&) {
  PushInt(gMusicPlaying);
}

void game_unknown(int number) {
  EngineMessage("\nunknown instruction to object game %d", number);
}

constexpr MethodRow kGameRows[] = {GAME_METHODS(METHOD_ROWS)};
constexpr MethodSet kGameMethods = MakeMethodSet(kGameRows, game_unknown);

class GameApiObject : public ScriptObject {
 public:
  explicit GameApiObject(ScriptClass* table) : ScriptObject(table) { Builtins = &kGameMethods; }
};

}  // namespace

void RegisterGameApiGlobal() {
  RegisterBuiltinGlobal({"gameapi", [] { GameTable = BuildMethodTable("gameapi", kGameRows); },
                         [] { GameTable.reset(); },
                         []() -> ScriptObject* { return new GameApiObject(GameTable.get()); }});
}

}  // namespace adv
