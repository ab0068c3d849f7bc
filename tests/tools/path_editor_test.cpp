// The walk-path editor driven by pushed mouse and key events: vertices placed and joined,
// path ids typed, vertices removed, the graph panned, saved and loaded back by the walk-graph
// loader.
#include "tools/path_editor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "bindings/path.h"
#include "platform/video.h"
#include "platform/video_fixture.h"
#include "tools/tool_fixture.h"
#include "walk/path_finder.h"

using namespace adv;
using namespace testtools;

namespace {

// The editor needs a screen tall enough for its depth sliders (256 pixels and more).
void SetScreen(int w, int h) {
  gScreen = SDL_SetVideoMode(w, h, 32, 0);
  ASSERT_NE(gScreen, nullptr);
  gScreenWidth = gScreenRect.W = w;
  gScreenHeight = gScreenRect.H = h;
}

class PathEditorTest : public ToolTest {
 public:
  void SetUp() override {
    ToolTest::SetUp();
    SetScreen(800, 600);
  }
  void TearDown() override {
    SetScreen(testvideo::kScreenW, testvideo::kScreenH);
    ToolTest::TearDown();
  }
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
  // In mode 1: a vertex at each point, each joined to the one before.
  void AddChain(PathEditor& e, std::initializer_list<std::pair<int, int>> points) {
    Key(e, SDLK_v);
    for (const auto& [x, y] : points) Click(e, x, y);
    Key(e, SDLK_ESCAPE);
  }
  // A click `v` pixels below the top of a slider bar.
  void OnBar(PathEditor& e, Image* bar, int v) { Click(e, bar->GetPx() + 4, bar->GetPy() + v); }
  // Left press at (x0, y0), move to (x1, y1), release.
  void Drag(PathEditor& e, int x0, int y0, int x1, int y1) {
    Warp(x0, y0);
    Frames(e);
    PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT);
    Frames(e);
    Warp(x1, y1);
    Frames(e);
    PushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT);
    Frames(e);
  }
  // A w x h picture file.
  std::string Picture(const std::string& name, int w, int h) {
    testvideo::EnsureVideo();
    SurfaceView v = testvideo::MakeView(w, h, false, 0x4080C0);
    const std::string path = Dir + "/" + name;
    SaveBmp(v.Surface, path.c_str());
    return path;
  }
  // An animation file whose one action shows a w x h frame.
  std::string AnimationFile(const std::string& name, int w, int h) {
    const std::string frame = Picture(name + ".bmp", w, h);
    return Write(name, "<delay> 1\n<files> 1 " + frame + "\n<action> stand\n\t<f> 0 a 0 0\n");
  }
  std::string Graph, MenuFile, BgName, GraphName, AnimName;
  using ToolTest::Click;
  using ToolTest::Key;
};

// The graph as text: every slot with its place, depth, path id and edges.
std::string GraphOf(PathEditor& e) {
  std::string s;
  for (int i = 0; i < e.Path->Graph.Count(); ++i) {
    const Vertex* v = e.Path->Graph.At(i);
    if (!v) {
      s += "-\n";
      continue;
    }
    s += std::to_string(v->X - e.Background->GetPx()) + "," +
         std::to_string(v->Y - e.Background->GetPy()) + " z" + std::to_string(v->Z) + " id" +
         std::to_string(v->PathId) + " ->";
    for (const Edge& edge : v->Edges()) s += " " + std::to_string(edge.To);
    s += "\n";
  }
  return s;
}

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

TEST_F(PathEditorTest, RedrawWipesWhatNothingCoversBeforeABackgroundIsLoaded) {
  // Without a background, a pointer that moved or a text that changed would leave its old
  // pixels on the screen.
  auto e = Make();
  Frames(*e);
  SDL_Rect spot{400, 500, 10, 10};
  SDL_FillRect(gScreen, &spot, SDL_MapRGB(gScreen->format, 255, 255, 255));
  RequestRedraw();
  Frames(*e);
  Uint8 r = 1, g = 1, b = 1;
  ASSERT_EQ(SDL_LockSurface(gScreen), 0);
  const Uint32 pixel = *reinterpret_cast<Uint32*>(static_cast<Uint8*>(gScreen->pixels) +
                                                  505 * gScreen->pitch + 405 * 4);
  SDL_UnlockSurface(gScreen);
  SDL_GetRGB(pixel, gScreen->format, &r, &g, &b);
  EXPECT_EQ(r + g + b, 0);
}

