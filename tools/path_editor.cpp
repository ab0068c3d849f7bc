#include "tools/path_editor.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/input.h"
#include "scene/animation.h"
#include "scene/scene.h"

namespace adv {

namespace {

const char kModeNames[kEditorModeCount][32] = {"initial",     "adding/removing v/e", "active add",
                                               "zooming",     "moving vertex",       "set vertex",
                                               "suwaking",    "set idpath",          "write idpath",
                                               "load path",   "save path",           "moving all",
                                               "moving rect", "loading an",          "loading bkg"};

constexpr int kNearPixels = 10;
constexpr int kRemovePixels = 20;

bool Held(int sym) {
  return IsKeyDownNow(sym);
}

bool EndsWith(const char* s, const char* tail) {
  const size_t n = std::strlen(s), m = std::strlen(tail);
  return n >= m && std::strcmp(s + n - m, tail) == 0;
}

}  // namespace

int GreyOf(float z) {
  const float g = std::trunc((z + 1.0f) * 127.0f);
  if (!(g > 0.0f)) return 0;
  return g > 255.0f ? 255 : static_cast<int>(g);
}

const char* EditorModeName(int mode) {
  return mode >= 0 && mode < kEditorModeCount ? kModeNames[mode] : "";
}

// --- the graph under edit ---

EditedPath::EditedPath() = default;

EditedPath::~EditedPath() {
  Lines.Clear();
  Points.Clear();
}

void EditedPath::SetDepth(int i, int v) {
  Vertex* vertex = Graph.At(i);
  if (!vertex) return;
  vertex->Z = std::clamp((static_cast<float>(v) - 127.0f) / 127.0f, -1.0f, 1.0f);
}

void EditedPath::Rebuild() {
  Lines.Clear();
  Points.Clear();
  OwnedLines.clear();
  OwnedPoints.clear();
  std::vector<char> visited(static_cast<size_t>(Graph.Count()), 0);
  for (int i = 0; i < Graph.Count(); ++i) {
    Vertex* v = Graph.At(i);
    if (!v) continue;
    auto point = std::make_unique<VertexMark>(i, v->X - 3, v->Y - 3);
    point->SetColour(GreyOf(v->Z), 0, 0);
    point->Label.AppendInt(v->PathId);
    Points.Add(point.get());
    OwnedPoints.push_back(std::move(point));
    visited[static_cast<size_t>(i)] = 1;
    for (const Edge& e : v->Edges()) {
      const Vertex* other = Graph.At(e.To);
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
  Path = std::make_unique<EditedPath>();
  Path->Show();
  if (TheScene) TheScene->AddImage(Path.get());
  NewMenu(this, EditorMenu, files.Menu);
  EditorMenu->Hide();
  Status = std::make_unique<Text>(EditorModeName(kModeInitial));
  Status->SetPos(4, 4);
  Coords = std::make_unique<Text>("0,0");
  Coords->SetPos(4, 20);
  IdField = std::make_unique<Text>("0");
  IdField->MakeBackground(0, 0, 60, 18, 220, 220, 220, 255);
  IdField->LetCyph();
  IdField->Hide();
  BgLoader = std::make_unique<FileNameField>(files.Background, 60, 40, 300, 20, 200, 200, 200, 255);
  PathLoader = std::make_unique<FileNameField>(files.Graph, 60, 40, 300, 20, 200, 200, 200, 255);
  AnimLoader =
      std::make_unique<FileNameField>(files.Animation, 60, 40, 300, 20, 200, 200, 200, 255);
  AddLine = std::make_unique<LineMark>(1);
  for (auto& line : RectLines) line = std::make_unique<LineMark>(1);
  if (TheScene) {
    for (Image* image : std::initializer_list<Image*>{
             Status.get(), Coords.get(), IdField.get(), BgLoader.get(), PathLoader.get(),
             AnimLoader.get(), AddLine.get(), RectLines[0].get(), RectLines[1].get(),
             RectLines[2].get(), RectLines[3].get(), &Markers})
      TheScene->AddImage(image);
  }
  for (Image* image :
       std::initializer_list<Image*>{Status.get(), Coords.get(), IdField.get(), BgLoader.get(),
                                     PathLoader.get(), AnimLoader.get()})
    image->SetZ(1000);
  ResetTools();
}

PathEditor::~PathEditor() {
  ClearTextInput();
  Markers.Clear();
  FreeImage(EditorMenu);
}

void PathEditor::OnExit() {
  ClearTextInput();
}

void PathEditor::SetMode(int m) {
  PrevMode = Mode;
  Mode = m;
  Status->SetText(EditorModeName(m));
  RequestRedraw();
}

void PathEditor::ResetTools() {
  BgLoader->Hide();
  PathLoader->Hide();
  AnimLoader->Hide();
  Editing = nullptr;
  ClearTextInput();
  EditorMenu->Hide();
  AddLine->DeleteAll();
  for (auto& line : RectLines) line->DeleteAll();
  DeleteMarkers();
  Path->ShowLabels = false;
  IdField->Hide();
  RequestRedraw();
}

int PathEditor::VertexNear(int x, int y) {
  const int i = Path->Graph.Nearest(x, y);
  if (i < 0) return -1;
  return Path->Graph.NearestDistance(x, y) <= kNearPixels ? i : -1;
}

int PathEditor::SelectOrAdd(int x, int y) {
  int i = VertexNear(x, y);
  if (i >= 0) return i;
  i = Path->Graph.Add(x, y, 0.0f, 0)->Index();
  Path->Rebuild();
  return i;
}

void PathEditor::SelectAt(int x, int y, int next) {
  Current = VertexNear(x, y);
  if (Current < 0) return;
  if (!Held(SDLK_LCTRL)) Selection.clear();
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
    SetTextInput(IdField.get());
    AddMarker(Current);
  }
}

void PathEditor::DeleteMarkers() {
  Markers.Clear();
  OwnedMarkers.clear();
  RequestRedraw();
}

void PathEditor::AddMarker(int i) {
  const Vertex* v = Path->Graph.At(i);
  if (!v) return;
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
  if (i >= 0)
    AddMarker(i);
  else
    DeleteMarkers();
}

void PathEditor::Pan(int dx, int dy) {
  Path->Graph.Translate(dx, dy);
  if (Background) Background->Move(dx, dy);
  AddLine->Move(dx, dy);
  for (auto& line : RectLines) line->Move(dx, dy);
  Markers.Move(dx, dy);
  Path->Rebuild();
}

void PathEditor::InitPos() {
  if (!Background) return;
  Pan(-Background->GetPx(), -Background->GetPy());
}

void PathEditor::EnterAddRemove() {
  SetMode(kModeAddRemove);
  ResetTools();
  Current = Other = -1;
}

void PathEditor::EnterZooming() {
  SetMode(kModeZooming);
  ResetTools();
}

void PathEditor::EnterSetPathId() {
  SetMode(kModeSetPathId);
  ResetTools();
  Path->ShowLabels = true;
}

void PathEditor::StartFile(int mode, FileNameField* field) {
  SetMode(mode);
  ResetTools();
  Editing = field;
  field->Show();
  field->StartEditing(*this);
  EditorMenu->Hide();
}

bool PathEditor::HandleKeys() {
  const int key = CurrentEvent.key.keysym.sym;
  if (key == SDLK_ESCAPE) {
    SetMode(kModeInitial);
    ResetTools();
    return true;
  }
  if (Held(SDLK_LCTRL)) {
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
      case SDLK_p:
        InitPos();
        break;
      default:
        break;
    }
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
  const String n(name);
  if (n.Equals("game")) {
    EditorMenu->ShowSub("game");
  } else if (n.Equals("exit")) {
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
    EditorMenu->Hide();
  }
  RequestRedraw();
}

void PathEditor::LoadBackground() {
  const char* name = BgLoader->GetText();
  if (!name || !*name) return;
  auto image = std::make_unique<Image>();
  if (EndsWith(name, "pyz")) {
    Animation anim(name);
    image->Copy(&anim);
  } else {
    image->Load(name);
  }
  image->SetZ(-10);
  image->Show();
  if (TheScene) {
    if (Background) TheScene->RemoveImage(Background.get());
    TheScene->AddImage(image.get());
  }
  Background = std::move(image);
  RequestRedraw();
}

void PathEditor::Confirm() {
  FileNameField* field = Editing;
  const int mode = Mode;
  SetMode(kModeInitial);
  ResetTools();
  if (!field) return;
  InitPos();
  if (mode == kModeLoadPath) {
    Path->Graph.LoadGraph(PathLoader->GetText(), 0.0f);
    Selection.clear();
    Current = Other = -1;
    Path->Rebuild();
  } else if (mode == kModeSavePath) {
    Path->Graph.SaveGraph(PathLoader->GetText());
  } else if (mode == kModeLoadingBackground) {
    LoadBackground();
  }
}

void PathEditor::Cancel() {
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
    if (v->X >= std::min(x0, x) && v->X <= std::max(x0, x) && v->Y >= std::min(y0, y) &&
        v->Y <= std::max(y0, y))
      Selection.push_back(i);
  }
  ShowMarkers();
}

void PathEditor::OnMouseMove() {
  const int x = MouseX, y = MouseY;
  String coords;
  coords.AppendInt(x - (Background ? Background->GetPx() : 0));
  coords.Append(",");
  coords.AppendInt(y - (Background ? Background->GetPy() : 0));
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
      for (int i : Selection)
        if (Vertex* v = Path->Graph.At(i)) v->Translate(x - LastX, y - LastY);
      Path->Rebuild();
      ShowMarkers();
      break;
    case kModeMovingAll:
      Pan(x - LastX, y - LastY);
      break;
    case kModeMovingRect:
      SelectionRectangle(x, y);
      break;
    default:
      break;
  }
  LastX = x;
  LastY = y;
}

