/*
 * Implements Text's two display modes and its editing. In character mode the font composes
 * ShownText() into one cached surface, which ComposedView rebuilds only when ContentChanged has
 * marked it stale or the font or its Generation differs. Render instead builds Rendered with
 * SDL_ttf, and while that surface exists it takes precedence in Draw, GetW and GetH. Text changes
 * flow through SetText, then ContentChanged, then Recentre and a redraw request. OnKey edits
 * Content directly while unlocked.
 */
#include "scene/text.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/files.h"
#include "core/log.h"
#include "platform/input.h"
#include "scene/filter.h"
#include "scene/scene.h"

namespace adv {

namespace {

// The text as SDL_ttf may be given it: well-formed UTF-8 of the basic plane, tabs as three
// blanks, and '?' for everything else that is not printable. Counts the replacements.
std::string PrintableUtf8(const char* text, int* replaced) {
  // Only 0xC2–0xDF (two bytes) and 0xE0–0xEF (three bytes) can start a kept sequence, so four-byte
  // leaders and stray continuation bytes become '?'. A rejected sequence advances one byte, so F0
  // 9F 98 80 gives four '?' and replaced = 4. A sequence cut short by the terminator fails at the
  // '\0' byte, so nothing past the end is read.
  std::string out;
  *replaced = 0;
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  while (*p) {
    const unsigned char c = *p;
    if (c == '\n' || (c >= 32 && c < 127)) {
      out.push_back(static_cast<char>(c));
      ++p;
      continue;
    }
    if (c == '\t') {
      out.append("   ");
      ++p;
      continue;
    }
    int len = 0;
    unsigned cp = 0;
    // 0xC0 and 0xC1 are left out because they could only start overlong two-byte forms.
    if (c >= 0xC2 && c <= 0xDF) {
      len = 2;
      cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      len = 3;
      cp = c & 0x0F;
    }
    bool ok = len > 0;
    for (int i = 1; ok && i < len; ++i) {
      if ((p[i] & 0xC0) != 0x80)
        ok = false;
      else
        cp = (cp << 6) | (p[i] & 0x3F);
    }
    // Overlong forms, surrogates and the C1 controls are not text.
    if (ok && len == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
    // For two-byte forms this drops U+0080–U+009F. For example C2 85 gives cp 0x85 and becomes
    // '?', while C3 A9 gives 0xE9 and is kept.
    if (ok && cp < 0xA0) ok = false;
    if (ok) {
      out.append(reinterpret_cast<const char*>(p), static_cast<size_t>(len));
      p += len;
    } else {
      out.push_back('?');
      ++*replaced;
      ++p;
    }
  }
  return out;
}

}  // namespace

Text::Text(const char* text, ScriptClass* cls) : Image(cls) {
  // The font is set before SetText so that the first ContentChanged measures with it.
  TextFont = &gDefaultFont;
  SetText(text);
}

Text::~Text() {
  FreeSurface(&Composed);
  FreeSurface(&Rendered);
}

const char* Text::Label() const {
  // Warnings name the object, or "(unnamed)" when its Name is null or empty.
  return Name.CStr() && *Name.CStr() ? Name.CStr() : "(unnamed)";
}

Font* Text::CurrentFont() const {
  // TextFont is weak: Get gives null once the font is gone.
  Font* f = TextFont.Get();
  return f ? f : &gDefaultFont;
}

void Text::SetFont(Font* font) {
  TextFont = font ? font : &gDefaultFont;
  ContentChanged();
}

// Only the composed image is marked stale; an existing Rendered surface keeps showing the old text
// until Render runs again.
void Text::ContentChanged() {
  ComposedValid = false;
  Recentre();
  RequestRedraw();
}

// ---- drawing --------------------------------------------------------------------------

const SurfaceView& Text::ComposedView() {
  const Font* font = CurrentFont();
  // The image is rebuilt when the text changed, when another font is in use, or when the same
  // font's Generation moved on.
  if (!ComposedValid || ComposedFont != font || ComposedGeneration != font->Generation) {
    FreeSurface(&Composed);
    InitView(&Composed);
    int skipped = 0;
    // The wrapped text is composed, so wrapping shows here at once.
    Composed = font->Compose(ShownText(), &skipped);
    if (skipped > 0)
      Warn("text %s: %d bytes outside printable ASCII are not drawn", Label(), skipped);
    ComposedFont = font;
    ComposedGeneration = font->Generation;
    ComposedValid = true;
  }
  return Composed;
}

void Text::Draw() {
  Image::Draw();
  if (!Visible || Content.Length() == 0 || LinkedFilter) return;
  // Rendered mode is placed at the object's position without the centring offsets and is cut by
  // GetClip.
  if (Rendered.Surface) {
    // The work copy lets Intersect write the clipped result without disturbing Rendered's own X
    // and Y.
    ShallowCopy(Rendered, &RenderedVisible);
    RenderedVisible.X = GetPx();
    RenderedVisible.Y = GetPy();
    if (Intersect(RenderedVisible, GetClip(), &RenderedVisible)) BlitToScreen(RenderedVisible);
    return;
  }
  // The character-drawn text is not cut by the clip, only by the screen.
  SurfaceView at;
  ShallowCopy(ComposedView(), &at);
  if (!at.Surface) return;
  at.X = GetPx() + TextOffsetX;
  at.Y = GetPy() + TextOffsetY;
  BlitToScreen(at);
}

const SurfaceView& Text::GetPlacedDrawView() {
  InitView(&PlacedRendered);
  if (Rendered.Surface) {
    ShallowCopy(Rendered, &PlacedRendered);
    PlacedRendered.X = GetPx();
    PlacedRendered.Y = GetPy();
  } else {
    // Without a rendering the returned view carries only the position and no surface.
    PlacedRendered.X = GetPx();
    PlacedRendered.Y = GetPy();
  }
  return PlacedRendered;
}

// ---- geometry -------------------------------------------------------------------------

void Text::Recentre() {
  if (View.Surface && Content.Length() > 0) {
    const Font* font = CurrentFont();
    // GetW and GetH give the background's size here, unless a rendering exists. For example a
    // 200-wide background and 120-wide text give 40; text wider than the background gives a
    // negative offset.
    TextOffsetX = (GetW() - font->TextWidth(ShownText())) / 2;
    TextOffsetY = (GetH() - font->TextHeight(ShownText())) / 2;
  } else {
    TextOffsetX = TextOffsetY = 0;
  }
}

void Text::SetPos(int x, int y) {
  // The offsets are worked out again before the base class places the object.
  Recentre();
  Image::SetPos(x, y);
}

int Text::GetW() {
  // A rendering wins, then the background, then the font's measure of the shown text.
  if (Rendered.Surface) return Rendered.W;
  if (View.Surface) return Image::GetW();
  return CurrentFont()->TextWidth(ShownText());
}

int Text::GetH() {
  if (Rendered.Surface) return Rendered.H;
  if (View.Surface) return Image::GetH();
  return CurrentFont()->TextHeight(ShownText());
}

int Text::GetCx() {
  return GetPx() + GetW() / 2;
}

int Text::GetCy() {
  return GetPy() + GetH() / 2;
}

bool Text::IsIn(int x, int y, int mustBeVisible, int mustBeOpaque) {
  // IsIn checks the background before the rendering, which is the reverse of GetW and GetH.
  if (View.Surface) return Image::IsIn(x, y, mustBeVisible, mustBeOpaque);
  if (Rendered.Surface) {
    SurfaceView placed;
    ShallowCopy(Rendered, &placed);
    placed.X = GetPx();
    placed.Y = GetPy();
    return IsInRect(x, y, placed);
  }
  if (Content.Length() == 0) return false;
  // A bare character-drawn text: as wide as the font measures it, one 12-pixel line high.
  SurfaceView area;
  area.X = GetPx();
  area.Y = GetPy();
  area.W = CurrentFont()->TextWidth(ShownText());
  area.H = 12;
  return IsInRect(x, y, area);
}

// ---- the text -------------------------------------------------------------------------

const char* Text::GetText() {
  return Content.CStr() ? Content.CStr() : "";
}

void Text::SetText(const char* text) {
  Content = text ? text : "";
  ContentChanged();
}

void Text::SetText(const String& text) {
  SetText(text.CStr());
}

void Text::SetTextAt(int x, int y, const char* text) {
  SetText(text);
  SetPos(x, y);
}

void Text::SetTextKeepPos(const char* text) {
  SetTextAt(GetPx(), GetPy(), text);
}

void Text::SetInt(int n) {
  String s;
  s.AppendInt(n);
  SetText(s.CStr());
}

void Text::SetIntAt(int n, int x, int y) {
  String s;
  s.AppendInt(n);
  SetTextAt(x, y, s.CStr());
}

void Text::SetIntKeepPos(int n) {
  SetIntAt(n, GetPx(), GetPy());
}

int Text::GetInt() {
  // atoi reads leading digits: "12ab" gives 12 and "ab" gives 0.
  return Content.Length() > 0 ? std::atoi(Content.CStr()) : 0;
}

void Text::ClearText() {
  // Unlike SetText, this neither recentres nor asks for a redraw.
  Content = "";
  ComposedValid = false;
}

void Text::Clear() {
  // The rendering is freed first, so that SetText's Recentre measures in character mode: GetW
  // would otherwise still give Rendered.W.
  FreeRendered();
  SetText("");
}

void Text::SetWrap(int width) {
  // Negative widths clamp to 0, which switches wrapping off.
  WrapWidth = std::max(0, width);
  WrappedFont = nullptr;  // wrap again at the next look
  ContentChanged();
}

const char* Text::ShownText() {
  const char* text = Content.CStr() ? Content.CStr() : "";
  if (WrapWidth <= 0) return text;
  const Font* font = CurrentFont();
  // WrappedFrom is compared by content, so the same text, font and Generation reuse the last wrap.
  if (WrappedFrom != text || WrappedFont != font || WrappedGeneration != font->Generation) {
    WrappedFrom = text;
    WrappedFont = font;
    WrappedGeneration = font->Generation;
    Wrapped = WrapAtBlanks(WrappedFrom, WrapWidth, [font](const std::string& line) {
      return font->TextWidth(line.c_str());
    });
  }
  return Wrapped.c_str();
}

void Text::CreateText(const char* text, int r, int g, int b) {
  SetText(text);
  Render(r, g, b);
}

void Text::FreeRendered() {
  FreeSurface(&Rendered);
  InitView(&Rendered);
  RequestRedraw();
}

void Text::Render(int r, int g, int b) {
  // The rendering is freed first, so every early return below leaves the object in character mode.
  FreeRendered();
  // An empty text is how a script goes back to character mode: not a fault.
  if (Content.Length() == 0) return;
  Font* font = CurrentFont();
  if (!font->Handle) {
    Warn("text %s: its font is not open; nothing is rendered", Label());
    return;
  }
  int replaced = 0;
  std::string text = PrintableUtf8(Content.CStr(), &replaced);
  if (replaced > 0)
    Warn("text %s: %d bytes that are not printable text are shown as ?", Label(), replaced);
  // An empty line, or one SDL_ttf fails to size, measures 0 and so never forces a break.
  text = WrapAtBlanks(text, WrapWidth, [font](const std::string& line) {
    int w = 0, h = 0;
    return line.empty() || TTF_SizeUTF8(font->Handle, line.c_str(), &w, &h) != 0 ? 0 : w;
  });
  std::vector<std::string> lines;
  size_t start = 0;
  // The text is split at each '\n': "a\n\nb" gives "a", "" and "b", and a trailing '\n' gives a
  // final empty line.
  for (;;) {
    const size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end == std::string::npos ? end : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  // Measured first: SDL 1.2 keeps the pitch in 16 bits, so a wider surface would overflow.
  const int skip = std::max(1, TTF_FontLineSkip(font->Handle));
  const int lineH = std::max(1, TTF_FontHeight(font->Handle));
  int64_t width = 0;
  for (const std::string& line : lines) {
    int w = 0, h = 0;
    if (!line.empty() && TTF_SizeUTF8(font->Handle, line.c_str(), &w, &h) == 0)
      width = std::max<int64_t>(width, w);
  }
  // Example: three lines with skip 20 and font height 18 give 20·2+18 = 58 pixels.
  const int64_t height = int64_t{skip} * static_cast<int64_t>(lines.size() - 1) + lineH;
  if (width > kMaxSurfaceSide || height > kMaxSurfaceSide || width * height > kMaxSurfacePixels) {
    Warn("text %s: the rendered text would exceed %dx%d pixels; nothing is rendered", Label(),
         kMaxSurfaceSide, kMaxSurfaceSide);
    return;
  }
  // Width stays 0 when no line was non-empty and measurable.
  if (width == 0) return;  // only blank lines
  const SDL_Color colour = {static_cast<Uint8>(r), static_cast<Uint8>(g), static_cast<Uint8>(b), 0};
  SDL_Surface* whole = nullptr;
  if (lines.size() == 1) {
    // A single line is drawn straight at the size SDL_ttf chooses.
    SDL_Surface* s = TTF_RenderUTF8_Blended(font->Handle, lines[0].c_str(), colour);
    if (s) {
      whole = ToDisplayFormat(s, AlphaChannel::kKeep);
      SDL_FreeSurface(s);
    }
  } else {
    SurfaceView canvas;
    CreateSurface(&canvas, static_cast<int>(width), static_cast<int>(height), 1);
    if (canvas.Surface) {
      // The canvas starts fully transparent, so gaps between glyphs and blank lines stay
      // see-through.
      FillRGBA(&canvas, 0, 0, 0, 0);
      for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].empty()) continue;
        SDL_Surface* s = TTF_RenderUTF8_Blended(font->Handle, lines[i].c_str(), colour);
        if (!s) continue;
        SDL_Surface* d = ToDisplayFormat(s, AlphaChannel::kKeep);
        SDL_FreeSurface(s);
        if (!d) continue;
        // Lines are left-aligned, each starting skip·i pixels down.
        ComposeOver(canvas.Surface, d, 0, skip * static_cast<int>(i));
        SDL_FreeSurface(d);
      }
      whole = canvas.Surface;
      ++whole->refcount;  // kept past the view's end
    }
  }
  if (!whole) return;
  ViewOfSurface(whole, &Rendered);
  Rendered.Borrowed = 0;
  Rendered.X = GetPx();
  Rendered.Y = GetPy();
}

