// Filter: changes how one linked image is shown. While linked, the image's Filter points
// here, the filter draws the image and its Output is the image's public geometry.
//
// This holds the link and the drawing of an unrotated output; rotation, zoom, pivots, blends
// and the script methods come with the filter's own module.
#pragma once

#include "object/script_object.h"
#include "platform/video.h"

namespace adv {

class Image;

class Filter : public ScriptObject {
 public:
  explicit Filter(ScriptClass* cls = nullptr);
  ~Filter() override;

  void Link(Image* image);
  void Unlink();
  // Rebuilds Output from the target (an unrotated, unzoomed borrowed copy of its placed view).
  void Refresh();
  // Called by the target's Draw.
  void Draw();
  const SurfaceView& GetView() const { return Output; }

  Weak<Image> Target;
  SurfaceView Output;
  SurfaceView VisibleOutput;
  int Opacity = 255;
};

}  // namespace adv
