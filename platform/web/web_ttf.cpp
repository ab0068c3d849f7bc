// SDL_ttf for the browser build, from stb_truetype: the browser's SDL draws every text with the
// page's serif font, while a game's texts must look as on the desktop, in the game's own TTF
// with its own metrics. Sizes and placement follow SDL_ttf 2.0 (height = ascent - descent + 1,
// line skip from the face's height, kerning, whole-pixel advances).
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

// Stands in for SDL_ttf in the browser build, drawing text with stb_truetype. A font keeps the
// whole TTF file in Data, because stbtt_InitFont keeps a pointer into those bytes rather than
// copying them, so Data must not change while Info is used. Opening a font fixes Scale and the
// rounded vertical metrics once. Sizing and rendering then share one path: the text becomes code
// points, Measure lays the glyphs out with kerning and rounded advances, and Render fills a 32-bit
// surface with that same layout.
struct _TTF_Font {
  std::vector<unsigned char> Data;
  stbtt_fontinfo Info;
  // Pixels per font unit, taken from the em size given to TTF_OpenFont.
  float Scale = 1;
  int Ascent = 0;
  int Descent = 0;
  int Height = 0;
  int LineSkip = 0;
};

namespace {

// Only TTF_Init and TTF_Quit set this flag, and only TTF_WasInit reads it; opening a font does not
// check it.
int Initialised = 0;

// The code points of a UTF-8 text (an invalid byte stands for itself, as Latin-1).
std::vector<int> CodePoints(const char* text, bool utf8) {
  std::vector<int> out;
  const auto* p = reinterpret_cast<const unsigned char*>(text ? text : "");
  while (*p) {
    int c = *p++;
    // A lead byte of 0xC0–0xDF expects 1 continuation byte, 0xE0–0xEF expects 2 and 0xF0 or above
    // expects 3; the mask 0x3F >> extra keeps the lead byte's payload bits. Example: "é" is C3 A9,
    // so extra = 1, value = 0x03, then (0x03 << 6) | 0x29 = 0xE9.
    if (utf8 && c >= 0xC0) {
      const int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : 1;
      int value = c & (0x3F >> extra);
      int k = 0;
      for (; k < extra && (p[k] & 0xC0) == 0x80; ++k) value = value << 6 | (p[k] & 0x3F);
      // The sequence is used only when every continuation byte is present; otherwise the lead byte
      // is kept as Latin-1 and the bytes after it are read on their own. The terminating NUL fails
      // the continuation test, so reading never passes the end.
      if (k == extra) {
        c = value;
        p += extra;
      }
    }
    out.push_back(c);
  }
  return out;
}

// A glyph's ink box in y-up pixels, plus its advance rounded to whole pixels.
struct GlyphBox {
  int MinX, MaxX, MinY, MaxY, Advance;
};

GlyphBox BoxOf(TTF_Font* font, int c) {
  int advance = 0, bearing = 0;
  stbtt_GetCodepointHMetrics(&font->Info, c, &advance, &bearing);
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  stbtt_GetCodepointBitmapBox(&font->Info, c, font->Scale, font->Scale, &x0, &y0, &x1, &y1);
  // stb's boxes are y-down: y0 is minus the top.
  return {x0, x1, -y1, -y0, static_cast<int>(std::lround(advance * font->Scale))};
}

int KerningOf(TTF_Font* font, int previous, int c) {
  // The first glyph has no predecessor, so it gets no kerning; code point 0 never reaches this
  // function because CodePoints stops at NUL.
  if (!previous) return 0;
  return static_cast<int>(
      std::lround(stbtt_GetCodepointKernAdvance(&font->Info, previous, c) * font->Scale));
}

// The text's width and the offset of its first pixel, as TTF_SizeUTF8 measures them.
int Measure(TTF_Font* font, const std::vector<int>& text, int* start) {
  // minX and maxX start at the pen origin, so the width always spans it. The right edge is the
  // larger of the advance and the ink's right edge. Example: a first glyph with MinX = -2 gives
  // minX = -2, so start = 2 and that ink lands in column 0.
  int x = 0, minX = 0, maxX = 0, previous = 0;
  for (int c : text) {
    x += KerningOf(font, previous, c);
    const GlyphBox g = BoxOf(font, c);
    if (x + g.MinX < minX) minX = x + g.MinX;
    const int right = x + (g.Advance > g.MaxX ? g.Advance : g.MaxX);
    if (right > maxX) maxX = right;
    x += g.Advance;
    previous = c;
  }
  if (start) *start = -minX;
  return maxX - minX;
}

SDL_Surface* Render(TTF_Font* font, const char* text, SDL_Color colour, bool utf8) {
  if (!font) return nullptr;
  const std::vector<int> codes = CodePoints(text, utf8);
  int start = 0;
  const int width = Measure(font, codes, &start);
  // Empty text, including a null text, has width 0 and yields an error and no surface.
  if (width <= 0) {
    SDL_SetError("Text has zero width");
    return nullptr;
  }
  // ARGB masks put alpha in the top byte. The height is always the font's Height, whatever the
  // glyphs reach.
  SDL_Surface* surface = SDL_CreateRGBSurface(SDL_SWSURFACE, width, font->Height, 32, 0x00FF0000,
                                              0x0000FF00, 0x000000FF, 0xFF000000);
  if (!surface) return nullptr;
  SDL_LockSurface(surface);
  const SDL_PixelFormat* f = surface->format;
  const Uint32 rgb =
      Uint32{colour.r} << f->Rshift | Uint32{colour.g} << f->Gshift | Uint32{colour.b} << f->Bshift;
  const int alphaShift = f->Ashift;
  // Every pixel first gets the text colour with alpha 0, so edge pixels carry the colour and only
  // their alpha varies.
  for (int y = 0; y < surface->h; ++y) {
    auto* row =
        reinterpret_cast<Uint32*>(static_cast<Uint8*>(surface->pixels) + y * surface->pitch);
    for (int x = 0; x < width; ++x) row[x] = rgb;
  }
  std::vector<unsigned char> coverage;
  int x = start, previous = 0;
  for (int c : codes) {
    x += KerningOf(font, previous, c);
    const GlyphBox g = BoxOf(font, c);
    const int w = g.MaxX - g.MinX, h = g.MaxY - g.MinY;
    if (w > 0 && h > 0) {
      // The buffer is reused for each glyph as a w×h coverage bitmap with a stride of w.
      coverage.assign(static_cast<size_t>(w) * h, 0);
      stbtt_MakeCodepointBitmap(&font->Info, coverage.data(), w, h, w, font->Scale, font->Scale, c);
      // The baseline sits at row Ascent. Example: Ascent 12 and a glyph top (MaxY) of 9 put the
      // glyph's first row at y = 3.
      const int top = font->Ascent - g.MaxY;
      for (int gy = 0; gy < h; ++gy) {
        const int y = top + gy;
        // Ink above the surface, or below it (past the descent), is dropped.
        if (y < 0 || y >= surface->h) continue;
        auto* row =
            reinterpret_cast<Uint32*>(static_cast<Uint8*>(surface->pixels) + y * surface->pitch);
        for (int gx = 0; gx < w; ++gx) {
          const int px = x + g.MinX + gx;
          if (px < 0 || px >= width) continue;
          const Uint32 a = coverage[static_cast<size_t>(gy) * w + gx];
          const Uint32 old = (row[px] >> alphaShift) & 0xFF;
          // Where kerned glyph boxes overlap, the larger coverage wins rather than the sum, so
          // alpha never goes past 255.
          row[px] = rgb | (a > old ? a : old) << alphaShift;
        }
      }
    }
    x += g.Advance;
    previous = c;
  }
  SDL_UnlockSurface(surface);
  return surface;
}

}  // namespace

