/*
 * Provides the engine's zlib calls for the browser build. crc32 is computed here from a lazily
 * built table, compress2 uses stb_image_write's zlib encoder, and uncompress and inflate use
 * stb_image's zlib decoder. Sizes above INT_MAX are refused because stb takes int lengths. inflate
 * works in one shot: the stream only carries pointers and totals between inflateInit, inflate and
 * inflateEnd.
 */
#include <zlib.h>

#include <climits>
#include <cstdlib>
#include <cstring>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_NO_FAILURE_STRINGS_OFF
#include <stb_image.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb_image_write.h>

uLong crc32(uLong crc, const Bytef* data, uInt length) {
  // The lookup table is built on the first call and kept for later calls.
  static uLong table[256];
  static bool ready = false;
  if (!ready) {
    for (uLong n = 0; n < 256; ++n) {
      uLong c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320UL ^ (c >> 1) : c >> 1;
      table[n] = c;
    }
    ready = true;
  }
  // A null buffer returns 0, the starting value of a checksum.
  if (!data) return 0;
  // Inverting the value before and after lets calls chain: crc32(crc32(0, a), b) equals the
  // checksum of a followed by b.
  crc = crc ^ 0xFFFFFFFFUL;
  for (uInt i = 0; i < length; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
  // uLong may be wider than 32 bits, so the result is masked.
  return (crc ^ 0xFFFFFFFFUL) & 0xFFFFFFFFUL;
}

uLong compressBound(uLong length) {
  // stb's encoder may grow incompressible data a little more than zlib's stored blocks.
  return length + length / 8 + 64;
}

int compress2(Bytef* dest, uLongf* destLength, const Bytef* source, uLong sourceLength, int level) {
  if (sourceLength > INT_MAX) return Z_BUF_ERROR;
  int packed = 0;
  unsigned char* out = stbi_zlib_compress(const_cast<unsigned char*>(source),
                                          static_cast<int>(sourceLength), &packed, level);
  if (!out) return Z_BUF_ERROR;
  // Output is copied only when it fits; otherwise dest and *destLength stay unchanged and
  // Z_BUF_ERROR is returned.
  const bool fits = static_cast<uLong>(packed) <= *destLength;
  if (fits) {
    std::memcpy(dest, out, static_cast<size_t>(packed));
    *destLength = static_cast<uLongf>(packed);
  }
  STBIW_FREE(out);
  return fits ? Z_OK : Z_BUF_ERROR;
}

int uncompress(Bytef* dest, uLongf* destLength, const Bytef* source, uLong sourceLength) {
  if (sourceLength > INT_MAX || *destLength > INT_MAX) return Z_BUF_ERROR;
  const int n = stbi_zlib_decode_buffer(
      reinterpret_cast<char*>(dest), static_cast<int>(*destLength),
      reinterpret_cast<const char*>(source), static_cast<int>(sourceLength));
  // A corrupt stream and an output buffer that is too small both arrive as a negative count and
  // become Z_DATA_ERROR.
  if (n < 0) return Z_DATA_ERROR;
  *destLength = static_cast<uLongf>(n);
  return Z_OK;
}

int inflateInit(z_stream* stream) {
  stream->total_in = stream->total_out = 0;
  return Z_OK;
}

int inflate(z_stream* stream, int flush) {
  if (flush != Z_FINISH || stream->avail_in > INT_MAX || stream->avail_out > INT_MAX)
    return Z_BUF_ERROR;
  const int n = stbi_zlib_decode_buffer(
      reinterpret_cast<char*>(stream->next_out), static_cast<int>(stream->avail_out),
      reinterpret_cast<const char*>(stream->next_in), static_cast<int>(stream->avail_in));
  if (n < 0) return Z_DATA_ERROR;
  stream->next_out += n;
  stream->avail_out -= static_cast<uInt>(n);
  stream->total_out += static_cast<uLong>(n);
  // The decoder does not report how much input it read, so all input counts as consumed.
  stream->total_in += stream->avail_in;
  stream->next_in += stream->avail_in;
  stream->avail_in = 0;
  return Z_STREAM_END;
}

int inflateEnd(z_stream*) {
  return Z_OK;
}
