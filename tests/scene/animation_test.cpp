// Animations and their actions: frame stepping with its notifications, frame and action
// choice, copies, the walker link, lifetime under handlers, and what a frame presents.
#include "scene/animation.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "scene/animation_fixture.h"
#include "scene/filter.h"
#include "support/warning_capture.h"

using namespace adv;
using namespace testanim;

namespace {

// Exercises the animation classes against descriptions held in memory: each test builds a text
// with Description, loads it through the fixture's MemorySource, plays or steps it, and checks the
// notifications gathered by RecordingAnimation, the action and frame numbers, positions, pixels
// and what the scene presents. The usual order is load, Play, then Update, with Take draining the
// log between steps so each check sees only the words of one call. Scene-level tests rely on
// SceneTest's gScene, gCursor and Presented. They add an animation to the scene and remove it
// before it is destroyed. Later tests follow copies, walkers, filters and retirement of objects
// from inside a handler.
class AnimationTest : public SceneTest {
 protected:
  // Each test gets its own source, so texts registered with Texts and the Pictures, Packed and
  // Banks records never leak between tests.
  MemorySource Source;
};

// One Play and a number of updates: the notifications of each update, in order.
struct StepCase {
  const char* What;
  std::vector<int> Frames;  // frames per action
  int Delay;
  const char* Extra;                 // more description lines (loops, hides)
  int Action;                        // what Play gets
  // Entry 0 is the log right after Play; each further entry is the log of one Update, so the
  // vector's size sets how many updates run.
  std::vector<std::string> Updates;  // the log of Play, then of each update
  // The frame number read after the last update.
  int EndFrame;
  bool Playing;
  bool Visible;
};

// Trace of the first case: Play logs "set 0:0 start". With delay 3, two updates log nothing and
// the third ends frame 0 and shows frame 1. The ninth update ends frame 2 and, with no loop, logs
// "finish" while frame 2 stays shown.
TEST_F(AnimationTest, StepsFramesWithTheirNotifications) {
  const StepCase cases[] = {
      {"delay 3, three frames, no loop: stops on the ninth update, frame 2 stays",
       {3},
       3,
       "",
       0,
       {"set 0:0 start", "", "", "end set 0:1", "", "", "end set 0:2", "", "", "end finish"},
       2,
       false,
       true},
      {"with loop the ninth update shows frame 0 again, no finish, no start",
       {3},
       3,
       "<loop> act0",
       0,
       {"set 0:0 start", "", "", "end set 0:1", "", "", "end set 0:2", "", "", "end set 0:0", "",
        "", "end set 0:1"},
       1,
       true,
       true},
      {"hide at the end hides when the action stops",
       {2},
       1,
       "<hide> act0",
       0,
       {"set 0:0 start", "end set 0:1", "end finish", ""},
       1,
       false,
       false},
      {"delay 0 steps every update, like delay 1",
       {1, 3},
       0,
       "",
       1,
       {"set 1:0 start", "end set 1:1", "end set 1:2", "end finish", ""},
       2,
       false,
       true},
      {"an action out of range plays the current one",
       {2, 2},
       1,
       "",
       7,
       {"set 0:0 start", "end set 0:1", "end finish"},
       1,
       false,
       true},
      {"a one-frame action finishes after its delay",
       {1},
       2,
       "",
       0,
       {"set 0:0 start", "", "end finish", ""},
       0,
       false,
       true},
  };
  // Every case starts from a fresh animation but shares the fixture's source, which only ever
  // receives picture names here.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    RecordingAnimation anim;
    LoadDescription(anim, Description(c.Frames, c.Delay, c.Extra), Source);
    // Play logs the set before the start, so OnSetFrame already sees the chosen action and frame.
    anim.Play(c.Action);
    EXPECT_EQ(anim.Take(), c.Updates[0]);
    // u starts at 1 because Updates[0] already holds Play's log.
    for (size_t u = 1; u < c.Updates.size(); ++u) {
      anim.Update();
      EXPECT_EQ(anim.Take(), c.Updates[u]) << "update " << u;
    }
    EXPECT_EQ(anim.FrameNr(), c.EndFrame);
    // IsPlaying returns an int (1 while playing, even for action 0), so it is compared through !=
    // 0.
    EXPECT_EQ(anim.IsPlaying() != 0, c.Playing);
    EXPECT_EQ(anim.IsVisible() != 0, c.Visible);
  }
}

