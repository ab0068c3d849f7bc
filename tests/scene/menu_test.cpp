// Menus: building from definition files, opening and closing submenus, hit tests and the
// selection, list files with paging, bad files, and the game's menu factory.
#include "scene/menu.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "loop/game.h"
#include "scene/scene_fixture.h"
#include "support/warning_capture.h"

using namespace adv;
using namespace testscene;

namespace {

// The example of the menu files: a bar of File and Help, File opening a column of two.
const char* kExample =
    "<m>\n"
    "  <size>120 24</size>\n"
    "  <menu>10 10 right\n"
    "    <file>File bottom bottom\n"
    "      <open>Open</open>\n"
    "      <quit>Quit</quit>\n"
    "    </file>\n"
    "    <help>Help</help>\n"
    "  </menu>\n"
    "</m>\n";

// Each test gets a scratch directory named after the process id, removed in TearDown. Helpers
// write files into it and build a menu from text while capturing its warnings.
class MenuTest : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    // The process id keeps test processes running at once from sharing a directory.
    Dir = "/tmp/adv_menu_test_" + std::to_string(getpid());
    std::string mk = "mkdir -p " + Dir;
    ASSERT_EQ(std::system(mk.c_str()), 0);
  }
  void TearDown() override {
    std::string rm = "rm -rf " + Dir;
    // Removes the directory and every file a test wrote before the scene fixture is torn down.
    ASSERT_EQ(std::system(rm.c_str()), 0);
    SceneTest::TearDown();
  }
  std::string Write(const std::string& name, const std::string& text) {
    const std::string path = Dir + "/" + name;
    // The temporary stream is flushed and closed at the end of the statement, so the file is
    // complete before the path is returned; binary mode keeps the bytes unchanged.
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  // Loads from text and returns what was written.
  std::string Build(Menu& m, const std::string& text) {
    // Warnings are captured only around the load, so the result holds just its messages, which
    // name the file "t.menu" as the cases show.
    CaptureWarnings();
    m.LoadFromText(text.data(), text.size(), "t.menu");
    return CapturedWarnings();
  }
  std::string Dir;
};

// "name label x,y wxh" of every item of a level, in order.
std::string Level(Menu* m) {
  // Builds text such as "file File 10,10 120x24"; items are joined by " | " with no separator at
  // the end.
  std::string out;
  for (int i = 0; i < m->ChildCount(); ++i) {
    Menu* c = m->ChildAt(i);
    if (!out.empty()) out += " | ";
    out += std::string(c->FileName.CStr()) + " " + c->Label->GetText() + " " +
           std::to_string(c->GetPx()) + "," + std::to_string(c->GetPy()) + " " +
           std::to_string(c->GetW()) + "x" + std::to_string(c->GetH());
  }
  return out;
}

TEST_F(MenuTest, TheExampleBuildsABarWithAColumnBelowFile) {
  Menu m;
  EXPECT_EQ(Build(m, kExample), "");
  // The bar starts at 10,10 with 120x24 boxes laid out right, so Help starts at 10+120=130.
  EXPECT_EQ(Level(&m), "file File 10,10 120x24 | help Help 130,10 120x24");
  // File opens below itself going down: Open at 10+24=34, then Quit at 58.
  EXPECT_EQ(Level(m.Find("file")), "open Open 10,34 120x24 | quit Quit 10,58 120x24");
  EXPECT_TRUE(m.Open);
  EXPECT_TRUE(m.Collapsed);
  EXPECT_EQ(m.GetPx(), 10);
  // The right edge of the bar: 130+120=250.
  EXPECT_EQ(m.GetEx(), 250);
  // After each action, the steps check whether File's submenu is open and Open is visible.
  // HideSub(nullptr) closes the open submenu, and ShowSub(nullptr) opens none.
  struct Step {
    const char* Action;  // "show NAME", "hide NAME", "hide", "show"
    bool FileOpen, OpenVisible;
  } steps[] = {
      {"hide file", false, false},  // everything collapsed: nothing happens
      {"show file", true, true},   {"hide", false, false}, {"show file", true, true},
      {"hide file", false, false}, {"show", false, false},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.Action);
    const std::string a = s.Action;
    // rfind with position 0 is a prefix test; substr(5) drops "hide " or "show ", both five
    // characters long.
    if (a == "hide")
      m.HideSub(nullptr);
    else if (a == "show")
      m.ShowSub(nullptr);
    else if (a.rfind("hide ", 0) == 0)
      m.HideSub(a.substr(5).c_str());
    else
      m.ShowSub(a.substr(5).c_str());
    EXPECT_EQ(m.IsSubOpen("file"), s.FileOpen);
    EXPECT_EQ(m.IsItemVisible("open"), s.OpenVisible);
    EXPECT_TRUE(m.IsItemVisible("help"));
  }
}

