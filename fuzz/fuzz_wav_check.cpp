// The RIFF/WAVE and AIFF structure check, and SDL_mixer behind it: whatever the check passes
// must load as a sample and as a music stream, or fail, never hang or crash. The first byte
// picks whether the file's own size fields are repaired first (odd) or left as they are.
#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/sound_check.h"

using namespace adv;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  SDL_Init(SDL_INIT_AUDIO);
  if (Mix_OpenAudio(44100, AUDIO_S16LSB, 2, 4096) < 0) std::abort();
  std::freopen("/dev/null", "w", stdout);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  std::vector<uint8_t> sound(data + 1, data + size);
  const bool riff = sound.size() >= 4 && std::memcmp(sound.data(), "RIFF", 4) == 0;
  const bool form = sound.size() >= 4 && std::memcmp(sound.data(), "FORM", 4) == 0;
  if ((data[0] & 1) && sound.size() >= 8 && (riff || form)) {
    const uint32_t n = static_cast<uint32_t>(sound.size() - 8);
    for (int i = 0; i < 4; ++i)
      sound[4 + i] = static_cast<uint8_t>(riff ? n >> (8 * i) : n >> (8 * (3 - i)));
  }
  const char* why = CheckSoundData(sound.data(), sound.size());
  // Only the formats the check walks go on: SDL_mixer's other readers are not checked here.
  const bool walked =
      riff || form || (sound.size() >= 4 && std::memcmp(sound.data(), "WAVE", 4) == 0);
  if (why || !walked) return 0;
  const int n = static_cast<int>(sound.size());
  if (Mix_Chunk* chunk = Mix_LoadWAV_RW(SDL_RWFromConstMem(sound.data(), n), 1))
    Mix_FreeChunk(chunk);
  if (Mix_Music* music = Mix_LoadMUSType_RW(SDL_RWFromConstMem(sound.data(), n), MUS_NONE, 1))
    Mix_FreeMusic(music);
  return 0;
}
