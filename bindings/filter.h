// The script type "filter" (FilterObject): a filter published to scripts. It is not an image
// and not in the scene; the image it is linked to draws through it. It raises no events.
#pragma once

#include "object/method_table.h"
#include "scene/filter.h"

namespace adv {

// The method table: constant, name, alias, what it does (arguments in push order).
#define FILTER_METHODS(X)                                                                        \
  X(kFilterGetPx, "getpx", "", filter_getpx, "push the x of the output")                         \
  X(kFilterGetPy, "getpy", "", filter_getpy, "push the y of the output")                         \
  X(kFilterGetW, "getw", "", filter_getw, "push the width of the output")                        \
  X(kFilterGetH, "geth", "", filter_geth, "push the height of the output")                       \
  X(kFilterGetEx, "getex", "", filter_getex, "push the x just right of the output")              \
  X(kFilterGetEy, "getey", "", filter_getey, "push the y just below the output")                 \
  X(kFilterGetCx, "getcx", "", filter_getcx, "push the x of the output's centre")                \
  X(kFilterGetCy, "getcy", "", filter_getcy, "push the y of the output's centre")                \
  X(kFilterNormal, "normal", "", filter_normal,                                                  \
    "angle 0, zoom 1, smoothing on (applied at the next change)")                                \
  X(kFilterSetZoom, "setzoom", "", filter_setzoom, "real z: zoom both ways by z")                \
  X(kFilterRotate, "rotate", "", filter_rotate,                                                  \
    "real d: turn d degrees further (counter-clockwise)")                                        \
  X(kFilterRotateZoom, "rotatezoom", "", filter_rotatezoom,                                      \
    "real d, real z: turn d degrees further, zoom by z")                                         \
  X(kFilterSetZoomXY, "setzoomxy", "", filter_setzoomxy,                                         \
    "real zx, real zy: zoom across by zx, down by zy")                                           \
  X(kFilterRotateZoomXY, "rotatezoomxy", "", filter_rotatezoomxy,                                \
    "real d, real zx, real zy: turn further and zoom")                                           \
  X(kFilterLink, "link", "", filter_link,                                                        \
    "name: draw that image through the filter (the previous one is let go)")                     \
  X(kFilterUnlink, "unlink", "", filter_unlink, "let the image go; angle 0, zoom 1")             \
  X(kFilterSetSmooth, "setsmooth", "", filter_setsmooth, "flag: smoothing from the next change") \
  X(kFilterIsIn, "isin", "", filter_isin,                                                        \
    "x, y, mustBeVisible, mustBeOpaque: push 1 when the point hits the output (0 unlinked)")     \
  X(kFilterSetPivotType, "setpivottype", "", filter_setpivottype,                                \
    "type: 0 centred on the image, 1 offset scaled, 2 turned about the image's position")        \
  X(kFilterBlend, "blend", "", filter_blend, "name: compose that image over the output")         \
  X(kFilterRemoveBlend, "removeblend", "", filter_removeblend,                                   \
    "name: stop composing or masking by that image")                                             \
  X(kFilterRemoveAllBlend, "removeallblend", "", filter_removeallblend,                          \
    "stop every blend and mask")                                                                 \
  X(kFilterSetOpacity, "setopacity", "", filter_setopacity,                                      \
    "alpha: draw the output with this opacity (255 opaque)")                                     \
  X(kFilterGetOpacity, "getopacity", "", filter_getopacity, "push the opacity")                  \
  X(kFilterSetRotPoint, "setrotpoint", "", filter_setrotpoint,                                   \
    "x, y: record the point; pivot type 2")                                                      \
  X(kFilterGetZoomX, "getzoomx", "", filter_getzoomx, "push the zoom across (real)")             \
  X(kFilterGetZoomY, "getzoomy", "", filter_getzoomy, "push the zoom down (real)")               \
  X(kFilterSetAngle, "setangle", "", filter_setangle, "real a: turn to a degrees")               \
  X(kFilterGetAngle, "getangle", "", filter_getangle, "push the angle in degrees (real)")        \
  X(kFilterSetAngleZoom, "setanglezoom", "", filter_setanglezoom,                                \
    "real a, real z: turn to a degrees, zoom by z")                                              \
  X(kFilterSetAngleZoomXY, "setanglezoomxy", "", filter_setanglezoomxy,                          \
    "real a, real zx, real zy: turn to a, zoom")                                                 \
  X(kFilterMask, "mask", "", filter_mask,                                                        \
    "name: show the output only under that image's opaque pixels")                               \
  X(kFilterSetRotate, "setrotate", "", filter_setangle, "real a: the same as setangle")          \
  X(kFilterGetLevel, "getlevel", "", filter_getlevel, "push the last threshold level")           \
  X(kFilterSetLevel, "setlevel", "", filter_setlevel,                                            \
    "level: show a black-and-white copy until the next change")                                  \
  X(kFilterReverseXY, "reversexy", "", filter_reversexy,                                         \
    "h, v: show a copy mirrored across / down until the next change")

// Built from the same X-macro as the rows, so each constant is its row index: kFilterGetPx 0,
// kFilterLink 14, kFilterSetOpacity 22, kFilterReverseXY 35, and kFilterMethodCount 36. "setangle"
// (27) and "setrotate" (32) both map to filter_setangle, so the two numbers behave identically.
// New entries go at the end, or stored method numbers shift.
enum FilterMethod { FILTER_METHODS(METHOD_ENUM) kFilterMethodCount };

// Adds the script registration to the scene Filter; the handlers in filter.cpp reach everything
// else through the Filter base's members.
class FilterObject : public Filter {
 public:
  // cls is handed to the Filter base, and name becomes the object's script name through SetName.
  FilterObject(ScriptClass* cls, const char* name);
  ~FilterObject() override;

  // RegisterMethods builds the "filter" method table and sets Methods. FreeMethods clears Methods
  // and then releases the table.
  static void RegisterMethods();
  static void FreeMethods();
  static ScriptClass* Methods;
};

// Enters "filter" among the interpreter's built-in types (done once at start-up).
void RegisterFilterType();

}  // namespace adv
