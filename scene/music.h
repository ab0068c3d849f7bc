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

  // Milliseconds played since the last Play (pauses left out; loops count on, past the end of
  // the stream); 0 when nothing plays.
  int PositionMs() const;
  // Jumps the playing stream to `ms` from its start, and the position counts on from `ms`.
  // False when the stream did not move: nothing plays, or its format cannot seek (WAV, and
  // MOD-like formats, which count patterns); the sound then plays on from where it is while
  // the position still counts from `ms`, so that a game saved again holds the same place.
  bool Seek(int ms);
  // Remaining milliseconds of a fade-out in progress (0: none).
  int FadeOutLeftMs() const;

  Mix_Music* Stream = nullptr;

 private:
  Uint32 StartTicks = 0;  // engine ticks when the position was StartMs
  int StartMs = 0;
  Uint32 PausedTicks = 0;  // non-zero: paused since then
  bool PausedNow = false;
  Uint32 FadeEndTicks = 0;  // a fade-out in progress ends then
  bool FadingOut = false;
};

}  // namespace adv
