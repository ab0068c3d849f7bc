/*
 * Checks AnimationSoundBank, which reads a bank file of wav, set and anima sections and ties
 * sounds to action and frame cells of an animation. A bank is bound to a frame-count source first,
 * which sizes its table; LoadFile then fills the wavs, sets and bindings, and OnFrame plays the
 * sound bound to a cell. Wavs register with the scene and leave it with the bank. SoundBank sets
 * play their members by a mode word.
 */
#include "scene/sound_bank.h"

#include <gtest/gtest.h>

#include <string>

#include "scene/scene.h"
#include "scene/sound_fixture.h"
#include "support/warning_capture.h"

using namespace adv;

using namespace testsound;

namespace {

// An animation shape: three actions with 2, 3 and 4 frames.
class Shape : public AnimFrameCounts {
 public:
  int NofActions() override { return 3; }
  // Actions 0, 1 and 2 have 2, 3 and 4 frames, so the table has nine cells.
  int FrameCount(int action) override { return action + 2; }
};

class SndBankTest : public SoundTest {
 protected:
  void SetUp() override {
    SoundTest::SetUp();
    // Bound before each test's LoadFile, so bindings are checked against this shape.
    bank.Bind(&shape);
  }
  // Writes a bank file; "@" stands for the test folder.
  std::string Bank(const std::string& text) {
    std::string out;
    // Each '@' becomes the test folder's path, so wav lines can name the samples the fixture
    // wrote.
    for (char c : text) out += c == '@' ? Dir.Dir() : std::string(1, c);
    const std::string path = Dir.File("bank.snd");
    WriteFile(path, out);
    return path;
  }
  // Counts the starts of a bank's sound through its start callback.
  static void CountStarts(Sound* s, int* counter) {
    s->SetOwner(counter);
    // The lambda captures nothing, so it converts to a plain function; the counter travels as the
    // owner pointer.
    s->SetStartCallback([](void* owner, void*) { ++*static_cast<int*>(owner); });
  }

  Shape shape;
  AnimationSoundBank bank;
};

TEST_F(SndBankTest, LoadsWavsSetsAndBindings) {
  const std::string path = Bank(
      "<bank>"
      "<wav><a>0 @/short.wav</a><b>1 @/long.wav</b><c>7 @/short.wav</c></wav>"
      "<set><s>0 -<m>2</m><m>0</m><m>9</m></s><s>1 r<m>1</m></s></set>"
      "<anima>"
      "<x>1 2 c 2</x>"    // restart wav 2
      "<x>2 3 xs 1s</x>"  // set 1, stop flag
      "<x>0 0 - wav</x>"  // a word without a number reads as wav 0
      "<x>0 1 cs 0s</x>"  // set 0
      "<x>3 0 c 0</x>"    // no action 3
      "<x>0 2 c 0</x>"    // no frame 2 in action 0
      "<x>-1 0 c 0</x>"   // negative action
      "<x>1 0 c 3</x>"    // no wav 3
      "<x>1 1 c 2s</x>"   // no set 2
      "<x>1 1</x>"        // too short
      "</anima></bank>");
  CaptureWarnings();
  ASSERT_TRUE(bank.LoadFile(path.c_str()));
  const std::string out = CapturedWarnings();
  // Only the line with two words is reported as not understood.
  EXPECT_NE(out.find("1 lines not understood\n"), std::string::npos) << out;

  ASSERT_EQ(bank.WavCount(), 3);
  ASSERT_EQ(bank.SetCount(), 2);
  EXPECT_EQ(gScene->SoundCount(), 3) << "wavs are registered, sets are not";
  for (const auto& w : bank.Wavs) EXPECT_NE(w->Chunk, nullptr);
  // Set 0 names wavs 2, 0 and 9; only two of them are kept, with 9 beyond the three wavs.
  EXPECT_EQ(bank.Sets[0]->MemberCount(), 2);
  EXPECT_EQ(bank.Sets[1]->Mode, 1) << "the flag word applies once the members are in";

  struct Expect {
    int Action, Frame;
    Sound* Target;
    int Restart, StopFlag;
  };
  // In the flag word 'c' gives Restart and 's' gives StopFlag, while an 's' after the number makes
  // the target a set.
  const Expect bound[] = {
      {1, 2, bank.Wavs[2].get(), 1, 0},
      {2, 3, bank.Sets[1].get(), 0, 1},
      {0, 0, bank.Wavs[0].get(), 0, 0},
      {0, 1, bank.Sets[0].get(), 1, 1},
  };
  int bindings = 0;
  // Walks all nine cells: exactly the four valid anima lines left a binding.
  for (int a = 0; a < 3; ++a)
    for (int f = 0; f < a + 2; ++f) bindings += bank.BindingAt(a, f) != nullptr;
  EXPECT_EQ(bindings, 4);
  for (const Expect& e : bound) {
    SCOPED_TRACE(testing::Message() << e.Action << "," << e.Frame);
    SndBinding* b = bank.BindingAt(e.Action, e.Frame);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->Target, e.Target);
    EXPECT_EQ(b->Restart, e.Restart);
    EXPECT_EQ(b->StopFlag, e.StopFlag);
  }
}

