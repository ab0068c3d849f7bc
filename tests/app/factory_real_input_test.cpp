// The frame factory under a real X server (Xvfb) driven by real input through xdotool: two
// pictures are loaded through the file dialog, an action is built from them with clicks and
// keys, the delay is typed, the frames are spread on the stage by a drag, and the animation
// is saved; Alt+F4 ends the tool. The test then loads what was saved with the animation loader
// and plays it. With ADV_SHOTS naming a folder, the window is saved there as factory.png.
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/real_input_support.h"
#include "platform/video.h"
#include "scene/animation.h"

namespace {

using namespace realinput;

void Picture(const std::string& path, int w, int h, Uint32 colour) {
  SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 32, 0xFF0000, 0xFF00, 0xFF, 0);
  SDL_FillRect(s, nullptr, colour);
  SDL_SaveBMP(s, path.c_str());
  SDL_FreeSurface(s);
}

// The lists sit on the left (images above y 300, actions below), one line every 18 pixels
// from y 4; the stage is to the right of x 200.
const char* kSteps =
    "click() { step mousemove --window \"$win\" $1 $2; step click 1; }\n"
    "file() { step key ctrl+$1; step key Return; for i in 1 2 3 4 5 6; do step key BackSpace;"
    " done; step type --delay 60 \"$2\"; step key Return; }\n"
    // The dialog remembers a.bmp from the last run: Return twice loads it.
    "step mousemove --window \"$win\" 500 400\n"
    "step key ctrl+l; step key Return; step key Return\n"
    "file l b.bmp\n"
    "file b bg.bmp\n"
    // a.bmp's group, opened; its picture marked and made an action ("new").
    "click 60 13; step key Right; step key Down; step key Return\n"
    // b.bmp's group (third line now), opened; the action marked; b.bmp's line marked; Space
    // adds it to the action as a frame.
    "click 60 49; step key Right\n"
    "click 60 313\n"
    "click 60 67; step key space\n"
    "step key ctrl+d; step key Delete; step type 3; step key Return\n"
    // The action on the stage; left Shift and a drag spread its frames 50 pixels apart.
    "click 60 313; step key Right\n"
    "step mousemove --window \"$win\" 500 300; step keydown shift; step mousedown 1\n"
    "step mousemove --window \"$win\" 550 300; step mousemove --window \"$win\" 600 300\n"
    "step mouseup 1; step keyup shift\n"
    "file s hero.pyz\n"
    "sleep 0.5; shot factory\n"
    "x key alt+F4\n";

TEST(FactoryRealInput, BuildsAnActionFromTwoPicturesAndSavesIt) {
  ASSERT_TRUE(Have("Xvfb") && Have("xdotool"))
      << "Xvfb and xdotool are needed: bash cmake/install-deps.sh";
  GameFolder game("Frame_Factory", "pyza");
  mkdir((game.Dir + "/pyza_factory").c_str(), 0755);
  game.Write("pyza_factory/txtpath", "./");
  game.Write("pyza_factory/txtfile", "a.bmp");
  Picture(game.Dir + "/a.bmp", 40, 60, 0xE04040);
  Picture(game.Dir + "/b.bmp", 50, 30, 0x40E040);
  Picture(game.Dir + "/bg.bmp", 400, 300, 0x305070);
  ASSERT_EQ(game.Drive(DriverStart("Frame Factory") + kSteps + kDriverEnd), 0)
      << game.Read("err.txt");

  // The saved description plays the two pictures in the order they were added.
  const std::string desc = game.Read("hero.pyz");
  ASSERT_NE(desc.find("<files>\t0\n\t<< >>\thero.r16\n"), std::string::npos) << desc;
  EXPECT_EQ(game.Read("pyza_factory/txtfile"), "hero.pyz");

  SDL_Init(SDL_INIT_VIDEO);
  adv::InitVideo(320, 240, 32, 0, 0);
  {
    adv::Animation anim((game.Dir + "/hero.pyz").c_str());
    ASSERT_EQ(anim.NofActions(), 1);
    EXPECT_STREQ(anim.NameOfAction(0), "new");
    EXPECT_EQ(anim.Delay, 3);
    EXPECT_EQ(anim.ImageCount(), 2);
    std::vector<std::string> shown;
    std::vector<int> widths, xs;
    anim.Play(0);
    for (int i = 0; i < 20 && anim.IsPlaying(); ++i) {
      if (shown.empty() || shown.back() != anim.FrameName()) {
        shown.push_back(anim.FrameName());
        widths.push_back(anim.GetW());
        xs.push_back(anim.GetPx());
      }
      anim.Update();
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"a.bmp", "b.bmp"}));
    EXPECT_EQ(widths, (std::vector<int>{40, 50}));
    EXPECT_EQ(xs, (std::vector<int>{0, 50}));
  }
  adv::Shutdown();
}

