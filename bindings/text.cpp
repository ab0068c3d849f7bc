/*
 * Publishes the text type to scripts. Each handler pops its arguments off the script stack, last
 * pushed first, and calls the underlying Text. The methods that open the text to typing also make
 * it the game's text input. The row order fixes the method numbers that scripts store. The two
 * Save/Restore pairs at the end write and read the text's save chunks; each Restore reads all its
 * bytes before applying anything, and given null it only checks them.
 */
#include "bindings/text.h"

#include <memory>

#include "bindings/object_args.h"
#include "bindings/save_state.h"
#include "core/log.h"
#include "core/save_format.h"
#include "loop/game.h"
#include "scene/canvas.h"
#include "scene/font.h"
#include "scene/scene.h"
#include "script/interpreter.h"
#include "script/stack.h"

namespace adv {

ScriptClass* TextObject::Methods = nullptr;

namespace {

std::unique_ptr<ScriptClass> TextTable;

// ---- the methods, in table order ------------------------------------------------------

void text_set(TextObject& self) {
  self.SetText(PopTextArg().CStr());
}

void text_isin(TextObject& self) {
  // A script pushes x, y, visible, opaque, so opaque comes off first; any nonzero flag counts as
  // true.
  const int opaque = PopInt(), visible = PopInt(), y = PopInt(), x = PopInt();
  PushInt(self.IsIn(x, y, visible != 0, opaque != 0) ? 1 : 0);
}

// Opening the text to input also hands it the game's text input (TakeFocus); lock below does not
// move it, while unlock does.
void text_letall(TextObject& self) {
  self.LetAll();
  self.TakeFocus();
}

void text_letalf(TextObject& self) {
  self.AcceptLetters();
  self.TakeFocus();
}

void text_letcyph(TextObject& self) {
  self.AcceptDigits();
  self.TakeFocus();
}

void text_lock(TextObject& self) {
  self.Lock();
}

void text_unlock(TextObject& self) {
  self.Unlock();
  self.TakeFocus();
}

void text_unlocked(TextObject& self) {
  PushInt(self.IsUnlocked() ? 1 : 0);
}

void text_setz(TextObject& self) {
  self.SetZ(PopInt());
}

void text_getz(TextObject& self) {
  PushInt(self.GetZ());
}

void text_setpos(TextObject& self) {
  const int y = PopInt(), x = PopInt();
  self.SetPos(x, y);
}

void text_getpx(TextObject& self) {
  PushInt(self.GetPx());
}

void text_getpy(TextObject& self) {
  PushInt(self.GetPy());
}

void text_setbkg(TextObject& self) {
  // The script pushes x, y, w, h, r, g, b, a, so alpha is popped first and x last.
  const int a = PopInt(), b = PopInt(), g = PopInt(), r = PopInt();
  const int h = PopInt(), w = PopInt(), y = PopInt(), x = PopInt();
  self.MakeBackground(x, y, w, h, r, g, b, a);
}

void text_copybkg(TextObject& self) {
  // The image is the last argument pushed, after x and y. An image without a surface leaves the
  // background as it is and warns; a null image adds no warning here.
  Image* image = PopImageArg("text copybkg");
  const int y = PopInt(), x = PopInt();
  if (image && image->GetView().Surface)
    self.SetBackgroundView(x, y, image->GetView());
  else if (image)
    Warn("text copybkg: %s has no pixels", image->Name.CStr());
}

void text_getcx(TextObject& self) {
  PushInt(self.GetCx());
}

void text_getcy(TextObject& self) {
  PushInt(self.GetCy());
}

void text_getex(TextObject& self) {
  PushInt(self.GetEx());
}

void text_getey(TextObject& self) {
  PushInt(self.GetEy());
}

void text_setborders(TextObject& self) {
  const int a = PopInt(), b = PopInt(), g = PopInt(), r = PopInt(), width = PopInt();
  self.DrawBorders(width, r, g, b, a);
}

void text_show(TextObject& self) {
  self.Show();
}

void text_hide(TextObject& self) {
  self.Hide();
}

void text_pause(TextObject& self) {
  self.Pause();
}

void text_resume(TextObject& self) {
  self.Resume();
}

void text_createtxt(TextObject& self) {
  const int b = PopInt(), g = PopInt(), r = PopInt();
  // The colour is kept on the object so create and getcolor can re-render it and report it later.
  self.ColourR = r;
  self.ColourG = g;
  self.ColourB = b;
  self.Render(r, g, b);
}

void text_get(TextObject& self) {
  PushString(self.GetText());
}

void text_setfont(TextObject& self) {
  // The name is looked up among script variables; anything that is not a Font leaves the current
  // font in place.
  const String name = PopTextArg();
  if (auto* font = dynamic_cast<Font*>(GetVar(name.CStr())))
    self.SetFont(font);
  else
    Warn("text setfont: %s is not a font", name.CStr());
}

void text_getw(TextObject& self) {
  PushInt(self.GetW());
}

void text_geth(TextObject& self) {
  PushInt(self.GetH());
}

void text_load(TextObject& self) {
  const String path = PopTextArg();
  self.Load(path.CStr());
  self.Recentre();
}

void text_loadtxt(TextObject& self) {
  const int b = PopInt(), g = PopInt(), r = PopInt();
  const String path = PopTextArg();
  self.LoadText(path.CStr(), r, g, b);
}

void text_buildbkg(TextObject& self) {
  const int c4 = PopInt(), c3 = PopInt(), c2 = PopInt(), c1 = PopInt();
  // The rectangle sits at the text's place and is sized to the current content in the current
  // font. The four values reach MakeBackground in pop order, so pushing 1, 2, 3, 4 passes 4, 3, 2,
  // 1.
  const Font* font = self.CurrentFont();
  self.MakeBackground(self.GetPx(), self.GetPy(), font->TextWidth(self.GetText()),
                      font->TextHeight(self.GetText()), c4, c3, c2, c1);
}

void text_move(TextObject& self) {
  const int dy = PopInt(), dx = PopInt();
  self.Move(dx, dy);
}

void text_isvisible(TextObject& self) {
  PushInt(self.IsVisible());
}

void text_create(TextObject& self) {
  // Re-renders in the colour last given to createtxt, or the default font's colour set at
  // construction.
  self.Render(self.ColourR, self.ColourG, self.ColourB);
}

void text_getcolor(TextObject& self) {
  PushInt(self.ColourR);
  PushInt(self.ColourG);
  PushInt(self.ColourB);
}

void text_clip(TextObject& self) {
  const int y2 = PopInt(), x2 = PopInt(), y1 = PopInt(), x1 = PopInt();
  self.SetClip(x1, y1, x2, y2);
}

void text_setwrap(TextObject& self) {
  const int width = PopInt();
  // A negative width only adds a warning; SetWrap still receives the value as given.
  if (width < 0) Warn("text setwrap: a width of %d is taken as 0 (no wrapping)", width);
  self.SetWrap(width);
}

void text_clear(TextObject& self) {
  self.Clear();
}

void text_unknown(int number) {
  ScriptFatal("text unknown built in method %d", number);
}

constexpr MethodRow kTextRows[] = {TEXT_METHODS(METHOD_ROWS)};
// Scripts store method numbers: every row keeps its place.
static_assert(sizeof kTextRows / sizeof kTextRows[0] == kTextMethodCount);
// Chosen rows are pinned to fixed numbers, so a row inserted or removed before them stops the
// build.
static_assert(kTextSetBkg == 13 && kTextCreateTxt == 24 && kTextClip == 36);
static_assert(kTextSetWrap == 37 && kTextClear == 38);
constexpr MethodSet kTextMethods = MakeMethodSet(kTextRows, text_unknown);

}  // namespace

// A new text starts in the default font's colour, joins the scene's images, then gets its name and
// empty content.
TextObject::TextObject(ScriptClass* cls, const char* name)
    : Text(nullptr, cls),
      ColourR(gDefaultFont.Colour.r),
      ColourG(gDefaultFont.Colour.g),
      ColourB(gDefaultFont.Colour.b) {
  Builtins = &kTextMethods;
  if (gScene) gScene->AddImage(this);
  SetName(name);
  SetText("");
}

TextObject::~TextObject() {
  if (gScene) gScene->RemoveImage(this);
}

void TextObject::RegisterMethods() {
  TextTable = BuildMethodTable("text", kTextRows);
  Methods = TextTable.get();
}

void TextObject::FreeMethods() {
  Methods = nullptr;
  TextTable.reset();
}

// Does nothing when no interpreter runs or its game is not a Game.
void TextObject::TakeFocus() {
  if (!gInterpreter) return;
  if (auto* game = dynamic_cast<Game*>(gInterpreter->Game)) game->SetTextInput(this);
}

void RegisterTextType() {
  RegisterBuiltinClass<TextObject>("text", kKindText);
}

// ---- saves: the contents, the place, the colour and whether it is rendered -------------------

void SaveTextValues(ScriptObject& obj, SaveBytesWriter& out) {
  // The write order is the chunk format, and RestoreTextValues reads it back field for field:
  // content, raw x, raw y, z, visible, r, g, b, wrap, then one byte for rendered.
  auto& t = static_cast<TextObject&>(obj);
  out.Str(t.Content.CStr());
  out.I32(t.GetRawX());
  out.I32(t.GetRawY());
  out.I32(t.GetZ());
  out.I32(t.Visible);
  out.I32(t.ColourR);
  out.I32(t.ColourG);
  out.I32(t.ColourB);
  out.I32(t.GetWrap());
  out.U8(t.HasRendering() ? 1 : 0);
}

bool RestoreTextValues(ScriptObject* obj, SaveBytesReader& in) {
  const std::string content = in.Str();
  const int x = in.I32(), y = in.I32(), z = in.I32(), visible = in.I32();
  const int r = in.I32(), g = in.I32(), b = in.I32(), wrap = in.I32();
  const uint8_t rendered = in.U8();
  // A short or malformed read fails here, before the object is touched, so the check pass and the
  // apply pass reject the same data.
  if (!in.Ok()) return false;
  if (auto* t = static_cast<TextObject*>(obj)) {
    // The wrap is restored before SetText, so the content is set under the saved width.
    t->SetWrap(wrap);
    t->SetText(content.c_str());
    t->SetPos(x, y);
    // SetZ is skipped when the depth already matches.
    if (t->GetZ() != z) t->SetZ(z);
    if (visible)
      t->Show();
    else
      t->Hide();
    t->ColourR = r;
    t->ColourG = g;
    t->ColourB = b;
    // A text saved with a rendering is redrawn in the saved colour; one saved without loses any
    // rendering it has now.
    if (rendered)
      t->Render(r, g, b);
    else
      t->FreeRendered();
  }
  return true;
}

// The font (by the path of its script object; none: the default font) and the background's
// pixels and place.
void SaveTextMore(ScriptObject& obj, SaveBytesWriter& out) {
  auto& t = static_cast<TextObject&>(obj);
  Font* font = t.TextFont.Get();
  // The default font, or no font at all, is written as an empty path, which RestoreTextMore turns
  // back into SetFont(null).
  out.Str(font && font != &gDefaultFont ? SavePathOf(font) : std::string());
  const SurfaceView& view = t.GetView();
  out.I32(view.X);
  out.I32(view.Y);
  SaveImagePixels(&view, out);
}

bool RestoreTextMore(ScriptObject* obj, SaveBytesReader& in) {
  const std::string font = in.Str();
  const int x = in.I32(), y = in.I32();
  if (!in.Ok()) return false;
  auto* t = static_cast<TextObject*>(obj);
  // Width and height are read from a copy of the reader, so RestoreImagePixels still finds them at
  // the start of its data.
  SaveBytesReader peek = in;
  const int w = peek.I32(), h = peek.I32();
  // In the check pass (null text) or when the saved size is empty, the pixels are still read
  // through, so they are checked and the reader stays in step.
  if (!t || w <= 0 || h <= 0) {
    // Nothing saved: the text keeps whatever background it has.
    if (!RestoreImagePixels(nullptr, in)) return false;
  } else {
    // The 1x1 canvas only receives the saved pixels; the text owns it before its background is
    // pointed at it.
    auto background = std::make_unique<Canvas>(0, 0, 1, 1);
    if (!RestoreImagePixels(background.get(), in)) return false;
    t->Background = std::move(background);
    t->SetBackground(x, y, t->Background.get());
  }
  if (!t) return true;
  // An empty path gives the default font (null). A path whose object is gone or is not a Font
  // warns and also passes null.
  auto* f = dynamic_cast<Font*>(font.empty() ? nullptr : ObjectAtSavePath(font));
  if (!font.empty() && !f)
    Warn("text %s: its font %s is no longer in the game", t->Name.CStr(), font.c_str());
  t->SetFont(f);
  return true;
}

}  // namespace adv
