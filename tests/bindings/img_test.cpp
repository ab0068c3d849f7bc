// The pixel-level methods of the script image class, checked on the pixels themselves.
#include "bindings/img.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "scene/scene_fixture.h"

using namespace adv;

namespace {

using namespace testscene;

// ---- a PNG with an alpha channel, written by hand (SDL_image 1.2 cannot write PNG) ----

uint32_t Crc32(const std::vector<uint8_t>& bytes, size_t from) {
  // CRC-32 as PNG chunks use it, computed bit by bit with the reflected polynomial. The caller
  // passes `from` so the checksum covers only the chunk type and data, not the length already
  // written before them.
  uint32_t c = 0xFFFFFFFFu;
  for (size_t i = from; i < bytes.size(); ++i) {
    c ^= bytes[i];
    // `0u - (c & 1u)` is all ones when the low bit is set and zero when it is clear, so the
    // polynomial is XORed in only for odd values, with no branch.
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
  }
  // The register starts at all ones and ends inverted, as CRC-32 requires; without both steps PNG
  // readers reject the chunk.
  return ~c;
}

// Appends v most significant byte first, as PNG stores every integer field; 13 becomes 00 00 00
// 0D.
void Be32(std::vector<uint8_t>& out, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(v >> s));
}

// The length counts the data alone, while the CRC covers type and data. `start` is taken after the
// length so the checksum begins at the type. `type` must point at four characters.
void Chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
  Be32(out, static_cast<uint32_t>(data.size()));
  const size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  Be32(out, Crc32(out, start));
}

// Components are plain ints so tests can pass and compare values outside 0..255, such as the -1
// that At starts from.
struct Rgba {
  int R, G, B, A;
};

// An 8-bit RGBA PNG of one row; the image data is one stored (uncompressed) deflate block.
void WritePngRow(const std::string& path, const std::vector<Rgba>& row) {
  // Each PNG scanline begins with its own filter byte, and the image has one row, so one leading
  // byte suffices.
  std::vector<uint8_t> raw{0};  // filter type "none"
  for (const Rgba& p : row)
    for (int v : {p.R, p.G, p.B, p.A}) raw.push_back(static_cast<uint8_t>(v));
  // Adler-32 over the uncompressed bytes: `a` starts at 1, and both sums are taken mod 65521. The
  // zlib stream must end with it.
  uint32_t a = 1, b = 0;
  for (uint8_t v : raw) {
    a = (a + v) % 65521;
    b = (b + a) % 65521;
  }
  // A stored block holds at most 65535 bytes, so 1 + 4 × pixels must fit. Three pixels make 13
  // bytes.
  const uint16_t len = static_cast<uint16_t>(raw.size());
  // After the stream header come LEN and its one's complement NLEN, both low byte first, unlike
  // the big-endian PNG fields around them.
  std::vector<uint8_t> z{0x78,
                         0x01,
                         0x01,
                         static_cast<uint8_t>(len),
                         static_cast<uint8_t>(len >> 8),
                         static_cast<uint8_t>(~len),
                         static_cast<uint8_t>(~len >> 8)};
  z.insert(z.end(), raw.begin(), raw.end());
  // The Adler-32 sum follows the raw data, high half (b) first.
  Be32(z, (b << 16) | a);
  std::vector<uint8_t> ihdr;
  // The width is the pixel count and the height is always 1.
  Be32(ihdr, static_cast<uint32_t>(row.size()));
  Be32(ihdr, 1);
  ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA
  // The fixed PNG signature comes first, then IHDR; IEND comes last and is empty.
  std::vector<uint8_t> png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Chunk(png, "IHDR", ihdr);
  Chunk(png, "IDAT", z);
  Chunk(png, "IEND", {});
  // ASSERT_NE only returns from this function, so on failure the caller carries on without a file.
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(png.data(), 1, png.size(), f);
  std::fclose(f);
}

// ---- fixture ----------------------------------------------------------------------------

