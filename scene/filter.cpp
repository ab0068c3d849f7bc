/*
 * Draws a linked Image rotated, zoomed, mirrored or thresholded in place of the image itself. Link
 * marks the image through LinkedFilter, and Refresh rebuilds Output. With no turn or zoom Output
 * shares the target's pixels; otherwise SDL_gfx makes a new surface, whose box of non-clear pixels
 * FindDrawnBox records. Place positions Output by PivotType each time it is queried or drawn.
 * Compose lays blend and mask images over a working copy, then clips to the target and blits or
 * blends. DropDeadTarget notices a target that died, clears Output and resets the parameters.
 */
#include "scene/filter.h"

#include <SDL_rotozoom.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/log.h"
#include "core/wrap.h"
#include "scene/image.h"
#include "scene/scene.h"

namespace adv {

namespace {

// SDL_gfx turns only for angles above this; below it only zooms.
constexpr double kGfxAngleLimit = 0.001;

enum class OutputFit { kFits, kEmpty, kTooLarge };

// The size SDL_gfx will give, checked against the surface limits before SDL_gfx is asked: its
// own size arithmetic overflows for absurd factors, and SDL 1.2 keeps the pitch in 16 bits.
OutputFit OutputSize(int w, int h, double angle, double zx, double zy, int* ow, int* oh) {
  const double ax = std::fabs(zx), ay = std::fabs(zy);
  // The test is negated so NaN zooms fail it and also give kEmpty.
  if (!(ax >= kMinFilterZoom && ay >= kMinFilterZoom)) return OutputFit::kEmpty;
  // A rotated and zoomed w x h picture fits in a square of this side.
  const double bound = static_cast<double>(w) * ax + static_cast<double>(h) * ay + 4;
  if (bound > 4.0 * kMaxSurfaceSide) return OutputFit::kTooLarge;
  if (std::fabs(angle) > kGfxAngleLimit)
    rotozoomSurfaceSizeXY(w, h, angle, ax, ay, ow, oh);
  else
    zoomSurfaceSize(w, h, ax, ay, ow, oh);
  if (*ow <= 0 || *oh <= 0) return OutputFit::kEmpty;
  // The product is taken in 64 bits so two large sides cannot overflow int.
  if (*ow > kMaxSurfaceSide || *oh > kMaxSurfaceSide || int64_t{*ow} * *oh > kMaxSurfacePixels)
    return OutputFit::kTooLarge;
  return OutputFit::kFits;
}

constexpr double kPi = 3.14159265358979323846;

// A double as an int, saturated, with NaN as 0.
int ToInt(double v) {
  // Only NaN compares unequal to itself.
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return 2147483647;
  // Written as -2147483647 - 1 because 2147483648 is not an int literal.
  if (v <= -2147483648.0) return -2147483647 - 1;
  return static_cast<int>(v);
}

void ClearView(SurfaceView* view) {
  FreeSurface(view);
  InitView(view);
}

}  // namespace

Filter::Filter(ScriptClass* cls) : ScriptObject(cls) {}

Filter::~Filter() {
  Unlink();
  FreeSurface(&Output);
}

void Filter::OnRetire() {
  Unlink();
}

const char* Filter::Label() const {
  // Warnings show "(unnamed)" when the name is null or empty.
  return Name.CStr() && *Name.CStr() ? Name.CStr() : "(unnamed)";
}

void Filter::ClearOutput() {
  ClearView(&Output);
  HasDrawnBox = false;
}

// The turned picture keeps only its corners clear, but a sprite's own clear surroundings grow
// with it: blitting only the box of pixels that are not fully clear draws the same picture
// (clear pixels change nothing, whether blitted or blended) for fewer pixels per frame. Only
// outputs the filter made itself get a box; their pixels do not change until the next refresh.
void Filter::FindDrawnBox() {
  HasDrawnBox = false;
  SDL_Surface* s = Output.Surface;
  // Only 32-bit surfaces with an alpha channel are scanned; any other output keeps HasDrawnBox
  // false and is drawn whole.
  if (!s || s->format->BytesPerPixel != 4 || s->format->Amask == 0) return;
  if (!LockSurface(s)) return;
  const Uint32 amask = s->format->Amask;
  auto row = [s](int y) {
    return reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
  };
  auto clearRow = [&](int y) {
    const Uint32* r = row(y);
    for (int x = 0; x < s->w; ++x)
      if (r[x] & amask) return false;
    return true;
  };
  // Clear rows are trimmed from the top and then the bottom; if every row is clear, top ends past
  // bottom.
  int top = 0, bottom = s->h - 1;
  while (top <= bottom && clearRow(top)) ++top;
  while (bottom > top && clearRow(bottom)) --bottom;
  int left = s->w, right = -1;
  for (int y = top; y <= bottom; ++y) {
    const Uint32* r = row(y);
    // Each row is scanned only inside the current bounds, so columns already known to show are not
    // checked again.
    for (int x = 0; x < left; ++x)
      if (r[x] & amask) {
        left = x;
        break;
      }
    for (int x = s->w - 1; x > right; --x)
      if (r[x] & amask) {
        right = x;
        break;
      }
  }
  UnlockSurface(s);
  if (top > bottom || left > right) {
    // Nothing to draw at all.
    DrawnBox = {0, 0, 0, 0};
  } else {
    // Example: non-clear pixels in columns 3 to 7 and rows 2 to 4 give the box {3, 2, 5, 3}.
    DrawnBox = {left, top, right - left + 1, bottom - top + 1};
  }
  // It is also set for the empty box, so Compose draws nothing for an all-clear output.
  HasDrawnBox = true;
}

void Filter::Normal() {
  Angle = 0;
  ZoomX = ZoomY = 1;
  Smooth = 1;
}

void Filter::DropDeadTarget() {
  // Acts only when the filter was linked but its weak Target has gone null, meaning the image
  // died.
  if (!Linked || Target) return;
  Linked = false;
  Target = nullptr;
  ClearOutput();
  Normal();
  RequestRedraw();
}

bool Filter::IsLinked() {
  DropDeadTarget();
  return Linked;
}

void Filter::Link(Image* image) {
  // The previous image stops drawing through this filter; the parameters stay.
  Image* old = Target.Get();
  // Relinking the same image keeps its mark and skips the extra Recalc.
  if (old && old != image) {
    if (old->LinkedFilter.Get() == this) old->LinkedFilter = nullptr;
    old->Recalc();
  }
  // Linking to null or to a dead image works as Unlink.
  if (!image || !image->IsAlive()) {
    Unlink();
    return;
  }
  Target = image;
  Linked = true;
  image->LinkedFilter = this;
  image->Recalc();
  Refresh();
}

void Filter::Unlink() {
  if (Image* t = Target.Get()) {
    if (t->LinkedFilter.Get() == this) t->LinkedFilter = nullptr;
    t->Recalc();
  }
  const bool was = Linked;
  Target = nullptr;
  Linked = false;
  ClearOutput();
  // Parameters reset only if the filter was linked, so an angle or zoom set while unlinked
  // survives until a Link.
  if (was) Normal();
}

void Filter::Refresh() {
  DropDeadTarget();
  Image* t = Target.Get();
  if (!t || !t->GetView().Surface) return;
  ClearOutput();
  // The exact comparison sends only an untouched transform down the shared-copy path, which also
  // resets Smooth.
  if (Angle == 0 && ZoomX == 1 && ZoomY == 1) {
    Normal();
    // The target's own geometry, not the filtered one, is what the output starts from.
    t->LinkedFilter = nullptr;
    SharedCopy(t->GetPlacedView(), &Output);
    t->LinkedFilter = this;
    Place();
    return;
  }
  SDL_Surface* src = t->GetView().Surface;
  int ow = 0, oh = 0;
  switch (OutputSize(src->w, src->h, Angle, ZoomX, ZoomY, &ow, &oh)) {
    case OutputFit::kEmpty:
      RequestRedraw();
      return;
    case OutputFit::kTooLarge:
      Warn("filter %s: the turned image would exceed %dx%d pixels; nothing is drawn", Label(),
           kMaxSurfaceSide, kMaxSurfaceSide);
      RequestRedraw();
      return;
    case OutputFit::kFits:
      break;
  }
  // Without an alpha channel the corners SDL_gfx leaves would be drawn black.
  SDL_Surface* withAlpha = src->format->Amask ? nullptr : ToDisplayFormat(src, AlphaChannel::kKeep);
  SDL_Surface* from = withAlpha ? withAlpha : src;
  const int smooth = Smooth ? SMOOTHING_ON : SMOOTHING_OFF;
  // A nonzero angle below kGfxAngleLimit still takes the rotozoom call, which then only zooms.
  SDL_Surface* out = Angle == 0 ? zoomSurface(from, ZoomX, ZoomY, smooth)
                                : rotozoomSurfaceXY(from, Angle, ZoomX, ZoomY, smooth);
  if (withAlpha) SDL_FreeSurface(withAlpha);
  if (out) {
    ViewOfSurface(out, &Output);
    // Output owns this surface, so ClearOutput frees it at the next refresh.
    Output.Borrowed = 0;
    FindDrawnBox();
  }
  Place();
}

void Filter::TargetReplaced() {
  DropDeadTarget();
  Image* t = Target.Get();
  if (!t) return;
  if (t->GetView().Surface) {
    Refresh();
    return;
  }
  ClearOutput();
  RequestRedraw();
}

void Filter::Place() {
  Image* t = Target.Get();
  if (!t || !Output.Surface) return;
  // Cleared so the target's getters answer for the image itself rather than through this filter;
  // it is put back after the switch.
  t->LinkedFilter = nullptr;
  int x = Output.X, y = Output.Y;
  switch (PivotType) {
    // Pivot 0 centres Output on the target: px 100 and width 40 give a centre at 120, so an output
    // 60 wide sits at 90.
    case 0:
      x = WrapSub(WrapAdd(t->GetPx(), t->GetW() / 2), Output.W / 2);
      y = WrapSub(WrapAdd(t->GetPy(), t->GetH() / 2), Output.H / 2);
      break;
    case 1: {
      // The offset is what GetPx adds to the raw position, so the wrapped difference is exact.
      const int ox = WrapSub(t->GetPx(), t->GetRawX()), oy = WrapSub(t->GetPy(), t->GetRawY());
      // Pivot 1 scales the target's offset from its raw position by the zoom: an offset of 10 at
      // zoom 2 places Output 20 past the raw x.
      x = WrapAdd(t->GetRawX(), ToInt(ox * ZoomX));
      y = WrapAdd(t->GetRawY(), ToInt(oy * ZoomY));
      break;
    }
    case 2: {
      // Pivot 2 turns the target's centre offset by the negated angle in radians and centres
      // Output there; at 90 degrees an offset (10, 0) becomes (0, -10).
      const float theta = static_cast<float>(Angle * (-kPi) / 180.0);
      const float s = std::sin(theta), c = std::cos(theta);
      const int mx = WrapAdd(WrapSub(t->GetPx(), t->GetRawX()), t->GetW() >> 1);
      const int my = WrapAdd(WrapSub(t->GetPy(), t->GetRawY()), t->GetH() >> 1);
      const float fx = static_cast<float>(mx), fy = static_cast<float>(my);
      x = WrapSub(WrapAdd(t->GetRawX(), ToInt(fx * c - fy * s)), Output.W / 2);
      y = WrapSub(WrapAdd(t->GetRawY(), ToInt(c * fy + fx * s)), Output.H / 2);
      break;
    }
    default:
      break;
  }
  t->LinkedFilter = this;
  // A redraw is requested only when the position actually moved.
  if (x != Output.X || y != Output.Y) {
    Output.X = x;
    Output.Y = y;
    RequestRedraw();
  }
}

const SurfaceView& Filter::GetView() {
  DropDeadTarget();
  // Placing on every query keeps the geometry following a moving target.
  if (Target) Place();
  return Output;
}

int Filter::GetEx() {
  const SurfaceView& v = GetView();
  return WrapAdd(v.X, v.W);
}

int Filter::GetEy() {
  const SurfaceView& v = GetView();
  return WrapAdd(v.Y, v.H);
}

int Filter::GetCx() {
  const SurfaceView& v = GetView();
  return WrapAdd(v.X, v.W / 2);
}

int Filter::GetCy() {
  const SurfaceView& v = GetView();
  return WrapAdd(v.Y, v.H / 2);
}

void Filter::Draw() {
  DropDeadTarget();
  if (!Target) return;
  Place();
  Compose();
}

void Filter::Compose() {
  Image* t = Target.Get();
  if (!t || !Output.Surface) return;
  SurfaceView work;
  const SurfaceView* drawn = &Output;
  bool anyBlend = false;
  for (size_t i = 0; i < Blends.size(); ++i) {
    Image* b = Blends[i].Get();
    if (!b) continue;
    if (!anyBlend) {
      // The work copy is made only at the first live blend, so with no blends Output is drawn
      // directly and stays unchanged.
      work = CopyRegion(Output.W, Output.H, Output.Surface);
      work.X = Output.X;
      work.Y = Output.Y;
      drawn = &work;
      anyBlend = true;
    }
    SurfaceView over;
    const SurfaceView& dv = b->GetDrawView();
    over.Surface = dv.Surface;
    over.SrcX = dv.SrcX;
    over.SrcY = dv.SrcY;
    over.FullW = dv.FullW;
    over.FullH = dv.FullH;
    // Each overlay takes its pixels from the blend image's draw view but its placement from the
    // image's screen position and size.
    over.X = b->GetPx();
    over.Y = b->GetPy();
    over.W = b->GetW();
    over.H = b->GetH();
    if (!over.Surface) continue;
    if (BlendModes[i] == kBlendMask)
      Mask(&work, over);
    else
      AlphaOver(work, over);
  }
  if (!drawn->Surface || drawn->W <= 0) return;
  ShallowCopy(*drawn, &VisibleOutput);
  // The box is in Output's pixel coordinates, so it is used only when the drawn view starts at its
  // surface origin.
  if (HasDrawnBox && drawn->SrcX == 0 && drawn->SrcY == 0) {
    // Blends and masks only ever clear pixels or mix into pixels that show, so the box of the
    // output bounds what they leave too.
    VisibleOutput.X = WrapAdd(VisibleOutput.X, DrawnBox.X);
    VisibleOutput.Y = WrapAdd(VisibleOutput.Y, DrawnBox.Y);
    VisibleOutput.SrcX = DrawnBox.X;
    VisibleOutput.SrcY = DrawnBox.Y;
    // The box is clamped to the drawn size in case the work copy is smaller than the box.
    VisibleOutput.W = std::min(DrawnBox.W, drawn->W - DrawnBox.X);
    VisibleOutput.H = std::min(DrawnBox.H, drawn->H - DrawnBox.Y);
    if (VisibleOutput.W <= 0 || VisibleOutput.H <= 0) return;
  }
  if (!Intersect(VisibleOutput, t->GetClip(), &VisibleOutput)) return;
  if (Opacity > 254)
    BlitToScreen(VisibleOutput);
  else
    BlendToScreen(&VisibleOutput, Opacity);
}

void Filter::AddBlend(Image* image, int mode) {
  if (!image) return;
  Blends.emplace_back(image);
  // Any mode other than kBlendMask is stored as kBlendOver; the two vectors stay the same length.
  BlendModes.push_back(mode == kBlendMask ? kBlendMask : kBlendOver);
  Refresh();
}

void Filter::RemoveBlend(Image* image) {
  for (size_t i = 0; i < Blends.size(); ++i) {
    // The null check makes a null argument remove only entries whose image died.
    if (Blends[i].Get() == image && image) {
      Blends.erase(Blends.begin() + static_cast<long>(i));
      BlendModes.erase(BlendModes.begin() + static_cast<long>(i));
      break;
    }
  }
  // Entries whose image died go too.
  for (size_t i = Blends.size(); i-- > 0;) {
    if (!Blends[i]) {
      Blends.erase(Blends.begin() + static_cast<long>(i));
      BlendModes.erase(BlendModes.begin() + static_cast<long>(i));
    }
  }
  Refresh();
}

void Filter::RemoveAllBlends() {
  Blends.clear();
  BlendModes.clear();
  Refresh();
}

void Filter::SetLevel(int level) {
  Level = level;
  // IsLinked also drops a dead target, so t is live below.
  if (!IsLinked()) return;
  Image* t = Target.Get();
  ClearOutput();
  t->LinkedFilter = nullptr;
  // A deep copy here where Refresh takes a shared one, since Threshold then writes into Output's
  // pixels.
  DeepCopy(t->GetPlacedView(), &Output);
  t->LinkedFilter = this;
  Threshold(&Output, level);
  RequestRedraw();
}

void Filter::ReverseXY(int horizontal, int vertical) {
  if (!IsLinked()) return;
  Image* t = Target.Get();
  ClearOutput();
  t->LinkedFilter = nullptr;
  DeepCopy(t->GetPlacedView(), &Output);
  t->LinkedFilter = this;
  Mirror(&Output, horizontal, vertical);
  RequestRedraw();
}

bool Filter::CheckAngle(double angle) {
  if (std::isfinite(angle)) return true;
  // A non-finite angle is refused with a warning and the old angle stays.
  Warn("filter %s: rotation by %f refused", Label(), angle);
  return false;
}

bool Filter::CheckZoom(double zx, double zy) {
  if (!std::isfinite(zx) || !std::isfinite(zy)) {
    Warn("filter %s: zoom %f %f refused", Label(), zx, zy);
    return false;
  }
  // A zoom that is tiny or negative is only warned about and still accepted; a tiny one then makes
  // OutputSize return kEmpty.
  if (std::fabs(zx) < kMinFilterZoom || std::fabs(zy) < kMinFilterZoom)
    Warn("filter %s: zoom %g %g is too small to show anything", Label(), zx, zy);
  else if (zx < 0 || zy < 0)
    Warn("filter %s: negative zoom %g %g mirrors the image", Label(), zx, zy);
  return true;
}

void Filter::SetAngle(double angle) {
  if (!CheckAngle(angle)) return;
  Angle = angle;
  Refresh();
}

void Filter::AddAngle(double delta) {
  // The sum is checked too, because two finite angles can add up to infinity.
  if (!CheckAngle(delta) || !CheckAngle(Angle + delta)) return;
  Angle += delta;
  Refresh();
}

void Filter::SetZoom(double zx, double zy) {
  if (!CheckZoom(zx, zy)) return;
  ZoomX = zx;
  ZoomY = zy;
  Refresh();
}

void Filter::AddAngleZoom(double delta, double zx, double zy) {
  // Every check runs before any change, so a refused zoom also leaves the angle untouched.
  if (!CheckAngle(delta) || !CheckAngle(Angle + delta) || !CheckZoom(zx, zy)) return;
  Angle += delta;
  ZoomX = zx;
  ZoomY = zy;
  Refresh();
}

void Filter::SetAngleZoom(double angle, double zx, double zy) {
  if (!CheckAngle(angle) || !CheckZoom(zx, zy)) return;
  Angle = angle;
  ZoomX = zx;
  ZoomY = zy;
  Refresh();
}

}  // namespace adv