TEST_F(MenuTest, HitsSelectAndMissesKeepTheSelection) {
  Menu m;
  Build(m, kExample);
  EXPECT_EQ(m.SelectedName(), nullptr);
  // 15,40 lies inside Open's box (10..130 by 34..58), but items of a closed submenu take no hits.
  EXPECT_FALSE(m.IsIn(15, 40, 1, 1));  // Open is not shown yet
  m.ShowSub("file");
  EXPECT_TRUE(m.IsIn(15, 40, 1, 1));
  EXPECT_STREQ(m.SelectedName(), "open");
  EXPECT_STREQ(m.SelectedText(), "Open");
  // A miss returns false and keeps the last selection.
  EXPECT_FALSE(m.IsIn(300, 300, 1, 1));
  EXPECT_STREQ(m.SelectedName(), "open");
  // 140,12 lies inside Help's box (130..250 by 10..34).
  EXPECT_TRUE(m.IsIn(140, 12, 1, 1));
  EXPECT_STREQ(m.SelectedName(), "help");
  m.Hide();
  // A hidden menu takes no hits at all.
  EXPECT_FALSE(m.IsIn(140, 12, 1, 1));
  m.Show();
  // Moving moves every box, shown or not.
  m.Move(5, -5);
  // Moving by 5,-5 takes Open from 10,34 to 15,29, though the submenu is closed.
  EXPECT_EQ(Level(m.Find("file")), "open Open 15,29 120x24 | quit Quit 15,53 120x24");
  m.SetPos(0, 0);
  EXPECT_EQ(m.GetPx(), 0);
  // SetPos moves the whole bar, so Help follows at 0+120.
  EXPECT_EQ(m.Find("help")->GetPx(), 120);
}

TEST_F(MenuTest, DrawingShowsOpenLevelsOnly) {
  Menu m;
  Build(m,
        "<m><size>20 10</size><color>0 0 255 255</color><border>0</border>"
        "<menu>0 0 right<a>A bottom bottom<b>B</b></a></menu></m>");
  ClearScreen(0);
  m.Draw();
  // The low byte carries the 255 of the blue fill, so A's box is drawn at 1,1.
  EXPECT_EQ(ScreenAt(1, 1) & 0xFF, 0xFFu);
  // 1,11 lies in B's box, one row of 10 below A.
  EXPECT_EQ(ScreenAt(1, 11), 0u);  // B is closed
  m.ShowSub("a");
  ClearScreen(0);
  m.Draw();
  EXPECT_EQ(ScreenAt(1, 11) & 0xFF, 0xFFu);
  m.Hide();
  ClearScreen(0);
  m.Draw();
  EXPECT_EQ(ScreenAt(1, 1), 0u);
}

