/*
 * Runs the frame factory, a tool that loads pictures (plain files, layered xcf files, pyz
 * animations), lets the user build actions from them, and then saves, exports or plays the result.
 * Loaded pictures go into ImagesList and built actions into ActionsList. Keys and mouse presses
 * are routed through Mode and Window to the dialogs, the list keys or the stage. The stage shows
 * one group at a time, with every image shifted by the anchor's position, and ClearStage takes
 * that shift back off. After each key or click, CommitChange compares the actions with the
 * Committed snapshot to add undo steps, and the status bar is refreshed.
 */
#include "tools/frame_factory.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/files.h"
#include "core/log.h"
#include "platform/input.h"
#include "scene/scene.h"
#include "tools/status_line.h"
#include "tools/xcf_reader.h"

namespace adv {

namespace {

// A key held now, or held when the key being handled was pressed: the key state is read after
// every queued event was pumped, so a quick Ctrl+L may show Ctrl released by then, while the
// event keeps the modifiers of its own moment.
bool Held(int sym) {
  if (IsKeyDownNow(sym)) return true;
  if (gCurrentEvent.type != SDL_KEYDOWN) return false;
  const int mod = gCurrentEvent.key.keysym.mod;
  // Only the four modifier keys can be read back from the event's modifier field; for any other
  // key, such as Space or M, only the state now counts.
  switch (sym) {
    case SDLK_LCTRL:
      return (mod & KMOD_LCTRL) != 0;
    case SDLK_RCTRL:
      return (mod & KMOD_RCTRL) != 0;
    case SDLK_LSHIFT:
      return (mod & KMOD_LSHIFT) != 0;
    case SDLK_RSHIFT:
      return (mod & KMOD_RSHIFT) != 0;
    default:
      return false;
  }
}
bool CtrlHeld() {
  return Held(SDLK_LCTRL) || Held(SDLK_RCTRL);
}
bool ShiftHeld() {
  return Held(SDLK_LSHIFT) || Held(SDLK_RSHIFT);
}

// The last three characters, "" for shorter names.
std::string Tail3(const std::string& name) {
  return name.size() >= 3 ? name.substr(name.size() - 3) : "";
}

// The part of the path after its directory, or "" when SplitPath leaves no name.
std::string FileNameOf(const char* path) {
  String dir, name;
  SplitPath(dir, name, path);
  return name.CStr() ? name.CStr() : "";
}

// Used when the global screen size is zero or negative: 800 by 600.
int ScreenHeight() {
  return gScreenHeight > 0 ? gScreenHeight : 600;
}
int ScreenWidth() {
  return gScreenWidth > 0 ? gScreenWidth : 800;
}

// Lower depths draw underneath: ghosts at 50, the stage at 100, the preview at 777, the lists at
// 1000 and the dialogs at 1100, with the status panel and its text just above the dialogs.
constexpr int kStageDepth = 100;
constexpr int kGhostDepth = 50;
constexpr int kPreviewDepth = 777;
constexpr int kPanelDepth = 1000;
constexpr int kDialogDepth = 1100;
// One below the stage, so the faint previous frame shows under the current one but above the
// ghosts.
constexpr int kOnionDepth = kStageDepth - 1;
constexpr int kStatusHeight = 18;
// How much of a pixel's opacity the onion skin keeps, in percent.
constexpr int kOnionOpacity = 35;

// StatusLine indexes this by Mode for values up to kFactorySound, so the order must follow the
// mode numbers.
const char* const kFactoryModeNames[] = {
    "normal",         "loading",        "background", "saving", "renaming",
    "dragging stage", "dragging image", "spreading",  "path",   "dragging backdrop",
    "playing",        "delay",          "sound name"};

// Any value other than the two list windows is named "stage".
const char* WindowName(FactoryWindow window) {
  switch (window) {
    case kImageListWindow:
      return "images";
    case kActionListWindow:
      return "actions";
    default:
      return "stage";
  }
}

// A copy of `src` whose every pixel keeps `percent` of its opacity (pictures without an alpha
// channel count as opaque).
SDL_Surface* FaintCopy(SDL_Surface* src, int percent) {
  if (!src) return nullptr;
  // Alpha is read from the pixels only when the surface has an alpha mask and the alpha flag is
  // set; otherwise every pixel counts as fully opaque.
  const bool hasAlpha = src->format->Amask != 0 && (src->flags & SDL_SRCALPHA);
  SDL_Surface* copy = ToArgb32(src, AlphaChannel::kKeep);
  if (!copy) return nullptr;
  SDL_LockSurface(copy);
  for (int y = 0; y < copy->h; ++y) {
    auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(copy->pixels) + y * copy->pitch);
    for (int x = 0; x < copy->w; ++x) {
      const Uint32 a = hasAlpha ? row[x] >> 24 : 255;
      // Only the top byte changes. For example, alpha 200 at 35 percent becomes 200*35/100 = 70,
      // and an opaque pixel becomes 255*35/100 = 89, because integer division drops the fraction.
      row[x] = (row[x] & 0x00FFFFFF) | ((a * static_cast<Uint32>(percent) / 100) << 24);
    }
  }
  SDL_UnlockSurface(copy);
  // Turns on blending with the per-pixel alpha just written, so the copy draws faint.
  SDL_SetAlpha(copy, SDL_SRCALPHA, 255);
  return copy;
}

}  // namespace

// Uses a default Files for the remembered dialog texts.
FrameFactory::FrameFactory() : FrameFactory(Files()) {}

// The two lists share the panel's width: the image list takes the top half and the action list the
// rest. With a height of 601 they get 300 and 301 rows, so together they cover the whole height.
FrameFactory::FrameFactory(const Files& files)
    : ImagesList(0, 0, PanelW, ScreenHeight() / 2),
      ActionsList(0, ScreenHeight() / 2, PanelW, ScreenHeight() - ScreenHeight() / 2) {
  Build(files);
}

