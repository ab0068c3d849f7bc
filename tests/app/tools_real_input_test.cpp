// The built-in tools under a real X server (Xvfb) driven by real mouse and keys through
// xdotool: the game chooser starts the script game that is picked, and the walk-path editor
// places vertices, joins them, saves the graph, loads it back and saves it again. With
// ADV_SHOTS=FOLDER the drivers also save screenshots of both tools there.
#include <gtest/gtest.h>

#include <string>

#include "app/real_input_support.h"
#include "walk/walk_graph.h"

namespace {

using namespace realinput;

// The chooser's menu: four items of 200 x 36 from (300, 200) downwards.
const char* kChooserMenu =
    "<chooser><size>200 36</size><color>60 90 140 230</color><menu>300 200 bottom"
    "<asmgame>Play</asmgame><pyza>Frame_factory</pyza><ptbuilder>Path_editor</ptbuilder>"
    "<exit>Leave</exit></menu></chooser>";

const char* kChosenGame =
    "push \"chosen\"\ncall gameapi, play\n"
    "method say\n  new string, said\n  pop said\n  call said, print\n  delete said\nend method\n"
    "game chosen\n"
    "method init\n  push \"chosen game runs\"\n  cthis say\nend method\n"
    "method exit\n  push \"chosen game ends\"\n  cthis say\nend method\n"
    "end game\n";

TEST(ToolsRealInput, ChooserStartsThePickedScriptGame) {
  ASSERT_TRUE(Have("Xvfb") && Have("xdotool"))
      << "Xvfb and xdotool are needed: bash cmake/install-deps.sh";
  GameFolder game("Chooser_Test", "gamechooser");
  game.Write("configs/progs/menu.db", kChooserMenu);
  game.Write("scripts/game", "chosen");
  game.Write("scripts/chosen", kChosenGame);
  const std::string steps =
      "step mousemove --window \"$win\" 400 290\n"
      "shot game-chooser\n"
      "step mousemove --window \"$win\" 400 218\n"
      "step click 1\n"
      "sleep 1\n"
      "x key alt+F4\n";
  const int status = game.Drive(DriverStart("Chooser Test") + steps + kDriverEnd);
  const std::string out = game.Read("out.txt"), err = game.Read("err.txt");
  EXPECT_EQ(status, 0) << err;
  // The pick ends the chooser; the script game starts in the same window and Alt+F4 ends it.
  EXPECT_NE(out.find("string said: chosen game runs\nstring said: chosen game ends"),
            std::string::npos)
      << out << err;
}

TEST(ToolsRealInput, EditorPlacesJoinsSavesAndLoadsBackAGraph) {
  ASSERT_TRUE(Have("Xvfb") && Have("xdotool"))
      << "Xvfb and xdotool are needed: bash cmake/install-deps.sh";
  GameFolder game("Editor_Test", "ptbuilder");
  const std::string demo = std::string(ADV_SOURCE_DIR) + "/games/demo/";
  game.Write("configs/progs/ptbuilder.db", ReadFile(demo + "configs/progs/ptbuilder.db"));
  // The names the three file fields remember from an earlier run.
  game.Write("configs/progs/ptbuilder_bg", demo + "pictures/meadow.png");
  game.Write("configs/progs/ptbuilder_path", "walk.ptf");
  game.Write("configs/progs/ptbuilder_anim", demo + "pictures/walker.pyz");
  // Ctrl+KEY with the Ctrl key held down around the press.
  const std::string steps =
      "ctrl() { x keydown ctrl; sleep 0.2; x key \"$1\"; sleep 0.3; x keyup ctrl; sleep 0.3; }\n"
      "at() { step mousemove --window \"$win\" $1 $2; step click ${3:-1}; }\n"
      "step mousemove --window \"$win\" 420 300\n"        // keys go to the window under the pointer
      "ctrl l\nstep key Return\n"                         // the background
      "step key v\nat 150 420\nat 400 380\nat 600 450\n"  // three vertices, joined
      "step key Escape\nctrl s\nstep key Return\n"        // saved
      "ctrl o\nstep key Return\n"                         // loaded back
      "step key v\nat 602 448\nat 700 300\nstep key Escape\n"  // one more from the third
      "ctrl s\nstep key Return\n"                              // saved again
      "ctrl k\nstep key Return\n"                              // a character at each vertex
      "step key z\nat 400 380 3\n"                             // depth sliders for one
      "step mousemove --window \"$win\" 420 300\n"
      "shot path-editor\n"
      "x key alt+F4\n";
  const int status = game.Drive(DriverStart("Editor Test") + steps + kDriverEnd);
  const std::string err = game.Read("err.txt");
  EXPECT_EQ(status, 0) << err;
  adv::WalkGraph saved;
  ASSERT_EQ(saved.LoadGraph((game.Dir + "/walk.ptf").c_str(), 0.0f), adv::LoadResult::Loaded)
      << game.Read("out.txt") << err;
  // The first three vertices came back from the first file; the fourth joins the third.
  const int expected[4][2] = {{150, 420}, {400, 380}, {600, 450}, {700, 300}};
  ASSERT_EQ(saved.Count(), 4);
  for (int i = 0; i < 4; ++i) {
    ASSERT_NE(saved.At(i), nullptr);
    EXPECT_EQ(saved.At(i)->X, expected[i][0]) << i;
    EXPECT_EQ(saved.At(i)->Y, expected[i][1]) << i;
  }
  EXPECT_TRUE(saved.HasEdge(0, 1));
  EXPECT_TRUE(saved.HasEdge(1, 2));
  EXPECT_TRUE(saved.HasEdge(2, 3));
  EXPECT_FALSE(saved.HasEdge(0, 2));
  EXPECT_FALSE(saved.HasEdge(0, 3));
  // The field remembers the name for the next start.
  EXPECT_EQ(game.Read("configs/progs/ptbuilder_path"), "walk.ptf");
}

// Ctrl+Z takes back the last two vertices placed (each with its edge), Ctrl+Y brings the
// second back; the saved graph holds what is left.
TEST(ToolsRealInput, EditorUndoesAndRedoesWithCtrlZAndCtrlY) {
  ASSERT_TRUE(Have("Xvfb") && Have("xdotool"))
      << "Xvfb and xdotool are needed: bash cmake/install-deps.sh";
  GameFolder game("Editor_Undo", "ptbuilder");
  const std::string demo = std::string(ADV_SOURCE_DIR) + "/games/demo/";
  game.Write("configs/progs/ptbuilder.db", ReadFile(demo + "configs/progs/ptbuilder.db"));
  game.Write("configs/progs/ptbuilder_path", "walk.ptf");
  const std::string steps =
      "ctrl() { x keydown ctrl; sleep 0.2; x key \"$1\"; sleep 0.3; x keyup ctrl; sleep 0.3; }\n"
      "at() { step mousemove --window \"$win\" $1 $2; step click 1; }\n"
      "step mousemove --window \"$win\" 420 300\n"
      "step key v\nat 150 420\nat 400 380\nat 600 450\nstep key Escape\n"
      "ctrl z\nctrl z\nctrl y\n"
      "ctrl s\nstep key Return\n"
      "x key alt+F4\n";
  ASSERT_EQ(game.Drive(DriverStart("Editor Undo") + steps + kDriverEnd), 0) << game.Read("err.txt");
  adv::WalkGraph saved;
  ASSERT_EQ(saved.LoadGraph((game.Dir + "/walk.ptf").c_str(), 0.0f), adv::LoadResult::Loaded);
  ASSERT_EQ(saved.Count(), 2);
  EXPECT_EQ(saved.At(1)->X, 400);
  EXPECT_TRUE(saved.HasEdge(0, 1));
}

}  // namespace
