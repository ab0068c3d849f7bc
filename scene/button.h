// Button: mouse behaviour for up to three existing images (normal, hover, pressed). The
// scene keeps the list of buttons and offers them every move, press and release.
//
// The images are weak: a button whose images are deleted ignores the mouse (a missing hover or
// pressed image is skipped). The script class "button" is bindings/button.cpp.
#pragma once

#include <memory>

#include "object/script_object.h"
#include "scene/image.h"

namespace adv {

class Button : public ScriptObject {
 public:
  explicit Button(ScriptClass* cls = nullptr);
  ~Button() override;
  void OnRetire() override;

  virtual void OnMoveOn() {}
  virtual void OnMoveOff() {}
  virtual void OnClick() {}
  virtual void OnRel() {}

  void SetImages(Image* normal, Image* hover, Image* pressed);
  void Reset();
  void ShowIfShown(Image* image);
  void Disable();
  void ShowButton();
  void HideButton();
  void SetRect(int x1, int y1, int x2, int y2);
  void SetFlags(int mustBeVisible, int mustBeOpaque);
  // Places the pressed, hover and normal images and the rectangle, skipping missing ones.
  void SetPos(int x, int y);
  void SetCursorImage(Image* image) { CursorImage = image; }
  void Pause() { Paused = true; }
  void Resume() { Paused = false; }
  int IsDisabled() const { return Disabled; }
  int IsPaused() const { return Paused; }

  bool MouseMove(int x, int y);
  bool MouseDown(int x, int y);
  bool MouseUp(int x, int y);

  int CursorOffsetX = 0;
  int CursorOffsetY = 0;
  bool Shown = true;
  bool Paused = false;
  int SortZ = 0;
  int SortId = 0;
  int MustBeVisible = 1;
  int MustBeOpaque = 1;
  bool Hovered = false;
  int Disabled = 1;
  Weak<Image> Normal;
  Weak<Image> Hover;
  Weak<Image> Pressed;
  Weak<Image> Last;
  Weak<Image> CursorImage;
  Image Area;

 private:
  bool Hit(Image* image, int x, int y);
};

// The cursor shape buttons go back to when the mouse leaves them: an owned copy sharing the
// pixels of the image given.
extern Image* gDefaultCursorImage;
void SetDefaultCursor(Image* image);
void RestoreDefaultCursor();

}  // namespace adv