void FrameFactory::Build(const Files& files) {
  RememberFiles = files;
  const int stageW = ScreenWidth() - PanelW;
  // The middle of the stage area right of the panel. For example, with an 800-wide screen and
  // PanelW 200, ax is 200 + 600/2 = 500.
  const int ax = PanelW + stageW / 2, ay = ScreenHeight() / 2;
  // The scene draws only what is there: a full-screen canvas underneath wipes what a hidden
  // dialog or a moved image left behind.
  NewStdBackground();
  if (StdBackground) {
    StdBackground->FillRGBA(0, 0, 0, 255);
    StdBackground->SetZ(-1000);
  }
  // A 320 by 240 grey area centred on the anchor. It stays hidden until LoadBackdrop gives it a
  // picture.
  Backdrop = std::make_unique<Canvas>(ax - 160, ay - 120, 320, 240);
  Backdrop->FillRGBA(60, 60, 60, 255);
  Backdrop->SetZ(10);
  Backdrop->Hide();
  // A 6-pixel green square just outside the backdrop's top-left corner (ax-160-6). It moves with
  // the backdrop.
  Decoration = std::make_unique<Canvas>(ax - 166, ay - 126, 6, 6);
  Decoration->FillRGBA(0, 200, 0, 255);
  Decoration->SetZ(11);
  Decoration->Hide();
  // The anchor is the origin of the stage: ShowOnStage shifts each shown image by its position,
  // and the Space+arrow snaps and the preview are placed relative to it.
  Anchor = std::make_unique<Canvas>(ax, ay, 9, 9);
  Anchor->FillRGBA(255, 40, 40, 160);
  Anchor->SetZ(200);
  // The floor line lies 100 pixels below the anchor. Space+Down puts the bottom of the last stage
  // image on it.
  FloorMark = std::make_unique<Canvas>(ax - 100, ay + 100, 200, 2);
  FloorMark->FillRGBA(40, 200, 255, 160);
  FloorMark->SetZ(200);
  // A fixed pool of hidden images. Right clicks on the stage fill them in turn with copies of
  // stage images.
  for (int i = 0; i < GhostCount; ++i) {
    Ghosts.push_back(std::make_unique<Image>());
    Ghosts.back()->Hide();
    GhostGroup.Add(Ghosts.back().get());
  }
  GhostGroup.SetZ(kGhostDepth);
  Stage.SetZ(kStageDepth);

  // Labels get a lighter box than editable fields, and only editable fields accept every typed
  // character.
  auto makeText = [](const char* text, int x, int y, int w, int editable) {
    auto t = std::make_unique<Text>(text);
    t->MakeBackground(x, y, w, 20, editable ? 50 : 90, editable ? 50 : 90, editable ? 80 : 140,
                      255);
    if (editable) t->LetAll();
    return t;
  };
  // The path and file fields start with what OnExit wrote on the last run; ReadOrCreateText falls
  // back to "" for a new file.
  String path(""), file("");
  ReadOrCreateText(path, files.PathTextFile, "");
  ReadOrCreateText(file, files.FileTextFile, "");
  const int dx = PanelW + 60;
  PathLabel = makeText("path:", dx - 50, 20, 48, 0);
  PathText = makeText(path.CStr(), dx, 20, 420, 1);
  FileLabel = makeText("file:", dx - 50, 44, 48, 0);
  FileText = makeText(file.CStr(), dx, 44, 420, 1);
  for (Text* t : {PathLabel.get(), PathText.get(), FileLabel.get(), FileText.get()}) Dialog.Add(t);
  DelayLabel = makeText("delay:", dx - 50, 70, 48, 0);
  DelayText = makeText("1", dx, 70, 60, 1);
  // The delay field takes only digits. DialogKey then clamps the value to 1..100.
  DelayText->AcceptDigits();
  DelayGroup.Add(DelayLabel.get());
  DelayGroup.Add(DelayText.get());
  Dialog.SetZ(kDialogDepth);
  DelayGroup.SetZ(kDialogDepth);
  Dialog.Hide();
  DelayGroup.Hide();
  ImagesList.SetZ(kPanelDepth);
  ActionsList.SetZ(kPanelDepth);
  // A strip along the bottom of the screen, kStatusHeight pixels high, drawn behind the status
  // text.
  StatusPanel =
      std::make_unique<Canvas>(0, ScreenHeight() - kStatusHeight, ScreenWidth(), kStatusHeight);
  StatusPanel->FillRGBA(20, 20, 20, 255);
  StatusPanel->SetZ(kDialogDepth + 1);
  StatusBar = std::make_unique<Text>("");
  StatusBar->SetPos(4, ScreenHeight() - kStatusHeight + 1);
  StatusBar->SetZ(kDialogDepth + 2);
  Onion = std::make_unique<Image>();
  Onion->Hide();
  // Without a scene nothing is added, and the factory's images are then not drawn.
  if (gScene) {
    for (Image* image : std::initializer_list<Image*>{
             Backdrop.get(), Decoration.get(), Anchor.get(), FloorMark.get(), &GhostGroup,
             Onion.get(), &Stage, &ImagesList, &ActionsList, &Dialog, &DelayGroup,
             StatusPanel.get(), StatusBar.get()})
      gScene->AddImage(image);
  }
  // The undo baseline is the action list as built, so the first real change becomes the first undo
  // step.
  Committed = CaptureActions();
  RefreshStatus();
}

FrameFactory::~FrameFactory() {
  // The text input may point at one of the factory's own texts, so it is dropped before they go.
  // The stage is cleared before its images' owners are destroyed.
  ClearTextInput();
  ClearStage();
  Onion.reset();
  GhostGroup.Clear();
  Dialog.Clear();
  DelayGroup.Clear();
  Preview.reset();
}

void FrameFactory::OnExit() {
  ClearTextInput();
  // The dialog's texts are remembered for the next run.
  for (const char* file : {RememberFiles.PathTextFile, RememberFiles.FileTextFile}) {
    String dir, name;
    SplitPath(dir, name, file);
    if (dir.CStr() && *dir.CStr()) mkdir(dir.CStr(), 0755);
  }
  // Null texts are written as empty files, so the next run reads "" instead of old content.
  const char* path = PathText->GetText() ? PathText->GetText() : "";
  const char* file = FileText->GetText() ? FileText->GetText() : "";
  WriteWholeFile(RememberFiles.PathTextFile, path, std::strlen(path));
  WriteWholeFile(RememberFiles.FileTextFile, file, std::strlen(file));
  // A preview still playing is stopped and the stage shown again, through PreviewFinished.
  StopPreview();
}

void FrameFactory::SetMode(int mode) {
  Mode = mode;
  RequestRedraw();
}

// --- the stage ---

void FrameFactory::ClearStage() {
  // While shown, every stage image is displaced by (ShiftX, ShiftY). Moving them back first
  // restores their kept positions. For example, with the anchor at (500,300), a frame kept at
  // (10,-20) shows at (510,280) and is moved back to (10,-20) here.
  Stage.Move(-ShiftX, -ShiftY);
  Stage.Clear();
  ShiftX = ShiftY = 0;
  StageGroup = nullptr;
  HideOnion();
  RequestRedraw();
}

// Groups are matched by pointer against the action list. Frame view shows only one frame of an
// action, while every other case puts all the group's lines on the stage.
void FrameFactory::ShowOnStage(TreeGroupLine* group) {
  ClearStage();
  if (!group) return;
  StageGroup = group;
  ShiftX = Anchor->GetPx();
  ShiftY = Anchor->GetPy();
  const bool isAction = std::any_of(ActionsList.Groups.begin(), ActionsList.Groups.end(),
                                    [group](const auto& g) { return g.get() == group; });
  if (FrameView && isAction) {
    // The frame under the cursor (the first when the cursor is on the action's line).
    int index = 0;
    // The cursor's frame counts only when the shown action is the current one; otherwise the first
    // frame is shown.
    if (group == ActionsList.CurrentGroup() && ActionsList.CurLine >= 0)
      index = ActionsList.CurLine;
    if (TreeItemLine* line = group->At(index)) {
      line->Item->SetZ(kStageDepth);
      Stage.Add(line->Item.get());
    }
    // The onion skin shows the frame before the shown one. ShowOnion shows nothing when no line
    // with pixels is found there.
    ShowOnion(group, index - 1);
  } else {
    for (auto& line : group->Lines) {
      line->Item->SetZ(kStageDepth);
      Stage.Add(line->Item.get());
    }
  }
  Stage.Move(ShiftX, ShiftY);
  // During playback the preview stands in for the stage, so the stage stays hidden until
  // PreviewFinished shows it.
  if (Mode != kFactoryPlaying) Stage.Show();
}

void FrameFactory::ShowOnion(TreeGroupLine* group, int index) {
  HideOnion();
  TreeItemLine* line = group ? group->At(index) : nullptr;
  if (!line || !line->Item->HasSurface()) return;
  // The faint copy is a new surface. OnionView takes it with Borrowed cleared, and HideOnion drops
  // it by resetting the view.
  SDL_Surface* faint = FaintCopy(line->Item->GetView().Surface, kOnionOpacity);
  if (!faint) return;
  ViewOfSurface(faint, &OnionView);
  OnionView.Borrowed = 0;
  Onion->SetSurface(&OnionView);
  Onion->SetOffset(line->Item->GetOffsetX(), line->Item->GetOffsetY());
  // The onion is placed with the same anchor shift as the stage images, so it lines up with the
  // frame it trails.
  Onion->SetPos(line->Item->GetRawX() + ShiftX, line->Item->GetRawY() + ShiftY);
  Onion->SetZ(kOnionDepth);
  Onion->Show();
  RequestRedraw();
}

void FrameFactory::HideOnion() {
  if (!Onion) return;
  Onion->SetSurface(nullptr);
  Onion->Hide();
  OnionView = SurfaceView();
}

// StageGroup may point at a group that has since been deleted, so it is shown again only when a
// list still holds it.
void FrameFactory::ToggleFrameView() {
  FrameView = !FrameView;
  TreeGroupLine* shown = StageGroup;
  ShowOnStage(HasGroup(shown) ? shown : nullptr);
}

