// The walk-path editor driven by pushed mouse and key events: vertices placed and joined,
// path ids typed, vertices removed, the graph panned, saved and loaded back by the walk-graph
// loader.
#include "tools/path_editor.h"

#include <gtest/gtest.h>

#include "tools/tool_fixture.h"

using namespace adv;
using namespace testtools;

namespace {

class PathEditorTest : public ToolTest {
 protected:
  std::unique_ptr<PathEditor> Make() {
    Graph = Dir + "/graph";
    PathEditor::Files files;
    MenuFile = Write("editor.db",
                     "<m><size>80 20</size><menu>0 100 bottom<addrem>Add</addrem>"
                     "<savept>Save</savept><exit>Exit</exit></menu></m>");
    files.Menu = MenuFile.c_str();
    BgName = Dir + "/bg";
    GraphName = Write("path", Graph);
    AnimName = Dir + "/anim";
    files.Background = BgName.c_str();
    files.Graph = GraphName.c_str();
    files.Animation = AnimName.c_str();
    auto editor = std::make_unique<PathEditor>(files);
    editor->Running = 1;
    return editor;
  }
  void Ctrl(PathEditor& e, SDLKey key) {
    Hold(SDLK_LCTRL);
    Key(e, key);
    Hold(SDLK_LCTRL, false);
  }
  void Type(PathEditor& e, const std::string& text) {
    for (char c : text) Key(e, static_cast<SDLKey>(c), static_cast<Uint16>(c));
  }
  std::string Graph, MenuFile, BgName, GraphName, AnimName;
};

TEST(PathEditorNames, GreyLevelsAndModeNames) {
  struct Case {
    float z;
    int grey;
  } cases[] = {{-1.0f, 0}, {0.0f, 127}, {1.0f, 254}, {-2.0f, 0}, {3.0f, 255}, {0.5f, 190}};
  for (const Case& c : cases) EXPECT_EQ(GreyOf(c.z), c.grey) << c.z;
  EXPECT_STREQ(EditorModeName(0), "initial");
  EXPECT_STREQ(EditorModeName(6), "suwaking");
  EXPECT_STREQ(EditorModeName(14), "loading bkg");
  EXPECT_STREQ(EditorModeName(15), "");
}

TEST_F(PathEditorTest, ThreeVerticesJoinedSavedAndLoadedBack) {
  auto e = Make();
  Key(*e, SDLK_v);
  EXPECT_EQ(e->Mode, kModeAddRemove);
  EXPECT_STREQ(e->Status->GetText(), "adding/removing v/e");
  Click(*e, 100, 100);
  EXPECT_EQ(e->Mode, kModeActiveAdd);
  Click(*e, 200, 100);
  Click(*e, 200, 205);
  Click(*e, 104, 103);  // near the first vertex: joins back to it, adds nothing
  ASSERT_EQ(e->Path->Graph.Count(), 3);
  EXPECT_TRUE(e->Path->Graph.HasEdge(0, 1));
  EXPECT_TRUE(e->Path->Graph.HasEdge(1, 2));
  EXPECT_TRUE(e->Path->Graph.HasEdge(2, 0));
  EXPECT_EQ(e->Path->Lines.Count(), 3);  // each connection drawn once
  EXPECT_EQ(e->Path->Points.Count(), 3);
  Key(*e, SDLK_ESCAPE);
  EXPECT_EQ(e->Mode, kModeAddRemove);

  // A path id for the third vertex.
  Key(*e, SDLK_p);
  Click(*e, 201, 204);
  EXPECT_EQ(e->Mode, kModeWritePathId);
  Key(*e, SDLK_BACKSPACE);
  Type(*e, "7");
  Key(*e, SDLK_RETURN);
  EXPECT_EQ(e->Mode, kModeSetPathId);
  EXPECT_EQ(e->Path->Graph.At(2)->PathId, 7);

  // Ctrl+S with the remembered file name, Return saves.
  Ctrl(*e, SDLK_s);
  EXPECT_EQ(e->Mode, kModeSavePath);
  EXPECT_STREQ(e->PathLoader->GetText(), Graph.c_str());
  Key(*e, SDLK_RETURN);
  EXPECT_EQ(e->Mode, kModeInitial);

  WalkGraph loaded;
  ASSERT_EQ(loaded.LoadGraph(Graph.c_str(), 0.0f), e->Path->Graph.LoadGraph(Graph.c_str(), 0.0f));
  ASSERT_EQ(loaded.Count(), 3);
  const int expected[3][3] = {{100, 100, 0}, {200, 100, 0}, {200, 205, 7}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(loaded.At(i)->X, expected[i][0]);
    EXPECT_EQ(loaded.At(i)->Y, expected[i][1]);
    EXPECT_EQ(loaded.At(i)->PathId, expected[i][2]);
  }
  EXPECT_TRUE(loaded.HasEdge(0, 1) && loaded.HasEdge(1, 2) && loaded.HasEdge(0, 2));
  e.reset();
  EXPECT_EQ(Read(GraphName), Graph);  // the field remembers the name
}

TEST_F(PathEditorTest, RightClickRemovesVerticesAndEdges) {
  auto e = Make();
  Key(*e, SDLK_v);
  Click(*e, 100, 100);
  Click(*e, 200, 100);
  Click(*e, 300, 100);
  Click(*e, 0, 0, SDL_BUTTON_RIGHT);  // back to adding without a current vertex
  EXPECT_EQ(e->Mode, kModeAddRemove);
  Click(*e, 150, 101, SDL_BUTTON_RIGHT);  // on the first edge, far from vertices
  EXPECT_FALSE(e->Path->Graph.HasEdge(0, 1));
  EXPECT_TRUE(e->Path->Graph.HasEdge(1, 2));
  Click(*e, 310, 100, SDL_BUTTON_RIGHT);  // within 20 pixels of the third vertex
  EXPECT_EQ(e->Path->Graph.At(2), nullptr);
  EXPECT_EQ(e->Path->Points.Count(), 2);
  EXPECT_EQ(e->Path->Lines.Count(), 0);
}

TEST_F(PathEditorTest, DragMovesSelectedVertexAndSpacePansAll) {
  auto e = Make();
  Key(*e, SDLK_v);
  Click(*e, 100, 100);
  Key(*e, SDLK_z);
  EXPECT_EQ(e->Mode, kModeZooming);
  Warp(101, 101);
  Frames(*e);
  PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT);
  Frames(*e);
  EXPECT_EQ(e->Mode, kModeMovingVertex);
  Warp(131, 91);
  Frames(*e);
  PushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT);
  Frames(*e);
  EXPECT_EQ(e->Mode, kModeZooming);
  EXPECT_EQ(e->Path->Graph.At(0)->X, 130);
  EXPECT_EQ(e->Path->Graph.At(0)->Y, 90);

  Hold(SDLK_SPACE);
  PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT);
  Frames(*e);
  EXPECT_EQ(e->Mode, kModeMovingAll);
  Warp(121, 111);
  Frames(*e);
  PushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT);
  Frames(*e);
  Hold(SDLK_SPACE, false);
  EXPECT_EQ(e->Mode, kModeZooming);
  EXPECT_EQ(e->Path->Graph.At(0)->X, 120);
  EXPECT_EQ(e->Path->Graph.At(0)->Y, 110);
  EXPECT_STREQ(e->Coords->GetText(), "121,111");
}

