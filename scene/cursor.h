// The software mouse cursor: the pointer picture drawn on top of the scene, with a saved copy
// of the screen under it so that a frame in which only the mouse moved redraws just the two
// small rectangles (old and new position).
#pragma once

#include "platform/video.h"

namespace adv {

class Image;
class Canvas;

class Cursor {
 public:
  Cursor();
  ~Cursor();
  Cursor(const Cursor&) = delete;
  Cursor& operator=(const Cursor&) = delete;

  void SetImage(Image* image);
  void LoadFile(const char* path);
  void UseStdImage();
  void ClearImage();
  void FitBackground();
  void Show() { Enabled = 1; }
  void Hide() { Enabled = 0; }
  int IsShown() const { return Enabled; }
  bool MoveTo(int x, int y);
  void WarpTo(int x, int y);
  void SaveBackground();
  void DrawCursor();
  void RequestRestore() { RestorePending = 1; }
  void RequestPresent() { PresentRect = 1; }
  void ClearPresent() { PresentRect = 0; }

  SurfaceView Under;
  Image* Picture = nullptr;
  Image* StdImage = nullptr;
  Canvas* Background = nullptr;
  unsigned char RestorePending = 0;
  int Enabled = 1;
  unsigned char PresentRect = 0;
};

extern Cursor* gCursor;

}  // namespace adv