bool FrameFactory::HasGroupIn(const TreeList& list, const TreeGroupLine* group) const {
  for (const auto& g : list.Groups)
    if (g.get() == group) return true;
  return false;
}

// Compares pointers only, so a stale StageGroup is never dereferenced here.
bool FrameFactory::HasGroup(TreeGroupLine* group) const {
  if (!group) return false;
  for (const TreeList* list : {&ImagesList, &ActionsList})
    for (const auto& g : list->Groups)
      if (g.get() == group) return true;
  return false;
}

void FrameFactory::RestoreStage() {
  TreeGroupLine* group = StageGroup;
  ShowOnStage(HasGroup(group) ? group : nullptr);
}

// The windows follow in a cycle: 2 goes to the image list, 0 to the action list and 1 to the
// stage. Any other value stops the program.
void FrameFactory::NextWindow() {
  switch (Window) {
    case 2:
      Window = kImageListWindow;
      break;
    case 0:
      Window = kActionListWindow;
      break;
    case 1:
      Window = kStageWindow;
      break;
    default:
      FatalError(1, "\nvoid pyza2Game::nextwin() unknown window");
  }
  // Entering a list shows that list's current group; entering the stage keeps what is shown.
  if (Window != kStageWindow) ShowOnStage(ActiveList().CurrentGroup());
}

// --- loading ---

void FrameFactory::PrepareLoad() {
  // Every load starts with an empty stage and all groups closed.
  ClearStage();
  ImagesList.CloseAll();
  ActionsList.CloseAll();
}

TreeGroupLine* FrameFactory::NewImageGroup(const char* path) {
  // The new group is named after the file without its directory and becomes the image list's
  // current group.
  return ImagesList.AddGroup(std::make_unique<TreeGroupLine>(FileNameOf(path).c_str()));
}

std::string FrameFactory::DialogPath() const {
  std::string folder = PathText->GetText() ? PathText->GetText() : "";
  const std::string file = FileText->GetText() ? FileText->GetText() : "";
  // A '/' is put between folder and file only when neither side already has one. For example,
  // "art" and "walk.pyz" give "art/walk.pyz", and an empty folder gives just the file.
  if (!folder.empty() && folder.back() != '/' && !file.empty() && file.front() != '/')
    folder += '/';
  return folder + file;
}

void FrameFactory::Load(const char* path) {
  // A missing file is reported here. The loaders below report nothing for it, so the caller would
  // otherwise get no message.
  if (!path || !FileExists(path)) {
    Note("pyza: cannot load %s: no such file", path ? path : "");
    return;
  }
  // The type comes from the last three characters and is case-sensitive. For example, "walk.PNG"
  // ends in "PNG" and is refused.
  const std::string tail = Tail3(path);
  // Group counts before the load. If neither list grows, the file gave nothing and a note says so.
  const int groups = ImagesList.GroupCount(), actions = ActionsList.GroupCount();
  if (tail == "xcf") {
    LoadXcf(path);
  } else if (tail == "pyz") {
    LoadAnimation(path);
  } else if (tail == "bmp" || tail == "png" || tail == "jpg") {
    LoadPicture(path);
  } else {
    Note("pyza: cannot load %s: the name ends in none of xcf, pyz, bmp, png, jpg", path);
    return;
  }
  if (ImagesList.GroupCount() == groups && ActionsList.GroupCount() == actions)
    Note("pyza: cannot load %s: nothing could be read from it", path);
}

void FrameFactory::LoadPicture(const char* path) {
  PrepareLoad();
  auto source = std::make_unique<Image>(path);
  // An unreadable picture adds no group; Load then reports that nothing could be read.
  if (!source->GetView().Surface) return;
  TreeGroupLine* group = NewImageGroup(path);
  const std::string name = FileNameOf(path);
  auto image = std::make_unique<FactoryImage>();
  image->Copy(source.get());
  image->SetPos(source->GetRawX(), source->GetRawY());
  image->SetFileName(name.c_str());
  image->SetZ(kStageDepth);
  image->OffsetToPos();
  group->Append(std::make_unique<TreeItemLine>(name.c_str(), std::move(image)));
  // The loaded source image is kept in SourcePictures for the factory's lifetime.
  SourcePictures.push_back(std::move(source));
  ImagesList.Layout();
}

void FrameFactory::LoadXcf(const char* path) {
  PrepareLoad();
  std::vector<XcfLayer> layers;
  if (!IsLoaded(LoadXcfLayers(path, layers)) || layers.empty()) return;
  TreeGroupLine* group = NewImageGroup(path);
  for (XcfLayer& layer : layers) {
    std::string name = layer.Name;
    // Blanks in layer names become '_', so each name stays one word.
    std::replace(name.begin(), name.end(), ' ', '_');
    const int x = layer.X, y = layer.Y;
    SurfaceView view;
    // The layer hands over its surface. The view is marked as not borrowed and kept in
    // SourceLayers, while the line's image shares its pixels.
    ViewOfSurface(layer.Release(), &view);
    view.Borrowed = 0;
    auto image = std::make_unique<FactoryImage>(&view);
    image->SetPos(x, y);
    image->SetFileName(name.c_str());
    image->SetZ(kStageDepth);
    group->Append(std::make_unique<TreeItemLine>(name.c_str(), std::move(image)));
    SourceLayers.push_back(std::move(view));
  }
  Window = kImageListWindow;
  ImagesList.Layout();
}

void FrameFactory::LoadAnimation(const char* path) {
  PrepareLoad();
  auto anim = std::make_unique<Animation>(path);
  // The file's delay becomes the factory's delay and is shown in the delay field.
  FrameDelay = anim->Delay;
  DelayText->SetInt(anim->Delay);
  TreeGroupLine* group = NewImageGroup(path);
  // The animation's stored pictures form a group whose lines are named by their index: "0", "1",
  // and so on.
  for (int i = 0; i < anim->ImageCount(); ++i) {
    auto image = std::make_unique<FactoryImage>(&anim->FrameImages[static_cast<size_t>(i)]);
    const std::string name = std::to_string(i);
    image->SetFileName(name.c_str());
    image->SetZ(kStageDepth);
    group->Append(std::make_unique<TreeItemLine>(name.c_str(), std::move(image)));
  }
  for (int a = 0; a < anim->NofActions(); ++a) {
    AnimationAction* action = anim->ActionAt(a);
    auto line = std::make_unique<ActionLine>(action->Name());
    line->Loop = action->Loop;
    line->HideAtEnd = action->HideAtEnd;
    for (int f = 0; f < action->FrameCount(); ++f) {
      Image* frame = action->FrameAt(f);
      const SurfaceView& view = frame->GetView();
      auto image = std::make_unique<FactoryImage>(view.Surface ? &view : nullptr);
      const int fx = frame->GetPx(), fy = frame->GetPy();
      int ox = 0, oy = 0;
      // The frame's offset is taken from the stored picture with the same surface; frames with no
      // match, or with no picture, get offset (0,0).
      for (const SurfaceView& stored : anim->FrameImages) {
        if (view.Surface && stored.Surface == view.Surface) {
          ox = stored.X;
          oy = stored.Y;
          break;
        }
      }
      // Offset and position so that the image shows where the frame was shown.
      image->SetOffset(ox, oy);
      // The position is the frame's shown position minus the offset. For example, a frame shown at
      // x 120 with stored offset 20 gets offset 20 and position 100.
      image->SetPos(fx - ox, fy - oy);
      const char* frameName = action->NameOfFrame(f);
      image->SetFileName(frameName);
      if (const char* sound = action->SoundOf(f)) image->SetSoundName(sound);
      image->SetZ(kStageDepth);
      line->Append(std::make_unique<FrameLine>(frameName ? frameName : "", std::move(image)));
    }
    ActionsList.AddGroup(std::move(line));
  }
  // The animation is kept in SourceAnimations, because the images above share its pictures.
  SourceAnimations.push_back(std::move(anim));
  Window = kImageListWindow;
  ImagesList.Layout();
  ActionsList.Layout();
}

