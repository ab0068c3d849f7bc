// The program under a real X server (Xvfb) driven by real input through xdotool: the mouse
// hovers and clicks a button, opens a dialog's submenu and picks an item, and the keyboard
// types into an editable text; Alt+F4 ends the game so that its output is complete. The test
// reads what the game wrote. xvfb-run and xdotool come with `make test` (cmake/install-deps.sh).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

bool Have(const char* tool) {
  return std::system(("command -v " + std::string(tool) + " >/dev/null 2>&1").c_str()) == 0;
}

std::string FontPath() {
  const std::string demo = std::string(ADV_SOURCE_DIR) + "/games/demo/configs/fonts/Vera.ttf";
  if (access(demo.c_str(), R_OK) == 0) return demo;
  return "/usr/share/fonts/truetype/ttf-bitstream-vera/Vera.ttf";  // ttf-bitstream-vera
}

const char* kScript =
    "push \"input\"\ncall gameapi, play\n"
    "method say\n  new string, said\n  pop said\n  call said, print\n  delete said\n"
    "end method\n"
    "game input\n"
    "method init\n"
    "  new img, n\n  push 60\n  push 30\n  push 200\n  push 40\n  push 40\n  push 255\n"
    "  call n, create\n  push 100\n  push 100\n  call n, setpos\n"
    "  new img, h\n  push 60\n  push 30\n  push 40\n  push 200\n  push 40\n  push 255\n"
    "  call h, create\n  push 100\n  push 100\n  call h, setpos\n"
    "  new button, b\n  push \"n\"\n  push \"h\"\n  push \"null\"\n  call b, set\n"
    "  push \"onmoveon\"\n  push \"hover\"\n  call b, addmethod\n"
    "  push \"onclick\"\n  push \"pressed\"\n  call b, addmethod\n"
    "  new menu, dlg\n  push \"dialog.menu\"\n  call dlg, load\n"
    "  new text, t\n  push 100\n  push 300\n  call t, setpos\n  call t, letall\n"
    "end method\n"
    "method hover\n  push \"hover\"\n  cthis say\nend method\n"
    "method pressed\n  push \"button pressed\"\n  cthis say\nend method\n"
    "method mouselclick\n"
    "  call mouse, getpos\n  push 1\n  push 1\n  call dlg, isin\n  cmp0\n  je none\n"
    "  push \"ask\"\n  call dlg, on\n  cmp0\n  je picked\n"
    "  push \"ask\"\n  call dlg, show\n  push \"submenu open\"\n  cthis say\n  ret\n"
    "picked:\n  call dlg, getcheckedtxt\n  cthis say\n  ret\n"
    "none:\n  push \"game click\"\n  cthis say\n"
    "end method\n"
    "method exit\n  call t, get\n  cthis say\nend method\n"
    "end game\n";

// The dialog: Ask at (300, 100) opening Weather and The way to its right, Goodbye below Ask.
const char* kDialog =
    "<dialog><size>120 24</size><menu>300 100 bottom"
    "<ask>Ask right bottom<weather>Weather</weather><way>The_way</way></ask>"
    "<bye>Goodbye</bye></menu></dialog>";

// Runs the engine in the background, waits for its window, drives it and ends it with Alt+F4.
// Every step leaves the engine a few frames to take the input in. On a loaded machine the
// fresh X server may refuse the first connection: an engine that ends before its window shows
// is started once more.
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
    "    win=$(x search --name 'Real Input' 2>/dev/null | head -n 1)\n"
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
    "step mousemove --window \"$win\" 130 115\n"
    "step click 1\n"
    "step mousemove --window \"$win\" 310 110\n"
    "step click 1\n"
    "step mousemove --window \"$win\" 430 130\n"
    "step click 1\n"
    "step mousemove --window \"$win\" 700 500\n"
    "step click 1\n"
    "step type --delay 80 'hello 42'\n"
    "x key alt+F4\n"
    "for i in $(seq 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done\n"
    "kill -0 $pid 2>/dev/null && { echo 'still running' >&2; kill $pid; exit 4; }\n"
    "wait $pid\n";

TEST(RealInput, ButtonMenuAndTextUnderXvfb) {
  ASSERT_TRUE(Have("xvfb-run") && Have("xdotool"))
      << "xvfb-run and xdotool are needed: bash cmake/install-deps.sh";
  char pattern[] = "/tmp/advengine-real-XXXXXX";
  const std::string game = mkdtemp(pattern);
  mkdir((game + "/configs").c_str(), 0755);
  mkdir((game + "/scripts").c_str(), 0755);
  std::ofstream(game + "/configs/ruq_config")
      << "<config><window>Real_Input none.bmp</window><screen>800 600 32 0 0</screen>"
         "<font>"
      << FontPath() << " 14 250 250 250</font></config>";
  std::ofstream(game + "/scripts/game") << "input";
  std::ofstream(game + "/scripts/input") << kScript;
  std::ofstream(game + "/dialog.menu") << kDialog;
  std::ofstream(game + "/driver.sh") << kDriver;
  const std::string cmd = "cd '" + game +
                          "' && env -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy "
                          "ASAN_OPTIONS=detect_leaks=0 ENGINE='" +
                          std::string(ADV_BINARY_DIR) + "/advengine' GAME='" + game +
                          "' timeout 120 xvfb-run -a -s '-screen 0 1024x768x24' bash driver.sh";
  const int status = std::system(cmd.c_str());
  std::ifstream in(game + "/out.txt");
  std::stringstream out;
  out << in.rdbuf();
  std::ifstream errIn(game + "/err.txt");
  std::stringstream err;
  err << errIn.rdbuf();
  EXPECT_EQ(WEXITSTATUS(status), 0) << err.str();
  // The button takes its press (the game hears nothing of it); the first menu click opens the
  // submenu, the second picks from it; a click beside everything reaches the game; Alt+F4 ends
  // the game, whose exit reads the typed text.
  const std::string said = "\nstring said: ";
  EXPECT_NE(out.str().find(said + "hover" + said + "button pressed" + said + "submenu open" + said +
                           "The way" + said + "game click" + said + "hello 42"),
            std::string::npos)
      << out.str() << err.str();
  std::system(("rm -rf '" + game + "'").c_str());
}

}  // namespace
