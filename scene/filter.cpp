#include "scene/filter.h"

#include "scene/image.h"
#include "scene/scene.h"

namespace adv {

Filter::Filter(ScriptClass* cls) : ScriptObject(cls) {}

Filter::~Filter() {
  Unlink();
  FreeSurface(&Output);
}

void Filter::Link(Image* image) {
  Target = image;
  if (!image) return;
  image->LinkedFilter = this;
  image->Recalc();
  Refresh();
}

void Filter::Unlink() {
  if (Image* t = Target.Get()) {
    if (t->LinkedFilter.Get() == this) t->LinkedFilter = nullptr;
    t->Recalc();
  }
  Target = nullptr;
  FreeSurface(&Output);
}

void Filter::Refresh() {
  Image* t = Target.Get();
  if (!t || !t->GetView().Surface) return;
  FreeSurface(&Output);
  // The target's own geometry, not the filtered one, is what the output starts from.
  t->LinkedFilter = nullptr;
  SharedCopy(t->GetPlacedView(), &Output);
  t->LinkedFilter = this;
  RequestRedraw();
}

void Filter::Draw() {
  Image* t = Target.Get();
  if (!Output.Surface || !t) return;
  ShallowCopy(Output, &VisibleOutput);
  if (!Intersect(Output, t->GetClip(), &VisibleOutput)) return;
  if (Opacity > 254)
    BlitToScreen(VisibleOutput);
  else
    BlendToScreen(&VisibleOutput, Opacity);
}

}  // namespace adv