void FrameFactory::LoadBackdrop(const char* path) {
  // A damaged picture has had its message from the loader; a missing one gets it here.
  if (!path || !FileExists(path)) {
    Note("pyza: cannot read the background %s", path ? path : "");
    return;
  }
  Image picture(path);
  if (!picture.GetView().Surface) {
    Note("pyza: cannot read the background %s", path);
    return;
  }
  const int x = Backdrop->GetPx(), y = Backdrop->GetPy();
  // The backdrop is resized to the picture at its current top-left corner and the picture is
  // copied into it.
  Backdrop->Create(x, y, picture.GetW(), picture.GetH());
  picture.SetPosClearOffset(x, y);
  Backdrop->Blit(&picture);
  Backdrop->Show();
  Decoration->SetPos(x - 6, y - 6);
  Decoration->Show();
}

// --- building and saving ---

bool FrameFactory::BuildAnimation(const char* name, bool sixteenBit) {
  // Nothing is built without at least one picture group and one action.
  if (ImagesList.Groups.empty() || ActionsList.Groups.empty()) return false;
  TreeGroupLine* shown = StageGroup;
  ClearStage();
  // A previous preview is taken out of the scene before it is replaced.
  if (Preview && gScene) gScene->RemoveImage(Preview.get());
  Preview = std::make_unique<Animation>();
  Preview->Hide();
  UsedImages.clear();
  AllImages.clear();

  String dir, file;
  SplitPath(dir, file, name);
  std::string pack = file.CStr() ? file.CStr() : "";
  // The last three characters of the file name are swapped for the pack's type. For example,
  // "walk.pyz" gives "walk.r16" when sixteenBit is set and "walk.ruq" otherwise. "my walk.pyz"
  // gives "my_walk.r16".
  pack = pack.substr(0, pack.size() >= 3 ? pack.size() - 3 : 0) + (sixteenBit ? "r16" : "ruq");
  // The description separates its words by blanks: a pack name holding one would not read
  // back, so the pack is written and named with '_' in their place.
  std::replace_if(
      pack.begin(), pack.end(), [](char c) { return c == ' ' || c == '\t' || c == '\n'; }, '_');
  Preview->FileNames.emplace_back(pack.c_str());
  Preview->ImagesFrom = Animation::ImageSource::Packed;
  // The pack sits in the same directory as the description.
  PackPath = (std::string(dir.CStr() ? dir.CStr() : "") + pack).c_str();

  // AllImages holds a view of every picture in the image list that has pixels. It lets a frame
  // take its view from the picture it was copied from.
  for (auto& group : ImagesList.Groups)
    for (auto& line : group->Lines) {
      if (!line->Item->HasSurface()) continue;
      AllImages.emplace_back();
      SharedCopy(line->Item->GetView(), &AllImages.back());
    }

  for (auto& group : ActionsList.Groups) {
    auto* source = dynamic_cast<ActionLine*>(group.get());
    AnimationAction* action = Preview->AddAction(group->Name());
    if (source) {
      action->Loop = source->Loop;
      action->HideAtEnd = source->HideAtEnd;
    }
    for (int j = 0; j < group->Count(); ++j) {
      TreeItemLine* frame = group->At(j);
      FactoryImage* image = frame->Item.get();
      if (image->HasSurface()) {
        SDL_Surface* surface = image->GetView().Surface;
        // UsedImages holds each surface once, in order of first use, and a frame's index points
        // into it. For example, frames using surfaces A, B, A give UsedImages [A, B] and indices
        // 0, 1, 0.
        int index = -1;
        for (size_t k = 0; k < UsedImages.size(); ++k)
          if (UsedImages[k].Surface == surface) index = static_cast<int>(k);
        if (index < 0) {
          const SurfaceView* from = &image->GetView();
          for (const SurfaceView& all : AllImages)
            if (all.Surface == surface) from = &all;
          UsedImages.emplace_back();
          SharedCopy(*from, &UsedImages.back());
          index = static_cast<int>(UsedImages.size()) - 1;
        }
        action->AddFrame(&UsedImages[static_cast<size_t>(index)], index, frame->Name(),
                         image->GetPx(), image->GetPy());
      } else {
        // A frame without a picture keeps its name and gets index -1.
        action->AddFrame(nullptr, -1, frame->Name(), 0, 0);
      }
      // Only non-empty sound names are written; SoundName returns "" when the frame has none.
      if (*image->SoundName()) action->SetSound(j, image->SoundName());
    }
  }
  for (const SurfaceView& used : UsedImages) {
    SurfaceView copy;
    SharedCopy(used, &copy);
    Preview->AddImage(std::move(copy));
  }
  // A delay of zero or less is written as 1.
  Preview->SetDelay(FrameDelay > 0 ? FrameDelay : 1);
  ShowOnStage(HasGroup(shown) ? shown : nullptr);
  return true;
}

bool FrameFactory::SaveAnimation(const char* name) {
  if (!name) return false;
  std::string description = name;
  // A name containing ".p16" is saved with its last three characters replaced by "pyz". For
  // example, "walk.p16" writes "walk.pyz" with the pack "walk.ruq", while "walk.pyz" gets the pack
  // "walk.r16".
  const bool fullColour = description.find(".p16") != std::string::npos;
  if (fullColour && description.size() >= 3)
    description = description.substr(0, description.size() - 3) + "pyz";
  if (!BuildAnimation(name, !fullColour)) return false;
  // Two files, each written whole through the safe writer. The pack goes first and the
  // description, which names it, last: a kill between them leaves the old description beside
  // the new pack (both whole), never a description naming a pack that is not there.
  if (!UsedImages.empty() && !Preview->SaveFrames(PackPath.CStr())) return false;
  return Preview->Save(description.c_str());
}

int FrameFactory::ExportFrames(const char* name) {
  if (!name || !BuildAnimation(name, false)) return 0;
  std::string base = name;
  // The last four characters are dropped. For example, "clip.avi" gives "clip" and the pictures
  // "clip0.bmp", "clip1.bmp", and so on.
  base = base.substr(0, base.size() >= 4 ? base.size() - 4 : 0);
  Canvas canvas(Backdrop->GetPx(), Backdrop->GetPy(), Backdrop->GetW(), Backdrop->GetH());
  Preview->SetPos(Anchor->GetPx(), Anchor->GetPy());
  int n = 0;
  for (int a = 0; a < Preview->NofActions(); ++a) {
    AnimationAction* action = Preview->ActionAt(a);
    for (int f = 0; f < action->FrameCount(); ++f) {
      if (!action->FrameAt(f)->GetView().Surface) continue;
      // Each picture is the backdrop with one frame drawn over it at the anchor. Frames without
      // pixels are skipped.
      canvas.Blit(Backdrop.get());
      Preview->SetFrame(a, f);
      canvas.Blit(Preview.get());
      // n counts only the files actually saved, so a failed save leaves no gap in the numbering
      // and the return value is the number written.
      if (canvas.Save((base + std::to_string(n) + ".bmp").c_str())) ++n;
    }
  }
  return n;
}

void FrameFactory::PlayPreview() {
  // The preview is built in memory under kFactoryPreviewName; nothing is written to disk.
  if (!BuildAnimation(kFactoryPreviewName, false)) return;
  Stage.Hide();
  HideOnion();
  Preview->SetZ(kPreviewDepth);
  Preview->SetPos(Anchor->GetPx(), Anchor->GetPy());
  Preview->SetOwner(this);
  // The animation calls back with this factory as owner when it finishes, which returns the
  // factory to normal mode.
  Preview->SetFinishCallback(PreviewFinished);
  if (gScene) gScene->AddImage(Preview.get());
  SetMode(kFactoryPlaying);
  // Plays the action under the cursor, or the first one when there is no cursor.
  const int action = ActionsList.CurGroup >= 0 ? ActionsList.CurGroup : 0;
  Preview->Play(action);
}

