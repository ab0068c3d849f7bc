// The script types "filter", "button", "font", "text" and "menu" as scripts see them: exact
// output of whole scripts run in a child, one case per row.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <initializer_list>
#include <string>

#include "app/registry.h"
#include "bindings/button.h"
#include "bindings/filter.h"
#include "bindings/font.h"
#include "bindings/menu.h"
#include "bindings/text.h"
#include "platform/video_fixture.h"
#include "scene/scene.h"
#include "script/interpreter.h"
#include "support/script_case.h"

using namespace adv;

namespace {

// Runs in the child before each case, so every script gets a video mode and a fresh scene.
void SceneSetup() {
  testvideo::EnsureVideo();
  gScene = new Scene();
}

// The copy in the source tree is preferred; otherwise the system path is used.
std::string VeraPath() {
  const std::string demo = std::string(ADV_SOURCE_DIR) + "/games/demo/configs/fonts/Vera.ttf";
  if (access(demo.c_str(), R_OK) == 0) return demo;
  return "/usr/share/fonts/truetype/ttf-bitstream-vera/Vera.ttf";  // ttf-bitstream-vera
}

// Pops and prints n values as text (top of the stack first).
std::string Print(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "pop s\ncall s, print\n";
  return s;
}

// Builds the exact text that Print gives, one "\nstring s: value" per value, for the string s that
// the prelude in RunCases declares.
std::string Out(std::initializer_list<const char*> values) {
  std::string s;
  for (const char* v : values) s += std::string("\nstring s: ") + v;
  return s;
}

void RunCases(std::initializer_list<ScriptCase> cases) {
  RegisterScriptTypes();
  RunScriptCases(cases, {.Prelude = "new string, s\n", .Setup = SceneSetup});
}

// A 100 by 50 image at (10, 10), which the filter cases link to.
const std::string kImage100x50 =
    "new img, p\npush 100\npush 50\npush 255\npush 0\npush 0\npush 255\ncall p, create\n"
    "push 10\npush 10\ncall p, setpos\n";

// In the first case, read back to front, isin gives 0, getlevel -1, getopacity 255 and every other
// getter 0.
TEST(UiScript, FilterMethods) {
  RunCases({
      {"an unlinked filter reports zeros",
       "new filter, f\ncall f, getpx\ncall f, getpy\ncall f, getw\ncall f, geth\n"
       "call f, getex\ncall f, getey\ncall f, getcx\ncall f, getcy\ncall f, getopacity\n"
       "call f, getlevel\npush 1\npush 1\npush 0\npush 0\ncall f, isin\n" +
           Print(11),
       Out({"0", "-1", "255", "0", "0", "0", "0", "0", "0", "0", "0"})},
      {"setzoom 2 centres a 200 x 100 output on the image",
       kImage100x50 +
           "new filter, f\npush \"p\"\ncall f, link\npush 2.0\ncall f, setzoom\n"
           "call f, getpx\ncall f, getpy\ncall f, getw\ncall f, geth\ncall f, getex\n"
           "call f, getey\ncall f, getcx\ncall f, getcy\ncall p, getw\n"
           "push -40\npush -15\npush 1\npush 1\ncall f, isin\n"
           "push -41\npush -15\npush 0\npush 0\ncall f, isin\n" +
           Print(11),
       Out({"0", "1", "200", "35", "60", "85", "160", "100", "200", "-15", "-40"})},
      {"angles add up; setangle 0 with zoom 1 goes back",
       kImage100x50 +
           "new filter, f\npush \"p\"\ncall f, link\npush 90.0\ncall f, rotate\npush 90.0\n"
           "call f, rotate\ncall f, getangle\npush 0.0\npush 1.0\ncall f, setanglezoom\n"
           "call f, getangle\ncall f, getw\npush 30.0\npush 0.5\npush 2.0\n"
           "call f, setanglezoomxy\ncall f, getzoomx\ncall f, getzoomy\npush 10.0\n"
           "call f, setrotate\ncall f, getangle\npush 5.0\npush 1.5\ncall f, rotatezoom\n"
           "call f, getangle\npush 1.0\npush 2.0\npush 3.0\ncall f, rotatezoomxy\n"
           "call f, getangle\ncall f, getzoomy\npush 4.0\npush 5.0\ncall f, setzoomxy\n"
           "call f, getzoomx\ncall f, normal\ncall f, getzoomx\ncall f, getangle\n" +
           Print(12),
       Out({"0.000000", "1.000000", "4.000000", "3.000000", "16.000000", "15.000000", "10.000000",
            "2.000000", "0.500000", "100", "0.000000", "180.000000"})},
      {"opacity is kept within 0 to 255",
       "new filter, f\npush 300\ncall f, setopacity\ncall f, getopacity\npush -5\n"
       "call f, setopacity\ncall f, getopacity\npush 128\ncall f, setopacity\n"
       "call f, getopacity\n" +
           Print(3),
       Out({"128", "0", "255"})},
      {"unlink lets the image go and resets the angle",
       kImage100x50 +
           "new filter, f\npush \"p\"\ncall f, link\npush 45.0\ncall f, setangle\ncall f, "
           "unlink\ncall f, getangle\ncall p, getw\ncall f, getw\n" +
           Print(3),
       Out({"0", "100", "0.000000"})},
      {"blend, mask, level and reversexy run; a pivot point turns about the image",
       kImage100x50 +
           "new img, m\npush 10\npush 10\npush 0\npush 0\npush 0\npush 255\ncall m, create\n"
           "new filter, f\npush \"p\"\ncall f, link\npush \"m\"\ncall f, blend\npush \"m\"\n"
           "call f, mask\npush \"m\"\ncall f, removeblend\ncall f, removeallblend\n"
           "push 100\ncall f, setlevel\ncall f, getlevel\npush 1\npush 0\ncall f, reversexy\n"
           "push 0\ncall f, setsmooth\npush 1\ncall f, setpivottype\npush 3\npush 4\n"
           "call f, setrotpoint\ncall f, getpx\n" +
           Print(2),
       Out({"10", "100"})},
      {"a rotation by a bad number is refused with one line",
       kImage100x50 +
           "new filter, f\npush \"p\"\ncall f, link\nnew real, big\nmov big, 3.0e38\n"
           "mul big, 10.0\npop big\npush big\ncall f, setangle\ncall f, getangle\n" +
           Print(1),
       Out({"0.000000"})},
      {"linking to an object that is no image",
       "new int, i\nnew filter, f\npush \"i\"\n"
       "call f, link\n",
       "\nfilter link: i is not an image"},
      {"linking to no object is fatal", "new filter, f\npush \"nothing\"\ncall f, link\n",
       "\nno such var: nothing", 1},
  });
}

// getimg reports "null" while a button has no image; disabled is 1 until set.
TEST(UiScript, ButtonMethods) {
  const std::string img =
      "new img, n\npush 10\npush 10\npush 1\npush 1\npush 1\npush 255\ncall n, create\n";
  RunCases({
      {"a new button has no image and is disabled",
       "new button, b\ncall b, getimg\ncall b, disabled\n" + Print(2), Out({"1", "null"})},
      {"set enables; disable, enable, setan",
       img +
           "new button, b\npush \"n\"\npush \"null\"\npush \"null\"\ncall b, set\n"
           "call b, getimg\ncall b, disabled\ncall n, isvisible\ncall b, disable\n"
           "call b, disabled\ncall n, isvisible\ncall b, enable\ncall b, disabled\n"
           "call n, isvisible\npush \"null\"\npush \"null\"\npush \"null\"\ncall b, setan\n"
           "call b, getimg\n" +
           Print(8),
       Out({"null", "1", "0", "0", "1", "1", "0", "n"})},
      {"hide and show, pause and resume, places and offsets",
       img +
           "new button, b\npush \"n\"\npush \"null\"\npush \"null\"\ncall b, set\n"
           "call b, hide\ncall n, isvisible\ncall b, show\ncall n, isvisible\n"
           "call b, pause\ncall b, resume\npush 30\npush 40\ncall b, setpos\ncall n, getpx\n"
           "call n, getpy\npush 2\npush 3\ncall b, setcursorpos\npush 0\npush 0\n"
           "call b, setflags\npush \"n\"\ncall b, setmouse\npush \"null\"\ncall b, setmouse\n"
           "call b, disabled\n" +
           Print(5),
       Out({"0", "40", "30", "1", "0"})},
      {"setrect makes an invisible button",
       "new button, b\npush 0\npush 0\npush 10\npush 10\ncall b, setrect\ncall b, getimg\n"
       "call b, disabled\n" +
           Print(2),
       Out({"0", "null"})},
      {"an image argument that is no image",
       "new int, i\nnew button, b\npush \"i\"\npush \"null\"\npush \"null\"\ncall b, set\n"
       "call b, getimg\n" +
           Print(1),
       "\nbutton set: i is not an image" + Out({"null"})},
  });
}

// The font cases need Vera.ttf from the source tree or the system.
TEST(UiScript, FontAndTextMethods) {
  const std::string vera = VeraPath();
  RunCases({
      {"a font opens at a size",
       "new font, f\npush \"" + vera + "\"\npush 12\ncall f, load\ncall f, getsize\n" + Print(1),
       Out({"12"})},
      {"a bad size leaves the font empty",
       "new font, f\npush \"" + vera + "\"\npush 0\ncall f, load\ncall f, getsize\n" + Print(1),
       Out({"0"})},
      {"text, place and depth",
       "new text, t\npush \"hello\"\ncall t, set\ncall t, get\npush 7\npush 8\n"
       "call t, setpos\ncall t, getpx\ncall t, getpy\npush 3\ncall t, setz\ncall t, getz\n"
       "push 2\npush 2\ncall t, move\ncall t, getpx\ncall t, isvisible\ncall t, hide\n"
       "call t, isvisible\ncall t, show\ncall t, pause\ncall t, resume\n" +
           Print(7),
       Out({"0", "1", "9", "3", "8", "7", "hello"})},
      {"a background gives the size; borders, clip and the colour of createtxt",
       "new text, t\npush 5\npush 6\npush 100\npush 40\npush 1\npush 2\npush 3\npush 255\n"
       "call t, setbkg\ncall t, getw\ncall t, geth\ncall t, getcx\ncall t, getcy\n"
       "call t, getex\ncall t, getey\npush 2\npush 0\npush 0\npush 0\npush 255\n"
       "call t, setborders\npush 0\npush 0\npush 50\npush 50\ncall t, clip\n"
       "new font, f\npush \"" +
           vera +
           "\"\npush 12\ncall f, load\npush \"f\"\ncall t, setfont\npush \"x\"\ncall t, set\n"
           "push 10\npush 20\npush 30\ncall t, createtxt\ncall t, getcolor\ncall t, create\n"
           "push 5\npush 6\npush 0\npush 0\ncall t, isin\n" +
           Print(10),
       Out({"1", "30", "20", "10", "46", "105", "26", "55", "40", "100"})},
      {"editing methods",
       "new text, t\ncall t, unlocked\ncall t, letall\ncall t, unlocked\n"
       "call t, lock\ncall t, unlocked\ncall t, letalf\ncall t, letcyph\n"
       "call t, unlock\ncall t, unlocked\n" +
           Print(4),
       Out({"1", "0", "1", "0"})},
      {"copybkg takes an image's pixels; load takes a picture",
       "new img, c\npush 30\npush 20\npush 1\npush 1\npush 1\npush 255\ncall c, create\n"
       "new text, t\npush 4\npush 5\npush \"c\"\ncall t, copybkg\ncall t, getw\ncall t, getpx\n"
       "push \"/nowhere.png\"\ncall t, load\ncall t, getw\n" +
           Print(3),
       Out({"0", "4", "30"})},
      {"buildbkg on an empty text",
       "new text, t\npush 255\npush 0\npush 0\npush 0\n"
       "call t, buildbkg\ncall t, getw\n" +
           Print(1),
       Out({"0"})},
      {"setfont with no font", "new int, i\nnew text, t\npush \"i\"\ncall t, setfont\n", "", 0,
       "text setfont: i is not a font"},
      {"copybkg of an image without pixels",
       "new img, c\nnew text, t\npush 4\npush 5\npush \"c\"\ncall t, copybkg\ncall t, getw\n" +
           Print(1),
       Out({"0"}), 0, "text copybkg: c has no pixels"},
      // The cache's glyphs of the default font are missing here: a space is 0 wide (the
      // font is not open), so only the rendered text shows the wrapping.
      {"setwrap breaks a rendered text at blanks; 0 switches it off",
       "new font, f\npush \"" + vera +
           "\"\npush 12\ncall f, load\nnew text, t\npush \"f\"\ncall t, setfont\n"
           "push \"one two three four five six\"\ncall t, set\npush 0\npush 0\npush 0\n"
           "call t, createtxt\ncall t, geth\npush 60\ncall t, setwrap\ncall t, geth\n"
           "call t, create\ncall t, geth\ncall t, getw\npush 0\ncall t, setwrap\ncall t, create\n"
           "call t, geth\ncall t, get\n" +
           Print(6),
       Out({"one two three four five six", "15", "60", "43", "15", "15"})},
      {"clear empties the text and drops the rendering",
       "new font, f\npush \"" + vera +
           "\"\npush 12\ncall f, load\nnew text, t\npush \"f\"\ncall t, setfont\n"
           "push \"hello\"\ncall t, set\npush 0\npush 0\npush 0\ncall t, createtxt\n"
           "call t, getw\ncall t, clear\ncall t, get\ncall t, getw\npush \"again\"\n"
           "call t, set\ncall t, getw\n" +
           Print(4),
       Out({"0", "0", "", "28"})},
  });
}

// Each case builds the menu from m.menu; l.vec holds lines L1 to L5 for the list case. The folder
// is named after the process id.
TEST(UiScript, MenuMethods) {
  const std::string dir = "/tmp/adv_ui_script_" + std::to_string(getpid());
  ASSERT_EQ(std::system(("mkdir -p " + dir).c_str()), 0);
  std::ofstream(dir + "/m.menu") << "<m><size>120 24</size><menu>10 10 right"
                                    "<file>File bottom bottom<open>Open</open><quit>Quit</quit>"
                                    "</file><help>Help</help></menu></m>";
  std::string vec = "7\nbottom\nbottom\n";
  for (int i = 1; i <= 5; ++i) vec += "L" + std::to_string(i) + "\n";
  std::ofstream(dir + "/l.vec") << vec;
  const std::string load = "new menu, m\npush \"" + dir + "/m.menu\"\ncall m, load\n";
  RunCases({
      {"show and hide by name and by number",
       load +
           "push \"file\"\ncall m, isvisible\npush \"open\"\ncall m, isvisible\n"
           "push \"file\"\ncall m, show\npush \"file\"\ncall m, isvissub\npush \"open\"\n"
           "call m, isvisible\npush 0\ncall m, hide\npush \"file\"\ncall m, isvissub\n"
           "push -1\ncall m, isvisible\npush -1\ncall m, hide\npush -1\ncall m, isvisible\n"
           "push -1\ncall m, show\npush 0\ncall m, show\npush \"file\"\ncall m, hide\n" +
           Print(7),
       Out({"0", "1", "0", "1", "1", "0", "1"})},
      {"a hit selects",
       load +
           "push \"file\"\ncall m, show\npush 15\npush 40\npush 1\npush 1\ncall m, isin\n"
           "call m, getcheckedname\ncall m, getcheckedtxt\npush \"open\"\ncall m, on\n"
           "push \"quit\"\ncall m, on\npush 500\npush 500\npush 1\npush 1\ncall m, isin\n"
           "call m, getcheckedname\n" +
           Print(7),
       Out({"open", "0", "0", "1", "Open", "open", "1"})},
      {"depth and moves",
       load +
           "push 4\ncall m, setz\ncall m, getz\ncall m, getid\npush 5\npush 5\n"
           "call m, move\npush 15\npush 15\npush 1\npush 1\ncall m, isin\ncall m, pause\n"
           "call m, resume\n" +
           Print(3),
       Out({"1", "4", "4"})},
      {"lists and paging",
       load + "push \"help\"\npush \"" + dir +
           "/l.vec\"\ncall m, addback\npush \"help\"\ncall m, show\npush \"help\"\npush 3\n"
           "call m, rewind\npush \"2\"\ncall m, isvisible\npush \"Next\"\ncall m, isvisible\n"
           "push \"help\"\ncall m, next\npush \"Previous\"\ncall m, isvisible\npush \"3\"\n"
           "call m, isvisible\npush \"help\"\ncall m, prev\npush \"Previous\"\ncall m, isvisible\n"
           "push \"quit\"\npush \"" +
           dir + "/l.vec\"\ncall m, addfront\n" + Print(5),
       Out({"0", "1", "1", "1", "1"})},
      {"forbidden numbers",
       load + "push 5\ncall m, hide\npush 7\ncall m, show\npush 3\ncall m, isvisible\n",
       "\nmenu:hide forbidden argument :5\nmenu:show forbidden argument :7"
       "\nmenu:isvisible forbidden argument :3"},
      {"a script menu starts empty; a bad load leaves it empty",
       "new menu, m\ncall m, getcheckedname\npush \"x\"\ncall m, show\npush \"/nowhere.menu\"\n"
       "call m, load\npush \"x\"\ncall m, isvisible\n" +
           Print(2),
       Out({"0", ""})},
  });
  // The scratch folder is removed only when every case above has run.
  ASSERT_EQ(std::system(("rm -rf " + dir).c_str()), 0);
}

// Each row calls an unknown method number on a bare object, with no script, and expects the type's
// message and exit status 1.
TEST(UiScript, UnknownMethodNumbersAreFatal) {
  struct Fatal {
    std::function<void()> Call;
    const char* Message;
  } cases[] = {
      {[] { FilterObject(FilterObject::Methods, "f").CallBuiltin(99); },
       "\nfilter unknown built in method 99"},
      {[] { ButtonObject(ButtonObject::Methods, "b").CallBuiltin(99); },
       "\nbutton unknown built in method 99"},
      {[] { FontObject(FontObject::Methods, "f").CallBuiltin(99); },
       "\ntext unknown built in method 99"},
      {[] { TextObject(TextObject::Methods, "t").CallBuiltin(99); },
       "\ntext unknown built in method 99"},
      {[] { MenuObject(MenuObject::Methods, "m").CallBuiltin(99); },
       "\nmenu unknown built in method 99"},
  };
  RegisterScriptTypes();
  for (const Fatal& c : cases) {
    SCOPED_TRACE(c.Message);
    // RunScript runs the call in a child, so the fatal exit ends only that child, and the loop
    // goes on to the next type.
    ScriptRun r = RunScript("", SceneSetup, c.Call);
    EXPECT_EQ(r.Out, c.Message);
    EXPECT_EQ(r.Status, 1);
  }
}

}  // namespace