// With delay 1 one update moves to frame 1; the two updates under Pause leave it there, and after
// Resume a single update reaches frame 2.
TEST_F(AnimationTest, PausedAnimationsFreeze) {
  RecordingAnimation anim;
  LoadDescription(anim, Description({3}, 1), Source);
  anim.Play(0);
  anim.Update();
  anim.Pause();
  anim.Update();
  anim.Update();
  EXPECT_EQ(anim.FrameNr(), 1);
  EXPECT_EQ(anim.IsPlaying(), 1);  // pausing keeps the playing flag
  anim.Resume();
  anim.Update();
  EXPECT_EQ(anim.FrameNr(), 2);
}

// The description hides at the end, so even a silent Stop hides the animation, while only the
// notifying Stop logs "finish", with no "end" or "set" before it.
TEST_F(AnimationTest, StopNotifiesOnlyWhenAsked) {
  RecordingAnimation anim;
  LoadDescription(anim, Description({3}, 1, "<hide> act0"), Source);
  anim.Play(0);
  anim.Take();
  anim.Stop(StopNotice::kSilent);
  EXPECT_EQ(anim.Take(), "");
  EXPECT_FALSE(anim.IsVisible());
  anim.Play(0);  // shows again
  EXPECT_TRUE(anim.IsVisible());
  anim.Take();
  anim.Stop(StopNotice::kNotify);
  EXPECT_EQ(anim.Take(), "finish");
  EXPECT_EQ(anim.FrameNr(), 0);  // the frame shown does not change
}

// The steps run in order on one animation, so each expected result depends on the action and frame
// the previous step left.
TEST_F(AnimationTest, SetFrameAndSetActionChooseWhatIsShown) {
  RecordingAnimation anim;
  LoadDescription(anim, Description({5, 2, 5}, 1), Source);
  struct Step {
    const char* What;
    // -2 is only a marker telling the loop to call SetAction with Frame as the action number.
    int Action, Frame;  // SetFrame(Action, Frame); Action -2: SetAction(Frame)
    int WantAction, WantFrame;
    const char* Log;
  };
  const Step steps[] = {
      {"frame 3 of action 0", 0, 3, 0, 3, "set 0:3"},
      {"SetAction(2) keeps frame 3", -2, 2, 2, 3, "set 2:3"},
      {"SetAction(1): action 1 has only two frames, frame 0", -2, 1, 1, 0, "set 1:0"},
      {"SetAction to the current action does nothing", -2, 1, 1, 0, ""},
      {"a frame out of range shows frame 0", 2, 9, 2, 0, "set 2:0"},
      {"a negative frame shows frame 0", 0, -4, 0, 0, "set 0:0"},
      {"an action out of range does nothing at all", 3, 1, 0, 0, ""},
      {"the frame already shown still notifies", 0, 0, 0, 0, "set 0:0"},
  };
  // For instance SetAction(1) while frame 3 is shown: action 1 has two frames, so frame 0 is shown
  // instead and logged as "set 1:0".
  for (const auto& s : steps) {
    SCOPED_TRACE(s.What);
    if (s.Action == -2)
      anim.SetAction(s.Frame);
    else
      anim.SetFrame(s.Action, s.Frame);
    EXPECT_EQ(anim.ActionIndex(), s.WantAction);
    EXPECT_EQ(anim.FrameNr(), s.WantFrame);
    EXPECT_EQ(anim.Take(), s.Log);
  }
  // The name forms follow the numeric ones: choosing the current action again, or an unknown
  // action name in SetFrame or Play, logs nothing.
  anim.SetAction("act1");
  EXPECT_EQ(anim.ActionIndex(), 1);
  anim.Take();
  anim.SetAction("act1");
  anim.SetFrame("nosuch", 1);
  anim.Play("nosuch");
  EXPECT_EQ(anim.Take(), "");
}

