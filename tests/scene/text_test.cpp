// Fonts and texts: measuring and drawing from the glyph cache (with a font of known glyphs),
// centring on backgrounds, hit tests, editing by keys, whole-text rendering with a real face,
// bad fonts and bad text, and the text whose font dies.
#include "scene/text.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "platform/input.h"
#include "scene/scene_fixture.h"
#include "support/warning_capture.h"

using namespace adv;
using namespace testscene;

namespace {

std::string VeraPath() {
  const std::string demo = std::string(ADV_SOURCE_DIR) + "/games/demo/configs/fonts/Vera.ttf";
  if (access(demo.c_str(), R_OK) == 0) return demo;
  return "/usr/share/fonts/truetype/ttf-bitstream-vera/Vera.ttf";  // ttf-bitstream-vera
}

// A font without a face whose glyphs 33..126 are w x h blocks of one colour.
void FakeGlyphs(Font& font, int size, int w, int h, Uint32 argb) {
  font.Size = size;
  for (int c = 33; c <= 126; ++c) {
    auto v = std::make_unique<SurfaceView>(MakeView(w, h, true, argb));
    font.Glyphs[c] = std::move(v);
  }
  ++font.Generation;
}

class TextTest : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    FakeGlyphs(gDefaultFont, 10, 6, 14, Argb(255, 200, 0, 0));
  }
  void TearDown() override {
    gDefaultFont.Close();
    SceneTest::TearDown();
  }
};

TEST_F(TextTest, MeasuringByTheCache) {
  struct Case {
    const char* Text;
    int W, H;
  } cases[] = {
      {"ab", 12, 14}, {"a b", 22, 14},         {"a\tb", 42, 14}, {"ab\nabcd", 24, 28},
      {" ", 10, 10},  {"\x01\x80\xff", 0, 10}, {"", 0, 10},      {"a\n\nb", 6, 42},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    EXPECT_EQ(gDefaultFont.TextWidth(c.Text), c.W);
    EXPECT_EQ(gDefaultFont.TextHeight(c.Text), c.H);
  }
  EXPECT_EQ(gDefaultFont.TextWidth(nullptr), 0);
  EXPECT_EQ(gDefaultFont.TextHeight(nullptr), 0);
}

TEST_F(TextTest, CharacterTextIsCentredOnItsBackground) {
  FakeGlyphs(gDefaultFont, 10, 6, 20, Argb(255, 200, 0, 0));
  Text t("aaaaaaaaaa");  // 60 x 20
  t.MakeBackground(30, 40, 100, 40, 0, 0, 255, 255);
  EXPECT_EQ(t.TextOffsetX, 20);
  EXPECT_EQ(t.TextOffsetY, 10);
  EXPECT_EQ(t.GetW(), 100);
  EXPECT_EQ(t.GetH(), 40);
  ClearScreen(0);
  t.Draw();
  EXPECT_EQ(ScreenAt(30, 40) & 0xFFFFFF, 0x0000FFu);  // the background
  EXPECT_EQ(ScreenAt(50, 50) & 0xFFFFFF, 0xC80000u);  // the first glyph
  EXPECT_EQ(ScreenAt(49, 50) & 0xFFFFFF, 0x0000FFu);
  EXPECT_EQ(ScreenAt(109, 69) & 0xFFFFFF, 0xC80000u);  // the last glyph's far corner
  EXPECT_EQ(ScreenAt(110, 69) & 0xFFFFFF, 0x0000FFu);
  t.DrawBorders(2, 0, 255, 0, 255);
  ClearScreen(0);
  t.Draw();
  EXPECT_EQ(ScreenAt(31, 41) & 0xFFFFFF, 0x00FF00u);
  EXPECT_EQ(ScreenAt(32, 42) & 0xFFFFFF, 0x0000FFu);
  // A new text is centred again.
  t.SetText("aaaaa");
  EXPECT_EQ(t.TextOffsetX, 35);
}

