/*
 * Draws the software mouse pointer. The constructor hides the system cursor, makes a Background
 * canvas for saved screen pixels, loads the standard arrow and makes it the buttons' default
 * cursor. On each frame, DrawCursor first puts the saved pixels back if a restore was requested.
 * It then follows the mouse, saves the screen under the new spot into Background and draws the
 * picture there. SetImage and LoadFile replace Picture, and FitBackground resizes Background and
 * Under to it.
 */
#include "scene/cursor.h"

#include <algorithm>

#include "platform/input.h"
#include "scene/button.h"
#include "scene/canvas.h"
#include "scene/scene.h"

namespace adv {

Cursor* gCursor = nullptr;

Cursor::Cursor() {
  HideSystemCursor();
  Background = new Canvas(0, 0, 400, 400);
  // The saved pixels are put back as they are, never blended.
  if (Background->View.Surface) SDL_SetAlpha(Background->View.Surface, 0, SDL_ALPHA_OPAQUE);
  // Saved pixels are clipped to the screen so restoring them never draws outside it.
  Background->SetClip(0, 0, gScreenWidth, gScreenHeight);
  StdImage = new Image("configs/stdarrow.png");
  UseStdImage();
  Under.Surface = gScreen;
  SetDefaultCursor(StdImage);
}

Cursor::~Cursor() {
  ClearImage();
  delete Background;
  delete StdImage;
}

void Cursor::SetImage(Image* image) {
  if (!image) return;
  // Only the pixels are taken (with a reference of our own); the source may be hidden,
  // clipped or gone by the next frame.
  auto* copy = new Image(&image->GetView());
  // The copy is taken before ClearImage deletes Picture, so SetImage(Picture) still copies live
  // pixels.
  ClearImage();
  Picture = copy;
  FitBackground();
}

void Cursor::LoadFile(const char* path) {
  ClearImage();
  Picture = new Image(path);
  FitBackground();
}

void Cursor::UseStdImage() {
  SetImage(StdImage);
}

void Cursor::ClearImage() {
  delete Picture;
  Picture = nullptr;
  RequestRedraw();
  RestorePending = 0;
  PresentRect = 0;
}

void Cursor::FitBackground() {
  const int w = Picture ? Picture->GetW() : 0;
  const int h = Picture ? Picture->GetH() : 0;
  SDL_Surface* bg = Background->View.Surface;
  // A pointer larger than the saved-pixels surface would make SaveBackground write past it.
  if (!bg || bg->w < w || bg->h < h) {
    const int x = Background->View.X, y = Background->View.Y;
    // The surface only grows and is at least 1x1; the saved position is put back so the next
    // restore lands where the last save was taken.
    Background->Create(0, 0, std::max(w, 1), std::max(h, 1));
    if (Background->View.Surface) SDL_SetAlpha(Background->View.Surface, 0, SDL_ALPHA_OPAQUE);
    Background->View.X = x;
    Background->View.Y = y;
  }
  // The view is cut to the picture size even when the surface is bigger, so a 32x32 pointer on the
  // larger surface saves and restores only 32x32 pixels.
  Background->View.W = w;
  Background->View.H = h;
  Background->Recalc();
  Under.W = w;
  Under.H = h;
  Under.X = Under.Y = 0;
}

bool Cursor::MoveTo(int x, int y) {
  // Returns false when the position is unchanged; WarpTo then skips the system warp and redraw.
  if (x == Under.SrcX && y == Under.SrcY) return false;
  Under.SrcX = x;
  Under.SrcY = y;
  return true;
}

void Cursor::WarpTo(int x, int y) {
  if (!MoveTo(x, y)) return;
  gMouseX = x;
  gMouseY = y;
  gMouseMoved = true;
  // The position is clamped to the Uint16 range before the cast, so -5 warps to 0 rather than
  // wrapping.
  SDL_WarpMouse(static_cast<Uint16>(std::clamp(x, 0, 65535)),
                static_cast<Uint16>(std::clamp(y, 0, 65535)));
  RequestRedraw();
}

void Cursor::SaveBackground() {
  Under.Surface = gScreen;
  SDL_Surface* bg = Background->View.Surface;
  const int x = Under.SrcX, y = Under.SrcY;
  if (bg && gScreen) {
    // A raw copy of the on-screen part; whatever lies off screen is never drawn back.
    SDL_Rect src{0, 0, 0, 0};
    int sx = x, sy = y, dx = 0, dy = 0, w = Under.W, h = Under.H;
    // Example: x = -10 and a width of 32 give w = 22, dx = 10 and sx = 0, so screen columns 0 to
    // 21 land in Background columns 10 to 31.
    if (sx < 0) {
      w += sx;
      dx -= sx;
      sx = 0;
    }
    if (sy < 0) {
      h += sy;
      dy -= sy;
      sy = 0;
    }
    // The copy is also trimmed at the screen's right and bottom edges and at the Background
    // surface size.
    w = std::min({w, gScreen->w - sx, bg->w - dx});
    h = std::min({h, gScreen->h - sy, bg->h - dy});
    if (w > 0 && h > 0) {
      src.x = static_cast<Sint16>(sx);
      src.y = static_cast<Sint16>(sy);
      src.w = static_cast<Uint16>(w);
      src.h = static_cast<Uint16>(h);
      SDL_Rect dst{static_cast<Sint16>(dx), static_cast<Sint16>(dy), 0, 0};
      SDL_BlitSurface(gScreen, &src, bg, &dst);
    }
  }
  // Background moves to the pointer spot, so the next restore draws the saved pixels back there.
  Background->SetPos(x, y);
}

void Cursor::DrawCursor() {
  if (!Enabled || !Picture) return;
  if (RestorePending) {
    if (Background->IsOnScreen()) {
      Background->Draw();
      UpdateRect(Background->GetVisibleView());
    }
    RestorePending = 0;
  }
  if (gMouseMoved) MoveTo(gMouseX, gMouseY);
  // The redraw flag is saved and put back, so placing the saved pixels and the picture does not
  // leave a scene redraw requested.
  const int redraw = gRedrawRequested;
  SaveBackground();
  Picture->SetPos(Under.SrcX, Under.SrcY);
  Picture->Recalc();
  gRedrawRequested = redraw;
  Picture->Draw();
  // The picture's rectangle is presented once per request, and the request is then cleared.
  if (PresentRect) {
    if (Picture->IsOnScreen()) UpdateRect(Picture->GetVisibleView());
    PresentRect = 0;
  }
}

}  // namespace adv