// Unknown names are answered differently: ActionIndex gives NofActions (2 here), FrameIndex gives
// -1, and NameOfAction and NameOfFrame give null. An action of -1 means the current one.
TEST_F(AnimationTest, QueriesByNumberAndName) {
  Animation anim;
  LoadDescription(anim, Description({2, 3}, 1), Source);
  EXPECT_EQ(anim.NofActions(), 2);
  EXPECT_EQ(anim.ActionIndex("act1"), 1);
  EXPECT_EQ(anim.ActionIndex("nosuch"), 2);
  EXPECT_STREQ(anim.NameOfAction(1), "act1");
  EXPECT_EQ(anim.NameOfAction(2), nullptr);
  EXPECT_EQ(anim.NameOfAction(-1), nullptr);
  EXPECT_EQ(anim.FrameCount(), 2);
  EXPECT_EQ(anim.FrameCount(1), 3);
  EXPECT_EQ(anim.FrameCount(5), 0);
  EXPECT_EQ(anim.FrameCount("act1"), 3);
  EXPECT_STREQ(anim.NameOfFrame(-1, 1), "a0f1");
  EXPECT_STREQ(anim.NameOfFrame("act1", 2), "a1f2");
  EXPECT_EQ(anim.NameOfFrame(1, 3), nullptr);
  EXPECT_EQ(anim.FrameIndex("act1", "a1f2"), 2);
  EXPECT_EQ(anim.FrameIndex(-1, "a0f1"), 1);
  EXPECT_EQ(anim.FrameIndex(0, "a1f2"), -1);
  EXPECT_EQ(anim.FrameIndex(9, "a0f1"), -1);
  EXPECT_EQ(anim.IsPlaying(), 0);
  anim.Play(0);
  EXPECT_EQ(anim.IsPlaying(), 1);  // action 0 playing reads 1, not 0
  EXPECT_EQ(anim.IsPlaying(0), 1);
  EXPECT_EQ(anim.IsPlaying(1), 0);
  EXPECT_EQ(anim.IsPlaying("act0"), 1);
  EXPECT_EQ(anim.IsPlaying("act1"), 0);
  EXPECT_STREQ(anim.FrameName(), "a0f0");
  EXPECT_STREQ(anim.ActionName(), "act0");
}

// Action 1, frame 1 is the fourth frame, so it shows picture p4 with offset (1, 10). Px is 100 + 1
// and Py is 50 + 10. The picture is 4 wide, so Ex is 101 + 4 = 105 and Cx is 101 + 2 = 103.
TEST_F(AnimationTest, PositionIsTheAnimationsPlusTheFrameOffset) {
  Animation anim;
  LoadDescription(anim, Description({2, 2}, 1), Source);
  anim.SetPos(100, 50);
  anim.SetFrame(1, 1);  // offset (1, 10)
  EXPECT_EQ(anim.GetPx(), 101);
  EXPECT_EQ(anim.GetPy(), 60);
  EXPECT_EQ(anim.GetRawX(), 100);
  EXPECT_EQ(anim.GetOffsetX(), 1);
  EXPECT_EQ(anim.GetOffsetY(), 10);
  EXPECT_EQ(anim.GetW(), 4);
  EXPECT_EQ(anim.GetEx(), 105);
  EXPECT_EQ(anim.GetCx(), 103);
  EXPECT_TRUE(anim.IsIn(101, 60, 1, 1));
  EXPECT_FALSE(anim.IsIn(100, 60, 0, 0));
  int r = -1, g = -1, b = -1, a = -1;
  ASSERT_TRUE(anim.GetRGBA(102, 61, &r, &g, &b, &a));
  // The red channel carries the picture's number, so 4 proves that p4 is the picture shown.
  EXPECT_EQ(r, 4);  // picture p4
  EXPECT_EQ(a, 255);
}

