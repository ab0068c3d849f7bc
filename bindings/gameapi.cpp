// The built-in object "gameapi": the controls of the running game (the game sequence, pause,
// music, the standard background). Without a running script game it only keeps the game
// sequence.
#include "bindings/gameapi.h"

#include <SDL.h>

#include <ctime>
#include <memory>

#include "bindings/save_slots.h"
#include "bindings/save_state.h"
#include "bindings/script_game.h"
#include "core/log.h"
#include "object/method_table.h"
#include "platform/video.h"
#include "scene/image.h"
#include "scene/music.h"
#include "scene/scene.h"
#include "scene/sound.h"
#include "script/interpreter.h"
#include "script/stack.h"

namespace adv {

// The method table: constant, name, alias, handler, what it does (arguments in push order).
// Every method works on the running game, never on the "gameapi" object itself: the handlers
// go through OnGame, which checks that a game runs first.
#define GAME_METHODS(X)                                                                            \
  X(kGamePlay, "play", "", game_play, "name: end this game and play game name next")               \
  X(kGamePause, "pause", "", OnGame<game_pause>, "pause the scene and the music")                  \
  X(kGameResume, "resume", "", OnGame<game_resume>, "resume after pause")                          \
  X(kGameExit, "exit", "", game_exit, "end this game and the game sequence")                       \
  X(kGameGetGameName, "getgamename", "", game_getgamename, "push the running game's name")         \
  X(kGameSetMusicVol, "setmusicvol", "", OnGame<game_setmusicvol>,                                 \
    "volume: music volume, 0 to 100")                                                              \
  X(kGameGetMusicVol, "getmusicvol", "", OnGame<game_getmusicvol>, "push the music volume")        \
  X(kGamePlayMusic, "playmusic", "", OnGame<game_playmusic>,                                       \
    "path: load the music and play it forever")                                                    \
  X(kGameStopMusic, "stopmusic", "", OnGame<game_stopmusic>, "halt the music")                     \
  X(kGameStdBkg, "stdbkg", "", OnGame<game_stdbkg>, "create the standard background canvas")       \
  X(kGameFreeStdBkg, "freestdbkg", "", OnGame<game_freestdbkg>,                                    \
    "free the standard background canvas")                                                         \
  X(kGamePauseMusic, "pausemusic", "", OnGame<game_pausemusic>, "pause the music")                 \
  X(kGameResumeMusic, "resumemusic", "", OnGame<game_resumemusic>, "resume the music")             \
  X(kGameIsPaused, "ispaused", "", OnGame<game_ispaused>, "push 1 when the game is paused")        \
  X(kGameSetSndVol, "setsndvol", "", OnGame<game_setsndvol>, "volume: sound effect volume")        \
  X(kGameGetSndVol, "getsndvol", "", OnGame<game_getsndvol>, "push the sound effect volume")       \
  X(kGameStartMusic, "startmusic", "", OnGame<game_startmusic>, "play the loaded music once")      \
  X(kGameEndMusic, "endmusic", "", OnGame<game_endmusic>,                                          \
    "flag: halt the music; non-zero calls onmusicfin")                                             \
  X(kGameFadeInMusic, "fadeinmusic", "", OnGame<game_fadeinmusic>,                                 \
    "ms: play the loaded music once, fading in")                                                   \
  X(kGameFadeOutMusic, "fadeoutmusic", "", OnGame<game_fadeoutmusic>, "ms: fade the music out")    \
  X(kGameLoadMusic, "loadmusic", "", OnGame<game_loadmusic>,                                       \
    "path: load the music without playing it")                                                     \
  X(kGameIsMusicPlaying, "ismusicplaying", "", OnGame<game_ismusicplaying>,                        \
    "push 1 while the music plays")                                                                \
  X(kGameSaveGame, "savegame", "", game_savegame,                                                  \
    "slot, description: run onsave, save the whole game in slot 1 to 99; push 1 when written")     \
  X(kGameLoadGame, "loadgame", "", game_loadgame,                                                  \
    "slot: restore the game saved in the slot, then run onrestore; push 1, or 0 when refused")     \
  X(kGameSlotExists, "slotexists", "", game_slotexists,                                            \
    "slot: push 1 when the slot holds a readable save")                                            \
  X(kGameSlotDesc, "slotdesc", "", game_slotdesc, "slot: push the save's description, or \"\"")    \
  X(kGameSlotDate, "slotdate", "", game_slotdate,                                                  \
    "slot: push the save's local date and time, \"YYYY-MM-DD HH:MM\", or \"\"")                    \
  X(kGameSlotPlayTime, "slotplaytime", "", game_slotplaytime,                                      \
    "slot: push the seconds played when the save was made, or -1")                                 \
  X(kGameSlotGameName, "slotgamename", "", game_slotgamename,                                      \
    "slot: push the name of the game the save holds, or \"\"")                                     \
  X(kGameSlotThumb, "slotthumb", "", game_slotthumb,                                               \
    "slot, img: put the save's 160x120 picture of the screen into the img; push 1 when done")      \
  X(kGameDeleteSlot, "deleteslot", "", game_deleteslot, "slot: delete the save; push 1 when done") \
  X(kGameNewestSlot, "newestslot", "", game_newestslot,                                            \
    "push the slot saved last (0 is the autosave slot), or -1 when there is none")                 \
  X(kGameAutosave, "autosave", "", game_autosave,                                                  \
    "run onsave, save the whole game in the autosave slot 0; push 1 when written")                 \
  X(kGameSetGameVersion, "setgameversion", "", game_setgameversion,                                \
    "text: the game's version, written into every save")                                           \
  X(kGameGetGameVersion, "getgameversion", "", game_getgameversion,                                \
    "push the game's version (\"\" until set)")                                                    \
  X(kGameRefuseRestore, "refuserestore", "", game_refuserestore,                                   \
    "message: inside onrestore, refuse the save; the game goes back to before the load")           \
  X(kGameSlotVersion, "slotversion", "", game_slotversion,                                         \
    "slot: push the game version the save was made with, or \"\"")

// Each constant is its row index in GAME_METHODS, from kGamePlay 0 through kGameSlotVersion.
// kGameMethodCount is the number of rows.
enum GameMethod { GAME_METHODS(METHOD_ENUM) kGameMethodCount };

namespace {

// Built by the first lambda given to RegisterBuiltinGlobal and released by the second; every
// GameApiObject points into it.
std::unique_ptr<ScriptClass> GameTable;

// The running game, for every method but "play": none running ends the program. Null for a
// game played without a frame loop, which only keeps the game sequence.
ScriptGame* RunningGame() {
  // With no game at all the script stops. A game that is not a ScriptGame yields null from the
  // dynamic_cast, and callers treat that as the sequence-only case.
  Interpreter* I = gInterpreter;
  if (!I->Game) ScriptFatal("call game method not within game!");
  return dynamic_cast<ScriptGame*>(I->Game);
}

// The handler of a method that only a script game with its frame loop answers.
template <void (*F)(ScriptGame&)>
void OnGame(ScriptObject&) {
  // When RunningGame returns null, F is not called at all, so that method does nothing for a game
  // without a frame loop.
  if (ScriptGame* game = RunningGame()) F(*game);
}

// ---- the methods, in table order ------------------------------------------------------

// Also before any game runs: the name is the game that runs after loading.
void game_play(ScriptObject&) {
  // Unlike the other methods, "play" does not go through RunningGame, so it works before any game
  // exists.
  Interpreter* I = gInterpreter;
  // Kept so that a failure to start the named game points at this call.
  I->NotePlay();
  // A running ScriptGame records its successor itself. Otherwise, with no game or a game that is
  // not a ScriptGame, the name waits in the interpreter's NextGameName.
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
  // "exit" is given as the next game name; with no game at all, RunningGame has already stopped
  // the script.
  if (ScriptGame* game = RunningGame())
    game->SetNextGame("exit");
  else
    gInterpreter->NextGameName = "exit";
}

void game_getgamename(ScriptObject&) {
  // Reaching the else branch means Game is non-null but not a ScriptGame, because RunningGame
  // already rejected a missing game.
  if (ScriptGame* game = RunningGame())
    PushString(game->Name);
  else
    PushString(gInterpreter->Game->Name);
}

void game_setmusicvol(ScriptGame& game) {
  game.SetMusicVolume(PopInt());
}

void game_getmusicvol(ScriptGame&) {
  // Reads the global music volume, not a per-game value.
  PushInt(gMusicVolume);
}

void game_playmusic(ScriptGame& game) {
  // MusicFile gets "" for a null string, while LoadMusic receives the raw pointer. MusicLoops -1
  // marks the music as looping forever.
  String path = PopString();
  game.MusicFile = path.CStr() ? path.CStr() : "";
  game.MusicLoops = -1;
  game.LoadMusic(path.CStr());
  game.PlayMusicForever();
}

void game_stopmusic(ScriptGame& game) {
  // Halt(0) stops without the onmusicfin call that "endmusic" can request with a non-zero flag.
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
  // Writes the global sound volume directly, with no clamping.
  gSoundVolume = PopInt();
}

void game_getsndvol(ScriptGame&) {
  PushInt(gSoundVolume);
}

void game_startmusic(ScriptGame& game) {
  // Once through; Play halts a playing stream first and clears the finished mark.
  game.Music.Play(0, 0);
  // 0 records a single play, where "playmusic" records -1 for looping forever.
  game.MusicLoops = 0;
}

void game_endmusic(ScriptGame& game) {
  // The popped flag goes straight to Halt; per the table, a non-zero flag runs onmusicfin.
  game.Music.Halt(PopInt());
}

void game_fadeinmusic(ScriptGame& game) {
  // The popped milliseconds become the fade-in length; like "startmusic", the music plays once.
  game.Music.Play(0, PopInt());
  game.MusicLoops = 0;
}

void game_fadeoutmusic(ScriptGame& game) {
  game.Music.FadeOut(PopInt());
}

void game_loadmusic(ScriptGame& game) {
  String path = PopString();
  // Records the file and a single play without starting it; "startmusic" or "fadeinmusic" plays it
  // later.
  game.MusicFile = path.CStr() ? path.CStr() : "";
  game.MusicLoops = 0;
  game.LoadMusic(path.CStr());
}

void game_ismusicplaying(ScriptGame&) {
  PushInt(gMusicPlaying);
}

// ---- save slots (bindings/save_slots.h) -------------------------------------------------

void game_savegame(ScriptObject&) {
  // The description was pushed last and pops first. RunningGame is called only for its check,
  // which stops the script when no game exists.
  const String description = PopString();
  const int slot = PopInt();
  RunningGame();
  // Slot 0 belongs to "autosave", so "savegame 0" only warns and pushes 0.
  if (slot == kAutosaveSlot) {
    Warn("savegame: slot 0 is the autosave slot; use autosave");
    PushInt(0);
    return;
  }
  PushInt(SaveToSlot(slot, description.CStr() ? description.CStr() : "") ? 1 : 0);
}

void game_loadgame(ScriptObject&) {
  const int slot = PopInt();
  RunningGame();
  PushInt(LoadFromSlot(slot) ? 1 : 0);
}

// The header of the popped slot, or null.
std::unique_ptr<SaveHeader> PopSlotHeader() {
  // Each call pops one slot number. A header that cannot be read is dropped, so callers only test
  // the pointer.
  auto h = std::make_unique<SaveHeader>();
  if (!ReadSlotHeader(PopInt(), *h)) h.reset();
  return h;
}

void game_slotexists(ScriptObject&) {
  PushInt(PopSlotHeader() ? 1 : 0);
}

void game_slotdesc(ScriptObject&) {
  auto h = PopSlotHeader();
  PushString(h ? h->Description.c_str() : "");
}

void game_slotdate(ScriptObject&) {
  auto h = PopSlotHeader();
  // Stays empty when there is no header or the local-time conversion fails. 32 bytes hold the
  // 16-character "YYYY-MM-DD HH:MM" text.
  char text[32] = "";
  if (h) {
    const time_t when = static_cast<time_t>(h->Date);
    struct tm local;
    if (localtime_r(&when, &local)) std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
  }
  PushString(text);
}

void game_slotplaytime(ScriptObject&) {
  auto h = PopSlotHeader();
  // Whole seconds, truncated: 90500 ms pushes 90.
  PushInt(h ? static_cast<int>(h->PlayTimeMs / 1000) : -1);
}

void game_slotgamename(ScriptObject&) {
  auto h = PopSlotHeader();
  PushString(h ? h->GameName.c_str() : "");
}

void game_slotversion(ScriptObject&) {
  auto h = PopSlotHeader();
  PushString(h ? h->GameVersion.c_str() : "");
}

void game_slotthumb(ScriptObject&) {
  // The image name was pushed last and pops before the slot number. The name is looked up among
  // the interpreter's variables.
  const String name = PopString();
  auto h = PopSlotHeader();
  ScriptObject* obj = gInterpreter->LookupVar(name.CStr() ? name.CStr() : "");
  auto* img = dynamic_cast<Image*>(obj);
  if (!img) {
    Warn("slotthumb: %s is not an image", name.CStr() ? name.CStr() : "");
    PushInt(0);
    return;
  }
  // With no header or an undecodable thumbnail the image is left untouched and 0 is pushed.
  SDL_Surface* pixels = h ? DecodeThumbnail(h->Thumbnail) : nullptr;
  if (!pixels) {
    PushInt(0);
    return;
  }
  // The position is read before the surface is swapped and then written back to both the image and
  // its view, so the picture appears where the image was.
  const int x = img->GetRawX(), y = img->GetRawY();
  FreeSurface(&img->View);
  ViewOfSurface(pixels, &img->View);
  // Clearing Borrowed makes the image own the decoded surface.
  img->View.Borrowed = 0;
  // An empty file name means a save keeps these pixels rather than reloading a file.
  img->SetFileName("");
  img->SetPos(x, y);
  img->View.X = x;
  img->View.Y = y;
  img->Recalc();
  RequestRedraw();
  PushInt(1);
}

void game_deleteslot(ScriptObject&) {
  PushInt(DeleteSlot(PopInt()) ? 1 : 0);
}

void game_newestslot(ScriptObject&) {
  PushInt(NewestSlot());
}

void game_autosave(ScriptObject&) {
  // Only checks that a game runs; the save always carries the description "autosave".
  RunningGame();
  PushInt(SaveToSlot(kAutosaveSlot, "autosave") ? 1 : 0);
}

void game_setgameversion(ScriptObject&) {
  const String version = PopString();
  // A null string becomes "". The value is a global, so it outlasts the current game.
  gGameVersion = version.CStr() ? version.CStr() : "";
}

void game_getgameversion(ScriptObject&) {
  PushString(gGameVersion.c_str());
}

void game_refuserestore(ScriptObject&) {
  const String message = PopString();
  RefuseRestore(message.CStr() ? message.CStr() : "");
}

void game_unknown(int number) {
  // Unlike the filter and font classes, an unknown number here only prints a message, and the
  // script carries on.
  EngineMessage("\nunknown instruction to object game %d", number);
}

constexpr MethodRow kGameRows[] = {GAME_METHODS(METHOD_ROWS)};
constexpr MethodSet kGameMethods = MakeMethodSet(kGameRows, game_unknown);

// Holds no state of its own; every method acts on the running game or the interpreter.
class GameApiObject : public ScriptObject {
 public:
  explicit GameApiObject(ScriptClass* table) : ScriptObject(table) { Builtins = &kGameMethods; }
};

}  // namespace

void RegisterGameApiGlobal() {
  // Three lambdas: the first builds GameTable, the second releases it, and the third makes a
  // GameApiObject over it. The object must therefore be made while the table exists.
  RegisterBuiltinGlobal({"gameapi", [] { GameTable = BuildMethodTable("gameapi", kGameRows); },
                         [] { GameTable.reset(); },
                         []() -> ScriptObject* { return new GameApiObject(GameTable.get()); }});
}

}  // namespace adv
