// Image: the engine's visible object. A picture placed on the screen at a depth, clipped,
// shown or hidden, hit-testable pixel by pixel and drawable onto. Every visible class derives
// from it. Public coordinates are those of the placed image (View moved by OffsetX, OffsetY).
#pragma once

#include "core/string.h"
#include "scene/signal.h"

namespace adv {

class Filter;

class Image : public Signal {
 public:
  explicit Image(ScriptClass* cls = nullptr);
  Image(const SurfaceView* view, ScriptClass* cls = nullptr);
  Image(const char* path, ScriptClass* cls = nullptr);
  Image(Image* src, ScriptClass* cls = nullptr);
  ~Image() override;

  bool IsInside(int x, int y) override;
  void SetZ(int z) override;
  void OnRetire() override;

  virtual void Copy(Image* src);
  virtual void SetSurface(const SurfaceView* view);
  // Frees the pixels, then loads ".ruq" files (by the last three characters) with LoadRuq
  // and anything else with LoadImage. A failed load leaves an empty image.
  virtual LoadResult Load(const char* path);
  virtual void SetArea(int x1, int y1, int x2, int y2);
  virtual void Clone(Image* src);
  virtual void Hide();
  virtual void Show();
  virtual int IsVisible();
  virtual void SetAlpha(int alpha);
  virtual void SetDelay(int n);
  virtual void Draw();
  virtual void Update();
  virtual void Recalc();
  virtual void RecalcWith(const SurfaceView& clip);
  virtual bool IsInClip(int x, int y);
  virtual void SetClip(int x1, int y1, int x2, int y2);
  virtual void SetClipView(const SurfaceView* rect);
  virtual void SetClipOf(Image* image);
  virtual void Move(int dx, int dy);
  virtual void SetPos(int x, int y);
  virtual void SetCentre(int x, int y);
  virtual void SetPosClearOffset(int x, int y);
  virtual void SetOffset(int x, int y);
  virtual void MoveTo(int x, int y);
  virtual void SetPosBottom(int x, int y);
  virtual void SetPlacedPos(int x, int y);
  virtual void OffsetToPos();
  virtual int IsOnScreen();
  virtual void SetOnScreen(int v);
  virtual const SurfaceView& GetView();
  virtual const SurfaceView& GetPlacedView();
  virtual const SurfaceView& GetDrawView();
  virtual const SurfaceView& GetClip();
  virtual const SurfaceView& GetVisibleView();
  virtual const SurfaceView& GetPlacedDrawView();
  virtual void Blit(Image* src);
  virtual int GetCx();
  virtual int GetCy();
  virtual int GetW();
  virtual int GetH();
  virtual int GetPx();
  virtual int GetPy();
  virtual int GetEx();
  virtual int GetEy();
  virtual int GetViewX();
  virtual int GetViewY();
  virtual int GetOffsetX();
  virtual int GetOffsetY();
  virtual int GetRawX();
  virtual int GetRawY();
  virtual bool IsIn(int x, int y, int mustBeVisible, int mustBeOpaque);
  virtual bool IsInRect(int x, int y, const SurfaceView& view);
  virtual bool IsInView(int x, int y, int mustBeVisible, int mustBeOpaque, const SurfaceView& view);
  virtual Uint32 GetPixel(int x, int y);
  virtual bool GetRGBA(int x, int y, int* r, int* g, int* b, int* a);
  virtual bool GetRGB(int x, int y, int* r, int* g, int* b);
  virtual void PutRGBA(int x, int y, int r, int g, int b, int a);
  virtual void PutRGB(int x, int y, int r, int g, int b);
  virtual void Paint(int r, int g, int b, int a, int mode);
  virtual bool IsTransparentAt(int x, int y);
  virtual Uint32 GetPixelIn(int x, int y, const SurfaceView& view);
  virtual bool IsTransparentIn(int x, int y, const SurfaceView& view);
  virtual bool Equal(Image* image);

  // Back to the initial state (no pixels, visible, depth 0, whole-screen clip, no filter).
  void Free();
  // Writes the pixels as ".ruq" or ".bmp" by the path's ending; false, with one message naming
  // the file, when nothing was written.
  bool Save(const char* path);
  void SetFileName(const char* text) { FileName = text; }
  const String& GetFileName() const { return FileName; }
  void SetIndex(int i) { Index = i; }
  int GetIndex() const { return Index; }

  void* ImageUserData = nullptr;
  Weak<Filter> LinkedFilter;
  bool Visible = true;
  int Delay = 0;
  int DelayCounter = 0;
  int OffsetX = 0;
  int OffsetY = 0;
  int Index = 0;
  int ImageNr = -1;
  SurfaceView Clip;
  SurfaceView VisibleView;
  SurfaceView PlacedView;
  int Kind = 1;
  int OnScreen = 0;
  String FileName;

 private:
  void InitFields();
  void TakeLook(Image* src);
};

}  // namespace adv