// With no frames, every query falls back: the raw position, a width of 0, empty names and null
// views.
TEST_F(AnimationTest, AnEmptyAnimationAnswersSafely) {
  RecordingAnimation anim;
  anim.SetPos(10, 20);
  EXPECT_EQ(anim.GetFrame(), nullptr);
  EXPECT_EQ(anim.GetView().Surface, nullptr);
  EXPECT_EQ(anim.GetPx(), 10);
  EXPECT_EQ(anim.GetW(), 0);
  EXPECT_FALSE(anim.IsIn(10, 20, 0, 0));
  EXPECT_STREQ(anim.FrameName(), "");
  EXPECT_STREQ(anim.ActionName(), "");
  EXPECT_EQ(anim.FrameCount(), 0);
  // r keeps 7 because a failed GetRGBA leaves its outputs untouched; the other outputs are null.
  int r = 7;
  EXPECT_FALSE(anim.GetRGBA(10, 20, &r, nullptr, nullptr, nullptr));
  EXPECT_EQ(r, 7);
  anim.SetFrame(3);
  anim.Play(0);
  anim.Update();
  anim.PutRGBA(10, 20, 1, 2, 3, 4);
  anim.Paint(1, 2, 3, 4, 0);
  anim.Draw();
  // Play and Update still notify start and end, but with no frame there is no "set" and no
  // "finish".
  EXPECT_EQ(anim.Take(), "start end");
}

// Action 1, frame 0 is the third frame, picture p3, which is why the copy's red value is 3.
TEST_F(AnimationTest, ACopySharesPixelsAndOutlivesItsSource) {
  auto src = std::make_unique<Animation>();
  LoadDescription(*src, Description({2, 3}, 4), Source);
  src->SetPos(30, 40);
  src->SetZ(5);
  src->SetFrame(1, 2);
  src->Hide();
  const std::string text = src->DescriptionText();
  Animation copy(src.get());
  EXPECT_EQ(copy.GetRawX(), 30);
  EXPECT_EQ(copy.GetZ(), 5);
  EXPECT_EQ(copy.Delay, 4);
  EXPECT_FALSE(copy.IsVisible());
  EXPECT_EQ(copy.ActionIndex(), 1);
  EXPECT_EQ(copy.FrameNr(), 0);  // the copied actions start at their first frame
  EXPECT_EQ(copy.FrameCount(1), 3);
  EXPECT_EQ(copy.GetView().Surface, src->ActionAt(1)->FrameAt(0)->GetView().Surface);
  SDL_Surface* shared = copy.GetView().Surface;
  // The count is read before the source goes, so the drop of exactly two shows the copy holds its
  // own references.
  const int refs = shared->refcount;
  src.reset();
  EXPECT_EQ(shared->refcount, refs - 2);  // the source's image list and frame let go
  copy.Show();
  int r = 0;
  ASSERT_TRUE(copy.GetRGBA(copy.GetPx(), copy.GetPy(), &r, nullptr, nullptr, nullptr));
  EXPECT_EQ(r, 3);
  EXPECT_EQ(copy.DescriptionText(), text);  // it saves like its source
}

// Loading again resets position and depth to 0. Copying from itself, or from an Image that is not
// an animation, leaves the single action in place.
TEST_F(AnimationTest, CopyOfACopyAndLoadResetPositionAndDepth) {
  Animation a;
  LoadDescription(a, Description({2}, 1), Source);
  a.SetPos(7, 8);
  a.SetZ(3);
  LoadDescription(a, Description({1}, 1), Source);
  EXPECT_EQ(a.GetRawX(), 0);
  EXPECT_EQ(a.GetRawY(), 0);
  EXPECT_EQ(a.GetZ(), 0);
  a.Copy(&a);  // itself: nothing
  EXPECT_EQ(a.NofActions(), 1);
  Image plain;
  a.Copy(&plain);  // not an animation: nothing
  EXPECT_EQ(a.NofActions(), 1);
}

