#include "scene/music.h"

#include <SDL.h>

#include <algorithm>
#include <climits>

#include "core/log.h"
#include "platform/clock.h"
#include "platform/sound_check.h"
#include "platform/video.h"

namespace adv {

std::atomic<int> gMusicFinished{0};
std::atomic<int> gMusicPlaying{0};
int gMusicVolume = 100;

namespace {
void MusicHook() {
  gMusicFinished = 1;
  gMusicPlaying = 0;
}

// Longer fades are cut to an hour: SDL_mixer's step arithmetic overflows on far longer ones.
constexpr int kMaxFadeMs = 3600 * 1000;

// SDL_mixer fades in steps of one mixing chunk. A fade-in shorter than a step has no steps,
// and a fade-out begun while it is pending divides by that zero (SIGFPE). Shorter fade-ins
// play without a fade; the bound is two chunks, in case the driver gave a larger chunk than
// the one asked for. Without an audio device there are no fades at all.
int ShortestFadeIn() {
  int frequency = 0, channels = 0;
  Uint16 format = 0;
  if (!Mix_QuerySpec(&frequency, &format, &channels) || frequency <= 0) return INT_MAX;
  return 2 * (kAudioChunkSamples * 1000 / frequency) + 1;
}
}  // namespace

MusicPlayer::MusicPlayer() {
  Mix_HookMusicFinished(MusicHook);
  gMusicPlaying = 0;
  gMusicFinished = 0;
}

MusicPlayer::~MusicPlayer() {
  Free();
}

void MusicPlayer::Load(const char* path) {
  Free();
  if (path) {
    // SDL_mixer streams music from the disk; its chunk walk is checked there first.
    if (const char* why = CheckSoundFile(path)) {
      Warn("failed to load music %s: %s", path, why);
    } else {
      Stream = Mix_LoadMUS(path);
      if (!Stream) Warn("failed to load music %s: %s", path, Mix_GetError());
    }
  }
  SetVolume(gMusicVolume);
}

void MusicPlayer::Play(int loops, int fadeMs) {
  if (!Stream) return;
  if (gMusicPlaying) {
    // A restart is silent: no "finished" for the interrupted playback, and no fade.
    Halt(0);
    fadeMs = 0;
  }
  fadeMs = std::min(fadeMs, kMaxFadeMs);
  if (fadeMs < ShortestFadeIn()) fadeMs = 0;  // negative ones too
  gMusicFinished = 0;
  SetVolume(gMusicVolume);
  // The hook runs on the audio thread under the audio lock; holding it here keeps a stream
  // that ends at once from being marked playing after its end was seen.
  SDL_LockAudio();
  const int started =
      fadeMs != 0 ? Mix_FadeInMusic(Stream, loops, fadeMs) : Mix_PlayMusic(Stream, loops);
  if (started == 0) gMusicPlaying = 1;
  SDL_UnlockAudio();
  StartTicks = EngineTicks();
  StartMs = 0;
  PausedNow = false;
  FadingOut = false;
}

int MusicPlayer::PositionMs() const {
  if (!Stream || !gMusicPlaying) return 0;
  const Uint32 now = PausedNow ? PausedTicks : EngineTicks();
  return StartMs + static_cast<int>(now - StartTicks);
}

bool MusicPlayer::Seek(int ms) {
  if (!Stream || !gMusicPlaying || ms < 0) return false;
  StartMs = ms;
  StartTicks = PausedNow ? PausedTicks : EngineTicks();
  const Mix_MusicType type = Mix_GetMusicType(Stream);
  // MP3 seeks from where it is, which right after Play is the start; MOD counts patterns.
  if (type != MUS_OGG && type != MUS_MP3 && type != MUS_MP3_MAD && type != MUS_FLAC) return false;
  return Mix_SetMusicPosition(ms / 1000.0) == 0;
}

int MusicPlayer::FadeOutLeftMs() const {
  if (!Stream || !gMusicPlaying || !FadingOut) return 0;
  const Uint32 now = EngineTicks();
  return FadeEndTicks > now ? static_cast<int>(FadeEndTicks - now) : 0;
}

void MusicPlayer::Halt(int finished) {
  if (!Stream) return;
  Mix_HaltMusic();
  // Whatever the hook did during the halt is overwritten.
  gMusicPlaying = 0;
  gMusicFinished = finished;
}

void MusicPlayer::Free() {
  if (!Stream) return;
  Halt(0);
  Mix_FreeMusic(Stream);
  Stream = nullptr;
}

void MusicPlayer::FadeOut(int ms) {
  if (ms <= 0) {
    // The library halts at once for these, without its hook; the end is reported as the end
    // of any fade would be.
    if (Stream && gMusicPlaying) Halt(1);
    return;
  }
  ms = std::min(ms, kMaxFadeMs);
  if (Mix_FadeOutMusic(ms) == 1) {
    FadingOut = true;
    FadeEndTicks = EngineTicks() + static_cast<Uint32>(ms);
  }
}

void MusicPlayer::SetVolume(int percent) {
  gMusicVolume = percent;
  if (!Stream) return;
  // Out-of-range percents would overflow the conversion; the mixer takes 0 to 128.
  const double v = percent / 100.0 * 128;
  Mix_VolumeMusic(v <= 0 ? 0 : v >= 128 ? 128 : static_cast<int>(v));
}

void MusicPlayer::Pause() {
  if (Stream && gMusicPlaying) {
    Mix_PauseMusic();
    if (!PausedNow) PausedTicks = EngineTicks();
    PausedNow = true;
  }
}

void MusicPlayer::Resume() {
  if (Stream && gMusicPlaying) {
    Mix_ResumeMusic();
    if (PausedNow) StartTicks += EngineTicks() - PausedTicks;
    PausedNow = false;
  }
}

}  // namespace adv