// A static callback, so the factory comes in through the owner pointer given to SetOwner.
void FrameFactory::PreviewFinished(void* owner, void*) {
  auto* factory = static_cast<FrameFactory*>(owner);
  if (factory->Mode == kFactoryPlaying) factory->SetMode(kFactoryNormal);
  if (factory->Preview) factory->Preview->Hide();
  factory->Stage.Show();
}

void FrameFactory::StopPreview() {
  if (Preview && Preview->IsPlaying()) Preview->Stop(StopNotice::kNotify);
  // Runs the finishing steps directly when the mode is still playing after the stop, so they
  // happen whether or not the notify reached PreviewFinished.
  if (Mode == kFactoryPlaying) PreviewFinished(this, nullptr);
}

// --- the dialogs ---

void FrameFactory::OpenDialog(int mode) {
  SetMode(mode);
  // The delay dialog edits only DelayText; the other dialogs start in the path field.
  if (mode == kFactoryDelay) {
    DelayGroup.Show();
    Input = DelayText.get();
  } else {
    Dialog.Show();
    Input = PathText.get();
  }
  SetTextInput(Input);
}

void FrameFactory::CloseDialog() {
  Dialog.Hide();
  DelayGroup.Hide();
  ClearTextInput();
  Input = nullptr;
  SetMode(kFactoryNormal);
}

void FrameFactory::PerformDialog() {
  // The path and the mode are read before CloseDialog, which hides the fields and sets the mode
  // back to normal.
  const std::string name = DialogPath();
  const int mode = Mode;
  CloseDialog();
  if (mode == kFactoryLoading) {
    Load(name.c_str());
  } else if (mode == kFactoryBackground) {
    LoadBackdrop(name.c_str());
  } else if (mode == kFactorySaving) {
    // Nothing is saved while there are no actions.
    if (ActionsList.Groups.empty()) return;
    const std::string tail = Tail3(name);
    if (tail == "bmp") {
      RequestRedraw();
      // Redraws the scene so the screenshot holds the current frame, with the dialog already
      // hidden.
      if (gScene) gScene->Redraw();
      SaveScreenshot(name.c_str());
    } else if (tail == "pyz" || tail == "p16") {
      SaveAnimation(name.c_str());
    } else if (tail == "avi") {
      ExportFrames(name.c_str());
    }
  }
}

void FrameFactory::DialogKey(int key) {
  if (key == SDLK_ESCAPE) {
    CloseDialog();
    return;
  }
  if (key != SDLK_RETURN && key != SDLK_KP_ENTER) return;
  if (Mode == kFactoryDelay) {
    // The typed delay is clamped and written back. For example, 250 becomes 100 and 0 becomes 1.
    FrameDelay = std::clamp(DelayText->GetInt(), 1, 100);
    DelayText->SetInt(FrameDelay);
    CloseDialog();
  } else if (Input == PathText.get()) {
    Input = FileText.get();
    SetTextInput(Input);
  } else {
    PerformDialog();
  }
}

// --- keys ---

void FrameFactory::OnKeyDown() {
  KeyDown(gCurrentEvent.key.keysym.sym);
  // Each key may change the actions. CommitChange makes an undo step of it once the mode is back
  // to normal.
  CommitChange();
  RefreshStatus();
}

void FrameFactory::KeyDown(int key) {
  switch (Mode) {
    case kFactoryLoading:
    case kFactoryBackground:
    case kFactorySaving:
    case kFactoryDelay:
      DialogKey(key);
      break;
    case kFactoryRenaming:
      // WritingKey returning true ends the editor. A null Renaming also ends the mode, so it
      // cannot stick.
      if (!Renaming || Renaming->WritingKey(*this, key)) {
        Renaming = nullptr;
        SetMode(kFactoryNormal);
      }
      break;
    case kFactorySound:
      // Refreshed on every key, so the frame's " (sound)" decoration follows what is being typed.
      if (SoundLine) SoundLine->RefreshDecoration();
      if (key == SDLK_RETURN || key == SDLK_KP_ENTER) {
        ClearTextInput();
        SoundLine = nullptr;
        ActionsList.Layout();
        SetMode(kFactoryNormal);
      }
      break;
    case kFactoryPlaying:
      // While the preview plays, any key stops it.
      StopPreview();
      break;
    case kFactoryNormal:
      NormalKey(key);
      break;
    default:
      break;
  }
}

bool FrameFactory::StageKey(int key) {
  if (key != SDLK_UP && key != SDLK_DOWN && key != SDLK_LEFT && key != SDLK_RIGHT) return false;
  // Arrows alone move the stage one pixel. With Space held they snap: Up puts the last image's top
  // at the anchor's top, Down puts its bottom on the floor line, and Left and Right align the
  // first image's left or right edge with the anchor's.
  if (!Held(SDLK_SPACE)) {
    const int dx = key == SDLK_LEFT ? -1 : key == SDLK_RIGHT ? 1 : 0;
    const int dy = key == SDLK_UP ? -1 : key == SDLK_DOWN ? 1 : 0;
    Stage.Move(dx, dy);
    return true;
  }
  if (Stage.IsEmpty()) return true;
  Image* first = Stage.First();
  Image* last = Stage.Last();
  switch (key) {
    case SDLK_UP:
      Stage.Move(0, Anchor->GetPy() - last->GetPy());
      break;
    case SDLK_DOWN:
      Stage.Move(0, FloorMark->GetPy() - (last->GetPy() + last->GetH()));
      break;
    case SDLK_LEFT:
      Stage.Move(Anchor->GetPx() - first->GetPx(), 0);
      break;
    default:
      // For example, an anchor at x 500, 9 wide, and a first image at 480, 40 wide, move the stage
      // by 509 - 520 = -11.
      Stage.Move(Anchor->GetPx() + Anchor->GetW() - (first->GetPx() + first->GetW()), 0);
      break;
  }
  return true;
}

void FrameFactory::NormalKey(int key) {
  if (Window == kStageWindow && StageKey(key)) return;
  // The images go back to their kept positions while the key works on them (copies and
  // built actions take those), and the stage shows them again afterwards.
  TreeGroupLine* shown = StageGroup;
  // An index rather than a pointer, because undo and redo destroy the old action lines.
  int shownAction = -1;
  for (int i = 0; i < ActionsList.GroupCount(); ++i)
    if (ActionsList.GroupAt(i) == shown) shownAction = i;
  // Clearing here, before TableKey, means a key that chooses a group itself leaves StageGroup set,
  // and the block below then leaves the stage alone.
  ClearStage();
  TableKey(key);
  // Delete clears the stage; other keys leave it showing what it showed unless they chose.
  // Undo and redo make the actions anew: the stage shows the one at the same place.
  if (!StageGroup && key != SDLK_DELETE) {
    if (HasGroup(shown))
      ShowOnStage(shown);
    else if (shownAction >= 0 && CtrlHeld() && (key == SDLK_z || key == SDLK_y))
      ShowOnStage(ActionsList.GroupAt(shownAction));
  }
}

TreeItemLine* FrameFactory::MarkedFrame() {
  // A marked frame of the current action comes first; otherwise the first marked frame of any
  // action, in list order.
  std::vector<TreeItemLine*> marked = ActionsList.MarkedLines(ActionsList.CurrentGroup());
  if (!marked.empty()) return marked.front();
  marked = ActionsList.AllMarkedLines();
  return marked.empty() ? nullptr : marked.front();
}

ActionLine* FrameFactory::MarkedAction() {
  TreeGroupLine* group = ActionsList.CurrentGroup();
  // The current action if it is marked, else the first marked one. The result is null when there
  // is none.
  if (!group || !group->Marked) group = ActionsList.FirstMarkedGroup();
  return dynamic_cast<ActionLine*>(group);
}

std::string FrameFactory::NewActionName() {
  std::vector<TreeItemLine*> marked = ImagesList.AllMarkedLines();
  // Left Shift takes precedence and gives the next number of ActionCounter. Left Ctrl names the
  // action after the first marked picture. Otherwise it is named "new".
  if (Held(SDLK_LSHIFT)) return std::to_string(ActionCounter++);
  if (Held(SDLK_LCTRL) && !marked.empty()) return marked.front()->Name();
  return "new";
}