class ImgTest : public SceneTest {
 protected:
  // The method table is registered after the scene exists so NewImg can hand ImgObject::Methods to
  // every object. TearDown frees it before the scene goes, in mirror order.
  void SetUp() override {
    SceneTest::SetUp();
    ImgObject::RegisterMethods();
  }
  void TearDown() override {
    ImgObject::FreeMethods();
    SceneTest::TearDown();
  }
  // The caller owns the object. Most tests wrap it in ImgPtr; the lifecycle test retires it itself
  // instead.
  static ImgObject* NewImg(const char* name = "pic") {
    return new ImgObject(ImgObject::Methods, name);
  }
  // Channels start at -1, so a failed read shows -1s next to the failing EXPECT and its
  // coordinates. The coordinates are scene coordinates: (10,20) is the top-left pixel of an image
  // placed at (10,20).
  static Rgba At(Image& img, int x, int y) {
    int r = -1, g = -1, b = -1, a = -1;
    EXPECT_TRUE(img.GetRGBA(x, y, &r, &g, &b, &a)) << x << "," << y;
    return {r, g, b, a};
  }
  static void ExpectRgba(Image& img, int x, int y, Rgba want) {
    const Rgba got = At(img, x, y);
    EXPECT_EQ(got.R, want.R) << x << "," << y;
    EXPECT_EQ(got.G, want.G) << x << "," << y;
    EXPECT_EQ(got.B, want.B) << x << "," << y;
    EXPECT_EQ(got.A, want.A) << x << "," << y;
  }
  // The pixel is read back through the screen's own format, so the result does not depend on its
  // channel layout.
  static int ScreenRed(int x, int y) {
    Uint8 r, g, b;
    SDL_GetRGB(ScreenAt(x, y), gScreen->format, &r, &g, &b);
    return r;
  }
};

using ImgPtr = std::unique_ptr<ImgObject>;

// getpx and getposx share 6, getpy and getposy share 7, and 26 and 27 are given to no name. So 38
// names land on 36 of the numbers 0..37.
TEST_F(ImgTest, MethodTableHas38NamesOn36Numbers) {
  ASSERT_NE(ImgObject::Methods, nullptr);
  EXPECT_STREQ(ImgObject::Methods->Name.CStr(), "img");
  static const struct {
    const char* Name;
    int Number;
  } kNames[] = {
      {"create", 0},        {"copy", 1},       {"load", 2},    {"lodx", 3},     {"lody", 4},
      {"setpos", 5},        {"getpx", 6},      {"getposx", 6}, {"getpy", 7},    {"getposy", 7},
      {"getcx", 8},         {"getcy", 9},      {"getex", 10},  {"getey", 11},   {"setz", 12},
      {"getz", 13},         {"isin", 14},      {"move", 15},   {"show", 16},    {"hide", 17},
      {"transparency", 18}, {"save", 19},      {"blit", 20},   {"clip", 21},    {"geth", 22},
      {"getw", 23},         {"isvisible", 24}, {"getpos", 25}, {"getrgba", 28}, {"getrgb", 29},
      {"clone", 30},        {"putrgba", 31},   {"putrgb", 32}, {"equal", 33},   {"convert", 34},
      {"erase", 35},        {"paint", 36},     {"fileok", 37}};
  static_assert(sizeof kNames / sizeof kNames[0] == 38);
  for (const auto& n : kNames) {
    auto* node = ImgObject::Methods->Methods.Find(n.Name);
    ASSERT_NE(node, nullptr) << n.Name;
    EXPECT_EQ(node->Value, n.Number) << n.Name;
  }
  int defined = 0;
  // Walk also visits nodes whose value is negative; only non-negative ones are methods. A count of
  // exactly 38 shows the table has no method beyond kNames.
  ImgObject::Methods->Methods.Walk([&](const char* name, auto* node) {
    if (node->Value >= 0) {
      ++defined;
      EXPECT_TRUE(node->Value != 26 && node->Value != 27) << name;
    }
  });
  EXPECT_EQ(defined, 38);
}

TEST_F(ImgTest, LivesInTheSceneFromBirthToRetirement) {
  ImgObject* img = NewImg();
  EXPECT_TRUE(gScene->HasImage(img));
  EXPECT_EQ(img->IsVisible(), 1);
  EXPECT_EQ(img->GetPx(), 0);
  EXPECT_EQ(img->GetZ(), 0);
  EXPECT_EQ(img->GetView().Surface, nullptr);
  // No ImgPtr here: RetireObject destroys the object, and a unique_ptr would delete it a second
  // time.
  RetireObject(img);  // no scope open: destroyed at once
  EXPECT_EQ(gScene->ImageCount(), 0);
}

