/*
 * Updates a shown status bar only when its text changes, and hides or shows the bar together with
 * its panel.
 */
#include "tools/status_line.h"

#include <cstdio>

#include "scene/canvas.h"
#include "scene/text.h"

namespace adv {

void ShowStatusLine(Text* bar, const std::string& line) {
  if (!bar || !bar->IsVisible()) return;
  const char* now = bar->GetText();
  // A null current text counts as empty.
  if (line != (now ? now : "")) bar->SetText(line.c_str());
}

bool ToggleStatusBar(Text* bar, Canvas* panel) {
  if (bar->IsVisible()) {
    bar->Hide();
    panel->Hide();
    return false;
  }
  bar->Show();
  panel->Show();
  return true;
}

}  // namespace adv
