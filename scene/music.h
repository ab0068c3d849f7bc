// The game's music: one streamed file at a time. SDL_mixer's music-finished hook runs on the
// audio thread and only marks gMusicFinished and gMusicPlaying; the frame loop reads and clears
// the mark once per frame.
#pragma once

#include <SDL_mixer.h>

#include <atomic>

namespace adv {

extern std::atomic<int> gMusicFinished;
extern std::atomic<int> gMusicPlaying;
extern int gMusicVolume;

class MusicPlayer {
 public:
  MusicPlayer();
  ~MusicPlayer();
  MusicPlayer(const MusicPlayer&) = delete;
  MusicPlayer& operator=(const MusicPlayer&) = delete;

  void Load(const char* path);
  void Play(int loops, int fadeMs);
  void Halt(int finished);
  void Free();
  void FadeOut(int ms);
  void SetVolume(int percent);
  void Pause();
  void Resume();
  bool IsLoaded() const { return Stream != nullptr; }

  Mix_Music* Stream = nullptr;
};

}  // namespace adv
