#include "scene/music.h"

#include <SDL.h>

namespace adv {

std::atomic<int> MusicFinished{0};
std::atomic<int> MusicPlaying{0};
int MusicVolume = 100;

namespace {
void MusicHook() {
  MusicFinished = 1;
  MusicPlaying = 0;
}
}  // namespace

MusicPlayer::MusicPlayer() {
  Mix_HookMusicFinished(MusicHook);
  MusicPlaying = 0;
  MusicFinished = 0;
}

MusicPlayer::~MusicPlayer() {
  Free();
}

void MusicPlayer::Load(const char* path) {
  Free();
  Stream = path ? Mix_LoadMUS(path) : nullptr;
  SetVolume(MusicVolume);
}

void MusicPlayer::Play(int loops, int fadeMs) {
  if (!Stream) return;
  if (MusicPlaying) {
    // A restart is silent: no "finished" for the interrupted playback, and no fade.
    Halt(0);
    fadeMs = 0;
  }
  MusicFinished = 0;
  SetVolume(MusicVolume);
  // The hook runs on the audio thread under the audio lock; holding it here keeps a stream
  // that ends at once from being marked playing after its end was seen.
  SDL_LockAudio();
  const int started =
      fadeMs != 0 ? Mix_FadeInMusic(Stream, loops, fadeMs) : Mix_PlayMusic(Stream, loops);
  if (started == 0) MusicPlaying = 1;
  SDL_UnlockAudio();
}

void MusicPlayer::Halt(int finished) {
  if (!Stream) return;
  Mix_HaltMusic();
  // Whatever the hook did during the halt is overwritten.
  MusicPlaying = 0;
  MusicFinished = finished;
}

void MusicPlayer::Free() {
  if (!Stream) return;
  Halt(0);
  Mix_FreeMusic(Stream);
  Stream = nullptr;
}

void MusicPlayer::FadeOut(int ms) {
  Mix_FadeOutMusic(ms);
}

void MusicPlayer::SetVolume(int percent) {
  MusicVolume = percent;
  if (!Stream) return;
  // Out-of-range percents would overflow the conversion; the mixer takes 0 to 128.
  const double v = percent / 100.0 * 128;
  Mix_VolumeMusic(v <= 0 ? 0 : v >= 128 ? 128 : static_cast<int>(v));
}

void MusicPlayer::Pause() {
  if (Stream && MusicPlaying) Mix_PauseMusic();
}

void MusicPlayer::Resume() {
  if (Stream && MusicPlaying) Mix_ResumeMusic();
}

}  // namespace adv
