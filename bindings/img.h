// The script type "img" (ImgObject): a plain still image that a script declares, fills
// (from a file, from another image, or as a new surface of one colour), places, hides, shows,
// hit-tests, paints and saves. It is an Image in the scene's drawing list from birth; apart
// from its method table it adds only four methods that work on the pixels directly
// ("create", "transparency", "convert", "erase"). It raises no script events.
#pragma once

#include <memory>

#include "bindings/image_methods.h"
#include "object/method_table.h"
#include "scene/image.h"
#include "script/variables.h"

namespace adv {

// The method table: constant, name, second name, handler, what it does (arguments in push
// order); I(constant, shared) rows take a shared image method (bindings/image_methods.h).
// Numbers 26 and 27 are unused; their rows keep the numbering and register no name.
#define IMG_METHODS(X, I)                                                                          \
  X(kImgCreate, "create", "", img_create,                                                          \
    "w, h, r, g, b, a: new w x h pixels of one colour, same position")                             \
  X(kImgCopy, "copy", "", img_copy,                                                                \
    "name: share the other image's pixels, offsets, clip, depth, visibility")                      \
  X(kImgLoad, "load", "", img_load,                                                                \
    "path: pixels from a picture or the first frame of a .ruq file; fileok tells whether it "      \
    "loaded")                                                                                      \
  I(kImgLodX, kImageLodX)                                                                          \
  I(kImgLodY, kImageLodY)                                                                          \
  I(kImgSetPos, kImageSetPos)                                                                      \
  I(kImgGetPx, kImageGetPx)                                                                        \
  I(kImgGetPy, kImageGetPy)                                                                        \
  I(kImgGetCx, kImageGetCx)                                                                        \
  I(kImgGetCy, kImageGetCy)                                                                        \
  I(kImgGetEx, kImageGetEx)                                                                        \
  I(kImgGetEy, kImageGetEy)                                                                        \
  I(kImgSetZ, kImageSetZ)                                                                          \
  I(kImgGetZ, kImageGetZ)                                                                          \
  I(kImgIsIn, kImageIsIn)                                                                          \
  I(kImgMove, kImageMove)                                                                          \
  I(kImgShow, kImageShow)                                                                          \
  I(kImgHide, kImageHide)                                                                          \
  X(kImgTransparency, "transparency", "", img_transparency,                                        \
    "alpha: drop per-pixel alpha, draw with opacity alpha")                                        \
  X(kImgSave, "save", "", img_save,                                                                \
    "path: write a .ruq or .bmp file by the path's ending; fileok tells whether it was written")   \
  X(kImgBlit, "blit", "", img_blit, "name: draw the other image into this one's pixels")           \
  I(kImgClip, kImageClip)                                                                          \
  I(kImgGetH, kImageGetH)                                                                          \
  I(kImgGetW, kImageGetW)                                                                          \
  I(kImgIsVisible, kImageIsVisible)                                                                \
  X(kImgGetPos, "getpos", "", img_getpos, "push x, then y (y on top)")                             \
  X(kImgUnused26, "", "", nullptr, "unused")                                                       \
  X(kImgUnused27, "", "", nullptr, "unused")                                                       \
  I(kImgGetRGBA, kImageGetRGBA)                                                                    \
  I(kImgGetRGB, kImageGetRGB)                                                                      \
  X(kImgClone, "clone", "", img_clone, "name: own deep copy of the other image's pixels and look") \
  I(kImgPutRGBA, kImagePutRGBA)                                                                    \
  I(kImgPutRGB, kImagePutRGB)                                                                      \
  I(kImgEqual, kImageEqual)                                                                        \
  X(kImgConvert, "convert", "", img_convert,                                                       \
    "name: take the pixel format and flags of the other image")                                    \
  X(kImgErase, "erase", "", img_erase,                                                             \
    "name: clear this image's pixels under the other's opaque pixels")                             \
  I(kImgPaint, kImagePaint)                                                                        \
  X(kImgFileOk, "fileok", "", object_fileok,                                                       \
    "push 1 when the last load or save worked, else 0 (0 before any)")

enum ImgMethod { IMG_METHODS(METHOD_ENUM, METHOD_ENUM) kImgMethodCount };

class ImgObject : public Image {
 public:
  ImgObject(ScriptClass* methods, const char* name);
  ~ImgObject() override;

  static void RegisterMethods();
  static void FreeMethods();
  static ScriptClass* Methods;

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
