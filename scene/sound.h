// Sound: a sound. One sample (an SDL_mixer chunk) played on any free mixing channel, with
// its start and end reported through OnStart/OnFinish.
//
// Threads: SDL_mixer reports the end of a channel through the channel-finished hook, on the
// audio thread for a natural end or on the calling thread inside Mix_HaltChannel. The hook
// only marks the sound (gChannelTable entry, Channel, Playing, FinishPending); the scene
// delivers the finish on the main thread at its next UpdateSounds.
//
// Every compound change of those marks happens under SDL's audio lock. SDL runs the mixer
// (and so the hook) with that lock held, and Mix_HaltChannel takes it before calling the hook,
// so the hook itself never locks. The lock is a recursive mutex (and a no-op on the audio
// thread), so the main thread may hold it across Mix_PlayChannelTimed / Mix_HaltChannel, which
// take it again: that is what keeps a very short sample from ending between
// Mix_PlayChannelTimed and the table write, where its finish would be lost. The marks are
// also atomics, so the main thread may read them without the lock.
#pragma once

#include <SDL_mixer.h>

#include <atomic>

#include "core/string.h"
#include "scene/signal.h"

namespace adv {

// The global sound-effect volume, 0 to 100 ("setsndvol", "getsndvol").
extern int gSoundVolume;

class Sound : public Signal {
 public:
  explicit Sound(ScriptClass* cls = nullptr) : Signal(cls) {}
  ~Sound() override;

  // A sound also pauses its channel.
  void Pause() override;
  void Resume() override;
  void OnRetire() override;

  // Remembers the path, frees the sample, and (LoadNow 1) reads it. A file that cannot be
  // read leaves no sample and writes one message.
  virtual void Load(const char* path);
  // loops: extra repetitions, -1 forever. Playing again while playing restarts the sample.
  virtual void Play(int loops);
  virtual void PlayIf();
  // Ends the playback; notify 1 makes the scene deliver OnFinish, 0 ends silently (and
  // cancels a finish still waiting for delivery).
  virtual void Stop(int notify);
  virtual void SetVol(int percent);
  virtual bool IsPlaying();
  // Replays the sound each time it ends (through the finish callback).
  virtual void Loop();

  void FreeChunk();
  // Called by the scene for a delivered end of playback.
  void Finish();
  void SetLoadMode(int loadNow, int freeOnStop);
  // Takes a waiting finish (atomically, so an end marked meanwhile is not swallowed).
  bool TakeFinish() { return FinishPending.exchange(0) != 0; }

  // The mixer volume (0..128) of a sound at `percent` of its own volume, scaled by the global
  // gSoundVolume; -1 leaves the chunk's volume unchanged.
  static int MixerVolume(int percent);

  Mix_Chunk* Chunk = nullptr;
  std::atomic<int> Channel{-1};
  std::atomic<int> Playing{0};
  std::atomic<int> FinishPending{0};
  int Volume = 100;
  String FileName;
  bool LoadNow = true;
  int FreeOnStop = 0;
  std::atomic<int> Loops{0};

 private:
  // Halts our channel under the audio lock and leaves Channel -1 and Playing 0. The waiting
  // finish becomes `pending`, or (kKeepPending) stays what it was before the halt.
  static constexpr int kKeepPending = -1;
  void EndPlayback(int pending);
  void ApplyVolume();
};

constexpr int kChannelTableSize = 250;
// The sound playing on each mixing channel. Written under the audio lock.
extern std::atomic<Sound*> gChannelTable[kChannelTableSize];
void ClearChannelTable();
// True once Mix_ChannelFinished has our hook.
extern bool gChannelHookSet;

// Holds SDL's audio lock for a scope (see the top of this file).
class AudioLock {
 public:
  AudioLock() { SDL_LockAudio(); }
  ~AudioLock() { SDL_UnlockAudio(); }
  AudioLock(const AudioLock&) = delete;
  AudioLock& operator=(const AudioLock&) = delete;
};

}  // namespace adv