TEST_F(PathEditorTest, MissingGraphOrBackgroundKeepsTheEditorRunning) {
  auto e = Make();
  Ctrl(*e, SDLK_o);
  EXPECT_EQ(e->Mode, kModeLoadPath);
  Key(*e, SDLK_DELETE);
  Type(*e, "nothing");
  Key(*e, SDLK_RETURN);
  EXPECT_EQ(e->Path->Graph.Count(), 0);
  Ctrl(*e, SDLK_l);
  EXPECT_EQ(e->Mode, kModeLoadingBackground);
  Type(*e, "x");
  Key(*e, SDLK_ESCAPE);  // cancel puts the old name back
  EXPECT_STREQ(e->BgLoader->GetText(), "");
  EXPECT_EQ(e->Mode, kModeInitial);
  EXPECT_EQ(e->Running, 1);
}

TEST_F(PathEditorTest, MenuCommandsChangeModeAndExit) {
  auto e = Make();
  Ctrl(*e, SDLK_h);
  ASSERT_TRUE(e->EditorMenu->IsVisible());
  Click(*e, 10, 105);
  EXPECT_EQ(e->Mode, kModeAddRemove);
  Key(*e, SDLK_ESCAPE);
  Ctrl(*e, SDLK_h);
  Click(*e, 10, 145);
  EXPECT_EQ(e->Running, 0);
  EXPECT_STREQ(e->NextGame.CStr(), "exit");
}

}  // namespace
