/*
 * Turns an SDL surface into the bytes of a PNG file. Each pixel is read in the surface's own
 * layout and mapped to 8-bit RGBA, and every row gets a leading filter byte of 0. The whole buffer
 * is deflated by zlib in one call and then wrapped in the signature plus IHDR, IDAT and IEND
 * chunks. WritePng passes those bytes to WriteWholeFile.
 */
#include "platform/png_writer.h"

#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "core/files.h"

namespace adv {

namespace {

// Most significant byte first, as PNG stores chunk lengths, sizes and CRCs.
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v >> 24));
  out.push_back(static_cast<uint8_t>(v >> 16));
  out.push_back(static_cast<uint8_t>(v >> 8));
  out.push_back(static_cast<uint8_t>(v));
}

// One chunk: length, type, data, and the CRC of type and data.
void Chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
  Put32(out, static_cast<uint32_t>(data.size()));
  const size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  // The CRC starts at the type, not the length: start marks the first type byte.
  const uLong crc = crc32(0L, out.data() + start, static_cast<uInt>(out.size() - start));
  Put32(out, static_cast<uint32_t>(crc));
}

Uint32 PixelOf(SDL_Surface* s, int x, int y) {
  // Pixel address: the row start is y times pitch, plus x times BytesPerPixel within the row.
  const uint8_t* p = static_cast<const uint8_t*>(s->pixels) + static_cast<size_t>(y) * s->pitch +
                     static_cast<size_t>(x) * s->format->BytesPerPixel;
  switch (s->format->BytesPerPixel) {
    case 1:
      return p[0];
    case 2: {
      Uint16 v;
      std::memcpy(&v, p, 2);
      return v;
    }
    case 3:
      return SDL_BYTEORDER == SDL_LIL_ENDIAN ? (p[0] | (p[1] << 8) | (p[2] << 16))
                                             : ((p[0] << 16) | (p[1] << 8) | p[2]);
    default: {
      Uint32 v;
      std::memcpy(&v, p, 4);
      return v;
    }
  }
}

}  // namespace

std::string EncodePng(SDL_Surface* surface) {
  if (!surface || surface->w <= 0 || surface->h <= 0) return {};
  const int w = surface->w, h = surface->h;
  // Each row: filter type 0, then r, g, b, a per pixel.
  std::vector<uint8_t> raw;
  // One filter byte plus four bytes per pixel for each row; w=2, h=3 gives 3 × 9 = 27 bytes.
  raw.reserve(static_cast<size_t>(h) * (static_cast<size_t>(w) * 4 + 1));
  // If the lock fails, nothing is read and nothing is unlocked.
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) < 0) return {};
  for (int y = 0; y < h; ++y) {
    raw.push_back(0);
    for (int x = 0; x < w; ++x) {
      Uint8 r, g, b, a;
      SDL_GetRGBA(PixelOf(surface, x, y), surface->format, &r, &g, &b, &a);
      raw.insert(raw.end(), {r, g, b, a});
    }
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  // compressBound is the worst case; compress2 shrinks packedSize to the real length, using level
  // 6.
  uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
  std::vector<uint8_t> packed(packedSize);
  if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 6) != Z_OK)
    return {};
  packed.resize(packedSize);

  std::vector<uint8_t> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> header;
  Put32(header, static_cast<uint32_t>(w));
  Put32(header, static_cast<uint32_t>(h));
  header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, no filter, no interlace
  Chunk(file, "IHDR", header);
  Chunk(file, "IDAT", packed);
  // With no data, IEND has length 0 and its CRC covers only the four type bytes.
  Chunk(file, "IEND", {});

  return std::string(reinterpret_cast<const char*>(file.data()), file.size());
}

bool WritePng(SDL_Surface* surface, const std::string& path) {
  // An empty encoding means failure, so no file is touched.
  const std::string file = EncodePng(surface);
  // Through the safe writer: a kill mid-way leaves the old picture or the new one, whole.
  return !file.empty() && WriteWholeFile(path.c_str(), file.data(), file.size());
}

}  // namespace adv
