// What the tools share for their status bars: a message formatted once, warned on standard
// error and kept for the bar.
#pragma once

#include <cstdarg>
#include <string>

#include "core/log.h"

namespace adv {

class Canvas;
class Text;

// Puts `line` on the bar when it is shown and says something new (a text re-renders on every
// change, so an unchanged line is left alone).
void ShowStatusLine(Text* bar, const std::string& line);
// Hides the bar with its panel, or shows both again; true when they are shown afterwards.
bool ToggleStatusBar(Text* bar, Canvas* panel);

}  // namespace adv
