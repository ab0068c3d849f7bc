#include "tools/frame_factory.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "core/files.h"
#include "core/log.h"
#include "platform/input.h"
#include "scene/scene.h"
#include "tools/xcf_reader.h"

namespace adv {

namespace {

// A key held now, or held when the key being handled was pressed: the key state is read after
// every queued event was pumped, so a quick Ctrl+L may show Ctrl released by then, while the
// event keeps the modifiers of its own moment.
bool Held(int sym) {
  if (IsKeyDownNow(sym)) return true;
  if (CurrentEvent.type != SDL_KEYDOWN) return false;
  const int mod = CurrentEvent.key.keysym.mod;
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

std::string FileNameOf(const char* path) {
  String dir, name;
  SplitPath(dir, name, path);
  return name.CStr() ? name.CStr() : "";
}

int ScreenHeight() {
  return ScreenH > 0 ? ScreenH : 600;
}
int ScreenWidth() {
  return ScreenW > 0 ? ScreenW : 800;
}

constexpr int kStageDepth = 100;
constexpr int kGhostDepth = 50;
constexpr int kPreviewDepth = 777;
constexpr int kPanelDepth = 1000;
constexpr int kDialogDepth = 1100;

}  // namespace

FrameFactory::FrameFactory() : FrameFactory(Files()) {}

FrameFactory::FrameFactory(const Files& files)
    : ImagesList(0, 0, PanelW, ScreenHeight() / 2),
      ActionsList(0, ScreenHeight() / 2, PanelW, ScreenHeight() - ScreenHeight() / 2) {
  Build(files);
}

void FrameFactory::Build(const Files& files) {
  RememberFiles = files;
  const int stageW = ScreenWidth() - PanelW;
  const int ax = PanelW + stageW / 2, ay = ScreenHeight() / 2;
  // The scene draws only what is there: a full-screen canvas underneath wipes what a hidden
  // dialog or a moved image left behind.
  NewStdBackground();
  if (StdBackground) {
    StdBackground->FillRGBA(0, 0, 0, 255);
    StdBackground->SetZ(-1000);
  }
  Backdrop = std::make_unique<Canvas>(ax - 160, ay - 120, 320, 240);
  Backdrop->FillRGBA(60, 60, 60, 255);
  Backdrop->SetZ(10);
  Backdrop->Hide();
  Decoration = std::make_unique<Canvas>(ax - 166, ay - 126, 6, 6);
  Decoration->FillRGBA(0, 200, 0, 255);
  Decoration->SetZ(11);
  Decoration->Hide();
  Anchor = std::make_unique<Canvas>(ax, ay, 9, 9);
  Anchor->FillRGBA(255, 40, 40, 160);
  Anchor->SetZ(200);
  FloorMark = std::make_unique<Canvas>(ax - 100, ay + 100, 200, 2);
  FloorMark->FillRGBA(40, 200, 255, 160);
  FloorMark->SetZ(200);
  for (int i = 0; i < GhostCount; ++i) {
    Ghosts.push_back(std::make_unique<Image>());
    Ghosts.back()->Hide();
    GhostGroup.Add(Ghosts.back().get());
  }
  GhostGroup.SetZ(kGhostDepth);
  Stage.SetZ(kStageDepth);

  auto makeText = [](const char* text, int x, int y, int w, int editable) {
    auto t = std::make_unique<Text>(text);
    t->MakeBackground(x, y, w, 20, editable ? 50 : 90, editable ? 50 : 90, editable ? 80 : 140,
                      255);
    if (editable) t->LetAll();
    return t;
  };
  String path(""), file("");
  ReadOrCreateText(path, files.PathFile, "");
  ReadOrCreateText(file, files.FileFile, "");
  const int dx = PanelW + 60;
  PathLabel = makeText("path:", dx - 50, 20, 48, 0);
  PathText = makeText(path.CStr(), dx, 20, 420, 1);
  FileLabel = makeText("file:", dx - 50, 44, 48, 0);
  FileText = makeText(file.CStr(), dx, 44, 420, 1);
  for (Text* t : {PathLabel.get(), PathText.get(), FileLabel.get(), FileText.get()}) Dialog.Add(t);
  DelayLabel = makeText("delay:", dx - 50, 70, 48, 0);
  DelayText = makeText("1", dx, 70, 60, 1);
  DelayText->LetCyph();
  DelayGroup.Add(DelayLabel.get());
  DelayGroup.Add(DelayText.get());
  Dialog.SetZ(kDialogDepth);
  DelayGroup.SetZ(kDialogDepth);
  Dialog.Hide();
  DelayGroup.Hide();
  ImagesList.SetZ(kPanelDepth);
  ActionsList.SetZ(kPanelDepth);
  if (TheScene) {
    for (Image* image : std::initializer_list<Image*>{
             Backdrop.get(), Decoration.get(), Anchor.get(), FloorMark.get(), &GhostGroup, &Stage,
             &ImagesList, &ActionsList, &Dialog, &DelayGroup})
      TheScene->AddImage(image);
  }
}

FrameFactory::~FrameFactory() {
  ClearTextInput();
  ClearStage();
  GhostGroup.Clear();
  Dialog.Clear();
  DelayGroup.Clear();
  Preview.reset();
}

void FrameFactory::OnExit() {
  ClearTextInput();
  // The dialog's texts are remembered for the next run.
  for (const char* file : {RememberFiles.PathFile, RememberFiles.FileFile}) {
    String dir, name;
    SplitPath(dir, name, file);
    if (dir.CStr() && *dir.CStr()) mkdir(dir.CStr(), 0755);
  }
  const char* path = PathText->GetText() ? PathText->GetText() : "";
  const char* file = FileText->GetText() ? FileText->GetText() : "";
  WriteWholeFile(RememberFiles.PathFile, path, std::strlen(path));
  WriteWholeFile(RememberFiles.FileFile, file, std::strlen(file));
  StopPreview();
}

void FrameFactory::SetMode(int mode) {
  Mode = mode;
  RequestRedraw();
}

// --- the stage ---

void FrameFactory::ClearStage() {
  Stage.Move(-ShiftX, -ShiftY);
  Stage.Clear();
  ShiftX = ShiftY = 0;
  StageGroup = nullptr;
  RequestRedraw();
}

void FrameFactory::ShowOnStage(TreeGroupLine* group) {
  ClearStage();
  if (!group) return;
  StageGroup = group;
  for (auto& line : group->Lines) {
    line->Item->SetZ(kStageDepth);
    Stage.Add(line->Item.get());
  }
  ShiftX = Anchor->GetPx();
  ShiftY = Anchor->GetPy();
  Stage.Move(ShiftX, ShiftY);
  if (Mode != kFactoryPlaying) Stage.Show();
}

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

void FrameFactory::NextWin() {
  switch (Window) {
    case 2:
      Window = 0;
      break;
    case 0:
      Window = 1;
      break;
    case 1:
      Window = 2;
      break;
    default:
      FatalError(1, "\nvoid pyza2Game::nextwin() unknown window");
  }
  if (Window != 2) ShowOnStage(ActiveList().CurrentGroup());
}

// --- loading ---

void FrameFactory::PrepareLoad() {
  ClearStage();
  ImagesList.CloseAll();
  ActionsList.CloseAll();
}

TreeGroupLine* FrameFactory::NewImageGroup(const char* path) {
  return ImagesList.AddGroup(std::make_unique<TreeGroupLine>(FileNameOf(path).c_str()));
}

void FrameFactory::Load(const char* path) {
  if (!path || !FileExists(path)) return;
  const std::string tail = Tail3(path);
  if (tail == "xcf")
    LoadXcf(path);
  else if (tail == "pyz")
    LoadAnimation(path);
  else if (tail == "bmp" || tail == "png" || tail == "jpg")
    LoadPicture(path);
}

void FrameFactory::LoadPicture(const char* path) {
  PrepareLoad();
  auto source = std::make_unique<Image>(path);
  if (!source->GetView().Surface) return;
  TreeGroupLine* group = NewImageGroup(path);
  const std::string name = FileNameOf(path);
  auto image = std::make_unique<FactoryImage>();
  image->Copy(source.get());
  image->SetPos(source->GetRawX(), source->GetRawY());
  image->SetFileName(name.c_str());
  image->SetZ(kStageDepth);
  image->LodToPos();
  group->Append(std::make_unique<TreeItemLine>(name.c_str(), std::move(image)));
  SourcePictures.push_back(std::move(source));
  ImagesList.Layout();
}

void FrameFactory::LoadXcf(const char* path) {
  PrepareLoad();
  std::vector<XcfLayer> layers = LoadXcfLayers(path);
  if (layers.empty()) return;
  TreeGroupLine* group = NewImageGroup(path);
  for (XcfLayer& layer : layers) {
    std::string name = layer.Name;
    std::replace(name.begin(), name.end(), ' ', '_');
    const int x = layer.X, y = layer.Y;
    SurfaceView view;
    ViewOfSurface(layer.Release(), &view);
    view.Borrowed = 0;
    auto image = std::make_unique<FactoryImage>(&view);
    image->SetPos(x, y);
    image->SetFileName(name.c_str());
    image->SetZ(kStageDepth);
    group->Append(std::make_unique<TreeItemLine>(name.c_str(), std::move(image)));
    SourceLayers.push_back(std::move(view));
  }
  Window = 0;
  ImagesList.Layout();
}

void FrameFactory::LoadAnimation(const char* path) {
  PrepareLoad();
  auto anim = std::make_unique<Animation>(path);
  FrameDelay = anim->Delay;
  DelayText->SetInt(anim->Delay);
  TreeGroupLine* group = NewImageGroup(path);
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
    for (int f = 0; f < action->NofFrames(); ++f) {
      Image* frame = action->FrameAt(f);
      const SurfaceView& view = frame->GetView();
      auto image = std::make_unique<FactoryImage>(view.Surface ? &view : nullptr);
      const int fx = frame->GetPx(), fy = frame->GetPy();
      int ox = 0, oy = 0;
      for (const SurfaceView& stored : anim->FrameImages) {
        if (view.Surface && stored.Surface == view.Surface) {
          ox = stored.X;
          oy = stored.Y;
          break;
        }
      }
      // Offset and position so that the image shows where the frame was shown.
      image->SetLod(ox, oy);
      image->SetPos(fx - ox, fy - oy);
      const char* frameName = action->NameOfFrame(f);
      image->SetFileName(frameName);
      if (const char* sound = action->SoundOf(f)) image->SetSoundName(sound);
      image->SetZ(kStageDepth);
      line->Append(std::make_unique<FrameLine>(frameName ? frameName : "", std::move(image)));
    }
    ActionsList.AddGroup(std::move(line));
  }
  SourceAnimations.push_back(std::move(anim));
  Window = 0;
  ImagesList.Layout();
  ActionsList.Layout();
}

void FrameFactory::LoadBackdrop(const char* path) {
  // A damaged picture has had its message from the loader; a missing one gets it here.
  if (!path || !FileExists(path)) {
    EngineMessage("\npyza: cannot read the background %s", path ? path : "");
    return;
  }
  Image picture(path);
  if (!picture.GetView().Surface) return;
  const int x = Backdrop->GetPx(), y = Backdrop->GetPy();
  Backdrop->Create(x, y, picture.GetW(), picture.GetH());
  picture.SetPosClearLod(x, y);
  Backdrop->Blit(&picture);
  Backdrop->Show();
  Decoration->SetPos(x - 6, y - 6);
  Decoration->Show();
}

// --- building and saving ---

bool FrameFactory::BuildAnimation(const char* name, bool sixteenBit) {
  if (ImagesList.Groups.empty() || ActionsList.Groups.empty()) return false;
  TreeGroupLine* shown = StageGroup;
  ClearStage();
  if (Preview && TheScene) TheScene->RemoveImage(Preview.get());
  Preview = std::make_unique<Animation>();
  Preview->Hide();
  UsedImages.clear();
  AllImages.clear();

  String dir, file;
  SplitPath(dir, file, name);
  std::string pack = file.CStr() ? file.CStr() : "";
  pack = pack.substr(0, pack.size() >= 3 ? pack.size() - 3 : 0) + (sixteenBit ? "r16" : "ruq");
  // The description separates its words by blanks: a pack name holding one would not read
  // back, so the pack is written and named with '_' in their place.
  std::replace_if(
      pack.begin(), pack.end(), [](char c) { return c == ' ' || c == '\t' || c == '\n'; }, '_');
  Preview->FileNames.emplace_back(pack.c_str());
  Preview->ImagesFrom = Animation::ImageSource::Packed;
  PackPath = (std::string(dir.CStr() ? dir.CStr() : "") + pack).c_str();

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
        action->AddFrame(nullptr, -1, frame->Name(), 0, 0);
      }
      if (*image->SoundName()) action->SetSound(j, image->SoundName());
    }
  }
  for (const SurfaceView& used : UsedImages) {
    SurfaceView copy;
    SharedCopy(used, &copy);
    Preview->AddImage(std::move(copy));
  }
  Preview->SetDelay(FrameDelay > 0 ? FrameDelay : 1);
  ShowOnStage(HasGroup(shown) ? shown : nullptr);
  return true;
}

