// The engine configuration "configs/ruq_config": window caption and icon, screen mode,
// default font and the first game or tool. Every key has a default; a value with too few
// fields takes the defaults for the rest, and an over-long word is reported.
#pragma once

#include "core/document.h"
#include "core/string.h"

namespace adv {

struct EngineConfig {
  bool HasWindow = false;
  String Caption;   // underscores already turned into blanks
  String IconPath;  // unassigned: keep SDL's icon
  int Width = 800;
  int Height = 600;
  int Bpp = 32;
  int Fullscreen = 0;
  int DesktopDepth = 1;
  String FontPath{"configs/fonts/Vera.ttf"};
  int FontSize = 12;
  int FontR = 250;
  int FontG = 250;
  int FontB = 250;
  String ActiveGame{"asmgame"};
};

constexpr int kMaxCaption = 99;
constexpr int kMaxIconPath = 63;
constexpr int kMaxFontPath = 99;

// Reads the four keys from a loaded document (Find from the root for each).
void ReadEngineConfig(Document& doc, EngineConfig& config);

}  // namespace adv
