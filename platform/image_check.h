// Structure checks of picture data before it reaches SDL_image.
//
// SDL_image 1.2 ignores short reads when it feeds libpng, so a PNG file that is cut short, or
// whose chunk lengths point past its end, makes libpng read stale bytes for ever (millions of
// CRC warnings, no end). Such data is refused here, before the library sees it: every chunk
// must lie inside the data and carry a correct CRC, IHDR must come first with a size the
// engine's surfaces can hold, the image data must be one run of IDAT chunks, and IEND must
// close the file.
#pragma once

#include <cstddef>
#include <cstdint>

namespace adv {

// True when SDL_image would take the data for a PNG: it looks at the first four bytes only.
bool LooksLikePng(const uint8_t* data, size_t size);

// Null when the PNG data may be handed to SDL_image, otherwise a short reason for messages.
const char* CheckPng(const uint8_t* data, size_t size);

// Null when the data may be handed to SDL_image: PNG data (by SDL_image's own test) must pass
// CheckPng; data of other formats is not examined.
const char* CheckImageData(const uint8_t* data, size_t size);

}  // namespace adv
