#include "scene/ddfont.h"

ddFont DefaultFont;

// TTF_CloseFont after TTF_Quit would touch a dead library; Close checks, and Shutdown closes the
// default font before quitting.
ddFont::~ddFont() { Close(); }

bool ddFont::Open(const char* path, int size) {
  Close();
  if (!path || !TTF_WasInit()) return false;
  Handle = TTF_OpenFont(path, size);
  if (!Handle) return false;
  Path = path;
  Size = size;
  return true;
}

void ddFont::Close() {
  if (Handle && TTF_WasInit()) TTF_CloseFont(Handle);
  Handle = nullptr;
}

void ddFont::SetColour(int r, int g, int b) {
  Colour.r = static_cast<Uint8>(r);
  Colour.g = static_cast<Uint8>(g);
  Colour.b = static_cast<Uint8>(b);
}
