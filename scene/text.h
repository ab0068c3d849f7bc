// Text: an image object that shows a text string, either character by character from its
// font's glyph cache (the default) or rendered once as a whole with SDL_ttf in a chosen colour.
// It may carry a background (a coloured canvas with optional borders, or any picture), on which
// the character-drawn text is centred, and it can be made editable: while it is the game's
// text-input object and unlocked, key presses edit it.
//
// A character-mode text composes its glyphs into one image when its text or font changes and
// blits that image frame after frame; nothing is rendered again while the text stays as it is.
//
// A text may wrap: with a wrap width, a line wider than that breaks at its last blank that
// leaves the line narrow enough (a single word wider than the width keeps a line of its own).
// The text itself keeps its blanks; only what is shown is broken. Character mode measures
// with the font's cache, rendered mode with the font's own spacing.
//
// The font is weak: a text whose font is deleted falls back to the default font.
#pragma once

#include <memory>
#include <string>

#include "core/string.h"
#include "scene/canvas.h"
#include "scene/font.h"
#include "scene/image.h"

namespace adv {

// What a text object offers to the frame loop while it holds the keyboard focus.
class TextInputTarget {
 public:
  virtual ~TextInputTarget() = default;
  virtual void OnKey() = 0;  // edits the text with the key of the current event
  virtual void Lock() = 0;   // stops accepting keys
  virtual void Unlock() = 0;
};

// Key symbols the editing rules name.
constexpr int kKeyBackspace = 8;
constexpr int kKeyTab = 9;
constexpr int kKeyEnter = 13;
constexpr int kKeyDelete = 127;

// Editing flags of SetEditFlags.
enum TextEditFlag { kEditLetters = 1, kEditDigits = 2, kEditSymbols = 4 };

class Text : public Image, public TextInputTarget {
 public:
  explicit Text(const char* text = nullptr, ScriptClass* cls = nullptr);
  ~Text() override;

  // Image operations with the text's own meaning.
  void Draw() override;
  void SetPos(int x, int y) override;
  const SurfaceView& GetPlacedDrawView() override;
  int GetW() override;
  int GetH() override;
  int GetCx() override;
  int GetCy() override;
  bool IsIn(int x, int y, int mustBeVisible, int mustBeOpaque) override;

  virtual const char* GetText();
  // Text = text (null: empty), centred again on the background; an existing whole-text
  // rendering is not redone.
  virtual void SetText(const char* text);
  virtual void SetText(const String& text);
  virtual void SetTextAt(int x, int y, const char* text);
  virtual void SetTextKeepPos(const char* text);
  virtual void SetInt(int n);
  virtual void SetIntAt(int n, int x, int y);
  virtual void SetIntKeepPos(int n);
  virtual int GetInt();
  // SetText, then Render.
  virtual void CreateText(const char* text, int r, int g, int b);
  // Renders the whole text in (r, g, b) with the font's face: lines end at '\n' and stack by
  // the face's line skip. Bytes that are not printable UTF-8 are shown as '?' (one message
  // line); a closed face gives no rendering (one message line), an empty text none without a
  // message.
  virtual void Render(int r, int g, int b);
  virtual void FreeRendered();
  virtual void MakeBackground(int x, int y, int w, int h, int r, int g, int b, int a);
  virtual void SetBackground(int x, int y, Canvas* canvas);
  // The pixels of `view` (shared) become the background, placed at (x, y).
  void SetBackgroundView(int x, int y, const SurfaceView& view);
  virtual void FillBackground(int r, int g, int b, int a);
  virtual void DrawBorders(int width, int r, int g, int b, int a);
  virtual void ClearText();
  // The text becomes empty and a whole-text rendering is dropped (character mode again); the
  // background stays.
  void Clear();
  // Lines wider than `width` pixels wrap at blanks; 0 (or less) switches wrapping off. Shown at
  // once in character mode; a rendering wraps at its next Render.
  void SetWrap(int width);
  int GetWrap() const { return WrapWidth; }
  // The text as it is shown in character mode: wrapped when a wrap width is set.
  const char* ShownText();
  // The whole file as the text; a missing file gives "null" and is created holding "null".
  // Then CreateText with the colour.
  virtual void LoadText(const char* path, int r, int g, int b);
  void Lock() override { Unlocked = false; }
  void Unlock() override { Unlocked = true; }
  virtual void SetEditFlags(unsigned flags);
  virtual void AcceptDigits() { SetEditFlags(kEditDigits); }
  virtual void AcceptLetters() { SetEditFlags(kEditLetters); }
  virtual void LetAll() { SetEditFlags(kEditLetters | kEditDigits | kEditSymbols); }
  void OnKey() override;
  virtual bool IsUnlocked() { return Unlocked; }
  static bool IsSymbol(int c) { return c >= 33 && c <= 127; }

  void SetFont(Font* font);
  // The font in use: the one set, or the default font when none was set or it died.
  Font* CurrentFont() const;
  // Centring offsets of the character-drawn text on the background.
  void Recentre();
  bool HasRendering() const { return Rendered.Surface != nullptr; }
  // The character-mode image as it would be drawn now (built when stale).
  const SurfaceView& ComposedView();

  int TextOffsetX = 0;
  int TextOffsetY = 0;
  String Content;
  std::unique_ptr<Canvas> Background;
  SurfaceView Rendered;
  SurfaceView RenderedVisible;
  bool Unlocked = false;
  bool AllowDigits = false;
  bool AllowLetters = false;
  bool AllowSymbols = false;
  Weak<Font> TextFont;

 private:
  void ContentChanged();
  const char* Label() const;

  SurfaceView Composed;
  const Font* ComposedFont = nullptr;
  unsigned ComposedGeneration = 0;
  bool ComposedValid = false;
  SurfaceView PlacedRendered;
  int WrapWidth = 0;
  // ShownText's cache: the wrapped text and what it was made from.
  std::string Wrapped;
  std::string WrappedFrom;
  const Font* WrappedFont = nullptr;
  unsigned WrappedGeneration = 0;
};

// Breaks `text` at blanks so that no line measures more than `width` by `measure` (a line of
// one word stays as it is). Line feeds of the text stay; width <= 0 returns the text.
template <class Measure>
std::string WrapAtBlanks(const std::string& text, int width, Measure measure) {
  std::string out = text;
  if (width <= 0) return out;
  size_t lineStart = 0;
  size_t lastBlank = std::string::npos;
  for (size_t i = 0; i <= out.size(); ++i) {
    if (i < out.size() && out[i] != ' ' && out[i] != '\n') continue;
    // A word ends at i: the line so far must fit, or it breaks at the blank before the word.
    if (lastBlank != std::string::npos && measure(out.substr(lineStart, i - lineStart)) > width) {
      out[lastBlank] = '\n';
      lineStart = lastBlank + 1;
    }
    if (i == out.size()) break;
    if (out[i] == '\n') {
      lineStart = i + 1;
      lastBlank = std::string::npos;
    } else {
      lastBlank = i;
    }
  }
  return out;
}

}  // namespace adv
