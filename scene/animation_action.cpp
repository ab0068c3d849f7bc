/*
 * Keeps an action's frames as owned images in Frames, with a parallel Sounds vector that each
 * AddFrame grows by one empty entry and Clear empties, so both stay the same length. AddFrame
 * copies or wraps pixels and sets the frame's image number, name and depth. Index and name lookups
 * go through FrameAt, which checks the range. Update advances CurrentFrame once every Delay calls
 * and stops on the last frame. GetFrame and CurrentSound fall back to frame 0 when CurrentFrame is
 * out of range.
 */
#include "scene/animation_action.h"

#include <cstring>

#include "scene/scene.h"

namespace adv {

AnimationAction::AnimationAction(ScriptClass* cls) : Image(cls) {}

AnimationAction::~AnimationAction() {
  Clear();
}

void AnimationAction::Pause() {
  Playing = false;
}

void AnimationAction::Resume() {
  Playing = true;
}

void AnimationAction::SetAlpha(int) {}

void AnimationAction::Update() {
  if (!Playing || Delay <= 0) return;
  // DelayCounter cycles through 0..Delay-1, so with Delay 3 a frame advances on every third call.
  DelayCounter = (DelayCounter + 1) % Delay;
  if (DelayCounter != 0) return;
  Image* before = GetFrame();
  SDL_Surface* shown = before ? before->GetView().Surface : nullptr;
  CurrentFrame += 1;
  // Stop parks on the last frame, so a 4-frame action stepping to index 4 is put back on 3 and
  // stops playing.
  if (CurrentFrame >= FrameCount()) Stop(StopNotice::kNotify);
  Image* after = GetFrame();
  // Surfaces are compared rather than indices, so stepping between frames that share pixels asks
  // for no redraw.
  if ((after ? after->GetView().Surface : nullptr) != shown) RequestRedraw();
}

void AnimationAction::Copy(Image* src) {
  auto* other = dynamic_cast<AnimationAction*>(src);
  // Copying from itself is skipped because Clear would delete the source frames before they are
  // read.
  if (!other || other == this) return;
  Clear();
  for (int i = 0; i < other->FrameCount(); ++i) {
    AddFrame(other->FrameAt(i));
    // AddFrame already appended an empty sound slot; only frames with a sound name overwrite it.
    if (const char* sound = other->SoundOf(i)) SetSound(i, sound);
  }
}

Image* AnimationAction::AddFrame(Image* src) {
  if (!src) return nullptr;
  auto frame = std::make_unique<Image>();
  frame->Copy(src);
  frame->ImageNr = src->ImageNr;
  frame->SetFileName(src->GetFileName().CStr());
  frame->SetZ(GetZ());
  Frames.push_back(std::move(frame));
  // Keeps Sounds index-aligned with Frames, which SetSound relies on after checking against
  // FrameCount.
  Sounds.emplace_back();
  return Frames.back().get();
}

Image* AnimationAction::AddFrame(const SurfaceView* image) {
  auto frame = std::make_unique<Image>();
  if (image) {
    frame->SetSurface(image);
  } else {
    // An empty frame has no pixels and no size: nothing to draw and nothing to hit.
    frame->View.W = frame->View.H = 0;
    frame->Recalc();
  }
  frame->ImageNr = ImageNr;
  frame->SetZ(GetZ());
  Frames.push_back(std::move(frame));
  Sounds.emplace_back();
  return Frames.back().get();
}

Image* AnimationAction::AddFrame(const SurfaceView* image, int imageNr, const char* name, int x,
                                 int y) {
  Image* frame = AddFrame(image);
  frame->SetFileName(name);
  frame->SetPosClearOffset(0, 0);
  frame->OffsetX = x;
  frame->OffsetY = y;
  frame->Recalc();
  frame->ImageNr = imageNr;
  return frame;
}

Image* AnimationAction::FrameAt(int i) const {
  if (i < 0 || i >= FrameCount()) return nullptr;
  return Frames[static_cast<size_t>(i)].get();
}

Image* AnimationAction::GetFrame() {
  if (Frames.empty()) return nullptr;
  Image* frame = FrameAt(CurrentFrame);
  // With 3 frames and CurrentFrame 7, FrameAt returns null and frame 0 is returned instead.
  return frame ? frame : Frames[0].get();
}

void AnimationAction::Start() {
  Playing = true;
  CurrentFrame = 0;
}

void AnimationAction::Stop(StopNotice) {
  Playing = false;
  // With no frames, CurrentFrame becomes 0 rather than -1.
  CurrentFrame = FrameCount() > 0 ? FrameCount() - 1 : 0;
}

const char* AnimationAction::FrameName() {
  Image* frame = GetFrame();
  const char* name = frame ? frame->GetFileName().CStr() : nullptr;
  return name ? name : "";
}

const char* AnimationAction::NameOfFrame(int i) const {
  Image* frame = FrameAt(i);
  if (!frame) return nullptr;
  const char* name = frame->GetFileName().CStr();
  return name ? name : "";
}

int AnimationAction::FrameIndex(const char* name) const {
  if (!name) return -1;
  for (int i = 0; i < FrameCount(); ++i)
    if (std::strcmp(NameOfFrame(i), name) == 0) return i;
  return -1;
}

void AnimationAction::SetSound(int frame, const char* name) {
  if (frame < 0 || frame >= FrameCount() || !name || !*name) return;
  Sounds[static_cast<size_t>(frame)] = name;
}

const char* AnimationAction::SoundOf(int frame) const {
  if (frame < 0 || frame >= static_cast<int>(Sounds.size())) return nullptr;
  const String& s = Sounds[static_cast<size_t>(frame)];
  return s.Length() > 0 ? s.CStr() : nullptr;
}

const char* AnimationAction::CurrentSound() const {
  if (Frames.empty()) return nullptr;
  // Uses the same frame-0 fallback as GetFrame, so the sound matches the frame that is shown.
  return SoundOf(FrameAt(CurrentFrame) ? CurrentFrame : 0);
}

void AnimationAction::Clear() {
  Frames.clear();
  Sounds.clear();
}

}  // namespace adv
