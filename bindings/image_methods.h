// The image methods that "img" and "anima" answer alike: one row and one handler each, entered
// in both types' tables. Each type keeps its own number for them (scripts store the numbers;
// "anima" numbers its image methods differently from "img"), its own doc text and, for "img",
// a second name.
#pragma once

#include "object/method_table.h"
#include "scene/image.h"

namespace adv {

// Row: constant, name, handler, second name on "img", doc on "img", doc on "anima" (arguments
// in push order).
#define IMAGE_METHODS(X)                                                                        \
  X(kImageLodX, "lodx", image_lodx, "", "push the x offset",                                    \
    "push the current frame's x offset (0 while a filter is linked)")                           \
  X(kImageLodY, "lody", image_lody, "", "push the y offset",                                    \
    "push the current frame's y offset (0 while a filter is linked)")                           \
  X(kImageSetPos, "setpos", image_setpos, "", "x, y: place the image",                          \
    "x, y: place the animation")                                                                \
  X(kImageGetPx, "getpx", image_getpx, "getposx", "push the x of the placed image",             \
    "push the x of the shown frame")                                                            \
  X(kImageGetPy, "getpy", image_getpy, "getposy", "push the y of the placed image",             \
    "push the y of the shown frame")                                                            \
  X(kImageGetCx, "getcx", image_getcx, "", "push the x of the centre",                          \
    "push the x of the shown frame's centre")                                                   \
  X(kImageGetCy, "getcy", image_getcy, "", "push the y of the centre",                          \
    "push the y of the shown frame's centre")                                                   \
  X(kImageGetEx, "getex", image_getex, "", "push the x just right of the image",                \
    "push the x just right of the shown frame")                                                 \
  X(kImageGetEy, "getey", image_getey, "", "push the y just below the image",                   \
    "push the y just below the shown frame")                                                    \
  X(kImageSetZ, "setz", image_setz, "", "z: set the depth", "z: set the depth")                 \
  X(kImageGetZ, "getz", image_getz, "", "push the depth", "push the depth")                     \
  X(kImageIsIn, "isin", image_isin, "",                                                         \
    "x, y, mustBeVisible, mustBeOpaque: push 1 when the point hits, else 0",                    \
    "x, y, mustBeVisible, mustBeOpaque: push 1 when the point hits the shown frame, else 0")    \
  X(kImageMove, "move", image_move, "", "dx, dy: move the image", "dx, dy: move the animation") \
  X(kImageShow, "show", image_show, "", "show the image", "show the animation")                 \
  X(kImageHide, "hide", image_hide, "", "hide the image", "hide the animation")                 \
  X(kImageClip, "clip", image_clip, "", "x1, y1, x2, y2: draw only inside these corners",       \
    "x1, y1, x2, y2: draw only inside these corners")                                           \
  X(kImageGetH, "geth", image_geth, "", "push the height", "push the shown frame's height")     \
  X(kImageGetW, "getw", image_getw, "", "push the width", "push the shown frame's width")       \
  X(kImageIsVisible, "isvisible", image_isvisible, "", "push 1 when shown, 0 when hidden",      \
    "push 1 when shown, 0 when hidden")                                                         \
  X(kImageGetRGBA, "getrgba", image_getrgba, "",                                                \
    "x, y: push r, g, b, a of the screen point (zeros outside)",                                \
    "x, y: push r, g, b, a of the shown frame (zeros outside)")                                 \
  X(kImageGetRGB, "getrgb", image_getrgb, "",                                                   \
    "x, y: push r, g, b of the screen point (zeros outside)",                                   \
    "x, y: push r, g, b of the shown frame (zeros outside)")                                    \
  X(kImagePutRGBA, "putrgba", image_putrgba, "",                                                \
    "x, y, r, g, b, a: write the pixel at the screen point",                                    \
    "x, y, r, g, b, a: write the shown frame's pixel")                                          \
  X(kImagePutRGB, "putrgb", image_putrgb, "",                                                   \
    "x, y, r, g, b: write the pixel's colour at the screen point",                              \
    "x, y, r, g, b: write the shown frame's pixel colour")                                      \
  X(kImageEqual, "equal", image_equal, "",                                                      \
    "name: push 1 when both have the same size and pixels, else 0",                             \
    "name: push 1 when that image shows the same size and pixels")                              \
  X(kImagePaint, "paint", image_paint, "",                                                      \
    "r, g, b, a, mode: recolour (0) or tint (1) every non-clear pixel",                         \
    "r, g, b, a, mode: recolour (0) or tint (1) the shown frame's non-clear pixels")

// Declares each shared handler once, taking the common base Image& so a single function can be
// entered in the tables of both "img" and "anima". The `...` swallows the row's second name and
// both doc texts, which a declaration has no use for, and the #undef that follows keeps this
// helper from clashing with later macros of the same name.
#define IMAGE_METHOD_DECLARE(constant, name, handler, ...) void handler(Image& self);
// Expands to 25 declarations, one per row, in row order from image_lodx down to image_paint.
IMAGE_METHODS(IMAGE_METHOD_DECLARE)
#undef IMAGE_METHOD_DECLARE

enum ImageMethod { IMAGE_METHODS(METHOD_ENUM) kImageMethodCount };

// The shared rows, as each type shows them.
struct ImageMethodRow {
  // The row as "img" shows it: the shared name, the img-only second name ("getposx" for getpx,
  // "getposy" for getpy, empty elsewhere) and the img doc text.
  MethodRow OnImg;
  // The row as "anima" shows it: the same name and handler, never a second name, and the anima doc
  // text.
  MethodRow OnAnima;
};
// Rearranges one X row into the MethodRow field order (name, second name, doc, handler), which
// differs from the row order where the handler comes third. Both views wrap the same handler
// through HandlerOf<handler>(), so a fix to one handler reaches both types.
#define IMAGE_METHOD_ROWS(constant, name, handler, imgAlias, imgDoc, animaDoc) \
  {{name, imgAlias, imgDoc, HandlerOf<handler>()}, {name, "", animaDoc, HandlerOf<handler>()}},
// Built from the same IMAGE_METHODS list as the ImageMethod enum and in the same order, so an enum
// value indexes its own row: kImageRows[kImageGetPx].OnImg is {"getpx", "getposx", ...}. Being
// constexpr, it can be copied into the types' constexpr tables at compile time.
inline constexpr ImageMethodRow kImageRows[] = {IMAGE_METHODS(IMAGE_METHOD_ROWS)};
#undef IMAGE_METHOD_ROWS

// In a type's table, the row X(constant, shared) takes shared row `shared` at that number.
#define IMG_IMAGE_ROW(constant, shared) kImageRows[shared].OnImg,
// Like IMG_IMAGE_ROW, but picks the anima view. In both, the `constant` argument is dropped: the
// type's number for a method comes from the row's position in that type's table, not from the
// shared index. In the img table, I(kImgLodX, kImageLodX) comes after create, copy and load, so it
// answers to number 3 while taking shared row 0.
#define ANIMA_IMAGE_ROW(constant, shared) kImageRows[shared].OnAnima,

}  // namespace adv