bool FrameFactory::SaveAnimation(const char* name) {
  if (!name) return false;
  std::string description = name;
  const bool fullColour = description.find(".p16") != std::string::npos;
  if (fullColour && description.size() >= 3)
    description = description.substr(0, description.size() - 3) + "pyz";
  if (!BuildAnimation(name, !fullColour)) return false;
  if (!UsedImages.empty() && !Preview->SaveFrames(PackPath.CStr())) return false;
  return Preview->Save(description.c_str());
}

int FrameFactory::ExportFrames(const char* name) {
  if (!name || !BuildAnimation(name, false)) return 0;
  std::string base = name;
  base = base.substr(0, base.size() >= 4 ? base.size() - 4 : 0);
  Canvas canvas(Backdrop->GetPx(), Backdrop->GetPy(), Backdrop->GetW(), Backdrop->GetH());
  Preview->SetPos(Anchor->GetPx(), Anchor->GetPy());
  int n = 0;
  for (int a = 0; a < Preview->NofActions(); ++a) {
    AnimationAction* action = Preview->ActionAt(a);
    for (int f = 0; f < action->NofFrames(); ++f) {
      if (!action->FrameAt(f)->GetView().Surface) continue;
      canvas.Blit(Backdrop.get());
      Preview->SetFrame(a, f);
      canvas.Blit(Preview.get());
      if (canvas.Save((base + std::to_string(n) + ".bmp").c_str())) ++n;
    }
  }
  return n;
}

