// The program under a real X server (Xvfb) driven by real input through xdotool: the mouse
// hovers and clicks a button, opens a dialog's submenu and picks an item, and the keyboard
// types into an editable text; Alt+F4 ends the game so that its output is complete. The test
// reads what the game wrote. Xvfb and xdotool come with `make test` (cmake/install-deps.sh).
#include <gtest/gtest.h>

#include <string>

#include "app/real_input_support.h"

namespace {

using namespace realinput;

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

// Hovers and clicks the button, opens the submenu and picks from it, clicks beside
// everything, types, and ends the game with Alt+F4.
const char* kSteps =
    "step mousemove --window \"$win\" 130 115\n"
    "step click 1\n"
    "step mousemove --window \"$win\" 310 110\n"
    "step click 1\n"
    "step mousemove --window \"$win\" 430 130\n"
    "step click 1\n"
    "step mousemove --window \"$win\" 700 500\n"
    "step click 1\n"
    "step type --delay 80 'hello 42'\n"
    "x key alt+F4\n";

TEST(RealInput, ButtonMenuAndTextUnderXvfb) {
  ASSERT_TRUE(Have("Xvfb") && Have("xdotool"))
      << "Xvfb and xdotool are needed: bash cmake/install-deps.sh";
  GameFolder game("Real_Input", "asmgame");
  game.Write("scripts/game", "input");
  game.Write("scripts/input", kScript);
  game.Write("dialog.menu", kDialog);
  const int status = game.Drive(DriverStart("Real Input") + kSteps + kDriverEnd);
  const std::string out = game.Read("out.txt"), err = game.Read("err.txt");
  EXPECT_EQ(status, 0) << err;
  // The button takes its press (the game hears nothing of it); the first menu click opens the
  // submenu, the second picks from it; a click beside everything reaches the game; Alt+F4 ends
  // the game, whose exit reads the typed text.
  const std::string said = "\nstring said: ";
  EXPECT_NE(out.find(said + "hover" + said + "button pressed" + said + "submenu open" + said +
                     "The way" + said + "game click" + said + "hello 42"),
            std::string::npos)
      << out << err;
}

}  // namespace
