/*
 * Implements Animation's playback, views and frame switching. The shown picture is always derived
 * from CurrentAction and that action's frame number: GetView moves the frame's view by the
 * animation's position, and Recalc places it for drawing unless a linked filter provides the view.
 * Update advances frames by the delay and calls the walker, the end-frame callback and stop
 * notices, re-checking Retired and Playing after each, since those may run handlers. Copies share
 * frame pixels and the sound bank, and rebuild their views through FramesReplaced.
 */
#include "scene/animation.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "core/wrap.h"
#include "scene/filter.h"
#include "scene/scene.h"

namespace adv {

namespace {
// The default end-frame callback, so OnEndFrame can always call through the pointer.
void NoAnimationCallback(void*, void*) {}
}  // namespace

Animation::Animation(ScriptClass* cls) : Image(cls) {
  Reset();
}

Animation::Animation(const char* path, ScriptClass* cls) : Image(cls) {
  Reset();
  Load(path);
}

Animation::Animation(Animation* src, ScriptClass* cls) : Image(cls) {
  Reset();
  Copy(src);
}

Animation::~Animation() {
  DropFrames();
}

void Animation::Reset() {
  Actions.clear();
  FrameImages.clear();
  FileNames.clear();
  ImagesFrom = ImageSource::Unknown;
  CurrentAction = 0;
  Playing = false;
  // Reset also puts depth and position back to 0, so Clear moves the animation to 0,0.
  SetZ(0);
  SetPos(0, 0);
  Walker = nullptr;
  WalkerObj = nullptr;
  WalkerTracked = false;
  SoundBank.reset();
  OwnsBank = false;
  BankFile = String();
  Delay = 1;
  DelayCounter = 0;
  Kind = 2;
  EndFrameCallback = NoAnimationCallback;
}

void Animation::DropFrames() {
  // A bank shared with copies stays theirs; the last holder ends it.
  SoundBank.reset();
  Actions.clear();
  FrameImages.clear();
  FileNames.clear();
  Reset();
}

void Animation::Clear() {
  DropFrames();
  FramesReplaced();
}

void Animation::FramesReplaced() {
  // The visible view and a linked filter's output alias the shown frame's pixels: both are
  // rebuilt from what the animation holds now, so nothing draws pixels that were let go.
  Recalc();
  if (Filter* f = LinkedFilter.Get()) f->TargetReplaced();
}

// ---- views ----------------------------------------------------------------------------

void Animation::PlaceEmpty(SurfaceView* view) {
  // An empty view keeps the animation's position, so placement still follows it with no frame.
  InitView(view);
  view->X = View.X;
  view->Y = View.Y;
}

const SurfaceView& Animation::GetView() {
  Image* frame = GetFrame();
  if (!frame) {
    PlaceEmpty(&ShownView);
    return ShownView;
  }
  ShallowCopy(frame->GetView(), &ShownView);
  // Example: a frame view at X 5 on an animation at X 100 is shown at X 105.
  ShownView.X = WrapAdd(ShownView.X, View.X);
  ShownView.Y = WrapAdd(ShownView.Y, View.Y);
  return ShownView;
}

const SurfaceView& Animation::GetPlacedView() {
  ShallowCopy(GetView(), &PlacedView);
  PlacedView.X = WrapAdd(PlacedView.X, GetOffsetX());
  PlacedView.Y = WrapAdd(PlacedView.Y, GetOffsetY());
  return PlacedView;
}

void Animation::Recalc() {
  Image* frame = GetFrame();
  // With no frame, or with a linked filter supplying the drawn view, Image's own recalculation is
  // used.
  if (!frame || LinkedFilter) {
    Image::Recalc();
    return;
  }
  ShallowCopy(frame->View, &VisibleView);
  // The frame's offset is added on top. Example: frame X 5, animation X 100 and OffsetX -3 give
  // 102.
  VisibleView.X = WrapAdd(VisibleView.X, WrapAdd(View.X, frame->OffsetX));
  VisibleView.Y = WrapAdd(VisibleView.Y, WrapAdd(View.Y, frame->OffsetY));
  // VisibleView is cut down to its overlap with Clip; OnScreen is 1 only when they overlap.
  OnScreen = Intersect(VisibleView, Clip, &VisibleView) ? 1 : 0;
  RequestRedraw();
}

const SurfaceView& Animation::GetDrawView() {
  if (Filter* f = LinkedFilter.Get()) return f->GetView();
  return GetView();
}

const SurfaceView& Animation::GetPlacedDrawView() {
  if (Filter* f = LinkedFilter.Get()) return f->GetView();
  return GetPlacedView();
}

int Animation::GetOffsetX() {
  // With a linked filter both offsets are 0.
  if (LinkedFilter) return 0;
  Image* frame = GetFrame();
  return frame ? frame->OffsetX : 0;
}

int Animation::GetOffsetY() {
  if (LinkedFilter) return 0;
  Image* frame = GetFrame();
  return frame ? frame->OffsetY : 0;
}

// ---- Image operations -----------------------------------------------------------------

void Animation::SetAlpha(int alpha) {
  for (auto& action : Actions) action->SetAlpha(alpha);
}

void Animation::SetDelay(int n) {
  Image::SetDelay(n);
  for (auto& action : Actions) action->SetDelay(n);
}

void Animation::SetPosClearOffset(int x, int y) {
  for (auto& action : Actions) action->SetPosClearOffset(x, y);
}

void Animation::OnRetire() {
  // Set before Image's retirement so that checks in Update already see it.
  Retired = true;
  Image::OnRetire();
}

void Animation::Update() {
  if (!Playing || IsPaused()) return;
  // A delay below 1 steps every update, as a delay of 1 does.
  const int delay = std::max(Delay, 1);
  // Example: with Delay 3 the counter runs 1, 2, 0, so a step happens on every third update. Play
  // resets the counter.
  DelayCounter = (DelayCounter + 1) % delay;
  if (DelayCounter != 0) return;
  if (AnimationWalker* walker = GetWalker()) {
    walker->WalkStep();
    // The walker's step may retire the animation.
    if (Retired) return;
  }
  OnEndFrame();
  // A handler may have stopped or deleted the animation.
  if (Retired || !Playing) return;
  AnimationAction* action = GetAction();
  if (!action) return;
  const int f = FrameNr(), n = action->FrameCount();
  // Before the last frame the next frame is shown. At the end, a walker takes the loop over;
  // otherwise a looping action is shown again from frame 0, and anything else stops with a notice,
  // hiding first if HideAtEnd.
  if (f < n - 1) {
    SetFrame(f + 1);
  } else if (AnimationWalker* walker = GetWalker()) {
    walker->LoopWalkAction();
  } else if (action->Loop) {
    Show();
    SetFrame(CurrentAction, 0);
  } else {
    Stop(StopNotice::kNotify);
  }
}

void Animation::Copy(Image* src) {
  auto* other = dynamic_cast<Animation*>(src);
  // Copying from itself would Clear the source before reading it, so that case and non-animations
  // are ignored.
  if (!other || other == this) return;
  CopyFrom(other);
}

void Animation::CopyFrom(Animation* src) {
  Clear();
  // Depth and delay are set before the actions are added, because AddAction gives each new action
  // the animation's Z and Delay.
  SetZ(src->GetZ());
  SetDelay(src->Delay);
  CurrentAction = src->CurrentAction;
  for (auto& action : src->Actions) AddAction(action.get());
  // The image list is shared too (by reference count), so the copy saves like its source.
  for (const SurfaceView& image : src->FrameImages) {
    SurfaceView shared;
    SharedCopy(image, &shared);
    FrameImages.push_back(std::move(shared));
  }
  FileNames = src->FileNames;
  ImagesFrom = src->ImagesFrom;
  SetOwner(src->Owner);
  if (!src->IsVisible()) Hide();
  Move(src->View.X, src->View.Y);
  SoundBank = src->SoundBank;
  // The copy shares the bank pointer but never owns the bank.
  OwnsBank = false;
  BankFile = src->BankFile;
  FramesReplaced();
}

bool Animation::GetRGBA(int x, int y, int* r, int* g, int* b, int* a) {
  SDL_Surface* s = GetView().Surface;
  if (!s || !IsInside(x, y)) return false;
  Uint8 cr, cg, cb, ca;
  SplitPixel(s->format, GetPixel(x, y), &cr, &cg, &cb, &ca);
  if (r) *r = cr;
  if (g) *g = cg;
  if (b) *b = cb;
  if (a) *a = ca;
  return true;
}

void Animation::PutRGBA(int x, int y, int r, int g, int b, int a) {
  Image* frame = GetFrame();
  if (!frame || !frame->GetView().Surface || !IsInside(x, y)) return;
  // The coordinates are converted into the frame's pixels by subtracting the placed view's origin.
  // Example: placed X 100 and x 105 write column 5. The write lands in pixels shared with copies.
  const SurfaceView placed = GetPlacedView();
  SurfaceView pixels = frame->GetView();
  adv::PutRGBA(&pixels, x - placed.X, y - placed.Y, std::clamp(r, 0, 255), std::clamp(g, 0, 255),
               std::clamp(b, 0, 255), std::clamp(a, 0, 255));
  RequestRedraw();
}

void Animation::PutRGB(int x, int y, int r, int g, int b) {
  Image* frame = GetFrame();
  if (!frame || !frame->GetView().Surface || !IsInside(x, y)) return;
  const SurfaceView placed = GetPlacedView();
  SurfaceView pixels = frame->GetView();
  adv::PutRGB(&pixels, x - placed.X, y - placed.Y, std::clamp(r, 0, 255), std::clamp(g, 0, 255),
              std::clamp(b, 0, 255));
  RequestRedraw();
}

void Animation::Paint(int r, int g, int b, int a, int mode) {
  Image* frame = GetFrame();
  if (!frame) return;
  SurfaceView pixels = frame->GetView();
  // Paints the whole current frame, and copies sharing its pixels as well.
  adv::Paint(&pixels, r, g, b, a, mode);
  RequestRedraw();
}

// ---- notifications --------------------------------------------------------------------

void Animation::OnEndFrame() {
  EndFrameCallback(Owner, ImageUserData);
}

void Animation::OnSetFrame() {}

// ---- playing --------------------------------------------------------------------------

void Animation::Play(int action) {
  // The frame is set before Playing, since the bank and OnSetFrame may retire the animation during
  // SetFrame.
  if (action < 0 || action >= NofActions()) action = CurrentAction;
  Show();
  SetFrame(action, 0);
  if (Retired) return;
  Playing = true;
  DelayCounter = 0;
  OnStart();
}

void Animation::Play(const char* action) {
  // An unknown or null name gives NofActions, so nothing starts.
  const int nr = ActionIndex(action);
  if (nr < NofActions()) Play(nr);
}

void Animation::Stop(StopNotice notice) {
  Playing = false;
  // The action is hidden only if it says so, and handlers hear of the stop only with kNotify.
  if (AnimationAction* action = GetAction(); action && action->HideAtEnd) Hide();
  if (notice == StopNotice::kNotify) OnFinish();
}

// ---- actions and frames ---------------------------------------------------------------

AnimationAction* Animation::ActionAt(int i) const {
  if (i < 0 || i >= static_cast<int>(Actions.size())) return nullptr;
  return Actions[static_cast<size_t>(i)].get();
}

Image* Animation::GetFrame() {
  AnimationAction* action = GetAction();
  return action ? action->GetFrame() : nullptr;
}

AnimationAction* Animation::GetAction() {
  return ActionAt(CurrentAction);
}

int Animation::ActionIndex() {
  return CurrentAction;
}

const char* Animation::ActionName() {
  AnimationAction* action = GetAction();
  // With no action, ActionName returns "" while NameOfAction returns nullptr.
  return action ? action->Name() : "";
}

const char* Animation::NameOfAction(int i) {
  AnimationAction* action = ActionAt(i);
  return action ? action->Name() : nullptr;
}

int Animation::ActionIndex(const char* name) {
  const int n = NofActions();
  // "Not found" is NofActions, one past the last index; callers test it with < NofActions().
  if (!name) return n;
  for (int i = 0; i < n; ++i)
    if (std::strcmp(Actions[static_cast<size_t>(i)]->Name(), name) == 0) return i;
  return n;
}

int Animation::IsPlaying(int action) {
  // Playing action 0 returns 1, so 0 can mean "not playing".
  return Playing && action == CurrentAction ? CurrentAction + 1 : 0;
}

int Animation::IsPlaying(const char* name) {
  return Playing && name && std::strcmp(ActionName(), name) == 0 ? CurrentAction + 1 : 0;
}

int Animation::IsPlaying() {
  return Playing ? CurrentAction + 1 : 0;
}

void Animation::SetFrame(int frame) {
  SetFrame(CurrentAction, frame);
}

void Animation::SetFrame(int action, int frame) {
  AnimationAction* target = ActionAt(action);
  if (!target) return;
  // Asking for the frame already shown skips re-placement, but the bank and OnSetFrame still run.
  if (action != CurrentAction || frame != FrameNr()) {
    if (LinkedFilter) {
      const int px = GetPx(), py = GetPy();
      SDL_Surface* shown = GetView().Surface;
      CurrentAction = action;
      // An out-of-range frame becomes 0. Example: frame 7 of a 5-frame action shows frame 0.
      target->SetFrameNr(frame >= 0 && frame < target->FrameCount() ? frame : 0);
      if (GetView().Surface != shown) {
        Recalc();
        // The filter is refreshed only when the shown surface changes; a move alone only
        // recalculates.
        if (Filter* f = LinkedFilter.Get()) f->Refresh();
      } else if (GetPx() != px || GetPy() != py) {
        Recalc();
      }
    } else {
      // Without a filter the placement is the frame's view moved by the animation's position
      // and the frame's offset; read straight from the frames (this runs for every step).
      const Image* before = GetFrame();
      CurrentAction = action;
      target->SetFrameNr(frame >= 0 && frame < target->FrameCount() ? frame : 0);
      const Image* after = GetFrame();
      if (!before || !after || before->View.Surface != after->View.Surface ||
          WrapAdd(before->View.X, before->OffsetX) != WrapAdd(after->View.X, after->OffsetX) ||
          WrapAdd(before->View.Y, before->OffsetY) != WrapAdd(after->View.Y, after->OffsetY))
        Recalc();
    }
  }
  // Held for the call: a sound's start may not end the bank under it.
  if (SoundBank) {
    const std::shared_ptr<AnimationSoundBank> bank = SoundBank;
    // The bank receives the frame number as requested, before the clamp to the action's range.
    bank->OnFrame(action, frame);
  }
  OnSetFrame();
}

void Animation::SetFrame(const char* action, int frame) {
  const int nr = ActionIndex(action);
  if (nr < NofActions()) SetFrame(nr, frame);
}

const char* Animation::FrameName() {
  AnimationAction* action = GetAction();
  return action ? action->FrameName() : "";
}

int Animation::FrameNr() {
  AnimationAction* action = GetAction();
  return action ? action->FrameNr() : 0;
}

const char* Animation::NameOfFrame(const char* action, int frame) {
  return NameOfFrame(ActionIndex(action), frame);
}

const char* Animation::NameOfFrame(int action, int frame) {
  // -1 stands for the current action.
  AnimationAction* a = ActionAt(action == -1 ? CurrentAction : action);
  return a ? a->NameOfFrame(frame) : nullptr;
}

int Animation::FrameIndex(const char* action, const char* frame) {
  return FrameIndex(ActionIndex(action), frame);
}

int Animation::FrameIndex(int action, const char* frame) {
  AnimationAction* a = ActionAt(action == -1 ? CurrentAction : action);
  return a ? a->FrameIndex(frame) : -1;
}

int Animation::FrameCount() {
  AnimationAction* action = GetAction();
  return action ? action->FrameCount() : 0;
}

int Animation::FrameCount(int action) {
  AnimationAction* a = ActionAt(action);
  return a ? a->FrameCount() : 0;
}

int Animation::FrameCount(const char* action) {
  return FrameCount(ActionIndex(action));
}

int Animation::NofActions() {
  return static_cast<int>(Actions.size());
}

void Animation::SetAction(const char* name) {
  // A null or unknown name gives NofActions, which SetFrame rejects, so nothing changes.
  if (name && GetAction() && std::strcmp(ActionName(), name) == 0) return;
  SetAction(ActionIndex(name));
}

void Animation::SetAction(int action) {
  if (action == CurrentAction) return;
  // Keeps the frame number; it falls back to 0 when the new action has fewer frames.
  SetFrame(action, FrameNr());
}

AnimationAction* Animation::AddAction(AnimationAction* src) {
  if (!src) return nullptr;
  auto action = std::make_unique<AnimationAction>();
  // ImageNr is set before Copy so the copied frames can use it.
  action->ImageNr = src->ImageNr;
  action->Copy(src);
  action->SetZ(GetZ());
  action->SetDelay(Delay);
  action->SetFileName(src->Name());
  action->Loop = src->Loop;
  action->HideAtEnd = src->HideAtEnd;
  Actions.push_back(std::move(action));
  return Actions.back().get();
}

AnimationAction* Animation::AddAction(const char* name) {
  auto action = std::make_unique<AnimationAction>();
  action->SetZ(GetZ());
  action->SetDelay(Delay);
  action->SetFileName(name ? name : "");
  action->ImageNr = ImageNr;
  Actions.push_back(std::move(action));
  return Actions.back().get();
}

int Animation::AddImage(SurfaceView&& image) {
  // Images are matched by surface pointer, so adding the same pixels twice returns the first index
  // and the second view is not moved in. A null surface is always appended.
  if (image.Surface)
    for (int i = 0; i < ImageCount(); ++i)
      if (FrameImages[static_cast<size_t>(i)].Surface == image.Surface) return i;
  FrameImages.push_back(std::move(image));
  return ImageCount() - 1;
}

// ---- bank and walker ------------------------------------------------------------------

void Animation::LoadBank(const char* path) {
  // The old bank is let go first. The new bank is bound to this animation before loading, and if
  // loading fails it is dropped, leaving no bank.
  SoundBank.reset();
  OwnsBank = false;
  auto bank = std::make_shared<AnimationSoundBank>();
  bank->Bind(this);
  if (path && bank->LoadFile(path)) {
    SoundBank = std::move(bank);
    OwnsBank = true;
  }
}

void Animation::SetWalker(AnimationWalker* walker) {
  Walker = walker;
  // A walker that is a script object may be deleted by a handler; it is then forgotten.
  WalkerObj = dynamic_cast<ScriptObject*>(walker);
  // WalkerTracked records that the walker was a script object, so a null WalkerObj later means it
  // was deleted rather than never tracked.
  WalkerTracked = static_cast<bool>(WalkerObj);
}

AnimationWalker* Animation::GetWalker() const {
  if (!Walker || (WalkerTracked && !WalkerObj)) return nullptr;
  return Walker;
}

}  // namespace adv