// ---- backgrounds ----------------------------------------------------------------------

void Text::SetBackgroundView(int x, int y, const SurfaceView& view) {
  SurfaceView shared;
  // The shared copy is taken before the old background is freed.
  SharedCopy(view, &shared);
  FreeSurface(&View);
  View = std::move(shared);
  View.X = x;
  View.Y = y;
  // The offsets depend on the background's size, so they are recomputed for the new one.
  Recentre();
  Recalc();
}

void Text::SetBackground(int x, int y, Canvas* canvas) {
  if (!canvas) return;
  SetBackgroundView(x, y, canvas->GetView());
}

void Text::MakeBackground(int x, int y, int w, int h, int r, int g, int b, int a) {
  Background.reset();
  Background = std::make_unique<Canvas>(0, 0, w, h);
  // A failed canvas only warns; it is still filled and set as the background.
  if (!Background->GetView().Surface)
    Warn("text %s: a background of %dx%d cannot be made", Label(), w, h);
  Background->FillRGBA(r, g, b, a);
  SetBackground(x, y, Background.get());
}

void Text::FillBackground(int r, int g, int b, int a) {
  if (Background) Background->FillRGBA(r, g, b, a);
  RequestRedraw();
}

void Text::DrawBorders(int width, int r, int g, int b, int a) {
  if (!Background) return;
  Background->DrawBorder(width, r, g, b, a);
  RequestRedraw();
}

