/*
 * Tests the XCF layer loader in two ways: against files GIMP saved, compared with the PNG GIMP
 * exported for each layer, and against files that Build writes byte by byte from a TestFile
 * description. A built file's pixels come from Noise, are coded by CodeTile and RunLength, and are
 * checked by WrongPixels against what Converted makes of the same bytes, as 0xAARRGGBB. StderrOf
 * captures the loader's warnings so each case can require an exact message or none. The damage
 * fields of TestLayer and TestFile make Build write faulty offsets, sizes or tiles, so tests can
 * check which layers and tiles still come back. The built file lists layers topmost first, while
 * the loader returns them bottom first.
 */
#include "tools/xcf_reader.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "core/log.h"

using namespace adv;

namespace {

using adv::LoadXcfLayers;
using adv::LoadXcfLayersFromMemory;
using adv::XcfLayer;
using Bytes = std::vector<uint8_t>;

// ADV_SOURCE_DIR comes from the build; the path ends in a slash, so file names are appended
// directly.
const std::string kDataDir = std::string(ADV_SOURCE_DIR) + "/tests/tools/data/xcf/";

// Only for 32-bit surfaces; pitch counts bytes, so the row is found through a byte pointer before
// indexing by pixel.
uint32_t PixelAt(const SDL_Surface* s, int x, int y) {
  return reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) +
                                           static_cast<size_t>(y) * s->pitch)[x];
}

// Any surface SDL_image gives, as 0xAARRGGBB.
uint32_t ReferencePixel(const SDL_Surface* s, int x, int y) {
  // The pixel's bytes are assembled lowest first into a value of 1 to 4 bytes; for a one-byte
  // surface that value is a palette index, which SDL_GetRGBA resolves.
  const uint8_t* p = static_cast<const uint8_t*>(s->pixels) + static_cast<size_t>(y) * s->pitch +
                     x * s->format->BytesPerPixel;
  Uint32 v = 0;
  switch (s->format->BytesPerPixel) {
    case 1:
      v = p[0];
      break;
    case 2:
      v = p[0] | (p[1] << 8);
      break;
    case 3:
      v = p[0] | (p[1] << 8) | (p[2] << 16);
      break;
    default:
      v = p[0] | (p[1] << 8) | (p[2] << 16) | (Uint32{p[3]} << 24);
      break;
  }
  Uint8 r, g, b, a;
  SDL_GetRGBA(v, s->format, &r, &g, &b, &a);
  // A colour-keyed pixel is counted as fully transparent, since the key and not an alpha channel
  // marks it.
  if ((s->flags & SDL_SRCCOLORKEY) && v == s->format->colorkey) a = 0;
  return (Uint32{a} << 24) | (r << 16) | (g << 8) | b;
}

// Runs `load` and returns what it wrote on standard error.
template <typename Load>
std::string StderrOf(Load load) {
  // A warning is written once per text: each case starts afresh.
  adv::ResetWarnings();
  testing::internal::CaptureStderr();
  load();
  return testing::internal::GetCapturedStderr();
}

// ---------------------------------------------------------------------------------------------
// Files as GIMP 2.10 saved them, against the PNG that GIMP exported for each layer
// (data/xcf/make_fixtures.sh makes both).

struct GimpLayer {
  const char* name;
  int x, y, w, h;
  bool visible;
};

struct GimpFile {
  const char* base;
  std::vector<GimpLayer> layers;  // bottom first
};

const GimpFile kGimpFiles[] = {
    {"rgb",  // run-length, colour, with and without alpha
     {{"Background", 0, 0, 120, 90, true},
      {"sprite", 10, 20, 100, 70, true},
      {"corner", -5, -7, 30, 40, false},
      {"overhang", 100, 60, 50, 50, true}}},
    {"grey", {{"Background", 0, 0, 120, 90, true}, {"sprite", 10, 20, 100, 70, true}}},
    {"indexed", {{"Background", 0, 0, 120, 90, true}, {"sprite", 10, 20, 100, 70, true}}},
    {"zlib", {{"Background", 0, 0, 120, 90, true}, {"sprite", 10, 20, 100, 70, true}}},
};

