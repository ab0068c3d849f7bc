// The frame factory's pieces: its image (a picture or a frame, with the name of a sound to play
// at that frame) and the two-level list widget that shows loaded pictures and built actions as
// text lines: groups (a loaded file, an action) holding item lines (a picture, a frame), with a
// cursor, marked lines, a clipboard and an in-place name editor.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/string.h"
#include "loop/game.h"
#include "scene/canvas.h"
#include "scene/text.h"
#include "tools/image_group.h"

namespace adv {

// One image of the factory: a loaded picture or a frame of an action.
class FactoryImage : public Image {
 public:
  FactoryImage() = default;
  // Shares the pixels of `view` (placed where the view is).
  explicit FactoryImage(const SurfaceView* view);
  // Pixels shared, offsets, depth, position, name and sound name copied.
  explicit FactoryImage(FactoryImage* src);
  ~FactoryImage() override;

  // The editable sound-name text, made on first use.
  Text* Sound();
  // The sound name; "" when there is none.
  const char* SoundName() const;
  void SetSoundName(const char* name);
  bool HasSurface() { return GetView().Surface != nullptr; }

 private:
  std::unique_ptr<Text> SoundText;
};

// A text line of the list: a box in front shows whether it is marked or under the cursor, and
// a decoration may follow the text.
class TreeLine : public Text {
 public:
  explicit TreeLine(const char* name);
  ~TreeLine() override;

  void Draw() override;
  // Puts the line's text at (x, y) with its box to the left and its decoration to the right.
  void Place(int x, int y);
  void SetMarks(bool marked, bool cursor);
  // The name editor: the old name shows selected, so that the first typed character replaces
  // it while Backspace edits it; a cursor follows the text while the editor runs.
  void BeginRenaming();
  void EndRenaming();
  bool IsRenaming() const { return Renaming; }
  bool NameSelected() const { return SelectAll; }
  void OnKey() override;
  // What is drawn after the text.
  virtual std::string Decoration() { return ""; }
  void RefreshDecoration();
  const char* Name() { return GetText() ? GetText() : ""; }

  bool Marked = false;
  bool IsCursor = false;
  std::unique_ptr<Canvas> Box;
  std::unique_ptr<Text> After;

 private:
  bool Renaming = false;
  bool SelectAll = false;
  std::unique_ptr<Canvas> Highlight;
  std::unique_ptr<Canvas> Caret;
};

// A line carrying one image (owned).
class TreeItemLine : public TreeLine {
 public:
  TreeItemLine(const char* name, std::unique_ptr<FactoryImage> item);
  // A new line of the same kind with a copy of the image.
  virtual std::unique_ptr<TreeItemLine> Clone();
  std::unique_ptr<FactoryImage> Item;
};

// One frame of an action: shows " (sound)" after its name when the frame has a sound.
class FrameLine : public TreeItemLine {
 public:
  using TreeItemLine::TreeItemLine;
  std::unique_ptr<TreeItemLine> Clone() override;
  std::string Decoration() override;
};

// A group line: its text is the group's name; it owns its item lines, which its container shows
// indented under it while the group is open.
class TreeGroupLine : public TreeLine {
 public:
  explicit TreeGroupLine(const char* name) : TreeLine(name) {}
  ~TreeGroupLine() override;

  void Append(std::unique_ptr<TreeItemLine> line);
  void InsertAt(int index, std::unique_ptr<TreeItemLine> line);
  std::unique_ptr<TreeItemLine> Take(int index);
  int Count() const { return static_cast<int>(Lines.size()); }
  TreeItemLine* At(int i) const;
  int IndexOf(const TreeItemLine* line) const;
  // The container follows the lines.
  void Sync();

  std::vector<std::unique_ptr<TreeItemLine>> Lines;
  ImageGroup Items;
  bool Open = false;
};

// One action: frames as lines, and the two flags the animation consults at its end.
class ActionLine : public TreeGroupLine {
 public:
  using TreeGroupLine::TreeGroupLine;
  std::string Decoration() override;
  int Loop = 0;
  int HideAtEnd = 0;
};

// The two-level list with a cursor. The cursor is a group and a line inside it (-1: the group
// line itself). It draws itself in its panel rectangle.
class TreeList : public Image {
 public:
  static constexpr int kRowHeight = 18;
  static constexpr int kIndent = 16;

  TreeList(int x, int y, int w, int h);
  ~TreeList() override;

  void Draw() override;
  bool IsIn(int x, int y, int mustBeVisible, int mustBeOpaque) override;
  void Move(int dx, int dy) override;

  // Appends a group and makes it current.
  TreeGroupLine* AddGroup(std::unique_ptr<TreeGroupLine> group);
  int GroupCount() const { return static_cast<int>(Groups.size()); }
  TreeGroupLine* GroupAt(int i) const;
  TreeGroupLine* CurrentGroup() const { return GroupAt(CurGroup); }
  TreeItemLine* CurrentLine() const;
  // Puts the cursor on a line (line -1: the group line) without changing the marks.
  void SetCursor(int group, int line);

  // The marked item lines of one group, in order.
  std::vector<TreeItemLine*> MarkedLines(const TreeGroupLine* group) const;
  // The marked item lines of every group.
  std::vector<TreeItemLine*> AllMarkedLines() const;
  TreeGroupLine* FirstMarkedGroup() const;
  bool HasMarks() const;
  void ClearMarks();
  // Marks one line alone (line -1: the group line).
  void MarkOnly(int group, int line);
  void CloseAll();

  // The list keys; true when they did something. Ctrl held is given by the caller.
  bool HandleListKey(int key, bool ctrl);
  // A left press: the line under (x, y) becomes current and marked (alone, or added to the
  // marks when `add`). False when no line is there.
  bool PressAt(int x, int y, bool add);
  // The name editor on the marked line; ends the program when nothing is marked.
  void StartWriting(Game& game);
  bool IsWriting() const { return Writing != nullptr; }
  TreeLine* WritingLine() const { return Writing; }
  // A key while the editor runs: Return and Escape end it (true).
  bool WritingKey(Game& game, int key);
  // Copies of the marked lines into the clipboard.
  void Copy();
  // The clipboard's lines after the current line (reversed on request); true when something
  // was pasted.
  enum class PasteOrder { kAsCopied, kReversed };
  bool Paste(PasteOrder order);
  void DeleteMarked();

  void Scroll(int dy);
  void ScrollToCursor();
  // Positions every line; call after any change of the structure or the marks.
  void Layout();

  std::vector<std::unique_ptr<TreeGroupLine>> Groups;
  std::vector<std::unique_ptr<TreeItemLine>> Clipboard;
  int CurGroup = -1;
  int CurLine = -1;
  int ScrollY = 0;
  int PanelX;
  int PanelY;
  int PanelW;
  int PanelH;

 private:
  struct Row {
    int Group;
    int Line;
  };
  std::vector<Row> Rows() const;
  int CursorRow(const std::vector<Row>& rows) const;
  [[noreturn]] void MissingLine() const;

  TreeLine* Writing = nullptr;
  String SavedName;
  std::unique_ptr<Canvas> Panel;
};

}  // namespace adv
