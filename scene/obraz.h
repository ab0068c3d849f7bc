// Obraz: the engine's visible object. A picture placed on the screen at a depth, clipped,
// shown or hidden, hit-testable pixel by pixel and drawable onto. Every visible class derives
// from it. Public coordinates are those of the placed image (View moved by LodX, LodY).
#pragma once

#include "foundation/ddstring.h"
#include "scene/sygnal.h"

class ddFilter;

class Obraz : public Sygnal {
 public:
  explicit Obraz(asmClass* cls = nullptr);
  Obraz(const SurfaceView* view, asmClass* cls = nullptr);
  Obraz(const char* path, asmClass* cls = nullptr);
  Obraz(Obraz* src, asmClass* cls = nullptr);
  ~Obraz() override;

  bool IsInside(int x, int y) override;
  void SetZ(int z) override;
  void OnRetire() override;

  virtual void Copy(Obraz* src);
  virtual void SetSurface(const SurfaceView* view);
  virtual void Load(const char* path);
  virtual void SetArea(int x1, int y1, int x2, int y2);
  virtual void Clone(Obraz* src);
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
  virtual void SetClipOf(Obraz* image);
  virtual void Move(int dx, int dy);
  virtual void SetPos(int x, int y);
  virtual void SetCentre(int x, int y);
  virtual void SetPosClearLod(int x, int y);
  virtual void SetLod(int x, int y);
  virtual void SetPos2(int x, int y);
  virtual void SetPosBottom(int x, int y);
  virtual void SetPx(int x, int y);
  virtual void LodToPos();
  virtual int IsOnScreen();
  virtual void SetOnScreen(int v);
  virtual const SurfaceView& GetView();
  virtual const SurfaceView& GetPlacedView();
  virtual const SurfaceView& GetDrawView();
  virtual const SurfaceView& GetClip();
  virtual const SurfaceView& GetVisibleView();
  virtual const SurfaceView& GetPlacedDrawView();
  virtual void Blit(Obraz* src);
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
  virtual int GetLodX();
  virtual int GetLodY();
  virtual int GetRawX();
  virtual int GetRawY();
  virtual bool IsIn(int x, int y, int mustBeVisible, int mustBeOpaque);
  virtual bool IsInRect(int x, int y, const SurfaceView& view);
  virtual bool IsInView(int x, int y, int mustBeVisible, int mustBeOpaque,
                        const SurfaceView& view);
  virtual Uint32 GetPixel(int x, int y);
  virtual bool GetRGBA(int x, int y, int* r, int* g, int* b, int* a);
  virtual bool GetRGB(int x, int y, int* r, int* g, int* b);
  virtual void PutRGBA(int x, int y, int r, int g, int b, int a);
  virtual void PutRGB(int x, int y, int r, int g, int b);
  virtual void Paint(int r, int g, int b, int a, int mode);
  virtual bool IsTransparentAt(int x, int y);
  virtual Uint32 GetPixelIn(int x, int y, const SurfaceView& view);
  virtual bool IsTransparentIn(int x, int y, const SurfaceView& view);
  virtual bool Equal(Obraz* image);

  // Back to the initial state (no pixels, visible, depth 0, whole-screen clip, no filter).
  void Free();
  // Writes the pixels as ".ruq" or ".bmp" by the path's ending; false when nothing was
  // written.
  bool Save(const char* path);
  void SetFileName(const char* text) { FileName = text; }
  const ddString& GetFileName() const { return FileName; }
  void SetIndex(int i) { Index = i; }
  int GetIndex() const { return Index; }

  void* ImageUserData = nullptr;
  asmWeak<ddFilter> LinkedFilter;
  int Visible = 1;
  int Delay = 0;
  int DelayCounter = 0;
  int LodX = 0;
  int LodY = 0;
  int Index = 0;
  int ImageNr = -1;
  SurfaceView Clip;
  SurfaceView VisibleView;
  SurfaceView PlacedView;
  int Kind = 1;
  int OnScreen = 0;
  ddString FileName;

 private:
  void InitFields();
  void TakeLook(Obraz* src);
};