TEST_F(ImgTest, CreateKeepsPlaceAndIsDrawnAtNextRedraw) {
  ImgPtr img(NewImg());
  img->SetPos(10, 20);
  img->SetZ(3);
  img->SetClip(0, 0, 200, 200);
  // Cleared so the check below shows that Create itself asked for the redraw.
  gRedrawRequested = 0;
  img->Create(100, 50, 255, 0, 0, 128);
  EXPECT_EQ(img->GetPx(), 10);
  EXPECT_EQ(img->GetPy(), 20);
  EXPECT_EQ(img->GetW(), 100);
  EXPECT_EQ(img->GetH(), 50);
  EXPECT_EQ(img->GetZ(), 3);
  EXPECT_EQ(img->GetClip().W, 200);
  EXPECT_TRUE(HasAlpha(&img->GetView()));
  // (10,20) and (109,69) are the first and last pixels of 100×50 placed at (10,20): 10+99 and
  // 20+49.
  ExpectRgba(*img, 10, 20, {255, 0, 0, 128});
  ExpectRgba(*img, 109, 69, {255, 0, 0, 128});
  EXPECT_TRUE(gRedrawRequested);

  ClearScreen(0);
  gScene->Redraw();
  // Red 255 at alpha 128 over black gives about 255×128/255 = 128. The tolerance of 2 allows for
  // the blend's rounding.
  EXPECT_NEAR(ScreenRed(10, 20), 128, 2);
  EXPECT_NEAR(ScreenRed(109, 69), 128, 2);
  // The pixel just left of the first column and the one just right of the last column stay black.
  EXPECT_EQ(ScreenRed(9, 20), 0);
  EXPECT_EQ(ScreenRed(110, 69), 0);
}

TEST_F(ImgTest, CreateTakesComponentsModulo256AndZeroAlphaIsClear) {
  ImgPtr img(NewImg());
  // Each component is taken mod 256: 263 → 7, -1 → 255, 511 → 255.
  img->Create(2, 2, 256 + 7, -1, 511, 0);
  ExpectRgba(*img, 1, 1, {7, 255, 255, 0});
  // The last argument decides whether a fully clear pixel counts as inside: with 1 it does not,
  // with 0 it does.
  EXPECT_FALSE(img->IsIn(0, 0, 1, 1));
  EXPECT_TRUE(img->IsIn(0, 0, 1, 0));
}

TEST_F(ImgTest, CreateOfNoSizeLeavesNoPixels) {
  ImgPtr img(NewImg());
  img->Create(5, 5, 1, 2, 3, 255);
  img->SetPos(4, 6);
  // Zero or negative size in either dimension drops the pixels, yet the position set before stays.
  for (auto [w, h] : {std::pair{0, 5}, std::pair{5, -1}, std::pair{-3, -3}}) {
    img->Create(w, h, 1, 2, 3, 255);
    EXPECT_EQ(img->GetView().Surface, nullptr);
    EXPECT_EQ(img->GetW(), 0);
    EXPECT_EQ(img->GetPx(), 4);
    EXPECT_EQ(img->GetPy(), 6);
    EXPECT_FALSE(img->IsIn(4, 6, 0, 0));
    gScene->Redraw();  // draws nothing, must not crash
  }
}

TEST_F(ImgTest, CreateOnSharedPixelsLeavesTheOtherImageUntouched) {
  ImgPtr a(NewImg("a")), b(NewImg("b"));
  a->Create(4, 4, 255, 0, 0, 255);
  // Copy shares the surface rather than duplicating it, as the assertion confirms.
  b->Copy(a.get());
  ASSERT_EQ(b->GetView().Surface, a->GetView().Surface);
  b->Create(4, 4, 0, 255, 0, 255);
  EXPECT_NE(b->GetView().Surface, a->GetView().Surface);
  ExpectRgba(*a, 0, 0, {255, 0, 0, 255});
  ExpectRgba(*b, 0, 0, {0, 255, 0, 255});
  // A refcount of 1 shows b released its share of the old surface when it made its own.
  EXPECT_EQ(a->GetView().Surface->refcount, 1);
}

