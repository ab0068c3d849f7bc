// The frame factory: the tool that assembles animations. The user loads pictures (single
// images, the layers of a GIMP XCF file, or an existing animation description), sees them as
// named images in a list, builds named actions out of them frame by frame, positions each frame
// by dragging it on a stage over a background picture, names a sound per frame, marks actions
// as looping or hiding at their end, sets the frame delay, plays the result, and saves it as an
// animation description with one packed frame file, or exports every frame over the background
// as numbered BMP files.
//
// Three windows take the keys in turn (Tab): the image list (0), the action list (1) and the
// stage (2). Frame positions are kept relative to the anchor: while a group is shown on the
// stage its images are moved by the anchor's position, and moved back when the stage lets them
// go, so that everything that copies or saves images reads the kept positions.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/string.h"
#include "loop/game.h"
#include "scene/animation.h"
#include "scene/canvas.h"
#include "scene/text.h"
#include "tools/factory_list.h"
#include "tools/image_group.h"

namespace adv {

constexpr const char* kFactoryPathTextFile = "pyza_factory/txtpath";
constexpr const char* kFactoryFileTextFile = "pyza_factory/txtfile";
constexpr const char* kFactoryPreviewName = "pyza_factory/tmp.pyz";

// The three windows that take the keys in turn.
enum FactoryWindow : int {
  kImageListWindow = 0,
  kActionListWindow = 1,
  kStageWindow = 2,
};

// How many changes of the action list Ctrl+Z can take back.
constexpr size_t kFactoryUndoLimit = 100;

enum FactoryMode {
  kFactoryNormal = 0,
  kFactoryLoading,
  kFactoryBackground,
  kFactorySaving,
  kFactoryRenaming,
  kFactoryDragStage,
  kFactoryDragImage,
  kFactorySpreading,
  kFactoryPathLaying,
  kFactoryDragBackdrop,
  kFactoryPlaying,
  kFactoryDelay,
  kFactorySound,
};

class FrameFactory : public Game {
 public:
  // The files that remember the dialog's texts; tests give their own.
  struct Files {
    const char* PathTextFile = kFactoryPathTextFile;
    const char* FileTextFile = kFactoryFileTextFile;
  };
  FrameFactory();
  explicit FrameFactory(const Files& files);
  ~FrameFactory() override;

  void OnMouseMove() override;
  void OnMouseLClick() override;
  void OnMouseRClick() override;
  void OnMouseLeftRelease() override;
  void OnKeyDown() override;
  void OnExit() override;

  // Tab: window 2 -> 0 -> 1 -> 2.
  void NextWindow();
  // The dialog's folder and file name as one path: a separator is put between them when the
  // folder has none at its end.
  std::string DialogPath() const;
  // Loads a file by its last three characters (xcf, pyz, bmp, png, jpg); a missing file, an
  // unreadable one or another ending loads nothing and gives a warning.
  void Load(const char* path);
  void LoadPicture(const char* path);
  void LoadXcf(const char* path);
  void LoadAnimation(const char* path);
  // The background picture: the backdrop takes its size and pixels.
  void LoadBackdrop(const char* path);
  // Builds Preview from the action list; false when either list is empty.
  bool BuildAnimation(const char* name, bool sixteenBit);
  // ".p16" in the name: a ".pyz" description and a ".ruq" pack; else the name as given and a
  // ".r16" pack. False when nothing was saved.
  bool SaveAnimation(const char* name);
  // Every frame over the backdrop as base0.bmp, base1.bmp, ... (base: the name without its
  // last four characters). Returns the number of files written.
  int ExportFrames(const char* name);
  void PlayPreview();
  void StopPreview();

  // The stage shows a group of a list, or nothing.
  void ShowOnStage(TreeGroupLine* group);
  void ClearStage();
  TreeList& ActiveList() { return Window == kActionListWindow ? ActionsList : ImagesList; }
  void SetMode(int mode);

  // Undo and redo of the action list: every finished change (frames and actions added,
  // removed, moved or renamed, flags, sounds, frame offsets) is one step.
  void Undo();
  void Redo();
  // Takes the action list as it is now as one step when it differs from the last one.
  void CommitChange();
  size_t UndoDepth() const { return UndoSteps.size(); }
  size_t RedoDepth() const { return RedoSteps.size(); }