// A walker that counts its calls and can stop the animation.
class CountingWalker : public ScriptObject, public AnimationWalker {
 public:
  // The null is passed as the ScriptObject's argument; the walker is later retired like any script
  // object.
  CountingWalker() : ScriptObject(nullptr) {}
  // Counts every ended frame and, once Steps reaches StopAt, stops the animation silently from
  // inside the step.
  void WalkStep() override {
    ++Steps;
    if (Anim && Steps == StopAt) Anim->Stop(StopNotice::kSilent);
  }
  // Called where the action would otherwise finish, so counting it shows the walker chose to keep
  // going.
  void LoopWalkAction() override { ++Loops; }
  int Steps = 0, Loops = 0, StopAt = -1;
  Animation* Anim = nullptr;
};

// Delay 2 with two frames: frames end on updates 2, 4 and 6, giving three WalkStep calls. The one
// "set 0:1" comes from the first end. The last frame ends twice and each time calls LoopWalkAction
// instead of finishing.
TEST_F(AnimationTest, AWalkerStepsEachFrameAndDecidesTheEnd) {
  RecordingAnimation anim;
  LoadDescription(anim, Description({2}, 2), Source);
  auto* walker = new CountingWalker;
  anim.SetWalker(walker);
  anim.Play(0);
  anim.Take();
  for (int i = 0; i < 6; ++i) anim.Update();
  EXPECT_EQ(walker->Steps, 3);
  EXPECT_EQ(walker->Loops, 2);  // the end of the action is the walker's choice
  EXPECT_EQ(anim.Take(), "end set 0:1 end end");
  EXPECT_TRUE(anim.IsPlaying());
  walker->Anim = &anim;
  // Update 7 ends no frame; update 8 ends one, the fourth step stops the animation, and no set or
  // finish follows the "end".
  walker->StopAt = 4;
  anim.Update();
  anim.Update();
  EXPECT_EQ(anim.Take(), "end");  // stopped by the walker: the frame ends, nothing follows
  // A deleted walker is forgotten.
  RetireObject(walker);
  // Retiring the walker clears the animation's link, so the replay below runs without it and
  // finishes normally.
  EXPECT_EQ(anim.GetWalker(), nullptr);
  anim.Play(0);
  anim.Update();
  anim.Update();
  anim.Update();
  anim.Update();
  EXPECT_EQ(anim.Take(), "set 0:0 start end set 0:1 end finish");
}

TEST_F(AnimationTest, AHandlerMayDeleteTheAnimationDuringAStep) {
  auto* anim = new RecordingAnimation;
  LoadDescription(*anim, Description({3}, 1), Source);
  gScene->AddImage(anim);
  // A static pointer is used because the handler is a captureless lambda, stored as a plain
  // function pointer.
  static std::vector<std::string>* seen;
  std::vector<std::string> log;
  seen = &log;
  // The log is copied before RetireObject, since the animation is not read again after it is
  // retired.
  anim->OnEnd = [](RecordingAnimation* self) {
    *seen = self->Log;
    RetireObject(self);
  };
  anim->Play(0);
  // One Redraw updates the animation once; with delay 1 that ends frame 0, whose handler retires
  // it mid-walk, leaving the scene with no images.
  gScene->Redraw();  // the scene's walk updates it; the handler ends it
  EXPECT_EQ(gScene->ImageCount(), 0);
  EXPECT_EQ(log, (std::vector<std::string>{"set 0:0", "start", "end"}));
}