void PathEditor::OnMouseLClick() {
  const int x = MouseX, y = MouseY;
  if (Held(SDLK_SPACE) && Mode != kModeMovingAll) {
    SetMode(kModeMovingAll);
    return;
  }
  switch (Mode) {
    case kModeInitial:
      if (EditorMenu->IsVisible() && EditorMenu->IsIn(x, y, 1, 1))
        MenuCommand(EditorMenu->SelectedName());
      else
        EditorMenu->Hide();
      RequestRedraw();
      break;
    case kModeAddRemove:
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
      SelectAt(x, y, kModeMovingVertex);
      if (Current < 0) {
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
    default:
      break;
  }
}

void PathEditor::OnMouseRClick() {
  const int x = MouseX, y = MouseY;
  if (Mode == kModeAddRemove) {
    const int i = Path->Graph.Nearest(x, y);
    if (i >= 0 && Path->Graph.NearestDistance(x, y) <= kRemovePixels) {
      Path->Graph.Remove(i);
      Selection.erase(std::remove(Selection.begin(), Selection.end(), i), Selection.end());
      Path->Rebuild();
    }
    if (Path->Lines.IsIn(x, y, 1, 1)) {
      if (auto* line = dynamic_cast<EdgeMark*>(Path->Lines.Hit.Get())) {
        Path->Graph.RemoveEdges(line->FromId, line->ToId);
        Path->Rebuild();
      }
    }
  } else if (Mode == kModeActiveAdd) {
    EnterAddRemove();
  }
}

void PathEditor::OnMouseLRel() {
  switch (Mode) {
    case kModeMovingVertex:
      EnterZooming();
      break;
    case kModeMovingAll:
      SetMode(PrevMode);
      break;
    case kModeMovingRect:
      if (!Selection.empty()) {
        std::stable_sort(Selection.begin(), Selection.end(), [this](int a, int b) {
          return Path->Graph.At(a)->Y > Path->Graph.At(b)->Y;
        });
        // Depth sliders are not part of this editor: the selection stays for moving.
        SetMode(kModeZooming);
        ResetTools();
        ShowMarkers();
      } else {
        EnterZooming();
      }
      break;
    default:
      break;
  }
}

void PathEditor::OnKeyDown() {
  const int key = CurrentEvent.key.keysym.sym;
  switch (Mode) {
    case kModeActiveAdd:
      if (key == SDLK_ESCAPE)
        EnterAddRemove();
      else
        HandleKeys();
      break;
    case kModeWritePathId:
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
      if (key == SDLK_RETURN)
        Confirm();
      else if (key == SDLK_ESCAPE)
        Cancel();
      break;
    case kModeMovingAll:
    case kModeMovingRect:
      break;
    default:
      HandleKeys();
      break;
  }
}

}  // namespace adv
