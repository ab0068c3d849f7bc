#include "bindings/img.h"

#include "core/log.h"
#include "core/string.h"
#include "scene/scene.h"
#include "script/interpreter.h"
#include "script/stack.h"

namespace adv {

ScriptClass* ImgObject::Methods = nullptr;

namespace {

const MethodRow kImgRows[] = {IMG_METHODS(METHOD_ROWS)};
static_assert(sizeof kImgRows / sizeof kImgRows[0] == kImgMethodCount);
static_assert(kImgUnused26 == 26 && kImgGetRGBA == 28 && kImgPaint == 36);

std::unique_ptr<ScriptClass> ImgTable;

// The image a name argument stands for. A missing name is the lookup's fatal error; a script
// object that is not an image gets one message line and null, so the method does nothing.
Image* PopImage(const char* method) {
  const String name(PopString());
  const char* text = name.CStr() ? name.CStr() : "";
  auto* image = dynamic_cast<Image*>(GetVar(text));
  if (!image) EngineMessage("\nimage %s: %s is not an image", method, text);
  return image;
}

// Puts new pixels under a view without touching its rectangle; the view's old reference on
// its pixels (if it held one) is dropped, so whoever shares them keeps them.
void ReplacePixels(SurfaceView* view, SDL_Surface* pixels) {
  SDL_Surface* old = view->Surface;
  const bool owned = !view->Borrowed;
  view->Surface = pixels;
  view->Borrowed = 0;
  if (old && owned) SDL_FreeSurface(old);
}

// SDL 1.2 hands a converted surface the per-surface alpha value of its source. For a source
// with an alpha channel that value was never used (and is often 0), so a copy without an
// alpha channel would be drawn invisible. Such a copy starts opaque.
void DropStaleAlpha(SDL_Surface* converted, const SDL_Surface* source) {
  if (source->format->Amask != 0 && converted->format->Amask == 0)
    SDL_SetAlpha(converted, converted->flags & SDL_SRCALPHA, SDL_ALPHA_OPAQUE);
}

// Pixels already in the display format without an alpha channel: converting them to the
// display format would change no pixel.
bool IsPlainDisplayFormat(const SDL_Surface* s) {
  const SDL_PixelFormat* f = s->format;
  if (f->Amask != 0) return false;
  const SDL_Surface* screen = SDL_GetVideoSurface();
  if (!screen) return true;
  const SDL_PixelFormat* d = screen->format;
  return f->BitsPerPixel == d->BitsPerPixel && f->Rmask == d->Rmask && f->Gmask == d->Gmask &&
         f->Bmask == d->Bmask;
}

}  // namespace

ImgObject::ImgObject(ScriptClass* methods, const char* name) : Image(methods) {
  if (TheScene) TheScene->AddImage(this);
  SetName(name);
}

ImgObject::~ImgObject() {
  if (TheScene) TheScene->RemoveImage(this);
}

void ImgObject::RegisterMethods() {
  ImgTable = BuildMethodTable("img", kImgRows);
  Methods = ImgTable.get();
}

void ImgObject::FreeMethods() {
  Methods = nullptr;
  ImgTable.reset();
}

void ImgObject::Create(int w, int h, int r, int g, int b, int a) {
  const int px = GetPx(), py = GetPy();
  if (View.Surface) FreeSurface(&View);
  CreateSurface(&View, w, h, 1);
  // SetPx rather than SetPos: an image carrying offsets (taken over by "copy") stays where
  // it was seen instead of drifting by its offset.
  SetPx(px, py);
  Recalc();
  // Components are taken modulo 256, like bytes: 256 gives 0 and -1 gives 255.
  FillRGBA(&View, r & 0xFF, g & 0xFF, b & 0xFF, a & 0xFF);
}

void ImgObject::Transparency(int alpha) {
  SDL_Surface* s = View.Surface;
  // Pixels shared through "copy" that are already plain display format stay shared, so the
  // opacity, which belongs to the surface, fades every image that shows them. Shared pixels
  // that still carry alpha get this image's own converted copy instead; the sharer keeps
  // its per-pixel transparency.
  const bool keep = !s || View.Borrowed || (s->refcount > 1 && IsPlainDisplayFormat(s));
  if (!keep) {
    if (SDL_Surface* plain = ToDisplayFormat(s, false)) {
      DropStaleAlpha(plain, s);
      ReplacePixels(&View, plain);
      Recalc();
    }
  }
  SetAlpha(alpha);
}

void ImgObject::ConvertTo(Image* other) {
  if (!other || !View.Surface || View.Borrowed) return;
  // Shared pixels are reference-counted: this image takes its converted copy and whoever
  // shares the old pixels keeps them unchanged.
  SDL_Surface* converted = Convert(&View, &other->GetView());
  if (!converted) return;
  DropStaleAlpha(converted, View.Surface);
  ReplacePixels(&View, converted);
  Recalc();
}

void ImgObject::EraseBy(Image* other) {
  if (!other) return;
  // Both views are taken by value: with other == this they are the same member.
  const SurfaceView dst = GetPlacedView();
  const SurfaceView src = other->GetPlacedDrawView();
  Erase(dst, src);
}

void ImgObject::CallBuiltin(int index) {
  switch (index) {
    case kImgCreate: {
      const int a = PopInt(), b = PopInt(), g = PopInt(), r = PopInt();
      const int h = PopInt(), w = PopInt();
      Create(w, h, r, g, b, a);
      break;
    }
    case kImgCopy:
      if (Image* src = PopImage("copy")) Copy(src);
      break;
    case kImgLoad: {
      const String path(PopString());
      const char* file = path.CStr() ? path.CStr() : "";
      // A damaged file has had its message from the loader.
      if (Load(file) == ImageLoad::kMissing) EngineMessage("\nimg load: cannot open %s", file);
      if (!GetView().Surface) ScriptWarning("picture %s failed to load", file);
      break;
    }
    case kImgLodX:
      PushInt(GetLodX());
      break;
    case kImgLodY:
      PushInt(GetLodY());
      break;
    case kImgSetPos: {
      const int y = PopInt(), x = PopInt();
      SetPos(x, y);
      break;
    }
    case kImgGetPx:
      PushInt(GetPx());
      break;
    case kImgGetPy:
      PushInt(GetPy());
      break;
    case kImgGetCx:
      PushInt(GetCx());
      break;
    case kImgGetCy:
      PushInt(GetCy());
      break;
    case kImgGetEx:
      PushInt(GetEx());
      break;
    case kImgGetEy:
      PushInt(GetEy());
      break;
    case kImgSetZ:
      SetZ(PopInt());
      break;
    case kImgGetZ:
      PushInt(GetZ());
      break;
    case kImgIsIn: {
      const int opaque = PopInt(), visible = PopInt();
      const int y = PopInt(), x = PopInt();
      PushInt(IsIn(x, y, visible != 0, opaque != 0) ? 1 : 0);
      break;
    }
    case kImgMove: {
      const int dy = PopInt(), dx = PopInt();
      Move(dx, dy);
      break;
    }
    case kImgShow:
      Show();
      break;
    case kImgHide:
      Hide();
      break;
    case kImgTransparency:
      Transparency(PopInt());
      break;
    case kImgSave: {
      const String path(PopString());
      Save(path.CStr() ? path.CStr() : "");
      break;
    }
    case kImgBlit:
      if (Image* src = PopImage("blit")) Blit(src);
      break;
    case kImgClip: {
      const int y2 = PopInt(), x2 = PopInt(), y1 = PopInt(), x1 = PopInt();
      SetClip(x1, y1, x2, y2);
      break;
    }
    case kImgGetH:
      PushInt(GetH());
      break;
    case kImgGetW:
      PushInt(GetW());
      break;
    case kImgIsVisible:
      PushInt(IsVisible());
      break;
    case kImgGetPos:
      PushInt(GetPx());
      PushInt(GetPy());
      break;
    case kImgGetRGBA: {
      const int y = PopInt(), x = PopInt();
      int r = 0, g = 0, b = 0, a = 0;
      GetRGBA(x, y, &r, &g, &b, &a);
      PushInt(r);
      PushInt(g);
      PushInt(b);
      PushInt(a);
      break;
    }
    case kImgGetRGB: {
      const int y = PopInt(), x = PopInt();
      int r = 0, g = 0, b = 0;
      GetRGB(x, y, &r, &g, &b);
      PushInt(r);
      PushInt(g);
      PushInt(b);
      break;
    }
    case kImgClone:
      if (Image* src = PopImage("clone")) Clone(src);
      break;
    case kImgPutRGBA: {
      const int a = PopInt(), b = PopInt(), g = PopInt(), r = PopInt();
      const int y = PopInt(), x = PopInt();
      PutRGBA(x, y, r, g, b, a);
      break;
    }
    case kImgPutRGB: {
      const int b = PopInt(), g = PopInt(), r = PopInt();
      const int y = PopInt(), x = PopInt();
      PutRGB(x, y, r, g, b);
      break;
    }
    case kImgEqual: {
      Image* other = PopImage("equal");
      PushInt(other && Equal(other) ? 1 : 0);
      break;
    }
    case kImgConvert:
      if (Image* other = PopImage("convert")) ConvertTo(other);
      break;
    case kImgErase:
      if (Image* other = PopImage("erase")) EraseBy(other);
      break;
    case kImgPaint: {
      const int mode = PopInt(), a = PopInt(), b = PopInt(), g = PopInt(), r = PopInt();
      Paint(r, g, b, a, mode);
      break;
    }
    default:
      ScriptFatal("image unknown built in method %d", index);
  }
}

void RegisterImgType() {
  RegisterBuiltinClass<ImgObject>("img", kKindImg);
}

}  // namespace adv