TEST(XcfGimpFiles, LayersMatchWhatGimpExported) {
  for (const GimpFile& file : kGimpFiles) {
    SCOPED_TRACE(file.base);
    std::vector<XcfLayer> layers;
    // A GIMP file must load without a single warning.
    EXPECT_EQ(StderrOf([&] { LoadXcfLayers(kDataDir + file.base + ".xcf", layers); }), "");
    ASSERT_EQ(layers.size(), file.layers.size());
    for (size_t i = 0; i < layers.size(); ++i) {
      const GimpLayer& want = file.layers[i];
      const XcfLayer& got = layers[i];
      SCOPED_TRACE(want.name);
      EXPECT_EQ(got.Name, want.name);
      EXPECT_EQ(std::tie(got.X, got.Y, got.W, got.H), std::tie(want.x, want.y, want.w, want.h));
      EXPECT_EQ(got.Visible, want.visible);
      ASSERT_NE(got.Pixels(), nullptr);
      EXPECT_EQ(std::tie(got.Pixels()->w, got.Pixels()->h), std::tie(want.w, want.h));
      // The loader's surfaces are always checked for 32 bits with alpha in the top byte, the
      // layout PixelAt and the 0xAARRGGBB comparisons assume.
      EXPECT_EQ(got.Pixels()->format->BitsPerPixel, 32);
      EXPECT_EQ(got.Pixels()->format->Amask, 0xFF000000u);
      const std::string png = kDataDir + file.base + "-" + want.name + ".png";
      SDL_Surface* ref = IMG_Load(png.c_str());
      ASSERT_NE(ref, nullptr) << png;
      ASSERT_EQ(std::tie(ref->w, ref->h), std::tie(want.w, want.h));
      int wrong = 0;
      for (int y = 0; y < want.h; ++y) {
        for (int x = 0; x < want.w; ++x) {
          const uint32_t expected = ReferencePixel(ref, x, y);
          uint32_t actual = PixelAt(got.Pixels(), x, y);
          // A PNG palette gives every transparent pixel one colour of its own.
          if (ref->format->BytesPerPixel == 1 && expected >> 24 == 0) actual &= 0xFF000000;
          // Every wrong pixel is counted, but only the first three are reported.
          if (actual != expected && wrong++ < 3)
            ADD_FAILURE() << "pixel (" << x << ", " << y << "): " << std::hex << actual
                          << " instead of " << expected;
        }
      }
      EXPECT_EQ(wrong, 0);
      SDL_FreeSurface(ref);
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Files written here, byte by byte.

void Be16(Bytes* b, uint32_t v) {
  // Most significant byte first, as XCF stores its numbers.
  b->push_back(static_cast<uint8_t>(v >> 8));
  b->push_back(static_cast<uint8_t>(v));
}
void Be32(Bytes* b, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) b->push_back(static_cast<uint8_t>(v >> shift));
}
void Append(Bytes* b, const Bytes& more) {
  b->insert(b->end(), more.begin(), more.end());
}

// Pseudo-random bytes, the same for the same seed.
Bytes Noise(size_t n, uint32_t seed) {
  // A linear congruential step per byte, keeping bits 16 to 23; for seed 0 the first step gives
  // 12345, so the first byte is 0.
  Bytes out(n);
  for (uint8_t& v : out) {
    seed = seed * 1103515245u + 12345u;
    v = static_cast<uint8_t>(seed >> 16);
  }
  return out;
}

// One layer to build; bpp 1 is grey or indexed, 2 adds alpha, 3 is RGB and 4 RGBA, as Converted
// reads them. Zero damage fields and a far_tile of SIZE_MAX leave the layer intact.
struct TestLayer {
  std::string name;
  int x = 0, y = 0;
  uint32_t w = 1, h = 1, bpp = 4;
  bool visible = true;
  Bytes pixels;  // w * h * bpp bytes, row by row
  // Tiles stored as given, in place of the coded pixels.
  std::map<size_t, Bytes> stored_tiles;
  // Damage: a size that the layer record states in place of w x h; another size for the
  // hierarchy; an offset that the layer list names in place of the record's; an offset for one
  // tile.
  uint32_t stated_w = 0, stated_h = 0, hierarchy_w = 0;
  uint64_t listed_offset = 0;
  size_t far_tile = SIZE_MAX;
};

// Version 0 writes the oldest magic and versions from 11 write 8-byte offsets; base 0 is RGB, 1
// grey and 2 indexed; compression 0 stores raw bytes, 1 run-length and 2 zlib.
struct TestFile {
  int version = 11;
  uint32_t base = 0;
  uint32_t precision = 150;
  uint8_t compression = 1;
  Bytes colour_map;                // r, g, b per colour; written when not empty
  int64_t colour_map_length = -1;  // the length the colour map record states; -1: the right one
  Bytes image_properties, layer_properties;  // more records, before the known ones
  std::vector<TestLayer> layers;             // topmost first, as the file lists them
};

// Codes a byte stream as XCF run-length: a byte n up to 126 repeats the next byte n + 1 times, 127
// with a 16-bit count is a long repeat, 256 - n introduces n literal bytes, and 128 with a 16-bit
// count is a long literal stretch. For example 5, 6, 9, 9, 9 becomes 254, 5, 6, 2, 9.
Bytes RunLength(const Bytes& in) {
  Bytes out;
  size_t i = 0;
  while (i < in.size()) {
    size_t run = 1;
    while (i + run < in.size() && in[i + run] == in[i] && run < 65535) ++run;
    // Even a pair of equal bytes becomes a repeat, so 9, 9 codes as 1, 9.
    if (run >= 2) {
      if (run <= 127) {
        out.push_back(static_cast<uint8_t>(run - 1));
      } else {
        out.push_back(127);
        Be16(&out, static_cast<uint32_t>(run));
      }
      out.push_back(in[i]);
      i += run;
      continue;
    }
    // A literal stretch ends before a byte equal to its successor, leaving that pair to start a
    // repeat run; n is at least 1 here because the run above was 1.
    size_t n = 0;
    while (i + n < in.size() && n < 65535 && (i + n + 1 == in.size() || in[i + n + 1] != in[i + n]))
      ++n;
    // At most 127, since 256 - 128 would be the long-literal marker.
    if (n <= 127) {
      out.push_back(static_cast<uint8_t>(256 - n));
    } else {
      out.push_back(128);
      Be16(&out, static_cast<uint32_t>(n));
    }
    out.insert(out.end(), in.begin() + i, in.begin() + i + n);
    i += n;
  }
  return out;
}

// Tiles are 64 x 64 and smaller at the right and bottom edges: for a 100-pixel width, x0 = 64
// gives 36. Run-length codes each channel on its own, all first bytes and then all second bytes,
// while zlib codes the interleaved bytes in one stream.
Bytes CodeTile(const TestFile& f, const TestLayer& l, uint32_t x0, uint32_t y0) {
  const uint32_t w = std::min(64u, l.w - x0), h = std::min(64u, l.h - y0);
  Bytes raw;
  for (uint32_t y = y0; y < y0 + h; ++y) {
    const auto row = l.pixels.begin() + (static_cast<size_t>(y) * l.w + x0) * l.bpp;
    raw.insert(raw.end(), row, row + static_cast<size_t>(w) * l.bpp);
  }
  if (f.compression == 1) {
    Bytes out;
    for (uint32_t c = 0; c < l.bpp; ++c) {
      Bytes channel;
      for (size_t i = c; i < raw.size(); i += l.bpp) channel.push_back(raw[i]);
      Append(&out, RunLength(channel));
    }
    return out;
  }
  if (f.compression == 2) {
    uLongf size = compressBound(raw.size());
    Bytes out(size);
    EXPECT_EQ(compress(out.data(), &size, raw.data(), raw.size()), Z_OK);
    out.resize(size);
    return out;
  }
  return raw;
}

// Offsets are written as zero placeholders and patched once the record they point to is written;
// from version 11 each offset takes 8 bytes, before that 4.
Bytes Build(const TestFile& f) {
  Bytes out;
  const bool wide = f.version >= 11;
  auto offset = [&](uint64_t v) {
    if (wide) Be32(&out, static_cast<uint32_t>(v >> 32));
    Be32(&out, static_cast<uint32_t>(v));
  };
  auto patch = [&](size_t at, uint64_t v) {
    const int size = wide ? 8 : 4;
    for (int i = 0; i < size; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * (size - 1 - i)));
  };
  // Version 0 gives "file"; any other is "v" and three digits, so 7 gives "v007".
  char tag[16];
  if (f.version == 0)
    std::snprintf(tag, sizeof tag, "file");
  else
    std::snprintf(tag, sizeof tag, "v%03d", f.version);
  const std::string magic = std::string("gimp xcf ") + tag;
  out.assign(magic.begin(), magic.end());
  out.push_back(0);
  // A canvas smaller than most layers here: a layer keeps all its pixels whatever the canvas.
  Be32(&out, 50);
  Be32(&out, 40);
  Be32(&out, f.base);
  // Only versions from 4 have a precision field; 150 is accepted and 250 is refused in
  // XcfRefusals.
  if (f.version >= 4) Be32(&out, f.precision);
  // Extra image records go before the known ones, so the loader must skip them by their stated
  // size to reach the rest.
  Append(&out, f.image_properties);
  if (!f.colour_map.empty()) {
    const uint32_t n = static_cast<uint32_t>(f.colour_map.size() / 3);
    // Record 1 states its length, the colour count and then the colours; the right length for 7
    // colours is 4 + 21 = 25.
    Be32(&out, 1);
    Be32(&out, f.colour_map_length >= 0 ? static_cast<uint32_t>(f.colour_map_length) : 4 + 3 * n);
    Be32(&out, n);
    Append(&out, f.colour_map);
  }
  // The record carrying the compression byte, then an empty type-0 record that ends the image
  // properties.
  Be32(&out, 17);
  Be32(&out, 1);
  out.push_back(f.compression);
  Be32(&out, 0);
  Be32(&out, 0);
  const size_t list = out.size();
  // One slot per layer plus a final zero ending the list, then the empty channel list.
  for (size_t i = 0; i <= f.layers.size(); ++i) offset(0);
  offset(0);  // no channels
  for (size_t i = 0; i < f.layers.size(); ++i) {
    const TestLayer& l = f.layers[i];
    // A damaged layer names listed_offset here while its record is still written at the real
    // position.
    patch(list + i * (wide ? 8 : 4), l.listed_offset ? l.listed_offset : out.size());
    Be32(&out, l.stated_w ? l.stated_w : l.w);
    Be32(&out, l.stated_h ? l.stated_h : l.h);
    // Type is twice the base, plus 1 for an even byte count: RGBA gives 1, grey with alpha 3,
    // plain indexed 4.
    Be32(&out, f.base * 2 + (l.bpp % 2 == 0 ? 1 : 0));
    // An unnamed layer has a zero length and no bytes, not even a terminator.
    if (l.name.empty()) {
      Be32(&out, 0);
    } else {
      Be32(&out, static_cast<uint32_t>(l.name.size() + 1));
      out.insert(out.end(), l.name.begin(), l.name.end());
      out.push_back(0);
    }
    Append(&out, f.layer_properties);
    // Record 15 holds the offsets in 8 bytes; a negative offset goes in as its 32-bit two's
    // complement.
    for (uint32_t v : {15u, 8u, static_cast<uint32_t>(l.x), static_cast<uint32_t>(l.y)})
      Be32(&out, v);
    // Record 8 holds the visibility in 4 bytes; the final pair ends the layer properties.
    for (uint32_t v : {8u, 4u, l.visible ? 1u : 0u, 0u, 0u}) Be32(&out, v);
    const size_t hierarchy_at = out.size();
    offset(0);
    offset(0);  // no mask
    // The hierarchy starts right after the mask slot, so the first slot is patched to point there.
    patch(hierarchy_at, out.size());
    Be32(&out, l.hierarchy_w ? l.hierarchy_w : l.w);
    Be32(&out, l.h);
    Be32(&out, l.bpp);
    // Two level slots and a terminator; the smaller level is written first into the second slot,
    // and the full level after it goes into the first.
    const size_t levels_at = out.size();
    offset(0);
    offset(0);  // a smaller level without tiles, as GIMP writes them
    offset(0);
    patch(levels_at + (wide ? 8 : 4), out.size());
    Be32(&out, l.w / 2);
    Be32(&out, l.h / 2);
    offset(0);
    patch(levels_at, out.size());
    Be32(&out, l.w);
    Be32(&out, l.h);
    // Ceiling division: 100 x 70 gives 2 columns and 2 rows, four tiles.
    const uint32_t columns = (l.w + 63) / 64, rows = (l.h + 63) / 64;
    const size_t tiles_at = out.size();
    for (uint32_t t = 0; t <= columns * rows; ++t) offset(0);
    for (uint32_t t = 0; t < columns * rows; ++t) {
      // Tiles go row by row, so tile t starts at column t % columns and row t / columns; far_tile
      // points far past any file written here.
      patch(tiles_at + t * (wide ? 8 : 4), t == l.far_tile ? 0xFFFFFFF0u : out.size());
      auto stored = l.stored_tiles.find(t);
      Append(&out, stored != l.stored_tiles.end()
                       ? stored->second
                       : CodeTile(f, l, t % columns * 64, t / columns * 64));
    }
  }
  return out;
}

// The pixel a layer's bytes stand for, as 0xAARRGGBB.
uint32_t Converted(const TestFile& f, const TestLayer& l, size_t i) {
  const uint8_t* p = &l.pixels[i * l.bpp];
  if (l.bpp <= 2) {
    const uint32_t alpha = l.bpp == 2 ? p[1] : 255;
    const uint32_t colour = f.base == 2
                                ? (f.colour_map[p[0] * 3] << 16) |
                                      (f.colour_map[p[0] * 3 + 1] << 8) | f.colour_map[p[0] * 3 + 2]
                                : p[0] * 0x010101u;
    return (alpha << 24) | colour;
  }
  return (uint32_t{l.bpp == 4 ? p[3] : 255u} << 24) | (p[0] << 16) | (p[1] << 8) | p[2];
}

// Counts the layer's wrong pixels: tiles before `good_tiles` should be as the bytes say, the
// rest transparent.
int WrongPixels(const TestFile& f, const TestLayer& want, const XcfLayer& got, size_t good_tiles,
                bool report) {
  // A missing surface or another size counts as one wrong pixel, enough to fail any caller that
  // wants zero.
  if (!got.Pixels() || got.W != static_cast<int>(want.w) || got.H != static_cast<int>(want.h)) {
    if (report) ADD_FAILURE() << want.name << ": no surface or another size";
    return 1;
  }
  const uint32_t columns = (want.w + 63) / 64;
  int wrong = 0;
  for (uint32_t y = 0; y < want.h; ++y) {
    for (uint32_t x = 0; x < want.w; ++x) {
      // Tiles are numbered row by row, as Build writes them.
      const size_t tile = y / 64 * columns + x / 64;
      // Tiles from good_tiles on must be fully transparent black, not left as stray bytes.
      const uint32_t expected = tile < good_tiles ? Converted(f, want, y * want.w + x) : 0;
      const uint32_t actual = PixelAt(got.Pixels(), static_cast<int>(x), static_cast<int>(y));
      if (actual != expected && wrong++ < 3 && report)
        ADD_FAILURE() << want.name << " pixel (" << x << ", " << y << "): " << std::hex << actual
                      << " instead of " << expected;
    }
  }
  return wrong;
}

void ExpectPixels(const TestFile& f, const TestLayer& want, const XcfLayer& got,
                  size_t good_tiles = SIZE_MAX) {
  // The default SIZE_MAX counts every tile as decoded.
  WrongPixels(f, want, got, good_tiles, true);
}

// Random pixels; colour indices stay inside a map of `colours`.
TestLayer MakeLayer(std::string name, int x, int y, uint32_t w, uint32_t h, uint32_t bpp,
                    uint32_t seed, uint32_t colours = 0) {
  TestLayer l;
  l.name = std::move(name);
  l.x = x;
  l.y = y;
  l.w = w;
  l.h = h;
  l.bpp = bpp;
  l.pixels = Noise(static_cast<size_t>(w) * h * bpp, seed);
  // Only the first byte of each pixel is the index; an alpha byte after it keeps its random value.
  if (colours)
    for (size_t i = 0; i < l.pixels.size(); i += bpp) l.pixels[i] %= colours;
  // Runs of equal bytes, so that run-length coding uses its repeat runs too.
  for (size_t i = 0; i + 10 * bpp < l.pixels.size(); i += 97 * bpp)
    for (size_t k = bpp; k < 10 * bpp; ++k) l.pixels[i + k] = l.pixels[i + k % bpp];
  return l;
}

// Seven colours, three bytes each; TwoLayers keeps indices below 7.
const Bytes kColourMap = {255, 0,   0,   0,  255, 0, 0, 0, 255, 10, 20,
                          30,  200, 100, 50, 1,   2, 3, 9, 9,   9};

// A layer of 100 x 70 pixels (tiles 64 x 64, 36 x 64, 64 x 6 and 36 x 6) under an unnamed layer
// with alpha of 65 x 130 pixels (six tiles, one column a single pixel wide).
TestFile TwoLayers(uint32_t base, uint8_t compression, int version) {
  TestFile f;
  f.version = version;
  f.base = base;
  f.compression = compression;
  const uint32_t colours = base == 2 ? 7 : 0;
  if (base == 2) f.colour_map = kColourMap;
  // RGB layers get 3 bytes per pixel and the others 1; the top layer gets one more for alpha.
  const uint32_t bpp = base == 0 ? 3 : 1;
  f.layers.push_back(MakeLayer("", -3, 5, 65, 130, bpp + 1, 2, colours));
  f.layers.push_back(MakeLayer("bottom", 10, 20, 100, 70, bpp, 1, colours));
  return f;
}

class XcfCodings : public testing::TestWithParam<std::tuple<uint32_t, uint8_t, int>> {};

TEST_P(XcfCodings, EveryPixelTypeCodingAndVersionReads) {
  const auto [base, compression, version] = GetParam();
  const TestFile f = TwoLayers(base, compression, version);
  const Bytes file = Build(f);
  std::vector<XcfLayer> layers;
  EXPECT_EQ(StderrOf([&] { LoadXcfLayersFromMemory(file.data(), file.size(), "t", layers); }), "");
  ASSERT_EQ(layers.size(), 2u);
  // Bottom first: the file's second layer comes back as the first.
  EXPECT_EQ(layers[0].Name, "bottom");
  EXPECT_EQ(std::tie(layers[0].X, layers[0].Y), std::tie(f.layers[1].x, f.layers[1].y));
  ExpectPixels(f, f.layers[1], layers[0]);
  EXPECT_EQ(layers[1].Name, "");
  EXPECT_EQ(std::tie(layers[1].X, layers[1].Y), std::tie(f.layers[0].x, f.layers[0].y));
  ExpectPixels(f, f.layers[0], layers[1]);
}

// 27 combinations of base, compression and version; version 0 and 7 use 4-byte offsets, with a
// precision field only in 7, and 11 uses 8-byte ones.
INSTANTIATE_TEST_SUITE_P(AllKinds, XcfCodings,
                         testing::Combine(testing::Values(0u, 1u, 2u),
                                          testing::Values<uint8_t>(0, 1, 2),
                                          testing::Values(0, 7, 11)));

// One grey layer whose only tile is stored as given.
TestFile OneStoredTile(uint32_t w, uint32_t h, Bytes tile, uint8_t compression = 1) {
  TestFile f;
  f.base = 1;
  f.compression = compression;
  TestLayer l = MakeLayer("grey", 0, 0, w, h, 1, 3);
  l.stored_tiles[0] = std::move(tile);
  f.layers.push_back(std::move(l));
  return f;
}

TEST(XcfRunLength, RunsDecodeAsCoded) {
  struct Case {
    Bytes coded, decoded;
  };
  // In the third case, 0, 4 is a repeat of one, 253 gives three literals, and 127, 0, 0, 9 is a
  // long repeat of zero bytes that adds nothing.
  const Case cases[] = {
      {{254, 5, 6, 2, 9}, {5, 6, 9, 9, 9}},                         // two literals, three nines
      {{127, 0, 3, 7, 128, 0, 2, 1, 2}, {7, 7, 7, 1, 2}},           // the long forms
      {{0, 4, 253, 1, 2, 3, 127, 0, 0, 9, 0, 4}, {4, 1, 2, 3, 4}},  // a long run of none
  };
  for (const Case& c : cases) {
    const TestFile f = OneStoredTile(static_cast<uint32_t>(c.decoded.size()), 1, c.coded);
    const Bytes file = Build(f);
    std::vector<XcfLayer> layers;
    EXPECT_EQ(StderrOf([&] { LoadXcfLayersFromMemory(file.data(), file.size(), "t", layers); }),
              "");
    ASSERT_EQ(layers.size(), 1u);
    for (size_t x = 0; x < c.decoded.size(); ++x)
      EXPECT_EQ(PixelAt(layers[0].Pixels(), static_cast<int>(x), 0),
                0xFF000000u | c.decoded[x] * 0x010101u)
          << x;
  }
}

TEST(XcfProperties, ColourMapIsReadByItsLayoutAndUnknownRecordsBySize) {
  TestFile f = TwoLayers(2, 1, 11);
  // The stated length is wrong for 7 colours, so the map can only be read by its count.
  f.colour_map_length = 4 + 7;  // what old GIMP versions wrote: n + 4
  for (Bytes* records : {&f.image_properties, &f.layer_properties}) {
    // Each extra record has a stated size that lets the loader skip its payload, whether it is 6
    // bytes or none.
    Be32(records, 21);  // parasites
    Be32(records, 6);
    Append(records, {1, 2, 3, 4, 5, 6});
    Be32(records, 99);  // a type no version knows, with an empty payload
    Be32(records, 0);
  }
  // The file's second layer is the bottom one, which comes back first, so the first result must be
  // hidden.
  f.layers[1].visible = false;
  const Bytes file = Build(f);
  std::vector<XcfLayer> layers;
  EXPECT_EQ(StderrOf([&] { LoadXcfLayersFromMemory(file.data(), file.size(), "t", layers); }), "");
  ASSERT_EQ(layers.size(), 2u);
  EXPECT_FALSE(layers[0].Visible);
  EXPECT_TRUE(layers[1].Visible);
  ExpectPixels(f, f.layers[1], layers[0]);
  ExpectPixels(f, f.layers[0], layers[1]);
}

TEST(XcfPixelTypes, LayersThatCannotBeConvertedAreDeliveredTransparent) {
  struct Case {
    uint32_t bpp;
    std::string message;
  };
  // A colour picture has no one- or two-byte pixels; no picture has five-byte ones.
  const Case cases[] = {
      {1, "Unknown Gimp image type (0)\n"}, {2, "Unknown Gimp image type (0)\n"}, {5, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bpp);
    TestFile f;
    f.layers.push_back(MakeLayer("good", 0, 0, 20, 10, 4, 4));
    f.layers.push_back(MakeLayer("odd", 1, 2, 70, 3, c.bpp, 5));
    const Bytes file = Build(f);
    std::vector<XcfLayer> layers;
    EXPECT_EQ(StderrOf([&] { LoadXcfLayersFromMemory(file.data(), file.size(), "t", layers); }),
              c.message);
    ASSERT_EQ(layers.size(), 2u);
    EXPECT_EQ(layers[0].Name, "odd");
    // With no good tiles, the layer must come back at its size but fully transparent.
    ExpectPixels(f, f.layers[1], layers[0], 0);
    ExpectPixels(f, f.layers[0], layers[1]);
  }
}

TEST(XcfRefusals, FilesThatAreNotReadGiveNoLayers) {
  struct Case {
    const char* what;
    Bytes file;
    std::string message;  // the whole message, or the part after "XCF file t: "
  };
  TestFile compression3 = TwoLayers(0, 1, 11);
  compression3.compression = 3;
  TestFile precision16 = TwoLayers(0, 1, 11);
  precision16.precision = 250;
  TestFile broken_list = TwoLayers(0, 1, 11);
  Bytes broken_list_file = Build(broken_list);
  broken_list_file.resize(60);  // inside the second entry
  // Starts with the PNG signature, so the magic check fails at once.
  const std::string png = "\x89PNG\r\n\x1a\n and more bytes";
  const Case cases[] = {
      {"compression 3", Build(compression3), "Unsupported Compression.\n"},
      {"16-bit channels", Build(precision16),
       "XCF file t: only 8-bit integer channels are read, not precision 250\n"},
      {"not XCF", Bytes(png.begin(), png.end()), "XCF file t: not an XCF file\n"},
      {"empty", Bytes(), "XCF file t: not an XCF file\n"},
      {"cut in the layer list", broken_list_file, "XCF file t: truncated layer list\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<XcfLayer> layers;
    EXPECT_EQ(StderrOf([&] { LoadXcfLayersFromMemory(c.file.data(), c.file.size(), "t", layers); }),
              c.message);
    EXPECT_TRUE(layers.empty());
  }
  std::vector<XcfLayer> none;
  EXPECT_EQ(StderrOf([&] {
              // A file that is not there gives Missing and prints nothing.
              EXPECT_EQ(LoadXcfLayers(kDataDir + "missing.xcf", none), adv::LoadResult::Missing);
            }),
            "");
  EXPECT_TRUE(none.empty());
}

TEST(XcfDamage, ADamagedLayerCostsOnlyItselfOrItsLaterTiles) {
  struct Case {
    const char* what;
    std::function<void(TestFile*)> damage;
    std::string message;    // after "XCF file t: "
    bool top_delivered;     // the top layer is 100 x 70: four tiles
    size_t top_good_tiles;  // tiles of it decoded before the fault
  };
  const Case cases[] = {
      {"layer offset beyond the file", [](TestFile* f) { f->layers[0].listed_offset = 1u << 30; },
       "damaged layer record at offset 1073741824", false, 0},
      {"huge layer", [](TestFile* f) { f->layers[0].stated_w = f->layers[0].stated_h = 100000; },
       "layer \"top\" of 100000x100000 pixels is too large", false, 0},
      {"wider than SDL makes surfaces", [](TestFile* f) { f->layers[0].stated_w = 16384; },
       "layer \"top\" of 16384x70 pixels is too large", false, 0},
      {"hierarchy of another size", [](TestFile* f) { f->layers[0].hierarchy_w = 99; },
       "damaged pixel hierarchy of layer \"top\"", false, 0},
      {"tile offset beyond the file", [](TestFile* f) { f->layers[0].far_tile = 3; },
       "damaged pixel hierarchy of layer \"top\"", false, 0},
      {"run overruns its tile",
       [](TestFile* f) {
         // A long repeat of 65535 bytes exceeds the 384 bytes of the 64 x 6 tile; tiles 0 and 1
         // stay decoded, and tiles 2 and 3 come back transparent.
         f->layers[0].stored_tiles[2] = {127, 0xFF, 0xFF, 1};
       },
       "run-length data overruns its tile in layer \"top\"", true, 2},
      {"colour index beyond the map",
       [](TestFile* f) {
         f->base = 2;
         f->colour_map = kColourMap;
         for (TestLayer& l : f->layers) {
           l = MakeLayer(l.name, l.x, l.y, l.w, l.h, 1, 8, 7);
         }
         // With one byte per pixel, index 64 is row 0, column 64; index 7 lies just past a map of
         // 7 colours.
         f->layers[0].pixels[64] = 7;  // first pixel of the second tile
       },
       "colour index 7 beyond the colour map of 7 colours in layer \"top\"", true, 1},
      {"damaged zlib stream",
       [](TestFile* f) {
         f->compression = 2;
         // A zlib header followed by bytes that cannot be inflated, in the last of the four tiles.
         f->layers[0].stored_tiles[3] = {0x78, 0x9C, 0xFF, 0xFF, 0xFF};
       },
       "damaged zlib tile in layer \"top\"", true, 3},
      {"name with a line break",
       [](TestFile* f) {
         f->layers[0].name = "t\no\rp";
         f->layers[0].hierarchy_w = 1;
       },
       "damaged pixel hierarchy of layer \"t?o?p\"", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestFile f;
    // The top layer has four tiles of RGBA; the bottom layer has a single RGB tile and must
    // survive every damage to the top one.
    f.layers.push_back(MakeLayer("top", 5, 6, 100, 70, 4, 6));
    f.layers.push_back(MakeLayer("bottom", 0, 0, 30, 40, 3, 7));
    c.damage(&f);
    const Bytes file = Build(f);
    std::vector<XcfLayer> layers;
    EXPECT_EQ(StderrOf([&] { LoadXcfLayersFromMemory(file.data(), file.size(), "t", layers); }),
              "XCF file t: " + c.message + "\n");
    ASSERT_EQ(layers.size(), c.top_delivered ? 2u : 1u);
    EXPECT_EQ(layers[0].Name, "bottom");
    ExpectPixels(f, f.layers[1], layers[0]);
    if (c.top_delivered) ExpectPixels(f, f.layers[0], layers[1], c.top_good_tiles);
  }
}

TEST(XcfDamage, EveryTruncationGivesOneLineAndWholeTilesOnly) {
  TestFile f;
  f.base = 1;
  f.layers.push_back(MakeLayer("top", 0, 0, 3, 70, 2, 9));  // two tiles
  f.layers.push_back(MakeLayer("bottom", 0, 0, 4, 4, 2, 10));
  const Bytes whole = Build(f);
  // Every length short of the whole file is tried, so every field and tile boundary gets cut once.
  for (size_t size = 0; size < whole.size(); ++size) {
    SCOPED_TRACE(size);
    const Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size));
    std::vector<XcfLayer> layers;
    const std::string message =
        StderrOf([&] { LoadXcfLayersFromMemory(cut.data(), cut.size(), "t", layers); });
    // Each cut must give exactly one line of warning.
    ASSERT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
    ASSERT_LE(layers.size(), 2u);
    // A tile is written whole or not at all.
    for (const XcfLayer& l : layers) {
      const TestLayer& want = l.Name == "top" ? f.layers[0] : f.layers[1];
      const size_t tiles = l.Name == "top" ? 2 : 1;
      bool some = false;
      // A layer passes if its pixels match some count of leading good tiles, so a partly decoded
      // tile fails.
      for (size_t good = 0; good <= tiles; ++good)
        some |= WrongPixels(f, want, l, good, false) == 0;
      EXPECT_TRUE(some) << l.Name;
    }
  }
}

TEST(XcfLayerRecord, OwnsItsSurfaceUntilReleased) {
  SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, 3, 2, 32, adv::kXcfRedMask,
                                        adv::kXcfGreenMask, adv::kXcfBlueMask, adv::kXcfAlphaMask);
  // W and H are taken from the surface.
  XcfLayer a("a", 4, 5, s);
  EXPECT_EQ(std::tie(a.W, a.H), std::tie(s->w, s->h));
  XcfLayer b(std::move(a));
  // After the move only b holds the surface.
  EXPECT_EQ(a.Pixels(), nullptr);
  EXPECT_EQ(b.Pixels(), s);
  XcfLayer c;
  c = std::move(b);
  EXPECT_EQ(c.Pixels(), s);
  EXPECT_EQ(c.Name, "a");
  // Release hands the surface to the caller, who then frees it; the layer keeps no pointer to it.
  SDL_Surface* mine = c.Release();
  EXPECT_EQ(mine, s);
  EXPECT_EQ(c.Pixels(), nullptr);
  SDL_FreeSurface(mine);
}

}  // namespace