TEST_F(MenuTest, ListsPageAWindowAtATime) {
  // The first line is a count, then the side and direction, then the labels L1..L10.
  std::string vec = "12\nbottom\nbottom\n";
  for (int i = 1; i <= 10; ++i) vec += "L" + std::to_string(i) + "\n";
  const std::string path = Write("list.vec", vec);
  Menu m;
  Build(m, "<m><size>50 10</size><menu>0 0 right<pick>Pick</pick></menu></m>");
  m.FillFromList("pick", path.c_str(), ListEnd::kBack);
  Menu* pick = m.Find("pick");
  ASSERT_EQ(pick->ChildCount(), 10);
  // Items are keyed 1, 2, ... in list order and stacked below Pick, starting at y 10 with Pick's
  // 50x10 size.
  EXPECT_EQ(Level(pick).substr(0, 40), "1 L1 0,10 50x10 | 2 L2 0,20 50x10 | 3 L3");
  auto labels = [&] {
    std::string s;
    for (int i = 0; i < pick->ChildCount(); ++i)
      s += std::string(pick->ChildAt(i)->FileName.CStr()) + ":" +
           pick->ChildAt(i)->Label->GetText() + " ";
    return s;
  };
  pick->SetPaging(4);
  // A window of four boxes with more items than fit keeps the last box for Next, leaving three
  // items.
  EXPECT_EQ(labels(), "1:L1 2:L2 3:L3 Next:Next ");
  EXPECT_EQ(Level(pick).substr(0, 16), "1 L1 0,10 50x10 ");
  pick->NextPage();
  // A middle page spends one box on Previous and one on Next, leaving two items.
  EXPECT_EQ(labels(), "Previous:Previous 3:L3 4:L4 Next:Next ");
  // The boxes keep their places: Previous at y 10, Next three rows down at 40.
  EXPECT_EQ(pick->ChildAt(0)->GetPy(), 10);
  EXPECT_EQ(pick->ChildAt(3)->GetPy(), 40);
  for (int i = 0; i < 10; ++i) pick->NextPage();
  // Extra NextPage calls stop at the last page, which needs no Next and shows three items.
  EXPECT_EQ(labels(), "Previous:Previous 8:L8 9:L9 10:L10 ");
  pick->PrevPage();
  EXPECT_EQ(labels(), "Previous:Previous 7:L7 8:L8 Next:Next ");
  // Setting the same paging again returns to the first window.
  pick->SetPaging(4);  // again: the same first window
  EXPECT_EQ(labels(), "1:L1 2:L2 3:L3 Next:Next ");
  // The selection does not outlive its item.
  m.ShowSub("pick");
  // 1,11 lies in the first box, item 1.
  EXPECT_TRUE(m.IsIn(1, 11, 1, 1));
  EXPECT_STREQ(m.SelectedName(), "1");
  pick->NextPage();
  // NextPage deletes the page's boxes, and the selection that named one of them is cleared.
  EXPECT_EQ(m.SelectedName(), nullptr);
  // A window of 2 turns paging off: PageTotal drops to 0, and the four boxes of the current page
  // stay put even after NextPage.
  pick->SetPaging(2);  // off: the items stay
  EXPECT_EQ(pick->PageTotal, 0);
  EXPECT_EQ(pick->ChildCount(), 4);
  pick->NextPage();
  EXPECT_EQ(pick->ChildCount(), 4);
}

TEST_F(MenuTest, UnderscoresAndDbListsAndFrontFills) {
  Menu m;
  Build(m, "<m><menu>0 0 bottom<save>Save_as right bottom<x>x</x></save></menu></m>");
  // An underscore in a definition file's label is shown as a space.
  EXPECT_STREQ(m.Find("save")->Label->GetText(), "Save as");
  // Only submenu elements count. The first two, with their spaces trimmed, give the side and
  // direction; the other element is skipped; the last two become labels.
  const std::string db = Write("list.db",
                               "<l><submenu> right </submenu><submenu>bottom</submenu>"
                               "<other>no</other><submenu>my_file</submenu>"
                               "<submenu>two</submenu></l>");
  m.FillFromList("save", db.c_str(), ListEnd::kFront);
  Menu* save = m.Find("save");
  // Front fills put the last label first; labels from lists keep their underscores.
  ASSERT_EQ(save->ChildCount(), 3);
  EXPECT_STREQ(save->ChildAt(0)->Label->GetText(), "two");
  // Keys number entries in list order, so "two" is 2 even though it is put first; the existing
  // item x stays last.
  EXPECT_STREQ(save->ChildAt(0)->FileName.CStr(), "2");
  EXPECT_STREQ(save->ChildAt(1)->Label->GetText(), "my_file");
  EXPECT_STREQ(save->ChildAt(2)->FileName.CStr(), "x");
}