  // A warning on standard error that the status bar also shows.
  void Note(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // The status bar's line: mode, the window with the keys, the current action and frame, the
  // last message.
  std::string StatusLine();
  void RefreshStatus();
  void ToggleStatusBar();
  // The frame view: the stage shows the current frame of an action alone, over a faint copy
  // of the frame before it, so that a drag sets that frame's offset against the anchor.
  void ToggleFrameView();
  int PanelRight() const { return PanelHidden ? 0 : PanelW; }

  int PanelW = 200;
  TreeList ImagesList;
  TreeList ActionsList;
  ImageGroup Stage;
  std::unique_ptr<Canvas> Anchor;
  std::unique_ptr<Canvas> FloorMark;
  std::unique_ptr<Canvas> Backdrop;
  std::unique_ptr<Canvas> Decoration;
  std::vector<std::unique_ptr<Image>> Ghosts;
  ImageGroup GhostGroup;
  int GhostCount = 8;
  int NextGhost = 0;
  std::unique_ptr<Text> PathLabel;
  std::unique_ptr<Text> FileLabel;
  std::unique_ptr<Text> PathText;
  std::unique_ptr<Text> FileText;
  ImageGroup Dialog;
  std::unique_ptr<Text> DelayLabel;
  std::unique_ptr<Text> DelayText;
  ImageGroup DelayGroup;
  int FrameDelay = 1;
  std::unique_ptr<Animation> Preview;
  std::vector<SurfaceView> UsedImages;
  std::vector<SurfaceView> AllImages;
  String PackPath;
  String SoundClipboard;
  FactoryWindow Window = kImageListWindow;
  int Mode = kFactoryNormal;
  std::unique_ptr<Canvas> StatusPanel;
  std::unique_ptr<Text> StatusBar;
  std::string LastMessage;
  bool FrameView = false;
  // The onion skin: the frame before the shown one, faint.
  std::unique_ptr<Image> Onion;
  SurfaceView OnionView;
  int LastX = 0;
  int LastY = 0;
  int PressX = 0;
  int PressY = 0;
  Weak<Image> Picked;
  // Mode 7: where the spread starts.
  int SpreadX = 0;
  int SpreadY = 0;
  // Mode 8: the drawn path.
  std::vector<std::pair<int, int>> PathPoints;
  bool PanelHidden = false;
  int ActionCounter = 0;
  Files RememberFiles;
  // The text taking the keys in the dialogs (modes 1, 2, 3, 11, 12).
  Text* Input = nullptr;
  TreeList* Renaming = nullptr;
  TreeItemLine* SoundLine = nullptr;
  // The group the stage shows and how far its images are moved.
  TreeGroupLine* StageGroup = nullptr;
  int ShiftX = 0;
  int ShiftY = 0;
  // The loaded sources stay until the factory ends.
  std::vector<std::unique_ptr<Image>> SourcePictures;
  std::vector<std::unique_ptr<Animation>> SourceAnimations;
  std::vector<SurfaceView> SourceLayers;

 private:
  void Build(const Files& files);
  void KeyDown(int key);
  void MouseLClickAt(int x, int y);
  void MouseLRelAt(int x, int y);
  void MouseRClickAt(int x, int y);
  bool HasGroupIn(const TreeList& list, const TreeGroupLine* group) const;
  void NormalKey(int key);
  bool StageKey(int key);
  void TableKey(int key);
  void DialogKey(int key);
  void OpenDialog(int mode);
  void CloseDialog();
  void PerformDialog();
  void PrepareLoad();
  bool HasGroup(TreeGroupLine* group) const;
  void RestoreStage();
  TreeGroupLine* NewImageGroup(const char* path);
  // Left Shift: the counter's next number; left Ctrl: the first marked image's name; "new".
  std::string NewActionName();
  // A new action of copies of the marked images.
  void NewActionOfMarked(const char* name);
  void InsertMarkedAsFrames();
  TreeItemLine* MarkedFrame();
  ActionLine* MarkedAction();
  void PlaceAlongPath();
  static void PreviewFinished(void* owner, void* userData);

  struct FrameState {
    std::string Name;
    std::unique_ptr<FactoryImage> Picture;
    bool Marked = false;
  };
  struct ActionState {
    std::string Name;
    int Loop = 0;
    int HideAtEnd = 0;
    bool Open = false;
    bool Marked = false;
    std::vector<FrameState> Frames;
  };
  struct ListState {
    std::vector<ActionState> Actions;
    int CurGroup = -1;
    int CurLine = -1;
  };
  // The marks and the cursor come along but make no step of their own.
  ListState CaptureActions();
  static bool SameActions(const ListState& a, const ListState& b);
  void RestoreActions(const ListState& state);
  bool IsOnStage(const Image* image);
  void ShowOnion(TreeGroupLine* group, int index);
  void HideOnion();

  ListState Committed;
  std::vector<ListState> UndoSteps;
  std::vector<ListState> RedoSteps;
};

}  // namespace adv
