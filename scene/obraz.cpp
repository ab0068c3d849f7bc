/*
 * Each image keeps a surface View, offsets LodX, LodY and a Clip rectangle stored as corners (X,
 * Y, then right and bottom in W and H). Recalc rebuilds the derived state: PlacedView is View
 * shifted by the offsets, VisibleView is PlacedView cut to the clip, and OnScreen says whether
 * anything is left. Every setter of surface, position or clip ends in Recalc, and Draw blits only
 * VisibleView. While a filter is linked, it draws in the image's place, its view stands for the
 * image's geometry and the offsets read as 0.
 */
#include "scene/obraz.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/framefiles.h"
#include "scene/ddfilter.h"
#include "scene/scene.h"

namespace {

// Case-sensitive byte compare of the final characters; a null path or one shorter than the tail
// gives false.
bool EndsWith(const char* path, const char* tail) {
  if (!path) return false;
  const size_t n = std::strlen(path), t = std::strlen(tail);
  return n >= t && std::memcmp(path + n - t, tail, t) == 0;
}

int Clamp255(int v) { return std::clamp(v, 0, 255); }

}  // namespace

// ---- construction and state -----------------------------------------------------------

Obraz::Obraz(asmClass* cls) : Sygnal(cls) {
  // Recalc after InitFields derives VisibleView and OnScreen from the whole-screen clip before any
  // pixels exist.
  InitFields();
  Recalc();
}

Obraz::Obraz(const SurfaceView* view, asmClass* cls) : Sygnal(cls) {
  InitFields();
  SetSurface(view);
  Recalc();
}

Obraz::Obraz(const char* path, asmClass* cls) : Sygnal(cls) {
  InitFields();
  Load(path);
  Recalc();
}

Obraz::Obraz(Obraz* src, asmClass* cls) : Sygnal(cls) {
  InitFields();
  Copy(src);
  Recalc();
}

Obraz::~Obraz() {
  // Leaving the scene's list first keeps it from holding an image whose surface is gone.
  if (TheScene) TheScene->RemoveImage(this);
  Free();
}

void Obraz::OnRetire() {
  if (TheScene) TheScene->RemoveImage(this);
}

// View and Z are not touched here; Free resets those around its call.
void Obraz::InitFields() {
  ImageUserData = this;
  LinkedFilter = nullptr;
  Visible = 1;
  Delay = DelayCounter = 0;
  LodX = LodY = 0;
  Index = 0;
  ImageNr = -1;
  InitView(&Clip);
  Clip.X = 0;
  Clip.Y = 0;
  Clip.W = ScreenW;
  Clip.H = ScreenH;
  InitView(&VisibleView);
  InitView(&PlacedView);
  Kind = 1;
  OnScreen = 0;
}

void Obraz::Free() {
  FreeSurface(&View);
  InitFields();
  // Z is set directly, so unlike SetZ no resort is requested.
  Z = 0;
  Recalc();
}

bool Obraz::Save(const char* path) {
  if (!View.Surface || !path) return false;
  // A ".ruq" file gets the placed view, offsets included; a ".bmp" gets the bare surface.
  if (EndsWith(path, "ruq")) {
    SurfaceView placed = GetPlacedView();
    return SaveRuq(&placed, path, 1);
  }
  if (EndsWith(path, "bmp")) return SaveBmp(View.Surface, path);
  return false;
}

// Takes the look of another image: offsets, clip, depth and hidden state.
void Obraz::TakeLook(Obraz* src) {
  LodX = src->LodX;
  LodY = src->LodY;
  SetClipView(&src->GetClip());
  SetZ(src->GetZ());
  // Only hiding is copied: a visible source leaves this image's own visibility as it was.
  if (!src->IsVisible()) Hide();
}

void Obraz::Copy(Obraz* src) {
  if (!src) return;
  // Read before SetSurface frees anything: src may be this image.
  SurfaceView shared;
  SharedCopy(src->GetView(), &shared);
  SetSurface(&shared);
  TakeLook(src);
}

