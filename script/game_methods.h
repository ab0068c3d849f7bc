// The methods of the built-in object "gameapi" (the running game's controls), as data.
#pragma once

#include "object/method_table.h"

namespace adv {

// Each row gives the enumerator, the name scripts call, an alias (empty in every row) and a doc
// line; unlike COMMON_METHODS in script/common_methods.h, there is no handler column. Text before
// a colon names the argument, as volume for setmusicvol, whose doc gives its range as 0 to 100.
// Row order fixes the values, from kGamePlay at 0 through kGameIsMusicPlaying at 21.
#define GAME_METHODS(X)                                                              \
  X(kGamePlay, "play", "", "name: end this game and play game name next")                \
  X(kGamePause, "pause", "", "pause the scene and the music")                            \
  X(kGameResume, "resume", "", "resume after pause")                                     \
  X(kGameExit, "exit", "", "end this game and the game sequence")                        \
  X(kGameGetGameName, "getgamename", "", "push the running game's name")                 \
  X(kGameSetMusicVol, "setmusicvol", "", "volume: music volume, 0 to 100")               \
  X(kGameGetMusicVol, "getmusicvol", "", "push the music volume")                        \
  X(kGamePlayMusic, "playmusic", "", "path: load the music and play it forever")         \
  X(kGameStopMusic, "stopmusic", "", "halt the music")                                   \
  X(kGameStdBkg, "stdbkg", "", "create the standard background canvas")                  \
  X(kGameFreeStdBkg, "freestdbkg", "", "free the standard background canvas")            \
  X(kGamePauseMusic, "pausemusic", "", "pause the music")                                \
  X(kGameResumeMusic, "resumemusic", "", "resume the music")                             \
  X(kGameIsPaused, "ispaused", "", "push 1 when the game is paused")                     \
  X(kGameSetSndVol, "setsndvol", "", "volume: sound effect volume")                      \
  X(kGameGetSndVol, "getsndvol", "", "push the sound effect volume")                     \
  X(kGameStartMusic, "startmusic", "", "play the loaded music once")                     \
  X(kGameEndMusic, "endmusic", "", "flag: halt the music; non-zero calls onmusicfin")    \
  X(kGameFadeInMusic, "fadeinmusic", "", "ms: play the loaded music once, fading in")    \
  X(kGameFadeOutMusic, "fadeoutmusic", "", "ms: fade the music out")                     \
  X(kGameLoadMusic, "loadmusic", "", "path: load the music without playing it")          \
  X(kGameIsMusicPlaying, "ismusicplaying", "", "push 1 while the music plays")

// kGameMethodCount follows the last of the 22 rows, so it is 22 and counts the game methods as
// long as each row yields one enumerator.
enum GameMethod { GAME_METHODS(METHOD_ENUM) kGameMethodCount };

// Holds the same fifteen common methods as script/common_methods.h, in the same order and with the
// same script names and doc lines, but in four columns without the handler. Keeping the order
// identical keeps each kCommon value equal in both tables: 0 for getname through 14 for
// hasaddedmet.
#define COMMON_METHODS(X)                                                             \
  X(kCommonGetName, "getname", "", "push the object's name")                              \
  X(kCommonAddMethod, "addmethod", "", "new name, method name: add a method to this object") \
  X(kCommonGetIdObj, "getidobj", "", "push the object's creation serial")                 \
  X(kCommonAddToGameVars, "addtogamevars", "", "name: enter this object in the game's variables") \
  X(kCommonGetBuilderName, "getbuildername", "", "push the builder's name, or null")      \
  X(kCommonGetFullName, "getfullname", "", "push the names of the builder chain")         \
  X(kCommonBuildFullName, "buildfullname", "", "enter this object in the game's variables under its full name") \
  X(kCommonSetName, "setname", "", "name: rename the object")                             \
  X(kCommonPrintVars, "printvars", "", "write the names of the object's variables")       \
  X(kCommonPrintMethods, "printmethods", "", "write the names of the object's methods")   \
  X(kCommonHasVar, "hasvar", "", "name: push 1 if the object has that variable")          \
  X(kCommonGetType, "gettype", "", "push the type or class name")                         \
  X(kCommonMethodName, "methodname", "", "push the name of the running script method")   \
  X(kCommonHasMet, "hasmet", "", "name: push 1 if the class defines the method")          \
  X(kCommonHasAddedMet, "hasaddedmet", "", "name: push 1 if the method was added to the object")

enum CommonMethod { COMMON_METHODS(METHOD_ENUM) kCommonMethodCount };

}  // namespace adv
