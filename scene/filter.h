// Filter: changes how one linked image is shown. It rotates and zooms the image with SDL_gfx,
// places the result around a pivot, composes other images over it ("blend") or cuts it by them
// ("mask"), and draws it with an overall opacity; it can also show a mirrored or thresholded
// copy instead. While linked, the image's LinkedFilter points here, the filter draws the image
// and its Output is the image's public geometry (positions, size, hit tests).
//
// The transformed image is kept until something changes (a setter, a new link, an animation
// frame calling Refresh), so an unchanging filter costs one blit per frame.
//
// Lifetime: the target and the blend images are weak. A filter whose target is deleted behaves
// as if it had been unlinked; a deleted blend image is skipped and dropped. A filter that is
// deleted (or retired) while linked unlinks itself first.
#pragma once

#include <vector>

#include "object/script_object.h"
#include "platform/video.h"

namespace adv {

class Image;

// The smallest zoom factor (by magnitude) that still gives an image; smaller ones give an
// empty output.
constexpr double kMinFilterZoom = 0.001;

enum BlendMode { kBlendOver = 0, kBlendMask = 1 };

class Filter : public ScriptObject {
 public:
  explicit Filter(ScriptClass* cls = nullptr);
  ~Filter() override;
  void OnRetire() override;

  // Angle 0, zooms 1, smoothing on. The output is not recomputed.
  void Normal();
  // Links the image (unlinking a previous target first) and builds the output.
  void Link(Image* image);
  void Unlink();
  bool IsLinked();
  // Rebuilds Output from the target: a shared copy of its placed view when neither turned nor
  // zoomed, else SDL_gfx's zoomSurface / rotozoomSurfaceXY of its pixels; then Place().
  void Refresh();
  // The target's pixels were cleared or replaced (an animation loaded another description):
  // Refresh() from the new pixels, or, when there are none, drop the output, so that the
  // filter never shows pixels its target let go.
  void TargetReplaced();
  // Places Output by PivotType from the target's own (unfiltered) geometry. Positions wrap as
  // script ints do.
  void Place();
  // Called by the target's Draw: Place(), then Compose().
  void Draw();
  // Draws Output (with the blends applied to a working copy) cut by the target's clip.
  void Compose();

  void AddBlend(Image* image, int mode);
  void RemoveBlend(Image* image);
  void RemoveAllBlends();
  // Replace the output by a thresholded / mirrored deep copy of the target until the next
  // Refresh().
  void SetLevel(int level);
  void ReverseXY(int horizontal, int vertical);

  // Parameter setters used by the script methods. A non-finite angle or zoom is refused (one
  // message line, the parameter stays); a zoom too small to give an image, or a negative one,
  // is taken with one message line. Each refreshes the output.
  void SetAngle(double angle);
  void AddAngle(double delta);
  void SetZoom(double zx, double zy);
  void SetAngleZoom(double angle, double zx, double zy);
  void AddAngleZoom(double delta, double zx, double zy);

  // The output, placed where it is drawn now (the target may have moved since the last draw).
  const SurfaceView& GetView();
  // Its right and bottom edges and its centre, wrapping as script ints do.
  int GetEx();
  int GetEy();
  int GetCx();
  int GetCy();

  double Angle = 0;
  double ZoomX = 1;
  double ZoomY = 1;
  Weak<Image> Target;
  SurfaceView Output;
  SurfaceView VisibleOutput;
  int Smooth = 1;
  int PivotType = 0;
  int Opacity = 255;
  int RotPointX = 0;
  int RotPointY = 0;
  int Level = -1;
  std::vector<Weak<Image>> Blends;
  std::vector<int> BlendModes;

 private:
  // A target that died since it was linked: forget it as Unlink() would.
  void DropDeadTarget();
  void ClearOutput();
  void FindDrawnBox();
  bool CheckAngle(double angle);
  bool CheckZoom(double zx, double zy);
  // Name for messages.
  const char* Label() const;
  bool Linked = false;
  // The part of a turned or zoomed output that holds any pixel not fully clear.
  struct Box {
    int X, Y, W, H;
  };
  Box DrawnBox = {0, 0, 0, 0};
  bool HasDrawnBox = false;
};

}  // namespace adv
