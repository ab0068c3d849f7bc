// An animation's sound bank: loaded against the animation's actions, told every frame set with
// the numbers as requested, shared by copies, and gone when a load fails.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "scene/animation.h"
#include "scene/animation_fixture.h"
#include "scene/scene.h"
#include "scene/sound_fixture.h"
#include "support/warning_capture.h"

using namespace adv;
using namespace testanim;
using namespace testsound;

namespace {

class AnimationBankTest : public SoundTest {
 protected:
  // Wav 0 restarts on frame 2 of action 1, wav 1 on frame 0 of action 1.
  std::string BankFile() {
    const std::string path = Dir.File("walk.snd");
    WriteFile(path, "<bank><wav><a>0 " + LongWav + "</a><b>1 " + LongWav +
                        "</b></wav><anima><x>1 2 c 0</x><x>1 0 c 1</x></anima></bank>");
    return path;
  }
  static void CountStarts(Sound* s, int* counter) {
    s->SetOwner(counter);
    s->SetStartCallback([](void* owner, void*) { ++*static_cast<int*>(owner); });
  }
  MemorySource Source;
};

TEST_F(AnimationBankTest, FrameSetsPlayTheBankAndCopiesShareIt) {
  auto anim = std::make_unique<Animation>();
  LoadDescription(*anim, Description({2, 3}, 1), Source);
  anim->LoadBank(BankFile().c_str());
  AnimationSoundBank* bank = anim->Bank();
  ASSERT_NE(bank, nullptr);
  EXPECT_TRUE(anim->OwnsBank);
  EXPECT_EQ(bank->ActionCount(), 2);
  ASSERT_EQ(bank->WavCount(), 2);
  int last = 0, first = 0;
  CountStarts(bank->Wavs[0].get(), &last);
  CountStarts(bank->Wavs[1].get(), &first);

  struct Step {
    int Action, Frame;
    int Last, First;  // starts so far
  };
  const Step steps[] = {
      {1, 2, 1, 0},                // the bound frame
      {1, 2, 2, 0},                // the frame already shown sounds again
      {1, 9, 2, 0},                // shows frame 0, but the bank hears frame 9: nothing
      {1, 0, 2, 1}, {0, 1, 2, 1},  // nothing bound
      {5, 2, 2, 1},                // no such action: nothing at all
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(testing::Message() << s.Action << "," << s.Frame);
    anim->SetFrame(s.Action, s.Frame);
    EXPECT_EQ(last, s.Last);
    EXPECT_EQ(first, s.First);
  }
  anim->Play(1);  // frame 0 of action 1
  EXPECT_EQ(first, 2);

  // A copy shares the bank without owning it, and keeps it when the source is gone.
  Animation copy(anim.get());
  EXPECT_EQ(copy.Bank(), bank);
  EXPECT_FALSE(copy.OwnsBank);
  anim.reset();
  EXPECT_EQ(gScene->SoundCount(), 2);
  copy.SetFrame(1, 2);
  EXPECT_EQ(last, 3);

  // A bank that fails to load leaves none; the shared one ends with its last holder.
  CaptureWarnings();
  copy.LoadBank(Dir.File("missing.snd").c_str());
  CapturedWarnings();
  EXPECT_EQ(copy.Bank(), nullptr);
  EXPECT_FALSE(copy.OwnsBank);
  EXPECT_EQ(gScene->SoundCount(), 0);
  copy.SetFrame(1, 2);
  EXPECT_EQ(last, 3);
}

// The table is sized at load: actions added later have no entries and play nothing.
TEST_F(AnimationBankTest, ActionsAddedAfterTheBankHaveNoEntries) {
  Animation anim;
  LoadDescription(anim, Description({1}, 1), Source);
  anim.LoadBank(BankFile().c_str());
  ASSERT_NE(anim.Bank(), nullptr);
  int last = 0;
  CountStarts(anim.Bank()->Wavs[0].get(), &last);
  SurfaceView v = MakeView(2, 2, true, 1);
  AnimationAction* added = anim.AddAction("late");
  for (int i = 0; i < 3; ++i) added->AddFrame(&v, 0, "x", 0, 0);
  anim.SetFrame(1, 2);
  EXPECT_EQ(anim.FrameNr(), 2);
  EXPECT_EQ(last, 0);
}

}  // namespace
