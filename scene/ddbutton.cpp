/*
 * Handles the mouse for a button built on up to three weakly held Obraz images. Before SetImages,
 * a missing hover image takes the normal one and a missing pressed image takes hover. Reset shows
 * the normal image and enables the button. Moves swap between normal and hover and set the cursor
 * shape, presses show the pressed image and releases show hover again. Each calls a virtual hook
 * and reports whether the button took the event. Last remembers which image a press or release
 * left visible.
 */
#include "scene/ddbutton.h"

#include "scene/cursor.h"
#include "scene/scene.h"

Obraz* DefaultCursorImage = nullptr;

void SetDefaultCursor(Obraz* image) {
  // The new copy exists before the old one is freed, so passing DefaultCursorImage itself is fine.
  Obraz* copy = image ? new Obraz(image) : nullptr;
  delete DefaultCursorImage;
  DefaultCursorImage = copy;
}

void RestoreDefaultCursor() {
  if (!DefaultCursorImage) return;
  DefaultCursorImage->Show();
  if (TheCursor) TheCursor->SetImage(DefaultCursorImage);
}

ddButton::ddButton(asmClass* cls) : asmClassObj(cls) {
  SetImages(nullptr, nullptr, nullptr);
  Disable();
  MustBeVisible = MustBeOpaque = 1;
  Shown = true;
}

ddButton::~ddButton() {
  if (TheScene) TheScene->RemoveButton(this);
}

void ddButton::OnRetire() {
  if (TheScene) TheScene->RemoveButton(this);
}

void ddButton::SetImages(Obraz* normal, Obraz* hover, Obraz* pressed) {
  Normal = normal;
  if (normal) {
    SortZ = normal->GetZ();
    SortId = normal->Id;
  }
  Hover = hover ? hover : normal;
  // With only a normal image given, all three slots hold it, so press and release have nothing to
  // swap.
  Pressed = pressed ? pressed : Hover.Get();
  Last = nullptr;
  // Reset enables the button; the constructor disables it again right after.
  Reset();
}

void ddButton::Reset() {
  Disabled = 0;
  if (Obraz* n = Normal.Get()) {
    if (Obraz* p = Pressed.Get()) p->Hide();
    if (Obraz* h = Hover.Get()) h->Hide();
    ShowIfShown(n);
  }
}

void ddButton::ShowIfShown(Obraz* image) {
  if (image && Shown) image->Show();
}

void ddButton::Disable() {
  Disabled = 1;
  if (Hovered) {
    Hovered = false;
    RestoreDefaultCursor();
  }
  if (Normal) {
    if (Obraz* p = Pressed.Get()) p->Hide();
    Normal->Hide();
    if (Obraz* h = Hover.Get()) h->Hide();
  }
}

void ddButton::ShowButton() {
  Shown = true;
  Reset();
}

void ddButton::HideButton() {
  Shown = false;
  Reset();
}

void ddButton::SetRect(int x1, int y1, int x2, int y2) {
  // A rectangle has no pixels, so hit tests must not require visible or opaque ones.
  MustBeVisible = MustBeOpaque = 0;
  Area.SetArea(x1, y1, x2, y2);
  SetImages(&Area, nullptr, nullptr);
}

void ddButton::SetFlags(int mustBeVisible, int mustBeOpaque) {
  MustBeVisible = mustBeVisible;
  MustBeOpaque = mustBeOpaque;
}

bool ddButton::Hit(Obraz* image, int x, int y) {
  return image && image->IsIn(x + CursorOffsetX, y + CursorOffsetY, MustBeVisible, MustBeOpaque);
}

bool ddButton::MouseMove(int x, int y) {
  if (!Normal || Disabled || Paused) return false;
  if (Hovered) {
    // A press left the pressed image up while hovered, so hover is shown again first.
    if (Last && Last.Get() == Pressed.Get()) {
      if (Obraz* p = Pressed.Get()) p->Hide();
      ShowIfShown(Hover.Get());
      Last = nullptr;
    }
    // While hovered, leaving is judged against the hover image, and entering against Normal.
    if (Hit(Hover.Get(), x, y)) return true;
    Hovered = false;
    Reset();
    OnMoveOff();
    return false;
  }
  if (Hit(Normal.Get(), x, y)) {
    Hovered = true;
    if (Obraz* p = Pressed.Get()) p->Hide();
    Normal->Hide();
    ShowIfShown(Hover.Get());
    Last = nullptr;
    // The cursor changes only if a cursor image was set and still exists; leaving restores the
    // default through Disable or RestoreDefaultCursor.
    if (CursorImage && TheCursor) TheCursor->SetImage(CursorImage.Get());
    OnMoveOn();
    return true;
  }
  return false;
}

bool ddButton::MouseDown(int x, int y) {
  if (Disabled || Paused) return false;
  if (Hover && Hit(Hover.Get(), x, y)) {
    // When pressed and hover are the same image nothing changes and Last is left as is.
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

bool ddButton::MouseUp(int x, int y) {
  if (Disabled || Paused) return false;
  if (Pressed && Hit(Pressed.Get(), x, y)) {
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