TEST_F(MenuTest, AFrontFillLaysOutAsOneInsertionAtATime) {
  // For each direction, including the unknown "nowhere", and with or without an item already
  // there, a batch front fill must match forty single AddItemFront calls.
  for (const char* dir : {"bottom", "right", "top", "left", "nowhere"}) {
    for (bool withItem : {false, true}) {
      SCOPED_TRACE(std::string(dir) + (withItem ? " after an item" : " empty"));
      const std::string def = std::string("<m><size>30 12</size><subbutton>20 8</subbutton>") +
                              "<menu>100 100 right<a>A right " + dir +
                              (withItem ? "<z>Z</z>" : "") + "</a></menu></m>";
      // The first two entries give the side and direction; forty labels e0..e39 follow.
      std::vector<String> entries = {"right", dir};
      for (int i = 0; i < 40; ++i) entries.push_back(("e" + std::to_string(i)).c_str());
      Menu batch, single;
      Build(batch, def);
      Build(single, def);
      batch.FillFromEntries("a", entries, ListEnd::kFront);
      Menu* a = single.Find("a");
      // Sets by hand what the batch fill takes from its first two entries.
      a->LayoutDir = "right";
      a->PlaceDir = dir;
      for (size_t i = 2; i < entries.size(); ++i)
        a->AddItemFront(entries[i].CStr())->SetFileName(std::to_string(i - 1).c_str());
      EXPECT_EQ(Level(batch.Find("a")), Level(a));
    }
  }
}

TEST_F(MenuTest, BadFilesGiveOneLineAndADefinedMenu) {
  // A hundred nested submenus d0..d99, each opening right and down.
  std::string deep = "<m><menu>0 0 right";
  for (int i = 0; i < 100; ++i) deep += "<d" + std::to_string(i) + ">D right bottom";
  for (int i = 99; i >= 0; --i) deep += "</d" + std::to_string(i) + ">";
  deep += "</menu></m>";
  std::string many = "<m><menu>0 0 bottom";
  // Five more leaf items than kMaxMenuItems.
  for (int i = 0; i < kMaxMenuItems + 5; ++i) many += "<i>I</i>";
  many += "</menu></m>";
  // Each case gives the one warning line expected and how many top-level items survive.
  struct Case {
    const char* Name;
    std::string Text;
    std::string Message;
    int TopItems;
  } cases[] = {
      {"empty", "", "menu t.menu: no menu element; the menu is empty\n", 0},
      {"no menu element", "<m><size>10 10</size></m>",
       "menu t.menu: no menu element; the menu is empty\n", 0},
      {"truncated", "<m><menu>0 0 right<a>A</a><b>B</b>",
       "menu t.menu: the file ends inside an element; the menu is built from what was read\n", 2},
      {"binary junk", std::string("\x00\xff<<\x01", 5),
       "menu t.menu: no menu element; the menu is empty\n", 0},
      {"bad size", "<m><size>0 99999</size><menu>0 0 right<a>A</a></menu></m>",
       "menu t.menu: size is not two numbers from 1 to 2048; using 80 30\n", 1},
      {"words for numbers", "<m><color>red</color><menu>x y<a>A</a></menu></m>",
       "menu t.menu: color is not four numbers\n", 1},
      {"an item without a label", "<m><menu>0 0 right<a></a><b>B</b></menu></m>",
       "menu t.menu: items without a label show their key\n", 2},
      {"a submenu without directions", "<m><menu>0 0 right<a>A<b>B</b></a></menu></m>",
       "menu t.menu: submenus without both directions open right, going down\n", 1},
      {"nested deeply", deep, "menu t.menu: submenus nested deeper than 32 levels are left out\n",
       1},
      {"too many items", many, "menu t.menu: only the first 10000 items are built\n",
       kMaxMenuItems},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Menu m;
    EXPECT_EQ(Build(m, c.Text), c.Message);
    EXPECT_EQ(m.ChildCount(), c.TopItems);
    // Whatever the file held, the menu must still open, draw and hit-test.
    m.ShowSub("a");
    m.Draw();
    m.IsIn(5, 5, 1, 1);
  }
  Menu m;
  Build(m, deep);
  // d31, at depth 32, is the deepest level kept; d32 and deeper are dropped.
  ASSERT_NE(m.Find("d31"), nullptr);
  EXPECT_EQ(m.Find("d32"), nullptr);
  EXPECT_EQ(m.Find("d31")->Depth(), 32);
  // The label of an item without one is its key.
  Build(m, "<m><menu>0 0 right<a></a></menu></m>");
  EXPECT_STREQ(m.Find("a")->Label->GetText(), "a");
  // Unreadable files.
  CaptureWarnings();
  // A missing file gives one message naming its path and leaves the menu with no items.
  m.Load((Dir + "/missing.menu").c_str());
  EXPECT_EQ(CapturedWarnings(), "menu: cannot read the menu file " + Dir + "/missing.menu\n");
  EXPECT_EQ(m.ChildCount(), 0);
}

