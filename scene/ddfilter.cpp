/*
 * Draws a copy of a linked Obraz in its place. Link marks the image with LinkedFilter and Refresh
 * copies its placed view into Output. Draw puts Output on screen clipped to the target's clip.
 * Unlink clears the mark only if it still points at this filter.
 */
#include "scene/ddfilter.h"

#include "scene/obraz.h"
#include "scene/scene.h"

ddFilter::ddFilter(asmClass* cls) : asmClassObj(cls) {}

ddFilter::~ddFilter() {
  Unlink();
  FreeSurface(&Output);
}

void ddFilter::Link(Obraz* image) {
  Target = image;
  if (!image) return;
  image->LinkedFilter = this;
  image->Recalc();
  Refresh();
}

void ddFilter::Unlink() {
  if (Obraz* t = Target.Get()) {
    if (t->LinkedFilter.Get() == this) t->LinkedFilter = nullptr;
    t->Recalc();
  }
  Target = nullptr;
  FreeSurface(&Output);
}

void ddFilter::Refresh() {
  Obraz* t = Target.Get();
  if (!t || !t->GetView().Surface) return;
  FreeSurface(&Output);
  // The target's own geometry, not the filtered one, is what the output starts from.
  t->LinkedFilter = nullptr;
  SharedCopy(t->GetPlacedView(), &Output);
  t->LinkedFilter = this;
  RequestRedraw();
}

void ddFilter::Draw() {
  Obraz* t = Target.Get();
  if (!Output.Surface || !t) return;
  ShallowCopy(Output, &VisibleOutput);
  if (!Intersect(Output, t->GetClip(), &VisibleOutput)) return;
  // An opacity above 254 counts as opaque and is blitted; anything lower is blended.
  if (Opacity > 254)
    BlitToScreen(VisibleOutput);
  else
    BlendToScreen(&VisibleOutput, Opacity);
}
