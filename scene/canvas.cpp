#include "scene/canvas.h"

#include <algorithm>
#include <memory>

#include "scene/scene.h"

ddCanvas::ddCanvas(int x, int y, int w, int h, asmClass* cls) : Obraz(cls) {
  Kind = 3;
  Create(x, y, w, h);
}

ddCanvas::~ddCanvas() = default;

void ddCanvas::Create(int x, int y, int w, int h) {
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

void ddCanvas::FillRGBA(int r, int g, int b, int a) {
  FillR = r;
  FillG = g;
  FillB = b;
  ::FillRGBA(&View, r, g, b, a);
  RequestRedraw();
}

void ddCanvas::DrawBorder(int t, int r, int g, int b, int a) {
  if (!View.Surface) return;
  const int px = GetPx(), py = GetPy(), w = GetW(), h = GetH();
  {
    auto strip = std::make_unique<ddCanvas>(px, py, w, t);
    strip->FillRGBA(r, g, b, a);
    Blit(strip.get());
    strip->Move(0, h - t);
    Blit(strip.get());
  }
  {
    auto strip = std::make_unique<ddCanvas>(px, py + t, t, h - t);
    strip->FillRGBA(r, g, b, a);
    Blit(strip.get());
    strip->Move(w - t, 0);
    Blit(strip.get());
  }
}