void Obraz::SetSurface(const SurfaceView* view) {
  // The new pixels are held before the old ones are dropped, so a view of our own surface
  // survives the Free().
  SurfaceView shared;
  if (view) SharedCopy(*view, &shared);
  Free();
  // A null view leaves the image freed, with Recalc already done by Free.
  if (!view) return;
  View = std::move(shared);
  Recalc();
}

void Obraz::Load(const char* path) {
  Free();
  if (EndsWith(path, "ruq")) {
    SurfaceView first;
    // Only the first frame is asked for; any other count leaves View empty.
    if (LoadRuq(&first, 1, path) == 1) View = std::move(first);
  } else {
    LoadImage(&View, path);
  }
  Recalc();
}

void Obraz::SetArea(int x1, int y1, int x2, int y2) {
  Free();
  // No pixels, only a rectangle: (10, 20, 110, 70) gives a 100 by 50 area at (10, 20).
  View.W = x2 - x1;
  View.H = y2 - y1;
  SetPos(x1, y1);
  Recalc();
}

void Obraz::Clone(Obraz* src) {
  if (!src) return;
  SurfaceView copy;
  // The deep copy is taken before Free, since src may be this image; unlike Copy, the pixels are
  // not shared.
  DeepCopy(src->GetView(), &copy);
  Free();
  View = std::move(copy);
  Recalc();
  TakeLook(src);
}

void Obraz::Hide() {
  if (Visible) {
    Visible = 0;
    RequestRedraw();
  }
}

void Obraz::Show() {
  if (!Visible) {
    Visible = 1;
    RequestRedraw();
  }
}

int Obraz::IsVisible() { return Visible; }

void Obraz::SetAlpha(int alpha) {
  // Values outside 0 to 255 are ignored, not clamped.
  if (alpha < 0 || alpha > 255) return;
  ::SetAlpha(&View, alpha);
  RequestRedraw();
}

void Obraz::SetDelay(int n) {
  Delay = n;
  // A new delay restarts the count.
  DelayCounter = 0;
}

void Obraz::Draw() {
  if (!Visible) return;
  // A linked filter draws instead of the image, whatever OnScreen says.
  if (ddFilter* f = LinkedFilter.Get()) {
    f->Draw();
    return;
  }
  // Only the clipped part of the placed pixels reaches the screen.
  if (OnScreen && VisibleView.Surface) BlitToScreen(VisibleView);
}

void Obraz::Update() {}

void Obraz::Recalc() {
  ShallowCopy(GetPlacedView(), &VisibleView);
  // The intersection is written into VisibleView itself; an empty result clears OnScreen.
  OnScreen = Intersect(VisibleView, Clip, &VisibleView) ? 1 : 0;
  RequestRedraw();
}

void Obraz::RecalcWith(const SurfaceView& clip) {
  // Starts from the already clipped VisibleView, so a further clip can only narrow it until the
  // next Recalc.
  OnScreen = Intersect(VisibleView, clip, &VisibleView) ? 1 : 0;
  RequestRedraw();
}

bool Obraz::IsInClip(int x, int y) {
  // Right and bottom are exclusive corners: with SetClip(10, 10, 50, 50), x runs 10 to 49.
  return Clip.X <= x && x < Clip.W && Clip.Y <= y && y < Clip.H;
}

void Obraz::SetClip(int x1, int y1, int x2, int y2) {
  Clip.X = x1;
  Clip.Y = y1;
  Clip.W = x2;
  Clip.H = y2;
  Recalc();
}

void Obraz::SetClipView(const SurfaceView* rect) {
  if (rect) SetClip(rect->X, rect->Y, rect->W, rect->H);
}

void Obraz::SetClipOf(Obraz* image) {
  if (image) SetClipView(&image->GetClip());
}

// ---- placement ------------------------------------------------------------------------

void Obraz::Move(int dx, int dy) {
  // A zero move returns before Recalc, so it asks for no redraw.
  if (dx == 0 && dy == 0) return;
  View.X += dx;
  View.Y += dy;
  Recalc();
}

void Obraz::SetPos(int x, int y) {
  if (x == View.X && y == View.Y) return;
  View.X = x;
  View.Y = y;
  Recalc();
}

