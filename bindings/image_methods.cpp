/*
 * Script handlers for the methods of scene images, taking an Image so one handler serves every
 * kind of image. Each pops its arguments in reverse push order, calls the Image, and pushes any
 * result. Handlers that draw pixels clear the file name afterwards, so a save keeps the drawn
 * pixels instead of reloading the file.
 */
#include "bindings/image_methods.h"

#include "core/log.h"
#include "core/string.h"
#include "scene/animation.h"
#include "script/interpreter.h"
#include "script/stack.h"

namespace adv {

void image_lodx(Image& self) {
  PushInt(self.GetOffsetX());
}

void image_lody(Image& self) {
  PushInt(self.GetOffsetY());
}

void image_setpos(Image& self) {
  // y pops first because it was pushed last.
  const int y = PopInt(), x = PopInt();
  self.SetPos(x, y);
}

void image_getpx(Image& self) {
  PushInt(self.GetPx());
}

void image_getpy(Image& self) {
  PushInt(self.GetPy());
}

void image_getcx(Image& self) {
  PushInt(self.GetCx());
}

void image_getcy(Image& self) {
  PushInt(self.GetCy());
}

void image_getex(Image& self) {
  PushInt(self.GetEx());
}

void image_getey(Image& self) {
  PushInt(self.GetEy());
}

void image_setz(Image& self) {
  self.SetZ(PopInt());
}

void image_getz(Image& self) {
  PushInt(self.GetZ());
}

void image_isin(Image& self) {
  const int opaque = PopInt(), visible = PopInt();
  // Popped in reverse of the push order x, y, mustBeVisible, mustBeOpaque.
  const int y = PopInt(), x = PopInt();
  PushInt(self.IsIn(x, y, visible != 0, opaque != 0) ? 1 : 0);
}

void image_move(Image& self) {
  const int dy = PopInt(), dx = PopInt();
  self.Move(dx, dy);
}

void image_show(Image& self) {
  self.Show();
}

void image_hide(Image& self) {
  self.Hide();
}

void image_clip(Image& self) {
  // Pushed as x1, y1, x2, y2, so they pop from y2 back to x1.
  const int y2 = PopInt(), x2 = PopInt(), y1 = PopInt(), x1 = PopInt();
  self.SetClip(x1, y1, x2, y2);
}

void image_geth(Image& self) {
  PushInt(self.GetH());
}

void image_getw(Image& self) {
  PushInt(self.GetW());
}

void image_isvisible(Image& self) {
  PushInt(self.IsVisible());
}

void image_getrgba(Image& self) {
  const int y = PopInt(), x = PopInt();
  // Zero-initialised, so any component GetRGBA leaves unset is pushed as 0. Results are pushed r,
  // g, b, a.
  int r = 0, g = 0, b = 0, a = 0;
  self.GetRGBA(x, y, &r, &g, &b, &a);
  PushInt(r);
  PushInt(g);
  PushInt(b);
  PushInt(a);
}

void image_getrgb(Image& self) {
  const int y = PopInt(), x = PopInt();
  int r = 0, g = 0, b = 0;
  self.GetRGB(x, y, &r, &g, &b);
  PushInt(r);
  PushInt(g);
  PushInt(b);
}

void image_putrgba(Image& self) {
  // Pushed as x, y, r, g, b, a; popped from alpha back to x.
  const int a = PopInt(), b = PopInt(), g = PopInt(), r = PopInt();
  const int y = PopInt(), x = PopInt();
  self.PutRGBA(x, y, r, g, b, a);
  self.SetFileName("");  // drawn on: a save keeps its pixels
}

void image_putrgb(Image& self) {
  const int b = PopInt(), g = PopInt(), r = PopInt();
  const int y = PopInt(), x = PopInt();
  self.PutRGB(x, y, r, g, b);
  self.SetFileName("");
}

// A name that is not an image gets a warning and compares unequal.
void image_equal(Image& self) {
  const String name(PopString());
  const char* text = name.CStr() ? name.CStr() : "";
  // The other image is found by variable name, and any non-Image object yields null.
  auto* other = dynamic_cast<Image*>(GetVar(text));
  if (!other) {
    // The warning names the caller's kind by its dynamic type, so an Animation reports itself as
    // "animation".
    const char* word = dynamic_cast<Animation*>(&self) ? "animation" : "image";
    Warn("%s equal: %s is not an image", word, text);
  }
  PushInt(other && self.Equal(other) ? 1 : 0);
}

void image_paint(Image& self) {
  // Pushed as r, g, b, a, mode; the mode pops first and is handed to Paint unchecked.
  const int mode = PopInt(), a = PopInt(), b = PopInt(), g = PopInt(), r = PopInt();
  self.Paint(r, g, b, a, mode);
  self.SetFileName("");
}

}  // namespace adv