// Every marked picture, in list order, whichever group holds it: each loaded file is a group
// of its own, so pictures of separate files are combined this way.
void FrameFactory::NewActionOfMarked(const char* name) {
  std::vector<TreeItemLine*> marked = ImagesList.AllMarkedLines();
  auto action = std::make_unique<ActionLine>(name);
  for (TreeItemLine* line : marked)
    action->Append(std::make_unique<FrameLine>(line->Name(),
                                               std::make_unique<FactoryImage>(line->Item.get())));
  // AddGroup makes the new action current, so it is shown next.
  ActionsList.AddGroup(std::move(action));
}

void FrameFactory::InsertMarkedAsFrames() {
  std::vector<TreeItemLine*> images = ImagesList.AllMarkedLines();
  TreeGroupLine* target = nullptr;
  int at = 0;
  // The target is the action holding the marked frame, and the pictures go after its last marked
  // frame. For example, with frames 0 to 4 and frames 1 and 3 marked, at is 4 and two pictures
  // become frames 4 and 5.
  if (TreeItemLine* frame = MarkedFrame()) {
    for (auto& g : ActionsList.Groups) {
      const int i = g->IndexOf(frame);
      if (i >= 0) {
        target = g.get();
        // After the last marked frame of that action.
        for (int k = 0; k < g->Count(); ++k)
          if (g->At(k)->Marked) at = k + 1;
      }
    }
  } else if (TreeGroupLine* group = ActionsList.FirstMarkedGroup()) {
    target = group;
    at = group->Count();
  }
  if (!target || images.empty()) return;
  TreeItemLine* inserted = nullptr;
  for (TreeItemLine* line : images) {
    auto frame =
        std::make_unique<FrameLine>(line->Name(), std::make_unique<FactoryImage>(line->Item.get()));
    inserted = frame.get();
    target->InsertAt(at++, std::move(frame));
  }
  // With a frame marked, the mark moves to the frame inserted last, so that the next Space
  // inserts after it and pictures added one after another keep their order.
  if (MarkedFrame()) {
    ActionsList.ClearMarks();
    inserted->Marked = true;
  }
  ActionsList.Layout();
}

void FrameFactory::TableKey(int key) {
  const bool ctrl = CtrlHeld(), shift = ShiftHeld();
  TreeList& list = ActiveList();
  if (shift && (key == SDLK_PAGEUP || key == SDLK_PAGEDOWN)) {
    // Shift with Page Up or Page Down scrolls the active list by 100 pixels instead of moving the
    // cursor.
    list.Scroll(key == SDLK_PAGEUP ? -100 : 100);
    return;
  }
  if (Window == kImageListWindow || Window == kActionListWindow) {
    // In a list window the list's own keys come first. When one acts, the stage follows the
    // cursor's group and the list scrolls to the cursor.
    if (list.HandleListKey(key, ctrl)) {
      ShowOnStage(list.CurrentGroup());
      list.ScrollToCursor();
      return;
    }
  }
  if (key == SDLK_TAB) {
    NextWindow();
    return;
  }
  if (key == SDLK_F1) {
    ToggleStatusBar();
    return;
  }
  if (key == SDLK_F2) {
    FrameView = !FrameView;
    // The key's handling shows the stage again with the new view.
    return;
  }
  if (key == SDLK_SPACE && shift && Window == kActionListWindow) {
    if (TreeItemLine* frame = MarkedFrame()) {
      SoundLine = frame;
      SetMode(kFactorySound);
      // Shift+Space on the actions makes the marked frame's sound name the text input, until
      // Return ends it in KeyDown.
      SetTextInput(frame->Item->Sound());
      return;
    }
  }
  if (key == SDLK_SPACE && Window == kImageListWindow && !ImagesList.AllMarkedLines().empty()) {
    // Right Shift adds an action called "empty" with one frame that has no picture. Marked actions
    // take the marked pictures as frames. Otherwise a new action is made of them.
    if (Held(SDLK_RSHIFT)) {
      auto action = std::make_unique<ActionLine>("empty");
      action->Append(std::make_unique<FrameLine>("empty", std::make_unique<FactoryImage>()));
      ActionsList.AddGroup(std::move(action));
    } else if (ActionsList.HasMarks()) {
      InsertMarkedAsFrames();
    } else {
      NewActionOfMarked(NewActionName().c_str());
    }
    return;
  }
  if (key == SDLK_SPACE && Window == kActionListWindow) {
    // Renaming needs a marked line; with none the key does nothing.
    if (!ActionsList.HasMarks()) return;
    Renaming = &ActionsList;
    SetMode(kFactoryRenaming);
    ActionsList.StartWriting(*this);
    return;
  }
  if ((key == SDLK_RETURN || key == SDLK_KP_ENTER) && Window == kImageListWindow) {
    if (!ImagesList.AllMarkedLines().empty()) NewActionOfMarked(NewActionName().c_str());
    return;
  }
  // Pressing Shift alone fills the marks of the current action from its first marked frame to its
  // last. For example, marks on frames 2 and 5 make frames 2 to 5 marked.
  if ((key == SDLK_LSHIFT || key == SDLK_RSHIFT) && Window == kActionListWindow) {
    TreeGroupLine* group = ActionsList.CurrentGroup();
    if (!group) return;
    int first = -1, last = -1;
    for (int i = 0; i < group->Count(); ++i)
      if (group->At(i)->Marked) {
        if (first < 0) first = i;
        last = i;
      }
    for (int i = first; first >= 0 && i <= last; ++i) group->At(i)->Marked = true;
    ActionsList.Layout();
    return;
  }
  // Ctrl is tested before Shift, so Ctrl+Shift+L opens the load dialog instead of toggling Loop.
  if (ctrl) {
    switch (key) {
      case SDLK_l:
        OpenDialog(kFactoryLoading);
        return;
      case SDLK_b:
        OpenDialog(kFactoryBackground);
        return;
      case SDLK_s:
        OpenDialog(kFactorySaving);
        return;
      case SDLK_h: {
        if (Preview) Preview->Hide();
        // The lists slide PanelW to the left to hide the panel and slide back to show it again.
        const int dx = PanelHidden ? PanelW : -PanelW;
        PanelHidden = !PanelHidden;
        ImagesList.Move(dx, 0);
        ActionsList.Move(dx, 0);
        return;
      }
      case SDLK_p:
        PlayPreview();
        return;
      case SDLK_d:
        OpenDialog(kFactoryDelay);
        return;
      case SDLK_r:
        // Always pastes into the action list, whichever window has the keys.
        ActionsList.Paste(TreeList::PasteOrder::kReversed);
        return;
      case SDLK_n:
        if (Window != kActionListWindow) return;
        if (TreeGroupLine* group = ActionsList.CurrentGroup()) {
          // With frames marked, every frame of the current action is renamed by its index, and its
          // file name too. With only the action marked, the action is named "0".
          if (!ActionsList.MarkedLines(group).empty()) {
            for (int i = 0; i < group->Count(); ++i) {
              group->At(i)->SetText(std::to_string(i).c_str());
              group->At(i)->Item->SetFileName(std::to_string(i).c_str());
            }
          } else if (group->Marked) {
            group->SetText("0");
          }
          ActionsList.Layout();
        }
        return;
      case SDLK_f:
        if (Window != kActionListWindow) return;
        if (TreeItemLine* frame = MarkedFrame()) {
          // Left Shift with Ctrl+F puts the copied sound on the marked frame, but only when a
          // sound was copied. Ctrl+F alone copies that frame's sound, even an empty one.
          if (Held(SDLK_LSHIFT)) {
            if (SoundClipboard.Length() > 0) frame->Item->SetSoundName(SoundClipboard.CStr());
          } else {
            SoundClipboard = frame->Item->SoundName();
          }
          ActionsList.Layout();
        }
        return;
      case SDLK_z:
        Undo();
        return;
      case SDLK_y:
        Redo();
        return;
      case SDLK_a:
        if (Window != kActionListWindow) return;
        if (TreeGroupLine* group = ActionsList.CurrentGroup()) {
          // Marks every frame of the current action, leaving the other actions' marks as they are.
          for (auto& line : group->Lines) line->Marked = true;
          ActionsList.Layout();
        }
        return;
      default:
        return;
    }
  }
  if (shift && Window == kActionListWindow && (key == SDLK_l || key == SDLK_h)) {
    if (ActionLine* action = MarkedAction()) {
      if (key == SDLK_l)
        action->Loop = !action->Loop;
      else
        action->HideAtEnd = !action->HideAtEnd;
      ActionsList.Layout();
    }
  }
}

