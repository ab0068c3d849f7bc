/*
 * Keeps a picture (View: pixels plus a raw position), offsets, a clip and visibility, and derives
 * everything a script sees from them. GetPlacedView adds the offsets, and Recalc cuts that placed
 * view by Clip into VisibleView and sets OnScreen; every position, clip or pixel change ends in
 * Recalc so drawing stays current. While a Filter is linked, drawing, size, position and hit tests
 * come from the filter's output instead, and offsets read as 0. Constructors run InitFields, then
 * take their source, then Recalc.
 */
#include "scene/image.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "core/files.h"
#include "core/log.h"
#include "core/wrap.h"
#include "platform/frame_files.h"
#include "scene/filter.h"
#include "scene/scene.h"

namespace adv {

namespace {

// The test is case-sensitive and has no dot, so "a.ruq" matches (its last 3 bytes are compared)
// and so does "xruq". A null path never matches.
bool EndsWith(const char* path, const char* tail) {
  if (!path) return false;
  const size_t n = std::strlen(path), t = std::strlen(tail);
  return n >= t && std::memcmp(path + n - t, tail, t) == 0;
}

int Clamp255(int v) {
  return std::clamp(v, 0, 255);
}

// Positions and sizes wrap as script integers do (two's complement): a move there and back
// returns to the same place, and "getex" is what a script gets from "getpx" plus "getw".
int Add(int a, int b) {
  return WrapAdd(a, b);
}
int Sub(int a, int b) {
  return WrapSub(a, b);
}

}  // namespace

// ---- construction and state -----------------------------------------------------------

Image::Image(ScriptClass* cls) : Signal(cls) {
  InitFields();
  Recalc();
}

Image::Image(const SurfaceView* view, ScriptClass* cls) : Signal(cls) {
  InitFields();
  SetSurface(view);
  Recalc();
}

Image::Image(const char* path, ScriptClass* cls) : Signal(cls) {
  InitFields();
  Load(path);
  Recalc();
}

Image::Image(Image* src, ScriptClass* cls) : Signal(cls) {
  InitFields();
  Copy(src);
  Recalc();
}

// The image takes itself out of the scene, when one exists, before its pixels are released.
Image::~Image() {
  if (gScene) gScene->RemoveImage(this);
  Free();
}

// Retiring only leaves the scene; the pixels are kept until destruction.
void Image::OnRetire() {
  if (gScene) gScene->RemoveImage(this);
}

// Leaves View and Z alone, which is why Free releases View and resets Z itself. The clip is the
// whole screen as sized at the time of the call.
void Image::InitFields() {
  ImageUserData = this;
  LinkedFilter = nullptr;
  Visible = true;
  Delay = DelayCounter = 0;
  OffsetX = OffsetY = 0;
  Index = 0;
  ImageNr = -1;
  InitView(&Clip);
  Clip.X = 0;
  Clip.Y = 0;
  Clip.W = gScreenWidth;
  Clip.H = gScreenHeight;
  InitView(&VisibleView);
  InitView(&PlacedView);
  Kind = 1;
  OnScreen = 0;
}

void Image::Free() {
  FreeSurface(&View);
  InitFields();
  // Z is set directly rather than through SetZ, so freeing requests no re-sort.
  Z = 0;
  Recalc();
}

bool Image::Save(const char* path) {
  if (!path) return false;
  if (!View.Surface) {
    Warn("save %s: the image has no pixels", path);
    return false;
  }
  // Both writers name the file in their own message when it cannot be written.
  if (EndsWith(path, "ruq")) {
    // The ruq writer gets the placed view, offsets included; the bmp writer below gets only the
    // bare surface.
    SurfaceView placed = GetPlacedView();
    return SaveRuq(&placed, path, 1);
  }
  if (EndsWith(path, "bmp")) return SaveBmp(View.Surface, path);
  Warn("save %s: only names ending in ruq or bmp are written", path);
  return false;
}

// Takes the look of another image: offsets, clip, depth and hidden state.
void Image::TakeLook(Image* src) {
  OffsetX = src->OffsetX;
  OffsetY = src->OffsetY;
  SetClipView(&src->GetClip());
  SetZ(src->GetZ());
  if (!src->IsVisible()) Hide();
}

void Image::Copy(Image* src) {
  if (!src) return;
  // Read before SetSurface frees anything: src may be this image.
  SurfaceView shared;
  // Copy shares the source's pixels rather than duplicating them (compare Clone).
  SharedCopy(src->GetView(), &shared);
  SetSurface(&shared);
  TakeLook(src);
}

void Image::SetSurface(const SurfaceView* view) {
  // The new pixels are held before the old ones are dropped, so a view of our own surface
  // survives the Free().
  SurfaceView shared;
  if (view) SharedCopy(*view, &shared);
  Free();
  // A null view leaves the image freed.
  if (!view) return;
  View = std::move(shared);
  Recalc();
}

LoadResult Image::Load(const char* path) {
  Free();
  // Whatever the loader, a failed load leaves an empty image: no pixels and no rectangle that
  // could be hit (the rectangle a signal starts with covers the whole screen).
  InitView(&View);
  LoadResult result = LoadResult::Missing;
  if (EndsWith(path, "ruq")) {
    SurfaceView first;
    int loaded = 0;
    result = LoadRuq(&first, 1, path, loaded);
    if (loaded == 1 && first.Surface)
      View = std::move(first);
    else if (IsLoaded(result))
      result = LoadResult::Damaged;  // a file of no frames
  } else {
    result = LoadImage(&View, path);
  }
  Recalc();
  return result;
}

// Produces a pixel-less rectangle. Sizes wrap, so x2 below x1 gives a negative width, for example
// x1=10, x2=4 gives W=-6.
void Image::SetArea(int x1, int y1, int x2, int y2) {
  Free();
  View.W = Sub(x2, x1);
  View.H = Sub(y2, y1);
  SetPos(x1, y1);
  // SetPos skips Recalc when the position is unchanged, so Recalc runs here regardless.
  Recalc();
}

void Image::Clone(Image* src) {
  if (!src) return;
  // The deep copy is made before Free, so src may be this image.
  SurfaceView copy;
  DeepCopy(src->GetView(), &copy);
  Free();
  View = std::move(copy);
  Recalc();
  TakeLook(src);
}

void Image::Hide() {
  // A redraw is requested only on an actual change, which makes repeated Hide calls free.
  if (Visible) {
    Visible = false;
    RequestRedraw();
  }
}

void Image::Show() {
  if (!Visible) {
    Visible = true;
    RequestRedraw();
  }
}

int Image::IsVisible() {
  return Visible;
}

void Image::SetAlpha(int alpha) {
  // Values outside 0..255 are ignored without a message.
  if (alpha < 0 || alpha > 255) return;
  adv::SetAlpha(&View, alpha);
  RequestRedraw();
}

void Image::SetDelay(int n) {
  // Restarting the counter makes a new delay count in full.
  Delay = n;
  DelayCounter = 0;
}

void Image::Draw() {
  if (!Visible) return;
  // A linked filter draws the image in its place. Otherwise only the clipped VisibleView is
  // blitted, and only when Recalc found it on screen.
  if (Filter* f = LinkedFilter.Get()) {
    f->Draw();
    return;
  }
  if (OnScreen && VisibleView.Surface) BlitToScreen(VisibleView);
}

void Image::Update() {}

void Image::Recalc() {
  ShallowCopy(GetPlacedView(), &VisibleView);
  // OnScreen is 0 when the placed view and Clip do not overlap.
  OnScreen = Intersect(VisibleView, Clip, &VisibleView) ? 1 : 0;
  RequestRedraw();
}

void Image::RecalcWith(const SurfaceView& clip) {
  // This cuts the current VisibleView further instead of starting from the placed view, so
  // repeated calls only narrow it until the next Recalc.
  OnScreen = Intersect(VisibleView, clip, &VisibleView) ? 1 : 0;
  RequestRedraw();
}

bool Image::IsInClip(int x, int y) {
  // Clip's W and H hold the far corner, as SetClip stores them: after SetClip(10,20,110,220), x
  // runs 10..109 and y 20..219.
  return Clip.X <= x && x < Clip.W && Clip.Y <= y && y < Clip.H;
}

void Image::SetClip(int x1, int y1, int x2, int y2) {
  Clip.X = x1;
  Clip.Y = y1;
  Clip.W = x2;
  Clip.H = y2;
  Recalc();
}

void Image::SetClipView(const SurfaceView* rect) {
  if (rect) SetClip(rect->X, rect->Y, rect->W, rect->H);
}

void Image::SetClipOf(Image* image) {
  if (image) SetClipView(&image->GetClip());
}

// ---- placement ------------------------------------------------------------------------

void Image::Move(int dx, int dy) {
  // A zero move returns early and so requests no redraw.
  if (dx == 0 && dy == 0) return;
  View.X = Add(View.X, dx);
  View.Y = Add(View.Y, dy);
  Recalc();
}

void Image::SetPos(int x, int y) {
  if (x == View.X && y == View.Y) return;
  View.X = x;
  View.Y = y;
  Recalc();
}

void Image::SetCentre(int x, int y) {
  // GetW and GetH are the filter output's size when one is linked. A 40x30 image centred on
  // (100,100) is placed at (80,85).
  SetPlacedPos(Sub(x, GetW() / 2), Sub(y, GetH() / 2));
}

void Image::SetPosClearOffset(int x, int y) {
  OffsetX = OffsetY = 0;
  SetPos(x, y);
}

void Image::SetOffset(int x, int y) {
  SetPos(0, 0);
  OffsetX = x;
  OffsetY = y;
}

void Image::MoveTo(int x, int y) {
  SetPos(x, y);
}
void Image::SetPosBottom(int x, int y) {
  // y names the bottom edge; the result is a raw position, so offsets are not subtracted.
  SetPos(x, Sub(y, GetH()));
}
void Image::SetPlacedPos(int x, int y) {
  // Subtracting the offsets makes the placed corner land at (x, y): with offsets (5,-3), (100,50)
  // puts View at (95,53).
  SetPos(Sub(x, GetOffsetX()), Sub(y, GetOffsetY()));
}

void Image::OffsetToPos() {
  // Moves the whole placed position into the offsets and zeroes the raw position, so the image
  // appears in the same place.
  const int px = GetPx(), py = GetPy();
  OffsetX = px;
  OffsetY = py;
  SetPos(0, 0);
}

int Image::IsOnScreen() {
  return OnScreen;
}
void Image::SetOnScreen(int v) {
  OnScreen = v;
}

void Image::SetZ(int z) {
  Z = z;
  // Sorting happens later, when the scene sees gResortRequested.
  gResortRequested = true;
  RequestRedraw();
}

// ---- views ----------------------------------------------------------------------------

const SurfaceView& Image::GetView() {
  return View;
}

const SurfaceView& Image::GetPlacedView() {
  // PlacedView is a member rebuilt on every call, so the returned reference changes at the next
  // call; callers keep a copy when they need one across calls.
  ShallowCopy(View, &PlacedView);
  PlacedView.X = Add(PlacedView.X, GetOffsetX());
  PlacedView.Y = Add(PlacedView.Y, GetOffsetY());
  return PlacedView;
}

const SurfaceView& Image::GetDrawView() {
  // When linked, the filter's output replaces the image's own view for all geometry built on this.
  if (Filter* f = LinkedFilter.Get()) return f->GetView();
  return View;
}

const SurfaceView& Image::GetClip() {
  return Clip;
}
const SurfaceView& Image::GetVisibleView() {
  return VisibleView;
}

const SurfaceView& Image::GetPlacedDrawView() {
  if (Filter* f = LinkedFilter.Get()) return f->GetView();
  return GetPlacedView();
}

void Image::Blit(Image* src) {
  if (!src) return;
  int alpha = 255;
  // The source is drawn as it is shown, through its filter's output, and at that filter's opacity;
  // the destination is this image's own placed pixels.
  if (Filter* f = src->LinkedFilter.Get())
    if (f->Opacity < 255) alpha = f->Opacity;
  const SurfaceView dst = GetPlacedView();
  const SurfaceView from = src->GetPlacedDrawView();
  BlitAlpha(dst, from, alpha);
  RequestRedraw();
}

// ---- geometry -------------------------------------------------------------------------

int Image::GetCx() {
  return Add(Add(GetDrawView().X, GetDrawView().W / 2), GetOffsetX());
}
int Image::GetCy() {
  return Add(Add(GetDrawView().Y, GetDrawView().H / 2), GetOffsetY());
}
int Image::GetW() {
  return GetDrawView().W;
}
int Image::GetH() {
  return GetDrawView().H;
}
int Image::GetPx() {
  return Add(GetDrawView().X, GetOffsetX());
}
int Image::GetPy() {
  return Add(GetDrawView().Y, GetOffsetY());
}
int Image::GetEx() {
  return Add(GetPx(), GetW());
}
int Image::GetEy() {
  return Add(GetPy(), GetH());
}
int Image::GetViewX() {
  return GetView().X;
}
int Image::GetViewY() {
  return GetView().Y;
}
int Image::GetOffsetX() {
  // Offsets read as 0 while a filter is linked, so positions come from the filter's placed output
  // alone.
  return LinkedFilter ? 0 : OffsetX;
}
int Image::GetOffsetY() {
  return LinkedFilter ? 0 : OffsetY;
}
int Image::GetRawX() {
  return View.X;
}
int Image::GetRawY() {
  return View.Y;
}

// ---- hit tests and pixels -------------------------------------------------------------

bool Image::IsInside(int x, int y) {
  // Tests only the placed rectangle of the image's own pixels, ignoring any filter and
  // transparency.
  return IsInRect(x, y, GetPlacedView());
}

bool Image::IsIn(int x, int y, int mustBeVisible, int mustBeOpaque) {
  if (Filter* f = LinkedFilter.Get()) {
    const SurfaceView out = f->GetView();
    return IsInView(x, y, mustBeVisible, mustBeOpaque, out);
  }
  const SurfaceView placed = GetPlacedView();
  return IsInView(x, y, mustBeVisible, mustBeOpaque, placed);
}

bool Image::IsInRect(int x, int y, const SurfaceView& view) {
  // The far edges are computed in 64 bits so a view near the int limit cannot overflow. With X=10
  // and W=5, x may be 10 to 14.
  return view.X <= x && int64_t{x} < int64_t{view.X} + view.W && view.Y <= y &&
         int64_t{y} < int64_t{view.Y} + view.H;
}

bool Image::IsInView(int x, int y, int mustBeVisible, int mustBeOpaque, const SurfaceView& view) {
  if (!IsInRect(x, y, view)) return false;
  // Both flags must equal exactly 1 to apply; any other value skips that check.
  if (mustBeVisible == 1 && !Visible) return false;
  if (mustBeOpaque == 1 && IsTransparentIn(x, y, view)) return false;
  return true;
}

Uint32 Image::GetPixel(int x, int y) {
  const SurfaceView placed = GetPlacedView();
  return GetPixelIn(x, y, placed);
}

bool Image::GetRGBA(int x, int y, int* r, int* g, int* b, int* a) {
  // x and y are public coordinates; any of the output pointers may be null.
  if (!View.Surface || !IsInside(x, y)) return false;
  Uint8 cr, cg, cb, ca;
  SplitPixel(View.Surface->format, GetPixel(x, y), &cr, &cg, &cb, &ca);
  if (r) *r = cr;
  if (g) *g = cg;
  if (b) *b = cb;
  if (a) *a = ca;
  return true;
}

bool Image::GetRGB(int x, int y, int* r, int* g, int* b) {
  return GetRGBA(x, y, r, g, b, nullptr);
}

void Image::PutRGBA(int x, int y, int r, int g, int b, int a) {
  r = Clamp255(r);
  g = Clamp255(g);
  b = Clamp255(b);
  a = Clamp255(a);
  if (!View.Surface || !IsInside(x, y)) return;
  const SurfaceView placed = GetPlacedView();
  // Public coordinates become surface ones: placed at (100,50), the point (103,52) writes pixel
  // (3,2).
  adv::PutRGBA(&View, x - placed.X, y - placed.Y, r, g, b, a);
  RequestRedraw();
}

void Image::PutRGB(int x, int y, int r, int g, int b) {
  r = Clamp255(r);
  g = Clamp255(g);
  b = Clamp255(b);
  if (!View.Surface || !IsInside(x, y)) return;
  const SurfaceView placed = GetPlacedView();
  adv::PutRGB(&View, x - placed.X, y - placed.Y, r, g, b);
  RequestRedraw();
}

void Image::Paint(int r, int g, int b, int a, int mode) {
  adv::Paint(&View, r, g, b, a, mode);
  RequestRedraw();
}

bool Image::IsTransparentAt(int x, int y) {
  const SurfaceView placed = GetPlacedView();
  return IsTransparentIn(x, y, placed);
}

Uint32 Image::GetPixelIn(int x, int y, const SurfaceView& view) {
  return adv::GetPixelIn(&view, x, y);
}

bool Image::IsTransparentIn(int x, int y, const SurfaceView& view) {
  // An image without pixels is transparent everywhere.
  if (!view.Surface) return true;
  SDL_Surface* s = view.Surface;
  // A point of the view that its pixels do not cover is transparent, whatever the format.
  const int64_t sx = int64_t{x} - view.X, sy = int64_t{y} - view.Y;
  if (sx < 0 || sy < 0 || sx >= s->w || sy >= s->h) return true;
  return AlphaOf(s->format, GetPixelIn(x, y, view)) == 0;
}

bool Image::Equal(Image* image) {
  if (!image) return false;
  const SurfaceView a = GetView();
  const SurfaceView b = image->GetView();
  // Compares the raw views, without offsets or filters.
  return adv::Equal(&a, &b);
}

}  // namespace adv
