/*
 * Checks Signal's defaults and state. A new signal has no surface, counts every pixel of the
 * screen as inside and calls nothing on start or finish. Its start and finish callbacks receive
 * the owner and the signal's own address. Depth and pause are stored as set, and SetRect replaces
 * the shared pixels with a bare rectangle.
 */
#include "scene/signal.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/video_fixture.h"

using namespace adv;

namespace {

class SignalTest : public testvideo::VideoTest {};

// Every call to Record appends its (owner, user) pair here; the list is shared by all tests, so a
// test clears it before use.
std::vector<std::pair<void*, void*>> Calls;
void Record(void* owner, void* user) {
  Calls.push_back({owner, user});
}

TEST_F(SignalTest, NewSignalCoversTheScreenAndFiresNothing) {
  Signal s;
  s.OnStart();
  s.OnFinish();
  EXPECT_EQ(s.View.Surface, nullptr);
  EXPECT_TRUE(s.IsInside(0, 0));
  EXPECT_TRUE(s.IsInside(testvideo::kScreenW - 1, testvideo::kScreenH - 1));
  EXPECT_FALSE(s.IsInside(testvideo::kScreenW, 0));
  EXPECT_FALSE(s.IsInside(-1, 0));
}

TEST_F(SignalTest, CallbacksTellObjectsApartByUserData) {
  Signal a, b;
  int owner = 0;
  Calls.clear();
  for (Signal* s : {&a, &b}) {
    s->SetOwner(&owner);
    s->SetStartCallback(Record);
    s->SetFinishCallback(Record);
  }
  a.OnStart();
  b.OnFinish();
  ASSERT_EQ(Calls.size(), 2u);
  // The user data is the signal's own address, which tells two signals with the same owner apart.
  EXPECT_EQ(Calls[0], (std::pair<void*, void*>{&owner, &a}));
  EXPECT_EQ(Calls[1], (std::pair<void*, void*>{&owner, &b}));
}

TEST_F(SignalTest, DepthAndPause) {
  Signal s;
  s.SetZ(-7);
  EXPECT_EQ(s.GetZ(), -7);
  s.Pause();
  s.Pause();
  // Two pauses read back as 1, and a single resume clears it, so pausing is a flag, not a count.
  EXPECT_EQ(s.IsPaused(), 1);
  s.Resume();
  EXPECT_EQ(s.IsPaused(), 0);
}

TEST_F(SignalTest, SetRectTakesTheRectangleAndDropsItsReference) {
  Signal s;
  SurfaceView pixels = testvideo::MakeView(2, 2, true, 0);
  SharedCopy(pixels, &s.View);
  // The shared copy raises the surface's count from 1 to 2; SetRect must give back that reference.
  ASSERT_EQ(pixels.Surface->refcount, 2);
  SurfaceView rect;
  rect.X = 5;
  rect.Y = 6;
  rect.W = 7;
  rect.H = 8;
  s.SetRect(rect);
  EXPECT_EQ(s.View.Surface, nullptr);
  EXPECT_EQ(pixels.Surface->refcount, 1);
  // The rectangle at 5,6 of 7 by 8 covers x 5..11 and y 6..13, so 11,13 is the last pixel inside
  // and 12,13 the first outside.
  EXPECT_TRUE(s.IsInside(11, 13));
  EXPECT_FALSE(s.IsInside(12, 13));
}

}  // namespace
