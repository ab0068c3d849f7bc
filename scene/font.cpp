#include "scene/font.h"

namespace adv {

Font DefaultFont;

// TTF_CloseFont after TTF_Quit would touch a dead library; Close checks, and Shutdown closes the
// default font before quitting.
Font::~Font() {
  Close();
}

bool Font::Open(const char* path, int size) {
  Close();
  if (!path || !TTF_WasInit()) return false;
  Handle = TTF_OpenFont(path, size);
  if (!Handle) return false;
  Path = path;
  Size = size;
  return true;
}

void Font::Close() {
  if (Handle && TTF_WasInit()) TTF_CloseFont(Handle);
  Handle = nullptr;
}

void Font::SetColour(int r, int g, int b) {
  Colour.r = static_cast<Uint8>(r);
  Colour.g = static_cast<Uint8>(g);
  Colour.b = static_cast<Uint8>(b);
}

}  // namespace adv
