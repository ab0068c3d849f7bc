// The script type "img" (ImgObject): a plain still image that a script declares, fills
// (from a file, from another image, or as a new surface of one colour), places, hides, shows,
// hit-tests, paints and saves. It is an Image in the scene's drawing list from birth; apart
// from its method table it adds only four methods that work on the pixels directly
// ("create", "transparency", "convert", "erase"). It raises no script events.
#pragma once

#include <memory>

#include "object/method_table.h"
#include "scene/image.h"

namespace adv {

// The method table: constant, name, second name, what it does (arguments in push order).
// Numbers 26 and 27 are unused; their rows keep the numbering and register no name.
#define IMG_METHODS(X)                                                                             \
  X(kImgCreate, "create", "", "w, h, r, g, b, a: new w x h pixels of one colour, same position")   \
  X(kImgCopy, "copy", "",                                                                          \
    "name: share the other image's pixels, offsets, clip, depth, visibility")                      \
  X(kImgLoad, "load", "", "path: pixels from a picture or the first frame of a .ruq file")         \
  X(kImgLodX, "lodx", "", "push the x offset")                                                     \
  X(kImgLodY, "lody", "", "push the y offset")                                                     \
  X(kImgSetPos, "setpos", "", "x, y: place the image")                                             \
  X(kImgGetPx, "getpx", "getposx", "push the x of the placed image")                               \
  X(kImgGetPy, "getpy", "getposy", "push the y of the placed image")                               \
  X(kImgGetCx, "getcx", "", "push the x of the centre")                                            \
  X(kImgGetCy, "getcy", "", "push the y of the centre")                                            \
  X(kImgGetEx, "getex", "", "push the x just right of the image")                                  \
  X(kImgGetEy, "getey", "", "push the y just below the image")                                     \
  X(kImgSetZ, "setz", "", "z: set the depth")                                                      \
  X(kImgGetZ, "getz", "", "push the depth")                                                        \
  X(kImgIsIn, "isin", "", "x, y, mustBeVisible, mustBeOpaque: push 1 when the point hits, else 0") \
  X(kImgMove, "move", "", "dx, dy: move the image")                                                \
  X(kImgShow, "show", "", "show the image")                                                        \
  X(kImgHide, "hide", "", "hide the image")                                                        \
  X(kImgTransparency, "transparency", "", "alpha: drop per-pixel alpha, draw with opacity alpha")  \
  X(kImgSave, "save", "", "path: write a .ruq or .bmp file by the path's ending")                  \
  X(kImgBlit, "blit", "", "name: draw the other image into this one's pixels")                     \
  X(kImgClip, "clip", "", "x1, y1, x2, y2: draw only inside these corners")                        \
  X(kImgGetH, "geth", "", "push the height")                                                       \
  X(kImgGetW, "getw", "", "push the width")                                                        \
  X(kImgIsVisible, "isvisible", "", "push 1 when shown, 0 when hidden")                            \
  X(kImgGetPos, "getpos", "", "push x, then y (y on top)")                                         \
  X(kImgUnused26, "", "", "unused")                                                                \
  X(kImgUnused27, "", "", "unused")                                                                \
  X(kImgGetRGBA, "getrgba", "", "x, y: push r, g, b, a of the screen point (zeros outside)")       \
  X(kImgGetRGB, "getrgb", "", "x, y: push r, g, b of the screen point (zeros outside)")            \
  X(kImgClone, "clone", "", "name: own deep copy of the other image's pixels and look")            \
  X(kImgPutRGBA, "putrgba", "", "x, y, r, g, b, a: write the pixel at the screen point")           \
  X(kImgPutRGB, "putrgb", "", "x, y, r, g, b: write the pixel's colour at the screen point")       \
  X(kImgEqual, "equal", "", "name: push 1 when both have the same size and pixels, else 0")        \
  X(kImgConvert, "convert", "", "name: take the pixel format and flags of the other image")        \
  X(kImgErase, "erase", "", "name: clear this image's pixels under the other's opaque pixels")     \
  X(kImgPaint, "paint", "", "r, g, b, a, mode: recolour (0) or tint (1) every non-clear pixel")

enum ImgMethod { IMG_METHODS(METHOD_ENUM) kImgMethodCount };

class ImgObject : public Image {
 public:
  ImgObject(ScriptClass* methods, const char* name);
  ~ImgObject() override;

  static void RegisterMethods();
  static void FreeMethods();
  static ScriptClass* Methods;

  void CallBuiltin(int index) override;

  // The four pixel-level methods.
  // New pixels of w x h in the display format with alpha, filled with one colour (each
  // component taken modulo 256); the image keeps its place, clip, depth and visibility.
  void Create(int w, int h, int r, int g, int b, int a);
  // Drops per-pixel alpha (the pixels go to the display format) and sets the opacity.
  void Transparency(int alpha);
  // Takes the pixel format and surface flags of the other image's pixels.
  void ConvertTo(Image* other);
  // Clears this image's pixels where the other image covers them on the screen.
  void EraseBy(Image* other);
};

// Enters "img" among the interpreter's built-in types (done once at start-up).
void RegisterImgType();

}  // namespace adv