TEST_F(MenuTest, BadListFiles) {
  Menu m;
  Build(m, "<m><menu>0 0 right<a>A right bottom</a></menu></m>");
  // The count line and two direction lines, then kMaxMenuListEntries+100 labels.
  std::string big = std::to_string(kMaxMenuListEntries + 102) + "\nbottom\nbottom\n";
  for (int i = 0; i < kMaxMenuListEntries + 100; ++i) big += "e" + std::to_string(i) + "\n";
  // Each case gives the file to write, the expected warning with % standing for its full path, and
  // the items built.
  struct Case {
    const char* Name;
    std::string File;
    std::string Text;
    std::string Message;
    int Items;
  } cases[] = {
      {"missing", "none.vec", "", "menu: cannot read the list file %\n", 0},
      {"neither vec nor db", "list.txt", "2\nbottom\nbottom\n",
       "menu: cannot read the list file %\n", 0},
      {"only one entry", "short.vec", "1\nbottom\n",
       "menu: a list for a needs a side and a direction before its labels\n", 0},
      {"a count larger than the lines", "long.vec", "99\nright\nbottom\nx\n", "", 1},
      {"a misspelt side", "typo.vec", "3\nrigth\nbottom\nx\n",
       "menu: the side \"rigth\" of the list for a is not right, bottom, left or top\n", 1},
      {"a misspelt direction", "typo2.vec", "3\nright\nbotom\nx\n",
       "menu: the direction \"botom\" of the list for a is not right, bottom, left or top\n", 1},
      {"thousands of entries", "big.vec", big,
       "menu: only the first 10000 entries of the list for a are used\n", kMaxMenuListEntries},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    std::string path = Dir + "/" + c.File;
    // Empty text writes no file, so the missing case really has none.
    if (!c.Text.empty()) Write(c.File, c.Text);
    std::string want = c.Message;
    if (want.find('%') != std::string::npos) want.replace(want.find('%'), 1, path);
    Menu* a = m.Find("a");
    // Children are cleared so each fill starts from an empty submenu.
    a->Children.clear();
    CaptureWarnings();
    m.FillFromList("a", path.c_str(), ListEnd::kBack);
    const std::string got = CapturedWarnings();
    EXPECT_EQ(got, want);
    EXPECT_EQ(a->ChildCount(), c.Items);
    // The submenu keeps a List exactly when items were built from it.
    EXPECT_EQ(a->List != nullptr, c.Items > 0);
  }
  // Given more entries directly, the fill says so.
  std::vector<String> entries = {"bottom", "bottom"};
  // One entry over the cap, after the two direction entries.
  for (int i = 0; i < kMaxMenuListEntries + 1; ++i) entries.push_back("e");
  m.Find("a")->Children.clear();
  CaptureWarnings();
  m.FillFromEntries("a", entries, ListEnd::kFront);
  EXPECT_EQ(CapturedWarnings(), "menu: only the first 10000 entries of the list for a are used\n");
  EXPECT_EQ(m.Find("a")->ChildCount(), kMaxMenuListEntries);
  // Paging at 5 keeps five boxes of the capped list.
  m.Find("a")->SetPaging(5);
  EXPECT_EQ(m.Find("a")->ChildCount(), 5);
}

// Screen colour without alpha, as 0xRRGGBB.
Uint32 Rgb(int x, int y) {
  // The pixel is unpacked through the display's own format, so the check does not depend on the
  // pixel layout.
  const Uint32 p = ScreenAt(x, y);
  Uint8 r = 0, g = 0, b = 0;
  SDL_GetRGB(p, SDL_GetVideoSurface()->format, &r, &g, &b);
  return (Uint32{r} << 16) | (Uint32{g} << 8) | b;
}

