// Font: a TrueType face at one size with a text colour. The engine's default font is
// opened at start-up from the configuration.
#pragma once

#include <SDL_ttf.h>

#include "core/string.h"

namespace adv {

class Font {
 public:
  Font() = default;
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  // Opens `path` at `size` points, replacing the open face; false when it cannot be opened.
  bool Open(const char* path, int size);
  void Close();
  void SetColour(int r, int g, int b);
  bool IsOpen() const { return Handle != nullptr; }

  TTF_Font* Handle = nullptr;
  SDL_Color Colour = {250, 250, 250, 0};
  String Path;
  int Size = 0;
};

extern Font DefaultFont;

}  // namespace adv