TEST_F(TextTest, TheComposedTextDrawsWhatGlyphBlitsDraw) {
  // Glyphs with a half-clear column, text on two lines that do not overlap (glyphs 10 high).
  FakeGlyphs(gDefaultFont, 10, 3, 10, Argb(255, 10, 200, 30));
  for (int c = 33; c <= 126; ++c) {
    for (int y = 0; y < 10; ++y) Set(*gDefaultFont.Glyphs[c], 1, y, Argb(128, 250, 250, 0));
  }
  const char* s = "ab c\n d";
  ClearScreen(Argb(0, 40, 40, 40));
  gDefaultFont.DrawText(s, 7, 9);
  std::vector<Uint32> direct;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x) direct.push_back(ScreenAt(x, y));
  ClearScreen(Argb(0, 40, 40, 40));
  Text t(s);
  t.SetPos(7, 9);
  t.Draw();
  size_t i = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x, ++i) ASSERT_EQ(ScreenAt(x, y), direct[i]) << x << "," << y;
  // Drawn again without a change, the composed image is reused.
  const SDL_Surface* composed = t.ComposedView().Surface;
  t.Draw();
  EXPECT_EQ(t.ComposedView().Surface, composed);
  t.SetText("x");
  EXPECT_EQ(t.ComposedView().W, 3);
}

TEST_F(TextTest, HitTestsBySize) {
  Text bare("abc");  // 18 wide, one 12-pixel line high for hits
  bare.SetPos(10, 10);
  Text empty("");
  Text boxed("ab");
  boxed.MakeBackground(50, 50, 20, 10, 1, 1, 1, 255);
  struct Case {
    Text* T;
    int X, Y;
    bool Hit;
  } cases[] = {
      {&bare, 10, 10, true},  {&bare, 27, 21, true},  {&bare, 28, 10, false},
      {&bare, 10, 22, false}, {&bare, 9, 10, false},  {&empty, 0, 0, false},
      {&boxed, 50, 50, true}, {&boxed, 69, 59, true}, {&boxed, 70, 59, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.T->GetText()) + " " + std::to_string(c.X) + "," +
                 std::to_string(c.Y));
    EXPECT_EQ(c.T->IsIn(c.X, c.Y, 1, 1), c.Hit);
  }
  EXPECT_EQ(bare.GetW(), 18);
  EXPECT_EQ(bare.GetH(), 14);
  EXPECT_EQ(bare.GetCx(), 19);
  EXPECT_EQ(bare.GetEx(), 28);
}