// The factory's own helpers for the drivers below: a click at a list row, a file named in the
// dialog (the remembered name is wiped first), and a saved animation read back.
const char* kFactorySteps =
    "click() { step mousemove --window \"$win\" $1 $2; step click 1; }\n"
    "ctrlclick() { step mousemove --window \"$win\" $1 $2; x keydown ctrl; sleep 0.2;"
    " step click 1; x keyup ctrl; sleep 0.2; }\n"
    "file() { step key ctrl+$1; step key Return; step key Delete;"
    " step type --delay 60 \"$2\"; step key Return; }\n"
    "step mousemove --window \"$win\" 500 400\n";

// Image list row r, action list row r (lines every 18 pixels from y 4 and y 304).
std::string ImageRow(int r) {
  return "60 " + std::to_string(13 + 18 * r);
}
std::string ActionRow(int r) {
  return "60 " + std::to_string(313 + 18 * r);
}

class FactoryFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Have("Xvfb") && Have("xdotool"))
        << "Xvfb and xdotool are needed: bash cmake/install-deps.sh";
    mkdir((Game.Dir + "/pyza_factory").c_str(), 0755);
    Game.Write("pyza_factory/txtpath", "./");
    Game.Write("pyza_factory/txtfile", "p1.bmp");
    const Uint32 colours[] = {0xE04040, 0x40E040, 0x4040E0, 0xE0E040};
    for (int i = 0; i < 4; ++i)
      Picture(Game.Dir + "/p" + std::to_string(i + 1) + ".bmp", 20 + 10 * i, 30, colours[i]);
  }
  void Drive(const std::string& steps) {
    ASSERT_EQ(Game.Drive(DriverStart("Frame Factory") + kFactorySteps + steps +
                         "sleep 0.5\nx key alt+F4\n" + kDriverEnd),
              0)
        << Game.Read("err.txt");
  }
  // The actions of a saved animation: name, then the frame names in order.
  std::vector<std::vector<std::string>> Saved(const std::string& name) {
    SDL_Init(SDL_INIT_VIDEO);
    adv::InitVideo(320, 240, 32, 0, 0);
    std::vector<std::vector<std::string>> actions;
    {
      adv::Animation anim((Game.Dir + "/" + name).c_str());
      for (int a = 0; a < anim.NofActions(); ++a) {
        adv::AnimationAction* action = anim.ActionAt(a);
        actions.push_back({action->Name()});
        for (int f = 0; f < action->FrameCount(); ++f)
          actions.back().push_back(action->NameOfFrame(f));
      }
    }
    adv::Shutdown();
    return actions;
  }
  GameFolder Game{"Frame_Factory", "pyza"};
};

using Names = std::vector<std::vector<std::string>>;

