// ddCanvas: an image that starts as a blank surface of a requested size, for others to draw
// on (game backgrounds, the pixels under the cursor, menu and text backgrounds).
#pragma once

#include "scene/obraz.h"

class ddCanvas : public Obraz {
 public:
  ddCanvas(int x, int y, int w, int h, asmClass* cls = nullptr);
  ~ddCanvas() override;

  void Create(int x, int y, int w, int h);
  void FillRGBA(int r, int g, int b, int a);
  void DrawBorder(int t, int r, int g, int b, int a);

  int FillR = 0;
  int FillG = 0;
  int FillB = 0;
};
