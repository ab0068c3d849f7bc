// Buttons: the state images and events through sequences of mouse moves, presses and releases,
// the disabled, hidden and paused states, rectangles and offsets, and buttons whose images die.
#include "scene/button.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scene/scene_fixture.h"

using namespace adv;
using namespace testscene;

namespace {

class LogButton : public Button {
 public:
  std::string Log;
  void OnMoveOn() override { Log += "on "; }
  void OnMoveOff() override { Log += "off "; }
  void OnClick() override { Log += "click "; }
  void OnRel() override { Log += "rel "; }
};

// One step: an action and what it should leave.
struct Step {
  const char* Action;  // "move x y", "down x y", "up x y", "disable", "enable", "hide", "show"
  int X, Y;
  bool Taken;           // what the handler returned (moves: the mouse is over the button)
  const char* Visible;  // normal, hover, pressed: '1' shown, '0' hidden
  const char* Log;      // events so far
};

class ButtonTest : public SceneTest {
 protected:
  void Run(LogButton& b, Image* n, Image* h, Image* p, const std::vector<Step>& steps) {
    for (size_t i = 0; i < steps.size(); ++i) {
      const Step& s = steps[i];
      SCOPED_TRACE("step " + std::to_string(i) + ": " + s.Action);
      const std::string a = s.Action;
      bool taken = false;
      if (a == "move")
        taken = b.MouseMove(s.X, s.Y);
      else if (a == "down")
        taken = b.MouseDown(s.X, s.Y);
      else if (a == "up")
        taken = b.MouseUp(s.X, s.Y);
      else if (a == "disable")
        b.Disable();
      else if (a == "enable")
        b.Reset();
      else if (a == "hide")
        b.HideButton();
      else if (a == "show")
        b.ShowButton();
      EXPECT_EQ(taken, s.Taken);
      std::string vis;
      for (Image* image : {n, h, p}) vis += image && image->IsVisible() ? '1' : '0';
      EXPECT_EQ(vis, s.Visible);
      EXPECT_EQ(b.Log, s.Log);
    }
  }
};

TEST_F(ButtonTest, ThreeImagesFollowTheMouse) {
  auto n = Solid(10, 10, Argb(255, 1, 0, 0), 10, 10);
  auto h = Solid(10, 10, Argb(255, 0, 1, 0), 10, 10);
  auto p = Solid(10, 10, Argb(255, 0, 0, 1), 10, 10);
  LogButton b;
  b.SetImages(n.get(), h.get(), p.get());
  Run(b, n.get(), h.get(), p.get(),
      {
          {"move", 5, 5, false, "100", ""},
          {"down", 15, 15, false, "100", ""},  // not hovered: the hover image is hidden
          {"move", 15, 15, true, "010", "on "},
          {"move", 16, 16, true, "010", "on "},
          {"down", 15, 15, true, "001", "on click "},
          {"up", 15, 15, true, "010", "on click rel "},
          {"down", 15, 15, true, "001", "on click rel click "},
          {"move", 15, 15, true, "010", "on click rel click "},  // a move ends the pressed look
          {"move", 50, 50, false, "100", "on click rel click off "},
          {"disable", 0, 0, false, "000", "on click rel click off "},
          {"move", 15, 15, false, "000", "on click rel click off "},
          {"enable", 0, 0, false, "100", "on click rel click off "},
          {"hide", 0, 0, false, "100", "on click rel click off "},
          {"move", 15, 15, true, "000", "on click rel click off on "},
          {"move", 50, 50, false, "000", "on click rel click off on off "},
          {"show", 0, 0, false, "100", "on click rel click off on off "},
      });
}

TEST_F(ButtonTest, OneImageStaysShownAndOnlyFiresEvents) {
  auto n = Solid(10, 10, Argb(255, 1, 0, 0), 10, 10);
  LogButton b;
  b.SetImages(n.get(), nullptr, nullptr);
  Run(b, n.get(), nullptr, nullptr,
      {
          {"move", 12, 12, true, "100", "on "},
          {"down", 12, 12, true, "100", "on click "},
          {"up", 12, 12, true, "100", "on click rel "},
          {"move", 40, 40, false, "100", "on click rel off "},
          // A shared image is the hover image too, so hiding the button hides it at once and
          // the mouse no longer finds it.
          {"hide", 0, 0, false, "000", "on click rel off "},
          {"move", 12, 12, false, "000", "on click rel off "},
          {"show", 0, 0, false, "100", "on click rel off "},
      });
}

TEST_F(ButtonTest, FreshPausedAndRectangleButtons) {
  LogButton fresh;
  EXPECT_EQ(fresh.IsDisabled(), 1);
  EXPECT_FALSE(fresh.MouseMove(0, 0));
  EXPECT_FALSE(fresh.MouseDown(0, 0));

  LogButton rect;
  rect.SetRect(10, 20, 30, 40);
  EXPECT_EQ(rect.IsDisabled(), 0);
  EXPECT_TRUE(rect.MouseDown(10, 20));  // a rectangle reacts anywhere inside, without hovering
  EXPECT_TRUE(rect.MouseDown(29, 39));
  EXPECT_FALSE(rect.MouseDown(30, 39));
  rect.CursorOffsetX = 5;
  rect.CursorOffsetY = 5;
  EXPECT_TRUE(rect.MouseDown(24, 34));  // taken as (29, 39)
  EXPECT_FALSE(rect.MouseDown(25, 34));
  rect.Pause();
  EXPECT_FALSE(rect.MouseDown(15, 25));
  rect.Resume();
  rect.CursorOffsetX = rect.CursorOffsetY = 0;
  rect.SetPos(100, 100);
  EXPECT_TRUE(rect.MouseUp(110, 110));
  EXPECT_FALSE(rect.MouseUp(15, 25));
  EXPECT_EQ(rect.Log, "click click click rel ");

  // Placing moves every image; missing ones are skipped.
  auto n = Solid(4, 4, Argb(255, 1, 0, 0), 0, 0);
  LogButton one;
  one.SetImages(n.get(), nullptr, nullptr);
  one.SetPos(7, 8);
  EXPECT_EQ(n->GetPx(), 7);
  EXPECT_EQ(n->GetPy(), 8);
  LogButton none;
  none.SetPos(1, 1);
}

TEST_F(ButtonTest, DeletedImagesLeaveTheButtonInert) {
  auto* n = new Image();
  SurfaceView v = MakeView(10, 10, true, Argb(255, 1, 1, 1));
  n->SetSurface(&v);
  auto h = Solid(10, 10, Argb(255, 2, 2, 2), 0, 0);
  LogButton b;
  b.SetImages(n, h.get(), nullptr);
  EXPECT_TRUE(b.MouseMove(5, 5));
  RetireObject(n);  // the normal image goes while hovered
  EXPECT_FALSE(b.MouseMove(6, 6));
  b.Disable();
  b.Reset();
  b.SetPos(3, 3);
  h.reset();  // and the hover image too
  EXPECT_FALSE(b.MouseDown(5, 5));
  EXPECT_FALSE(b.MouseUp(5, 5));
  EXPECT_FALSE(b.MouseMove(5, 5));
}

}  // namespace
