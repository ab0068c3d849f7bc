// The path object walking a character: frame-by-frame positions, actions and events, the
// choice of a walk's ends, turning, lengths, and what happens when things disappear mid-walk.
#include "walk/path_walker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "walk/directions.h"
#include "walk/walk_test_support.h"
#include "walk/walker_fixture.h"

namespace walktest {
namespace {

using Lines = std::vector<std::string>;

TEST_F(WalkerTest, WalksAStraightSegmentInStepsAndOvershootsTheLastOne) {
  Chain({{0, 0}, {10, 0}});
  Walker->SetAnimationStep(4);
  Place("standrr", 0, 0);
  ASSERT_EQ(Walker->GoTo(10, 0), 0);
  EXPECT_EQ(State(), "0,0 gorr:0");  // already facing right: straight to the walking action
  EXPECT_TRUE(Walker->IsWalking());
  EXPECT_EQ(Frames(5), (Lines{
                           "4,0 gorr:1 visit0",  // the start vertex is reached at once
                           "8,0 gorr:0",         // the walk loops the walking action
                           "12,0 gorr:1",        // 4 + 4 + 4: the third step overshoots
                           "12,0 gorr:1 visit1 finish",
                           "12,0 gorr:1",  // stopped: the animation stands still
                       }));
  EXPECT_FALSE(Walker->IsWalking());
  EXPECT_EQ(Anim->GetWalker(), nullptr);
  EXPECT_STREQ(Walker->StandAction.CStr(), "standrr");
  Walker->Stand();
  EXPECT_EQ(State(), "12,0 standrr:0");
}

TEST_F(WalkerTest, TurnsOneDirectionPerFrameAtTheStartAndAtCorners) {
  Chain({{0, 0}, {8, 0}, {8, 8}});
  Walker->SetAnimationStep(4);
  Place("standuu", 0, 0);
  ASSERT_EQ(Walker->GoTo(8, 8), 0);
  EXPECT_EQ(State(), "0,0 standru:0");  // standing, it turns on the spot first
  EXPECT_EQ(Frames(7), (Lines{
                           "0,0 standrr:1",
                           "4,0 gorr:1 visit0",  // facing the way: walking from frame 0
                           "8,0 gorr:0",
                           "8,4 gord:1 visit1",  // the corner: a half turn, and on
                           "8,4 godd:1",         // no step while turning
                           "8,8 godd:0",         // the frame is kept when walking turns
                           "8,8 godd:0 visit2 finish",
                       }));
  EXPECT_STREQ(Walker->StandAction.CStr(), "standdd");
}

TEST_F(WalkerTest, AGoalWhereTheCharacterStands) {
  struct Case {
    const char* what;
    int letTurn;
    int x, y;
    std::string afterGoTo;
    Lines frames;
  };
  const Case cases[] = {
      {"turns towards the point, then visit and finish in the same frame",
       1,
       30,
       0,
       "0,0 standuu:0",
       {"0,0 standru:1", "0,0 standrr:1", "0,0 gorr:0 visit0 finish"}},
      {"without letturn it only finishes", 0, 30, 0, "0,0 standuu:0", {"0,0 standuu:0 finish"}},
      {"a click on the character itself does not turn it",
       1,
       0,
       0,
       "0,0 standuu:0",
       {"0,0 standuu:0 finish"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Walker->Graph.Clear();
    Chain({{0, 0}, {50, 50}});
    Place("standuu", 0, 0);
    Anim->Stop(StopNotice::kSilent);
    Walker->LetTurn = c.letTurn;
    ASSERT_EQ(Walker->GoTo(c.x, c.y), 0);
    EXPECT_EQ(State(), c.afterGoTo);
    EXPECT_EQ(Frames(static_cast<int>(c.frames.size())), c.frames);
    EXPECT_FALSE(Walker->IsWalking());
  }
}

TEST_F(WalkerTest, AnExcludedVertexPausesTheWalkOnceOrIsSkippedAsGoalOnce) {
  Chain({{0, 0}, {4, 0}, {8, 0}});
  Walker->SetAnimationStep(4);
  Place("standrr", 0, 0);
  ASSERT_EQ(Walker->GoTo(8, 0), 0);
  Walker->Graph.At(1)->Excluded = true;
  EXPECT_EQ(Frames(4), (Lines{
                           "0,0 gorr:1",  // the pause
                           "4,0 gorr:0 visit0",
                           "8,0 gorr:1 visit1",
                           "8,0 gorr:1 visit2 finish",
                       }));
  EXPECT_FALSE(Walker->Graph.At(1)->Excluded);

  Walker->Graph.At(2)->Excluded = true;
  Walker->Graph.At(0)->Excluded = true;
  Place("standrr", 0, 0);
  ASSERT_EQ(Walker->GoTo(8, 0), 0);
  EXPECT_EQ(Walker->To, 1);    // the nearest goal was passed over
  EXPECT_EQ(Walker->From, 0);  // an excluded vertex still starts a walk
  EXPECT_FALSE(Walker->Graph.At(2)->Excluded);
  EXPECT_FALSE(Walker->Graph.At(0)->Excluded);  // every flag seen is used up
  Walker->Stop(StopNotice::kSilent);
  ASSERT_EQ(Walker->GoTo(8, 0), 0);
  EXPECT_EQ(Walker->To, 2);
}

TEST_F(WalkerTest, WhenThereIsNoWay) {
  struct Case {
    const char* what;
    void (*setUp)(WalkerTest*);
    int x, y;
    std::string message;
  };
  const Case cases[] = {
      {"no animation", [](WalkerTest* t) { t->Walker->UnlinkAnima(); }, 10, 0,
       "path p goto: no animation is linked\n"},
      {"no graph", [](WalkerTest* t) { t->Walker->Graph.Clear(); }, 10, 0,
       "path p goto: the path has no graph\n"},
      {"only empty slots",
       [](WalkerTest* t) {
         for (int i = 0; i < 4; ++i) t->Walker->Graph.Remove(i);
       },
       10, 0, ""},
      {"every vertex disabled",
       [](WalkerTest* t) {
         for (int i = 0; i < 4; ++i) t->Walker->Graph.At(i)->Enabled = false;
       },
       10, 0, ""},
      {"a disabled vertex cuts the way",
       [](WalkerTest* t) { t->Walker->Graph.At(1)->Enabled = false; }, 20, 0, ""},
      {"the goal has no edge", [](WalkerTest*) {}, 100, 100, ""},
      {"the goal has no edge, even under the character",
       [](WalkerTest* t) { t->Anim->SetPos(100, 100); }, 100, 100, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Walker->LinkAnima(Anim);
    Walker->Graph.Clear();
    Chain({{0, 0}, {10, 0}, {20, 0}});
    Walker->Graph.Add(100, 100);
    Place("standrr", 0, 0);
    c.setUp(this);
    int result = 0;
    const std::string out = MessagesOf([&] { result = Walker->GoTo(c.x, c.y); });
    EXPECT_EQ(result, -1);
    EXPECT_EQ(out, c.message);
    EXPECT_FALSE(Walker->IsWalking());
    EXPECT_EQ(Walker->Length(c.x, c.y), -1.0f);
  }
}

TEST_F(WalkerTest, EndsOfAWalk) {
  // 0 and 1 lie equally near the character: the lower index starts.
  Chain({{10, 0}, {-10, 0}, {0, 50}});
  Walker->Connect(1, 2);
  Place("standrr", 0, 0);
  ASSERT_TRUE(Walker->ChooseEnds(0, 60, EndsFor::kWalk));
  EXPECT_EQ(Walker->From, 0);
  EXPECT_EQ(Walker->To, 2);
  // The graph's offset counts: the vertices lie 100 further right on the screen.
  Walker->SetPos(100, 0);
  Anim->SetPos(90, 0);
  ASSERT_TRUE(Walker->ChooseEnds(0, 0, EndsFor::kWalk));
  EXPECT_EQ(Walker->From, 1);
  EXPECT_EQ(Walker->To, 1);
  // "iswayto" during a walk looks without disturbing it.
  Walker->SetPos(0, 0);
  Anim->SetPos(0, 0);
  ASSERT_EQ(Walker->GoTo(0, 50), 0);
  const int from = Walker->From, to = Walker->To;
  EXPECT_TRUE(Walker->ChooseEnds(10, 0, EndsFor::kQuery));
  EXPECT_EQ(Walker->From, from);
  EXPECT_EQ(Walker->To, to);
}

TEST_F(WalkerTest, LengthIsTheWayAlongTheEdgesAndStopsAWalkQuietly) {
  Chain({{0, 0}, {30, 40}, {30, 100}});
  Place("standdd", 0, 0);
  EXPECT_EQ(Walker->Length(30, 100), 110.0f);
  EXPECT_EQ(Walker->Length(0, 0), 0.0f);
  ASSERT_EQ(Walker->GoTo(30, 100), 0);
  Frames(1);
  EXPECT_FLOAT_EQ(Walker->Length(30, 100), 110.0f);  // measured from the vertex nearest it
  EXPECT_FALSE(Walker->IsWalking());
  EXPECT_EQ(Frames(1), (Lines{"2,3 godd:1"}));  // no finish, no further steps
}

TEST_F(WalkerTest, ATurnWithoutWalking) {
  Place("standrr", 0, 0);
  Walker->Turn("ll");                   // the opposite way round, by the random source
  EXPECT_EQ(State(), "0,0 standrr:0");  // the turn itself happens frame by frame
  EXPECT_TRUE(Walker->IsWalking());
  const Lines frames = Frames(5);
  EXPECT_EQ(frames.back(), "0,0 goll:0 finish");  // ends facing left, walking action shown
  EXPECT_STREQ(Walker->StandAction.CStr(), "standll");

  Place("golu", 0, 0);
  Walker->Turn("nowhere");  // not a direction: counts as "lu", where it already faces
  EXPECT_EQ(Frames(1), (Lines{"0,0 golu:0 finish"}));
}

TEST_F(WalkerTest, ACharacterWithoutSomeActions) {
  // Only left and right walking actions and no standing ones: turns jump to the wanted
  // direction, and a missing wanted action is reported once and the turn given up.
  RetireObject(Anim);
  Anim = new Animation();
  testanim::MemorySource source;
  const std::string text =
      "<delay> 1\n<files> 1 p1\n<action> goll\n\t<f> 0 a 0 0\n<action> gorr\n\t<f> 0 a 0 0\n";
  Anim->LoadText(text.data(), text.size(), "", "two.pyz", source);
  Anim->SetName("two");
  Walker->LinkAnima(Anim);
  Walker->MoveType = kMoveLeftRight;
  Walker->SetAnimationStep(5);
  Chain({{0, 0}, {10, 0}, {0, 10}});
  Walker->Connect(2, 0);
  Place("gorr", 10, 0);
  ASSERT_EQ(Walker->GoTo(0, 0), 0);
  EXPECT_EQ(State(), "10,0 goll:0");  // "gord" and "goru" are missing: turned at once
  EXPECT_EQ(Frames(3), (Lines{"5,0 goll:0 visit1", "0,0 goll:0", "0,0 goll:0 visit0 finish"}));
  for (const char* message : {"path p: the animation two has no action \"gouu\"\n", ""}) {
    Lines frames;
    const std::string out = MessagesOf([&] {
      Walker->Turn("uu");
      frames = Frames(1);
    });
    EXPECT_EQ(out, message);                          // reported once
    EXPECT_EQ(frames, (Lines{"0,0 goll:0 finish"}));  // the turn is given up
  }
}

TEST_F(WalkerTest, CharactersDrawnForFewerDirectionsWalkEveryWayToTheGoal) {
  // Each set of directions, with walking and standing actions for each, starting from each of
  // its standing actions: a way of diagonal and straight edges, the first one diagonal, is
  // walked to its end. A missing direction is replaced by the nearest one drawn, the one the
  // character faces when that is as near.
  struct Case {
    std::vector<std::string> directions;
    int moveType;
  };
  const Case cases[] = {
      {{"uu", "ru", "rr", "rd", "dd", "ld", "ll", "lu"}, kMoveEightWays},
      {{"uu", "rr", "dd", "ll"}, kMoveEightWays},
      {{"rr", "ll"}, kMoveEightWays},
      {{"rr", "ll"}, kMoveLeftRight},
      {{"rr", "uu"}, kMoveEightWays},
      {{"ru", "rd", "ld", "lu"}, kMoveEightWays},
      {{"dd"}, kMoveEightWays},
  };
  auto drawnFor = [this](const std::vector<std::string>& directions) {
    RetireObject(Anim);
    Anim = new Animation();
    testanim::MemorySource source;
    std::string text = "<delay> 1\n<files> 1 p1\n";
    for (const char* prefix : {"go", "stand"})
      for (const std::string& d : directions)
        text += std::string("<action> ") + prefix + d + "\n\t<f> 0 a 0 0\n\t<f> 0 b 0 0\n";
    Anim->LoadText(text.data(), text.size(), "", "few.pyz", source);
    Anim->SetName("few");
    Walker->LinkAnima(Anim);
  };
  SetDirectionRandom([] { return 1; });
  for (const Case& c : cases) {
    for (const std::string& start : c.directions) {
      std::string names;
      for (const std::string& d : c.directions) names += d + " ";
      SCOPED_TRACE(names + "starting as stand" + start);
      drawnFor(c.directions);
      Walker->MoveType = c.moveType;
      Walker->SetAnimationStep(4);
      Walker->Graph.Clear();
      Chain({{0, 0}, {40, 40}, {80, 40}, {80, 0}, {40, -40}, {0, -40}, {0, 0}, {-40, 40}});
      Place(("stand" + start).c_str(), 0, 0);
      Walker->Events.clear();
      std::string events;
      int result = -1;
      MessagesOf([&] {
        result = Walker->GoTo(-40, 40);
        for (int i = 0; i < 200 && Walker->IsWalking(); ++i) {
          Frames(1);
          events += Walker->Events;
        }
      });
      EXPECT_EQ(result, 0);
      EXPECT_FALSE(Walker->IsWalking());
      EXPECT_EQ(events, " visit0 visit1 visit2 visit3 visit4 visit5 visit6 visit7 finish");
      // At the goal, give or take the last step's overshoot.
      EXPECT_NEAR(Anim->GetRawX(), -40, 4);
      EXPECT_NEAR(Anim->GetRawY(), 40, 4);
      Walker->Stand();
      EXPECT_EQ(std::string(Anim->ActionName()).rfind("stand", 0), 0u);
    }
  }
  SetDirectionRandom(nullptr);

  // Drawn for four directions, standing facing down: the first edge runs right and down, and
  // the character walks on as it faces.
  drawnFor({"uu", "rr", "dd", "ll"});
  Walker->MoveType = kMoveEightWays;
  Walker->Graph.Clear();
  Chain({{0, 0}, {40, 40}});
  Place("standdd", 0, 0);
  ASSERT_EQ(Walker->GoTo(40, 40), 0);
  EXPECT_EQ(State(), "0,0 godd:0");
  // Facing up, it turns the shorter way to the right instead.
  Place("standuu", 0, 0);
  ASSERT_EQ(Walker->GoTo(40, 40), 0);
  EXPECT_EQ(State(), "0,0 standrr:0");
  EXPECT_EQ(Frames(1), (Lines{"2,2 gorr:1 visit0"}));
}

TEST_F(WalkerTest, DisappearingAnimationOrPathMidWalk) {
  Chain({{0, 0}, {40, 0}});
  Place("standrr", 0, 0);
  ASSERT_EQ(Walker->GoTo(40, 0), 0);
  Frames(2);
  RetireObject(Anim);
  Anim = nullptr;
  EXPECT_FALSE(Walker->IsWalking());
  EXPECT_EQ(Walker->LinkedAnima(), nullptr);
  std::string out = MessagesOf([&] { EXPECT_EQ(Walker->GoTo(40, 0), -1); });
  EXPECT_EQ(out, "path p goto: no animation is linked\n");
  Walker->Stand();
  Walker->Stop(StopNotice::kNotify);
  Walker->ScaleAn();
  EXPECT_EQ(Walker->Events, "");

  // The path object deleted while it walks: the animation goes on by its own rules.
  Anim = new Animation();
  testanim::MemorySource source;
  const std::string text = CharacterDescription();
  Anim->LoadText(text.data(), text.size(), "", "hero.pyz", source);
  Walker->LinkAnima(Anim);
  Place("standrr", 0, 0);
  ASSERT_EQ(Walker->GoTo(40, 0), 0);
  Walker.reset();
  EXPECT_EQ(Anim->GetWalker(), nullptr);
  Anim->Update();
  Anim->Update();  // the last frame of a non-looping action stops it
  EXPECT_EQ(Anim->IsPlaying(), 0);
  Walker = std::make_unique<RecordingWalker>();
}

TEST_F(WalkerTest, HandlersMayStopOrRestartTheWalkOrDeleteThePath) {
  Chain({{0, 0}, {8, 0}, {16, 0}});
  Walker->SetAnimationStep(8);
  Place("standrr", 0, 0);
  Walker->OnVisitDo = [](RecordingWalker* w) {
    if (w->From == 1) w->Stop(StopNotice::kNotify);
  };
  ASSERT_EQ(Walker->GoTo(16, 0), 0);
  EXPECT_EQ(Frames(3), (Lines{"8,0 gorr:1 visit0", "8,0 gorr:1 visit1 finish", "8,0 gorr:1"}));

  // A new walk from the visit handler starts cleanly at the next frame, with its own visit of
  // the start vertex; here it turns right round first (clockwise, by the random source).
  SetDirectionRandom([] { return 1; });
  Place("standrr", 0, 0);
  Walker->OnVisitDo = [](RecordingWalker* w) {
    if (w->From == 1) {
      w->OnVisitDo = nullptr;
      w->GoTo(0, 0);
    }
  };
  ASSERT_EQ(Walker->GoTo(16, 0), 0);
  EXPECT_EQ(Frames(7), (Lines{"8,0 gorr:1 visit0", "8,0 gord:0 visit1", "8,0 godd:1", "8,0 gold:1",
                              "8,0 goll:1", "0,0 goll:0 visit1", "0,0 goll:0 visit0 finish"}));
  SetDirectionRandom(nullptr);

  // The path deleted by its own visit handler.
  RecordingWalker* w = Walker.release();
  w->OnVisitDo = [](RecordingWalker* self) { RetireObject(self); };
  Place("standrr", 0, 0);
  ASSERT_EQ(w->GoTo(16, 0), 0);
  {
    LifetimeScope frame;
    Anim->Update();
    EXPECT_FALSE(w->IsAlive());
    EXPECT_EQ(Anim->GetWalker(), nullptr);
  }
  EXPECT_EQ(State(), "0,0 gorr:1");
  Walker = std::make_unique<RecordingWalker>();
}

TEST_F(WalkerTest, ScalingByDepthThroughTheFilter) {
  Chain({{0, 0, 0.0f}, {100, 0, -0.5f}});
  Walker->SetZSize(100);
  Walker->SetAnimationStep(10);
  Place("standru", 0, 0);
  Walker->LinkFilter();
  ASSERT_NE(Walker->ScaleFilter(), nullptr);
  EXPECT_EQ(Walker->ScaleFilter()->PivotType, 1);
  ASSERT_EQ(Walker->GoTo(100, 0), 0);
  // Into the distance counts as up: with depth the segment runs right and up.
  EXPECT_EQ(State(), "0,0 goru:0");
  // Segment length sqrt(100^2 + 50^2); each step is 10 along it, times the scale reached.
  const double len = std::sqrt(12500.0);
  double done = 0, x = 0;
  std::vector<double> zooms;
  for (int frame = 0; frame < 30 && Walker->IsWalking(); ++frame) {
    Frames(1);
    if (!Walker->IsWalking()) break;
    const double t = done / len;
    const double scale = 0.5 * t + 1.0 * (1 - t);
    done += 10 * scale;
    x += 10 * scale * 100 / len;
    EXPECT_NEAR(Walker->ScaleFilter()->ZoomX, scale, 1e-5) << frame;
    EXPECT_EQ(Walker->ScaleFilter()->ZoomY, Walker->ScaleFilter()->ZoomX);
    EXPECT_EQ(Anim->GetRawX(), static_cast<int>(x + 1e-4)) << frame;
    zooms.push_back(Walker->ScaleFilter()->ZoomX);
  }
  ASSERT_GT(zooms.size(), 10u);
  EXPECT_EQ(zooms.front(), 1.0);
  for (size_t i = 1; i < zooms.size(); ++i) EXPECT_LT(zooms[i], zooms[i - 1]);
  EXPECT_NEAR(zooms.back(), 0.5, 0.05);
  EXPECT_GE(Anim->GetRawX(), 100);
  // Standing there, the character takes the depth of the vertex nearest it.
  Walker->ScaleAn();
  EXPECT_EQ(Walker->ScaleFilter()->ZoomX, 0.5);
  Walker->SetScalePower(0.5f);
  Walker->ScaleAn();
  EXPECT_EQ(Walker->ScaleFilter()->ZoomX, 0.75);
  Walker->UnlinkFilter();
  EXPECT_EQ(Walker->ScaleFilter(), nullptr);
  EXPECT_FALSE(Anim->LinkedFilter);
}

TEST_F(WalkerTest, SettersRefuseWhatIsNotANumber) {
  struct Case {
    const char* what;
    void (*set)(PathWalker*);
    std::string message;
  };
  const Case cases[] = {
      {"zero speed", [](PathWalker* w) { w->SetAnimationStep(0); }, ""},
      {"endless speed", [](PathWalker* w) { w->SetAnimationStep(INFINITY); },
       "path p setanstep: inf is not a speed\n"},
      {"negative z size", [](PathWalker* w) { w->SetZSize(-1); }, ""},
      {"endless z size", [](PathWalker* w) { w->SetZSize(INFINITY); },
       "path p setzsize: inf is not a size\n"},
      {"scale power NaN", [](PathWalker* w) { w->SetScalePower(NAN); },
       "path p setscalepower: nan is not a number\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(MessagesOf([&] { c.set(Walker.get()); }), c.message);
    EXPECT_EQ(Walker->AnimationStep, kDefaultAnimationStep);
    EXPECT_EQ(Walker->ZSize, testvideo::kScreenH / 2.0f);
    EXPECT_EQ(Walker->ScalePower, 1.0f);
  }
}

TEST_F(WalkerTest, DrawsEnabledVerticesAsDotsWhenShown) {
  Chain({{10, 10}, {20, 10}}, false);
  Walker->Graph.At(1)->Enabled = false;
  Walker->SetPos(5, 0);
  auto drawn = [] {
    testvideo::ClearScreen(0);
    RequestRedraw();
    gScene->Redraw();
    return std::to_string(testvideo::ScreenAt(15, 10) & 0xFFFFFF) + " " +
           std::to_string(testvideo::ScreenAt(16, 11) & 0xFFFFFF) + " " +
           std::to_string(testvideo::ScreenAt(25, 10) & 0xFFFFFF);
  };
  EXPECT_EQ(drawn(), "0 0 0");  // a new path object is hidden
  Walker->Show();
  EXPECT_EQ(drawn(), "16777215 16777215 0");
  Walker->Dot->FillRGBA(255, 0, 0, 255);
  EXPECT_EQ(drawn(), "16711680 16711680 0");
  Walker->Hide();
  EXPECT_EQ(drawn(), "0 0 0");
  EXPECT_FALSE(Walker->IsIn(15, 10, 0, 0));
}

}  // namespace
}  // namespace walktest