TEST_F(PathEditorTest, ThreeVerticesJoinedSavedAndLoadedBack) {
  auto e = Make();
  Key(*e, SDLK_v);
  EXPECT_EQ(e->Mode, kModeAddRemove);
  EXPECT_STREQ(e->Status->GetText(), "adding/removing v/e");
  Click(*e, 100, 100);
  EXPECT_EQ(e->Mode, kModeActiveAdd);
  Click(*e, 103, 102);  // the current vertex again: joins nothing, stays current
  EXPECT_EQ(e->Path->Graph.Count(), 1);
  EXPECT_EQ(e->Current, 0);
  EXPECT_EQ(e->Path->Lines.Count(), 0);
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
  Ctrl(*e, SDLK_h);
  EXPECT_FALSE(e->EditorMenu->IsVisible());  // Ctrl+H twice: as it was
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

// A slider value v sets depth (v - 127) / 127 within -1..1, shown in grey GreyOf(depth); the
// handle cannot leave its bar.
TEST_F(PathEditorTest, SliderValuesSetDepthAndGrey) {
  auto e = Make();
  AddChain(*e, {{100, 100}});
  Key(*e, SDLK_z);
  EXPECT_TRUE(e->FirstBar->IsVisible());
  Click(*e, 102, 101, SDL_BUTTON_RIGHT);
  ASSERT_EQ(e->Mode, kModeSetVertex);
  ASSERT_EQ(e->Selection, std::vector<int>{0});
  EXPECT_EQ(e->FirstHandle->GetPy() - e->FirstBar->GetPy(), 127);  // depth 0
  EXPECT_STREQ(e->FirstValue->GetText(), "127");
  struct Case {
    int value;
    float z;
    int grey;
  } cases[] = {{127, 0.0f, 127}, {0, -1.0f, 0}, {254, 1.0f, 254}, {40, -87.0f / 127, 40}};
  for (const Case& c : cases) {
    OnBar(*e, e->FirstBar.get(), c.value);
    const Vertex* v = e->Path->Graph.At(0);
    EXPECT_FLOAT_EQ(v->Z, c.z) << c.value;
    EXPECT_EQ(GreyOf(v->Z), c.grey) << c.value;
    EXPECT_EQ(e->FirstValue->GetText(), std::to_string(c.value)) << c.value;
    int r = -1, g = -1, b = -1;
    Image* point = e->Path->Points.First();
    ASSERT_TRUE(point->GetRGB(point->GetPx(), point->GetPy(), &r, &g, &b));
    EXPECT_EQ(r, c.grey) << "the vertex is redrawn in its grey";
  }
  // The arrows move the active handle by 1 and 10.
  Key(*e, SDLK_UP);
  EXPECT_STREQ(e->FirstValue->GetText(), "39");
  Key(*e, SDLK_RIGHT);
  EXPECT_STREQ(e->FirstValue->GetText(), "49");
  // Dragging the handle (mode 6) far below the bar stops at its bottom: depth 1.
  const int hx = e->FirstHandle->GetPx() + 2, hy = e->FirstHandle->GetPy() + 1;
  Warp(hx, hy);
  Frames(*e);
  PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT);
  Frames(*e);
  EXPECT_EQ(e->Mode, kModeSliding);
  EXPECT_STREQ(e->Status->GetText(), "suwaking");
  Warp(hx, hy + 400);
  Frames(*e);
  EXPECT_STREQ(e->FirstValue->GetText(), "255");
  EXPECT_FLOAT_EQ(e->Path->Graph.At(0)->Z, 1.0f);
  Warp(hx, 0);
  Frames(*e);
  PushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT);
  Frames(*e);
  EXPECT_EQ(e->Mode, kModeSetVertex);
  EXPECT_FLOAT_EQ(e->Path->Graph.At(0)->Z, -1.0f);
  EXPECT_EQ(e->FirstHandle->GetPy(), e->FirstBar->GetPy());
  Key(*e, SDLK_ESCAPE);
  EXPECT_FALSE(e->FirstBar->IsVisible());
}

