// PNG files written by the engine itself (SDL_image 1.2 reads PNG but cannot write it): 8-bit
// RGBA, one IDAT chunk. Screenshots of replays, thumbnails of saves and exported layers.
#pragma once

#include <SDL.h>

#include <string>

namespace adv {

// The surface as the bytes of a PNG file; empty when it cannot be encoded.
std::string EncodePng(SDL_Surface* surface);
// Writes the surface as a PNG file through the safe writer; false when it could not be written.
bool WritePng(SDL_Surface* surface, const std::string& path);

}  // namespace adv
