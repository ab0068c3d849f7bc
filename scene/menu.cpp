/*
 * Builds a menu tree from a key/value definition document and runs it. Load reads the file,
 * LoadFromText parses it and warns when the text ends inside an element, and Build reads the box
 * settings, makes the shared canvases on the root and calls BuildLevel. BuildLevel creates one
 * child Menu per element and recurses into elements that have children. The root holds the state
 * every item reaches through Root: the canvases, Selected, Hovered, SearchMode and Collapsed, plus
 * the source text, which is set only while Build runs. At run time Update moves the highlight to
 * the item under the pointer, IsIn records the hit item as the selection, and ShowSub, HideSub and
 * CloseAll set the Open flags that Draw, IsIn and ItemAt follow into submenus. FillFromList and
 * FillFromEntries add numbered items from a list at either end, and SetPaging, Page, NextPage and
 * PrevPage rebuild an item's children as a sliding window over that list with Previous and Next
 * items.
 */
#include "scene/menu.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "core/files.h"
#include "core/log.h"
#include "core/typed_vector.h"
#include "platform/input.h"
#include "scene/scene.h"

namespace adv {

namespace {

// kDirNone stands for a missing or unknown word; placement code then either leaves a position
// unchanged or skips placing.
enum Direction { kDirRight, kDirBottom, kDirLeft, kDirTop, kDirNone };

Direction DirectionOf(const char* word) {
  // A null word is treated like an unknown one, so absent words and misspelt words behave alike.
  if (!word) return kDirNone;
  if (std::strcmp(word, "right") == 0) return kDirRight;
  if (std::strcmp(word, "bottom") == 0) return kDirBottom;
  if (std::strcmp(word, "left") == 0) return kDirLeft;
  if (std::strcmp(word, "top") == 0) return kDirTop;
  return kDirNone;
}

// Lets String values such as LayoutDir, PlaceDir and list entries be tested with the same word
// table.
Direction DirectionOf(const String& word) {
  return DirectionOf(word.CStr());
}

// Positions from files stay well inside int, so that no later step (placing, advancing,
// clipping) can overflow.
constexpr int kMaxMenuCoord = 1000000;

// Takes a long long so that int sums are formed without overflow before clamping, e.g. 999990 + 30
// gives 1000000 and -2000000 gives -1000000.
int ClampCoord(long long v) {
  return static_cast<int>(std::clamp<long long>(v, -kMaxMenuCoord, kMaxMenuCoord));
}

// The blank-separated words of a value ("%s %s %s" reads words).
std::vector<std::string> Words(const char* text) {
  // A null or all-blank text gives no words; "Save_As right bottom" gives three.
  std::vector<std::string> out;
  if (!text) return out;
  const char* p = text;
  for (;;) {
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\v' || *p == '\f') ++p;
    // Stops at the terminating zero after the last run of blanks.
    if (!*p) break;
    const char* start = p;
    while (*p && !(*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\v' || *p == '\f'))
      ++p;
    // The word is copied, so the result does not depend on the lifetime of `text`.
    out.emplace_back(start, static_cast<size_t>(p - start));
  }
  return out;
}

// Reads up to `n` leading integers of a value as "%d %d ..." would; returns how many were read.
// Values beyond int are saturated.
int ScanInts(const char* text, long long* values, int n) {
  // Slots past the count returned are left untouched, so callers can preload defaults. For
  // example, "10 x 20" reads one number and leaves values[1] as it was.
  std::vector<std::string> words = Words(text);
  int got = 0;
  for (int i = 0; i < n && i < static_cast<int>(words.size()); ++i) {
    const char* s = words[static_cast<size_t>(i)].c_str();
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(s, &end, 10);
    // A word with no leading digits ends the scan without counting it.
    if (end == s) break;
    // An out-of-range word is saturated rather than rejected; callers then range-check or clamp it
    // further.
    values[i] = std::clamp<long long>(v, INT32_MIN, INT32_MAX);
    ++got;
    if (*end) break;  // "12abc": the next number would start at "abc"
  }
  return got;
}

// Null means the key is absent, so callers keep their defaults silently. An empty string means the
// key is present with no value, which then fails ScanInts and gets a warning.
const char* ValueOf(Document& def, const char* key) {
  if (!def.Find(key)) return nullptr;
  // Value reads the element that the Find above has just located.
  const char* v = def.Value();
  return v ? v : "";
}

// Elements a document text opens and never closes (a file cut short). Comments "<<" ... ">>"
// and escaped characters are passed over as the document reader does.
int UnclosedElements(const char* p, size_t n) {
  // Counts '<' as an open and "</" as a close, never going below zero. For example, "<menu>0 0
  // right<a>x</a>" gives 1.
  int depth = 0;
  for (size_t i = 0; i < n && p[i] != '\0'; ++i) {
    // A backslash skips the next character, so an escaped '<' is not counted.
    if (p[i] == '\\') {
      ++i;
    } else if (p[i] == '<' && i + 1 < n && p[i + 1] == '<') {
      size_t j = i + 2;
      while (j + 1 < n && p[j] != '\0' && !(p[j] == '>' && p[j + 1] == '>')) ++j;
      // Lands on the second '>' of the closing ">>", and the loop's ++i steps past it; an
      // unterminated comment runs to the end.
      i = j + 1;
    } else if (p[i] == '<') {
      if (i + 1 < n && p[i + 1] == '/')
        depth = std::max(0, depth - 1);
      else
        ++depth;
    }
  }
  return depth;
}

// Every element of the document in document order, without recursion.
template <class Fn>
void WalkElements(const Document* root, Fn fn) {
  // Each stack entry holds an element and the index of its next child to visit. This keeps deep
  // documents off the call stack, and fn sees a parent before its children.
  std::vector<std::pair<const Document*, int>> stack;
  stack.emplace_back(root, 0);
  while (!stack.empty()) {
    // `e` and `next` refer into the stack and are used only before emplace_back, which may
    // reallocate it.
    auto& [e, next] = stack.back();
    if (next >= e->OwnChildCount()) {
      stack.pop_back();
      continue;
    }
    const Document* child = e->ChildAt(next++);
    fn(child);
    stack.emplace_back(child, 0);
  }
}

// The line (from 1) of the first element `<key>` whose value holds `word`, or 0 when the text
// does not show it.
int LineOf(const char* text, size_t length, const char* key, const std::string& word) {
  // For the text "<menu>\n<a>X bad</a>", key "a" and word "bad", the result is 2, one more than
  // the number of newlines before the matching tag.
  if (!text || !key) return 0;
  const std::string_view all(text, length);
  const std::string open = std::string("<") + key + ">";
  for (size_t at = all.find(open); at != std::string_view::npos; at = all.find(open, at + 1)) {
    const size_t from = at + open.size();
    const size_t to = std::min(all.find('<', from), all.size());
    // Only the text up to the next '<' is searched, as a substring, so a child element's value is
    // not taken for this one.
    if (all.substr(from, to - from).find(word) == std::string_view::npos) continue;
    return 1 + static_cast<int>(std::count(all.begin(), all.begin() + static_cast<long>(at), '\n'));
  }
  return 0;
}

// A lighter shade of a colour component: halfway to white.
int Lighter(long long c) {
  // Integer halving of the distance to 255: 10 becomes 10 + 122 = 132, and 255 stays 255.
  return static_cast<int>(c + (255 - c) / 2);
}

}  // namespace

// ---- list files ---------------------------------------------------------------------------

bool ParseMenuList(const char* data, size_t length, const char* kind,
                   std::vector<String>* entries) {
  // Entries are cleared first, so a false return always leaves the list empty.
  entries->clear();
  if (!kind) return false;
  if (std::strcmp(kind, "vec") == 0) {
    TypedVector<String> v;
    v.ReadText(data, length);
    // One entry more than a fill takes, so that the fill can tell the list was cut.
    const int n = std::min(v.Count(), kMaxMenuListEntries + 3);
    // Space for all kept entries is reserved once, so the loop below does not reallocate.
    entries->reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) entries->push_back(v.At(i));
    return true;
  }
  if (std::strcmp(kind, ".db") == 0) {
    Document doc;
    doc.LoadFromMemory(data, length);
    // The callback cannot stop the walk; once the cap is reached it just ignores the rest.
    WalkElements(&doc, [&](const Document* e) {
      if (static_cast<int>(entries->size()) >= kMaxMenuListEntries + 3) return;
      const char* key = e->OwnKey().CStr();
      // Only elements keyed "submenu" count, at any depth, in document order.
      if (!key || std::strcmp(key, "submenu") != 0) return;
      // An element without a value still gives an entry, an empty one, so positions in the list
      // are kept.
      String value(e->OwnValue().IsAssigned() ? e->OwnValue().CStr() : "");
      value.Trim();
      entries->push_back(value);
    });
    return true;
  }
  // Any kind other than "vec" and ".db" is refused.
  return false;
}

bool ReadMenuList(const char* path, std::vector<String>* entries) {
  entries->clear();
  if (!path) return false;
  const size_t n = std::strlen(path);
  // The kind is the last three characters, so "items.db" gives ".db" and "list.vec" gives "vec". A
  // path shorter than three characters gets "", which matches neither.
  const char* kind = n >= 3 ? path + n - 3 : "";
  if (std::strcmp(kind, "vec") != 0 && std::strcmp(kind, ".db") != 0) return false;
  size_t length = 0;
  // `length` receives the byte count, which the list parser is given along with the data.
  std::unique_ptr<char[]> data = ReadWholeFile(path, &length);
  if (!data) return false;
  return ParseMenuList(data.get(), length, kind, entries);
}

// ---- construction -------------------------------------------------------------------------

Menu::Menu(const char* path, ScriptClass* cls) : Image(cls) {
  // With a null path the menu stays empty until Load or Build is called.
  if (path) Load(path);
}

// An item has no script class of its own and reaches shared state through `root`.
Menu::Menu(Menu* root, Menu* parent)
    : Image(static_cast<ScriptClass*>(nullptr)), Root(root), Parent(parent) {}

Menu::~Menu() {
  // Clear also requests a redraw and drops all items with their subtrees.
  Clear();
}

void Menu::DeleteChildren() {
  // Items hold no engine registrations; their labels are not in the scene.
  Children.clear();
}

void Menu::Clear() {
  // Items go first because their labels' Box pointers refer to the root's canvases, which are
  // reset below.
  DeleteChildren();
  Label.reset();
  Def.reset();
  List.reset();
  SubBackground = nullptr;
  OwnSubBackground.reset();
  Background.reset();
  HighlightBackground.reset();
  HighlightSubBackground.reset();
  Selected = nullptr;
  Hovered = nullptr;
  // Collapsed is cleared too, so a menu rebuilt after Clear starts from a known state.
  Open = Collapsed = false;
  PageTotal = PageStart = PageEnd = 0;
  // Restores the default search, in case a caller left another mode set.
  SearchMode = kSearchAll;
  RequestRedraw();
}

int Menu::Depth() const {
  int d = 0;
  // Counts Parent links up to the root, so a submenu item of a top-level item gives 2.
  for (const Menu* m = this; m->Parent; m = m->Parent) ++d;
  return d;
}

LoadResult Menu::Load(const char* path) {
  size_t length = 0;
  // Stays Missing unless the reader reports otherwise, and it decides below whether a warning is
  // printed here.
  LoadResult read = LoadResult::Missing;
  std::unique_ptr<char[]> data =
      path ? ReadWholeFile(path, &length, FileKind::Text, &read) : nullptr;
  // Any failure to read, refused or missing, empties the menu.
  if (!data) {
    Clear();
    // A refused file (not a regular file, too large) has had its warning from the reader.
    if (read == LoadResult::Missing)
      Warn("menu: cannot read the menu file %s", path ? path : "(none)");
    // Refused files are also reported as Missing to the caller.
    return LoadResult::Missing;
  }
  LoadFromText(data.get(), length, path);
  return LoadResult::Loaded;
}

void Menu::LoadFromText(const char* data, size_t length, const char* source) {
  auto def = std::make_unique<Document>();
  // The document is parsed even when it is cut short; the check below only adds a warning.
  def->LoadFromMemory(data, length);
  if (UnclosedElements(data, length) > 0)
    Warn(
        "menu %s: the file ends inside an element; the menu is built from what was "
        "read",
        source ? source : "(menu)");
  // The raw text goes along so that warnings can name lines; Build keeps the pointer only until it
  // returns.
  Build(std::move(def), source, data, length);
}

void Menu::CheckDirection(const std::string& word, const char* key, const char* what) const {
  // An empty word is not reported, because the callers fall back to defaults for missing words.
  if (word.empty() || DirectionOf(word.c_str()) != kDirNone) return;
  // Falls back to a message naming the element key when the word cannot be found in the text, e.g.
  // after escapes.
  const int line = LineOf(SourceText, SourceLength, key, word);
  const char* name = SourceName ? SourceName : "(menu)";
  if (line > 0)
    Warn("menu %s, line %d: the %s \"%s\" is not right, bottom, left or top", name, line, what,
         word.c_str());
  else
    Warn("menu %s: the %s \"%s\" of <%s> is not right, bottom, left or top", name, what,
         word.c_str(), key);
}

void Menu::Build(std::unique_ptr<Document> def, const char* source, const char* text,
                 size_t length) {
  // Clearing first means a failed or partial build never mixes with an earlier tree.
  Clear();
  Def = std::move(def);
  if (!source) source = "(menu)";
  SourceText = text;
  // A null text forces the length to zero, so LineOf sees no text and returns 0.
  SourceLength = text ? length : 0;
  SourceName = source;
  // Defaults: an 80 by 30 box, fill 255 10 10 200, border 2.
  long long size[2] = {80, 30}, colour[4] = {255, 10, 10, 200}, border[1] = {2};
  if (const char* v = ValueOf(*Def, "size")) {
    long long got[2] = {0, 0};
    // Both sides must lie in 1..kMaxMenuBoxSide, or neither is used. For example, "0 30" keeps 80
    // 30 entirely.
    if (ScanInts(v, got, 2) == 2 && got[0] >= 1 && got[0] <= kMaxMenuBoxSide && got[1] >= 1 &&
        got[1] <= kMaxMenuBoxSide) {
      size[0] = got[0];
      size[1] = got[1];
    } else {
      Warn("menu %s: size is not two numbers from 1 to %d; using 80 30", source, kMaxMenuBoxSide);
    }
  }
  if (const char* v = ValueOf(*Def, "color")) {
    // Preloaded with the defaults, so "200 0" warns yet yields 200 0 10 200, because ScanInts
    // writes only what it reads.
    long long got[4] = {colour[0], colour[1], colour[2], colour[3]};
    if (ScanInts(v, got, 4) != 4) Warn("menu %s: color is not four numbers", source);
    // Each component is forced into 0..255, e.g. "300 -5 10 200" gives 255 0 10 200.
    for (int i = 0; i < 4; ++i) colour[i] = std::clamp<long long>(got[i], 0, 255);
  }
  if (const char* v = ValueOf(*Def, "border")) {
    // The border is not range-checked here; makeBox clamps it for each box size.
    if (ScanInts(v, border, 1) != 1) {
      Warn("menu %s: border is not a number", source);
      border[0] = 2;
    }
  }
  // Worked from the final fill with the alpha kept: the default 255 10 10 200 gives 255 132 132
  // 200.
  long long light[4] = {Lighter(colour[0]), Lighter(colour[1]), Lighter(colour[2]), colour[3]};
  bool highlight = true;
  if (const char* v = ValueOf(*Def, "highlight")) {
    const std::vector<std::string> words = Words(v);
    long long got[4] = {0, 0, 0, 0};
    // "off" or "0" disables the highlight only as the sole word; "on" keeps the computed lighter
    // fill.
    if (words.size() == 1 && (words[0] == "off" || words[0] == "0")) {
      highlight = false;
    } else if (words.size() == 1 && words[0] == "on") {
    } else if (ScanInts(v, got, 4) == 4) {
      // Four numbers replace the lighter fill, clamped like the colour.
      for (int i = 0; i < 4; ++i) light[i] = std::clamp<long long>(got[i], 0, 255);
    } else {
      Warn("menu %s: highlight is not four numbers, on or off; using a lighter fill", source);
    }
  }
  auto makeBox = [&](long long w, long long h, const long long* fill) {
    auto box = std::make_unique<Canvas>(0, 0, static_cast<int>(w), static_cast<int>(h));
    box->FillRGBA(static_cast<int>(fill[0]), static_cast<int>(fill[1]), static_cast<int>(fill[2]),
                  static_cast<int>(fill[3]));
    // Limited to half the shorter side, so 50 on an 80 by 30 box becomes 15, and a negative border
    // becomes 0 and draws none.
    const long long t = std::clamp<long long>(border[0], 0, std::min(w, h) / 2);
    // The border uses the fill's alpha, so a transparent box also gets a transparent border.
    if (t > 0) box->DrawBorder(static_cast<int>(t), 0, 0, 0, static_cast<int>(fill[3]));
    return box;
  };
  Background = makeBox(size[0], size[1], colour);
  if (highlight) HighlightBackground = makeBox(size[0], size[1], light);
  // Submenu items share the main box unless a valid subbutton is given. HighlightFor then maps
  // them to HighlightBackground as well.
  SubBackground = Background.get();
  if (const char* v = ValueOf(*Def, "subbutton")) {
    long long got[2] = {0, 0};
    if (ScanInts(v, got, 2) == 2 && got[0] >= 1 && got[0] <= kMaxMenuBoxSide && got[1] >= 1 &&
        got[1] <= kMaxMenuBoxSide) {
      OwnSubBackground = makeBox(got[0], got[1], colour);
      SubBackground = OwnSubBackground.get();
      if (highlight) HighlightSubBackground = makeBox(got[0], got[1], light);
    } else {
      Warn("menu %s: subbutton is not two numbers from 1 to %d; ignored", source, kMaxMenuBoxSide);
    }
  }
  // Without a menu element the canvases stay built but the tree has no items.
  if (!Def->Find("menu")) {
    Warn("menu %s: no menu element; the menu is empty", source);
    SourceText = nullptr;
    return;
  }
  // This is the element the Find above located.
  const Document* top = Def->CurrentElement();
  long long at[2] = {0, 0};
  // A missing position leaves the top row at 0 0.
  ScanInts(top->OwnValue().CStr(), at, 2);
  std::vector<std::string> words = Words(top->OwnValue().CStr());
  // The third word of the value is the top row's direction; in "100 50 right" it is "right".
  const std::string dir = words.size() >= 3 ? words[2] : "";
  CheckDirection(dir, "menu", "direction");
  PlaceDir = dir.c_str();
  // While Collapsed is set on the root, BuildLevel gives top-level items Background. Their submenu
  // items get SubBackground, because an item's own Collapsed stays false.
  Collapsed = true;
  BuildState state;
  // Depth starts at 1 for the top row, so kMaxMenuDepth counts levels including it.
  BuildLevel(this, top, ClampCoord(at[0]), ClampCoord(at[1]), dir.c_str(), 1, &state);
  // One line per kind of fault, however often it occurs.
  if (state.Unlabelled) Warn("menu %s: items without a label show their key", source);
  if (state.Undirected)
    Warn("menu %s: submenus without both directions open right, going down", source);
  if (state.TooDeep)
    Warn("menu %s: submenus nested deeper than %d levels are left out", source, kMaxMenuDepth);
  if (state.TooMany) Warn("menu %s: only the first %d items are built", source, kMaxMenuItems);
  // The text belongs to the caller and may not outlive this call, so the pointer is dropped before
  // returning.
  SourceText = nullptr;
  // Collapsed is already set and Open is not, so this opens the root with every submenu closed and
  // requests a redraw.
  ShowSub(nullptr);
}

void Menu::AdoptLabel(const char* label, const char* name, int x, int y, Canvas* box) {
  // The label text is what is drawn and what SelectedText returns.
  Label = std::make_unique<Text>(label);
  // Box is remembered so that SetHighlighted can put the label back on its own canvas after the
  // highlight.
  Box = box;
  // The name set here is what Find and SelectedName match against.
  SetFileName(name);
  Show();
  if (box)
    Label->SetBackground(x, y, box);
  else
    Label->SetPos(x, y);
}

// `parent` receives one item per child element of `level`. Items are placed from (x, y) along
// `dir`, and elements with children get a submenu placed beside their item.
void Menu::BuildLevel(Menu* parent, const Document* level, int x, int y, const char* dir, int depth,
                      BuildState* state) {
  const Direction d = DirectionOf(dir);
  for (int i = 0; i < level->OwnChildCount(); ++i) {
    // The count spans the whole tree, so the 10000th item stops every remaining level as well.
    if (state->Items >= kMaxMenuItems) {
      state->TooMany = true;
      return;
    }
    ++state->Items;
    const Document* e = level->ChildAt(i);
    std::vector<std::string> words = Words(e->OwnValue().CStr());
    const char* key = e->OwnKey().CStr() ? e->OwnKey().CStr() : "";
    if (words.empty()) state->Unlabelled = true;
    // "Save_As right bottom" gives the label "Save As", side right and direction bottom. An
    // element with no value shows its key.
    String label = words.empty() ? String(key) : String(words[0].c_str());
    label.ReplaceChar('_', ' ');
    if (words.size() >= 2) Root->CheckDirection(words[1], key, "side");
    if (words.size() >= 3) Root->CheckDirection(words[2], key, "direction");
    // A private constructor is used, so the item shares this menu's root and has `parent` as its
    // parent.
    auto item = std::unique_ptr<Menu>(new Menu(Root, parent));
    item->AdoptLabel(label.CStr(), key, x, y,
                     parent->Collapsed ? Root->Background.get() : Root->SubBackground);
    Menu* it = item.get();
    parent->Children.push_back(std::move(item));
    // Overwritten for each item, so after Build the root keeps the direction of the last level
    // built.
    Root->LayoutDir = dir;
    const int w = it->Label->GetW(), h = it->Label->GetH();
    // Moves the next item's place by one label in the level's direction, e.g. right with width 80
    // takes x from 100 to 180. Without a direction, every item stacks at one spot.
    switch (d) {
      case kDirRight:
        x = ClampCoord(static_cast<long long>(x) + w);
        break;
      case kDirBottom:
        y = ClampCoord(static_cast<long long>(y) + h);
        break;
      case kDirTop:
        y = ClampCoord(static_cast<long long>(y) - h);
        break;
      case kDirLeft:
        x = ClampCoord(static_cast<long long>(x) - w);
        break;
      case kDirNone:
        break;
    }
    // A leaf needs no submenu.
    if (e->OwnChildCount() == 0) continue;
    // The item beyond the depth limit is still built; only its children are left out.
    if (depth >= kMaxMenuDepth) {
      state->TooDeep = true;
      continue;
    }
    if (words.size() < 3) state->Undirected = true;
    // A missing side defaults to right and a missing direction to bottom, which the Undirected
    // warning reports.
    const std::string side = words.size() >= 2 ? words[1] : "right";
    const std::string next = words.size() >= 3 ? words[2] : "bottom";
    // Overwritten for each submenu, so the root keeps the side of the last one built.
    Root->PlaceDir = side.c_str();
    Text* l = it->Label.get();
    long long sx = 0, sy = 0;
    // The submenu starts against the item on the given side: right at its end x, bottom at its end
    // y, top one label height above its top, left one label width before its left. An unknown side
    // starts it at 0 0.
    switch (DirectionOf(side.c_str())) {
      case kDirRight:
        sx = l->GetEx(), sy = l->GetPy();
        break;
      case kDirBottom:
        sx = l->GetPx(), sy = l->GetEy();
        break;
      case kDirTop:
        sx = l->GetPx(), sy = static_cast<long long>(l->GetPy()) - l->GetH();
        break;
      case kDirLeft:
        sx = static_cast<long long>(l->GetPx()) - l->GetW(), sy = l->GetPy();
        break;
      case kDirNone:
        break;
    }
    // Recursion is bounded by kMaxMenuDepth, since deeper levels are skipped above.
    BuildLevel(it, e, ClampCoord(sx), ClampCoord(sy), next.c_str(), depth + 1, state);
  }
}

// ---- drawing and geometry -----------------------------------------------------------------

void Menu::Draw() {
  // An invisible menu draws nothing, including its submenus.
  if (!IsVisible()) return;
  if (Label) Label->Draw();
  // An item's children form its submenu and are drawn only while it is open.
  if (!Open) return;
  for (auto& child : Children) child->Draw();
}

void Menu::Move(int dx, int dy) {
  // Moving an item carries its whole subtree with it.
  if (Label) Label->Move(dx, dy);
  for (auto& child : Children) child->Move(dx, dy);
}

void Menu::SetPos(int x, int y) {
  // The offset is taken from the current position, which is the label's or, for the root, the
  // first item's.
  Move(x - GetPx(), y - GetPy());
}

// A labelled item answers from its label. The unlabelled root takes its start and size from its
// first item and its end from its last, and gives 0 when it has no items.
#define MENU_GEOMETRY(Op, Pick)     \
  int Menu::Op() {                  \
    if (Label) return Label->Op();  \
    if (Children.empty()) return 0; \
    return Children.Pick()->Op();   \
  }
MENU_GEOMETRY(GetCx, front)
MENU_GEOMETRY(GetCy, front)
MENU_GEOMETRY(GetW, front)
MENU_GEOMETRY(GetH, front)
MENU_GEOMETRY(GetPx, front)
MENU_GEOMETRY(GetPy, front)
MENU_GEOMETRY(GetEx, back)
MENU_GEOMETRY(GetEy, back)
#undef MENU_GEOMETRY

bool Menu::IsIn(int x, int y, int mustBeVisible, int mustBeOpaque) {
  // A hit records this item as the root's selection before any submenu is tried.
  if (Label) {
    if (Label->IsIn(x, y, mustBeVisible, mustBeOpaque)) {
      Root->Selected = this;
      return true;
    }
  } else if (!IsVisible()) {
    return false;
  }
  // Closed items do not let hits through to their submenus.
  if (!Open) return false;
  for (size_t i = 0; i < Children.size(); ++i)
    if (Children[i]->IsIn(x, y, mustBeVisible, mustBeOpaque)) return true;
  return false;
}

// Follows the same walk as IsIn, always requiring visibility and never opacity, and changes no
// selection.
Menu* Menu::ItemAt(int x, int y) {
  if (Label) {
    if (Label->IsIn(x, y, 1, 0)) return this;
  } else if (!IsVisible()) {
    return nullptr;
  }
  if (!Open) return nullptr;
  for (auto& child : Children)
    if (Menu* hit = child->ItemAt(x, y)) return hit;
  return nullptr;
}

// When no subbutton was given, submenu items stand on Background and so also map to
// HighlightBackground. With highlighting off, both highlight canvases are null and so is the
// result.
Canvas* Menu::HighlightFor(const Canvas* box) const {
  if (!box) return nullptr;
  if (box == Background.get()) return HighlightBackground.get();
  if (box == OwnSubBackground.get()) return HighlightSubBackground.get();
  return nullptr;
}

void Menu::SetHighlighted(Menu* item) {
  Menu* old = Root->Hovered.Get();
  // An unchanged target returns early, so Update does nothing while the pointer stays over one
  // item.
  if (old == item) return;
  // The previous item goes back onto its own canvas at its current place.
  if (old && old->Label && old->Box)
    old->Label->SetBackground(old->Label->GetPx(), old->Label->GetPy(), old->Box);
  Canvas* light = item && item->Label ? Root->HighlightFor(item->Box) : nullptr;
  if (light) item->Label->SetBackground(item->Label->GetPx(), item->Label->GetPy(), light);
  // An item without a highlight box is not recorded, so Hovered is only ever an item drawn
  // highlighted.
  Root->Hovered = light ? item : nullptr;
  RequestRedraw();
}

void Menu::Update() {
  // Only the root follows the pointer; items share its state through Root.
  if (!IsRoot()) return;
  // The hit test reads the global pointer position.
  SetHighlighted(ItemAt(gMouseX, gMouseY));
}

// ---- finding, opening and closing -----------------------------------------------------------

Menu* Menu::FindIn(const char* name, int mode) {
  // Only labelled items match, so the root itself is never found by name.
  if (Label && FileName.Equals(name)) return this;
  // In kSearchOpen mode closed items are not searched, so only shown items can be found.
  if (Children.empty() || (mode == kSearchOpen && !Open)) return nullptr;
  for (auto& child : Children) {
    if (Menu* hit = child->FindIn(name, mode)) {
      // On the way back up, kSearchOpening opens every ancestor of the match, the root included.
      if (mode == kSearchOpening) Open = true;
      return hit;
    }
  }
  return nullptr;
}

Menu* Menu::Find(const char* name) {
  if (!name) return nullptr;
  // The mode comes from the root, so callers change behaviour by setting Root->SearchMode around
  // the call.
  return FindIn(name, Root->SearchMode);
}

Menu* Menu::FindVisible(const char* name) {
  const int saved = Root->SearchMode;
  // The mode is switched for this one search and restored, so an outer search mode survives.
  Root->SearchMode = kSearchOpen;
  Menu* hit = Find(name);
  Root->SearchMode = saved;
  return hit;
}

bool Menu::IsSubOpen(const char* name) {
  // The item must be shown and must itself be open.
  Menu* m = FindVisible(name);
  return m && m->Open;
}

bool Menu::IsItemVisible(const char* name) {
  return FindVisible(name) != nullptr;
}

void Menu::CloseAll() {
  // Closes the whole subtree; redraw and resort are requested only by menus that have items.
  Open = false;
  if (Children.empty()) return;
  RequestRedraw();
  gResortRequested = true;
  for (auto& child : Children) child->CloseAll();
}

void Menu::HideSub(const char* name) {
  // Nothing is open while the root is collapsed, so there is nothing to hide.
  if (Root->Collapsed) return;
  if (name) {
    // With a name, only that item's subtree closes and the root stays expanded.
    if (Menu* m = Find(name)) m->CloseAll();
    return;
  }
  Root->CloseAll();
  // The root ends collapsed but open, so the top row stays shown.
  Root->Collapsed = true;
  Root->Open = true;
}

void Menu::ShowSub(const char* name) {
  if (name) {
    // Other open branches are closed first, so at most the path to `name` is open afterwards.
    HideSub(nullptr);
    Root->SearchMode = kSearchOpening;
    Menu* m = Find(name);
    // The search mode is reset at once so that later Finds do not open items.
    Root->SearchMode = kSearchAll;
    if (m) {
      // Opens the found item itself, so its submenu shows; an unknown name leaves the tree
      // collapsed.
      m->Open = true;
      Root->Collapsed = false;
    }
  } else {
    // Already collapsed and shown, so there is no redraw.
    if (Root->Collapsed && Root->Open) return;
    Root->Open = Root->Collapsed = true;
  }
  RequestRedraw();
  gResortRequested = true;
}

// ---- items grown at run time ----------------------------------------------------------------

std::unique_ptr<Menu> Menu::NewItem(const char* label) {
  // The new item's parent is this menu and its root is this menu's root.
  auto item = std::unique_ptr<Menu>(new Menu(Root, this));
  item->AdoptLabel(label ? label : "", label ? label : "", 0, 0, Root->SubBackground);
  return item;
}

// The first item goes beside this menu in LayoutDir; later items go after the last item in
// PlaceDir. An unknown direction leaves the item at 0 0.
Menu* Menu::AddItemBack(const char* label) {
  auto item = NewItem(label);
  Menu* it = item.get();
  int x = 0, y = 0;
  bool place = true;
  if (Children.empty()) {
    switch (DirectionOf(LayoutDir)) {
      case kDirBottom:
        x = GetPx(), y = GetEy();
        break;
      case kDirRight:
        x = GetEx(), y = GetPy();
        break;
      case kDirLeft:
        x = GetPx() - GetW(), y = GetPy();
        break;
      case kDirTop:
        x = GetPx(), y = GetPy() - GetH();
        break;
      case kDirNone:
        place = false;
        break;
    }
  } else {
    Menu* l = Children.back().get();
    switch (DirectionOf(PlaceDir)) {
      case kDirBottom:
        x = l->GetPx(), y = l->GetEy();
        break;
      case kDirRight:
        x = l->GetEx(), y = l->GetPy();
        break;
      case kDirLeft:
        x = l->GetPx() - l->GetW(), y = l->GetPy();
        break;
      case kDirTop:
        x = l->GetPx(), y = l->GetPy() - l->GetH();
        break;
      case kDirNone:
        place = false;
        break;
    }
  }
  // Results are clamped before use, so an item never lands past kMaxMenuCoord.
  if (place) it->SetPos(ClampCoord(x), ClampCoord(y));
  Children.push_back(std::move(item));
  RequestRedraw();
  return it;
}

namespace {
// The step of one box in a direction.
void BoxStep(Direction d, int w, int h, int* dx, int* dy) {
  *dx = *dy = 0;
  // Steps by one box in that direction: top by minus the height, left by minus the width.
  switch (d) {
    case kDirTop:
      *dy = -h;
      break;
    case kDirLeft:
      *dx = -w;
      break;
    case kDirRight:
      *dx = w;
      break;
    case kDirBottom:
      *dy = h;
      break;
    case kDirNone:
      break;
  }
}
}  // namespace

// The new item takes the first item's place and every existing item moves one box of the old first
// item along PlaceDir. With bottom and a height of 30, the new item sits at y 100 and the old
// first moves to 130.
Menu* Menu::AddItemFront(const char* label) {
  // An empty menu has no first place to take, so the item is placed as AddItemBack does.
  if (Children.empty()) return AddItemBack(label);
  auto item = NewItem(label);
  Menu* it = item.get();
  Menu* f = Children.front().get();
  it->SetPos(f->GetPx(), f->GetPy());
  int dx = 0, dy = 0;
  BoxStep(DirectionOf(PlaceDir), f->GetW(), f->GetH(), &dx, &dy);
  for (auto& child : Children) child->Move(dx, dy);
  Children.insert(Children.begin(), std::move(item));
  RequestRedraw();
  return it;
}

void Menu::FillFromList(const char* name, const char* path, ListEnd end) {
  // Uses the root's current search mode, so a closed item can be filled.
  Menu* m = Find(name);
  if (!m) return;
  std::vector<String> entries;
  if (!ReadMenuList(path, &entries)) {
    // A failed read drops any earlier list, which switches paging off for the item.
    m->List.reset();
    Warn("menu: cannot read the list file %s", path ? path : "(none)");
    return;
  }
  FillFromEntries(name, std::move(entries), end);
}

void Menu::FillFromEntries(const char* name, std::vector<String> entries, ListEnd end) {
  Menu* m = Find(name);
  if (!m) return;
  // Entries 0 and 1 are side and direction, so fewer than two cannot be laid out.
  if (entries.size() < 2) {
    m->List.reset();
    Warn("menu: a list for %s needs a side and a direction before its labels", name);
    return;
  }
  // The cap keeps 2 + kMaxMenuListEntries entries; ParseMenuList keeps one more so that this
  // warning fires.
  if (entries.size() > static_cast<size_t>(kMaxMenuListEntries) + 2) {
    Warn("menu: only the first %d entries of the list for %s are used", kMaxMenuListEntries, name);
    entries.resize(static_cast<size_t>(kMaxMenuListEntries) + 2);
  }
  // The list is kept on the item because Page rebuilds its items from it.
  m->List = std::make_unique<std::vector<String>>(std::move(entries));
  const std::vector<String>& list = *m->List;
  // Unknown words are only warned about; placement then stays at 0 0 for the affected steps.
  for (int i = 0; i < 2; ++i)
    if (DirectionOf(list[static_cast<size_t>(i)]) == kDirNone)
      Warn("menu: the %s \"%s\" of the list for %s is not right, bottom, left or top",
           i == 0 ? "side" : "direction", list[static_cast<size_t>(i)].CStr(), name);
  // Entry 0 places the first item beside the item, and entry 1 lays out the rest.
  m->LayoutDir = list[0];
  m->PlaceDir = list[1];
  const int labels = static_cast<int>(list.size()) - 2;
  // Items are named "1", "2" and so on by their place in the list, not by their labels.
  auto nameOf = [](int i) {
    String s;
    s.AppendInt(i);
    return s;
  };
  if (end == ListEnd::kBack) {
    for (int i = 0; i < labels; ++i)
      m->AddItemBack(list[static_cast<size_t>(i) + 2].CStr())->SetFileName(nameOf(i + 1).CStr());
    return;
  }
  // Adding at the front one by one moves every earlier item each time. The same layout comes
  // from one pass: every new item starts where the first item stood, and each later insertion
  // moves all earlier ones by one box of the item inserted just before it.
  if (labels <= 0) return;
  // The result matches calling AddItemFront for each label in list order, so the last label ends
  // up first.
  const Direction along = DirectionOf(m->PlaceDir);
  std::vector<std::unique_ptr<Menu>> added;
  added.reserve(static_cast<size_t>(labels));
  for (int i = 0; i < labels; ++i) {
    added.push_back(m->NewItem(list[static_cast<size_t>(i) + 2].CStr()));
    added.back()->SetFileName(nameOf(i + 1).CStr());
  }
  int startX = 0, startY = 0;
  bool place = true;
  // Shift[k]: the step made when item k is inserted (k >= 1 moves by item k - 1's box).
  std::vector<std::pair<long long, long long>> shift(static_cast<size_t>(labels), {0, 0});
  // Without existing items, the first label starts beside the item as AddItemBack would place it,
  // and shift[0] stays zero.
  if (m->Children.empty()) {
    switch (DirectionOf(m->LayoutDir)) {
      case kDirBottom:
        startX = m->GetPx(), startY = m->GetEy();
        break;
      case kDirRight:
        startX = m->GetEx(), startY = m->GetPy();
        break;
      case kDirLeft:
        startX = m->GetPx() - m->GetW(), startY = m->GetPy();
        break;
      case kDirTop:
        startX = m->GetPx(), startY = m->GetPy() - m->GetH();
        break;
      case kDirNone:
        place = false;
        break;
    }
  } else {
    Menu* f = m->Children.front().get();
    startX = f->GetPx();
    startY = f->GetPy();
    int dx = 0, dy = 0;
    BoxStep(along, f->GetW(), f->GetH(), &dx, &dy);
    // Inserting the first label moves the existing items by one box of the old first item.
    shift[0] = {dx, dy};
  }
  for (int k = 1; k < labels; ++k) {
    Menu* prev = added[static_cast<size_t>(k) - 1].get();
    int dx = 0, dy = 0;
    BoxStep(along, prev->GetW(), prev->GetH(), &dx, &dy);
    shift[static_cast<size_t>(k)] = {dx, dy};
  }
  // Item j ends at the start moved by every later step; the earlier items by all of them.
  long long sumX = 0, sumY = 0;
  // For bottom with boxes of height 30, an old first item at y 100 and three labels: label 2 is
  // placed at 100, label 1 at 130, label 0 at 160, and the old items move by 90.
  for (int j = labels - 1; j >= 0; --j) {
    // When no direction is known, the new items stay at 0 0, but existing items are still moved by
    // the summed steps.
    if (place)
      added[static_cast<size_t>(j)]->SetPos(ClampCoord(startX + sumX), ClampCoord(startY + sumY));
    sumX += shift[static_cast<size_t>(j)].first;
    sumY += shift[static_cast<size_t>(j)].second;
  }
  for (auto& child : m->Children) child->Move(ClampCoord(sumX), ClampCoord(sumY));
  std::vector<std::unique_ptr<Menu>> order;
  order.reserve(added.size() + m->Children.size());
  // Reversed so the last label comes first, followed by the earlier items.
  for (int j = labels - 1; j >= 0; --j) order.push_back(std::move(added[static_cast<size_t>(j)]));
  for (auto& child : m->Children) order.push_back(std::move(child));
  m->Children = std::move(order);
  RequestRedraw();
}

// ---- paging ---------------------------------------------------------------------------------

void Menu::SetPaging(int n) {
  // A count of 2 or less switches paging off; in a middle page n = 2 would leave no label between
  // Previous and Next.
  if (n <= 2) {
    PageTotal = PageStart = PageEnd = 0;
    return;
  }
  // Without a list with a side and a direction nothing changes, and any earlier paging state
  // stays.
  if (!List || List->size() < 2) return;
  PageTotal = static_cast<int>(List->size()) - 2;
  PageStart = 0;
  PageEnd = std::min(n, PageTotal);
  Page();
}

// Rebuilds the items from the list. Previous and Next take the first and last slots when there is
// more before or after. With 10 labels and n = 4, page 0 shows labels 1 to 3 and Next.
void Menu::Page() {
  if (PageTotal == 0 || !List) return;
  DeleteChildren();
  int s = PageStart, e = PageEnd;
  // Leaves the last slot for Next when labels remain after the window.
  if (PageEnd < PageTotal) e = PageEnd - 1;
  // Leaves the first slot for Previous once the window has moved.
  if (PageStart > 0) s = PageStart + 1;
  for (int i = s; i < e; ++i) {
    const size_t at = static_cast<size_t>(i) + 2;
    if (i < 0 || at >= List->size()) continue;
    String name;
    name.AppendInt(i + 1);
    AddItemBack((*List)[at].CStr())->SetFileName(name.CStr());
  }
  // Added after the labels at the front, so Previous comes first; its name "Previous" lets Find
  // reach it.
  if (PageStart > 0) AddItemFront("Previous");
  if (PageEnd < PageTotal) AddItemBack("Next");
  RequestRedraw();
}

void Menu::NextPage() {
  if (PageTotal == 0 || !List || PageEnd >= PageTotal) return;
  // The window slides by one label per call, not by a page.
  ++PageStart;
  ++PageEnd;
  Page();
}

void Menu::PrevPage() {
  if (PageTotal == 0 || !List || PageStart <= 0) return;
  --PageStart;
  --PageEnd;
  Page();
}

const char* Menu::SelectedName() {
  Menu* s = Root->Selected.Get();
  // Null when no labelled item is selected, e.g. when the last hit was on nothing.
  return s && s->Label ? s->FileName.CStr() : nullptr;
}

const char* Menu::SelectedText() {
  Menu* s = Root->Selected.Get();
  return s && s->Label ? s->Label->GetText() : nullptr;
}

}  // namespace adv
