/*
 * Checks the scene registry and the software cursor. Images are kept sorted by depth, then by
 * creation id. A redraw updates and draws them, and presents the whole screen only when a redraw
 * was requested. The tests also cover hit tests, timers, sound finish callbacks, buttons, and a
 * cursor that saves and restores the pixels under it. Each test works on the fresh global scene
 * from SceneTest. The tests own their objects and register them by pointer, and handlers run
 * during a walk may add, delete, retire or reorder entries while the walk goes on.
 */
#include "scene/scene.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/media_fixture.h"
#include "scene/button.h"
#include "scene/canvas.h"
#include "scene/scene_fixture.h"
#include "scene/sound.h"
#include "scene/timer.h"
#include "support/temp_dir.h"
#include "support/warning_capture.h"

using namespace adv;

using namespace testscene;

namespace {

class RegistryTest : public SceneTest {};

// An image that runs a handler on every update, as animations and script events do.
class Scripted : public Image {
 public:
  using Image::Image;
  // Runs inside the scene's update walk, so a test can change the image list while that walk is
  // under way.
  std::function<void(Scripted*)> OnUpdate;
  int Updates = 0;
  int Draws = 0;
  // Counts before calling the handler, so an update that deletes or reorders images is still
  // counted.
  void Update() override {
    ++Updates;
    if (OnUpdate) OnUpdate(this);
  }
  // Counts each draw and then draws as a plain image would, which lets tests tell updates apart
  // from draws.
  void Draw() override {
    ++Draws;
    Image::Draw();
  }
};

TEST_F(RegistryTest, EqualDepthsDrawInCreationOrder) {
  // Both images sit at the same place and depth; the second is registered first.
  auto first = Solid(4, 4, Argb(255, 1, 0, 0), 10, 10);
  auto second = Solid(4, 4, Argb(255, 2, 0, 0), 10, 10);
  gScene->AddImage(second.get());
  gScene->AddImage(first.get());
  // The first-created image is at index 0 though it was added last: equal depths order by
  // creation, not by when they were added.
  ASSERT_EQ(gScene->Images[0], first.get());
  gScene->Redraw();
  // The later-created image is drawn over the earlier one, so the pixel shows its red value of 2.
  EXPECT_EQ(ScreenAt(10, 10) & 0xFFFFFF, 0x020000u);
  // SetZ only raises the resort flag; the next Redraw sorts the list, moving the image to depth 1
  // above the other.
  first->SetZ(1);
  EXPECT_EQ(gResortRequested, 1);
  gScene->Redraw();
  EXPECT_EQ(gScene->Images[1], first.get());
  EXPECT_EQ(ScreenAt(10, 10) & 0xFFFFFF, 0x010000u);
  // AddImage refuses an image already in the list and refuses null.
  EXPECT_FALSE(gScene->AddImage(first.get()));
  EXPECT_FALSE(gScene->AddImage(nullptr));
}

TEST_F(RegistryTest, SortOrdersByDepthThenCreation) {
  std::vector<std::unique_ptr<Image>> images;
  // Repeated depths make the tie rule between equal depths do most of the work.
  const int depths[] = {3, -1, 3, 0, 7, -1, 0, 3};
  for (int z : depths) {
    images.push_back(Solid(1, 1, 0));
    gScene->AddImage(images.back().get());
    // Setting Z directly raises no resort flag, so Sort is called by hand below.
    images.back()->Z = z;  // changed behind the list's back
  }
  gScene->Sort();
  for (int i = 1; i < gScene->ImageCount(); ++i) {
    Image* a = gScene->Images[i - 1];
    Image* b = gScene->Images[i];
    // Invariant after sorting: depth ascends, and within one depth the creation id ascends.
    EXPECT_TRUE(a->Z < b->Z || (a->Z == b->Z && a->Id < b->Id));
  }
}

TEST_F(RegistryTest, RedrawPresentsTheWholeScreenOnlyWhenAsked) {
  auto img = std::make_unique<Scripted>();
  gScene->AddImage(img.get());
  gScene->Redraw();
  // The first redraw presents the whole screen, recorded as the rectangle 0,0,0,0, and clears the
  // request.
  EXPECT_EQ(Presented(), (std::vector<Rect>{{0, 0, 0, 0}}));
  EXPECT_EQ(gRedrawRequested, 0);
  Presented().clear();
  // With no request, the redraw presents nothing and draws nothing, but still updates: two
  // updates, one draw.
  gScene->Redraw();
  EXPECT_TRUE(Presented().empty());
  EXPECT_EQ(img->Updates, 2);
  EXPECT_EQ(img->Draws, 1);
  // With gUpdateOnRedraw at 0 a requested redraw draws without updating; it is set back to 1 for
  // the later steps.
  gUpdateOnRedraw = 0;
  RequestRedraw();
  gScene->Redraw();
  gUpdateOnRedraw = 1;
  EXPECT_EQ(img->Updates, 2);
  EXPECT_EQ(img->Draws, 2);
}

TEST_F(RegistryTest, EmptySceneDoesNothingAtAll) {
  // Even with the mouse moved and a redraw requested, an empty scene presents nothing and leaves
  // the request set.
  gMouseMoved = 1;
  gMouseX = 30;
  RequestRedraw();
  gScene->Redraw();
  EXPECT_TRUE(Presented().empty());
  EXPECT_EQ(gRedrawRequested, 1);
  gMouseMoved = 0;
}

TEST_F(RegistryTest, UpdatesMayReorderTheList) {
  auto a = std::make_unique<Scripted>();
  auto b = Solid(2, 2, Argb(255, 9, 0, 0));
  gScene->AddImage(a.get());
  gScene->AddImage(b.get());
  // A depth change made inside the walk is sorted in before Redraw returns, so no resort stays
  // pending.
  a->OnUpdate = [](Scripted* self) { self->SetZ(10); };
  gScene->Redraw();
  EXPECT_EQ(gScene->Images.back(), a.get());
  EXPECT_EQ(gResortRequested, 0);
}

TEST_F(RegistryTest, HandlersMayAddAndDeleteImagesDuringTheWalk) {
  auto killer = std::make_unique<Scripted>();
  auto* victim = new Scripted();
  std::unique_ptr<Image> added;
  gScene->AddImage(killer.get());
  gScene->AddImage(victim);
  killer->OnUpdate = [&](Scripted*) {
    if (!added) {
      // Deleting the victim mid-walk takes it out of the list, so the walk must not reach it
      // afterwards.
      delete victim;  // plain deletion: the destructor leaves the list
      added = Solid(2, 2, Argb(255, 1, 1, 1));
      // An image added during the walk joins the list; the handler runs only once because of the
      // added check.
      gScene->AddImage(added.get());
    }
  };
  gScene->Redraw();
  EXPECT_EQ(gScene->ImageCount(), 2);
  EXPECT_TRUE(gScene->HasImage(added.get()));
  // A retired image is gone from the list at once, though its memory waits for the scope.
  auto* retired = new Scripted();
  gScene->AddImage(retired);
  killer->OnUpdate = [&](Scripted*) { RetireObject(retired); };
  {
    LifetimeScope scope;
    RequestRedraw();
    gScene->Redraw();
    // Retired before its turn in the walk, the image is neither updated nor drawn.
    EXPECT_EQ(retired->Updates, 0);
    EXPECT_EQ(retired->Draws, 0);
  }
  EXPECT_EQ(gScene->ImageCount(), 2);
}

TEST_F(RegistryTest, FindTopAt) {
  auto low = Solid(100, 100, Argb(255, 0, 0, 0), 0, 0);
  auto mid = Solid(10, 10, Argb(255, 0, 0, 0), 5, 5);
  auto top = Solid(10, 10, Argb(0, 0, 0, 0), 5, 5);  // transparent
  low->SetZ(0);
  mid->SetZ(5);
  top->SetZ(9);
  // Added out of depth order; FindTopAt still searches by depth.
  for (Image* i : {top.get(), low.get(), mid.get()}) gScene->AddImage(i);
  // Each case gives a point, whether only opaque pixels count, and a depth range. The transparent
  // top image wins only when opacity is not asked for, or a range below 9 leaves mid on top.
  // Points over nothing fall back to the lowest image inside the range.
  struct Case {
    int X, Y, Opaque, ZMin, ZMax;
    Image* Expected;
  } cases[] = {
      {6, 6, 0, 0, 100, top.get()},     {6, 6, 1, 0, 100, mid.get()}, {6, 6, 0, 0, 8, mid.get()},
      {50, 50, 0, 0, 100, low.get()},    // empty space: the lowest image
      {500, 500, 0, 0, 100, low.get()},  // the fallback is not itself hit-tested
      {50, 50, 0, 1, 100, nullptr},      // ... but must be in the range
      {6, 6, 0, 1, 4, nullptr},
  };
  for (const Case& c : cases)
    EXPECT_EQ(gScene->FindTopAt(c.X, c.Y, 1, c.Opaque, c.ZMin, c.ZMax), c.Expected)
        << c.X << "," << c.Y << " z " << c.ZMin << ".." << c.ZMax;
  // A scene with no images finds nothing.
  Scene empty;
  EXPECT_EQ(empty.FindTopAt(0, 0, 0, 0, -100, 100), nullptr);
}

class CountingTimer : public Timer {
 public:
  int Updates = 0;
  std::function<void()> Handler;
  void Update() override {
    ++Updates;
    if (Handler) Handler();
  }
};

TEST_F(RegistryTest, TimersTickInOrderAndMayRemoveEachOther) {
  auto a = std::make_unique<CountingTimer>();
  auto b = std::make_unique<CountingTimer>();
  auto c = std::make_unique<CountingTimer>();
  for (auto* t : {a.get(), b.get(), c.get()}) gScene->AddTimer(t);
  // Adding a timer a second time is ignored, so there are still three.
  gScene->AddTimer(a.get());
  EXPECT_EQ(gScene->TimerCount(), 3);
  // a's handler destroys b during the tick; b leaves the list, and c still ticks exactly once.
  a->Handler = [&] { b.reset(); };
  gScene->TickTimers();
  EXPECT_EQ(a->Updates, 1);
  EXPECT_EQ(c->Updates, 1);
  EXPECT_EQ(gScene->TimerCount(), 2);
}

TEST_F(RegistryTest, SoundFinishesAreDeliveredOnceAndWaitWhilePaused) {
  Sound s;
  int finishes = 0;
  s.UserData = &finishes;
  s.SetFinishCallback([](void*, void* user) { ++*static_cast<int*>(user); });
  gScene->AddSound(&s);
  gScene->UpdateSounds();
  EXPECT_EQ(finishes, 0);
  // A finish marked while paused is held back until Resume. It is delivered once, the flag goes
  // back to 0, and a second UpdateSounds delivers nothing more.
  s.FinishPending = 1;
  s.Pause();
  gScene->UpdateSounds();
  EXPECT_EQ(finishes, 0);
  s.Resume();
  gScene->UpdateSounds();
  gScene->UpdateSounds();
  EXPECT_EQ(finishes, 1);
  EXPECT_EQ(s.FinishPending.load(), 0);
}

TEST_F(RegistryTest, PauseAllReachesEveryKind) {
  auto img = Solid(1, 1, 0);
  Sound snd;
  CountingTimer timer;
  Button button;
  gScene->AddImage(img.get());
  gScene->AddSound(&snd);
  gScene->AddTimer(&timer);
  gScene->AddButton(&button);
  // PauseAll and ResumeAll reach every kind the scene holds: images, sounds, timers and buttons.
  gScene->PauseAll();
  EXPECT_TRUE(img->IsPaused() && snd.IsPaused() && timer.IsPaused() && button.IsPaused());
  gScene->ResumeAll();
  EXPECT_FALSE(img->IsPaused() || snd.IsPaused() || timer.IsPaused() || button.IsPaused());
}

class ClickButton : public Button {
 public:
  // Counts each callback the scene sends the button.
  int Clicks = 0, Releases = 0, Ons = 0, Offs = 0;
  void OnClick() override { ++Clicks; }
  void OnRel() override { ++Releases; }
  void OnMoveOn() override { ++Ons; }
  void OnMoveOff() override { ++Offs; }
};

TEST_F(RegistryTest, TheFirstButtonInOrderTakesAPress) {
  auto low = Solid(10, 10, Argb(255, 1, 1, 1), 0, 0);
  auto high = Solid(10, 10, Argb(255, 1, 1, 1), 0, 0);
  high->SetZ(3);
  ClickButton a, b;
  gScene->AddButton(&a);
  gScene->AddButton(&b);
  // a is hit through its rectangle; b through its normal image, which lies at depth 3.
  a.SetRect(0, 0, 10, 10);
  b.SetImages(high.get(), nullptr, nullptr);
  b.SetFlags(0, 0);
  // The key is taken when the button is added, before its images: re-add to sort.
  gScene->RemoveButton(&b);
  gScene->AddButton(&b);
  ASSERT_EQ(gScene->Buttons[0], &b);
  // The press at 5,5 falls inside both buttons but goes only to the first in order, b.
  EXPECT_TRUE(gScene->ButtonsPress(5, 5));
  EXPECT_EQ(b.Clicks, 1);
  EXPECT_EQ(a.Clicks, 0);
  EXPECT_TRUE(gScene->ButtonsRelease(5, 5));
  EXPECT_EQ(b.Releases, 1);
  // A press over no button returns false.
  EXPECT_FALSE(gScene->ButtonsPress(50, 50));
}

TEST_F(RegistryTest, LeavingEveryButtonRestoresTheDefaultCursor) {
  auto normal = Solid(10, 10, Argb(255, 1, 1, 1), 0, 0);
  auto hover = Solid(10, 10, Argb(255, 2, 2, 2), 0, 0);
  auto arrow = Solid(3, 3, Argb(255, 3, 3, 3));
  auto hand = Solid(5, 5, Argb(255, 4, 4, 4));
  SetDefaultCursor(arrow.get());
  ClickButton button;
  gScene->AddButton(&button);
  button.SetImages(normal.get(), hover.get(), nullptr);
  button.SetCursorImage(hand.get());
  // Entering the button shows the hover image, hides the normal one, and swaps the cursor for the
  // 5-wide hand.
  gScene->ButtonsMouseMove(5, 5);
  EXPECT_EQ(button.Ons, 1);
  EXPECT_EQ(gScene->ButtonHover, 1);
  EXPECT_FALSE(normal->IsVisible());
  EXPECT_TRUE(hover->IsVisible());
  EXPECT_EQ(gCursor->Picture->GetW(), 5);
  // Leaving every button shows the normal image again and restores the default 3-wide arrow.
  gScene->ButtonsMouseMove(50, 50);
  EXPECT_EQ(button.Offs, 1);
  EXPECT_EQ(gScene->ButtonHover, 0);
  EXPECT_TRUE(normal->IsVisible());
  EXPECT_EQ(gCursor->Picture->GetW(), 3);
  // After the hand image is freed, entering the button again keeps the default arrow.
  hand.reset();  // the button's cursor image is not owned: it just goes away
  gScene->ButtonsMouseMove(5, 5);
  EXPECT_EQ(gCursor->Picture->GetW(), 3);
}

// ---- the cursor -------------------------------------------------------------------------

class CursorTest : public SceneTest {
 protected:
  // A full-screen canvas filled with blue 200 lies under a 4x4 red pointer. The first redraw draws
  // the pointer at 0,0, and the presented list is then cleared so each test sees only its own
  // rectangles.
  void SetUp() override {
    SceneTest::SetUp();
    background = std::make_unique<Canvas>(0, 0, kScreenW, kScreenH);
    background->FillRGBA(0, 0, 200, 255);
    gScene->AddImage(background.get());
    pointer = Solid(4, 4, Argb(255, 255, 0, 0));
    gCursor->SetImage(pointer.get());
    gScene->Redraw();
    Presented().clear();
  }
  void MoveMouse(int x, int y) {
    gMouseX = x;
    gMouseY = y;
    // Sets the moved flag, as mouse input would, so the next Redraw moves the pointer.
    gMouseMoved = 1;
  }
  std::unique_ptr<Canvas> background;
  std::unique_ptr<Image> pointer;
};

// The background's blue of 200 as 0xRRGGBB.
const Uint32 kBlue = 0x0000C8;
const Uint32 kRed = 0xFF0000;

TEST_F(CursorTest, OnlyTheMouseMovedPresentsTwoSmallRectangles) {
  EXPECT_EQ(ScreenAt(0, 0) & 0xFFFFFF, kRed);
  gScene->Redraw();  // nothing moved: nothing drawn or presented
  EXPECT_TRUE(Presented().empty());
  MoveMouse(50, 60);
  gScene->Redraw();
  // A mouse-only redraw presents two rectangles: the old 4x4 place, restored from saved pixels,
  // and the new one.
  EXPECT_EQ(Presented(), (std::vector<Rect>{{0, 0, 4, 4}, {50, 60, 4, 4}}));
  EXPECT_EQ(ScreenAt(0, 0) & 0xFFFFFF, kBlue);  // the saved pixels went back
  EXPECT_EQ(ScreenAt(3, 3) & 0xFFFFFF, kBlue);
  EXPECT_EQ(ScreenAt(50, 60) & 0xFFFFFF, kRed);
  EXPECT_EQ(ScreenAt(54, 60) & 0xFFFFFF, kBlue);
  EXPECT_EQ(gRedrawRequested, 0);
  // Half off screen: only the visible parts are saved, restored and presented.
  Presented().clear();
  MoveMouse(kScreenW - 2, kScreenH - 1);
  gScene->Redraw();
  // At the corner only 2x1 of the pointer is on screen, so only that part is saved and presented.
  EXPECT_EQ(Presented(), (std::vector<Rect>{{50, 60, 4, 4}, {kScreenW - 2, kScreenH - 1, 2, 1}}));
  MoveMouse(0, 0);
  gScene->Redraw();
  EXPECT_EQ(ScreenAt(kScreenW - 1, kScreenH - 1) & 0xFFFFFF, kBlue);
}

TEST_F(CursorTest, FullRedrawWithAMoveDrawsThePointerOnceWithoutRestore) {
  MoveMouse(20, 20);
  RequestRedraw();
  gScene->Redraw();
  // A full redraw with a move presents only the whole screen; the background covers the old place,
  // and no restore is needed.
  EXPECT_EQ(Presented(), (std::vector<Rect>{{0, 0, 0, 0}}));
  EXPECT_EQ(ScreenAt(20, 20) & 0xFFFFFF, kRed);
  EXPECT_EQ(ScreenAt(0, 0) & 0xFFFFFF, kBlue);
}

TEST_F(CursorTest, WarpToTheCurrentPositionDoesNothing) {
  MoveMouse(0, 0);
  gScene->Redraw();
  gMouseMoved = 0;
  gRedrawRequested = 0;
  // Warping to the current position changes no flag; warping elsewhere sets both flags and moves
  // the system mouse as well.
  gCursor->WarpTo(0, 0);
  EXPECT_EQ(gRedrawRequested, 0);
  EXPECT_EQ(gMouseMoved, 0);
  gCursor->WarpTo(7, 8);
  EXPECT_EQ(gRedrawRequested, 1);
  EXPECT_EQ(gMouseMoved, 1);
  EXPECT_EQ(gMouseX, 7);
  int x, y;
  SDL_GetMouseState(&x, &y);
  EXPECT_EQ(x, 7);
  EXPECT_EQ(y, 8);
}

TEST_F(CursorTest, HiddenCursorDrawsNothing) {
  gCursor->Hide();
  EXPECT_FALSE(gCursor->IsShown());
  MoveMouse(30, 30);
  gScene->Redraw();
  EXPECT_TRUE(Presented().empty());
  gCursor->Show();
}

TEST_F(CursorTest, PointerLargerThanTheFirstBackgroundStaysInBounds) {
  auto big = Solid(500, 300, Argb(255, 0, 255, 0));
  gCursor->SetImage(big.get());
  // The cursor keeps its own reference, so freeing the test's image leaves the pointer drawable.
  big.reset();  // the cursor holds its own reference
  // At a negative position the pointer is clipped at the top left and still covers 0,0.
  MoveMouse(-100, -50);
  RequestRedraw();
  gScene->Redraw();
  EXPECT_EQ(ScreenAt(0, 0) & 0xFFFFFF, 0x00FF00u);
  MoveMouse(200, 150);
  gScene->Redraw();
  EXPECT_EQ(ScreenAt(0, 0) & 0xFFFFFF, kBlue);
  EXPECT_EQ(ScreenAt(199, 149) & 0xFFFFFF, kBlue);
  // The 500x300 pointer at 200,150 reaches past the screen's corner, so the corner is green.
  EXPECT_EQ(ScreenAt(kScreenW - 1, kScreenH - 1) & 0xFFFFFF, 0x00FF00u);
}

// The standard arrow is read at start-up; a damaged one used to hang libpng for ever. It is
// refused with one message, and the pointer stays empty.
TEST_F(SceneTest, DamagedStandardArrowIsRefusedAtStartUp) {
  TempDir dir;
  std::filesystem::create_directory(dir.File("configs"));
  const std::string png = testmedia::GoodPng();
  WriteFile(dir.File("configs/stdarrow.png"),
            png.substr(0, testmedia::ChunkOffset(png, 2) + 15));  // cut inside the image data
  const std::filesystem::path back = std::filesystem::current_path();
  // The scene reads the arrow from configs/ relative to the working directory, so the directory is
  // switched before the scene is rebuilt.
  std::filesystem::current_path(dir.Dir());
  CaptureWarnings();
  delete gScene;
  gScene = new Scene();
  const std::string out = CapturedWarnings();
  std::filesystem::current_path(back);
  EXPECT_EQ(out, "LoadImage: configs/stdarrow.png: chunk runs past the end of the file\n");
  ASSERT_NE(gCursor->Picture, nullptr);
  // A refused arrow leaves a picture object with no surface and width 0.
  EXPECT_EQ(gCursor->Picture->GetView().Surface, nullptr);
  EXPECT_EQ(gCursor->Picture->GetW(), 0);
}

TEST_F(CursorTest, MissingStandardArrowLeavesAnEmptyPointer) {
  // Redraws with an empty pointer, both after a move and after a requested full redraw, must run
  // without failing.
  gCursor->UseStdImage();
  ASSERT_NE(gCursor->Picture, nullptr);
  MoveMouse(5, 5);
  gScene->Redraw();
  RequestRedraw();
  gScene->Redraw();
}

}  // namespace