// A rectangle selects three vertices, lowest on the screen first; Shift while setting a handle
// spreads the depths from the first handle's value to the last's.
TEST_F(PathEditorTest, ShiftSpreadsDepthsOverTheSelection) {
  auto e = Make();
  AddChain(*e, {{100, 300}, {150, 100}, {200, 200}, {500, 500}});
  Key(*e, SDLK_z);
  Drag(*e, 50, 50, 250, 350);
  ASSERT_EQ(e->Mode, kModeSetVertex);
  ASSERT_EQ(e->Selection, (std::vector<int>{0, 2, 1}));
  EXPECT_EQ(e->Markers.Count(), 3);
  OnBar(*e, e->FirstBar.get(), 20);  // every selected vertex to 20
  OnBar(*e, e->LastBar.get(), 200);  // every selected vertex to 200
  EXPECT_FLOAT_EQ(e->Path->Graph.At(1)->Z, 73.0f / 127);
  Hold(SDLK_LSHIFT);
  OnBar(*e, e->FirstBar.get(), 30);  // a = 30, b = 200: 30, 86.7, 143.3
  Hold(SDLK_LSHIFT, false);
  EXPECT_FLOAT_EQ(e->Path->Graph.At(0)->Z, (30.0f - 127) / 127);
  EXPECT_FLOAT_EQ(e->Path->Graph.At(2)->Z, (86.0f - 127) / 127);
  EXPECT_FLOAT_EQ(e->Path->Graph.At(1)->Z, (143.0f - 127) / 127);
  EXPECT_FLOAT_EQ(e->Path->Graph.At(3)->Z, 0.0f);  // not selected
  // Ctrl with a right click adds a vertex to the selection and re-places the handles.
  Hold(SDLK_LCTRL);
  Click(*e, 500, 500, SDL_BUTTON_RIGHT);
  Hold(SDLK_LCTRL, false);
  EXPECT_EQ(e->Selection, (std::vector<int>{0, 2, 1, 3}));
  EXPECT_EQ(e->FirstHandle->GetPy() - e->FirstBar->GetPy(), 30);
  EXPECT_EQ(e->LastHandle->GetPy() - e->FirstBar->GetPy(), 127);
}

// Saving pans back first, so the file holds coordinates relative to the background; the
// background is a picture, the current frame of an animation, or stays when unreadable.
TEST_F(PathEditorTest, SavingAfterPanningIsRelativeToTheBackground) {
  auto e = Make();
  struct Case {
    std::string file;
    int w;
  } cases[] = {{Picture("bg.bmp", 40, 30), 40},
               {AnimationFile("bg.pyz", 16, 12), 16},
               {Dir + "/none.bmp", 16},
               {Dir + "/none.pyz", 16}};
  for (const Case& c : cases) {
    Ctrl(*e, SDLK_l);
    ASSERT_EQ(e->Mode, kModeLoadingBackground);
    e->BgLoader->SetText(c.file.c_str());
    Key(*e, SDLK_RETURN);
    EXPECT_EQ(e->Background->GetW(), c.w) << c.file;
    EXPECT_EQ(e->Background->GetZ(), -10);
  }
  AddChain(*e, {{100, 100}, {160, 100}});
  Key(*e, SDLK_ESCAPE);
  Hold(SDLK_SPACE);
  Drag(*e, 200, 200, 230, 220);
  Hold(SDLK_SPACE, false);
  EXPECT_EQ(e->Background->GetPx(), 30);
  EXPECT_EQ(e->Path->Graph.At(0)->X, 130);
  Warp(231, 221);
  Frames(*e);
  EXPECT_STREQ(e->Coords->GetText(), "201,201");  // the mouse over the background
  Ctrl(*e, SDLK_s);
  Key(*e, SDLK_RETURN);
  EXPECT_EQ(e->Background->GetPx(), 0);
  WalkGraph saved;
  ASSERT_EQ(saved.LoadGraph(Graph.c_str(), 0.0f), LoadResult::Loaded);
  ASSERT_EQ(saved.Count(), 2);
  EXPECT_EQ(saved.At(0)->X, 100);
  EXPECT_EQ(saved.At(0)->Y, 100);
  EXPECT_EQ(saved.At(1)->X, 160);
}