extern "C" {

int TTF_Init() {
  Initialised = 1;
  return 0;
}

void TTF_Quit() {
  Initialised = 0;
}

int TTF_WasInit() {
  return Initialised;
}

TTF_Font* TTF_OpenFont(const char* path, int size) {
  // A null path fails the same way as a file that cannot be opened.
  FILE* file = path ? std::fopen(path, "rb") : nullptr;
  if (!file) {
    SDL_SetError("Couldn't open %s", path ? path : "(null)");
    return nullptr;
  }
  auto* font = new _TTF_Font;
  // The file is read in 64 KiB chunks and appended to Data.
  unsigned char buffer[65536];
  size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
    font->Data.insert(font->Data.end(), buffer, buffer + n);
  std::fclose(file);
  // Face 0 of the file is used; an empty file counts as unreadable.
  const int offset = font->Data.empty() ? -1 : stbtt_GetFontOffsetForIndex(font->Data.data(), 0);
  if (offset < 0 || !stbtt_InitFont(&font->Info, font->Data.data(), offset)) {
    SDL_SetError("Couldn't load font file %s", path);
    delete font;
    return nullptr;
  }
  // The size maps the em square to pixels, so glyphs can reach past size pixels in height.
  font->Scale = stbtt_ScaleForMappingEmToPixels(&font->Info, static_cast<float>(size));
  int ascender = 0, descender = 0, gap = 0;
  stbtt_GetFontVMetrics(&font->Info, &ascender, &descender, &gap);
  font->Ascent = static_cast<int>(std::ceil(ascender * font->Scale));
  // The descender is negative, and ceil rounds it toward zero. Example: ascender 1800 and
  // descender -450 at scale 0.01 give Ascent 18, Descent -4 and Height 18 + 4 + 1 = 23.
  font->Descent = static_cast<int>(std::ceil(descender * font->Scale));
  font->Height = font->Ascent - font->Descent + 1;
  // Line skip also includes the line gap, rounded up once over the whole sum.
  font->LineSkip = static_cast<int>(std::ceil((ascender - descender + gap) * font->Scale));
  return font;
}

void TTF_CloseFont(TTF_Font* font) {
  delete font;
}

int TTF_FontHeight(const TTF_Font* font) {
  // Each metric getter returns 0 for a null font.
  return font ? font->Height : 0;
}

int TTF_FontLineSkip(const TTF_Font* font) {
  return font ? font->LineSkip : 0;
}

int TTF_FontAscent(const TTF_Font* font) {
  return font ? font->Ascent : 0;
}

int TTF_FontDescent(const TTF_Font* font) {
  return font ? font->Descent : 0;
}

// Unlike rendering, an empty text measures fine here, reporting width 0 with the font's Height and
// success.
int TTF_SizeUTF8(TTF_Font* font, const char* text, int* w, int* h) {
  if (!font) return -1;
  if (w) *w = Measure(font, CodePoints(text, true), nullptr);
  if (h) *h = font->Height;
  return 0;
}

int TTF_SizeText(TTF_Font* font, const char* text, int* w, int* h) {
  if (!font) return -1;
  // The same as TTF_SizeUTF8, except each byte is one Latin-1 character.
  if (w) *w = Measure(font, CodePoints(text, false), nullptr);
  if (h) *h = font->Height;
  return 0;
}

SDL_Surface* TTF_RenderUTF8_Blended(TTF_Font* font, const char* text, SDL_Color colour) {
  return Render(font, text, colour, true);
}

// Renders each byte as one Latin-1 character, with no UTF-8 decoding.
SDL_Surface* TTF_RenderText_Blended(TTF_Font* font, const char* text, SDL_Color colour) {
  return Render(font, text, colour, false);
}

}  // extern "C"