void FrameFactory::PlayPreview() {
  if (!BuildAnimation(kFactoryPreviewName, false)) return;
  Stage.Hide();
  Preview->SetZ(kPreviewDepth);
  Preview->SetPos(Anchor->GetPx(), Anchor->GetPy());
  Preview->SetOwner(this);
  Preview->SetFinishCallback(PreviewFinished);
  if (TheScene) TheScene->AddImage(Preview.get());
  SetMode(kFactoryPlaying);
  const int action = ActionsList.CurGroup >= 0 ? ActionsList.CurGroup : 0;
  Preview->Play(action);
}

void FrameFactory::PreviewFinished(void* owner, void*) {
  auto* factory = static_cast<FrameFactory*>(owner);
  if (factory->Mode == kFactoryPlaying) factory->SetMode(kFactoryNormal);
  if (factory->Preview) factory->Preview->Hide();
  factory->Stage.Show();
}

void FrameFactory::StopPreview() {
  if (Preview && Preview->IsPlaying()) Preview->Stop(true);
  if (Mode == kFactoryPlaying) PreviewFinished(this, nullptr);
}

// --- the dialogs ---

void FrameFactory::OpenDialog(int mode) {
  SetMode(mode);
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
  const std::string name = std::string(PathText->GetText() ? PathText->GetText() : "") +
                           (FileText->GetText() ? FileText->GetText() : "");
  const int mode = Mode;
  CloseDialog();
  if (mode == kFactoryLoading) {
    Load(name.c_str());
  } else if (mode == kFactoryBackground) {
    LoadBackdrop(name.c_str());
  } else if (mode == kFactorySaving) {
    if (ActionsList.Groups.empty()) return;
    const std::string tail = Tail3(name);
    if (tail == "bmp") {
      RequestRedraw();
      if (TheScene) TheScene->Redraw();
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
  const int key = CurrentEvent.key.keysym.sym;
  switch (Mode) {
    case kFactoryLoading:
    case kFactoryBackground:
    case kFactorySaving:
    case kFactoryDelay:
      DialogKey(key);
      break;
    case kFactoryRenaming:
      if (!Renaming || Renaming->WritingKey(*this, key)) {
        Renaming = nullptr;
        SetMode(kFactoryNormal);
      }
      break;
    case kFactorySound:
      if (SoundLine) SoundLine->RefreshDecoration();
      if (key == SDLK_RETURN || key == SDLK_KP_ENTER) {
        ClearTextInput();
        SoundLine = nullptr;
        ActionsList.Layout();
        SetMode(kFactoryNormal);
      }
      break;
    case kFactoryPlaying:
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
      Stage.Move(Anchor->GetPx() + Anchor->GetW() - (first->GetPx() + first->GetW()), 0);
      break;
  }
  return true;
}

void FrameFactory::NormalKey(int key) {
  if (Window == 2 && StageKey(key)) return;
  // The images go back to their kept positions while the key works on them (copies and
  // built actions take those), and the stage shows them again afterwards.
  TreeGroupLine* shown = StageGroup;
  ClearStage();
  TableKey(key);
  // Delete clears the stage; other keys leave it showing what it showed unless they chose.
  if (!StageGroup && key != SDLK_DELETE && HasGroup(shown)) ShowOnStage(shown);
}

TreeItemLine* FrameFactory::MarkedFrame() {
  std::vector<TreeItemLine*> marked = ActionsList.MarkedLines(ActionsList.CurrentGroup());
  if (!marked.empty()) return marked.front();
  marked = ActionsList.AllMarkedLines();
  return marked.empty() ? nullptr : marked.front();
}

ActionLine* FrameFactory::MarkedAction() {
  TreeGroupLine* group = ActionsList.CurrentGroup();
  if (!group || !group->Marked) group = ActionsList.FirstMarkedGroup();
  return dynamic_cast<ActionLine*>(group);
}

std::string FrameFactory::NewActionName() {
  std::vector<TreeItemLine*> marked = ImagesList.MarkedLines(ImagesList.CurrentGroup());
  if (Held(SDLK_LSHIFT)) return std::to_string(ActionCounter++);
  if (Held(SDLK_LCTRL) && !marked.empty()) return marked.front()->Name();
  return "new";
}

void FrameFactory::NewActionOfMarked(const char* name) {
  std::vector<TreeItemLine*> marked = ImagesList.MarkedLines(ImagesList.CurrentGroup());
  auto action = std::make_unique<ActionLine>(name);
  for (TreeItemLine* line : marked)
    action->Append(std::make_unique<FrameLine>(line->Name(),
                                               std::make_unique<FactoryImage>(line->Item.get())));
  ActionsList.AddGroup(std::move(action));
}

void FrameFactory::InsertMarkedAsFrames() {
  std::vector<TreeItemLine*> images = ImagesList.MarkedLines(ImagesList.CurrentGroup());
  TreeGroupLine* target = nullptr;
  int at = 0;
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
  if (!target) return;
  for (TreeItemLine* line : images)
    target->InsertAt(at++, std::make_unique<FrameLine>(
                               line->Name(), std::make_unique<FactoryImage>(line->Item.get())));
  ActionsList.Layout();
}

void FrameFactory::TableKey(int key) {
  const bool ctrl = CtrlHeld(), shift = ShiftHeld();
  TreeList& list = ActiveList();
  if (shift && (key == SDLK_PAGEUP || key == SDLK_PAGEDOWN)) {
    list.Scroll(key == SDLK_PAGEUP ? -100 : 100);
    return;
  }
  if (Window == 0 || Window == 1) {
    if (list.ServOnKeyDown(key, ctrl)) {
      ShowOnStage(list.CurrentGroup());
      list.ScrollToCursor();
      return;
    }
  }
  if (key == SDLK_TAB) {
    NextWin();
    return;
  }
  if (key == SDLK_SPACE && shift && Window == 1) {
    if (TreeItemLine* frame = MarkedFrame()) {
      SoundLine = frame;
      SetMode(kFactorySound);
      SetTextInput(frame->Item->Sound());
      return;
    }
  }
  if (key == SDLK_SPACE && Window == 0 &&
      !ImagesList.MarkedLines(ImagesList.CurrentGroup()).empty()) {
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
  if (key == SDLK_SPACE && Window == 1) {
    // Renaming needs a marked line; with none the key does nothing.
    if (!ActionsList.HasMarks()) return;
    Renaming = &ActionsList;
    SetMode(kFactoryRenaming);
    ActionsList.StartWriting(*this);
    return;
  }
  if ((key == SDLK_RETURN || key == SDLK_KP_ENTER) && Window == 0) {
    std::vector<TreeItemLine*> marked = ImagesList.MarkedLines(ImagesList.CurrentGroup());
    if (!marked.empty()) NewActionOfMarked(NewActionName().c_str());
    return;
  }
  if ((key == SDLK_LSHIFT || key == SDLK_RSHIFT) && Window == 1) {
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
        ActionsList.Paste(true);
        return;
      case SDLK_n:
        if (Window != 1) return;
        if (TreeGroupLine* group = ActionsList.CurrentGroup()) {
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
        if (Window != 1) return;
        if (TreeItemLine* frame = MarkedFrame()) {
          if (Held(SDLK_LSHIFT)) {
            if (SoundClipboard.Length() > 0) frame->Item->SetSoundName(SoundClipboard.CStr());
          } else {
            SoundClipboard = frame->Item->SoundName();
          }
          ActionsList.Layout();
        }
        return;
      case SDLK_a:
        if (Window != 1) return;
        if (TreeGroupLine* group = ActionsList.CurrentGroup()) {
          for (auto& line : group->Lines) line->Marked = true;
          ActionsList.Layout();
        }
        return;
      default:
        return;
    }
  }
  if (shift && Window == 1 && (key == SDLK_l || key == SDLK_h)) {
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
  const int x = MouseX, y = MouseY;
  PressX = LastX = x;
  PressY = LastY = y;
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
    const bool add = Held(SDLK_LCTRL);
    for (TreeList* list : {&ImagesList, &ActionsList}) {
      if (!list->IsIn(x, y, 0, 0)) continue;
      Window = list == &ActionsList ? 1 : 0;
      if (list->PressAt(x, y, add)) ShowOnStage(list->CurrentGroup());
      return;
    }
    return;
  }
  Window = 2;
  if (Held(SDLK_m)) {
    if (Stage.IsIn(x, y, 1, 1) && Stage.Hit.Get() && Stage.Hit->GetZ() == kStageDepth) {
      Picked = Weak<Image>(Stage.Hit.Get());
      SetMode(kFactoryDragImage);
    }
  } else if (Held(SDLK_SPACE)) {
    SetMode(kFactoryDragBackdrop);
  } else if (Held(SDLK_LSHIFT)) {
    if (Stage.IsEmpty()) return;
    SpreadX = Stage.First()->GetPx();
    SpreadY = Stage.First()->GetPy();
    for (int i = 0; i < Stage.Count(); ++i) Stage.ItemAt(i)->SetPx(SpreadX, SpreadY);
    SetMode(kFactorySpreading);
  } else if (Held(SDLK_LCTRL)) {
    if (Stage.IsEmpty()) return;
    if (PathPoints.empty()) PathPoints.emplace_back(x, y);
    SetMode(kFactoryPathLaying);
  } else {
    SetMode(kFactoryDragStage);
  }
}

void FrameFactory::PlaceAlongPath() {
  const int n = Stage.Count();
  if (n == 0 || PathPoints.empty()) return;
  double length = 0;
  for (size_t i = 1; i < PathPoints.size(); ++i)
    length += std::hypot(PathPoints[i].first - PathPoints[i - 1].first,
                         PathPoints[i].second - PathPoints[i - 1].second);
  const double step = length / n;
  size_t segment = 1;
  double walked = 0;  // arc length at the start of the segment
  for (int i = 0; i < n; ++i) {
    const double want = step * i;
    int px = PathPoints.back().first, py = PathPoints.back().second;
    if (PathPoints.size() == 1) {
      px = PathPoints[0].first;
      py = PathPoints[0].second;
    }
    while (segment < PathPoints.size()) {
      const auto& a = PathPoints[segment - 1];
      const auto& b = PathPoints[segment];
      const double len = std::hypot(b.first - a.first, b.second - a.second);
      if (walked + len >= want) {
        const double t = len > 0 ? (want - walked) / len : 0;
        px = a.first + static_cast<int>(std::lround((b.first - a.first) * t));
        py = a.second + static_cast<int>(std::lround((b.second - a.second) * t));
        break;
      }
      walked += len;
      ++segment;
    }
    Stage.ItemAt(i)->SetPx(px, py);
  }
}

void FrameFactory::OnMouseMove() {
  const int x = MouseX, y = MouseY;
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
      const double ddx = static_cast<double>(x - PressX) / n;
      const double ddy = static_cast<double>(y - PressY) / n;
      for (int i = 0; i < n; ++i)
        Stage.ItemAt(i)->SetPx(SpreadX + static_cast<int>(i * ddx),
                               SpreadY + static_cast<int>(i * ddy));
      break;
    }
    case kFactoryPathLaying:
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

void FrameFactory::OnMouseLRel() {
  switch (Mode) {
    case kFactoryPathLaying:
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
  const int x = MouseX, y = MouseY;
  if (x < PanelRight()) return;
  if (Stage.IsIn(x, y, 1, 1) && Stage.Hit.Get()) {
    Image* source = Stage.Hit.Get();
    Image* ghost = Ghosts[static_cast<size_t>(NextGhost)].get();
    NextGhost = (NextGhost + 1) % GhostCount;
    ghost->Copy(source);
    ghost->SetPos(source->GetRawX(), source->GetRawY());
    ghost->SetZ(kGhostDepth);
    ghost->Show();
    RequestRedraw();
    return;
  }
  if (GhostGroup.IsIn(x, y, 1, 1) && GhostGroup.Hit.Get()) {
    GhostGroup.Hit->Hide();
    RequestRedraw();
  }
}

}  // namespace adv
