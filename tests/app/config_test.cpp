// Reading "configs/ruq_config": defaults, short values, over-long words.
#include "app/config.h"

#include <gtest/gtest.h>

#include <string>

#include "core/document.h"
#include "support/warning_capture.h"

using namespace adv;

namespace {

// The text is read as an in-memory document. Warnings are captured while the config is read, so
// the expected ones about bad values stay out of the output; what was captured is dropped.
EngineConfig Read(const std::string& text) {
  Document doc;
  doc.LoadFromMemory(text.data(), text.size());
  EngineConfig config;
  CaptureWarnings();
  ReadEngineConfig(doc, config);
  CapturedWarnings();
  return config;
}

TEST(EngineConfig, EmptyDocumentGivesDefaults) {
  EngineConfig c = Read("");
  EXPECT_FALSE(c.HasWindow);
  EXPECT_EQ(c.Width, 800);
  EXPECT_EQ(c.Height, 600);
  EXPECT_EQ(c.Bpp, 32);
  EXPECT_EQ(c.Fullscreen, 0);
  EXPECT_EQ(c.DesktopDepth, 1);
  EXPECT_STREQ(c.FontPath.CStr(), "configs/fonts/Vera.ttf");
  EXPECT_EQ(c.FontSize, 12);
  EXPECT_EQ(c.FontR, 250);
  EXPECT_STREQ(c.ActiveGame.CStr(), "asmgame");
}

// The expected caption shows underscores read as spaces. The screen takes width, height, depth,
// fullscreen and desktop depth, and the font takes a path, a size and three colour values.
TEST(EngineConfig, ReadsEveryKey) {
  EngineConfig c = Read(
      "<cfg><window> My_Little_Game icon.bmp </window>\n"
      "<screen>\n 640 480 16 1 0\n</screen>\n"
      "<font> f.ttf 20 1 2 3</font><activegame>gamechooser</activegame></cfg>");
  EXPECT_TRUE(c.HasWindow);
  EXPECT_STREQ(c.Caption.CStr(), "My Little Game");
  EXPECT_STREQ(c.IconPath.CStr(), "icon.bmp");
  EXPECT_EQ(c.Width, 640);
  EXPECT_EQ(c.Height, 480);
  EXPECT_EQ(c.Bpp, 16);
  EXPECT_EQ(c.Fullscreen, 1);
  EXPECT_EQ(c.DesktopDepth, 0);
  EXPECT_STREQ(c.FontPath.CStr(), "f.ttf");
  EXPECT_EQ(c.FontSize, 20);
  EXPECT_EQ(c.FontB, 3);
  EXPECT_STREQ(c.ActiveGame.CStr(), "gamechooser");
}

// Each case holds its text and the expected values. A missing value keeps its default, and a word
// that is not a number leaves the screen at 800x600.
TEST(EngineConfig, ShortAndOverlongValuesFallBackToDefaults) {
  struct Case {
    const char* Text;
    int Width, Height, Bpp, DesktopDepth, FontSize, FontG;
    const char* FontPath;
  };
  // A 150-character path is too long: the default path stays, but the size 30 after it is still
  // read.
  const std::string longPath(150, 'p');
  const std::string longFont = "<c><font>" + longPath + " 30</font></c>";
  const Case cases[] = {
      {"<c><screen>1024 768</screen></c>", 1024, 768, 32, 1, 12, 250, "configs/fonts/Vera.ttf"},
      {"<c><screen>wide</screen></c>", 800, 600, 32, 1, 12, 250, "configs/fonts/Vera.ttf"},
      {"<c><font>x.ttf</font></c>", 800, 600, 32, 1, 12, 250, "x.ttf"},
      {"<c><font>x.ttf 14 9</font></c>", 800, 600, 32, 1, 14, 250, "x.ttf"},
      {longFont.c_str(), 800, 600, 32, 1, 30, 250, "configs/fonts/Vera.ttf"},
  };
  for (const Case& t : cases) {
    EngineConfig c = Read(t.Text);
    EXPECT_EQ(c.Width, t.Width) << t.Text;
    EXPECT_EQ(c.Height, t.Height) << t.Text;
    EXPECT_EQ(c.Bpp, t.Bpp) << t.Text;
    EXPECT_EQ(c.DesktopDepth, t.DesktopDepth) << t.Text;
    EXPECT_EQ(c.FontSize, t.FontSize) << t.Text;
    EXPECT_EQ(c.FontG, t.FontG) << t.Text;
    EXPECT_STREQ(c.FontPath.CStr(), t.FontPath) << t.Text;
  }
}

// A 120-character caption is cut to kMaxCaption, and a 70-character icon path is not assigned at
// all.
TEST(EngineConfig, WindowWordsAreBounded) {
  const std::string caption(120, 'c');
  const std::string icon(70, 'i');
  EngineConfig c = Read("<c><window>" + caption + " " + icon + "</window></c>");
  EXPECT_EQ(c.Caption.Length(), kMaxCaption);
  EXPECT_FALSE(c.IconPath.IsAssigned());
}

// The leading space is kept, not trimmed.
TEST(EngineConfig, ActiveGameIsTakenVerbatim) {
  EngineConfig c = Read("<c><activegame> gamechooser</activegame></c>");
  EXPECT_STREQ(c.ActiveGame.CStr(), " gamechooser");
}

}  // namespace