TEST_F(TextTest, EditingByKeys) {
  Uint8 keys[SDLK_LAST] = {};
  SetKeyStateOverride(keys);
  struct Key {
    SDLKey Sym;
    int Char;
    bool Shift;
  };
  auto type = [&](Text& t, std::initializer_list<Key> ks) {
    for (const Key& k : ks) {
      gCurrentEvent.type = SDL_KEYDOWN;
      gCurrentEvent.key.keysym.sym = k.Sym;
      gCurrentEvent.key.keysym.unicode = static_cast<Uint16>(k.Char);
      keys[SDLK_LSHIFT] = k.Shift ? 1 : 0;
      t.OnKey();
    }
  };
  const Key a{SDLK_a, 'a', false}, b{SDLK_b, 'b', false}, one{SDLK_1, '1', false},
      two{SDLK_2, '2', false}, space{SDLK_SPACE, ' ', false}, bang{SDLK_1, '!', true},
      enter{SDLK_RETURN, 13, false}, shiftEnter{SDLK_RETURN, 13, true},
      del{SDLK_DELETE, 127, false}, back{SDLK_BACKSPACE, 8, false}, tab{SDLK_TAB, 9, false},
      f1{SDLK_F1, 0, false};
  struct Case {
    const char* Name;
    unsigned Flags;
    std::initializer_list<Key> Keys;
    const char* Text;
    bool Unlocked;
  } cases[] = {
      {"digits only; a space always", kEditDigits, {a, one, b, space, two}, "1 2", true},
      {"letters only", kEditLetters, {a, one, b, bang}, "ab", true},
      {"everything", kEditLetters | kEditDigits | kEditSymbols, {a, one, bang, tab}, "a1!\t", true},
      {"shift+enter is a new line, enter alone locks",
       kEditLetters,
       {a, shiftEnter, b, enter, a},
       "a\nb",
       false},
      {"backspace and delete", kEditLetters, {a, b, back, a, a, del, b}, "b", true},
      {"a key without a character", kEditLetters, {f1}, "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Text t("");
    type(t, {a});  // locked: nothing
    EXPECT_STREQ(t.GetText(), "");
    t.SetEditFlags(c.Flags);
    type(t, c.Keys);
    EXPECT_STREQ(t.GetText(), c.Text);
    EXPECT_EQ(t.IsUnlocked(), c.Unlocked);
  }
  SetKeyStateOverride(nullptr);
  gKeyState = nullptr;
}

TEST_F(TextTest, FontsOpenOnlyWhatTheyCan) {
  struct Case {
    const char* Name;
    std::string Path;
    int Size;
    bool Opens;
    std::string Out;      // the defined message, on standard output
    std::string Warning;  // standard error
    int SizeAfter;
  } cases[] = {
      {"a real face", VeraPath(), 12, true, "", "", 12},
      {"a missing file", "/nowhere/none.ttf", 12, false,
       "TTF_OpenFont: Couldn't open /nowhere/none.ttf\n", "", 12},
      {"size 0", VeraPath(), 0, false, "", "font " + VeraPath() + ": size 0 is outside 1..256\n",
       0},
      {"a negative size", VeraPath(), -5, false, "",
       "font " + VeraPath() + ": size -5 is outside 1..256\n", 0},
      {"a huge size", VeraPath(), 100000, false, "",
       "font " + VeraPath() + ": size 100000 is outside 1..256\n", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Font f;
    testing::internal::CaptureStdout();
    CaptureWarnings();
    EXPECT_EQ(f.Open(c.Path.c_str(), c.Size), c.Opens);
    EXPECT_EQ(CapturedWarnings(), c.Warning);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.Out);
    EXPECT_EQ(f.IsOpen(), c.Opens);
    EXPECT_EQ(f.Size, c.SizeAfter);
  }
  // A file that is no font.
  const std::string junk = "/tmp/adv_text_test_junk.ttf";
  std::ofstream(junk) << "not a font at all";
  Font f;
  testing::internal::CaptureStdout();
  EXPECT_FALSE(f.Open(junk.c_str(), 12));
  EXPECT_EQ(testing::internal::GetCapturedStdout().rfind("TTF_OpenFont: ", 0), 0u);
  std::remove(junk.c_str());
  // An empty font measures only blanks (by its size) and draws nothing.
  EXPECT_EQ(f.TextWidth("a b"), 12);
  f.SetColour(1, 2, 3);
  EXPECT_EQ(f.Glyph('a'), nullptr);
}

TEST_F(TextTest, TheGlyphCacheMatchesTheFace) {
  Font f;
  ASSERT_TRUE(f.Open(VeraPath().c_str(), 16));
  f.SetColour(255, 255, 255);
  for (const char* s : {"A", "g", "W", "~"}) {
    int w = 0, h = 0;
    TTF_SizeUTF8(f.Handle, s, &w, &h);
    ASSERT_NE(f.Glyph(static_cast<unsigned char>(*s)), nullptr);
    EXPECT_EQ(f.Glyph(static_cast<unsigned char>(*s))->W, w) << s;
    EXPECT_EQ(f.Glyph(static_cast<unsigned char>(*s))->H, h) << s;
  }
  EXPECT_EQ(f.Glyph(' '), nullptr);
  EXPECT_EQ(f.Glyph(127), nullptr);
}

TEST_F(TextTest, WholeTextRendering) {
  auto font = std::make_unique<Font>();
  ASSERT_TRUE(font->Open(VeraPath().c_str(), 14));
  const int skip = TTF_FontLineSkip(font->Handle), lineH = TTF_FontHeight(font->Handle);
  auto width = [&](const char* s) {
    int w = 0, h = 0;
    TTF_SizeUTF8(font->Handle, s, &w, &h);
    return w;
  };
  struct Case {
    const char* Name;
    std::string Text;
    int W, H;
    std::string Message;
  } cases[] = {
      {"one line", "Hello", width("Hello"), lineH, ""},
      {"UTF-8 letters", "Za\xc5\xbc\xc3\xb3\xc5\x82\xc4\x87",
       width("Za\xc5\xbc\xc3\xb3\xc5\x82\xc4\x87"), lineH, ""},
      {"three lines", "ab\nlonger line\nc", width("longer line"), 2 * skip + lineH, ""},
      {"broken UTF-8 and controls show ?", "a\xff\x01\xc5", width("a???"), lineH,
       "text t: 3 bytes that are not printable text are shown as ?\n"},
      {"empty", "", 0, 0, ""},
      {"too wide", std::string(3000, 'W'), 0, 0,
       "text t: the rendered text would exceed 16383x16383 pixels; nothing is rendered\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Text t("");
    t.SetName("t");
    t.SetFont(font.get());
    t.SetPos(20, 30);
    CaptureWarnings();
    t.CreateText(c.Text.c_str(), 255, 255, 0);
    EXPECT_EQ(CapturedWarnings(), c.Message);
    EXPECT_EQ(t.HasRendering(), c.W > 0);
    if (c.W > 0) {
      EXPECT_EQ(t.GetW(), c.W);
      EXPECT_EQ(t.GetH(), c.H);
      EXPECT_TRUE(t.IsIn(20, 30, 1, 1));
      EXPECT_FALSE(t.IsIn(20 + c.W, 30, 1, 1));
      EXPECT_EQ(t.GetPlacedDrawView().X, 20);
    }
  }
  // "set" after a rendering changes the text, the screen keeps the rendering until the next.
  Text t("");
  t.SetFont(font.get());
  t.CreateText("one", 255, 255, 255);
  const int w = t.GetW();
  t.SetText("a much longer text");
  EXPECT_STREQ(t.GetText(), "a much longer text");
  EXPECT_EQ(t.GetW(), w);
  t.Render(255, 255, 255);
  EXPECT_GT(t.GetW(), w);
  // Rendering an empty text quietly ends the rendered mode.
  t.SetText("");
  CaptureWarnings();
  t.Render(255, 255, 255);
  EXPECT_EQ(CapturedWarnings(), "");
  EXPECT_FALSE(t.HasRendering());
  t.SetText("one");
  // The font dies: the text goes back to the default font (which has no face here).
  font.reset();
  EXPECT_EQ(t.CurrentFont(), &gDefaultFont);
  CaptureWarnings();
  t.Render(1, 1, 1);
  EXPECT_EQ(CapturedWarnings(), "text (unnamed): its font is not open; nothing is rendered\n");
  EXPECT_FALSE(t.HasRendering());
}

TEST_F(TextTest, WrappingBreaksAtBlanks) {
  // Glyphs are 6 wide, a blank 10: "aa" is 12, "aa bb" 34, "aa bb cc" 56.
  struct Case {
    const char* Name;
    const char* Text;
    int Width;
    const char* Shown;
  } cases[] = {
      {"off", "aa bb cc", 0, "aa bb cc"},
      {"wide enough", "aa bb cc", 56, "aa bb cc"},
      {"two lines", "aa bb cc", 40, "aa bb\ncc"},
      {"exactly the width fits", "aa bb cc", 34, "aa bb\ncc"},
      {"one pixel less", "aa bb cc", 33, "aa\nbb\ncc"},
      {"a word wider than the width keeps its line", "aaaaaaaa bb", 20, "aaaaaaaa\nbb"},
      {"line feeds stay", "aa\nbb cc dd", 34, "aa\nbb cc\ndd"},
      {"double blanks break at the last", "aa  bb", 30, "aa \nbb"},
      {"negative is off", "aa bb cc", -5, "aa bb cc"},
      {"empty", "", 10, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Text t(c.Text);
    t.SetWrap(c.Width);
    EXPECT_STREQ(t.ShownText(), c.Shown);
    EXPECT_STREQ(t.GetText(), c.Text);  // the text itself keeps its blanks
    EXPECT_EQ(t.GetW(), gDefaultFont.TextWidth(c.Shown));
    EXPECT_EQ(t.GetH(), gDefaultFont.TextHeight(c.Shown));
  }
  // A wrapped text draws its lines under one another, and a new text wraps again.
  Text t("aa bb cc");
  t.SetWrap(40);
  t.SetPos(0, 0);
  ClearScreen(0);
  t.Draw();
  EXPECT_NE(ScreenAt(1, 15), 0u);  // "cc" on the second line
  EXPECT_EQ(ScreenAt(45, 1), 0u);  // nothing beyond "aa bb"
  t.SetText("aa bb cc dd ee");
  EXPECT_STREQ(t.ShownText(), "aa bb\ncc dd\nee");
  t.SetWrap(0);
  EXPECT_STREQ(t.ShownText(), "aa bb cc dd ee");
}

TEST_F(TextTest, RenderedTextsWrapAndClearDropsTheRendering) {
  auto font = std::make_unique<Font>();
  ASSERT_TRUE(font->Open(VeraPath().c_str(), 14));
  auto width = [&](const char* s) {
    int w = 0, h = 0;
    TTF_SizeUTF8(font->Handle, s, &w, &h);
    return w;
  };
  const int skip = TTF_FontLineSkip(font->Handle), lineH = TTF_FontHeight(font->Handle);
  Text t("");
  t.SetFont(font.get());
  t.MakeBackground(0, 0, 200, 60, 0, 0, 90, 255);
  t.SetText("one two three four");
  t.SetWrap(width("one two three"));
  t.Render(255, 255, 255);
  EXPECT_EQ(t.GetW(), width("one two three"));
  EXPECT_EQ(t.GetH(), skip + lineH);
  t.SetWrap(0);
  EXPECT_EQ(t.GetH(), skip + lineH);  // a rendering wraps again only when it is rendered
  t.Render(255, 255, 255);
  EXPECT_EQ(t.GetW(), width("one two three four"));
  EXPECT_EQ(t.GetH(), lineH);
  t.Clear();
  EXPECT_FALSE(t.HasRendering());
  EXPECT_STREQ(t.GetText(), "");
  EXPECT_EQ(t.GetW(), 200);  // the background stays
  // A text set after clearing is drawn from the glyph cache, not as the old rendering.
  t.SetText("x");
  EXPECT_FALSE(t.HasRendering());
}

// "set" draws from the glyph cache, a blank as wide as the font's size; "createtxt" renders
// with the face's own spacing, so the same text is narrower. With ADV_SHOTS=FOLDER both are
// saved there as BMP screenshots (the pictures of the language guide).
TEST_F(TextTest, TheCacheAndTheFaceSpaceTextsDifferently) {
  gDefaultFont.Close();
  ASSERT_TRUE(gDefaultFont.Open(VeraPath().c_str(), 16));
  gDefaultFont.SetColour(250, 250, 250);
  const char* kLine = "The door is locked.";
  int faceW = 0, faceH = 0;
  TTF_SizeUTF8(gDefaultFont.Handle, kLine, &faceW, &faceH);
  Text cached(kLine);
  cached.SetPos(8, 8);
  Text rendered(kLine);
  rendered.SetPos(8, 8);
  rendered.Render(250, 250, 250);
  EXPECT_EQ(rendered.GetW(), faceW);
  // Three blanks of 16 pixels where the face's blank is 5.
  EXPECT_GT(cached.GetW(), faceW + 20);
  const char* shots = std::getenv("ADV_SHOTS");
  for (Text* t : {&cached, &rendered}) {
    ClearScreen(SDL_MapRGB(SDL_GetVideoSurface()->format, 30, 30, 60));
    t->Draw();
    int lit = 0;
    for (int y = 8; y < 8 + faceH; ++y)
      for (int x = 8; x < 8 + faceW; ++x) lit += ScreenAt(x, y) != ScreenAt(0, 0);
    EXPECT_GT(lit, 50);
    if (shots)
      SDL_SaveBMP(SDL_GetVideoSurface(), (std::string(shots) + "/" +
                                          (t == &cached ? "text-set" : "text-createtxt") + ".bmp")
                                             .c_str());
  }
}

TEST_F(TextTest, TextFilesAndBadBackgrounds) {
  const std::string path = "/tmp/adv_text_test_" + std::to_string(getpid()) + ".txt";
  std::remove(path.c_str());
  Text t("");
  t.LoadText(path.c_str(), 1, 2, 3);
  EXPECT_STREQ(t.GetText(), "null");
  std::ifstream in(path);
  std::stringstream got;
  got << in.rdbuf();
  EXPECT_EQ(got.str(), "null");
  std::ofstream(path) << "line one\nline two";
  t.LoadText(path.c_str(), 1, 2, 3);
  EXPECT_STREQ(t.GetText(), "line one\nline two");
  std::remove(path.c_str());

  t.SetName("t");
  CaptureWarnings();
  t.MakeBackground(0, 0, 100000, 10, 1, 1, 1, 1);
  EXPECT_EQ(CapturedWarnings(), "text t: a background of 100000x10 cannot be made\n");
  t.SetText("ab");
  EXPECT_EQ(t.GetW(), 12);  // no pixels: measured by the font
  // Characters without glyphs: one line when composed, and nothing drawn for them.
  t.SetText("\x01\x02 a");
  CaptureWarnings();
  t.Draw();
  t.Draw();
  EXPECT_EQ(CapturedWarnings(), "text t: 2 bytes outside printable ASCII are not drawn\n");
}

}  // namespace
