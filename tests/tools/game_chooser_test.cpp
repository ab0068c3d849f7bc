// The game chooser: a click on a menu item names what runs next; anything else leaves the
// sequence name as it was.
#include "tools/game_chooser.h"

#include <gtest/gtest.h>

#include "support/warning_capture.h"
#include "tools/tool_fixture.h"

using namespace adv;
using namespace testtools;

namespace {

const char* kMenu =
    "<m><size>100 20</size><menu>50 40 bottom"
    "<asmgame>Play</asmgame><pyza>Frames</pyza><ptbuilder>Paths</ptbuilder>"
    "<elsewhere>Other</elsewhere><exit>Leave</exit></menu></m>";

class GameChooserTest : public ToolTest {};

TEST_F(GameChooserTest, ClickOnAnItemNamesTheNextToolAndEndsTheChooser) {
  const std::string menu = Write("menu.db", kMenu);
  struct Case {
    const char* item;
    const char* expected;
  } cases[] = {{"asmgame", "asmgame"},
               {"pyza", "pyza"},
               {"ptbuilder", "ptbuilder"},
               {"exit", "exit"},
               {"elsewhere", "exit"}};  // an unknown item ends the chooser and the program
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    String next("exit");
    GameChooser chooser(&next, menu.c_str());
    chooser.OnInit();
    ASSERT_NE(chooser.ChooserMenu, nullptr);
    Menu* item = chooser.ChooserMenu->Find(c.item);
    ASSERT_NE(item, nullptr);
    chooser.Running = 1;
    Click(chooser, item->GetPx() + 5, item->GetPy() + 5);
    EXPECT_STREQ(next.CStr(), c.expected);
    EXPECT_EQ(chooser.Running, 0);
    chooser.OnExit();
    EXPECT_EQ(chooser.ChooserMenu, nullptr);
    EXPECT_EQ(chooser.StdBackground, nullptr);
  }
}

TEST_F(GameChooserTest, ClickBesideTheMenuChangesNothing) {
  const std::string menu = Write("menu.db", kMenu);
  String next("exit");
  GameChooser chooser(&next, menu.c_str());
  chooser.OnInit();
  EXPECT_EQ(gCursor->Enabled, 0);  // the system pointer replaces the drawn one
  chooser.Running = 1;
  Click(chooser, 400, 400);
  EXPECT_STREQ(next.CStr(), "exit");
  EXPECT_EQ(chooser.Running, 1);
  chooser.OnExit();
}

TEST_F(GameChooserTest, RunReturnsAfterAPickedItem) {
  const std::string menu = Write("menu.db", kMenu);
  String next("exit");
  GameChooser chooser(&next, menu.c_str());
  // The second item, "pyza": the column starts at y 40 in rows of 20. The press is handled
  // before the frame reads the pointer, so the pointer is already there.
  Warp(55, 65);
  gCursor->MoveTo(55, 65);
  gMouseX = 55;
  gMouseY = 65;
  PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT);
  EXPECT_STREQ(chooser.Run(), "exit");
  EXPECT_STREQ(next.CStr(), "pyza");
}

TEST_F(GameChooserTest, MissingMenuFileGivesAMessageAndKeepsRunning) {
  String next("exit");
  GameChooser chooser(&next, (Dir + "/none.db").c_str());
  CaptureWarnings();
  chooser.OnInit();
  const std::string out = CapturedWarnings();
  EXPECT_NE(out.find("none.db"), std::string::npos) << out;
  chooser.Running = 1;
  Click(chooser, 60, 50);
  EXPECT_EQ(chooser.Running, 1);
  EXPECT_STREQ(next.CStr(), "exit");
  chooser.OnExit();
}

}  // namespace
