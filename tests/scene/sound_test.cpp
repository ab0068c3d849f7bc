/*
 * Checks Sound on the dummy audio driver. A playing sound holds a mixer channel and its entry in
 * gChannelTable. When playback ends, the audio thread only sets FinishPending, and the scene's
 * UpdateSounds delivers the finish later. The tests cover stops with and without notice, natural
 * ends, restarts, loops, volume scaling, deferred loading, missing files, running out of channels,
 * pause, handlers that delete sounds, and sounds that outlive the device.
 */
#include "scene/sound.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "scene/scene.h"
#include "scene/sound_fixture.h"
#include "support/warning_capture.h"

using namespace adv;

using namespace testsound;

namespace {

class SoundPlayTest : public SoundTest {};

int ChunkVolume(const Sound& s) {
  // Passing -1 to Mix_VolumeChunk only reads the chunk's mixer volume; -1 is returned when nothing
  // is loaded.
  return s.Chunk ? Mix_VolumeChunk(s.Chunk, -1) : -1;
}

// Stop ends the playback at once; only Stop(1) leads to one finish, at the next delivery.
TEST_F(SoundPlayTest, StopNotifiesOnlyWhenAsked) {
  struct Case {
    int Notify;
    int Finishes;
  };
  for (const Case c : {Case{0, 0}, Case{1, 1}}) {
    SCOPED_TRACE(c.Notify);
    CountingSound s;
    gScene->AddSound(&s);
    s.Load(LongWav.c_str());
    s.Play(0);
    ASSERT_EQ(s.IsPlaying(), 1);
    // Channel is atomic because the audio thread clears it when playback ends.
    const int ch = s.Channel;
    ASSERT_GE(ch, 0);
    EXPECT_EQ(gChannelTable[ch].load(), &s);
    EXPECT_EQ(s.Starts, 1);

    s.Stop(c.Notify);
    EXPECT_EQ(s.IsPlaying(), 0);
    EXPECT_EQ(s.Channel.load(), -1);
    EXPECT_EQ(gChannelTable[ch].load(), nullptr);
    EXPECT_EQ(Mix_Playing(ch), 0);
    EXPECT_EQ(s.Finishes, 0) << "finishes wait for the scene";
    // Two updates: the second proves the finish is delivered no more than once.
    gScene->UpdateSounds();
    gScene->UpdateSounds();
    EXPECT_EQ(s.Finishes, c.Finishes);
  }
}

TEST_F(SoundPlayTest, NaturalEndIsDeliveredOnceAtTheNextUpdate) {
  CountingSound s;
  gScene->AddSound(&s);
  s.Load(ShortWav.c_str());
  s.Play(0);
  const int ch = s.Channel;
  ASSERT_GE(ch, 0);
  // The 10 ms sample ends quickly; the audio thread marks it pending, clears the channel and its
  // table entry, but calls no handler.
  ASSERT_TRUE(WaitFor([&] { return s.FinishPending.load() != 0; }));
  EXPECT_EQ(s.IsPlaying(), 0);
  EXPECT_EQ(s.Channel.load(), -1);
  EXPECT_EQ(gChannelTable[ch].load(), nullptr);
  EXPECT_EQ(s.Finishes, 0);
  gScene->UpdateSounds();
  gScene->UpdateSounds();
  EXPECT_EQ(s.Finishes, 1);
  // Stop after the end changes nothing: no second finish.
  s.Stop(1);
  gScene->UpdateSounds();
  EXPECT_EQ(s.Finishes, 1);
}

// Many short playbacks back to back: every one ends with exactly one finish, none is lost
// between the start of a channel and its table entry.
TEST_F(SoundPlayTest, EveryEndedPlaybackFinishesExactlyOnce) {
  CountingSound s;
  gScene->AddSound(&s);
  s.Load(ShortWav.c_str());
  const int rounds = 8;
  for (int i = 0; i < rounds; ++i) {
    s.Play(0);
    // Each round waits for its own end before the next Play, so eight starts must pair with eight
    // finishes.
    ASSERT_TRUE(WaitFor([&] { return s.FinishPending.load() != 0; })) << "round " << i;
    gScene->UpdateSounds();
  }
  EXPECT_EQ(s.Starts, rounds);
  EXPECT_EQ(s.Finishes, rounds);
}

TEST_F(SoundPlayTest, PlayWhilePlayingRestartsWithoutFinish) {
  CountingSound s;
  gScene->AddSound(&s);
  s.SetLoadMode(1, 1);  // the restart must keep the sample even when stops free it
  s.Load(LongWav.c_str());
  s.Play(0);
  s.Play(0);
  EXPECT_EQ(s.Starts, 2);
  EXPECT_EQ(s.IsPlaying(), 1);
  EXPECT_NE(s.Chunk, nullptr);
  // Restarting releases the first playback's channel, so one channel plays, not two.
  EXPECT_EQ(Mix_Playing(-1), 1) << "the interrupted playback's channel is free again";
  gScene->UpdateSounds();
  EXPECT_EQ(s.Finishes, 0);
  s.Stop(1);
  gScene->UpdateSounds();
  EXPECT_EQ(s.Finishes, 1);
}

TEST_F(SoundPlayTest, EndlessLoopOnlyEndsByStop) {
  CountingSound s;
  gScene->AddSound(&s);
  s.Load(ShortWav.c_str());
  // A loop count of -1 repeats without end, so no finish is queued until the stop.
  s.Play(-1);
  SDL_Delay(300);  // many repetitions of a 10 ms sample
  gScene->UpdateSounds();
  EXPECT_EQ(s.IsPlaying(), 1);
  EXPECT_EQ(s.Finishes, 0);
  s.Stop(1);
  gScene->UpdateSounds();
  EXPECT_EQ(s.Finishes, 1);
  EXPECT_EQ(s.IsPlaying(), 0);
}

TEST_F(SoundPlayTest, VolumeIsOwnPercentScaledByTheGlobalVolume) {
  struct Case {
    int Global, Percent, Mixer;
  };
  // The mixer volume is own percent times global percent applied to 128, clamped to 0..128: 100
  // and 50 give 64, 200 and 50 clamp to 128, a negative global gives 0, and 2000000000 still
  // yields 128.
  const Case cases[] = {
      {100, 100, 128}, {100, 50, 64}, {100, 0, 0},   {100, 300, 128}, {100, 2000000000, 128},
      {50, 100, 64},   {0, 100, 0},   {-20, 100, 0}, {200, 50, 128},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Global << " " << c.Percent);
    gSoundVolume = c.Global;
    Sound s;
    s.Load(ShortWav.c_str());
    s.SetVol(c.Percent);
    EXPECT_EQ(ChunkVolume(s), c.Mixer);
    EXPECT_EQ(s.Volume, c.Percent) << "the sound keeps its own volume";
  }
  // A global change reaches a loaded sound when it next plays.
  gSoundVolume = 100;
  Sound s;
  s.Load(ShortWav.c_str());
  s.SetVol(50);
  gSoundVolume = 50;
  s.Play(0);
  // The global volume is applied at Play: 50 percent of 50 percent of 128 is 32.
  EXPECT_EQ(ChunkVolume(s), 32);
  // Loading keeps the volume set before.
  s.Load(ShortWav.c_str());
  // Reloading applies the stored Volume to the new chunk.
  EXPECT_EQ(ChunkVolume(s), 32);
  EXPECT_EQ(s.Volume, 50);
}

