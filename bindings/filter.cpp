#include "bindings/filter.h"

#include <algorithm>
#include <memory>

#include "bindings/object_args.h"
#include "scene/image.h"
#include "scene/scene.h"
#include "script/interpreter.h"
#include "script/stack.h"

namespace adv {

ScriptClass* FilterObject::Methods = nullptr;

namespace {
const MethodRow kFilterRows[] = {FILTER_METHODS(METHOD_ROWS)};
static_assert(sizeof kFilterRows / sizeof kFilterRows[0] == kFilterMethodCount);
static_assert(kFilterLink == 14 && kFilterSetOpacity == 22 && kFilterReverseXY == 35);
std::unique_ptr<ScriptClass> FilterTable;
}  // namespace

FilterObject::FilterObject(ScriptClass* cls, const char* name) : Filter(cls) {
  SetName(name);
}

FilterObject::~FilterObject() = default;

void FilterObject::RegisterMethods() {
  FilterTable = BuildMethodTable("filter", kFilterRows);
  Methods = FilterTable.get();
}

void FilterObject::FreeMethods() {
  Methods = nullptr;
  FilterTable.reset();
}

void FilterObject::CallBuiltin(int index) {
  switch (index) {
    case kFilterGetPx:
      PushInt(GetView().X);
      break;
    case kFilterGetPy:
      PushInt(GetView().Y);
      break;
    case kFilterGetW:
      PushInt(GetView().W);
      break;
    case kFilterGetH:
      PushInt(GetView().H);
      break;
    case kFilterGetEx:
      PushInt(GetEx());
      break;
    case kFilterGetEy:
      PushInt(GetEy());
      break;
    case kFilterGetCx:
      PushInt(GetCx());
      break;
    case kFilterGetCy:
      PushInt(GetCy());
      break;
    case kFilterNormal:
      Normal();
      break;
    case kFilterSetZoom: {
      const double z = PopReal();
      SetZoom(z, z);
      break;
    }
    case kFilterRotate:
      AddAngle(PopReal());
      break;
    case kFilterRotateZoom: {
      const double z = PopReal(), d = PopReal();
      AddAngleZoom(d, z, z);
      break;
    }
    case kFilterSetZoomXY: {
      const double zy = PopReal(), zx = PopReal();
      SetZoom(zx, zy);
      break;
    }
    case kFilterRotateZoomXY: {
      const double zy = PopReal(), zx = PopReal(), d = PopReal();
      AddAngleZoom(d, zx, zy);
      break;
    }
    case kFilterLink:
      if (Image* image = PopImageArg("filter link")) Link(image);
      break;
    case kFilterUnlink:
      Unlink();
      break;
    case kFilterSetSmooth:
      Smooth = PopInt();
      break;
    case kFilterIsIn: {
      const int opaque = PopInt(), visible = PopInt(), y = PopInt(), x = PopInt();
      int hit = 0;
      if (IsLinked()) {
        const SurfaceView out = GetView();
        hit = Target->IsInView(x, y, visible != 0, opaque != 0, out) ? 1 : 0;
      }
      PushInt(hit);
      break;
    }
    case kFilterSetPivotType:
      PivotType = PopInt();
      break;
    case kFilterBlend:
      if (Image* image = PopImageArg("filter blend")) AddBlend(image, kBlendOver);
      break;
    case kFilterRemoveBlend:
      if (Image* image = PopImageArg("filter removeblend")) RemoveBlend(image);
      break;
    case kFilterRemoveAllBlend:
      RemoveAllBlends();
      break;
    case kFilterSetOpacity:
      Opacity = std::clamp(PopInt(), 0, 255);
      RequestRedraw();
      break;
    case kFilterGetOpacity:
      PushInt(Opacity);
      break;
    case kFilterSetRotPoint: {
      const int y = PopInt(), x = PopInt();
      RotPointX = x;
      RotPointY = y;
      PivotType = 2;
      Refresh();
      break;
    }
    case kFilterGetZoomX:
      PushReal(static_cast<float>(ZoomX));
      break;
    case kFilterGetZoomY:
      PushReal(static_cast<float>(ZoomY));
      break;
    case kFilterSetAngle:
    case kFilterSetRotate:
      SetAngle(PopReal());
      break;
    case kFilterGetAngle:
      PushReal(static_cast<float>(Angle));
      break;
    case kFilterSetAngleZoom: {
      const double z = PopReal(), a = PopReal();
      SetAngleZoom(a, z, z);
      break;
    }
    case kFilterSetAngleZoomXY: {
      const double zy = PopReal(), zx = PopReal(), a = PopReal();
      SetAngleZoom(a, zx, zy);
      break;
    }
    case kFilterMask:
      if (Image* image = PopImageArg("filter mask")) AddBlend(image, kBlendMask);
      break;
    case kFilterGetLevel:
      PushInt(Level);
      break;
    case kFilterSetLevel:
      SetLevel(PopInt());
      break;
    case kFilterReverseXY: {
      const int v = PopInt(), h = PopInt();
      ReverseXY(h, v);
      break;
    }
    default:
      ScriptFatal("filter unknown built in method %d", index);
  }
}

void RegisterFilterType() {
  RegisterBuiltinClass<FilterObject>("filter", kKindFilter);
}

}  // namespace adv
