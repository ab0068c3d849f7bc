// The script type "snd" (SndObject): a sound published to scripts. Its "onstart" and
// "onfinish" handlers replace the function callbacks of plain sounds, so "loop" has no effect
// on script sounds.
#pragma once

#include "object/method_table.h"
#include "scene/sound.h"
#include "script/variables.h"

namespace adv {

// The method table: constant, name, alias, handler, what it does (arguments in push order).
#define SND_METHODS(X)                                                                             \
  X(kSndLoad, "load", "", snd_load,                                                                \
    "path: remember the file and (load mode 1) read the sample; fileok: 1 when the sample "        \
    "was read (load mode 0: when the file exists)")                                                \
  X(kSndPlay, "play", "", snd_play,                                                                \
    "play once; while playing, restart (onstart again, no onfinish)")                              \
  X(kSndStop, "stop", "", snd_stop, "notify: stop; 1 fires onfinish at the next frame, 0 nothing") \
  X(kSndIsPlaying, "isplaying", "", snd_isplaying, "push 1 while playing, else 0")                 \
  X(kSndPause, "pause", "", snd_pause, "pause the sound and its channel")                          \
  X(kSndResume, "resume", "", snd_resume, "resume the sound and its channel")                      \
  X(kSndLoop, "loop", "", snd_loop, "replay at every end (no effect on script sounds)")            \
  X(kSndPlayIf, "playif", "", snd_playif, "play unless already playing")                           \
  X(kSndSetVol, "setvol", "", snd_setvol,                                                          \
    "percent: the sound's volume (scaled by the game's setsndvol)")                                \
  X(kSndSetStartStopFlag, "setstartstopflag", "", snd_setstartstopflag,                            \
    "loadNow, freeOnStop: 0 = load only records the file and play reads it; "                      \
    "1 = the sample is freed whenever playback stops or ends")                                     \
  X(kSndPlayLoop, "playloop", "", snd_playloop, "play forever (until stop)")                       \
  X(kSndGetVol, "getvol", "", snd_getvol, "push the sound's volume in percent")                    \
  X(kSndFileOk, "fileok", "", object_fileok,                                                       \
    "push 1 when the last load worked, else 0 (0 before any)")

enum SndMethod { SND_METHODS(METHOD_ENUM) kSndMethodCount };

class SndObject : public Sound {
 public:
  SndObject(ScriptClass* cls, const char* name);
  explicit SndObject(const char* name = "") : SndObject(Methods, name) {}
  ~SndObject() override;

  static void RegisterMethods();
  static void FreeMethods();
  static ScriptClass* Methods;

  void OnStart() override;
  void OnFinish() override;
};

// Enters "snd" among the interpreter's built-in types (done once at start-up).
void RegisterSndType();

}  // namespace adv
