#include "bindings/img.h"

#include "bindings/save_state.h"
#include "core/log.h"
#include "core/save_format.h"
#include "core/string.h"
#include "scene/scene.h"
#include "script/interpreter.h"
#include "script/stack.h"

namespace adv {

ScriptClass* ImgObject::Methods = nullptr;

namespace {

std::unique_ptr<ScriptClass> ImgTable;

// The image a name argument stands for. A missing name is the lookup's fatal error; a script
// object that is not an image gets a warning and null, so the method does nothing.
Image* PopImage(const char* method) {
  const String name(PopString());
  const char* text = name.CStr() ? name.CStr() : "";
  auto* image = dynamic_cast<Image*>(GetVar(text));
  if (!image) Warn("image %s: %s is not an image", method, text);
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

// ---- the methods, in table order ------------------------------------------------------

void img_create(ImgObject& self) {
  self.SetFileName("");
  const int a = PopInt(), b = PopInt(), g = PopInt(), r = PopInt();
  const int h = PopInt(), w = PopInt();
  self.Create(w, h, r, g, b, a);
}

void img_copy(ImgObject& self) {
  if (Image* src = PopImage("copy")) {
    self.Copy(src);
    self.SetFileName(src->GetFileName().CStr());
  }
}

void img_load(ImgObject& self) {
  const String path(PopString());
  const char* file = path.CStr() ? path.CStr() : "";
  const LoadResult result = self.Load(file);
  self.FileOk = self.GetView().Surface != nullptr;
  // A save names the file instead of holding the pixels, until they are drawn on.
  self.SetFileName(self.FileOk ? file : "");
  // A refused file (not a regular file, too large) has had its warning from the reader.
  if (!self.FileOk && result != LoadResult::NotAFile && result != LoadResult::TooLarge)
    Warn("picture %s failed to load", file);
}

void img_transparency(ImgObject& self) {
  self.SetFileName("");
  self.Transparency(PopInt());
}

void img_save(ImgObject& self) {
  const String path(PopString());
  self.FileOk = self.Save(path.CStr() ? path.CStr() : "");
}

void img_blit(ImgObject& self) {
  self.SetFileName("");
  if (Image* src = PopImage("blit")) self.Blit(src);
}

void img_getpos(ImgObject& self) {
  PushInt(self.GetPx());
  PushInt(self.GetPy());
}

void img_clone(ImgObject& self) {
  self.SetFileName("");
  if (Image* src = PopImage("clone")) self.Clone(src);
}

void img_convert(ImgObject& self) {
  self.SetFileName("");
  if (Image* other = PopImage("convert")) self.ConvertTo(other);
}

void img_erase(ImgObject& self) {
  self.SetFileName("");
  if (Image* other = PopImage("erase")) self.EraseBy(other);
}

void img_unknown(int number) {
  ScriptFatal("image unknown built in method %d", number);
}

constexpr MethodRow kImgRows[] = {IMG_METHODS(METHOD_ROWS, IMG_IMAGE_ROW)};
// Scripts store method numbers: every row keeps its place.
static_assert(sizeof kImgRows / sizeof kImgRows[0] == kImgMethodCount);
static_assert(kImgUnused26 == 26 && kImgGetRGBA == 28 && kImgPaint == 36 && kImgFileOk == 37);
constexpr MethodSet kImgMethods = MakeMethodSet(kImgRows, img_unknown);

}  // namespace

ImgObject::ImgObject(ScriptClass* methods, const char* name) : Image(methods) {
  Builtins = &kImgMethods;
  if (gScene) gScene->AddImage(this);
  SetName(name);
}

ImgObject::~ImgObject() {
  if (gScene) gScene->RemoveImage(this);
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
  // SetPlacedPos rather than SetPos: an image carrying offsets (taken over by "copy") stays where
  // it was seen instead of drifting by its offset.
  SetPlacedPos(px, py);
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
    if (SDL_Surface* plain = ToDisplayFormat(s, AlphaChannel::kDrop)) {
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

void RegisterImgType() {
  RegisterBuiltinClass<ImgObject>("img", kKindImg);
}

// ---- saves: the picture's file, or its pixels when it has none, and its place -----------------

void SaveImgValues(ScriptObject& obj, SaveBytesWriter& out) {
  auto& img = static_cast<ImgObject&>(obj);
  out.Str(img.GetFileName().CStr());
  if (img.GetFileName().Length() > 0)
    SaveImagePixels(nullptr, out);
  else
    SaveImagePixels(&img.GetView(), out);
  SaveImagePlace(img, out);
}

bool RestoreImgValues(ScriptObject* obj, SaveBytesReader& in) {
  auto* img = static_cast<ImgObject*>(obj);
  const std::string file = in.Str();
  if (!in.Ok()) return false;
  if (img && !file.empty()) {
    if (file != img->GetFileName().CStr() || !img->GetView().Surface) img->Load(file.c_str());
    img->SetFileName(file.c_str());
  }
  if (!RestoreImagePixels(img && file.empty() ? img : nullptr, in)) return false;
  if (img && file.empty()) img->SetFileName("");
  return RestoreImagePlace(img, in);
}

// The opacity "transparency" gave the whole image (-1: none), kept by the surface.
void SaveImgMore(ScriptObject& obj, SaveBytesWriter& out) {
  SDL_Surface* s = static_cast<ImgObject&>(obj).GetView().Surface;
  const bool set = s && (s->flags & SDL_SRCALPHA) && s->format->Amask == 0;
  out.I32(set ? SurfaceAlpha(s) : -1);
}

bool RestoreImgMore(ScriptObject* obj, SaveBytesReader& in) {
  const int alpha = in.I32();
  if (!in.Ok() || alpha < -1 || alpha > 255) return false;
  if (auto* img = static_cast<ImgObject*>(obj); img && alpha >= 0) img->Transparency(alpha);
  return true;
}

}  // namespace adv