// One preview per vertex slot, zoomed by depth + 1 (0.01 at depth -1) through a filter that
// pivots on its position, standing on the vertex, drawn in front when lower.
TEST_F(PathEditorTest, PreviewsStandOnTheVerticesAtTheirSize) {
  auto e = Make();
  AddChain(*e, {{100, 300}, {200, 100}, {300, 200}});
  Click(*e, 200, 100, SDL_BUTTON_RIGHT);  // slot 1 left empty
  Key(*e, SDLK_z);
  Click(*e, 300, 200, SDL_BUTTON_RIGHT);
  OnBar(*e, e->FirstBar.get(), 0);  // vertex 2: depth -1
  Ctrl(*e, SDLK_k);
  ASSERT_EQ(e->Mode, kModeLoadingAnimation);
  e->AnimLoader->SetText(AnimationFile("hero.pyz", 10, 20).c_str());
  Key(*e, SDLK_RETURN);
  ASSERT_EQ(e->PreviewCount, 3);
  ASSERT_NE(e->Previews, nullptr);
  struct Case {
    int slot;
    bool shown;
    float zoom;
    int x, y;
  } cases[] = {{0, true, 1.0f, 100, 300}, {1, false, 1.0f, 0, 0}, {2, true, 0.01f, 300, 200}};
  for (const Case& c : cases) {
    Animation* a = e->Previews[c.slot];
    Filter* f = e->PreviewFilters[static_cast<size_t>(c.slot)].get();
    EXPECT_EQ(f->PivotType, 1);
    EXPECT_EQ(a->IsVisible() != 0, c.shown) << c.slot;
    if (!c.shown) continue;
    EXPECT_EQ(a->LinkedFilter.Get(), f);
    EXPECT_FLOAT_EQ(static_cast<float>(f->ZoomX), c.zoom);
    EXPECT_FLOAT_EQ(static_cast<float>(f->ZoomY), c.zoom);
    EXPECT_EQ(a->GetPx(), c.x);
    EXPECT_EQ(a->GetPy(), c.y);
    EXPECT_EQ(a->GetZ(), c.y + 30);
  }
  EXPECT_EQ(e->PreviewGroup.Count(), 2);
  Ctrl(*e, SDLK_i);
  EXPECT_FALSE(e->Previews[0]->IsVisible());
  Ctrl(*e, SDLK_i);
  EXPECT_TRUE(e->Previews[0]->IsVisible());
  // A new depth rescales the preview; moving the vertex carries it along.
  Key(*e, SDLK_z);
  Click(*e, 300, 200, SDL_BUTTON_RIGHT);
  OnBar(*e, e->FirstBar.get(), 254);
  EXPECT_FLOAT_EQ(static_cast<float>(e->PreviewFilters[2]->ZoomX), 2.0f);
  Key(*e, SDLK_z);
  Drag(*e, 301, 201, 321, 241);
  EXPECT_EQ(e->Previews[2]->GetPx(), 320);
  EXPECT_EQ(e->Previews[2]->GetZ(), 270);
  EXPECT_FLOAT_EQ(static_cast<float>(e->PreviewFilters[2]->ZoomX), 2.0f);
  e->MenuCommand("closean");
  EXPECT_EQ(e->Previews, nullptr);
  EXPECT_EQ(e->PreviewCount, 0);
  EXPECT_TRUE(e->PreviewFilters.empty());
  EXPECT_EQ(e->PreviewGroup.Count(), 0);
}