TEST_F(SoundPlayTest, DeferredLoadHoldsTheSampleOnlyWhilePlaying) {
  CountingSound s;
  gScene->AddSound(&s);
  s.SetLoadMode(0, 1);
  // With deferred loading, Load only stores the file name; Play reads the sample and clears
  // LoadNow.
  s.Load(ShortWav.c_str());
  EXPECT_EQ(s.Chunk, nullptr);
  EXPECT_STREQ(s.FileName.CStr(), ShortWav.c_str());

  s.Play(0);
  EXPECT_NE(s.Chunk, nullptr);
  EXPECT_EQ(s.LoadNow, 0);
  ASSERT_TRUE(WaitFor([&] { return s.FinishPending.load() != 0; }));
  gScene->UpdateSounds();
  EXPECT_EQ(s.Finishes, 1);
  EXPECT_EQ(s.Chunk, nullptr) << "freed after the end";

  s.SetVol(50);
  s.Play(0);
  // At global 100 a stored volume of 50 gives 64 on the reread sample.
  EXPECT_EQ(ChunkVolume(s), 64) << "a reread sample keeps the volume";
  s.Play(0);  // a restart rereads while the old sample plays
  EXPECT_EQ(s.Starts, 3);
  s.Stop(0);
  EXPECT_EQ(s.Chunk, nullptr) << "freed by the stop";
}

TEST_F(SoundPlayTest, MissingFileGivesAMessageAndASilentSound) {
  CountingSound s;
  gScene->AddSound(&s);
  CaptureWarnings();
  s.Load(Dir.File("nothing.wav").c_str());
  const std::string out = CapturedWarnings();
  // The warning starts with the path, and every later call on the empty sound plays and notifies
  // nothing.
  EXPECT_EQ(out.rfind("failed to load sound " + Dir.File("nothing.wav"), 0), 0u) << out;
  EXPECT_EQ(s.Chunk, nullptr);
  s.SetVol(50);
  s.Play(0);
  s.PlayIf();
  s.Pause();
  s.Resume();
  s.Stop(1);
  gScene->UpdateSounds();
  EXPECT_EQ(s.Starts, 0);
  EXPECT_EQ(s.Finishes, 0);
  EXPECT_EQ(s.IsPlaying(), 0);
}

