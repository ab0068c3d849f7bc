// Canvas: an image that starts as a blank surface of a requested size, for others to draw
// on (game backgrounds, the pixels under the cursor, menu and text backgrounds).
#pragma once

#include "scene/image.h"

namespace adv {

class Canvas : public Image {
 public:
  Canvas(int x, int y, int w, int h, ScriptClass* cls = nullptr);
  ~Canvas() override;

  void Create(int x, int y, int w, int h);
  void FillRGBA(int r, int g, int b, int a);
  void DrawBorder(int t, int r, int g, int b, int a);

  int FillR = 0;
  int FillG = 0;
  int FillB = 0;
};

}  // namespace adv
