/*
 * Binds the script type "filter" to the scene Filter. Each handler pops its arguments off the
 * script stack in reverse push order, calls the Filter, and pushes any result. The FILTER_METHODS
 * X-macro lays the handlers out in table order in kFilterRows. MakeMethodSet pairs those rows with
 * filter_unknown, which catches any other number. RegisterMethods builds the shared ScriptClass
 * and publishes it through Methods, and FreeMethods takes it down again. SaveFilterMore and
 * RestoreFilterMore write and read the filter's settings in one fixed order that both must keep.
 */
#include "bindings/filter.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "bindings/object_args.h"
#include "bindings/save_state.h"
#include "core/bit_cast.h"
#include "scene/image.h"
#include "scene/scene.h"
#include "script/interpreter.h"
#include "script/stack.h"

namespace adv {

// Null until RegisterMethods runs, and null again once FreeMethods runs.
ScriptClass* FilterObject::Methods = nullptr;

namespace {
// ---- the methods, in table order ------------------------------------------------------

void filter_getpx(FilterObject& self) {
  // The output position and size come from the view the filter produces, not from the linked
  // image's own view.
  PushInt(self.GetView().X);
}

void filter_getpy(FilterObject& self) {
  PushInt(self.GetView().Y);
}

void filter_getw(FilterObject& self) {
  PushInt(self.GetView().W);
}

void filter_geth(FilterObject& self) {
  PushInt(self.GetView().H);
}

void filter_getex(FilterObject& self) {
  PushInt(self.GetEx());
}

void filter_getey(FilterObject& self) {
  PushInt(self.GetEy());
}

void filter_getcx(FilterObject& self) {
  PushInt(self.GetCx());
}

void filter_getcy(FilterObject& self) {
  PushInt(self.GetCy());
}

void filter_normal(FilterObject& self) {
  self.Normal();
}

void filter_setzoom(FilterObject& self) {
  // One real zooms both axes alike: "setzoom 2" becomes SetZoom(2, 2).
  const double z = PopReal();
  self.SetZoom(z, z);
}

void filter_rotate(FilterObject& self) {
  self.AddAngle(PopReal());
}

void filter_rotatezoom(FilterObject& self) {
  // The zoom was pushed last, so it pops first: "rotatezoom 30 1.5" gives AddAngleZoom(30, 1.5,
  // 1.5).
  const double z = PopReal(), d = PopReal();
  self.AddAngleZoom(d, z, z);
}

void filter_setzoomxy(FilterObject& self) {
  // zy was pushed last and pops before zx.
  const double zy = PopReal(), zx = PopReal();
  self.SetZoom(zx, zy);
}

void filter_rotatezoomxy(FilterObject& self) {
  // Three reals pop in the order zy, zx, d; AddAngleZoom receives them back in push order.
  const double zy = PopReal(), zx = PopReal(), d = PopReal();
  self.AddAngleZoom(d, zx, zy);
}

void filter_link(FilterObject& self) {
  // When PopImageArg yields no image, the filter keeps whatever it was linked to before.
  if (Image* image = PopImageArg("filter link")) self.Link(image);
}

void filter_unlink(FilterObject& self) {
  self.Unlink();
}

void filter_setsmooth(FilterObject& self) {
  // Stored exactly as popped, with no reduction to 0 or 1.
  self.Smooth = PopInt();
}

void filter_isin(FilterObject& self) {
  // Popped in reverse of the documented push order x, y, mustBeVisible, mustBeOpaque.
  const int opaque = PopInt(), visible = PopInt(), y = PopInt(), x = PopInt();
  int hit = 0;
  // Target is only touched when IsLinked holds, so an unlinked filter answers 0.
  if (self.IsLinked()) {
    const SurfaceView out = self.GetView();
    // The hit test runs on the linked image but against the filter's output view, so a zoomed or
    // turned output is what the point must fall in.
    hit = self.Target->IsInView(x, y, visible != 0, opaque != 0, out) ? 1 : 0;
  }
  PushInt(hit);
}

void filter_setpivottype(FilterObject& self) {
  // Stored as given with no range check; the table documents the values 0, 1 and 2.
  self.PivotType = PopInt();
}

void filter_blend(FilterObject& self) {
  // The blend list takes the image in over mode; "mask" adds it to the same list with kBlendMask,
  // which is why "removeblend" ends either kind.
  if (Image* image = PopImageArg("filter blend")) self.AddBlend(image, kBlendOver);
}

void filter_removeblend(FilterObject& self) {
  if (Image* image = PopImageArg("filter removeblend")) self.RemoveBlend(image);
}

void filter_removeallblend(FilterObject& self) {
  self.RemoveAllBlends();
}

void filter_setopacity(FilterObject& self) {
  // Clamped to 0..255, so 300 is stored as 255 and -5 as 0. No Refresh follows, so a redraw is
  // requested to show the change.
  self.Opacity = std::clamp(PopInt(), 0, 255);
  RequestRedraw();
}

void filter_getopacity(FilterObject& self) {
  PushInt(self.Opacity);
}

void filter_setrotpoint(FilterObject& self) {
  // y pops first. Setting PivotType to 2 makes the recorded point take effect, and Refresh
  // re-applies the current transform around it.
  const int y = PopInt(), x = PopInt();
  self.RotPointX = x;
  self.RotPointY = y;
  self.PivotType = 2;
  self.Refresh();
}

void filter_getzoomx(FilterObject& self) {
  // Narrowed to float for the stack; the save record keeps the exact double instead.
  PushReal(static_cast<float>(self.ZoomX));
}

void filter_getzoomy(FilterObject& self) {
  PushReal(static_cast<float>(self.ZoomY));
}

// "setangle" and "setrotate".
void filter_setangle(FilterObject& self) {
  self.SetAngle(PopReal());
}

void filter_getangle(FilterObject& self) {
  PushReal(static_cast<float>(self.Angle));
}

void filter_setanglezoom(FilterObject& self) {
  // The angle was pushed first and pops last.
  const double z = PopReal(), a = PopReal();
  self.SetAngleZoom(a, z, z);
}

void filter_setanglezoomxy(FilterObject& self) {
  // Pops in the order zy, zx, a; the same zoom pair as "setzoomxy", but with an absolute angle
  // rather than a further turn.
  const double zy = PopReal(), zx = PopReal(), a = PopReal();
  self.SetAngleZoom(a, zx, zy);
}

void filter_mask(FilterObject& self) {
  if (Image* image = PopImageArg("filter mask")) self.AddBlend(image, kBlendMask);
}

void filter_getlevel(FilterObject& self) {
  PushInt(self.Level);
}

void filter_setlevel(FilterObject& self) {
  // The level that "getlevel" reports afterwards comes from the Filter's own Level.
  self.SetLevel(PopInt());
}

void filter_reversexy(FilterObject& self) {
  // h was pushed first, so v pops first.
  const int v = PopInt(), h = PopInt();
  self.ReverseXY(h, v);
}

// Reached for any method number without a row, and it stops the script with a fatal error.
void filter_unknown(int number) {
  ScriptFatal("filter unknown built in method %d", number);
}

// The X-macro emits one row per entry in declaration order, so row index equals the FilterMethod
// constant.
constexpr MethodRow kFilterRows[] = {FILTER_METHODS(METHOD_ROWS)};
// Scripts store method numbers: every row keeps its place.
static_assert(sizeof kFilterRows / sizeof kFilterRows[0] == kFilterMethodCount);
// Spot checks that three rows sit where stored scripts expect them.
static_assert(kFilterLink == 14 && kFilterSetOpacity == 22 && kFilterReverseXY == 35);
// Every FilterObject points its Builtins at this one constant set.
constexpr MethodSet kFilterMethods = MakeMethodSet(kFilterRows, filter_unknown);
// Owns the ScriptClass that Methods points into.
std::unique_ptr<ScriptClass> FilterTable;
}  // namespace

// The class goes to the Filter base, and the name is the script-visible name of the object.
FilterObject::FilterObject(ScriptClass* cls, const char* name) : Filter(cls) {
  Builtins = &kFilterMethods;
  SetName(name);
}

FilterObject::~FilterObject() = default;

void FilterObject::RegisterMethods() {
  FilterTable = BuildMethodTable("filter", kFilterRows);
  Methods = FilterTable.get();
}

void FilterObject::FreeMethods() {
  // The public pointer is cleared before the table is destroyed, so Methods never points at freed
  // memory.
  Methods = nullptr;
  FilterTable.reset();
}

void RegisterFilterType() {
  RegisterBuiltinClass<FilterObject>("filter", kKindFilter);
}

// The settings: angle and zooms (exact), smoothing, pivot, opacity. The linked image stays
// the one the game linked; a "setlevel" or "reversexy" output is rebuilt by the game.
void SaveFilterMore(ScriptObject& obj, SaveBytesWriter& out) {
  auto& f = static_cast<FilterObject&>(obj);
  // BitCast keeps each double bit for bit so the restore gets exactly the same angle and zooms.
  // The field order here must match RestoreFilterMore.
  out.U64(BitCast<uint64_t>(f.Angle));
  out.U64(BitCast<uint64_t>(f.ZoomX));
  out.U64(BitCast<uint64_t>(f.ZoomY));
  out.I32(f.Smooth);
  out.I32(f.PivotType);
  out.I32(f.RotPointX);
  out.I32(f.RotPointY);
  out.I32(f.Opacity);
}

bool RestoreFilterMore(ScriptObject* obj, SaveBytesReader& in) {
  // Reads every field first, in the order SaveFilterMore wrote them, and validates them
  // afterwards.
  const double angle = BitCast<double>(in.U64());
  const double zx = BitCast<double>(in.U64()), zy = BitCast<double>(in.U64());
  const int smooth = in.I32(), pivot = in.I32(), rx = in.I32(), ry = in.I32();
  const int opacity = in.I32();
  // A short read, a non-finite angle or zoom, or an opacity outside 0..255 rejects the whole
  // record. Smooth, pivot type and rotation point are not range-checked.
  if (!in.Ok() || !std::isfinite(angle) || !std::isfinite(zx) || !std::isfinite(zy) ||
      opacity < 0 || opacity > 255)
    return false;
  auto* f = static_cast<FilterObject*>(obj);
  // With no object the record is still read and validated and counts as good, so the reader moves
  // past it.
  if (!f) return true;
  f->Smooth = smooth;
  f->PivotType = pivot;
  f->RotPointX = rx;
  f->RotPointY = ry;
  f->Opacity = opacity;
  // SetAngleZoom only runs when the angle or a zoom differs, so an unchanged filter is not
  // rebuilt. The redraw below is requested either way, because opacity may have changed.
  if (angle != f->Angle || zx != f->ZoomX || zy != f->ZoomY) f->SetAngleZoom(angle, zx, zy);
  RequestRedraw();
  return true;
}

}  // namespace adv
