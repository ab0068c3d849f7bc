#include "scene/canvas.h"

#include <algorithm>
#include <memory>

#include "core/wrap.h"
#include "scene/scene.h"

namespace adv {

Canvas::Canvas(int x, int y, int w, int h, ScriptClass* cls) : Image(cls) {
  Kind = 3;
  Create(x, y, w, h);
}

Canvas::~Canvas() = default;

void Canvas::Create(int x, int y, int w, int h) {
  // Only the pixels change: depth, clip and the rest of the image stay.
  FreeSurface(&View);
  CreateSurface(&View, w, h, 1);
  if (!View.Surface) {
    // No pixels (a non-positive or oversized request): keep the asked size as an empty area
    // so the canvas still has a defined geometry.
    View.W = std::max(0, w);
    View.H = std::max(0, h);
  }
  if (x != 0 || y != 0)
    Move(x, y);
  else
    Recalc();
}

void Canvas::FillRGBA(int r, int g, int b, int a) {
  FillR = r;
  FillG = g;
  FillB = b;
  adv::FillRGBA(&View, r, g, b, a);
  RequestRedraw();
}

void Canvas::DrawBorder(int t, int r, int g, int b, int a) {
  if (!View.Surface) return;
  const int px = GetPx(), py = GetPy(), w = GetW(), h = GetH();
  {
    auto strip = std::make_unique<Canvas>(px, py, w, t);
    strip->FillRGBA(r, g, b, a);
    Blit(strip.get());
    strip->Move(0, WrapSub(h, t));
    Blit(strip.get());
  }
  {
    auto strip = std::make_unique<Canvas>(px, WrapAdd(py, t), t, WrapSub(h, t));
    strip->FillRGBA(r, g, b, a);
    Blit(strip.get());
    strip->Move(WrapSub(w, t), 0);
    Blit(strip.get());
  }
}

}  // namespace adv