// Delay 3 with a two-frame loop: the first Redraw presents the newly shown animation, and frames
// change on the third and sixth updates, at redraws 2 and 5.
TEST_F(AnimationTest, AFrameInWhichNothingMovedPresentsNothing) {
  auto anim = std::make_unique<Animation>();
  LoadDescription(*anim, Description({2}, 3, "<loop> act0"), Source);
  gScene->AddImage(anim.get());
  anim->Play(0);
  gCursor->Hide();
  std::vector<int> presents;
  for (int frame = 0; frame < 7; ++frame) {
    Presented().clear();
    gScene->Redraw();
    presents.push_back(static_cast<int>(Presented().size()));
  }
  // Drawn once at the start, then only when the frame changes (every third update).
  EXPECT_EQ(presents, (std::vector<int>{1, 0, 1, 0, 0, 1, 0}));
  // Removed from the scene before the unique_ptr frees it, so the scene keeps no pointer to a
  // freed animation.
  gScene->RemoveImage(anim.get());
}

// A loop of one frame keeps showing the same pixels, so after the first Redraw no later one
// presents anything.
TEST_F(AnimationTest, ALoopOfOneFramePresentsNothing) {
  auto anim = std::make_unique<Animation>();
  LoadDescription(*anim, Description({1}, 1, "<loop> act0"), Source);
  gScene->AddImage(anim.get());
  anim->Play(0);
  gScene->Redraw();
  Presented().clear();
  for (int frame = 0; frame < 5; ++frame) gScene->Redraw();
  EXPECT_TRUE(Presented().empty());
  gScene->RemoveImage(anim.get());
}

// ---- the action on its own ----------------------------------------------------------------

TEST_F(AnimationTest, AnActionStepsItselfWithoutLooping) {
  struct Case {
    int Delay;
    std::vector<int> Frames;  // after each update
    bool Playing;
  };
  // Unlike the animation, an action with delay 0 never moves and keeps playing. With delay 2 it
  // moves on every second update. With delay 1 it reaches the last frame on the second update and
  // stays there.
  const Case cases[] = {
      {2, {0, 1, 1, 2, 2, 2, 2}, false},
      {0, {0, 0, 0}, true},
      {1, {1, 2, 2}, false},
  };
  // Three distinct 2x2 views, each filled with a different colour value.
  SurfaceView a = MakeView(2, 2, true, 1), b = MakeView(2, 2, true, 2), c = MakeView(2, 2, true, 3);
  for (const auto& k : cases) {
    AnimationAction action;
    for (SurfaceView* v : {&a, &b, &c}) action.AddFrame(v);
    action.SetDelay(k.Delay);
    action.Start();
    std::vector<int> seen;
    for (size_t i = 0; i < k.Frames.size(); ++i) {
      action.Update();
      seen.push_back(action.FrameNr());
    }
    EXPECT_EQ(seen, k.Frames) << "delay " << k.Delay;
    EXPECT_EQ(action.Playing, k.Playing);
  }
}

