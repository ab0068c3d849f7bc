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

}  // namespace
