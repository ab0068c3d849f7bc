// Font: a TrueType face opened through SDL_ttf at one size, with a cache of pre-rendered images
// of the printable ASCII characters (33 to 126) in one colour. Texts in character mode draw
// from the cache; whole-text rendering uses the face directly. The engine's default font is
// opened at start-up from the configuration and gets its cache there; a font a script opens
// has none until SetColour.
#pragma once

#include <SDL_ttf.h>

#include <memory>

#include "core/string.h"
#include "object/script_object.h"
#include "platform/video.h"

namespace adv {

// Point sizes a font may be opened at. Larger faces would make a glyph cache of hundreds of
// megabytes.
constexpr int kMinFontSize = 1;
constexpr int kMaxFontSize = 256;

class Font : public ScriptObject {
 public:
  explicit Font(ScriptClass* cls = nullptr);
  ~Font() override;

  // Opens `path` at `size` points, replacing the open face and dropping the glyphs. False, with
  // one message line, when the file cannot be opened or the size is outside the limits; the
  // font is then empty.
  bool Open(const char* path, int size);
  void Close();
  // Renders the glyphs 33 to 126 in (r, g, b). Without an open face only the colour is kept.
  void SetColour(int r, int g, int b);
  void FreeGlyphs();
  bool IsOpen() const { return Handle != nullptr; }
  const SurfaceView* Glyph(unsigned char c) const { return Glyphs[c].get(); }

  // Measuring and drawing by the cache: a space is Size wide, a tab 3 * Size, a character with
  // a glyph its glyph's width, anything else 0; lines end at '\n' and advance by Size.
  int TextWidth(const char* text) const;
  int TextHeight(const char* text) const;
  // Draws the text glyph by glyph straight onto the screen with the pen at (x, y).
  void DrawText(const char* text, int x, int y) const;
  // The same text composed once into a new surface with alpha (what DrawText would put on an
  // opaque screen), for texts that draw it frame after frame. `skipped` counts the bytes outside
  // printable ASCII (other than blanks, tabs and line ends). No surface for an empty result. A
  // text larger than a surface may be (kMaxSurfaceSide a side, kMaxSurfacePixels in all) keeps
  // its top-left part, with one warning.
  SurfaceView Compose(const char* text, int* skipped) const;

  TTF_Font* Handle = nullptr;
  std::unique_ptr<SurfaceView> Glyphs[256];
  int Size = 0;
  String FileName;
  SDL_Color Colour = {250, 250, 250, 0};
  // Bumped whenever the glyphs change, so texts know their composed image is stale.
  unsigned Generation = 0;
};

extern Font gDefaultFont;

// Puts `src` over `dst` at (x, y), so that blitting the result onto an opaque background shows
// what blitting the earlier content and then `src` would. Both are 32-bit surfaces with alpha.
void ComposeOver(SDL_Surface* dst, SDL_Surface* src, int x, int y);

}  // namespace adv
