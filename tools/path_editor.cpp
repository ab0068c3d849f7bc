/*
 * Implements the walk-path editor: PathEditor keeps the graph inside EditedPath, which rebuilds
 * vertex and edge marks from it after changes, plus a menu, file name fields, depth sliders,
 * markers and animation previews. Mouse and key events are dispatched on Mode, a state that
 * SetMode also names in the top-left text; the click, release and key handlers follow their work
 * with CommitChange and RefreshStatus. Undo keeps whole copies of the graph in background-relative
 * coordinates, so panning alone is not a change. A vertex depth in -1..1 appears as a grey or
 * slider level 0..255 through GreyOf and SetDepth.
 */
#include "tools/path_editor.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstring>
#include <filesystem>
#include <string>

#include "core/files.h"
#include "core/log.h"
#include "platform/input.h"
#include "scene/animation.h"
#include "scene/scene.h"
#include "tools/status_line.h"

namespace adv {

namespace {

// The editor's menu, written into a game folder that has no menu file yet.
const char kDefaultEditorMenu[] =
    "<< The walk-path editor's menu (Ctrl+H shows it). >>\n"
    "<editor>\n"
    "  <size>130 24</size>\n"
    "  <menu>0 40 bottom\n"
    "    <game>Editor right bottom\n"
    "      <exit>Exit</exit>\n"
    "    </game>\n"
    "    <addrem>Add_remove</addrem>\n"
    "    <zoom>Move_depth</zoom>\n"
    "    <setpath>Path_ids</setpath>\n"
    "    <loadpt>Load_graph</loadpt>\n"
    "    <savept>Save_graph</savept>\n"
    "    <initpos>Home</initpos>\n"
    "    <loadbg>Background</loadbg>\n"
    "    <anima>Preview right bottom\n"
    "      <loadan>Load_animation</loadan>\n"
    "      <closean>Close_previews</closean>\n"
    "    </anima>\n"
    "  </menu>\n"
    "</editor>\n";

// A game folder copied without the editor's files still gets its menu.
void EnsureMenuFile(const char* path) {
  // An existing menu file is never overwritten.
  if (!path || FileExists(path)) return;
  std::error_code error;
  const std::filesystem::path parent = std::filesystem::path(path).parent_path();
  // The error_code overload does not throw; a folder that cannot be made shows up as the write
  // below failing.
  if (!parent.empty()) std::filesystem::create_directories(parent, error);
  // sizeof counts the terminating NUL, which is left out of the file.
  if (WriteWholeFile(path, kDefaultEditorMenu, sizeof kDefaultEditorMenu - 1))
    Warn("ptbuilder: %s was missing; the editor's menu is written there", path);
  else
    Warn("ptbuilder: %s is missing and cannot be written", path);
}

// EditorModeName indexes this table by mode number, so its entries keep the order of the mode
// values.
const char kModeNames[kEditorModeCount][32] = {"initial",     "adding/removing v/e", "active add",
                                               "zooming",     "moving vertex",       "set vertex",
                                               "suwaking",    "set idpath",          "write idpath",
                                               "load path",   "save path",           "moving all",
                                               "moving rect", "loading an",          "loading bkg"};

// A vertex counts as under the pointer within this many pixels; removing with a right click
// reaches further, to kRemovePixels.
constexpr int kNearPixels = 10;
constexpr int kGraphDepth = 900;
constexpr int kRemovePixels = 20;
constexpr int kStatusHeight = 18;

bool Held(int sym) {
  return IsKeyDownNow(sym);
}

// The left Ctrl key as a key press finds it: held in the key state, or held when the press was
// made (a quick Ctrl+key may already read as released in the state when the press is handled).
bool LeftCtrlWithKey() {
  // SDL records the modifiers at the time of the press in keysym.mod.
  if (gCurrentEvent.type == SDL_KEYDOWN && (gCurrentEvent.key.keysym.mod & KMOD_LCTRL)) return true;
  return Held(SDLK_LCTRL);
}

bool EndsWith(const char* s, const char* tail) {
  // Only the tail is compared, so "bg.pyz" and "bgpyz" both match "pyz".
  const size_t n = std::strlen(s), m = std::strlen(tail);
  return n >= m && std::strcmp(s + n - m, tail) == 0;
}

}  // namespace

// Example: z = -1 gives 0, z = 0 gives 127, z = 1 gives 254; NaN fails the comparison and gives 0.
int GreyOf(float z) {
  const float g = std::trunc((z + 1.0f) * 127.0f);
  if (!(g > 0.0f)) return 0;
  return g > 255.0f ? 255 : static_cast<int>(g);
}

const char* EditorModeName(int mode) {
  // Out-of-range modes read as an empty name.
  return mode >= 0 && mode < kEditorModeCount ? kModeNames[mode] : "";
}

// --- the graph under edit ---

EditedPath::EditedPath() = default;

EditedPath::~EditedPath() {
  // The groups hold only weak references; the marks themselves live in OwnedLines and OwnedPoints.
  Lines.Clear();
  Points.Clear();
}

void EditedPath::SetDepth(int i, int v) {
  Vertex* vertex = Graph.At(i);
  if (!vertex) return;
  // The inverse of GreyOf: level 0 gives -1, 127 gives 0, 254 gives 1, and 255 would give slightly
  // above 1, so it is clamped.
  vertex->Z = std::clamp((static_cast<float>(v) - 127.0f) / 127.0f, -1.0f, 1.0f);
}

void EditedPath::Rebuild() {
  Lines.Clear();
  Points.Clear();
  OwnedLines.clear();
  OwnedPoints.clear();
  // Each vertex draws only edges to vertices not yet visited, that is with a higher index, so an
  // edge stored on both ends gets one line and a self-edge none.
  std::vector<char> visited(static_cast<size_t>(Graph.Count()), 0);
  for (int i = 0; i < Graph.Count(); ++i) {
    Vertex* v = Graph.At(i);
    if (!v) continue;
    auto point = std::make_unique<VertexMark>(i, v->X - 3, v->Y - 3);
    // Depth goes into the red channel only, dark for far vertices.
    point->SetColour(GreyOf(v->Z), 0, 0);
    point->Label.AppendInt(v->PathId);
    Points.Add(point.get());
    OwnedPoints.push_back(std::move(point));
    visited[static_cast<size_t>(i)] = 1;
    for (const Edge& e : v->Edges()) {
      const Vertex* other = Graph.At(e.To);
      // A missing far end or an already visited one gets no line.
      if (!other || visited[static_cast<size_t>(e.To)]) continue;
      auto line = std::make_unique<EdgeMark>(i, e.To);
      line->SetLine(v->X, v->Y, other->X, other->Y);
      line->SetGradient(GreyOf(v->Z), GreyOf(other->Z));
      Lines.Add(line.get());
      OwnedLines.push_back(std::move(line));
    }
  }
  RequestRedraw();
}

void EditedPath::Draw() {
  if (!IsVisible()) return;
  Lines.Draw();
  Points.Draw();
  if (!ShowLabels) return;
  // The path id beside each vertex, with a dark shadow.
  for (const auto& point : OwnedPoints) {
    // A dark copy one pixel down and right is drawn first, then the label in its default colour on
    // top of it.
    Text shadow(point->Label.CStr());
    shadow.SetPos(point->GetPx() + 1, point->GetPy() + 1);
    shadow.CreateText(point->Label.CStr(), 20, 20, 20);
    shadow.Draw();
    Text label(point->Label.CStr());
    label.SetPos(point->GetPx(), point->GetPy());
    label.Draw();
  }
}

// --- the editor ---

PathEditor::PathEditor() {
  Build(Files());
}

PathEditor::PathEditor(const Files& files) {
  Build(files);
}

void PathEditor::Build(const Files& files) {
  // The scene draws only what is there: a black full-screen canvas underneath wipes what the
  // pointer, a changed text or a hidden field left behind, before a background is loaded.
  NewStdBackground();
  // The background canvas is put far below everything else at z -1000; the loaded picture goes at
  // -10.
  if (StdBackground) {
    StdBackground->FillRGBA(0, 0, 0, 255);
    StdBackground->SetZ(-1000);
  }
  Background = std::make_unique<Image>();
  Background->SetZ(-10);
  BgAnim = std::make_unique<Animation>();
  Path = std::make_unique<EditedPath>();
  Path->Show();
  // The graph and the markers over the previews (whose depth is their y + 30).
  Path->SetZ(kGraphDepth);
  Markers.SetZ(kGraphDepth + 1);
  if (gScene) {
    gScene->AddImage(Background.get());
    gScene->AddImage(Path.get());
  }
  // Writing the default first lets NewMenu read a menu even in a folder that lacked one.
  EnsureMenuFile(files.Menu);
  NewMenu(this, EditorMenu, files.Menu);
  // The menu starts hidden; Ctrl+H or the initial mode's click handling shows and hides it.
  EditorMenu->Hide();
  Status = std::make_unique<Text>(EditorModeName(kModeInitial));
  Status->SetPos(4, 4);
  Coords = std::make_unique<Text>("0,0");
  Coords->SetPos(4, 20);
  IdField = std::make_unique<Text>("0");
  IdField->MakeBackground(0, 0, 60, 18, 220, 220, 220, 255);
  IdField->AcceptDigits();
  IdField->Hide();
  BgLoader = std::make_unique<FileNameField>(files.Background, 60, 40, 300, 20, 200, 200, 200, 255);
  PathLoader = std::make_unique<FileNameField>(files.Graph, 60, 40, 300, 20, 200, 200, 200, 255);
  AnimLoader =
      std::make_unique<FileNameField>(files.Animation, 60, 40, 300, 20, 200, 200, 200, 255);
  AddLine = std::make_unique<LineMark>(1);
  AddLine->SetZ(kGraphDepth);
  for (auto& line : RectLines) {
    line = std::make_unique<LineMark>(1);
    line->SetZ(kGraphDepth);
  }
  BuildSliders();
  // Without a known screen size the panel assumes 800 by 600.
  const int w = gScreenWidth > 0 ? gScreenWidth : 800, h = gScreenHeight > 0 ? gScreenHeight : 600;
  StatusPanel = std::make_unique<Canvas>(0, h - kStatusHeight, w, kStatusHeight);
  StatusPanel->FillRGBA(20, 20, 20, 255);
  StatusPanel->SetZ(1001);
  StatusBar = std::make_unique<Text>("");
  StatusBar->SetPos(4, h - kStatusHeight + 1);
  StatusBar->SetZ(1002);
  if (gScene) {
    gScene->AddImage(StatusPanel.get());
    gScene->AddImage(StatusBar.get());
  }
  // Taken after Background exists, since CaptureGraph reads its position; this is the state the
  // first undo returns to.
  Committed = CaptureGraph();
  if (gScene) {
    for (Image* image : std::initializer_list<Image*>{
             Status.get(), Coords.get(), IdField.get(), BgLoader.get(), PathLoader.get(),
             AnimLoader.get(), AddLine.get(), RectLines[0].get(), RectLines[1].get(),
             RectLines[2].get(), RectLines[3].get(), &Markers})
      gScene->AddImage(image);
  }
  // Tools sit at 1000, above the graph (900) and markers (901); the status panel (1001) and its
  // text (1002) go over them.
  for (Image* image :
       std::initializer_list<Image*>{Status.get(), Coords.get(), IdField.get(), BgLoader.get(),
                                     PathLoader.get(), AnimLoader.get()})
    image->SetZ(1000);
  ResetTools();
  RefreshStatus();
}

void PathEditor::BuildSliders() {
  // Both bars share kSliderTop, which is why FirstBar's top serves as the origin for both handles
  // later.
  const int x = (gScreenWidth > 0 ? gScreenWidth : 800) - kSliderRightMargin;
  FirstBar = std::make_unique<Canvas>(x, kSliderTop, 8, kSliderBarHeight);
  LastBar = std::make_unique<Canvas>(x + 40, kSliderTop, 8, kSliderBarHeight);
  // Handles start 127 rows down, the level GreyOf gives depth 0.
  FirstHandle = std::make_unique<Canvas>(x - 6, kSliderTop + 127, 20, 4);
  LastHandle = std::make_unique<Canvas>(x + 34, kSliderTop + 127, 20, 4);
  FirstValue = std::make_unique<Text>("127");
  FirstValue->SetPos(x - 6, kSliderTop - 22);
  LastValue = std::make_unique<Text>("127");
  LastValue->SetPos(x + 34, kSliderTop - 22);
  // Row v is painted grey v, so a handle's offset from the bar top is both its grey level and its
  // depth level.
  for (Canvas* bar : {FirstBar.get(), LastBar.get()}) {
    // Dark at the top (depth -1) to light at the bottom (depth 1), as the vertices are drawn.
    for (int v = 0; v < kSliderBarHeight; ++v)
      for (int c = 0; c < bar->GetW(); ++c)
        bar->PutRGB(bar->GetPx() + c, bar->GetPy() + v, v, v, v);
  }
  FirstHandle->FillRGBA(230, 200, 40, 255);
  LastHandle->FillRGBA(40, 200, 230, 255);
  ActiveHandle = FirstHandle.get();
  Image* const items[] = {FirstBar.get(),   LastBar.get(),    FirstHandle.get(),
                          LastHandle.get(), FirstValue.get(), LastValue.get()};
  for (Image* item : items) {
    SliderPanel.Add(item);
    item->SetZ(1000);
    if (gScene) gScene->AddImage(item);
  }
}

PathEditor::~PathEditor() {
  // Text input is released so it does not stay directed at a field that is being destroyed.
  ClearTextInput();
  FreePreviews();
  Markers.Clear();
  SliderPanel.Clear();
  FreeImage(EditorMenu);
}

void PathEditor::OnExit() {
  ClearTextInput();
  FreePreviews();
}

void PathEditor::SetMode(int m) {
  // PrevMode lets the end of a Space-drag return to the mode that was active before it.
  PrevMode = Mode;
  Mode = m;
  Status->SetText(EditorModeName(m));
  RequestRedraw();
}

// Run on each change of mode, to drop the fields, lines, markers and sliders of the previous one.
void PathEditor::ResetTools() {
  BgLoader->Hide();
  PathLoader->Hide();
  AnimLoader->Hide();
  Editing = nullptr;
  ClearTextInput();
  EditorMenu->Hide();
  // DeleteAll ends the preview line's point marks instead of only forgetting them.
  AddLine->DeleteAll();
  for (auto& line : RectLines) line->DeleteAll();
  SliderPanel.Hide();
  DeleteMarkers();
  Path->ShowLabels = false;
  IdField->Hide();
  RequestRedraw();
}

int PathEditor::VertexNear(int x, int y) {
  // Nearest gives -1 on an empty graph; otherwise the nearest vertex counts only within
  // kNearPixels.
  const int i = Path->Graph.Nearest(x, y);
  if (i < 0) return -1;
  return Path->Graph.NearestDistance(x, y) <= kNearPixels ? i : -1;
}

int PathEditor::SelectOrAdd(int x, int y) {
  int i = VertexNear(x, y);
  if (i >= 0) return i;
  // A new vertex starts at depth 0 with path id 0; Rebuild gives it a mark at once.
  i = Path->Graph.Add(x, y, 0.0f, 0)->Index();
  Path->Rebuild();
  return i;
}

bool PathEditor::SelectAt(int x, int y, int next) {
  Current = VertexNear(x, y);
  if (Current < 0) return false;
  // Left Ctrl extends the selection; without it a click replaces it.
  if (!Held(SDLK_LCTRL)) Selection.clear();
  // A vertex picked again moves to the end, where the last slider handle follows it. Example: {2,
  // 5} with Ctrl on 2 becomes {5, 2}.
  Selection.erase(std::remove(Selection.begin(), Selection.end(), Current), Selection.end());
  Selection.push_back(Current);
  if (next == kModeMovingVertex) {
    SetMode(kModeMovingVertex);
    ResetTools();
    ShowMarkers();
  } else if (next == kModeWritePathId) {
    SetMode(kModeWritePathId);
    ResetTools();
    Path->ShowLabels = true;
    const Vertex* v = Path->Graph.At(Current);
    IdField->SetPos(v->X, v->Y);
    IdField->SetInt(v->PathId);
    IdField->Show();
    // Digits typed now go to IdField; Return in KeyDownEvent writes them to the vertex.
    SetTextInput(IdField.get());
    AddMarker(Current);
  } else if (next == kModeSetVertex) {
    EnterSetVertex();
  }
  return true;
}

void PathEditor::DeleteMarkers() {
  Markers.Clear();
  OwnedMarkers.clear();
  RequestRedraw();
}

void PathEditor::AddMarker(int i) {
  const Vertex* v = Path->Graph.At(i);
  if (!v) return;
  // An 8 by 8 square centred on the vertex, grey by depth.
  auto mark = std::make_unique<PointMark>(v->X - 4, v->Y - 4, 8);
  mark->SetGrey(GreyOf(v->Z));
  mark->Show();
  Markers.Add(mark.get());
  OwnedMarkers.push_back(std::move(mark));
  RequestRedraw();
}

void PathEditor::ShowMarkers() {
  DeleteMarkers();
  for (int i : Selection) AddMarker(i);
}

void PathEditor::HighlightNear(int x, int y) {
  const int i = VertexNear(x, y);
  // Near a vertex a marker is added without clearing the others; elsewhere all markers go.
  if (i >= 0)
    AddMarker(i);
  else
    DeleteMarkers();
}

void PathEditor::Pan(int dx, int dy) {
  // Vertices are kept in screen coordinates, so panning moves the graph and every overlay
  // together, then rebuilds the marks.
  Path->Graph.Translate(dx, dy);
  if (Background) Background->Move(dx, dy);
  AddLine->Move(dx, dy);
  for (auto& line : RectLines) line->Move(dx, dy);
  Markers.Move(dx, dy);
  PreviewGroup.Move(dx, dy);
  Path->Rebuild();
}

void PathEditor::InitPos() {
  // Pans so the background's corner returns to (0, 0). Example: background at (-120, 40) gives
  // Pan(120, -40).
  Pan(-Background->GetPx(), -Background->GetPy());
}

void PathEditor::EnterSetVertex() {
  SetMode(kModeSetVertex);
  ResetTools();
  ShowMarkers();
  if (!Selection.empty()) {
    // The first handle follows the first selected vertex and the last handle the last one.
    PlaceHandle(Selection.front(), FirstHandle.get());
    PlaceHandle(Selection.back(), LastHandle.get());
  }
  SliderPanel.Show();
  UpdateSliderTexts();
}

void PathEditor::EnterSliding(Image* handle) {
  SetMode(kModeSliding);
  ActiveHandle = handle;
  ResetTools();
  ShowMarkers();
  // The handle jumps to the pointer at once, so the drag starts from where the click was made.
  DragHandle(gMouseY);
  SliderPanel.Show();
  UpdateSliderTexts();
}

void PathEditor::PlaceHandle(int i, Image* handle) {
  const Vertex* v = Path->Graph.At(i);
  if (!v) return;
  // Example: a vertex at depth 0 puts the handle 127 rows below the bar top.
  handle->SetPos(handle->GetPx(), FirstBar->GetPy() + GreyOf(v->Z));
  RequestRedraw();
}

void PathEditor::UpdateSliderTexts() {
  FirstValue->SetInt(FirstHandle->GetPy() - FirstBar->GetPy());
  LastValue->SetInt(LastHandle->GetPy() - FirstBar->GetPy());
  RequestRedraw();
}

void PathEditor::DragHandle(int y) {
  const int top = FirstBar->GetPy();
  const int bottom = top + FirstBar->GetH();
  // The range is inclusive at both ends, so a handle can sit at offset GetH(), one row past the
  // bar; SetDepth clamps the result.
  ActiveHandle->SetPos(ActiveHandle->GetPx(), std::clamp(y, top, bottom));
  if (Held(SDLK_LSHIFT)) {
    // Evenly spaced: a, a + (b - a) / n, a + 2 (b - a) / n ...
    float a = static_cast<float>(FirstHandle->GetPy() - top);
    const float b = static_cast<float>(LastHandle->GetPy() - top);
    // Example: first handle at 0, last at 200 and 4 selected vertices give levels 0, 50, 100, 150
    // in Selection order; the last vertex stops one step short of 200.
    const float step = (b - a) / static_cast<float>(Selection.size());
    for (int i : Selection) {
      Path->SetDepth(i, static_cast<int>(std::trunc(a)));
      PlacePreview(i, PreviewScale::kRescale);
      a += step;
    }
  } else {
    for (int i : Selection) {
      Path->SetDepth(i, ActiveHandle->GetPy() - top);
      PlacePreview(i, PreviewScale::kRescale);
    }
  }
  // The marks are rebuilt once after all depths are set, not per vertex.
  Path->Rebuild();
  UpdateSliderTexts();
}

bool PathEditor::SliderKeys() {
  int step = 0;
  // Up and Down move the active handle one level, Left and Right ten; other keys return false.
  switch (gCurrentEvent.key.keysym.sym) {
    case SDLK_UP:
      step = -1;
      break;
    case SDLK_DOWN:
      step = 1;
      break;
    case SDLK_LEFT:
      step = -10;
      break;
    case SDLK_RIGHT:
      step = 10;
      break;
    default:
      return false;
  }
  DragHandle(ActiveHandle->GetPy() + step);
  return true;
}

void PathEditor::LoadPreviews() {
  FreePreviews();
  // Count includes empty slots, so one animation is made per slot and Previews[i] lines up with
  // vertex i.
  const int n = Path->Graph.Count();
  if (n <= 0) return;
  const char* name = AnimLoader->GetText();
  if (!name || !FileExists(name)) {
    Note("ptbuilder: cannot read the animation %s", name ? name : "");
    return;
  }
  NewAnimationSet(this, Previews, name, n);
  if (!Previews) {
    Note("ptbuilder: cannot read the animation %s", name);
    return;
  }
  // PreviewCount is set only once the set exists; PlacePreview and RestoreGraph check against it.
  PreviewCount = n;
  for (int i = 0; i < n; ++i) {
    // Every slot gets a filter so PreviewFilters[i] keeps matching i, but only slots with a vertex
    // are linked and shown.
    auto filter = std::make_unique<Filter>();
    filter->PivotType = 1;
    Filter* f = filter.get();
    PreviewFilters.push_back(std::move(filter));
    if (Path->Graph.At(i)) {
      f->Link(Previews[i]);
      PlacePreview(i, PreviewScale::kRescale);
      Previews[i]->Show();
      PreviewGroup.Add(Previews[i]);
    } else {
      Previews[i]->Hide();
    }
  }
  RequestRedraw();
}

void PathEditor::PlacePreview(int i, PreviewScale scale) {
  if (i < 0 || i >= PreviewCount || !Previews) return;
  const Vertex* v = Path->Graph.At(i);
  if (!v) return;
  Animation* preview = Previews[i];
  if (scale == PreviewScale::kRescale) {
    // Example: depth -1 gives zoom 0, raised to 0.01; depth 0 gives 1; depth 1 gives 2.
    float zoom = v->Z + 1.0f;
    if (!(zoom > 0.0f)) zoom = 0.01f;
    PreviewFilters[static_cast<size_t>(i)]->SetZoom(zoom, zoom);
  }
  preview->SetPos(v->X, v->Y);
  // Lower characters are drawn in front.
  preview->SetZ(v->Y + 30);
  RequestRedraw();
}

void PathEditor::FreePreviews() {
  // With nothing loaded there is nothing to free and no redraw is requested.
  if (!Previews && PreviewCount == 0) return;
  FreeAnimationSet(Previews);
  PreviewFilters.clear();
  PreviewCount = 0;
  PreviewGroup.Clear();
  RequestRedraw();
}

void PathEditor::EnterAddRemove() {
  SetMode(kModeAddRemove);
  ResetTools();
  // Forgetting both ends means the next click starts a fresh chain instead of continuing an old
  // one.
  Current = Other = -1;
}

void PathEditor::EnterZooming() {
  SetMode(kModeZooming);
  ResetTools();
  SliderPanel.Show();
  UpdateSliderTexts();
}

void PathEditor::EnterSetPathId() {
  SetMode(kModeSetPathId);
  ResetTools();
  Path->ShowLabels = true;
}

void PathEditor::StartFile(int mode, FileNameField* field) {
  SetMode(mode);
  // ResetTools clears Editing and the text input, so the field is chosen and started only after
  // it.
  ResetTools();
  Editing = field;
  field->Show();
  field->StartEditing(*this);
  EditorMenu->Hide();
}

bool PathEditor::HandleKeys() {
  const int key = gCurrentEvent.key.keysym.sym;
  if (key == SDLK_ESCAPE) {
    SetMode(kModeInitial);
    ResetTools();
    return true;
  }
  // Ctrl is checked before the plain keys so Ctrl+Z and Ctrl+P do not also switch mode; any Ctrl
  // combination is consumed.
  if (LeftCtrlWithKey()) {
    switch (key) {
      case SDLK_l:
        StartFile(kModeLoadingBackground, BgLoader.get());
        break;
      case SDLK_h:
        if (EditorMenu->IsVisible())
          EditorMenu->Hide();
        else
          EditorMenu->Show();
        RequestRedraw();
        break;
      case SDLK_s:
        StartFile(kModeSavePath, PathLoader.get());
        break;
      case SDLK_o:
        StartFile(kModeLoadPath, PathLoader.get());
        break;
      case SDLK_k:
        StartFile(kModeLoadingAnimation, AnimLoader.get());
        break;
      case SDLK_i:
        if (PreviewGroup.IsVisible())
          PreviewGroup.Hide();
        else
          PreviewGroup.Show();
        RequestRedraw();
        break;
      case SDLK_p:
        InitPos();
        break;
      case SDLK_z:
        Undo();
        break;
      case SDLK_y:
        Redo();
        break;
      default:
        break;
    }
    return true;
  }
  // F1 shows or hides the status bar in any mode that reaches HandleKeys.
  if (key == SDLK_F1) {
    ToggleStatusBar();
    return true;
  }
  switch (key) {
    case SDLK_v:
      EnterAddRemove();
      return true;
    case SDLK_z:
      EnterZooming();
      return true;
    case SDLK_p:
      EnterSetPathId();
      return true;
    default:
      return false;
  }
}

void PathEditor::MenuCommand(const char* name) {
  if (!name) return;
  // The names match the tags of the default menu; "game" and "anima" open sub-menus instead of
  // acting.
  const String n(name);
  if (n.Equals("game")) {
    EditorMenu->ShowSub("game");
  } else if (n.Equals("exit")) {
    // Hands "exit" on as the next game name, the same name the chooser's exit item writes.
    SetNextGame("exit");
  } else if (n.Equals("addrem")) {
    EnterAddRemove();
  } else if (n.Equals("zoom")) {
    EnterZooming();
  } else if (n.Equals("setpath")) {
    EnterSetPathId();
  } else if (n.Equals("loadpt")) {
    StartFile(kModeLoadPath, PathLoader.get());
  } else if (n.Equals("savept")) {
    StartFile(kModeSavePath, PathLoader.get());
  } else if (n.Equals("initpos")) {
    InitPos();
  } else if (n.Equals("loadbg")) {
    StartFile(kModeLoadingBackground, BgLoader.get());
  } else if (n.Equals("anima")) {
    EditorMenu->ShowSub("anima");
  } else if (n.Equals("loadan")) {
    StartFile(kModeLoadingAnimation, AnimLoader.get());
  } else if (n.Equals("closean")) {
    FreePreviews();
    EditorMenu->Hide();
  }
  RequestRedraw();
}

void PathEditor::LoadBackground() {
  const char* name = BgLoader->GetText();
  // Read aside first: an unreadable file leaves the old picture. A damaged file has had its
  // message from the loader; a missing one gets it here.
  if (!name || !FileExists(name)) {
    Note("ptbuilder: cannot read the background %s", name ? name : "");
    return;
  }
  Image loaded;
  // A .pyz is read as an animation and its current frame copied; any other file is loaded as a
  // picture.
  if (EndsWith(name, "pyz")) {
    if (BgAnim->Load(name) != LoadResult::Loaded || !BgAnim->GetFrame()) {
      Note("ptbuilder: cannot read the background %s", name);
      return;
    }
    loaded.Copy(BgAnim.get());
  } else if (loaded.Load(name) != LoadResult::Loaded) {
    Note("ptbuilder: cannot read the background %s", name);
    return;
  }
  // The old position is kept so the graph stays aligned with the new picture.
  const int x = Background->GetPx(), y = Background->GetPy();
  Background->Copy(&loaded);
  Background->SetPos(x, y);
  Background->SetZ(-10);
  Background->Show();
  RequestRedraw();
}

void PathEditor::Confirm() {
  // Both are saved before SetMode and ResetTools, which reset Mode and clear Editing.
  FileNameField* field = Editing;
  const int mode = Mode;
  SetMode(kModeInitial);
  ResetTools();
  if (!field) return;
  // Panning home first puts the background at (0, 0), so the graph is saved and loaded in
  // background-relative coordinates.
  InitPos();
  if (mode == kModeLoadPath) {
    const char* name = PathLoader->GetText();
    // Only a Missing result is noted here.
    if (Path->Graph.LoadGraph(name, 0.0f) == LoadResult::Missing)
      Note("ptbuilder: cannot read the graph file %s", name ? name : "");
    // Old indices may not exist in the new graph, so the selection and chain ends are dropped.
    Selection.clear();
    Current = Other = -1;
    Path->Rebuild();
  } else if (mode == kModeSavePath) {
    // The graph's own writer reports the failure; the status bar repeats it.
    if (!Path->Graph.SaveGraph(PathLoader->GetText()))
      LastMessage =
          std::string("cannot write ") + (PathLoader->GetText() ? PathLoader->GetText() : "");
  } else if (mode == kModeLoadingBackground) {
    LoadBackground();
  } else if (mode == kModeLoadingAnimation) {
    LoadPreviews();
  }
}

void PathEditor::Cancel() {
  // The field undoes its own edit before the mode is reset.
  if (Editing) Editing->CancelEditing();
  SetMode(kModeInitial);
  ResetTools();
}

void PathEditor::SelectionRectangle(int x, int y) {
  const int x0 = RectX0, y0 = RectY0;
  Selection.clear();
  const int corners[4][4] = {{x0, y0, x, y0}, {x, y0, x, y}, {x, y, x0, y}, {x0, y, x0, y0}};
  for (int k = 0; k < 4; ++k) {
    RectLines[k]->SetLine(corners[k][0], corners[k][1], corners[k][2], corners[k][3]);
    RectLines[k]->SetColour(100, 200, 100);
  }
  for (int i = 0; i < Path->Graph.Count(); ++i) {
    const Vertex* v = Path->Graph.At(i);
    if (!v) continue;
    // min and max make the test work whichever way the drag goes. Example: anchor (100, 100) and
    // pointer (40, 160) select x 40..100, y 100..160, edges included.
    if (v->X >= std::min(x0, x) && v->X <= std::max(x0, x) && v->Y >= std::min(y0, y) &&
        v->Y <= std::max(y0, y))
      Selection.push_back(i);
  }
  ShowMarkers();
}

void PathEditor::OnMouseMove() {
  const int x = gMouseX, y = gMouseY;
  String coords;
  // Coordinates are shown relative to the background, as the graph file stores them.
  coords.AppendInt(x - Background->GetPx());
  coords.Append(",");
  coords.AppendInt(y - Background->GetPy());
  Coords->SetText(coords);
  switch (Mode) {
    case kModeAddRemove:
    case kModeZooming:
    case kModeSetPathId:
      HighlightNear(x, y);
      break;
    case kModeActiveAdd:
      if (const Vertex* v = Path->Graph.At(Current)) {
        AddLine->SetLine(v->X, v->Y, x, y);
        AddLine->SetGradient(GreyOf(v->Z), 255);
        AddLine->Show();
      }
      HighlightNear(x, y);
      break;
    case kModeMovingVertex:
      for (int i : Selection) {
        // The move is the step since the last mouse event, since LastX and LastY are updated after
        // every move.
        if (Vertex* v = Path->Graph.At(i)) v->Translate(x - LastX, y - LastY);
        PlacePreview(i, PreviewScale::kKeep);
      }
      Path->Rebuild();
      ShowMarkers();
      break;
    case kModeMovingAll:
      Pan(x - LastX, y - LastY);
      break;
    case kModeMovingRect:
      SelectionRectangle(x, y);
      break;
    case kModeSetVertex:
      // With left Ctrl held, the vertex under the pointer is marked on top of the selection, as a
      // preview of extending it.
      if (Held(SDLK_LCTRL)) {
        ShowMarkers();
        const int i = VertexNear(x, y);
        if (i >= 0) AddMarker(i);
      }
      break;
    case kModeSliding:
      DragHandle(y);
      break;
    default:
      break;
  }
  // Updated in every mode, so a drag that starts later measures from a fresh point.
  LastX = x;
  LastY = y;
}

void PathEditor::OnMouseLClick() {
  MouseLClickEvent();
  // Committing after each handled click makes every finished click one undo step at most.
  CommitChange();
  RefreshStatus();
}

void PathEditor::MouseLClickEvent() {
  const int x = gMouseX, y = gMouseY;
  // Space and a click start panning from any mode; releasing returns to PrevMode, which SetMode
  // has just recorded.
  if (Held(SDLK_SPACE) && Mode != kModeMovingAll) {
    SetMode(kModeMovingAll);
    return;
  }
  switch (Mode) {
    case kModeInitial:
      // A click outside a shown menu hides it.
      if (EditorMenu->IsVisible() && EditorMenu->IsIn(x, y, 1, 1))
        MenuCommand(EditorMenu->SelectedName());
      else
        EditorMenu->Hide();
      RequestRedraw();
      break;
    case kModeAddRemove:
      // The first click picks or creates the chain's start; later clicks in ActiveAdd connect to
      // the next vertex and continue from it.
      Current = SelectOrAdd(x, y);
      SetMode(kModeActiveAdd);
      AddLine->Show();
      break;
    case kModeActiveAdd:
      Other = SelectOrAdd(x, y);
      Path->Graph.Connect(Current, Other, 0.0f);
      Path->Rebuild();
      Current = Other;
      break;
    case kModeZooming:
      // A click on a vertex starts dragging it; a click on empty space starts a selection
      // rectangle anchored there.
      if (!SelectAt(x, y, kModeMovingVertex)) {
        SetMode(kModeMovingRect);
        ResetTools();
        RectX0 = x;
        RectY0 = y;
        Selection.clear();
      }
      break;
    case kModeSetPathId:
      SelectAt(x, y, kModeWritePathId);
      break;
    case kModeSetVertex:
      // Handles are tested before bars because they overlap them; a click on a handle grabs it, a
      // click elsewhere on a bar makes that bar's handle jump to the pointer.
      if (FirstHandle->IsInRect(x, y, FirstHandle->GetPlacedView())) {
        EnterSliding(FirstHandle.get());
      } else if (LastHandle->IsInRect(x, y, LastHandle->GetPlacedView())) {
        EnterSliding(LastHandle.get());
      } else if (FirstBar->IsInRect(x, y, FirstBar->GetPlacedView())) {
        ActiveHandle = FirstHandle.get();
        DragHandle(y);
      } else if (LastBar->IsInRect(x, y, LastBar->GetPlacedView())) {
        ActiveHandle = LastHandle.get();
        DragHandle(y);
      }
      break;
    default:
      break;
  }
}

void PathEditor::OnMouseRClick() {
  MouseRClickEvent();
  CommitChange();
  RefreshStatus();
}

void PathEditor::MouseRClickEvent() {
  const int x = gMouseX, y = gMouseY;
  if (Mode == kModeAddRemove) {
    const int i = Path->Graph.Nearest(x, y);
    // Removal reaches kRemovePixels, further than selection.
    if (i >= 0 && Path->Graph.NearestDistance(x, y) <= kRemovePixels) {
      Path->Graph.Remove(i);
      // The preview of a removed vertex is hidden but kept, so indices stay aligned.
      if (Previews && i < PreviewCount) Previews[i]->Hide();
      Selection.erase(std::remove(Selection.begin(), Selection.end(), i), Selection.end());
      Path->Rebuild();
    }
    // A click may also remove an edge under the pointer; Lines' hit is the edge mark as a whole,
    // which carries both vertex ids.
    if (Path->Lines.IsIn(x, y, 1, 1)) {
      if (auto* line = dynamic_cast<EdgeMark*>(Path->Lines.Hit.Get())) {
        Path->Graph.RemoveEdges(line->FromId, line->ToId);
        Path->Rebuild();
      }
    }
  } else if (Mode == kModeActiveAdd) {
    EnterAddRemove();
  } else if (Mode == kModeZooming || Mode == kModeSetVertex) {
    // A right click on a vertex selects it and opens the depth sliders.
    SelectAt(x, y, kModeSetVertex);
  } else if (Mode == kModeSliding) {
    EnterSetVertex();
  }
}

void PathEditor::OnMouseLeftRelease() {
  MouseLRelEvent();
  CommitChange();
  RefreshStatus();
}

void PathEditor::MouseLRelEvent() {
  switch (Mode) {
    case kModeMovingVertex:
      // Ending a vertex drag returns to zooming; CommitChange then records the whole drag as one
      // step.
      EnterZooming();
      break;
    case kModeMovingAll:
      SetMode(PrevMode);
      break;
    case kModeSliding:
      EnterSetVertex();
      // EnterSetVertex places both handles from the vertices' depths; the slid handle is then put
      // back at the release position.
      DragHandle(gMouseY);
      break;
    case kModeMovingRect:
      if (!Selection.empty()) {
        // The lowest vertex on screen comes first and so follows the first handle; every index
        // here is live, as SelectionRectangle adds only existing vertices.
        std::stable_sort(Selection.begin(), Selection.end(), [this](int a, int b) {
          return Path->Graph.At(a)->Y > Path->Graph.At(b)->Y;
        });
        EnterSetVertex();
      } else {
        EnterZooming();
      }
      break;
    default:
      break;
  }
}

void PathEditor::OnKeyDown() {
  KeyDownEvent();
  CommitChange();
  RefreshStatus();
}

void PathEditor::KeyDownEvent() {
  const int key = gCurrentEvent.key.keysym.sym;
  switch (Mode) {
    case kModeActiveAdd:
      if (key == SDLK_ESCAPE)
        EnterAddRemove();
      else
        HandleKeys();
      break;
    case kModeWritePathId:
      // In this mode only Escape and Return act here; digits reach IdField through the text input.
      if (key == SDLK_ESCAPE) {
        EnterSetPathId();
      } else if (key == SDLK_RETURN) {
        if (Vertex* v = Path->Graph.At(Current)) v->PathId = IdField->GetInt();
        Path->Rebuild();
        EnterSetPathId();
      }
      break;
    case kModeLoadPath:
    case kModeSavePath:
    case kModeLoadingAnimation:
    case kModeLoadingBackground:
      // The file modes accept only Return to confirm and Escape to cancel, leaving other keys to
      // the field.
      if (key == SDLK_RETURN)
        Confirm();
      else if (key == SDLK_ESCAPE)
        Cancel();
      break;
    case kModeMovingVertex:
    case kModeSetVertex:
      // Mode keys and Ctrl combinations win over the arrows.
      if (!HandleKeys()) SliderKeys();
      break;
    case kModeMovingAll:
    case kModeMovingRect:
      // Keys are ignored while a drag is running.
      break;
    default:
      HandleKeys();
      break;
  }
}

// --- undo ---

bool PathEditor::Dragging() const {
  // While any of these is true CommitChange waits, so a whole drag becomes one undo step.
  return Mode == kModeMovingVertex || Mode == kModeSliding || Mode == kModeMovingAll ||
         Mode == kModeMovingRect;
}

std::unique_ptr<WalkGraph> PathEditor::CaptureGraph() const {
  auto graph = std::make_unique<WalkGraph>();
  graph->CopyFrom(Path->Graph);
  // Relative to the background, so panning alone leaves the state equal.
  graph->Translate(-Background->GetPx(), -Background->GetPy());
  return graph;
}

bool PathEditor::SameGraph(const WalkGraph& a, const WalkGraph& b) {
  // Slots are compared one by one, depths exactly, and edges in their stored order, so the same
  // edges in another order count as a change.
  if (a.Count() != b.Count()) return false;
  for (int i = 0; i < a.Count(); ++i) {
    const Vertex *v = a.At(i), *w = b.At(i);
    if (!v || !w) {
      if (v || w) return false;
      continue;
    }
    if (v->X != w->X || v->Y != w->Y || v->Z != w->Z || v->PathId != w->PathId ||
        v->Edges().size() != w->Edges().size())
      return false;
    for (size_t e = 0; e < v->Edges().size(); ++e)
      if (v->Edges()[e].To != w->Edges()[e].To) return false;
  }
  return true;
}

void PathEditor::RestoreGraph(const WalkGraph& state) {
  Path->Graph.CopyFrom(state);
  // Back to screen coordinates at the current background position.
  Path->Graph.Translate(Background->GetPx(), Background->GetPy());
  const WalkGraph& graph = Path->Graph;
  // Selections, chain ends and previews referring to vertices the restored state lacks are dropped
  // or hidden.
  Selection.erase(std::remove_if(Selection.begin(), Selection.end(),
                                 [&graph](int i) { return graph.At(i) == nullptr; }),
                  Selection.end());
  if (!graph.At(Current)) Current = -1;
  if (!graph.At(Other)) Other = -1;
  // A restored state may lack vertices that have a preview, or bring back ones whose preview
  // was hidden: each preview follows its vertex.
  for (int i = 0; i < PreviewCount; ++i) {
    if (!graph.At(i)) {
      Previews[i]->Hide();
      continue;
    }
    PlacePreview(i, PreviewScale::kRescale);
    if (PreviewGroup.IsVisible()) Previews[i]->Show();
  }
  Path->Rebuild();
  // A chain cannot continue without its start vertex, so the add mode starts over.
  if (Mode == kModeActiveAdd && Current < 0) EnterAddRemove();
  if (!Markers.IsEmpty()) ShowMarkers();
}

void PathEditor::CommitChange() {
  if (Dragging()) return;
  std::unique_ptr<WalkGraph> now = CaptureGraph();
  if (SameGraph(*now, *Committed)) return;
  UndoSteps.push_back(std::move(Committed));
  // Beyond kEditorUndoLimit the oldest state is dropped; a new change also ends any redo history.
  if (UndoSteps.size() > kEditorUndoLimit) UndoSteps.erase(UndoSteps.begin());
  RedoSteps.clear();
  Committed = std::move(now);
}

void PathEditor::Undo() {
  // A pending change is recorded first, so undo reverts it rather than the step before it.
  CommitChange();
  if (UndoSteps.empty()) {
    LastMessage = "nothing to undo";
    return;
  }
  // The current state becomes the newest redo step and the last undo step becomes current.
  RedoSteps.push_back(std::move(Committed));
  Committed = std::move(UndoSteps.back());
  UndoSteps.pop_back();
  RestoreGraph(*Committed);
  LastMessage = "undone";
}

void PathEditor::Redo() {
  CommitChange();
  if (RedoSteps.empty()) {
    LastMessage = "nothing to redo";
    return;
  }
  // The mirror of Undo: the current state goes back on the undo list.
  UndoSteps.push_back(std::move(Committed));
  Committed = std::move(RedoSteps.back());
  RedoSteps.pop_back();
  RestoreGraph(*Committed);
  LastMessage = "redone";
}

// --- the status bar ---

void PathEditor::Note(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const std::string text = FormatText(format, args);
  va_end(args);
  // The message goes to the log and stays in the status bar until another replaces it.
  Warn("%s", text.c_str());
  LastMessage = text;
  RefreshStatus();
}

std::string PathEditor::StatusLine() {
  std::string line = std::string("mode: ") + EditorModeName(Mode) +
                     " | vertices: " + std::to_string(Path->Graph.Count()) +
                     " | selected: " + std::to_string(Selection.size());
  // The status shows the chain's current vertex, otherwise the last selected one.
  const int shown = Current >= 0 ? Current : (Selection.empty() ? -1 : Selection.back());
  if (const Vertex* v = Path->Graph.At(shown)) {
    char depth[32];
    std::snprintf(depth, sizeof depth, "%.2f", static_cast<double>(v->Z));
    // Coordinates relative to the background, as in the Coords text.
    line += " | vertex " + std::to_string(shown) + " at " +
            std::to_string(v->X - Background->GetPx()) + "," +
            std::to_string(v->Y - Background->GetPy()) + " depth " + depth + " path id " +
            std::to_string(v->PathId);
  }
  if (!LastMessage.empty()) line += " | " + LastMessage;
  return line;
}

void PathEditor::RefreshStatus() {
  // A hidden bar is not updated; ToggleStatusBar refreshes it when the toggle reports true.
  if (StatusBar && StatusBar->IsVisible()) ShowStatusLine(StatusBar.get(), StatusLine());
}

void PathEditor::ToggleStatusBar() {
  if (adv::ToggleStatusBar(StatusBar.get(), StatusPanel.get())) RefreshStatus();
  RequestRedraw();
}

}  // namespace adv
