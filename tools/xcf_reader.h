// Reads the layers of a GIMP XCF picture as separate images, for the frame factory.
//
// The reader takes the part of XCF that a plain layered picture uses: 8-bit colour, grey and
// indexed layers with or without alpha, tiles stored uncompressed, run-length coded or as zlib
// streams, in every file version (up to 10 with 32-bit file offsets, from 11 with 64-bit ones).
// Channels, layer masks and the smaller levels of a layer's pixel pyramid are read over.
//
// The caller keeps the picture's folder and file name for itself (the foundation's SplitPath
// splits `path` into both); the reader only delivers layers.
//
// Damaged files. A file is untrusted input: every offset, length and size is checked against
// the file before use, and the first fault found writes one line on standard error; later
// faults of the same file say nothing more. What is delivered then:
// - a fault in the header or the layer list (including "Unsupported Compression." and a
//   precision other than 8-bit integers): no layer at all;
// - a fault in a layer's own record, its pixel hierarchy or its tile list, or a layer larger
//   than the reader takes (the limits below): that layer is left out, and the layers after it
//   are still read;
// - a fault in a tile's pixel data (a truncated tile, a run that overruns its tile, a broken
//   zlib stream, a colour index beyond the colour map): the layer is delivered with the tiles
//   decoded before the fault, the rest of it transparent, and the layers after it are still
//   read;
// - a surface that cannot be created: nothing further is delivered.
// A layer whose pixels cannot be converted (one or two bytes per pixel in a colour picture, or
// bytes per pixel outside 1 to 4) is delivered fully transparent.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/load_result.h"

namespace adv {

// The most pixels the reader creates for one file, all its layers together (1 GiB of
// surfaces), and the widest and highest layer that SDL makes a surface for; a layer that would
// pass them is left out as too large.
inline constexpr uint64_t kXcfMaxPixels = 16384ull * 16384ull;
inline constexpr uint32_t kXcfMaxWidth = 16383;
inline constexpr uint32_t kXcfMaxHeight = 65535;

// Pixel layout of every delivered surface: 32 bits, alpha in the top byte, then red, green,
// blue.
inline constexpr Uint32 kXcfRedMask = 0x00FF0000;
inline constexpr Uint32 kXcfGreenMask = 0x0000FF00;
inline constexpr Uint32 kXcfBlueMask = 0x000000FF;
inline constexpr Uint32 kXcfAlphaMask = 0xFF000000;

// One layer of a picture: its name, its place on the canvas and its own pixels. Move-only; it
// frees its surface unless the surface was released.
class XcfLayer {
 public:
  std::string Name;  // empty when the layer has no name
  int X = 0;         // offset of the layer's top-left corner on the canvas; may be negative
  int Y = 0;
  int W = 0;  // the layer's size, also the size of its surface
  int H = 0;
  bool Visible = true;  // hidden layers are delivered too
  int Opacity = 255;    // 0 to 255; not applied to the pixels

  XcfLayer() = default;
  // Takes ownership of `pixels`, whose size becomes W and H.
  XcfLayer(std::string name, int x, int y, SDL_Surface* pixels);
  ~XcfLayer();
  XcfLayer(XcfLayer&& other) noexcept;
  XcfLayer& operator=(XcfLayer&& other) noexcept;
  XcfLayer(const XcfLayer&) = delete;
  XcfLayer& operator=(const XcfLayer&) = delete;

  // The layer's pixels (see the masks above); null only after Release.
  SDL_Surface* Pixels() const { return pixels_; }
  // Hands the surface over to the caller, who frees it with SDL_FreeSurface.
  SDL_Surface* Release();

 private:
  SDL_Surface* pixels_ = nullptr;
};

// Reads the XCF file at `path` into `layers`, the bottom layer first. Loaded: every layer;
// Repaired: the layers before a fault, which one warning reported; Damaged: no layer (the
// fault reported); Missing: the file cannot be opened, no message; NotAFile and TooLarge
// reported by the file reader.
LoadResult LoadXcfLayers(const std::string& path, std::vector<XcfLayer>& layers);

// The same from the bytes of a file already in memory; `name` stands for the file in
// messages.
LoadResult LoadXcfLayersFromMemory(const uint8_t* data, size_t size, const std::string& name,
                                   std::vector<XcfLayer>& layers);

}  // namespace adv
