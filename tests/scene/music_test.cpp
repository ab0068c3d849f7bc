// Music and samples in front of SDL_mixer: fades the library cannot step, and damaged WAV
// files, which its loaders would read for ever, are stopped before they reach it.
#include "scene/music.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "core/log.h"
#include "platform/clock.h"
#include "platform/media_fixture.h"
#include "scene/sound_bank.h"
#include "scene/sound_fixture.h"
#include "support/warning_capture.h"

using namespace adv;
using namespace testsound;
using namespace testmedia;

namespace {

class MusicTest : public SoundTest {
 protected:
  void TearDown() override {
    gMusicVolume = 100;
    SoundTest::TearDown();
  }
};

// A fade-in shorter than one mixing step has no steps, and SDL_mixer divided by that zero when
// a fade-out came before the first step (SIGFPE). The audio lock keeps the mixer from taking
// that step in between.
TEST_F(MusicTest, ShortAndNegativeFadeInsThenFadeOutEndCleanly) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (int fade : {1, 40, 50, 92, -50, -1, INT_MIN}) {
    EXPECT_EXIT(
        {
          MusicPlayer music;
          music.Load(LongWav.c_str());
          SDL_LockAudio();
          music.Play(0, fade);
          music.FadeOut(100);
          SDL_UnlockAudio();
          EngineExit(gMusicPlaying ? 0 : 3);
        },
        testing::ExitedWithCode(0), "")
        << "fade-in " << fade;
  }
}

TEST_F(MusicTest, FadesStillFadeAndZeroFadeOutEndsAtOnce) {
  MusicPlayer music;
  music.Load(LongWav.c_str());
  ASSERT_TRUE(music.IsLoaded());
  music.Play(0, 1000);
  EXPECT_EQ(Mix_FadingMusic(), MIX_FADING_IN);
  music.FadeOut(INT_MAX);  // cut to an hour; the library's step count would overflow
  EXPECT_EQ(Mix_FadingMusic(), MIX_FADING_OUT);
  music.FadeOut(0);
  EXPECT_EQ(gMusicPlaying, 0);
  EXPECT_EQ(gMusicFinished, 1) << "the end of a fade is reported";
  EXPECT_EQ(Mix_PlayingMusic(), 0);
}

std::vector<std::pair<const char*, std::string>> DamagedWavs() {
  const std::string good = GoodWav(500);
  std::string hugeList = good;
  SetLe32(hugeList, 16, 0xFFFFFFF0u);
  WavFormat noChannels;
  noChannels.Channels = 0;
  WavFormat rateZero;
  rateZero.Rate = 0;
  return {
      {"chunk runs past the end of the file", good.substr(0, good.size() - 100)},
      {"chunk runs past the end of the file", hugeList},
      {"no data chunk", WavOf(FmtChunk({}))},
      {"fmt is not the first chunk", WavOf(RiffChunk("data", Samples16(10)) + FmtChunk({}))},
      {"channel count out of range", WavOf(FmtChunk(noChannels) + RiffChunk("data", "ab"))},
      {"sample rate out of range", WavOf(FmtChunk(rateZero) + RiffChunk("data", "ab"))},
  };
}

TEST_F(MusicTest, DamagedWavMusicIsRefusedWithItsName) {
  const std::string path = Dir.File("damaged.wav");
  for (const auto& [why, bytes] : DamagedWavs()) {
    WriteFile(path, bytes);
    MusicPlayer music;
    CaptureWarnings();
    music.Load(path.c_str());
    EXPECT_EQ(CapturedWarnings(), "failed to load music " + path + ": " + why + "\n");
    EXPECT_FALSE(music.IsLoaded()) << why;
    music.Play(-1, 0);
    EXPECT_EQ(gMusicPlaying, 0) << why;
  }
}

TEST_F(MusicTest, DamagedWavSamplesAreRefusedWithTheirName) {
  const std::string path = Dir.File("damaged.wav");
  for (const auto& [why, bytes] : DamagedWavs()) {
    WriteFile(path, bytes);
    CountingSound s;
    CaptureWarnings();
    s.Load(path.c_str());
    EXPECT_EQ(CapturedWarnings(), "failed to load sound " + path + ": " + why + "\n");
    EXPECT_EQ(s.Chunk, nullptr) << why;
  }
  // A good file still plays from the checked bytes.
  CountingSound good;
  good.Load(ShortWav.c_str());
  EXPECT_NE(good.Chunk, nullptr);
}

TEST_F(MusicTest, CheckedAiffStillLoads) {
  const std::string path = Dir.File("good.aiff");
  WriteFile(path, GoodAiff(2000));
  CountingSound s;
  s.Load(path.c_str());
  EXPECT_NE(s.Chunk, nullptr);
  MusicPlayer music;
  music.Load(path.c_str());
  EXPECT_TRUE(music.IsLoaded());
}

TEST_F(MusicTest, SoundBankWavsAreCheckedToo) {
  const std::string bad = Dir.File("bad.wav");
  WriteFile(bad, WavOf(FmtChunk({})));
  const std::string bankFile = Dir.File("bank.snd");
  WriteFile(bankFile, "<bank><wav><a>0 " + ShortWav + "</a><b>1 " + bad + "</b></wav></bank>");
  AnimationSoundBank bank;
  CaptureWarnings();
  EXPECT_TRUE(bank.LoadFile(bankFile.c_str()));
  EXPECT_EQ(CapturedWarnings(), "failed to load sound " + bad + ": no data chunk\n");
  ASSERT_EQ(bank.WavCount(), 2);
  EXPECT_NE(bank.Wavs[0]->Chunk, nullptr);
  EXPECT_EQ(bank.Wavs[1]->Chunk, nullptr);
}

Uint32 MusicNow = 0;
Uint32 MusicTicks() {
  return MusicNow;
}

// The place a save keeps: time played since Play, without pauses; a fade-out's time left. WAV
// streams cannot seek: the sound plays on, the place counts from the one asked for.
TEST_F(MusicTest, PositionLeavesPausesOutAndFadeOutCountsDown) {
  MusicNow = 1000;
  SetEngineClock(MusicTicks, nullptr);
  MusicPlayer music;
  music.Load(LongWav.c_str());
  ASSERT_TRUE(music.IsLoaded());
  EXPECT_EQ(music.PositionMs(), 0);
  music.Play(-1, 0);
  MusicNow += 500;
  music.Pause();
  MusicNow += 300;
  EXPECT_EQ(music.PositionMs(), 500);
  music.Resume();
  MusicNow += 200;
  EXPECT_EQ(music.PositionMs(), 700);
  EXPECT_FALSE(music.Seek(100));
  MusicNow += 50;
  EXPECT_EQ(music.PositionMs(), 150);
  EXPECT_EQ(music.FadeOutLeftMs(), 0);
  music.FadeOut(1000);
  MusicNow += 400;
  EXPECT_EQ(music.FadeOutLeftMs(), 600);
  music.Play(-1, 0);  // a new start: no fade, from 0
  EXPECT_EQ(music.FadeOutLeftMs(), 0);
  EXPECT_EQ(music.PositionMs(), 0);
  music.Halt(0);
  EXPECT_EQ(music.PositionMs(), 0);
  SetEngineClock(nullptr, nullptr);
}

}  // namespace