TEST_F(SndBankTest, FailuresReturnFalse) {
  testing::internal::CaptureStdout();
  CaptureWarnings();
  // A bank with no wav section fails and prints "no wavs to load".
  EXPECT_FALSE(bank.LoadFile(Bank("<bank><anima><x>0 0 c 0</x></anima></bank>").c_str()));
  EXPECT_FALSE(bank.LoadFile(Dir.File("missing.snd").c_str()));
  EXPECT_EQ(CapturedWarnings(), "cannot read sound bank " + Dir.File("missing.snd") + "\n");
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("\n no wavs to load "), std::string::npos) << out;
  // Neither failed load leaves any wav behind.
  EXPECT_EQ(bank.WavCount(), 0);
}

// A missing sample and malformed wav lines keep their numbers, so later bindings still name
// the right wav.
TEST_F(SndBankTest, BadWavLinesKeepTheNumbering) {
  CaptureWarnings();
  // The missing sample and the "garbage" line still take slots 0 and 1, so "c 2" binds the third
  // wav.
  ASSERT_TRUE(
      bank.LoadFile(Bank("<bank><wav><a>0 @/none.wav</a><b>garbage</b><c>2 @/short.wav</c></wav>"
                         "<anima><x>0 0 c 2</x></anima></bank>")
                        .c_str()));
  CapturedWarnings();
  ASSERT_EQ(bank.WavCount(), 3);
  EXPECT_EQ(bank.Wavs[0]->Chunk, nullptr);
  EXPECT_EQ(bank.BindingAt(0, 0)->Target, bank.Wavs[2].get());
}

TEST_F(SndBankTest, RestartBindingReplaysAndPlainBindingWaits) {
  ASSERT_TRUE(bank.LoadFile(Bank("<bank><wav><a>0 @/long.wav</a><b>1 @/long.wav</b></wav>"
                                 "<anima><x>1 2 c 0</x><x>1 1 x 1</x></anima></bank>")
                                .c_str()));
  int restarts = 0, plain = 0;
  CountStarts(bank.Wavs[0].get(), &restarts);
  CountStarts(bank.Wavs[1].get(), &plain);
  for (int i = 0; i < 3; ++i) {
    // Frame 1,2 restarts wav 0 each time; frame 1,1 starts wav 1 only while it is not already
    // playing, and the long sample is still playing on the later rounds.
    bank.OnFrame(1, 2);
    bank.OnFrame(1, 1);
  }
  EXPECT_EQ(restarts, 3);
  EXPECT_EQ(plain, 1);
  // LastBinding is the binding of the last cell handled.
  EXPECT_EQ(bank.LastBinding, bank.BindingAt(1, 1));
  // Frames outside the table, and frames without a binding, do nothing.
  for (auto [a, f] : {std::pair{-1, 0}, {1, -1}, {1, 3}, {3, 0}, {0, 0}, {1 << 30, 1 << 30}})
    bank.OnFrame(a, f);
  EXPECT_EQ(restarts + plain, 4);
  EXPECT_EQ(bank.LastBinding, bank.BindingAt(1, 1));
}

TEST_F(SndBankTest, SetsPlayTheirMembersByMode) {
  SoundBank set;
  set.SetMode("a");
  // With no members the mode word is ignored, and Mode stays 0.
  EXPECT_EQ(set.Mode, 0) << "no effect while empty";
  set.Play(0);
  EXPECT_EQ(set.IsPlaying(), 0);

  CountingSound m[3];
  for (auto& s : m) {
    s.Load(LongWav.c_str());
    set.Add(&s);
  }
  set.SetMode("r");
  // Four plays under "r" over three members start member 0 twice and members 1 and 2 once each.
  for (int i = 0; i < 4; ++i) set.Play(0);
  EXPECT_EQ(m[0].Starts, 2);
  EXPECT_EQ(m[1].Starts, 1);
  EXPECT_EQ(m[2].Starts, 1);
  EXPECT_EQ(set.IsPlaying(), 1);

  set.SetMode("a");
  // Under "a" one play starts all three members, adding three starts to the four before.
  set.Play(0);
  for (auto& s : m) EXPECT_EQ(s.IsPlaying(), 1);
  EXPECT_EQ(m[0].Starts + m[1].Starts + m[2].Starts, 7);

  set.SetMode("");
  for (auto& s : m) s.Stop(0);
  set.PlayIf();
  // PlayIf starts a member only when none is playing, so two calls give one more start, 8 in all.
  set.PlayIf();  // the member just started still plays
  EXPECT_EQ(m[0].Starts + m[1].Starts + m[2].Starts, 8);
  for (auto& s : m) s.Stop(0);
}

TEST_F(SndBankTest, TableIsSizedAtBindAndTheBankLeavesTheSceneWithIt) {
  auto owned = std::make_unique<AnimationSoundBank>();
  // Two actions: action 0 has one frame and action 1 a count of -5, which gives it no frames, so
  // the binding at 1,0 is rejected.
  owned->Bind(2, [](int action) { return action == 0 ? 1 : -5; });
  ASSERT_TRUE(owned->LoadFile(
      Bank("<bank><wav><a>0 @/long.wav</a></wav><anima><x>0 0 c 0</x><x>1 0 c 0</x></anima></bank>")
          .c_str()));
  EXPECT_NE(owned->BindingAt(0, 0), nullptr);
  EXPECT_EQ(owned->BindingAt(1, 0), nullptr);
  owned->OnFrame(0, 0);
  EXPECT_EQ(Mix_Playing(-1), 1);
  EXPECT_EQ(gScene->SoundCount(), 1);
  // Destroying the bank takes its wav out of the scene and stops its channel.
  owned.reset();
  EXPECT_EQ(gScene->SoundCount(), 0);
  EXPECT_EQ(Mix_Playing(-1), 0);
}

}  // namespace