TEST_F(MenuTest, TheBoxUnderThePointerIsLighter) {
  // A at (0, 0) opens B below it; C stands right of A. Boxes 20 x 10, blue, no border.
  const std::string items = "<menu>0 0 right<a>A bottom bottom<b>B</b></a><c>C</c></menu></m>";
  const std::string head = "<m><size>20 10</size><color>0 0 255 255</color><border>0</border>";
  // Tag goes between the head and the items; Lit is the colour expected in the box under the
  // pointer.
  struct Case {
    const char* Name;
    const char* Tag;
    Uint32 Lit;
    const char* Message;
  } cases[] = {
      {"lighter by default", "", 0x7F7FFF, ""},
      {"on", "<highlight>on</highlight>", 0x7F7FFF, ""},
      {"a colour of its own", "<highlight>0 200 0 255</highlight>", 0x00C800, ""},
      {"off", "<highlight>off</highlight>", 0x0000FF, ""},
      {"junk", "<highlight>bright</highlight>", 0x7F7FFF,
       "menu t.menu: highlight is not four numbers, on or off; using a lighter fill\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Menu m;
    EXPECT_EQ(Build(m, head + c.Tag + items), c.Message);
    // Only the off case expects the plain blue, so "on" is derived from Lit.
    const bool on = c.Lit != 0x0000FF;
    // Moves the pointer, lets Update choose the highlighted box, then draws onto a cleared screen.
    auto drawAt = [&](int x, int y) {
      gMouseX = x;
      gMouseY = y;
      m.Update();
      ClearScreen(0);
      m.Draw();
    };
    // 25,5 lies in C (x 20..40); 21,1 is inside C and 1,1 is inside A.
    drawAt(25, 5);  // over C
    EXPECT_EQ(m.Highlighted(), on ? m.Find("c") : nullptr);
    EXPECT_EQ(Rgb(21, 1), c.Lit);
    EXPECT_EQ(Rgb(1, 1), 0x0000FFu);
    // Over B while A's submenu is closed: nothing there; open, B lights up and C goes back.
    drawAt(5, 15);
    EXPECT_EQ(m.Highlighted(), nullptr);
    EXPECT_EQ(Rgb(21, 1), 0x0000FFu);
    m.ShowSub("a");
    drawAt(5, 15);
    EXPECT_EQ(m.Highlighted(), on ? m.Find("b") : nullptr);
    EXPECT_EQ(Rgb(1, 11), c.Lit);
    // Closing the submenu under the pointer takes the highlight away.
    m.HideSub(nullptr);
    drawAt(5, 15);
    EXPECT_EQ(m.Highlighted(), nullptr);
    drawAt(100, 100);
    EXPECT_EQ(Rgb(1, 1), 0x0000FFu);
    // The boxes stay where they were, and hits still select.
    EXPECT_EQ(Level(&m), "a A 0,0 20x10 | c C 20,0 20x10");
    EXPECT_TRUE(m.IsIn(25, 5, 1, 1));
    EXPECT_STREQ(m.SelectedName(), "c");
  }
}

TEST_F(MenuTest, HiddenMenusAndItemsGoneByPagingLightNothing) {
  Menu m;
  Build(m, "<m><size>20 10</size><menu>0 0 bottom<a>A right bottom<x>X</x></a></menu></m>");
  // Five entries come after the first two, the side and direction.
  m.FillFromEntries("a", {"right", "bottom", "1", "2", "3", "4", "5"}, ListEnd::kBack);
  m.ShowSub("a");
  m.Find("a")->SetPaging(3);  // 1, 2, Next from (20, 0) down
  // 25,25 lies in the third box of the submenu column, which starts at 20,0 with rows of 10: the
  // Next box.
  gMouseX = 25;
  gMouseY = 25;
  m.Update();
  ASSERT_NE(m.Highlighted(), nullptr);
  EXPECT_STREQ(m.Highlighted()->FileName.CStr(), "Next");
  // NextPage deletes the lit Next box, and the highlight is cleared with it.
  m.Find("a")->NextPage();  // the lit box is deleted with its page
  EXPECT_EQ(m.Highlighted(), nullptr);
  // The next Update finds the new page's Next in the same place.
  m.Update();
  ASSERT_NE(m.Highlighted(), nullptr);
  EXPECT_STREQ(m.Highlighted()->FileName.CStr(), "Next");
  m.Hide();
  // A hidden menu highlights nothing.
  m.Update();
  EXPECT_EQ(m.Highlighted(), nullptr);
}

TEST_F(MenuTest, MisspeltSidesAndDirectionsNameTheLine) {
  struct Case {
    const char* Name;
    const char* Text;
    const char* Message;
  } cases[] = {
      {"the top row's direction", "<m>\n<menu>0 0 rigth\n<a>A</a>\n</menu>\n</m>\n",
       "menu t.menu, line 2: the direction \"rigth\" is not right, bottom, left or top\n"},
      {"an item's side", "<m>\n<menu>0 0 right\n<a>A botom bottom\n<b>B</b>\n</a>\n</menu>\n</m>\n",
       "menu t.menu, line 3: the side \"botom\" is not right, bottom, left or top\n"},
      {"an item's direction",
       "<m>\n<size>9 9</size>\n<menu>0 0 right\n<a>A</a>\n<z>Z left lft\n<b>B</b>\n</z>\n"
       "</menu>\n</m>\n",
       "menu t.menu, line 5: the direction \"lft\" is not right, bottom, left or top\n"},
      {"every word right", "<m><menu>0 0 left<a>A top right<b>B</b></a></menu></m>", ""},
      {"a leaf's words are checked too", "<m><menu>0 0 top<a>A Right bottom</a></menu></m>",
       "menu t.menu, line 1: the side \"Right\" is not right, bottom, left or top\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Menu m;
    EXPECT_EQ(Build(m, c.Text), c.Message);
  }
}

// The guide's complete menu file (docs/script-language.md, example "menu_file") loads without a
// warning and gives what the guide says.
TEST_F(MenuTest, TheGuidesMenuFileLoadsAsDescribed) {
  // ADV_SOURCE_DIR is a build-time macro pointing at the source tree.
  std::ifstream in(std::string(ADV_SOURCE_DIR) + "/docs/script-language.md");
  std::string line, file;
  bool inside = false, found = false;
  // Collects the lines between the opening fence "```file example=menu_file " and the next line
  // starting with ```. The closing check runs before a line is appended, and inside is set only
  // after it, so neither fence is kept.
  while (std::getline(in, line)) {
    if (inside && line.rfind("```", 0) == 0) break;
    if (inside) file += line + "\n";
    if (line.rfind("```file example=menu_file ", 0) == 0) inside = found = true;
  }
  ASSERT_TRUE(found) << "the guide has no file block of the example menu_file";
  Menu m;
  EXPECT_EQ(Build(m, file), "");
  EXPECT_EQ(Level(&m),
            "talk Talk 20,400 100x24 | look Look 120,400 100x24 | bye Bye 220,400 100x24");
  m.ShowSub("talk");
  // Talk's submenu opens upward: 400-24=376, then 352.
  EXPECT_EQ(Level(m.Find("talk")),
            "way The way home 20,376 140x24 | weather The weather 20,352 140x24");
  m.ShowSub("look");
  // Look's submenu runs right from 120: Up at 120+140=260.
  EXPECT_EQ(Level(m.Find("look")), "door The door 120,376 140x24 | up Up 260,376 140x24");
  // The guide's file sets both highlight fills.
  ASSERT_NE(m.HighlightBackground, nullptr);
  ASSERT_NE(m.HighlightSubBackground, nullptr);
}

TEST_F(MenuTest, TheGameFactoryBuildsAndFreesMenus) {
  const std::string path = Write("game.menu", kExample);
  Game game;
  Menu* menu = nullptr;
  // NewMenu fills the pointer passed by reference and registers the menu as a scene image owned by
  // the game.
  game.NewMenu(&game, menu, path.c_str());
  ASSERT_NE(menu, nullptr);
  EXPECT_TRUE(gScene->HasImage(menu));
  EXPECT_EQ(menu->Owner, &game);
  EXPECT_EQ(menu->ChildCount(), 2);
  // Freeing removes the menu from the scene and sets the caller's pointer to null.
  game.FreeImage(menu);
  EXPECT_EQ(menu, nullptr);
  EXPECT_EQ(gScene->ImageCount(), 0);
}

}  // namespace
