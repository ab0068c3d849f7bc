// Sounds on the dummy audio driver: small WAV files written by the test, a bounded wait for
// the audio thread, and a fresh scene per test.
#pragma once

#include <SDL_mixer.h>

#include <cstdint>
#include <functional>
#include <string>

#include "bindings/script_game.h"
#include "scene/scene_fixture.h"
#include "scene/sound.h"
#include "support/temp_dir.h"

using namespace adv;

namespace testsound {

// A mono 16-bit WAV of `ms` milliseconds of a square wave.
inline std::string WavBytes(int ms) {
  const uint32_t rate = 22050;
  const uint32_t samples = rate * static_cast<uint32_t>(ms) / 1000 + 1;
  std::string b;
  auto u32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<char>(v >> (8 * i)));
  };
  auto u16 = [&](uint16_t v) {
    b.push_back(static_cast<char>(v));
    b.push_back(static_cast<char>(v >> 8));
  };
  b += "RIFF";
  u32(36 + samples * 2);
  b += "WAVEfmt ";
  u32(16);
  u16(1);  // PCM
  u16(1);  // mono
  u32(rate);
  u32(rate * 2);
  u16(2);
  u16(16);
  b += "data";
  u32(samples * 2);
  for (uint32_t i = 0; i < samples; ++i) u16((i / 20) % 2 ? 0x2000 : 0xE000);
  return b;
}

// Waits (boundedly) for something the audio thread does.
inline bool WaitFor(const std::function<bool()>& done, int timeoutMs = 5000) {
  for (int waited = 0; waited < timeoutMs; waited += 5) {
    if (done()) return true;
    SDL_Delay(5);
  }
  return done();
}

class SoundTest : public testscene::SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    int freq = 0, channels = 0;
    Uint16 format = 0;
    ASSERT_NE(Mix_QuerySpec(&freq, &format, &channels), 0) << "the dummy audio device is not open";
    gSoundVolume = 100;
    ShortWav = Dir.File("short.wav");
    LongWav = Dir.File("long.wav");
    WriteFile(ShortWav, WavBytes(10));
    WriteFile(LongWav, WavBytes(3000));
  }
  void TearDown() override {
    gSoundVolume = 100;
    SceneTest::TearDown();
  }

  TempDir Dir;
  std::string ShortWav, LongWav;
};

// A sound that counts its notifications.
class CountingSound : public Sound {
 public:
  int Starts = 0, Finishes = 0;
  std::function<void()> OnFinished;
  void OnStart() override { ++Starts; }
  void OnFinish() override {
    ++Finishes;
    if (OnFinished) OnFinished();
  }
};

}  // namespace testsound