TEST_F(AnimationTest, ActionCopyAndSounds) {
  SurfaceView a = MakeView(2, 2, true, 1);
  AnimationAction src;
  // Each frame gets image number i, name "f<i>" and offset (i, -i), which the copy must reproduce.
  for (int i = 0; i < 3; ++i) src.AddFrame(&a, i, ("f" + std::to_string(i)).c_str(), i, -i);
  src.SetSound(2, "step");
  src.SetSound(1, "x");
  // Sounds for frames 3 and -1 lie outside the three frames; the checks below read sounds only for
  // frames 0 to 2.
  src.SetSound(1, "");  // an empty name changes nothing
  src.SetSound(3, "out");
  src.SetSound(-1, "out");
  AnimationAction copy;
  copy.Copy(&src);
  ASSERT_EQ(copy.FrameCount(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_STREQ(copy.NameOfFrame(i), ("f" + std::to_string(i)).c_str());
    EXPECT_EQ(copy.FrameAt(i)->ImageNr, i);
    EXPECT_EQ(copy.FrameAt(i)->GetPx(), i);
    EXPECT_EQ(copy.FrameAt(i)->GetPy(), -i);
    EXPECT_EQ(copy.FrameAt(i)->GetView().Surface, a.Surface);
  }
  EXPECT_STREQ(copy.SoundOf(2), "step");
  // Different pointers show the copy holds its own copy of the sound text rather than the
  // source's.
  EXPECT_NE(copy.SoundOf(2), src.SoundOf(2));  // its own text
  EXPECT_STREQ(copy.SoundOf(1), "x");
  EXPECT_EQ(copy.SoundOf(0), nullptr);
  EXPECT_EQ(copy.FrameIndex("f2"), 2);
  EXPECT_EQ(copy.FrameIndex("none"), -1);
  EXPECT_EQ(copy.NameOfFrame(3), nullptr);
  // The frame number is stored unchecked, yet GetFrame falls back to frame 0.
  copy.SetFrameNr(17);  // unchecked; reads stay safe
  EXPECT_EQ(copy.GetFrame(), copy.FrameAt(0));
  AnimationAction empty;
  EXPECT_EQ(empty.GetFrame(), nullptr);
  EXPECT_STREQ(empty.FrameName(), "");
  // Stopping an empty action keeps frame number 0 and touches no frame.
  empty.Stop(StopNotice::kSilent);
  EXPECT_EQ(empty.FrameNr(), 0);
}

// The image draws through views that alias the shown frame's pixels. Whatever clears or replaces
// the frames, those views must follow at once: a stale one would draw freed pixels (the address
// sanitiser reports it at the Draw) or the frames of the description that went before.
TEST_F(AnimationTest, ClearingOrReplacingTheFramesLeavesNothingDrawingTheOldPixels) {
  // Both descriptions are registered before any case, so each LoadFrom finds its text in the
  // source.
  Source.Texts["anims/good.pyz"] = Description({2}, 1);
  Source.Texts["anims/other.pyz"] = Description({1, 1}, 1);
  struct Case {
    const char* What;
    void (*Change)(Animation& a, MemorySource& source);
    bool Empty;  // the animation shows nothing afterwards
  };
  const Case cases[] = {
      {"a missing description", [](Animation& a, MemorySource& s) { a.LoadFrom("gone.pyz", s); },
       true},
      {"another description",
       [](Animation& a, MemorySource& s) { a.LoadFrom("anims/other.pyz", s); }, false},
      {"clear", [](Animation& a, MemorySource&) { a.Clear(); }, true},
      {"a copy of an empty animation",
       [](Animation& a, MemorySource&) {
         Animation empty;
         a.Copy(&empty);
       },
       true},
      {"a missing packed frame file",
       [](Animation& a, MemorySource&) { a.LoadImageFile("no/such/frames"); }, true},
  };
  for (const Case& c : cases) {
    // Each case runs twice, once with a zooming filter linked, since the filter's output is
    // another view built from the frame.
    for (const bool filtered : {false, true}) {
      SCOPED_TRACE(std::string(c.What) + (filtered ? ", through a filter" : ""));
      Animation anim;
      ASSERT_EQ(anim.LoadFrom("anims/good.pyz", Source), LoadResult::Loaded);
      anim.Play(0);
      Filter filter;
      if (filtered) {
        filter.Link(&anim);
        filter.SetZoom(2, 2);
      }
      // Drawing first makes the image's views alias the frames that the change below clears or
      // replaces.
      anim.Draw();
      c.Change(anim, Source);
      Image* frame = anim.GetFrame();
      EXPECT_EQ(frame == nullptr, c.Empty);
      SDL_Surface* shown = frame ? frame->GetView().Surface : nullptr;
      if (filtered) {
        // The filter's output is made from the frame shown now, or is gone with it.
        EXPECT_EQ(filter.GetView().Surface == nullptr, c.Empty);
        if (shown) {
          // The zoom of 2 doubles the width of the frame now shown, which shows the filter was
          // rebuilt from it.
          EXPECT_EQ(filter.GetView().W, 2 * shown->w);
        }
      } else {
        EXPECT_EQ(anim.GetVisibleView().Surface, shown);
        EXPECT_EQ(anim.IsOnScreen(), shown ? 1 : 0);
      }
      // Drawing again after the change is where a view still aliasing freed pixels would be
      // reported.
      anim.Draw();
    }
  }
}

// Positions wrap as script ints do: an offset of INT_MAX, or a position near INT_MIN moved by
// a negative offset, is a defined place (and no overflow for the sanitiser to stop at).
TEST_F(AnimationTest, PositionsAtTheEndsOfTheIntRangeWrap) {
  constexpr int kMax = std::numeric_limits<int>::max(), kMin = std::numeric_limits<int>::min();
  const std::string text =
      "<files> 2 p1 p2\n<action> far\n\t<f> 0 a 2147483647 -2147483648\n"
      "\t<f> 1 b -1 2147483647\n";
  Animation anim;
  ASSERT_EQ(LoadDescription(anim, text, Source), LoadResult::Loaded);
  // With offset (INT_MAX, INT_MIN), Px wraps from 5 + INT_MAX to INT_MIN + 4, and Py from INT_MIN
  // + INT_MIN to 0. Ex adds the width of 4 to give INT_MIN + 8.
  anim.SetPos(5, kMin);
  EXPECT_EQ(anim.GetOffsetX(), kMax);
  EXPECT_EQ(anim.GetPx(), kMin + 4);  // 5 + INT_MAX
  EXPECT_EQ(anim.GetPy(), 0);         // INT_MIN + INT_MIN
  EXPECT_EQ(anim.GetEx(), kMin + 8);
  anim.SetFrame(1);
  EXPECT_EQ(anim.GetPx(), 4);
  EXPECT_EQ(anim.GetPy(), -1);  // INT_MIN + INT_MAX
  // Frame 1 has offset (-1, INT_MAX): Px is INT_MIN - 1, which wraps to INT_MAX, and Py is INT_MAX
  // + INT_MAX, which wraps to -2.
  anim.SetPos(kMin, kMax);
  EXPECT_EQ(anim.GetPx(), kMax);  // INT_MIN - 1
  EXPECT_EQ(anim.GetPy(), -2);
  anim.Play(0);
  for (int i = 0; i < 3; ++i) anim.Update();
  anim.Draw();
  // After the updates and Draw at these far positions, nothing counts as on screen.
  EXPECT_EQ(anim.IsOnScreen(), 0);
}

// A filter whose turned frame would be too large says so once, not at every frame the playing
// animation shows; nothing else on the per-frame path speaks either.
TEST_F(AnimationTest, AFilterTooLargeForItsFramesIsToldOnceWhileTheAnimationPlays) {
  RecordingAnimation anim;
  LoadDescription(anim, Description({3}, 1, "<loop> act0"), Source);
  Filter filter;
  filter.SetName("big");
  filter.Link(&anim);
  // Capture begins before SetZoom, so a warning raised while zooming is also collected.
  CaptureWarnings();
  // A 4-pixel side times 5000 gives 20000, beyond the 16383 limit named in the warning.
  filter.SetZoom(5000, 5000);  // 4 x 4 frames become 20000 x 20000
  anim.Play(0);
  // Ninety updates of a three-frame loop with delay 1 show a new frame on each update, which would
  // repeat any per-frame warning.
  for (int i = 0; i < 90; ++i) {
    anim.Update();
    anim.Draw();
  }
  // Exactly one line is expected, with the filter's name in it.
  EXPECT_EQ(CapturedWarnings(),
            "filter big: the turned image would exceed 16383x16383 pixels; nothing is drawn\n");
  EXPECT_EQ(filter.GetView().Surface, nullptr);
}

}  // namespace
