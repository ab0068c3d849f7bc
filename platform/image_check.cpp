/*
 * Checks PNG data chunk by chunk before a decoder sees it. CheckImageData sends only data whose
 * first four bytes match the PNG signature on to CheckPng; any other data passes unexamined.
 * CheckPng walks the chunks from just past the eight-byte signature. For each chunk it checks the
 * length against the bytes left, the type letters and the CRC, then the order rules: IHDR comes
 * first and only once, the IDAT chunks form one run, and a zero-length IEND ends the walk. The
 * first rule broken returns its reason.
 */
#include "platform/image_check.h"

#include <zlib.h>

#include "platform/video.h"

namespace adv {

namespace {

constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

// Big-endian read, the byte order PNG uses for lengths, CRCs and IHDR fields; p must have four
// readable bytes.
uint32_t Be32(const uint8_t* p) {
  return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
         (static_cast<uint32_t>(p[2]) << 8) | static_cast<uint32_t>(p[3]);
}

// Exact byte comparison, so case matters: "idat" does not match "IDAT".
bool IsType(const uint8_t* p, const char* name) {
  return p[0] == static_cast<uint8_t>(name[0]) && p[1] == static_cast<uint8_t>(name[1]) &&
         p[2] == static_cast<uint8_t>(name[2]) && p[3] == static_cast<uint8_t>(name[3]);
}

bool IsLetter(uint8_t c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The bit depths each colour type allows.
bool DepthFits(unsigned colourType, unsigned depth) {
  switch (colourType) {
    case 0:
      return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
    case 3:
      return depth == 1 || depth == 2 || depth == 4 || depth == 8;
    case 2:
    case 4:
    case 6:
      return depth == 8 || depth == 16;
    default:
      return false;
  }
}

// d points at the 13 IHDR data bytes: width, height, depth at 8, colour type at 9, then
// compression, filter and interlace. The 64-bit product keeps w*h from wrapping, so sides each
// within the side limit are still refused when together they pass the pixel budget.
const char* CheckHeader(const uint8_t* d) {
  const uint32_t w = Be32(d), h = Be32(d + 4);
  if (w == 0 || h == 0 || w > kMaxSurfaceSide || h > kMaxSurfaceSide ||
      int64_t{w} * h > kMaxSurfacePixels)
    return "image size out of range";
  if (!DepthFits(d[9], d[8]) || d[10] != 0 || d[11] != 0 || d[12] > 1) return "bad IHDR fields";
  return nullptr;
}

}  // namespace

bool LooksLikePng(const uint8_t* data, size_t size) {
  return data && size >= 4 && data[0] == kPngSignature[0] && data[1] == kPngSignature[1] &&
         data[2] == kPngSignature[2] && data[3] == kPngSignature[3];
}

const char* CheckPng(const uint8_t* data, size_t size) {
  if (!data || size < sizeof kPngSignature) return "truncated signature";
  for (size_t i = 0; i < sizeof kPngSignature; ++i)
    if (data[i] != kPngSignature[i]) return "bad signature";
  enum { kNoImageData, kInImageData, kAfterImageData } idat = kNoImageData;
  size_t pos = sizeof kPngSignature;
  bool first = true;
  while (true) {
    // Length, type and CRC take 12 bytes; the data lies between type and CRC.
    if (size - pos < 12) return pos == size ? "no IEND chunk" : "truncated chunk";
    const uint32_t length = Be32(data + pos);
    const uint8_t* type = data + pos + 4;
    if (length > 0x7FFFFFFFu) return "chunk length out of range";
    // Written as a subtraction so nothing can overflow; the check above guarantees pos + 12 <=
    // size.
    if (length > size - pos - 12) return "chunk runs past the end of the file";
    for (int i = 0; i < 4; ++i)
      if (!IsLetter(type[i])) return "bad chunk type";
    const uint32_t stored = Be32(type + 4 + length);
    // The CRC covers the type and the data, hence length + 4 bytes starting at the type.
    const uLong crc = crc32(crc32(0L, Z_NULL, 0), type, static_cast<uInt>(length) + 4);
    if (static_cast<uint32_t>(crc) != stored) return "chunk CRC mismatch";
    const bool isHeader = IsType(type, "IHDR");
    // first is true only for the first chunk, so a missing leading IHDR and a later repeat both
    // stop here.
    if (first != isHeader) return first ? "IHDR is not the first chunk" : "IHDR repeated";
    if (isHeader) {
      if (length != 13) return "bad IHDR length";
      if (const char* why = CheckHeader(type + 4)) return why;
    }
    first = false;
    // Any IDAT enters kInImageData, and the first other chunk after it moves to kAfterImageData,
    // so an IDAT seen later breaks the single run.
    if (IsType(type, "IDAT")) {
      if (idat == kAfterImageData) return "IDAT chunks are not consecutive";
      idat = kInImageData;
    } else if (idat == kInImageData) {
      idat = kAfterImageData;
    }
    if (IsType(type, "IEND")) {
      if (length != 0) return "bad IEND length";
      if (idat == kNoImageData) return "no IDAT chunk";
      return nullptr;  // whatever follows IEND is never read
    }
    pos += size_t{length} + 12;
  }
}

const char* CheckImageData(const uint8_t* data, size_t size) {
  return LooksLikePng(data, size) ? CheckPng(data, size) : nullptr;
}

}  // namespace adv
