/*
 * Renders text from a per-character glyph cache. Open sets up an SDL_ttf face and Close drops it;
 * SetColour fills Glyphs with one display-format surface per printable ASCII byte, and both
 * SetColour and FreeGlyphs bump Generation so composed texts can tell they are stale. TextWidth,
 * TextHeight, DrawText and Compose all move the pen by the same rules: WalkPen drives DrawText and
 * both passes of Compose, while the two measurers repeat its advances inline. ComposeOver blends
 * one alpha surface onto another pixel by pixel, which lets Compose build a whole text once.
 */
#include "scene/font.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "core/log.h"

namespace adv {

Font gDefaultFont;

namespace {

// Only bytes 33 to 126 whose glyph was actually rendered count, so a failed render in SetColour
// makes that character behave like any unknown byte.
bool HasGlyph(const Font& font, unsigned char c) {
  return c >= 33 && c <= 126 && font.Glyph(c) && font.Glyph(c)->Surface;
}

// Walks the pen over `text` from (0, 0): a space moves it by the font's size, a tab by three
// times that, a line feed starts the next line that much lower; each byte with a glyph is
// handed to `put`(glyph, x, y) and moves the pen by the glyph's width. `other`(byte) hears the
// bytes without a glyph.
template <class Put, class Other>
void WalkPen(const Font& font, const char* text, Put&& put, Other&& other) {
  // The pen is 64-bit so that long lines or many line feeds cannot overflow before callers clip or
  // clamp the result.
  int64_t px = 0, py = 0;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
    if (*p == ' ') {
      px += font.Size;
    } else if (*p == '\t') {
      px += 3 * font.Size;
    } else if (*p == '\n') {
      px = 0;
      py += font.Size;
    } else if (HasGlyph(font, *p)) {
      const SurfaceView& glyph = *font.Glyph(*p);
      put(glyph, px, py);
      px += glyph.W;
    } else {
      other(*p);
    }
  }
}

}  // namespace

// Clipped to dst's bounds first, so src may hang off any edge. Surfaces that are not both 4 bytes
// per pixel, or that cannot be locked, are left untouched.
void ComposeOver(SDL_Surface* dst, SDL_Surface* src, int x, int y) {
  const SDL_PixelFormat* f = dst->format;
  const int x0 = std::max(0, x), y0 = std::max(0, y);
  const int x1 = std::min(dst->w, x + src->w), y1 = std::min(dst->h, y + src->h);
  if (x0 >= x1 || y0 >= y1) return;
  if (f->BytesPerPixel != 4 || src->format->BytesPerPixel != 4) return;
  if (!LockSurface(dst)) return;
  if (!LockSurface(src)) {
    UnlockSurface(dst);
    return;
  }
  for (int j = y0; j < y1; ++j) {
    auto* drow = reinterpret_cast<Uint32*>(static_cast<Uint8*>(dst->pixels) + j * dst->pitch);
    const auto* srow = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(src->pixels) +
                                                       (j - y) * src->pitch);
    for (int i = x0; i < x1; ++i) {
      Uint8 sr, sg, sb, sa, dr, dg, db, da;
      SplitPixel(src->format, srow[i - x], &sr, &sg, &sb, &sa);
      // A fully clear source pixel leaves the destination as it is; a clear destination pixel
      // takes the source unchanged.
      if (sa == 0) continue;
      SplitPixel(f, drow[i], &dr, &dg, &db, &da);
      if (da == 0) {
        drow[i] = MakePixel(f, sr, sg, sb, sa);
        continue;
      }
      // Standard "over" with straight alpha: the destination keeps the share of its alpha the
      // source lets through. With sa 128 and da 255, rest is 127 and a is 255, so each channel
      // becomes (s*128 + d*127)/255. Here sa is at least 1, so a is never zero.
      const int rest = da * (255 - sa) / 255;
      const int a = sa + rest;
      auto mix = [&](int s, int d) { return (s * sa + d * rest) / a; };
      drow[i] = MakePixel(f, mix(sr, dr), mix(sg, dg), mix(sb, db), a);
    }
  }
  UnlockSurface(src);
  UnlockSurface(dst);
}

Font::Font(ScriptClass* cls) : ScriptObject(cls) {}

// TTF_CloseFont after TTF_Quit would touch a dead library; Close checks, and Shutdown closes the
// default font before quitting.
Font::~Font() {
  Close();
}

bool Font::Open(const char* path, int size) {
  // Dropping the old face and glyphs first means every failure below leaves no face open.
  Close();
  Size = size;
  FileName = path ? path : "";
  if (size < kMinFontSize || size > kMaxFontSize) {
    Warn("font %s: size %d is outside %d..%d", FileName.CStr(), size, kMinFontSize, kMaxFontSize);
    // Out-of-range sizes leave Size at 0, so spaces, tabs and line feeds then advance by nothing.
    Size = 0;
    return false;
  }
  Handle = path ? TTF_OpenFont(path, size) : nullptr;
  if (!Handle) {
    EngineMessage("TTF_OpenFont: %s\n", path ? TTF_GetError() : "no file name");
    return false;
  }
  return true;
}

void Font::Close() {
  if (Handle && TTF_WasInit()) TTF_CloseFont(Handle);
  Handle = nullptr;
  FreeGlyphs();
}