// What the editor saves, the script type "path" loads with the same vertices and ways.
TEST_F(PathEditorTest, SavedGraphGivesTheScriptPathTheSameWays) {
  auto e = Make();
  AddChain(*e, {{100, 100}, {300, 100}, {300, 300}, {100, 200}, {100, 100}});
  AddChain(*e, {{300, 100}, {500, 120}});
  AddChain(*e, {{700, 500}});  // alone: no way to it
  Key(*e, SDLK_z);
  Click(*e, 500, 120, SDL_BUTTON_RIGHT);
  OnBar(*e, e->FirstBar.get(), 200);
  Key(*e, SDLK_p);
  Click(*e, 300, 300);
  Type(*e, "4");
  Key(*e, SDLK_RETURN);
  const std::string file = Dir + "/walk.ptf";
  Ctrl(*e, SDLK_s);
  e->PathLoader->SetText(file.c_str());
  Key(*e, SDLK_RETURN);

  PathObject path(nullptr, "walk");
  ASSERT_TRUE(path.Build(file.c_str(), 10, 10, 2.0f, 0));
  WalkGraph& mine = e->Path->Graph;
  ASSERT_EQ(path.Graph.Count(), 6);
  for (int i = 0; i < 6; ++i) {
    const Vertex* a = mine.At(i);
    const Vertex* b = path.Graph.At(i);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(b->X, a->X);
    EXPECT_EQ(b->Y, a->Y);
    EXPECT_NEAR(b->Z, a->Z, 1e-4);
    EXPECT_EQ(b->PathId, a->PathId);
  }
  EXPECT_EQ(path.Graph.At(2)->PathId, 4);
  PathFinder search;
  for (int from = 0; from < 6; ++from) {
    for (int to = 0; to < 6; ++to) {
      const bool found = search.FindWay(mine, from, to);
      const std::vector<int> way = search.Way();
      EXPECT_EQ(search.FindWay(path.Graph, from, to), found) << from << "->" << to;
      EXPECT_EQ(search.Way(), way) << from << "->" << to;
    }
  }
  EXPECT_TRUE(search.FindWay(path.Graph, 4, 3));
  EXPECT_EQ(search.Way(), (std::vector<int>{4, 1, 0, 3}));
}

}  // namespace