// --- the mouse ---

void FrameFactory::OnMouseLClick() {
  MouseLClickAt(gMouseX, gMouseY);
  // A click can change the actions, so it ends like a key does, with a commit and a status
  // refresh.
  CommitChange();
  RefreshStatus();
}

void FrameFactory::MouseLClickAt(int x, int y) {
  // The press point anchors spreading, and LastX and LastY give the first move's delta.
  PressX = LastX = x;
  PressY = LastY = y;
  // During a file dialog, a click inside the path or file field makes that field the input; any
  // other click is ignored.
  if (Mode == kFactoryLoading || Mode == kFactoryBackground || Mode == kFactorySaving) {
    for (Text* t : {PathText.get(), FileText.get()})
      if (x >= t->GetPx() && x < t->GetPx() + t->GetW() && y >= t->GetPy() &&
          y < t->GetPy() + t->GetH()) {
        Input = t;
        SetTextInput(t);
        return;
      }
    return;
  }
  if (Mode != kFactoryNormal) return;
  if (x < PanelRight()) {
    // Left Ctrl adds the pressed line to the marks instead of marking it alone.
    const bool add = Held(SDLK_LCTRL);
    for (TreeList* list : {&ImagesList, &ActionsList}) {
      if (!list->IsIn(x, y, 0, 0)) continue;
      Window = list == &ActionsList ? kActionListWindow : kImageListWindow;
      if (list->PressAt(x, y, add)) ShowOnStage(list->CurrentGroup());
      return;
    }
    return;
  }
  Window = kStageWindow;
  if (Held(SDLK_m)) {
    // Only a hit image at stage depth can be picked for dragging. The pick is weak, so it becomes
    // empty if the image goes away.
    if (Stage.IsIn(x, y, 1, 1) && Stage.Hit.Get() && Stage.Hit->GetZ() == kStageDepth) {
      Picked = Weak<Image>(Stage.Hit.Get());
      SetMode(kFactoryDragImage);
    }
  } else if (Held(SDLK_SPACE)) {
    SetMode(kFactoryDragBackdrop);
  } else if (Held(SDLK_LSHIFT)) {
    // Shift stacks every stage image at the first one's position. Dragging then fans them out from
    // there.
    if (Stage.IsEmpty()) return;
    SpreadX = Stage.First()->GetPx();
    SpreadY = Stage.First()->GetPy();
    for (int i = 0; i < Stage.Count(); ++i) Stage.ItemAt(i)->SetPlacedPos(SpreadX, SpreadY);
    SetMode(kFactorySpreading);
  } else if (Held(SDLK_LCTRL)) {
    if (Stage.IsEmpty()) return;
    // A path kept from an earlier Shift release is continued; otherwise the press point starts a
    // new path.
    if (PathPoints.empty()) PathPoints.emplace_back(x, y);
    SetMode(kFactoryPathLaying);
  } else {
    SetMode(kFactoryDragStage);
  }
}

// Spreads the stage images along the polyline at equal arc-length steps of length/n. The first
// image sits at the path's start and the last one a step before its end.
void FrameFactory::PlaceAlongPath() {
  const int n = Stage.Count();
  if (n == 0 || PathPoints.empty()) return;
  double length = 0;
  for (size_t i = 1; i < PathPoints.size(); ++i)
    length += std::hypot(PathPoints[i].first - PathPoints[i - 1].first,
                         PathPoints[i].second - PathPoints[i - 1].second);
  const double step = length / n;
  // The segment and the length walked carry over between images, because each wanted distance is
  // larger than the previous one.
  size_t segment = 1;
  double walked = 0;  // arc length at the start of the segment
  for (int i = 0; i < n; ++i) {
    const double want = step * i;
    int px = PathPoints.back().first, py = PathPoints.back().second;
    // A single point makes no segment, so every image goes to that point.
    if (PathPoints.size() == 1) {
      px = PathPoints[0].first;
      py = PathPoints[0].second;
    }
    while (segment < PathPoints.size()) {
      const auto& a = PathPoints[segment - 1];
      const auto& b = PathPoints[segment];
      const double len = std::hypot(b.first - a.first, b.second - a.second);
      // For example, the points (0,0), (30,0), (30,40) with two images give a length of 70 and a
      // step of 35. Image 0 lands at (0,0). Image 1 passes the first segment (walked 30) and lands
      // at t=5/40 on the second, at (30,5).
      if (walked + len >= want) {
        const double t = len > 0 ? (want - walked) / len : 0;
        px = a.first + static_cast<int>(std::lround((b.first - a.first) * t));
        py = a.second + static_cast<int>(std::lround((b.second - a.second) * t));
        break;
      }
      walked += len;
      ++segment;
    }
    Stage.ItemAt(i)->SetPlacedPos(px, py);
  }
}

void FrameFactory::OnMouseMove() {
  const int x = gMouseX, y = gMouseY;
  const int dx = x - LastX, dy = y - LastY;
  switch (Mode) {
    case kFactoryDragStage:
      Stage.Move(dx, dy);
      break;
    case kFactoryDragImage:
      if (Image* image = Picked.Get()) image->Move(dx, dy);
      break;
    case kFactorySpreading: {
      const int n = Stage.Count();
      if (n == 0) break;
      // Image i goes i/n of the way from the press to the pointer. For example, four images
      // dragged 40 pixels right sit at +0, +10, +20 and +30.
      const double ddx = static_cast<double>(x - PressX) / n;
      const double ddy = static_cast<double>(y - PressY) / n;
      for (int i = 0; i < n; ++i)
        Stage.ItemAt(i)->SetPlacedPos(SpreadX + static_cast<int>(i * ddx),
                                      SpreadY + static_cast<int>(i * ddy));
      break;
    }
    case kFactoryPathLaying:
      // Each move adds a point, and the images are placed again along the longer path.
      PathPoints.emplace_back(x, y);
      PlaceAlongPath();
      break;
    case kFactoryDragBackdrop:
      Backdrop->Move(dx, dy);
      Decoration->Move(dx, dy);
      break;
    default:
      break;
  }
  LastX = x;
  LastY = y;
}

void FrameFactory::OnMouseLeftRelease() {
  MouseLRelAt(gMouseX, gMouseY);
  CommitChange();
  RefreshStatus();
}

void FrameFactory::MouseLRelAt(int, int) {
  switch (Mode) {
    case kFactoryPathLaying:
      // Holding Shift on release keeps the path, so the next Ctrl press continues it.
      if (!Held(SDLK_LSHIFT)) PathPoints.clear();
      SetMode(kFactoryNormal);
      break;
    case kFactoryDragStage:
    case kFactoryDragImage:
    case kFactorySpreading:
    case kFactoryDragBackdrop:
      Picked = Weak<Image>();
      SetMode(kFactoryNormal);
      break;
    default:
      break;
  }
}

void FrameFactory::OnMouseRClick() {
  MouseRClickAt(gMouseX, gMouseY);
  CommitChange();
  RefreshStatus();
}

