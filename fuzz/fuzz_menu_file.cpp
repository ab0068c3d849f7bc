// Menu definition files and menu list files from memory. The first byte picks what the rest
// is: a definition file (even), or a list file of the "vec" (1 mod 4) or ".db" (3 mod 4) kind
// filled into an item of a small fixed menu. What is built is then opened, closed, hit-tested,
// paged and drawn; the tree must stay within its limits (depth, item count, paging window).
#include <SDL.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "scene/menu.h"
#include "scene/scene.h"

using namespace adv;

namespace {

const char kBase[] =
    "<m><size>40 10</size><subbutton>30 8</subbutton><menu>0 0 right"
    "<a>A bottom bottom<b>B</b></a><c>C right right</c></menu></m>";

// Walks the tree: depth and count within limits, every item labelled, names findable.
void Check(Menu* m, int depth, int* count) {
  if (depth > kMaxMenuDepth + 1) std::abort();
  if (!m->IsRoot() && !m->Label) std::abort();
  for (int i = 0; i < m->ChildCount(); ++i) {
    ++*count;
    Check(m->ChildAt(i), depth + 1, count);
  }
}

void Exercise(Menu& menu) {
  int count = 0;
  Check(&menu, 0, &count);
  if (count > kMaxMenuItems + 2 * (kMaxMenuListEntries + 2)) std::abort();
  // Open every top-level item's submenu in turn, hit a grid, close again.
  std::vector<std::string> names;
  for (int i = 0; i < menu.ChildCount() && i < 8; ++i)
    names.push_back(menu.ChildAt(i)->FileName.CStr() ? menu.ChildAt(i)->FileName.CStr() : "");
  for (const std::string& name : names) {
    menu.ShowSub(name.c_str());
    for (int y = -8; y < 80; y += 9)
      for (int x = -8; x < 120; x += 11) menu.IsIn(x, y, 1, 1);
    menu.IsSubOpen(name.c_str());
    menu.HideSub(name.c_str());
  }
  menu.SelectedName();
  menu.SelectedText();
  menu.ShowSub(nullptr);
  menu.Move(3, -2);
  menu.SetPos(0, 0);
  menu.Draw();
  menu.HideSub(nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  SDL_Init(SDL_INIT_VIDEO);
  gScreenWidth = 64;
  gScreenHeight = 64;
  gScreenBpp = 32;
  gScreen = SDL_SetVideoMode(gScreenWidth, gScreenHeight, gScreenBpp, 0);
  InitView(&gScreenRect);
  gScreenRect.W = gScreenWidth;
  gScreenRect.H = gScreenHeight;
  // Messages about malformed files are expected by the thousand; keep the output readable.
  std::freopen("/dev/null", "w", stdout);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const char* text = reinterpret_cast<const char*>(data + 1);
  const size_t length = size - 1;
  Menu menu;
  if ((data[0] & 1) == 0) {
    menu.LoadFromText(text, length, "fuzz");
    Exercise(menu);
    return 0;
  }
  menu.LoadFromText(kBase, sizeof kBase - 1, "base");
  std::vector<String> entries;
  if (!ParseMenuList(text, length, (data[0] & 2) ? ".db" : "vec", &entries)) std::abort();
  if (entries.size() > static_cast<size_t>(kMaxMenuListEntries) + 3) std::abort();
  const ListEnd end = (data[0] & 4) != 0 ? ListEnd::kFront : ListEnd::kBack;
  menu.FillFromEntries((data[0] & 8) ? "b" : "a", entries, end);
  menu.ShowSub("a");
  Menu* filled = menu.Find((data[0] & 8) ? "b" : "a");
  if (!filled) std::abort();
  const int window = 3 + (data[0] >> 4);
  filled->SetPaging(window);
  for (int step = 0; step < 40; ++step) {
    if (filled->PageTotal > 0 && filled->ChildCount() > window) std::abort();
    if (step % 7 == 6)
      filled->PrevPage();
    else
      filled->NextPage();
    menu.IsIn(5, 15, 1, 1);
  }
  Exercise(menu);
  return 0;
}