TEST_F(ImgTest, CreateKeepsTheSeenPositionOfAnImageWithOffsets) {
  Image src;
  // The source carries an offset, so the position the image is seen at differs from its raw one.
  src.SetOffset(5, 7);
  ImgPtr img(NewImg());
  img->Copy(&src);
  img->SetPlacedPos(30, 40);
  img->Create(3, 3, 0, 0, 255, 255);
  // After Create the seen position is still (30,40), and the new pixels start there.
  EXPECT_EQ(img->GetPx(), 30);
  EXPECT_EQ(img->GetPy(), 40);
  ExpectRgba(*img, 30, 40, {0, 0, 255, 255});
}

TEST_F(ImgTest, TransparencyOutOfRangeOnAlphaPngMakesClearPixelsOpaqueOnly) {
  const std::string path = "asmobraz_alpha.png";
  WritePngRow(path, {{10, 20, 30, 0}, {40, 50, 60, 255}, {70, 80, 90, 128}});
  ImgPtr img(NewImg());
  img->Load(path.c_str());
  // The file is removed right after Load, so every later check reads pixels already in memory.
  std::remove(path.c_str());
  ASSERT_NE(img->GetView().Surface, nullptr);
  ASSERT_TRUE(HasAlpha(&img->GetView()));
  ExpectRgba(*img, 0, 0, {10, 20, 30, 0});
  ASSERT_FALSE(img->IsIn(0, 0, 1, 1));

  // 300 lies outside 0..255. The alpha channel is dropped, and every pixel becomes opaque with its
  // colour kept, including the fully clear one.
  img->Transparency(300);
  EXPECT_FALSE(HasAlpha(&img->GetView()));
  ExpectRgba(*img, 0, 0, {10, 20, 30, 255});
  ExpectRgba(*img, 1, 0, {40, 50, 60, 255});
  ExpectRgba(*img, 2, 0, {70, 80, 90, 255});
  EXPECT_TRUE(img->IsIn(0, 0, 1, 1));
  EXPECT_EQ(img->GetW(), 3);
  // 300 is no opacity: the image is drawn solid.
  ClearScreen(0);
  gScene->Redraw();
  // EXPECT_EQ rather than NEAR: with no blending, the colours reach the screen exactly.
  EXPECT_EQ(ScreenRed(0, 0), 10);
  EXPECT_EQ(ScreenRed(2, 0), 70);
}

TEST_F(ImgTest, TransparencyOnSharedPlainPixelsFadesBothImages) {
  ImgPtr a(NewImg("a")), b(NewImg("b"));
  a->Create(4, 4, 200, 0, 0, 255);
  // From here the image has no per-pixel alpha, so any later transparency is one alpha value for
  // the whole surface.
  a->Transparency(255);  // now plain display format, no alpha channel
  ASSERT_FALSE(HasAlpha(&a->GetView()));
  b->Copy(a.get());
  b->SetPos(10, 0);
  // On a plain surface the alpha belongs to the shared surface, so `a` fades as well: 200×128/255
  // ≈ 100 on both.
  b->Transparency(128);
  ASSERT_EQ(a->GetView().Surface, b->GetView().Surface);
  ClearScreen(0);
  gScene->Redraw();
  EXPECT_NEAR(ScreenRed(0, 0), 100, 2);
  EXPECT_NEAR(ScreenRed(10, 0), 100, 2);
}

TEST_F(ImgTest, TransparencyOnSharedAlphaPixelsLeavesTheSharerItsAlpha) {
  ImgPtr a(NewImg("a")), b(NewImg("b"));
  a->Create(2, 2, 200, 0, 0, 0);
  b->Copy(a.get());
  // With an alpha channel, b takes its own copy before dropping the channel. `a` keeps its clear
  // pixels and is again the sole owner.
  b->Transparency(255);
  EXPECT_NE(a->GetView().Surface, b->GetView().Surface);
  EXPECT_TRUE(HasAlpha(&a->GetView()));
  EXPECT_FALSE(a->IsIn(0, 0, 1, 1));
  EXPECT_TRUE(b->IsIn(0, 0, 1, 1));
  EXPECT_EQ(a->GetView().Surface->refcount, 1);
}