void FrameFactory::MouseRClickAt(int x, int y) {
  // Right clicks on the panel do nothing.
  if (x < PanelRight()) return;
  if (Stage.IsIn(x, y, 1, 1) && Stage.Hit.Get()) {
    Image* source = Stage.Hit.Get();
    // The ghosts are used in turn and wrap around. With three ghosts the clicks use 0, 1, 2, 0.
    Image* ghost = Ghosts[static_cast<size_t>(NextGhost)].get();
    NextGhost = (NextGhost + 1) % GhostCount;
    ghost->Copy(source);
    ghost->SetPos(source->GetRawX(), source->GetRawY());
    ghost->SetZ(kGhostDepth);
    ghost->Show();
    RequestRedraw();
    return;
  }
  // A right click on a ghost, with no stage image under it, hides that ghost.
  if (GhostGroup.IsIn(x, y, 1, 1) && GhostGroup.Hit.Get()) {
    GhostGroup.Hit->Hide();
    RequestRedraw();
  }
}

// --- undo ---

bool FrameFactory::IsOnStage(const Image* image) {
  for (int i = 0; i < Stage.Count(); ++i)
    if (Stage.ItemAt(i) == image) return true;
  return false;
}

// The kept positions: an image on the stage is moved by the anchor's position meanwhile.
FrameFactory::ListState FrameFactory::CaptureActions() {
  // The frames are copied with shared pixels. A frame on the stage has the anchor shift taken off,
  // so a snapshot does not depend on what is shown.
  ListState state;
  state.CurGroup = ActionsList.CurGroup;
  state.CurLine = ActionsList.CurLine;
  for (auto& group : ActionsList.Groups) {
    ActionState action;
    action.Name = group->Name();
    action.Open = group->Open;
    action.Marked = group->Marked;
    if (auto* line = dynamic_cast<ActionLine*>(group.get())) {
      action.Loop = line->Loop;
      action.HideAtEnd = line->HideAtEnd;
    }
    for (auto& frame : group->Lines) {
      auto copy = std::make_unique<FactoryImage>(frame->Item.get());
      if (IsOnStage(frame->Item.get()))
        copy->SetPos(copy->GetRawX() - ShiftX, copy->GetRawY() - ShiftY);
      action.Frames.push_back({frame->Name(), std::move(copy), frame->Marked});
    }
    state.Actions.push_back(std::move(action));
  }
  return state;
}

// Open groups, marks and the cursor are left out of the comparison, so changing only those never
// counts as a change.
bool FrameFactory::SameActions(const ListState& a, const ListState& b) {
  if (a.Actions.size() != b.Actions.size()) return false;
  for (size_t i = 0; i < a.Actions.size(); ++i) {
    const ActionState &x = a.Actions[i], &y = b.Actions[i];
    if (x.Name != y.Name || x.Loop != y.Loop || x.HideAtEnd != y.HideAtEnd ||
        x.Frames.size() != y.Frames.size())
      return false;
    for (size_t f = 0; f < x.Frames.size(); ++f) {
      FactoryImage *p = x.Frames[f].Picture.get(), *q = y.Frames[f].Picture.get();
      if (x.Frames[f].Name != y.Frames[f].Name || p->GetView().Surface != q->GetView().Surface ||
          p->GetRawX() != q->GetRawX() || p->GetRawY() != q->GetRawY() ||
          p->GetOffsetX() != q->GetOffsetX() || p->GetOffsetY() != q->GetOffsetY() ||
          std::strcmp(p->SoundName(), q->SoundName()) != 0)
        return false;
    }
  }
  return true;
}

void FrameFactory::RestoreActions(const ListState& state) {
  // True when the stage shows something not in the image list, that is, an action; the rebuilt
  // action at the cursor is then shown.
  const bool showAction = StageGroup && !HasGroupIn(ImagesList, StageGroup);
  // The stage holds images owned by the lines about to be destroyed, and Picked and SoundLine may
  // point into them too, so all three are cleared first.
  ClearStage();
  Picked = Weak<Image>();
  SoundLine = nullptr;
  ActionsList.Groups.clear();
  for (const ActionState& action : state.Actions) {
    auto line = std::make_unique<ActionLine>(action.Name.c_str());
    line->Loop = action.Loop;
    line->HideAtEnd = action.HideAtEnd;
    line->Open = action.Open;
    line->Marked = action.Marked;
    for (const FrameState& frame : action.Frames) {
      line->Append(std::make_unique<FrameLine>(
          frame.Name.c_str(), std::make_unique<FactoryImage>(frame.Picture.get())));
      line->Lines.back()->Marked = frame.Marked;
    }
    ActionsList.Groups.push_back(std::move(line));
  }
  const int groups = ActionsList.GroupCount();
  // The cursor is clamped to what was rebuilt. For example, CurGroup 4 with three groups becomes
  // 2, and with no groups the group and line are both -1.
  int group = std::min(state.CurGroup, groups - 1);
  TreeGroupLine* current = ActionsList.GroupAt(group);
  const int line = current ? std::min(state.CurLine, current->Count() - 1) : -1;
  ActionsList.SetCursor(group, line);
  ActionsList.Layout();
  if (showAction || Window == kActionListWindow) ShowOnStage(ActionsList.CurrentGroup());
}

void FrameFactory::CommitChange() {
  // Outside normal mode nothing is committed, so a rename or drag in progress becomes one step
  // when its mode ends.
  if (Mode != kFactoryNormal) return;
  ListState now = CaptureActions();
  if (SameActions(now, Committed)) {
    // The cursor and the marks follow without making a step of their own.
    Committed = std::move(now);
    return;
  }
  UndoSteps.push_back(std::move(Committed));
  // Past kFactoryUndoLimit steps the oldest is dropped. Any new change also ends the redo history.
  if (UndoSteps.size() > kFactoryUndoLimit) UndoSteps.erase(UndoSteps.begin());
  RedoSteps.clear();
  Committed = std::move(now);
}

void FrameFactory::Undo() {
  // A change not yet committed becomes its own step first, so undo reverts it rather than the step
  // before it.
  CommitChange();
  if (UndoSteps.empty()) {
    LastMessage = "nothing to undo";
    return;
  }
  // The state being left goes on the redo stack, and the restored state becomes the new baseline.
  RedoSteps.push_back(std::move(Committed));
  Committed = std::move(UndoSteps.back());
  UndoSteps.pop_back();
  RestoreActions(Committed);
  LastMessage = "undone";
}

void FrameFactory::Redo() {
  CommitChange();
  if (RedoSteps.empty()) {
    LastMessage = "nothing to redo";
    return;
  }
  UndoSteps.push_back(std::move(Committed));
  Committed = std::move(RedoSteps.back());
  RedoSteps.pop_back();
  RestoreActions(Committed);
  LastMessage = "redone";
}

// --- the status bar ---

void FrameFactory::Note(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const std::string text = FormatText(format, args);
  va_end(args);
  // The message is logged and kept as LastMessage, so it stays on the status bar until another
  // replaces it.
  Warn("%s", text.c_str());
  LastMessage = text;
  RefreshStatus();
}

std::string FrameFactory::StatusLine() {
  std::string line = std::string("mode: ") +
                     (Mode >= 0 && Mode <= kFactorySound ? kFactoryModeNames[Mode] : "?") +
                     " | keys: " + WindowName(Window);
  if (FrameView) line += " | frame view";
  if (TreeGroupLine* action = ActionsList.CurrentGroup()) {
    line += std::string(" | action: ") + action->Name();
    if (action->Count() > 0) {
      // Frames are counted from 1, and a cursor on the action's own line shows frame 1. For
      // example: "action: walk, frame 2/5 1".
      const int frame = ActionsList.CurLine >= 0 ? ActionsList.CurLine : 0;
      line += ", frame " + std::to_string(frame + 1) + "/" + std::to_string(action->Count());
      if (TreeItemLine* f = action->At(frame)) line += std::string(" ") + f->Name();
    }
  }
  if (!LastMessage.empty()) line += " | " + LastMessage;
  return line;
}

void FrameFactory::RefreshStatus() {
  // A hidden status bar is not updated.
  if (StatusBar && StatusBar->IsVisible()) ShowStatusLine(StatusBar.get(), StatusLine());
}

void FrameFactory::ToggleStatusBar() {
  // The text is refreshed only when the toggle returns true.
  if (adv::ToggleStatusBar(StatusBar.get(), StatusPanel.get())) RefreshStatus();
  RequestRedraw();
}

}  // namespace adv