void Font::FreeGlyphs() {
  bool any = false;
  for (auto& g : Glyphs) {
    // Generation moves only when at least one glyph existed, so freeing an already empty cache
    // does not make texts recompose.
    any = any || g;
    g.reset();
  }
  if (any) ++Generation;
}

void Font::SetColour(int r, int g, int b) {
  Colour.r = static_cast<Uint8>(r);
  Colour.g = static_cast<Uint8>(g);
  Colour.b = static_cast<Uint8>(b);
  FreeGlyphs();
  if (!Handle) return;
  for (int c = 33; c <= 126; ++c) {
    const char one[2] = {static_cast<char>(c), 0};
    SDL_Surface* rendered = TTF_RenderUTF8_Blended(Handle, one, Colour);
    // The rendered surface is converted to the display format with its alpha kept and then freed;
    // only the converted copy is cached.
    SDL_Surface* glyph = rendered ? ToDisplayFormat(rendered, AlphaChannel::kKeep) : nullptr;
    if (rendered) SDL_FreeSurface(rendered);
    if (!glyph) {
      EngineMessage("create text error! %d", c);
      continue;
    }
    auto view = std::make_unique<SurfaceView>();
    ViewOfSurface(glyph, view.get());
    view->Borrowed = 0;
    Glyphs[c] = std::move(view);
  }
  // Bumped even when every glyph failed, since the cache was emptied by FreeGlyphs above.
  ++Generation;
}

int Font::TextWidth(const char* text) const {
  if (!text) return 0;
  int64_t widest = 0, line = 0;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
    if (*p == '\n') {
      widest = std::max(widest, line);
      line = 0;
    } else if (*p == ' ') {
      line += Size;
    } else if (*p == '\t') {
      line += 3 * Size;
    } else if (HasGlyph(*this, *p)) {
      // With glyph widths a=5, b=6 and c=7, "ab\nc" gives lines of 11 and 7, so 11.
      line += Glyphs[*p]->W;
    }
  }
  // The last line has no closing '\n', so it is compared here as well.
  return static_cast<int>(std::min<int64_t>(std::max(widest, line), INT32_MAX));
}

int Font::TextHeight(const char* text) const {
  if (!text) return 0;
  int64_t lines = 1;
  // A line is at least Size tall even if every glyph is shorter. With Size 16 and a 19-pixel
  // glyph, two lines give 38; a trailing '\n' still counts as a line.
  int tallest = Size;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
    if (*p == '\n')
      ++lines;
    else if (HasGlyph(*this, *p))
      tallest = std::max(tallest, Glyphs[*p]->H);
  }
  return static_cast<int>(std::min<int64_t>(lines * tallest, INT32_MAX));
}

void Font::DrawText(const char* text, int x, int y) const {
  if (!text || !gScreen) return;
  WalkPen(
      *this, text,
      [&](const SurfaceView& glyph, int64_t px, int64_t py) {
        px += x;
        py += y;
        // Glyphs whose pen position lies past the screen's right or bottom edge are skipped before
        // the position is narrowed to int.
        if (px >= gScreen->w || py >= gScreen->h) return;
        SurfaceView at;
        ShallowCopy(glyph, &at);
        at.X = static_cast<int>(px);
        at.Y = static_cast<int>(py);
        BlitToScreen(at);
      },
      [](unsigned char) {});
}

SurfaceView Font::Compose(const char* text, int* skipped) const {
  SurfaceView out;
  if (skipped) *skipped = 0;
  if (!text) return out;
  // First pass: the bounds of every glyph the pen puts down.
  int64_t right = 0, bottom = 0;
  int count = 0;
  WalkPen(
      *this, text,
      [&](const SurfaceView& glyph, int64_t px, int64_t py) {
        right = std::max(right, px + glyph.W);
        bottom = std::max(bottom, py + glyph.H);
        ++count;
      },
      [&](unsigned char c) {
        // Blanks, tabs and line feeds never reach this callback, so only bytes outside 33 to 126
        // are counted. A printable byte that merely lacks a glyph is not counted.
        if (skipped && (c < 33 || c > 126)) ++*skipped;
      });
  if (count == 0 || right <= 0 || bottom <= 0) return out;
  // A text larger than a surface may be keeps its top-left part: what fits is drawn, and the
  // cut is told once.
  const int w = static_cast<int>(std::min<int64_t>(right, kMaxSurfaceSide));
  const int h = static_cast<int>(
      std::min<int64_t>({bottom, kMaxSurfaceSide, kMaxSurfacePixels / std::max(w, 1)}));
  if (w < right || h < bottom)
    Warn("font %s: a text of %lldx%lld pixels is cut to its top-left %dx%d", FileName.CStr(),
         static_cast<long long>(right), static_cast<long long>(bottom), w, h);
  CreateSurface(&out, w, h, 1);
  if (!out.Surface) return out;
  // The surface starts fully clear, so ComposeOver copies the first glyph on each spot directly
  // and blends only where glyphs overlap.
  FillRGBA(&out, 0, 0, 0, 0);
  WalkPen(
      *this, text,
      [&](const SurfaceView& glyph, int64_t px, int64_t py) {
        // Glyphs that start outside the cut surface are skipped; ones that only partly overlap are
        // clipped by ComposeOver.
        if (px >= w || py >= h) return;
        ComposeOver(out.Surface, glyph.Surface, static_cast<int>(px), static_cast<int>(py));
      },
      [](unsigned char) {});
  return out;
}

}  // namespace adv