TEST_F(ImgTest, ConvertTakesTheOtherFormatAndLeavesSharersAlone) {
  ImgPtr plain(NewImg("plain")), img(NewImg("img")), sharer(NewImg("sharer"));
  plain->Create(1, 1, 0, 0, 0, 255);
  plain->Transparency(255);
  img->Create(3, 2, 11, 22, 33, 0);
  sharer->Copy(img.get());

  // ConvertTo takes plain's pixel format. The alpha channel goes, clear pixels become opaque with
  // their colour kept, and the size is unchanged.
  img->ConvertTo(plain.get());
  EXPECT_FALSE(HasAlpha(&img->GetView()));
  EXPECT_EQ(img->GetW(), 3);
  EXPECT_EQ(img->GetH(), 2);
  ExpectRgba(*img, 2, 1, {11, 22, 33, 255});
  // Both are hidden so only img paints at (2,1): the sharer covers that spot at alpha 0, and plain
  // lies at (0,0).
  sharer->Hide();
  plain->Hide();
  ClearScreen(0);
  gScene->Redraw();
  EXPECT_EQ(ScreenRed(2, 1), 11);  // drawn opaque, not with a stale surface alpha
  // The sharer still holds the old alpha-channel surface with its clear pixels.
  EXPECT_TRUE(HasAlpha(&sharer->GetView()));
  ExpectRgba(*sharer, 2, 1, {11, 22, 33, 0});

  // Without pixels on either side nothing changes.
  ImgPtr empty(NewImg("empty"));
  SDL_Surface* before = img->GetView().Surface;
  // If either side lacks a surface, ConvertTo leaves both as they were.
  img->ConvertTo(empty.get());
  EXPECT_EQ(img->GetView().Surface, before);
  empty->ConvertTo(img.get());
  EXPECT_EQ(empty->GetView().Surface, nullptr);
}

TEST_F(ImgTest, EraseClearsUnderTheOtherImagesOpaquePixels) {
  static const struct {
    const char* Name;
    bool DstAlpha;
    Rgba Under, Beside;  // a pixel under the eraser's opaque pixel; one under its clear pixel
  } kCases[] = {
      {"alpha channel", true, {0, 0, 0, 0}, {9, 9, 9, 255}},
      {"no alpha channel: the whole overlap", false, {0, 0, 0, 255}, {0, 0, 0, 255}},
  };
  // dst, 6×6 at (10,10), spans 10..15. The 2×2 eraser at (13,13) puts its opaque (0,0) over
  // (13,13) and its clear (1,1) over (14,14).
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.Name);
    ImgPtr dst(NewImg("dst")), eraser(NewImg("eraser"));
    dst->Create(6, 6, 9, 9, 9, 255);
    // Transparency(255) gives dst a plain surface without an alpha channel.
    if (!c.DstAlpha) dst->Transparency(255);
    dst->SetPos(10, 10);
    eraser->Create(2, 2, 1, 1, 1, 255);
    eraser->PutRGBA(1, 1, 0, 0, 0, 0);  // eraser's own (1, 1) is clear
    eraser->SetPos(13, 13);
    gRedrawRequested = 0;
    dst->EraseBy(eraser.get());
    // EraseBy does not request a redraw itself.
    EXPECT_FALSE(gRedrawRequested);
    ExpectRgba(*dst, 13, 13, c.Under);
    ExpectRgba(*dst, 14, 14, c.Beside);
    ExpectRgba(*dst, 12, 13, {9, 9, 9, 255});  // outside the overlap
    ExpectRgba(*dst, 15, 15, {9, 9, 9, 255});
  }
}

TEST_F(ImgTest, EraseByItselfClearsEveryOpaquePixel) {
  ImgPtr img(NewImg());
  img->Create(3, 3, 5, 5, 5, 255);
  img->PutRGBA(0, 0, 5, 5, 5, 0);
  // Erasing by itself turns each opaque pixel clear black; the one clear pixel keeps its colour
  // and zero alpha.
  img->EraseBy(img.get());
  ExpectRgba(*img, 2, 2, {0, 0, 0, 0});
  ExpectRgba(*img, 0, 0, {5, 5, 5, 0});
}

}  // namespace
