// The frame factory under a real X server (Xvfb) driven by real input through xdotool: two
// pictures are loaded through the file dialog, an action is built from them with clicks and
// keys, the delay is typed, the frames are spread on the stage by a drag, and the animation
// is saved; Alt+F4 ends the tool. The test then loads what was saved with the animation loader
// and plays it. With ADV_FACTORY_SHOT set to a file name, the screen is also saved there as PNG
// before the tool ends.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/video.h"
#include "scene/animation.h"

namespace {

bool Have(const char* tool) {
  return std::system(("command -v " + std::string(tool) + " >/dev/null 2>&1").c_str()) == 0;
}

std::string FontPath() {
  const std::string demo = std::string(ADV_SOURCE_DIR) + "/games/demo/configs/fonts/Vera.ttf";
  if (access(demo.c_str(), R_OK) == 0) return demo;
  return "/usr/share/fonts/truetype/ttf-bitstream-vera/Vera.ttf";  // ttf-bitstream-vera
}

void Picture(const std::string& path, int w, int h, Uint32 colour) {
  SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 32, 0xFF0000, 0xFF00, 0xFF, 0);
  SDL_FillRect(s, nullptr, colour);
  SDL_SaveBMP(s, path.c_str());
  SDL_FreeSurface(s);
}

// The lists sit on the left (images above y 300, actions below), one line every 18 pixels
// from y 4; the stage is to the right of x 200.
const char* kDriver =
    "set -u\n"
    "x() { timeout 10 xdotool \"$@\"; }\n"
    "for i in $(seq 100); do x getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done\n"
    "win=\n"
    "for attempt in 1 2 3; do\n"
    "  sleep 1\n"
    "  \"$ENGINE\" \"$GAME\" > \"$GAME/out.txt\" 2> \"$GAME/err.txt\" &\n"
    "  pid=$!\n"
    "  for i in $(seq 200); do\n"
    "    win=$(x search --name 'Frame Factory' 2>/dev/null | head -n 1)\n"
    "    [ -n \"$win\" ] && break\n"
    "    kill -0 $pid 2>/dev/null || break\n"
    "    sleep 0.1\n"
    "  done\n"
    "  [ -n \"$win\" ] && break\n"
    "  kill $pid 2>/dev/null; wait $pid 2>/dev/null\n"
    "done\n"
    "[ -n \"$win\" ] || { echo 'no window' >&2; exit 3; }\n"
    "sleep 1\n"
    "step() { x \"$@\"; sleep 0.4; }\n"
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
    "if [ -n \"${SHOT:-}\" ]; then sleep 0.5; import -window root -crop 800x600+0+0 +repage "
    "\"$SHOT\"; fi\n"
    "x key alt+F4\n"
    "for i in $(seq 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done\n"
    "kill -0 $pid 2>/dev/null && { echo 'still running' >&2; kill $pid; exit 4; }\n"
    "wait $pid\n";

TEST(FactoryRealInput, BuildsAnActionFromTwoPicturesAndSavesIt) {
  ASSERT_TRUE(Have("xvfb-run") && Have("xdotool"))
      << "xvfb-run and xdotool are needed: bash cmake/install-deps.sh";
  char pattern[] = "/tmp/advengine-factory-XXXXXX";
  const std::string game = mkdtemp(pattern);
  mkdir((game + "/configs").c_str(), 0755);
  mkdir((game + "/pyza_factory").c_str(), 0755);
  std::ofstream(game + "/configs/ruq_config")
      << "<config><window>Frame_Factory none.bmp</window><screen>800 600 32 0 0</screen>"
         "<font>"
      << FontPath() << " 14 250 250 250</font><activegame>pyza</activegame></config>";
  std::ofstream(game + "/pyza_factory/txtpath") << "./";
  std::ofstream(game + "/pyza_factory/txtfile") << "a.bmp";
  Picture(game + "/a.bmp", 40, 60, 0xE04040);
  Picture(game + "/b.bmp", 50, 30, 0x40E040);
  Picture(game + "/bg.bmp", 400, 300, 0x305070);
  std::ofstream(game + "/driver.sh") << kDriver;
  const char* shot = std::getenv("ADV_FACTORY_SHOT");
  const std::string cmd = "cd '" + game +
                          "' && env -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy "
                          "ASAN_OPTIONS=detect_leaks=0 ENGINE='" +
                          std::string(ADV_BINARY_DIR) + "/advengine' GAME='" + game + "' SHOT='" +
                          (shot ? shot : "") +
                          "' timeout 150 xvfb-run -a -s '-screen 0 1024x768x24' bash driver.sh";
  const int status = std::system(cmd.c_str());
  std::ifstream errIn(game + "/err.txt");
  std::stringstream err;
  err << errIn.rdbuf();
  ASSERT_EQ(WEXITSTATUS(status), 0) << err.str();

  // The saved description plays the two pictures in the order they were added.
  std::ifstream descIn(game + "/hero.pyz");
  std::stringstream desc;
  desc << descIn.rdbuf();
  ASSERT_NE(desc.str().find("<files>\t0\n\t<< >>\thero.r16\n"), std::string::npos) << desc.str();
  std::ifstream remembered(game + "/pyza_factory/txtfile");
  std::string file;
  std::getline(remembered, file);
  EXPECT_EQ(file, "hero.pyz");

  SDL_Init(SDL_INIT_VIDEO);
  adv::InitVideo(320, 240, 32, 0, 0);
  {
    adv::Animation anim((game + "/hero.pyz").c_str());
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
  std::system(("rm -rf '" + game + "'").c_str());
}

}  // namespace