void Text::LoadText(const char* path, int r, int g, int b) {
  size_t length = 0;
  std::unique_ptr<char[]> data = path ? ReadWholeFile(path, &length) : nullptr;
  if (data) {
    // The byte count is capped at INT32_MAX because AssignBytes takes an int.
    Content.AssignBytes(data.get(), static_cast<int>(std::min<size_t>(length, INT32_MAX)));
  } else {
    // A null path or an unreadable file both give "null"; the file is only written when a path was
    // given.
    Content = "null";
    if (path) WriteWholeFile(path, "null", 4);
  }
  CreateText(Content.CStr(), r, g, b);
}

// ---- editing --------------------------------------------------------------------------

void Text::SetEditFlags(unsigned flags) {
  // Setting flags also unlocks editing, and any flag not given is cleared: AcceptDigits turns
  // letters and symbols off.
  Unlock();
  AllowLetters = (flags & kEditLetters) != 0;
  AllowDigits = (flags & kEditDigits) != 0;
  AllowSymbols = (flags & kEditSymbols) != 0;
}

void Text::OnKey() {
  if (!Unlocked) return;
  const int key = gCurrentEvent.key.keysym.sym;
  const int c = GetLastChar();
  if (key == kKeyBackspace) {
    if (Content.Length() > 0) {
      String shorter;
      shorter.AssignBytes(Content.CStr(), Content.Length() - 1);
      Content = shorter;
    }
  } else if (c == ' ') {
    Content.Append(' ');
  } else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
    if (AllowLetters) Content.Append(static_cast<char>(c));
  } else if (c >= '0' && c <= '9') {
    if (AllowDigits) Content.Append(static_cast<char>(c));
  } else if (key == kKeyEnter) {
    // Shift+Enter adds a line feed, while Enter alone ends editing.
    if (IsKeyDownNow(SDLK_LSHIFT) || IsKeyDownNow(SDLK_RSHIFT))
      Content.Append('\n');
    else
      Lock();
  } else if (key == kKeyTab) {
    Content.Append('\t');
  } else if (key == kKeyDelete) {
    Content = "";
  } else if (IsSymbol(c) && AllowSymbols) {
    Content.Append(static_cast<char>(c));
  }
  // This runs after every key, ignored ones included.
  ContentChanged();
}

}  // namespace adv