TEST_F(PathEditorTest, EveryKindOfChangeIsUndoneAndRedone) {
  struct Case {
    const char* what;
    std::function<void(PathEditorTest&, PathEditor&)> change;
  } cases[] = {
      {"vertex placed",
       [](PathEditorTest& t, PathEditor& e) {
         t.Key(e, SDLK_v);
         t.Click(e, 400, 400);
       }},
      {"vertices joined",
       [](PathEditorTest& t, PathEditor& e) {
         t.Key(e, SDLK_v);
         t.Click(e, 200, 100);
         t.Click(e, 300, 200);
       }},
      {"vertex moved",
       [](PathEditorTest& t, PathEditor& e) {
         t.Key(e, SDLK_z);
         t.Drag(e, 300, 200, 340, 180);
       }},
      {"vertex deleted",
       [](PathEditorTest& t, PathEditor& e) {
         t.Key(e, SDLK_v);
         t.Click(e, 101, 100, SDL_BUTTON_RIGHT);
       }},
      {"edge removed",
       [](PathEditorTest& t, PathEditor& e) {
         t.Key(e, SDLK_v);
         t.Click(e, 155, 107, SDL_BUTTON_RIGHT);
       }},
      {"depth set",
       [](PathEditorTest& t, PathEditor& e) {
         t.Key(e, SDLK_z);
         t.Click(e, 200, 100, SDL_BUTTON_RIGHT);
         t.Key(e, SDLK_RIGHT);
       }},
      {"path id set",
       [](PathEditorTest& t, PathEditor& e) {
         t.Key(e, SDLK_p);
         t.Click(e, 200, 100);
         t.Key(e, SDLK_DELETE);
         t.Key(e, SDLK_7, '7');
         t.Key(e, SDLK_RETURN);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto e = Make();
    AddChain(*e, {{100, 100}, {200, 100}});
    AddChain(*e, {{300, 200}});
    // Panning is no change: undo works on positions against the background.
    e->Pan(5, 7);
    const std::string before = GraphOf(*e);
    const size_t depth = e->UndoDepth();
    c.change(*this, *e);
    const std::string after = GraphOf(*e);
    ASSERT_NE(after, before);
    EXPECT_EQ(e->UndoDepth(), depth + 1);
    Key(*e, SDLK_ESCAPE);
    Ctrl(*e, SDLK_z);
    EXPECT_EQ(GraphOf(*e), before);
    Ctrl(*e, SDLK_y);
    EXPECT_EQ(GraphOf(*e), after);
  }
}

TEST_F(PathEditorTest, PreviewsFollowTheirVerticesThroughUndoAndRedo) {
  auto e = Make();
  AddChain(*e, {{100, 300}, {200, 100}});
  Ctrl(*e, SDLK_k);
  e->AnimLoader->SetText(AnimationFile("hero.pyz", 10, 20).c_str());
  Key(*e, SDLK_RETURN);
  ASSERT_EQ(e->PreviewCount, 2);
  Key(*e, SDLK_z);
  Drag(*e, 200, 100, 240, 120);
  ASSERT_EQ(e->Previews[1]->GetPx(), 240);
  Ctrl(*e, SDLK_z);
  EXPECT_EQ(e->Previews[1]->GetPx(), 200);
  // A removed vertex takes its preview along, through undo and redo too.
  Key(*e, SDLK_v);
  Click(*e, 201, 100, SDL_BUTTON_RIGHT);
  ASSERT_FALSE(e->Path->Graph.At(1));
  EXPECT_FALSE(e->Previews[1]->IsVisible());
  Key(*e, SDLK_ESCAPE);
  Ctrl(*e, SDLK_z);
  ASSERT_TRUE(e->Path->Graph.At(1));
  EXPECT_TRUE(e->Previews[1]->IsVisible());
  Ctrl(*e, SDLK_y);
  EXPECT_FALSE(e->Previews[1]->IsVisible());
}

TEST_F(PathEditorTest, UndoKeepsAHundredChangesAndTheStatusBarTells) {
  auto e = Make();
  Key(*e, SDLK_v);
  // The handlers directly: a hundred and ten frames of drawing would only cost time. Each
  // vertex stands alone (Escape after each), as drawing the edges would too.
  gCurrentEvent.type = SDL_KEYDOWN;
  gCurrentEvent.key.keysym.sym = SDLK_ESCAPE;
  for (int i = 0; i < 110; ++i) {
    gMouseX = 20 + (i % 20) * 30;
    gMouseY = 20 + (i / 20) * 30;
    e->OnMouseLClick();
    e->OnKeyDown();
  }
  Key(*e, SDLK_ESCAPE);
  EXPECT_EQ(e->Path->Graph.Count(), 110);
  EXPECT_EQ(e->UndoDepth(), kEditorUndoLimit);
  Hold(SDLK_LCTRL);
  gCurrentEvent.type = SDL_KEYDOWN;
  gCurrentEvent.key.keysym.sym = SDLK_z;
  for (int i = 0; i < 109; ++i) e->OnKeyDown();
  Hold(SDLK_LCTRL, false);
  Ctrl(*e, SDLK_z);
  EXPECT_EQ(e->Path->Graph.Count(), 10);  // the oldest ten steps are gone
  EXPECT_NE(std::string(e->StatusBar->GetText()).find("| nothing to undo"), std::string::npos)
      << e->StatusBar->GetText();
  Ctrl(*e, SDLK_y);
  EXPECT_EQ(e->Path->Graph.Count(), 11);
  Key(*e, SDLK_z);
  Click(*e, 20, 20, SDL_BUTTON_RIGHT);
  EXPECT_STREQ(
      e->StatusBar->GetText(),
      "mode: set vertex | vertices: 11 | selected: 1 | vertex 0 at 20,20 depth 0.00 path id 0 | "
      "redone");
  Key(*e, SDLK_F1);
  EXPECT_FALSE(e->StatusBar->IsVisible());
}
