/*
 * Fills an EngineConfig from the four keys of a loaded document, each looked up with Find and read
 * through Value. A value is split into blank-separated words, and numeric fields are read in order
 * until a word is not a number. Fields that are not read keep the defaults written here, and a
 * warning says how many were found. An over-long caption is cut, while an over-long icon or font
 * path is dropped and its default kept.
 */
#include "app/config.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/log.h"

namespace adv {

namespace {

// The blank-separated words of a value, as a formatted-input scan sees them.
std::vector<std::string> Words(const char* text) {
  std::vector<std::string> words;
  // A null value has no words.
  if (!text) return words;
  const char* p = text;
  while (*p) {
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\v' || *p == '\f') ++p;
    const char* start = p;
    while (*p && !(*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\v' || *p == '\f'))
      ++p;
    // Trailing blanks leave an empty span, which is not added: "a  b " gives two words.
    if (p > start) words.emplace_back(start, p);
  }
  return words;
}

// Reads up to `count` leading ints the way "%d %d ..." would, stopping at the first word that
// is not a number; returns how many were read. Out-of-range numbers are clamped.
int ScanInts(const std::vector<std::string>& words, size_t first, int* out, int count) {
  int got = 0;
  for (size_t i = first; got < count && i < words.size(); ++i) {
    const char* s = words[i].c_str();
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(s, &end, 10);
    // A word with no leading digits ends the scan, and every field after it keeps its default.
    if (end == s) break;
    if (v > INT_MAX) v = INT_MAX;
    if (v < INT_MIN) v = INT_MIN;
    out[got++] = static_cast<int>(v);
    if (*end) break;  // "12abc": the scan stops after the number
  }
  return got;
}

void ShortValue(const char* key, int got, int want) {
  Warn("config: <%s> has %d of its %d fields; the rest take their defaults", key, got, want);
}

}  // namespace

void ReadEngineConfig(Document& doc, EngineConfig& config) {
  if (doc.Find("window")) {
    std::vector<std::string> w = Words(doc.Value());
    if (!w.empty()) {
      config.HasWindow = true;
      std::string caption = w[0];
      if (caption.size() > kMaxCaption) {
        Warn("config: window caption longer than %d characters is cut", kMaxCaption);
        caption.resize(kMaxCaption);
      }
      config.Caption = caption.c_str();
      // Blanks would split the caption into words, so underscores stand for them: "My_Game" shows
      // as "My Game".
      config.Caption.ReplaceChar('_', ' ');
      if (w.size() > 1) {
        if (w[1].size() > kMaxIconPath)
          Warn("config: window icon path longer than %d characters is ignored", kMaxIconPath);
        else
          config.IconPath = w[1].c_str();
      }
    } else {
      ShortValue("window", 0, 2);
    }
  }
  if (doc.Find("screen")) {
    int v[5] = {800, 600, 32, 0, 1};
    int got = ScanInts(Words(doc.Value()), 0, v, 5);
    // For "1024 768" got is 2: width and height are read, the rest keep 32, 0 and 1, and the
    // warning says 2 of 5.
    if (got < 5) ShortValue("screen", got, 5);
    config.Width = v[0];
    config.Height = v[1];
    config.Bpp = v[2];
    config.Fullscreen = v[3];
    config.DesktopDepth = v[4];
  }
  if (doc.Find("font")) {
    std::vector<std::string> w = Words(doc.Value());
    if (w.empty()) {
      ShortValue("font", 0, 5);
    } else {
      if (w[0].size() > kMaxFontPath)
        Warn("config: font path longer than %d characters is ignored", kMaxFontPath);
      else
        config.FontPath = w[0].c_str();
      int v[4] = {12, 250, 250, 250};
      int got = ScanInts(w, 1, v, 4);
      // The path is the first of five fields, so "Vera.ttf 14" gives got 1 and reports 2 of 5.
      if (got < 4) ShortValue("font", got + 1, 5);
      config.FontSize = v[0];
      config.FontR = v[1];
      config.FontG = v[2];
      config.FontB = v[3];
    }
  }
  // The whole value is taken, not split into words.
  if (doc.Find("activegame")) config.ActiveGame = doc.Value();
}

}  // namespace adv
