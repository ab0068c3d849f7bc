/*
 * Provides an editor list of named image entries grouped under headers, with marking, keyboard and
 * mouse navigation, in-place renaming, copy, paste and delete. TreeList owns the groups, each
 * TreeGroupLine owns its item lines, and each item line owns the FactoryImage it stands for.
 * Almost every change to cursor, marks, open state or scroll ends in Layout, which rebuilds the
 * visible rows from Rows and places, shows and colours every line. Renaming is a two-step
 * exchange: StartWriting hands the chosen line to the game's text input, and WritingKey ends it on
 * Enter or Escape.
 */
#include "tools/factory_list.h"

#include <algorithm>

#include "core/log.h"
#include "platform/input.h"
#include "scene/scene.h"

namespace adv {

namespace {
constexpr int kCaretHeight = 15;
}  // namespace

// --- the factory's image ---

FactoryImage::FactoryImage(const SurfaceView* view) : Image(view) {}

// Builds a copy of src's image, position, file name and sound name; a null src leaves a default
// image.
FactoryImage::FactoryImage(FactoryImage* src) {
  if (!src) return;
  Copy(src);
  SetPos(src->GetRawX(), src->GetRawY());
  SetFileName(src->GetFileName().CStr());
  // The sound text is only created when src has a non-empty sound name, so copies of silent images
  // stay without one.
  if (*src->SoundName()) SetSoundName(src->SoundName());
}

FactoryImage::~FactoryImage() = default;

// Creates the sound text on first use, so callers can always write to it.
Text* FactoryImage::Sound() {
  if (!SoundText) {
    SoundText = std::make_unique<Text>("");
    SoundText->LetAll();
  }
  return SoundText.get();
}

// Never returns null: no sound text or a null text both read as "".
const char* FactoryImage::SoundName() const {
  if (!SoundText) return "";
  const char* text = SoundText->GetText();
  return text ? text : "";
}

void FactoryImage::SetSoundName(const char* name) {
  Sound()->SetText(name ? name : "");
}

// --- list lines ---

TreeLine::TreeLine(const char* name) : Text(name) {
  Box = std::make_unique<Canvas>(0, 0, 8, 8);
  After = std::make_unique<Text>("");
}

TreeLine::~TreeLine() = default;

// Draws in layers: mark box, selection highlight behind the name, the name, the caret just right
// of it, then the decoration.
void TreeLine::Draw() {
  if (!IsVisible()) return;
  if (Marked || IsCursor) Box->Draw();
  if (Renaming && SelectAll && GetW() > 0) {
    // The highlight canvas is rebuilt only when the line's size changed; its height is at least 1
    // so an empty line still gets a canvas.
    if (!Highlight || Highlight->GetW() != GetW() || Highlight->GetH() != GetH()) {
      Highlight = std::make_unique<Canvas>(0, 0, GetW(), std::max(GetH(), 1));
      Highlight->FillRGBA(40, 90, 200, 255);
    }
    Highlight->SetPos(GetPx(), GetPy());
    Highlight->Draw();
  }
  Text::Draw();
  if (Renaming) {
    if (!Caret) {
      Caret = std::make_unique<Canvas>(0, 0, 2, kCaretHeight);
      Caret->FillRGBA(255, 255, 255, 255);
    }
    Caret->SetPos(GetPx() + GetW() + 1, GetPy() + 1);
    Caret->Draw();
  }
  const char* after = After->GetText();
  if (after && *after) After->Draw();
}

// The box sits 11 pixels left of and 5 below the text, and the decoration is moved too because it
// follows the text's new position.
void TreeLine::Place(int x, int y) {
  SetPos(x, y);
  Box->SetPos(x - 11, y + 5);
  RefreshDecoration();
}

// Starts with the whole name selected, so the first typed character replaces it (see OnKey).
void TreeLine::BeginRenaming() {
  Renaming = true;
  SelectAll = true;
  RequestRedraw();
}

void TreeLine::EndRenaming() {
  Renaming = false;
  SelectAll = false;
  RequestRedraw();
}

void TreeLine::OnKey() {
  // Only while the whole name is still selected does a key decide between replacing and keeping
  // it; afterwards keys go straight to the text.
  if (Renaming && SelectAll && IsUnlocked()) {
    const int key = gCurrentEvent.key.keysym.sym;
    const int c = GetLastChar();
    const bool typed = key != kKeyBackspace && key != kKeyEnter && key != SDLK_KP_ENTER &&
                       key != SDLK_ESCAPE && key != kKeyTab && c >= 32 && c < 127;
    // The first typed character replaces the selected name; anything else keeps it.
    if (typed) SetText("");
    // Backspace and Delete end the selection without clearing, so the edit that follows works on
    // the kept name.
    if (typed || key == kKeyBackspace || key == kKeyDelete) SelectAll = false;
  }
  Text::OnKey();
  RequestRedraw();
}

void TreeLine::RefreshDecoration() {
  const std::string text = Decoration();
  const char* now = After->GetText();
  // SetText is skipped when the decoration is unchanged; the position is updated every time
  // because the name's width may have changed.
  if (text != (now ? now : "")) After->SetText(text.c_str());
  After->SetPos(GetPx() + GetW() + 2, GetPy());
}

void TreeLine::SetMarks(bool marked, bool cursor) {
  // Unchanged flags return early, avoiding a refill and redraw; with neither flag set the box
  // keeps its old colour, which Draw never shows.
  if (marked == Marked && cursor == IsCursor) return;
  Marked = marked;
  IsCursor = cursor;
  if (marked && cursor)
    Box->FillRGBA(255, 160, 0, 255);
  else if (marked)
    Box->FillRGBA(255, 230, 0, 255);
  else if (cursor)
    Box->FillRGBA(80, 160, 255, 255);
  RequestRedraw();
}

TreeItemLine::TreeItemLine(const char* name, std::unique_ptr<FactoryImage> item)
    : TreeLine(name), Item(std::move(item)) {
  // A null item is replaced by an empty image, so Item is never null after construction.
  if (!Item) Item = std::make_unique<FactoryImage>();
}

// Clones copy the image through FactoryImage's copying constructor, so clone and source own
// separate images.
std::unique_ptr<TreeItemLine> TreeItemLine::Clone() {
  return std::make_unique<TreeItemLine>(Name(), std::make_unique<FactoryImage>(Item.get()));
}

// Overridden so a cloned frame line stays a FrameLine and keeps its sound decoration.
std::unique_ptr<TreeItemLine> FrameLine::Clone() {
  return std::make_unique<FrameLine>(Name(), std::make_unique<FactoryImage>(Item.get()));
}

std::string FrameLine::Decoration() {
  const char* sound = Item->SoundName();
  if (!*sound) return "";
  return std::string(" (") + sound + ")";
}

// Each set flag appends its own tag: a looping action that hides at the end reads "(L)(H)".
std::string ActionLine::Decoration() {
  std::string text;
  if (Loop) text += "(L)";
  if (HideAtEnd) text += "(H)";
  return text;
}

// Items holds raw pointers into Lines; it is emptied here, before the members are destroyed.
TreeGroupLine::~TreeGroupLine() {
  Items.Clear();
}

// Rebuilds the Items view from Lines; every insert and take calls it so the view never points at a
// removed line.
void TreeGroupLine::Sync() {
  Items.Clear();
  for (auto& line : Lines) Items.Add(line.get());
}

void TreeGroupLine::Append(std::unique_ptr<TreeItemLine> line) {
  InsertAt(Count(), std::move(line));
}

void TreeGroupLine::InsertAt(int index, std::unique_ptr<TreeItemLine> line) {
  if (!line) return;
  // Out-of-range positions are clamped: -3 inserts first, anything past Count() appends.
  index = std::clamp(index, 0, Count());
  Lines.insert(Lines.begin() + index, std::move(line));
  Sync();
}

// Hands ownership of the line to the caller and returns null for an index outside 0..Count()-1.
std::unique_ptr<TreeItemLine> TreeGroupLine::Take(int index) {
  if (index < 0 || index >= Count()) return nullptr;
  std::unique_ptr<TreeItemLine> line = std::move(Lines[static_cast<size_t>(index)]);
  Lines.erase(Lines.begin() + index);
  Sync();
  return line;
}

TreeItemLine* TreeGroupLine::At(int i) const {
  return i >= 0 && i < Count() ? Lines[static_cast<size_t>(i)].get() : nullptr;
}

int TreeGroupLine::IndexOf(const TreeItemLine* line) const {
  for (int i = 0; i < Count(); ++i)
    if (Lines[static_cast<size_t>(i)].get() == line) return i;
  return -1;
}

// --- the list ---

TreeList::TreeList(int x, int y, int w, int h) : PanelX(x), PanelY(y), PanelW(w), PanelH(h) {
  Panel = std::make_unique<Canvas>(x, y, w, h);
  Panel->FillRGBA(30, 30, 40, 255);
}

TreeList::~TreeList() = default;

TreeGroupLine* TreeList::GroupAt(int i) const {
  return i >= 0 && i < GroupCount() ? Groups[static_cast<size_t>(i)].get() : nullptr;
}

TreeItemLine* TreeList::CurrentLine() const {
  TreeGroupLine* group = CurrentGroup();
  return group ? group->At(CurLine) : nullptr;
}

TreeGroupLine* TreeList::AddGroup(std::unique_ptr<TreeGroupLine> group) {
  TreeGroupLine* g = group.get();
  Groups.push_back(std::move(group));
  // The new group's header becomes the cursor row (line -1 means the header).
  SetCursor(GroupCount() - 1, -1);
  Layout();
  return g;
}

void TreeList::SetCursor(int group, int line) {
  CurGroup = group;
  CurLine = line;
}

std::vector<TreeItemLine*> TreeList::MarkedLines(const TreeGroupLine* group) const {
  std::vector<TreeItemLine*> marked;
  if (!group) return marked;
  for (const auto& line : group->Lines)
    if (line->Marked) marked.push_back(line.get());
  return marked;
}

std::vector<TreeItemLine*> TreeList::AllMarkedLines() const {
  std::vector<TreeItemLine*> marked;
  for (const auto& g : Groups)
    for (TreeItemLine* line : MarkedLines(g.get())) marked.push_back(line);
  return marked;
}

TreeGroupLine* TreeList::FirstMarkedGroup() const {
  for (const auto& g : Groups)
    if (g->Marked) return g.get();
  return nullptr;
}

bool TreeList::HasMarks() const {
  // True if any group header or any item line in any group is marked.
  return FirstMarkedGroup() != nullptr || !AllMarkedLines().empty();
}

void TreeList::ClearMarks() {
  for (auto& g : Groups) {
    g->Marked = false;
    for (auto& line : g->Lines) line->Marked = false;
  }
}

// Marks the line under (group, line) alone; a line index outside the group marks the group header
// instead.
void TreeList::MarkOnly(int group, int line) {
  ClearMarks();
  TreeGroupLine* g = GroupAt(group);
  if (!g) return;
  if (TreeItemLine* l = g->At(line))
    l->Marked = true;
  else
    g->Marked = true;
}

void TreeList::CloseAll() {
  for (auto& g : Groups) g->Open = false;
  // Lines are hidden now, so the cursor moves up to its group's header.
  if (CurLine >= 0) CurLine = -1;
  Layout();
}

// One row per group header (line -1), followed by one per line only for open groups; row order is
// the on-screen order.
std::vector<TreeList::Row> TreeList::Rows() const {
  std::vector<Row> rows;
  for (int g = 0; g < GroupCount(); ++g) {
    rows.push_back({g, -1});
    const TreeGroupLine* group = GroupAt(g);
    if (!group->Open) continue;
    for (int i = 0; i < group->Count(); ++i) rows.push_back({g, i});
  }
  return rows;
}

// Returns -1 when the cursor's row is not in rows, for example a line inside a closed group.
int TreeList::CursorRow(const std::vector<Row>& rows) const {
  for (size_t r = 0; r < rows.size(); ++r)
    if (rows[r].Group == CurGroup && rows[r].Line == CurLine) return static_cast<int>(r);
  return -1;
}

void TreeList::MissingLine() const {
  FatalError(1, "\nddSpreadTxtList::ServOnKeyDown() error : sptel = NULL");
}

bool TreeList::HandleListKey(int key, bool ctrl) {
  if (Groups.empty()) return false;
  // With Ctrl held only C and V are handled; every other Ctrl key returns false.
  if (ctrl) {
    if (key == SDLK_c) {
      Copy();
      return true;
    }
    if (key == SDLK_v) return Paste(PasteOrder::kAsCopied);
    return false;
  }
  const std::vector<Row> rows = Rows();
  int step = 0;
  switch (key) {
    case SDLK_UP:
      step = -1;
      break;
    case SDLK_DOWN:
      step = 1;
      break;
    case SDLK_PAGEUP:
      step = -10;
      break;
    case SDLK_PAGEDOWN:
      step = 10;
      break;
    case SDLK_RIGHT:
    case SDLK_LEFT: {
      TreeGroupLine* group = CurrentGroup();
      if (!group) MissingLine();
      group->Open = key == SDLK_RIGHT;
      // Closing a group moves the cursor onto its header, because its lines leave the rows.
      if (!group->Open) SetCursor(CurGroup, -1);
      Layout();
      return true;
    }
    case SDLK_DELETE:
      DeleteMarked();
      return true;
    default:
      return false;
  }
  const int row = CursorRow(rows);
  if (row < 0) MissingLine();
  // Steps are clamped to the visible rows: with 5 rows and the cursor on row 3, PageDown gives
  // clamp(13, 0, 4) = 4, the last row.
  const int next = std::clamp(row + step, 0, static_cast<int>(rows.size()) - 1);
  SetCursor(rows[static_cast<size_t>(next)].Group, rows[static_cast<size_t>(next)].Line);
  MarkOnly(CurGroup, CurLine);
  Layout();
  return true;
}

bool TreeList::PressAt(int x, int y, bool add) {
  if (!IsIn(x, y, 0, 0)) return false;
  const std::vector<Row> rows = Rows();
  const int r = (y - PanelY - 4 + ScrollY) / kRowHeight;
  // The negative offset is tested before using r because integer division rounds toward zero, so a
  // press a few pixels above the first row would otherwise give row 0.
  if (y - PanelY - 4 + ScrollY < 0 || r >= static_cast<int>(rows.size())) return false;
  const Row row = rows[static_cast<size_t>(r)];
  // Without add the press replaces all marks; with add it adds one to those already set.
  if (!add) ClearMarks();
  SetCursor(row.Group, row.Line);
  TreeGroupLine* group = GroupAt(row.Group);
  if (TreeItemLine* line = group->At(row.Line))
    line->Marked = true;
  else
    group->Marked = true;
  Layout();
  return true;
}

void TreeList::StartWriting(Game& game) {
  TreeLine* target = nullptr;
  // Target order: first marked line of the current group, the current group's header if marked,
  // the first marked line of any group, then the first marked header.
  std::vector<TreeItemLine*> marked = MarkedLines(CurrentGroup());
  if (!marked.empty())
    target = marked.front();
  else if (CurrentGroup() && CurrentGroup()->Marked)
    target = CurrentGroup();
  else if (!AllMarkedLines().empty())
    target = AllMarkedLines().front();
  else
    target = FirstMarkedGroup();
  if (!target) FatalError(1, "\nint ddSpreadTxtList<T,T2>::StartWriting() error!");
  Writing = target;
  // The old name is kept so Escape or an empty name can restore it in WritingKey.
  SavedName = target->Name();
  target->LetAll();
  target->BeginRenaming();
  game.SetTextInput(target);
  RequestRedraw();
}

bool TreeList::WritingKey(Game& game, int key) {
  if (!Writing) return true;
  // Keys other than Enter and Escape return false after moving the decoration to the edited name's
  // new width.
  if (key != SDLK_RETURN && key != SDLK_KP_ENTER && key != SDLK_ESCAPE) {
    Writing->RefreshDecoration();
    return false;
  }
  const char* typed = Writing->GetText();
  if (key == SDLK_ESCAPE || !typed || !*typed) Writing->SetText(SavedName.CStr());
  // For item lines the image's file name follows the final name.
  if (auto* item = dynamic_cast<TreeItemLine*>(Writing)) item->Item->SetFileName(item->Name());
  Writing->EndRenaming();
  game.ClearTextInput();
  Writing = nullptr;
  Layout();
  return true;
}

void TreeList::Copy() {
  // Copies marked lines of every group; with none marked a message is written and the old
  // clipboard is kept.
  std::vector<TreeItemLine*> marked = AllMarkedLines();
  if (marked.empty()) {
    EngineMessage("\nddObrazContainer *ddSpreadTxtList<T,T2>::Copy() error con=NULL");
    return;
  }
  Clipboard.clear();
  for (TreeItemLine* line : marked) Clipboard.push_back(line->Clone());
}

bool TreeList::Paste(PasteOrder order) {
  TreeGroupLine* group = CurrentGroup();
  if (!group || Clipboard.empty()) return false;
  // Pastes after the cursor line, or at the end when the cursor is on the header.
  int at = CurLine >= 0 ? CurLine + 1 : group->Count();
  ClearMarks();
  const int n = static_cast<int>(Clipboard.size());
  for (int k = 0; k < n; ++k) {
    TreeItemLine* source =
        Clipboard[static_cast<size_t>(order == PasteOrder::kReversed ? n - 1 - k : k)].get();
    // Each paste clones the clipboard again, so the same clipboard can be pasted many times.
    std::unique_ptr<TreeItemLine> copy = source->Clone();
    copy->Marked = true;
    group->InsertAt(at++, std::move(copy));
  }
  group->Open = true;
  SetCursor(CurGroup, at - 1);
  Layout();
  return true;
}

void TreeList::DeleteMarked() {
  bool removed = false;
  for (auto& g : Groups) {
    // Walks backwards so Take's shifting of later lines does not skip any index.
    for (int i = g->Count() - 1; i >= 0; --i) {
      if (!g->At(i)->Marked) continue;
      g->Take(i);
      removed = true;
    }
  }
  // Only when no line was removed is an empty current group deleted itself; with 3 groups and the
  // cursor on group 2, the cursor moves to group min(2, 1) = 1.
  if (!removed) {
    TreeGroupLine* group = CurrentGroup();
    if (group && group->Count() == 0) {
      Groups.erase(Groups.begin() + CurGroup);
      SetCursor(std::min(CurGroup, GroupCount() - 1), -1);
    }
  }
  // Keeps the cursor line inside the group after removals, or resets it to the first group's
  // header, or -1 when no groups are left.
  if (TreeGroupLine* group = CurrentGroup()) {
    if (CurLine >= group->Count()) CurLine = group->Count() - 1;
  } else {
    SetCursor(GroupCount() > 0 ? 0 : -1, -1);
  }
  Layout();
}

void TreeList::Scroll(int dy) {
  // The scroll offset is held at 0 or more.
  ScrollY = std::max(0, ScrollY + dy);
  Layout();
}

void TreeList::ScrollToCursor() {
  const int row = CursorRow(Rows());
  if (row < 0) return;
  const int y = PanelY + 4 + row * kRowHeight - ScrollY;
  // The bottom edge is the panel's bottom, further limited by the screen height when it is known.
  const int bottom = std::min(PanelY + PanelH, gScreenHeight > 0 ? gScreenHeight : PanelY + PanelH);
  if (y < 0)
    ScrollY += y;
  else if (y + kRowHeight > bottom)
    ScrollY += y + kRowHeight - bottom;
  ScrollY = std::max(0, ScrollY);
  Layout();
}

void TreeList::Layout() {
  const std::vector<Row> rows = Rows();
  for (auto& g : Groups) {
    g->Hide();
    g->Items.Hide();
  }
  for (size_t r = 0; r < rows.size(); ++r) {
    TreeGroupLine* group = GroupAt(rows[r].Group);
    TreeLine* line = rows[r].Line < 0 ? static_cast<TreeLine*>(group) : group->At(rows[r].Line);
    // Row r sits kRowHeight below row r-1, starting 4 pixels into the panel and moved up by
    // ScrollY; item lines are indented by kIndent.
    const int y = PanelY + 4 + static_cast<int>(r) * kRowHeight - ScrollY;
    const int x = PanelX + 14 + (rows[r].Line < 0 ? 0 : kIndent);
    line->Place(x, y);
    line->SetMarks(line->Marked, rows[r].Group == CurGroup && rows[r].Line == CurLine);
    if (rows[r].Line < 0 && group->Open) group->Items.Visible = true;
    // Only rows lying wholly inside the panel are shown; rows partly or fully outside are hidden
    // but still placed.
    if (y >= PanelY && y + kRowHeight <= PanelY + PanelH)
      line->Show();
    else
      line->Hide();
  }
  // Marks drawn by SetMarks follow the flags also for lines that are hidden now.
  for (auto& g : Groups)
    for (auto& line : g->Lines) line->SetMarks(line->Marked, line->IsCursor && g->Open);
  RequestRedraw();
}

void TreeList::Draw() {
  if (!IsVisible()) return;
  Panel->Draw();
  for (auto& g : Groups) {
    g->Draw();
    // Item lines are drawn through their group's Items view, and only for open groups.
    if (g->Open) g->Items.Draw();
  }
}

bool TreeList::IsIn(int x, int y, int mustBeVisible, int) {
  if (mustBeVisible && !IsVisible()) return false;
  // Only the panel rectangle counts; the visibility test applies only when mustBeVisible is
  // non-zero.
  return x >= PanelX && x < PanelX + PanelW && y >= PanelY && y < PanelY + PanelH;
}

void TreeList::Move(int dx, int dy) {
  PanelX += dx;
  PanelY += dy;
  Panel->Move(dx, dy);
  // Moving the panel shifts every row, so Layout places them again.
  Layout();
}

}  // namespace adv
