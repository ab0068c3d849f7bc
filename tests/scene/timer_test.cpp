// Timers on a fake engine clock: ticks by time and by scene updates, pause and resume,
// restarts, and a timer ended by its own handler.
#include "scene/timer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/clock.h"
#include "scene/scene_fixture.h"

using namespace adv;
using namespace testscene;

namespace {

Uint32 Now = 0;
Uint32 FakeTicks() {
  return Now;
}
void FakeDelay(Uint32 ms) {
  Now += ms;
}

// Writes each notification with the clock's time: "start@0 tick@100 ...".
class RecordingTimer : public Timer {
 public:
  void OnStart() override { Note("start"); }
  void OnTick() override {
    Note("tick");
    if (OnTickDo) OnTickDo(this);
  }
  void OnFinish() override { Note("finish"); }
  void Note(const char* what) {
    Log += (Log.empty() ? "" : " ") + std::string(what) + "@" + std::to_string(Now);
  }
  std::string Log;
  void (*OnTickDo)(RecordingTimer*) = nullptr;
};

class TimerTest : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    Now = 1000;
    SetEngineClock(FakeTicks, FakeDelay);
  }
  void TearDown() override {
    SetEngineClock(nullptr, nullptr);
    SceneTest::TearDown();
  }
  // Frames of `ms` each: the clock moves, then the scene ticks its timers.
  void Frames(int n, Uint32 ms = 33) {
    for (int i = 0; i < n; ++i) {
      Now += ms;
      gScene->TickTimers();
    }
  }
};

TEST_F(TimerTest, TicksByTimeAndByFrames) {
  struct Case {
    const char* What;
    int Ticks, Delay, Cycle;
    int Frames;
    Uint32 FrameMs;
    const char* Log;
    std::vector<int> Done;  // "gettick" after each frame
  };
  const Case cases[] = {
      {"three ticks of 100 ms on 50 ms frames",
       3,
       100,
       0,
       7,
       50,
       "start@1000 tick@1100 tick@1200 finish@1300",
       {0, 1, 1, 2, 2, 3, 3}},
      {"a delay shorter than a frame ticks once a frame",
       3,
       10,
       0,
       4,
       33,
       "start@1000 tick@1033 tick@1066 finish@1099",
       {1, 2, 3, 3}},
      {"default one tick: only the finish", 1, 60, 0, 3, 33, "start@1000 finish@1066", {0, 1, 1}},
      {"cycle 5 with two ticks: tick on the fifth update, finish on the tenth",
       2,
       99999,
       5,
       11,
       1,
       "start@1000 tick@1005 finish@1010",
       {0, 0, 0, 0, 1, 1, 1, 1, 1, 2, 2}},
      {"settick 0 and setcycle 0 are ignored", 0, 0, 0, 2, 33, "start@1000 finish@1033", {1, 1}},
      {"a negative delay ticks every frame",
       2,
       -5,
       0,
       3,
       33,
       "start@1000 tick@1033 finish@1066",
       {1, 2, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    Now = 1000;
    RecordingTimer t;
    t.SetTick(c.Ticks);
    t.SetDelay(c.Delay);
    t.SetCycle(c.Cycle);
    gScene->AddTimer(&t);
    t.Play();
    std::vector<int> done;
    for (int f = 0; f < c.Frames; ++f) {
      Frames(1, c.FrameMs);
      done.push_back(t.TicksDone());
    }
    EXPECT_EQ(t.Log, c.Log);
    EXPECT_EQ(done, c.Done);
    EXPECT_FALSE(t.IsPlaying());
    gScene->RemoveTimer(&t);
  }
}

TEST_F(TimerTest, PausedTimeDoesNotCount) {
  RecordingTimer t;
  gScene->AddTimer(&t);
  t.SetDelay(1000);
  t.Play();
  Frames(5, 100);  // 500 ms into the delay
  t.Pause();
  t.Pause();        // a second pause does not move the pause's start
  Frames(20, 100);  // two seconds paused
  t.Resume();
  t.Resume();  // resuming a running timer changes nothing
  Frames(4, 100);
  EXPECT_EQ(t.Log, "start@1000");
  Frames(1, 100);  // 500 ms after the resume
  EXPECT_EQ(t.Log, "start@1000 finish@4000");
}

TEST_F(TimerTest, ARunStartedWhilePausedCountsFromTheResume) {
  RecordingTimer t;
  gScene->AddTimer(&t);
  t.SetDelay(1000);
  t.Pause();
  Frames(5, 100);
  t.Play();  // while paused: the run's time starts at the resume, not at the pause
  Frames(5, 100);
  t.Resume();
  Frames(12, 100);
  EXPECT_EQ(t.Log, "start@1500 finish@3000");
  gScene->RemoveTimer(&t);
}

TEST_F(TimerTest, PlayRestartsStopNotifiesOnRequest) {
  RecordingTimer t;
  gScene->AddTimer(&t);
  t.SetTick(3);
  t.SetDelay(100);
  t.Play();
  Frames(1, 100);
  t.Play();  // restarts silently, starts again
  EXPECT_EQ(t.TicksDone(), 0);
  Frames(1, 50);
  t.Stop(StopNotice::kSilent);
  Frames(5, 100);
  t.Play();
  t.Stop(StopNotice::kNotify);
  EXPECT_EQ(t.Log, "start@1000 tick@1100 start@1100 start@1650 finish@1650");
  gScene->RemoveTimer(&t);
}

TEST_F(TimerTest, ATimerEndedByItsOwnHandler) {
  auto* t = new RecordingTimer;
  auto* other = new RecordingTimer;
  for (RecordingTimer* x : {t, other}) {
    x->SetTick(5);
    x->SetCycle(1);
    gScene->AddTimer(x);
    x->Play();
  }
  static RecordingTimer* victim;
  victim = other;
  // The first tick ends both timers: the scene skips the second and nothing is touched after.
  t->OnTickDo = [](RecordingTimer* self) {
    RetireObject(victim);
    RetireObject(self);
  };
  Frames(1);
  EXPECT_EQ(gScene->TimerCount(), 0);
  Frames(3);
}

}  // namespace