// Four separate picture files, their groups opened, all four pictures marked: Return makes
// one action of all four, in list order.
TEST_F(FactoryFaults, ReturnMakesOneActionOfPicturesMarkedInSeparateGroups) {
  Drive(
      "step key ctrl+l; step key Return; step key Return\n"
      "file l p2.bmp; file l p3.bmp; file l p4.bmp\n"
      "for r in 3 2 1 0; do click 60 $((13 + 18 * r)); step key Right; done\n"
      "click " +
      ImageRow(1) + "; ctrlclick " + ImageRow(3) + "; ctrlclick " + ImageRow(5) + "; ctrlclick " +
      ImageRow(7) +
      "\n"
      "step key Return\n"
      "file s hero.pyz\n");
  EXPECT_EQ(Saved("hero.pyz"), (Names{{"new", "p1.bmp", "p2.bmp", "p3.bmp", "p4.bmp"}}));
}

// With a frame marked, pictures added one after another with Space follow each other in the
// order they were added.
TEST_F(FactoryFaults, RepeatedSpaceAddsFramesInTheOrderTheyAreTaken) {
  Drive(
      "step key ctrl+l; step key Return; step key Return\n"
      "file l p2.bmp; file l p3.bmp\n"
      "for r in 2 1 0; do click 60 $((13 + 18 * r)); step key Right; done\n"
      "click " +
      ImageRow(1) + "; step key Return\n" + "click " + ActionRow(0) + "; step key Right; click " +
      ActionRow(1) + "\n" + "click " + ImageRow(3) + "; step key space\n" + "click " + ImageRow(5) +
      "; step key space\n" + "file s hero.pyz\n" +
      // The frame view: the second frame over a faint first one.
      "step key F2; click " + ActionRow(2) +
      "\nstep mousemove --window \"$win\" 510 310; step mousedown 1\n"
      "step mousemove --window \"$win\" 540 310; step mousemove --window \"$win\" 570 310\n"
      "step mouseup 1; shot factory-frame-view\n");
  EXPECT_EQ(Saved("hero.pyz"), (Names{{"new", "p1.bmp", "p2.bmp", "p3.bmp"}}));
}

// A folder named without its closing separator still finds the file; a file that is not
// there is reported on standard error.
TEST_F(FactoryFaults, FolderWithoutSeparatorLoadsAndAMissingFileIsReported) {
  mkdir((Game.Dir + "/frames").c_str(), 0755);
  Picture(Game.Dir + "/frames/walk_r0.bmp", 20, 30, 0xE04040);
  Game.Write("pyza_factory/txtpath", "frames");
  Game.Write("pyza_factory/txtfile", "walk_r0.bmp");
  Drive(
      "step key ctrl+l; step key Return; step key Return\n"
      "file l nothere.png\n"
      "click " +
      ImageRow(0) + "; step key Right; click " + ImageRow(1) +
      "; step key Return\n"
      "file s out.pyz\n");
  EXPECT_EQ(Saved("frames/out.pyz"), (Names{{"new", "walk_r0.bmp"}}));
  EXPECT_NE(Game.Read("err.txt").find("cannot load frames/nothere.png"), std::string::npos)
      << Game.Read("err.txt");
}

// Renaming selects the old name: typing replaces it, Backspace edits it. Ctrl+Z and Ctrl+Y
// take the renamings back and forth.
TEST_F(FactoryFaults, RenamingReplacesTheOldNameAndUndoTakesItBack) {
  Drive(
      "step key ctrl+l; step key Return; step key Return\n"
      "click " +
      ImageRow(0) + "; step key Right; click " + ImageRow(1) + "; step key Return\n" + "click " +
      ActionRow(0) +
      "; step key space; step type --delay 60 walk; step key Return\n"
      "step key space; shot factory-renaming; step key BackSpace; step key BackSpace;"
      " step type --delay 60 ve; step key Return\n"
      "file s wave.pyz\n"
      "click " +
      ActionRow(0) +
      "; step key ctrl+z; step key ctrl+z; step key ctrl+y\n"
      "file s undo.pyz\n");
  EXPECT_EQ(Saved("wave.pyz"), (Names{{"wave", "p1.bmp"}}));
  EXPECT_EQ(Saved("undo.pyz"), (Names{{"walk", "p1.bmp"}}));
}

}  // namespace