// Goes through SetPx, so the offsets are allowed for: width 100 centred at 200 puts the left edge
// at 150.
void Obraz::SetCentre(int x, int y) { SetPx(x - GetW() / 2, y - GetH() / 2); }

void Obraz::SetPosClearLod(int x, int y) {
  LodX = LodY = 0;
  SetPos(x, y);
}

void Obraz::SetLod(int x, int y) {
  // The whole placement is then held in LodX, LodY with View at the origin.
  SetPos(0, 0);
  LodX = x;
  LodY = y;
}

void Obraz::SetPos2(int x, int y) { SetPos(x, y); }
void Obraz::SetPosBottom(int x, int y) { SetPos(x, y - GetH()); }
// Public coordinates are View plus offsets: with LodX 5, SetPx(100, 50) puts View at (95, 50).
void Obraz::SetPx(int x, int y) { SetPos(x - GetLodX(), y - GetLodY()); }

void Obraz::LodToPos() {
  // Both coordinates are read before the offsets change, since GetPx depends on them.
  const int px = GetPx(), py = GetPy();
  LodX = px;
  LodY = py;
  SetPos(0, 0);
}

int Obraz::IsOnScreen() { return OnScreen; }
void Obraz::SetOnScreen(int v) { OnScreen = v; }

void Obraz::SetZ(int z) {
  Z = z;
  // Order changes only at the scene's next sort.
  ResortRequested = 1;
  RequestRedraw();
}

// ---- views ----------------------------------------------------------------------------

const SurfaceView& Obraz::GetView() { return View; }

const SurfaceView& Obraz::GetPlacedView() {
  // PlacedView is one member reused by every call, so callers copy it before calling again.
  ShallowCopy(View, &PlacedView);
  PlacedView.X += GetLodX();
  PlacedView.Y += GetLodY();
  return PlacedView;
}

const SurfaceView& Obraz::GetDrawView() {
  // With a filter, its view replaces the image's; GetLodX and GetLodY then read 0, so all geometry
  // below comes from that view.
  if (ddFilter* f = LinkedFilter.Get()) return f->GetView();
  return View;
}

const SurfaceView& Obraz::GetClip() { return Clip; }
const SurfaceView& Obraz::GetVisibleView() { return VisibleView; }

const SurfaceView& Obraz::GetPlacedDrawView() {
  if (ddFilter* f = LinkedFilter.Get()) return f->GetView();
  return GetPlacedView();
}

void Obraz::Blit(Obraz* src) {
  if (!src) return;
  int alpha = 255;
  // A filter on the source that is not fully opaque lends its opacity to the blit.
  if (ddFilter* f = src->LinkedFilter.Get())
    if (f->Opacity < 255) alpha = f->Opacity;
  const SurfaceView dst = GetPlacedView();
  const SurfaceView from = src->GetPlacedDrawView();
  BlitAlpha(dst, from, alpha);
  RequestRedraw();
}

// ---- geometry -------------------------------------------------------------------------

int Obraz::GetCx() { return GetDrawView().X + GetDrawView().W / 2 + GetLodX(); }
int Obraz::GetCy() { return GetDrawView().Y + GetDrawView().H / 2 + GetLodY(); }
int Obraz::GetW() { return GetDrawView().W; }
int Obraz::GetH() { return GetDrawView().H; }
int Obraz::GetPx() { return GetDrawView().X + GetLodX(); }
int Obraz::GetPy() { return GetDrawView().Y + GetLodY(); }
int Obraz::GetEx() { return GetPx() + GetW(); }
int Obraz::GetEy() { return GetPy() + GetH(); }
int Obraz::GetViewX() { return GetView().X; }
int Obraz::GetViewY() { return GetView().Y; }
int Obraz::GetLodX() { return LinkedFilter ? 0 : LodX; }
int Obraz::GetLodY() { return LinkedFilter ? 0 : LodY; }
int Obraz::GetRawX() { return View.X; }
int Obraz::GetRawY() { return View.Y; }

// ---- hit tests and pixels -------------------------------------------------------------

bool Obraz::IsInside(int x, int y) { return IsInRect(x, y, GetPlacedView()); }