TEST_F(SoundPlayTest, NoFreeChannelPlaysNothing) {
  // Two channels: the third sound finds none free, so it neither plays nor counts a start.
  Mix_AllocateChannels(2);
  std::vector<std::unique_ptr<CountingSound>> sounds;
  for (int i = 0; i < 3; ++i) {
    sounds.push_back(std::make_unique<CountingSound>());
    sounds.back()->Load(LongWav.c_str());
    sounds.back()->Play(0);
  }
  EXPECT_EQ(sounds[1]->IsPlaying(), 1);
  EXPECT_EQ(sounds[2]->IsPlaying(), 0);
  EXPECT_EQ(sounds[2]->Starts, 0);
  sounds.clear();
  // Restores 64 channels for the tests that follow.
  Mix_AllocateChannels(64);
}

TEST_F(SoundPlayTest, LoopReplaysThroughTheFinishCallback) {
  Sound s;
  gScene->AddSound(&s);
  int starts = 0;
  s.SetOwner(&starts);
  s.SetStartCallback([](void* owner, void*) { ++*static_cast<int*>(owner); });
  // With Loop set, delivering the finish plays the sound again, so one update brings the count to
  // 2.
  s.Loop();
  s.Load(ShortWav.c_str());
  s.Play(0);
  ASSERT_TRUE(WaitFor([&] { return s.FinishPending.load() != 0; }));
  gScene->UpdateSounds();
  EXPECT_EQ(starts, 2);
  EXPECT_EQ(s.IsPlaying(), 1);
  s.Stop(0);
}

TEST_F(SoundPlayTest, PauseHoldsTheChannelAndTheFinish) {
  CountingSound s;
  gScene->AddSound(&s);
  s.Load(LongWav.c_str());
  s.Play(0);
  const int ch = s.Channel;
  gScene->PauseAll();
  EXPECT_EQ(Mix_Paused(ch), 1);
  // Stopping while paused leaves the finish undelivered until the scene resumes.
  s.Stop(1);
  gScene->UpdateSounds();
  EXPECT_EQ(s.Finishes, 0);
  gScene->ResumeAll();
  gScene->UpdateSounds();
  EXPECT_EQ(s.Finishes, 1);

  s.Play(0);
  s.Pause();
  s.Resume();
  EXPECT_EQ(Mix_Paused(s.Channel), 0);
  s.Stop(0);
}

TEST_F(SoundPlayTest, StopZeroCancelsAWaitingFinish) {
  CountingSound s;
  gScene->AddSound(&s);
  s.Load(ShortWav.c_str());
  s.Play(0);
  ASSERT_TRUE(WaitFor([&] { return s.FinishPending.load() != 0; }));
  // A Stop(0) clears a finish the audio thread already queued.
  s.Stop(0);
  gScene->UpdateSounds();
  EXPECT_EQ(s.Finishes, 0);
}

TEST_F(SoundPlayTest, DestroyingAPlayingSoundFreesItsChannel) {
  auto s = std::make_unique<CountingSound>();
  gScene->AddSound(s.get());
  s->Load(LongWav.c_str());
  s->Play(-1);
  const int ch = s->Channel;
  ASSERT_GE(ch, 0);
  // The destructor removes the sound from the scene, clears its table entry and halts its channel.
  s.reset();
  EXPECT_EQ(gScene->SoundCount(), 0);
  EXPECT_EQ(gChannelTable[ch].load(), nullptr);
  EXPECT_EQ(Mix_Playing(ch), 0);
}

// A handler that deletes the sound whose finish is being delivered, and one that deletes
// another sound waiting for delivery in the same walk.
TEST_F(SoundPlayTest, FinishHandlersMayDeleteSounds) {
  auto* a = new CountingSound;
  auto* b = new CountingSound;
  gScene->AddSound(a);
  gScene->AddSound(b);
  int bFinishes = 0;
  a->OnFinished = [&] {
    RetireObject(b);
    RetireObject(a);
  };
  b->OnFinished = [&] { ++bFinishes; };
  // Sets the pending flag by hand, as the audio thread would, so both finishes wait in the same
  // walk.
  a->FinishPending = 1;
  b->FinishPending = 1;
  {
    // Retired objects go when this scope closes; b is retired before its turn, so its handler
    // never runs.
    LifetimeScope frame;
    gScene->UpdateSounds();
  }
  EXPECT_EQ(bFinishes, 0);
  EXPECT_EQ(gScene->SoundCount(), 0);
}

// The device may close before the last sounds go (shutdown order); they must not touch the
// mixer's channels then.
TEST_F(SoundPlayTest, SoundsOutlivingTheAudioDeviceAreSafe) {
  auto s = std::make_unique<CountingSound>();
  s->Load(LongWav.c_str());
  s->Play(-1);
  ASSERT_EQ(s->IsPlaying(), 1);
  // With the device closed, Pause, Resume, Play and the destructor must leave the mixer's channels
  // alone.
  Mix_CloseAudio();
  s->Pause();
  s->Resume();
  s->Play(0);
  s.reset();
  // Reopens the device and its 64 channels for the tests that follow.
  ASSERT_EQ(Mix_OpenAudio(44100, AUDIO_S16LSB, 2, 4096), 0);
  Mix_AllocateChannels(64);
}

}  // namespace
