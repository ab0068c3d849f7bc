// The walk-path editor: over a background picture of a game screen the user places vertices,
// joins them with edges, gives vertices a path id, moves them, pans the whole graph, and loads
// and saves the walk-graph file the path objects of games read. A mode number decides what
// each mouse and key event does; a status text shows the mode's name.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/string.h"
#include "loop/game.h"
#include "scene/animation.h"
#include "scene/canvas.h"
#include "scene/filter.h"
#include "scene/menu.h"
#include "scene/text.h"
#include "tools/file_name_field.h"
#include "tools/image_group.h"
#include "walk/walk_graph.h"

namespace adv {

// The editor's menu and the files that remember its three file-name fields.
constexpr const char* kEditorMenuFile = "configs/progs/ptbuilder.db";
constexpr const char* kEditorBackgroundName = "configs/progs/ptbuilder_bg";
constexpr const char* kEditorGraphName = "configs/progs/ptbuilder_path";
constexpr const char* kEditorAnimationName = "configs/progs/ptbuilder_anim";

// The grey level that shows a depth of -1..1.
int GreyOf(float z);

// The depth sliders: both bars this tall (a value of 0..255 pixels below the top), at this
// place on the screen (from the right edge).
constexpr int kSliderBarHeight = 255;
constexpr int kSliderRightMargin = 90;
constexpr int kSliderTop = 60;

enum EditorMode {
  kModeInitial = 0,
  kModeAddRemove,
  kModeActiveAdd,
  kModeZooming,
  kModeMovingVertex,
  kModeSetVertex,
  kModeSliding,
  kModeSetPathId,
  kModeWritePathId,
  kModeLoadPath,
  kModeSavePath,
  kModeMovingAll,
  kModeMovingRect,
  kModeLoadingAnimation,
  kModeLoadingBackground,
  kEditorModeCount
};
const char* EditorModeName(int mode);

// How many changes of the graph Ctrl+Z can take back.
constexpr size_t kEditorUndoLimit = 100;

// A vertex drawn as a 6 x 6 square, with its path id as a label.
class VertexMark : public PointMark {
 public:
  VertexMark(int id, int x, int y) : PointMark(x, y, 6), Id(id) {}
  int Id;
  String Label;
};

// One connection between two vertices.
class EdgeMark : public LineMark {
 public:
  EdgeMark(int from, int to) : LineMark(2), FromId(from), ToId(to) {}
  int FromId;
  int ToId;
};

// The graph under edit with its drawing.
class EditedPath : public Image {
 public:
  EditedPath();
  ~EditedPath() override;

  // Recreates the marks from the graph and asks for a redraw.
  void Rebuild();
  void Draw() override;
  bool IsIn(int, int, int, int) override { return false; }
  // Vertex i's depth from a slider value: (v - 127) / 127 within -1..1.
  void SetDepth(int i, int v);

  WalkGraph Graph;
  bool ShowLabels = false;
  ImageGroup Lines;
  ImageGroup Points;
  std::vector<std::unique_ptr<EdgeMark>> OwnedLines;
  std::vector<std::unique_ptr<VertexMark>> OwnedPoints;
};

class PathEditor : public Game {
 public:
  // The files default to those of the game folder; tests give their own.
  struct Files {
    const char* Menu = kEditorMenuFile;
    const char* Background = kEditorBackgroundName;
    const char* Graph = kEditorGraphName;
    const char* Animation = kEditorAnimationName;
  };
  PathEditor();
  explicit PathEditor(const Files& files);
  ~PathEditor() override;

  void OnMouseMove() override;
  void OnMouseLClick() override;
  void OnMouseRClick() override;
  void OnMouseLeftRelease() override;
  void OnKeyDown() override;
  void OnExit() override;

  void SetMode(int m);
  void ResetTools();
  int VertexNear(int x, int y);
  int SelectOrAdd(int x, int y);
  void AddMarker(int i);
  void ShowMarkers();
  void HighlightNear(int x, int y);
  void DeleteMarkers();
  void Pan(int dx, int dy);
  void InitPos();
  bool HandleKeys();
  void MenuCommand(const char* name);
  void LoadBackground();
  void EnterAddRemove();
  void EnterZooming();
  void EnterSetPathId();
  void StartFile(int mode, FileNameField* field);
  void SelectionRectangle(int x, int y);

