#include "walk/walk_mask.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "core/log.h"
#include "scene/animation.h"
#include "scene/image.h"

namespace adv {

namespace {

bool NameEndsWith(const char* name, const char* tail) {
  const size_t n = std::strlen(name);
  const size_t t = std::strlen(tail);
  return n >= t && std::memcmp(name + n - t, tail, t) == 0;
}

int ClampToInt(int64_t v) {
  return static_cast<int>(std::clamp<int64_t>(v, 0, INT_MAX));
}

}  // namespace

WalkMask::WalkMask() = default;
WalkMask::~WalkMask() = default;

void WalkMask::Clear() {
  Views.clear();
  Picture.reset();
  Frames.reset();
  W = H = 0;
}

bool WalkMask::Load(const char* file) {
  const char* name = file ? file : "";
  if (NameEndsWith(name, "pyz")) {
    auto animation = std::make_unique<Animation>();
    const ImageLoad result = animation->Load(name);
    if (animation->NofActions() > 0) return Take(std::move(animation));
    Clear();
    // A damaged file was reported by the loader already.
    if (result != ImageLoad::kDamaged)
      Warn("path mask %s: no animation with actions could be loaded", name);
    return false;
  }
  auto picture = std::make_unique<Image>();
  const ImageLoad result = picture->Load(name);
  if (picture->GetView().Surface) return Take(std::move(picture));
  Clear();
  if (result != ImageLoad::kDamaged) Warn("path mask %s: no picture could be loaded", name);
  return false;
}

bool WalkMask::Take(std::unique_ptr<Image> picture) {
  Clear();
  if (!picture || !picture->GetView().Surface) return false;
  Picture = std::move(picture);
  Views.push_back(Picture->GetPlacedView());
  W = Picture->GetView().W;
  H = Picture->GetView().H;
  return true;
}

bool WalkMask::Take(std::unique_ptr<Animation> animation) {
  Clear();
  if (!animation || animation->NofActions() <= 0) return false;
  Frames = std::move(animation);
  int64_t left = 0, top = 0, right = gScreenWidth, bottom = gScreenHeight;
  for (int k = 0; k < Frames->NofActions(); ++k) {
    Frames->SetFrame(k, 0);
    left = std::min<int64_t>(left, Frames->GetPx());
    top = std::min<int64_t>(top, Frames->GetPy());
    right = std::max<int64_t>(right, Frames->GetEx());
    bottom = std::max<int64_t>(bottom, Frames->GetEy());
    // The frame's pixels stay with the animation, which the mask keeps.
    Views.push_back(Frames->GetPlacedView());
  }
  W = ClampToInt(right - left);
  H = ClampToInt(bottom - top);
  return true;
}

int WalkMask::PathIdAt(int x, int y) const {
  Image* image = Picture ? Picture.get() : static_cast<Image*>(Frames.get());
  if (!image) return -1;
  for (size_t k = 0; k < Views.size(); ++k) {
    if (image->IsInView(x, y, 1, 1, Views[k])) return static_cast<int>(k);
  }
  return -1;
}

}  // namespace adv
