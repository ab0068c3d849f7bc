/*
 * Gives a script button mouse behaviour over up to three weakly held images. SetImages fills a
 * missing hover or pressed image from the one before it, and Reset shows only the normal image.
 * MouseMove swaps between normal and hover and changes the cursor shape. MouseDown shows the
 * pressed image and MouseUp goes back to hover. Each calls its virtual hook and returns true when
 * the button took the event, while a disabled or paused button takes no mouse event. Last records
 * which image a press or release left showing, so a later move can undo a press.
 */
#include "scene/button.h"

#include "core/wrap.h"
#include "scene/cursor.h"
#include "scene/scene.h"

namespace adv {

Image* gDefaultCursorImage = nullptr;

void SetDefaultCursor(Image* image) {
  // The copy is made before the old image is deleted, so passing gDefaultCursorImage itself still
  // copies a live image.
  Image* copy = image ? new Image(image) : nullptr;
  delete gDefaultCursorImage;
  gDefaultCursorImage = copy;
}

void RestoreDefaultCursor() {
  if (!gDefaultCursorImage) return;
  gDefaultCursorImage->Show();
  if (gCursor) gCursor->SetImage(gDefaultCursorImage);
}

Button::Button(ScriptClass* cls) : ScriptObject(cls) {
  SetImages(nullptr, nullptr, nullptr);
  Disable();
  MustBeVisible = MustBeOpaque = 1;
  Shown = true;
}

Button::~Button() {
  if (gScene) gScene->RemoveButton(this);
}

void Button::OnRetire() {
  if (gScene) gScene->RemoveButton(this);
}

void Button::SetImages(Image* normal, Image* hover, Image* pressed) {
  Normal = normal;
  if (normal) {
    SortZ = normal->GetZ();
    SortId = normal->Id;
  }
  Hover = hover ? hover : normal;
  // The fallbacks chain: with only a normal image, hover and pressed both become it, so Pressed ==
  // Hover and presses swap nothing.
  Pressed = pressed ? pressed : Hover.Get();
  Last = nullptr;
  // Reset also clears Disabled, so setting images enables the button; that is why the constructor
  // calls Disable afterwards.
  Reset();
}

void Button::Reset() {
  Disabled = 0;
  if (Image* n = Normal.Get()) {
    if (Image* p = Pressed.Get()) p->Hide();
    if (Image* h = Hover.Get()) h->Hide();
    ShowIfShown(n);
  }
}

void Button::ShowIfShown(Image* image) {
  if (image && Shown) image->Show();
}

void Button::Disable() {
  Disabled = 1;
  if (Hovered) {
    Hovered = false;
    RestoreDefaultCursor();
  }
  if (Normal) {
    if (Image* p = Pressed.Get()) p->Hide();
    Normal->Hide();
    if (Image* h = Hover.Get()) h->Hide();
  }
}

void Button::ShowButton() {
  Shown = true;
  Reset();
}

void Button::HideButton() {
  Shown = false;
  Reset();
}

void Button::SetRect(int x1, int y1, int x2, int y2) {
  // A bare rectangle has no pixels to test, so the visibility and opacity checks are switched off
  // before Area becomes the normal image.
  MustBeVisible = MustBeOpaque = 0;
  Area.SetArea(x1, y1, x2, y2);
  SetImages(&Area, nullptr, nullptr);
}

void Button::SetFlags(int mustBeVisible, int mustBeOpaque) {
  MustBeVisible = mustBeVisible;
  MustBeOpaque = mustBeOpaque;
}

void Button::SetPos(int x, int y) {
  for (Image* image : {Pressed.Get(), Hover.Get(), Normal.Get()})
    if (image) image->SetPos(x, y);
  Area.SetPos(x, y);
}

bool Button::Hit(Image* image, int x, int y) {
  // The cursor offsets shift the tested point with wrapping addition, so huge coordinates wrap
  // instead of overflowing.
  return image && image->IsIn(WrapAdd(x, CursorOffsetX), WrapAdd(y, CursorOffsetY), MustBeVisible,
                              MustBeOpaque);
}

bool Button::MouseMove(int x, int y) {
  if (!Normal || Disabled || Paused) return false;
  if (Hovered) {
    // The button is still hovered but a press left the pressed image showing, so hover is shown
    // again before the leave test.
    if (Last && Last.Get() == Pressed.Get()) {
      if (Image* p = Pressed.Get()) p->Hide();
      ShowIfShown(Hover.Get());
      Last = nullptr;
    }
    // While hovered, leaving is tested against the hover image; entering is tested against Normal
    // below.
    if (Hit(Hover.Get(), x, y)) return true;
    Hovered = false;
    Reset();
    OnMoveOff();
    return false;
  }
  if (Hit(Normal.Get(), x, y)) {
    Hovered = true;
    if (Image* p = Pressed.Get()) p->Hide();
    Normal->Hide();
    ShowIfShown(Hover.Get());
    Last = nullptr;
    if (CursorImage && gCursor) gCursor->SetImage(CursorImage.Get());
    OnMoveOn();
    return true;
  }
  return false;
}

bool Button::MouseDown(int x, int y) {
  if (Disabled || Paused) return false;
  if (Hover && Hit(Hover.Get(), x, y)) {
    // When pressed and hover are one image nothing is swapped and Last keeps its value.
    if (Pressed.Get() != Hover.Get()) {
      Last = Pressed;
      Hover->Hide();
      ShowIfShown(Pressed.Get());
    }
    OnClick();
    return true;
  }
  return false;
}

bool Button::MouseUp(int x, int y) {
  if (Disabled || Paused) return false;
  if (Pressed && Hit(Pressed.Get(), x, y)) {
    // Last = Hover records that the release restored hover, so MouseMove does not undo a press.
    if (Pressed.Get() != Hover.Get()) {
      Last = Hover;
      Pressed->Hide();
      ShowIfShown(Hover.Get());
    }
    OnRel();
    return true;
  }
  return false;
}

}  // namespace adv
