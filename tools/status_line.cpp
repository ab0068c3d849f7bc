#include "tools/status_line.h"

#include <cstdio>

#include "scene/canvas.h"
#include "scene/text.h"

namespace adv {

std::string FormatText(const char* format, va_list args) {
  va_list copy;
  va_copy(copy, args);
  const int n = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string text(n > 0 ? static_cast<size_t>(n) : 0, '\0');
  if (n > 0) std::vsnprintf(text.data(), text.size() + 1, format, args);
  return text;
}

void ShowStatusLine(Text* bar, const std::string& line) {
  if (!bar || !bar->IsVisible()) return;
  const char* now = bar->GetText();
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