  // The depth sliders.
  void EnterSetVertex();
  void EnterSliding(Image* handle);
  // Puts the handle at the slider value of vertex i's depth.
  void PlaceHandle(int i, Image* handle);
  void UpdateSliderTexts();
  // Moves ActiveHandle to y (within the bar) and gives the selected vertices its depth, or with
  // the left Shift key held, depths spread from the first handle's value to the last's.
  void DragHandle(int y);
  // Up and Down move ActiveHandle by one pixel, Left and Right by ten; false for other keys.
  bool SliderKeys();

  // Undo and redo of the graph: every finished change (vertices placed, moved, joined or
  // deleted, edges removed, depths, path ids, a graph loaded) is one step. Panning is not a
  // change: steps keep positions relative to the background.
  void Undo();
  void Redo();
  void CommitChange();
  size_t UndoDepth() const { return UndoSteps.size(); }
  size_t RedoDepth() const { return RedoSteps.size(); }

  // A warning on standard error that the status bar also shows.
  void Note(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // The status bar's line: mode, selection, the current vertex, the last message.
  std::string StatusLine();
  void RefreshStatus();
  void ToggleStatusBar();

  // The previews: one animation with a zoom filter per vertex slot.
  void LoadPreviews();
  enum class PreviewScale { kKeep, kRescale };
  void PlacePreview(int i, PreviewScale scale);
  void FreePreviews();

  std::unique_ptr<Image> Background;
  std::unique_ptr<Animation> BgAnim;
  Menu* EditorMenu = nullptr;
  std::unique_ptr<Text> IdField;
  std::unique_ptr<Text> Status;
  std::unique_ptr<Text> Coords;
  std::unique_ptr<FileNameField> BgLoader;
  std::unique_ptr<FileNameField> PathLoader;
  std::unique_ptr<FileNameField> AnimLoader;
  int Mode = kModeInitial;
  int PrevMode = kModeInitial;
  std::unique_ptr<EditedPath> Path;
  int Current = -1;
  int Other = -1;
  std::vector<int> Selection;
  int LastX = 0;
  int LastY = 0;
  std::unique_ptr<LineMark> AddLine;
  std::unique_ptr<LineMark> RectLines[4];
  ImageGroup Markers;
  std::vector<std::unique_ptr<PointMark>> OwnedMarkers;
  int RectX0 = 0;
  int RectY0 = 0;
  FileNameField* Editing = nullptr;

  Animation** Previews = nullptr;
  std::vector<std::unique_ptr<Filter>> PreviewFilters;
  int PreviewCount = 0;
  ImageGroup PreviewGroup;

  std::unique_ptr<Text> FirstValue;
  std::unique_ptr<Text> LastValue;
  std::unique_ptr<Canvas> FirstHandle;
  std::unique_ptr<Canvas> LastHandle;
  std::unique_ptr<Canvas> FirstBar;
  std::unique_ptr<Canvas> LastBar;
  Image* ActiveHandle = nullptr;
  ImageGroup SliderPanel;
  std::unique_ptr<Canvas> StatusPanel;
  std::unique_ptr<Text> StatusBar;
  std::string LastMessage;

 private:
  void Build(const Files& files);
  void BuildSliders();
  void MouseLClickEvent();
  void MouseRClickEvent();
  void MouseLRelEvent();
  void KeyDownEvent();
  void Confirm();
  void Cancel();
  // Current = the vertex near (x, y), made the last of Selection (the others kept only with
  // the left Ctrl key held), then the mode `next` is entered; false when no vertex is near.
  bool SelectAt(int x, int y, int next);
  std::unique_ptr<WalkGraph> CaptureGraph() const;
  static bool SameGraph(const WalkGraph& a, const WalkGraph& b);
  void RestoreGraph(const WalkGraph& state);
  // A drag changes the graph on every move; the step is taken when it ends.
  bool Dragging() const;

  std::unique_ptr<WalkGraph> Committed;
  std::vector<std::unique_ptr<WalkGraph>> UndoSteps;
  std::vector<std::unique_ptr<WalkGraph>> RedoSteps;
};

}  // namespace adv
