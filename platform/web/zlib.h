// The parts of zlib the engine uses (chunk checksums, deflating saved pixels, inflating XCF
// tiles and saved pixels), for the browser
// build, which has no zlib: the checksum computed here and inflation by stb_image's decoder.
#pragma once

#include <cstddef>

using uLong = unsigned long;
using uInt = unsigned int;
using Bytef = unsigned char;
using uLongf = unsigned long;

#define Z_NULL nullptr
#define Z_OK 0
#define Z_STREAM_END 1
#define Z_FINISH 4
#define Z_DATA_ERROR (-3)
#define Z_BUF_ERROR (-5)

uLong crc32(uLong crc, const Bytef* data, uInt length);
uLong compressBound(uLong length);
// A zlib stream of `source` into `dest` (at most *destLength bytes); the level is a hint.
int compress2(Bytef* dest, uLongf* destLength, const Bytef* source, uLong sourceLength, int level);
// Inflates the zlib stream `source` into `dest` (at most *destLength bytes, set to the bytes made).
int uncompress(Bytef* dest, uLongf* destLength, const Bytef* source, uLong sourceLength);

struct z_stream {
  const Bytef* next_in = nullptr;
  uInt avail_in = 0;
  uLong total_in = 0;
  Bytef* next_out = nullptr;
  uInt avail_out = 0;
  uLong total_out = 0;
};

int inflateInit(z_stream* stream);
// Inflates the whole input at once (only Z_FINISH is supported).
int inflate(z_stream* stream, int flush);
int inflateEnd(z_stream* stream);