bool Obraz::IsIn(int x, int y, int mustBeVisible, int mustBeOpaque) {
  if (ddFilter* f = LinkedFilter.Get()) {
    const SurfaceView out = f->GetView();
    return IsInView(x, y, mustBeVisible, mustBeOpaque, out);
  }
  const SurfaceView placed = GetPlacedView();
  return IsInView(x, y, mustBeVisible, mustBeOpaque, placed);
}

bool Obraz::IsInRect(int x, int y, const SurfaceView& view) {
  // The sums are widened so X + W cannot overflow int; the rectangle is half-open.
  return view.X <= x && int64_t{x} < int64_t{view.X} + view.W && view.Y <= y &&
         int64_t{y} < int64_t{view.Y} + view.H;
}

bool Obraz::IsInView(int x, int y, int mustBeVisible, int mustBeOpaque,
                     const SurfaceView& view) {
  if (!IsInRect(x, y, view)) return false;
  if (mustBeVisible == 1 && !Visible) return false;
  if (mustBeOpaque == 1 && IsTransparentIn(x, y, view)) return false;
  return true;
}

Uint32 Obraz::GetPixel(int x, int y) {
  const SurfaceView placed = GetPlacedView();
  return GetPixelIn(x, y, placed);
}

bool Obraz::GetRGBA(int x, int y, int* r, int* g, int* b, int* a) {
  // False when there are no pixels or the point lies outside the placed rectangle; null outputs
  // are skipped.
  if (!View.Surface || !IsInside(x, y)) return false;
  Uint8 cr, cg, cb, ca;
  SplitPixel(View.Surface->format, GetPixel(x, y), &cr, &cg, &cb, &ca);
  if (r) *r = cr;
  if (g) *g = cg;
  if (b) *b = cb;
  if (a) *a = ca;
  return true;
}

bool Obraz::GetRGB(int x, int y, int* r, int* g, int* b) {
  return GetRGBA(x, y, r, g, b, nullptr);
}

void Obraz::PutRGBA(int x, int y, int r, int g, int b, int a) {
  // Channels are clamped first: 300 becomes 255 and -5 becomes 0.
  r = Clamp255(r);
  g = Clamp255(g);
  b = Clamp255(b);
  a = Clamp255(a);
  if (!View.Surface || !IsInside(x, y)) return;
  const SurfaceView placed = GetPlacedView();
  ::PutRGBA(&View, x - placed.X, y - placed.Y, r, g, b, a);
  RequestRedraw();
}

void Obraz::PutRGB(int x, int y, int r, int g, int b) {
  r = Clamp255(r);
  g = Clamp255(g);
  b = Clamp255(b);
  if (!View.Surface || !IsInside(x, y)) return;
  const SurfaceView placed = GetPlacedView();
  ::PutRGB(&View, x - placed.X, y - placed.Y, r, g, b);
  RequestRedraw();
}

void Obraz::Paint(int r, int g, int b, int a, int mode) {
  ::Paint(&View, r, g, b, a, mode);
  RequestRedraw();
}

bool Obraz::IsTransparentAt(int x, int y) {
  const SurfaceView placed = GetPlacedView();
  return IsTransparentIn(x, y, placed);
}

Uint32 Obraz::GetPixelIn(int x, int y, const SurfaceView& view) {
  return ::GetPixelIn(&view, x, y);
}

bool Obraz::IsTransparentIn(int x, int y, const SurfaceView& view) {
  if (!view.Surface) return true;
  SDL_Surface* s = view.Surface;
  // A point of the view that its pixels do not cover is transparent, whatever the format.
  const int64_t sx = int64_t{x} - view.X, sy = int64_t{y} - view.Y;
  if (sx < 0 || sy < 0 || sx >= s->w || sy >= s->h) return true;
  // Inside the pixels, only a zero alpha counts as transparent.
  return AlphaOf(s->format, GetPixelIn(x, y, view)) == 0;
}

bool Obraz::Equal(Obraz* image) {
  // A null image is never equal; placement and clip play no part, only the unplaced views.
  if (!image) return false;
  const SurfaceView a = GetView();
  const SurfaceView b = image->GetView();
  return ::Equal(&a, &b);
}
