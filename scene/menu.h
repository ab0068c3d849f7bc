// Menu: a tree of labelled boxes. The root holds a row or column of items; an item may open a
// submenu of further items beside it. Every box is a text object drawn on a canvas the whole
// tree shares, with its label centred. A menu is built from a menu definition file (a key/value
// document) or grown at run time from list files, whose long lists show a window at a time with
// "Previous" and "Next" entries. The item hit by the last successful hit test is the menu's
// selection. The item under the pointer is drawn on a lighter box, so the player sees what a
// click would pick.
//
// Definition file (elements found anywhere in the document):
//   <size>W H</size>            box size (80 30)
//   <color>R G B A</color>      fill of the boxes (255 10 10 200); A is also the border's alpha
//   <border>T</border>          black border inside every box (2)
//   <subbutton>W H</subbutton>  a separate box size for submenu items
//   <highlight>R G B A</highlight>  fill of the box under the pointer (default: the fill made
//                               lighter); "off" shows no highlight
//   <menu>X Y DIR               required: first item's place, direction of the top row
//     <key>Label SIDE DIR ...children...</key> ...
//   </menu>
// List files: "*vec" a vector text file; "*.db" a document whose "submenu" elements are the
// entries. Entry 0 is the side the list opens on, entry 1 the direction, the rest the labels.
//
// A side or direction word other than right, bottom, left and top gets a warning naming the
// line of the file.
//
// Untrusted files give one message line and a defined menu: an unreadable file or one without
// a "menu" element gives an empty menu; levels nested deeper than kMaxMenuDepth are left out;
// list files give at most kMaxMenuListEntries labels.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/document.h"
#include "core/string.h"
#include "scene/canvas.h"
#include "scene/image.h"
#include "scene/text.h"

namespace adv {

constexpr int kMaxMenuDepth = 32;
constexpr int kMaxMenuListEntries = 10000;
constexpr int kMaxMenuBoxSide = 2048;
// A definition file gives at most this many items in all.
constexpr int kMaxMenuItems = 10000;

enum MenuSearch { kSearchAll = 0, kSearchOpening = 1, kSearchOpen = 2 };

// Where a list's labels go among a menu's items.
enum class ListEnd { kBack, kFront };

class Menu : public Image {
 public:
  explicit Menu(const char* path = nullptr, ScriptClass* cls = nullptr);
  ~Menu() override;

  // Builds the menu from a definition file (everything built before is dropped). Missing, with
  // one message line, when the file cannot be read; the menu is then empty.
  LoadResult Load(const char* path) override;
  // The same from the bytes of a definition file (`source` names it in messages).
  void LoadFromText(const char* data, size_t length, const char* source);
  // The same from a document already read; `text` (may be null) is the file's text, for the
  // line numbers of warnings.
  void Build(std::unique_ptr<Document> def, const char* source, const char* text = nullptr,
             size_t length = 0);
  // Drops every item, canvas, definition and list; the menu becomes empty.
  void Clear();

  void Draw() override;
  void Move(int dx, int dy) override;
  void SetPos(int x, int y) override;
  int GetCx() override;
  int GetCy() override;
  int GetW() override;
  int GetH() override;
  int GetPx() override;
  int GetPy() override;
  int GetEx() override;
  int GetEy() override;
  bool IsIn(int x, int y, int mustBeVisible, int mustBeOpaque) override;
  // Follows the pointer: the shown item under it becomes the highlighted one (a redraw is
  // requested when that changes).
  void Update() override;

  // The shown item whose box holds (x, y), or null; nothing is selected.
  Menu* ItemAt(int x, int y);
  // The item drawn highlighted, or null.
  Menu* Highlighted() const { return Root->Hovered.Get(); }
  // The item under the pointer (null: none) gets the highlight box.
  void SetHighlighted(Menu* item);

  Menu* Find(const char* name);
  Menu* FindVisible(const char* name);
  bool IsSubOpen(const char* name);
  bool IsItemVisible(const char* name);
  void CloseAll();
  void HideSub(const char* name);
  void ShowSub(const char* name);
  // A new item labelled `label`, named by it, on the root's submenu box at (0, 0); not yet in
  // any list.
  std::unique_ptr<Menu> NewItem(const char* label);
  Menu* AddItemBack(const char* label);
  Menu* AddItemFront(const char* label);
  // Fills the item `name` from a list file (at the back or the front).
  void FillFromList(const char* name, const char* path, ListEnd end);
  // The same with the entries given (entry 0 side, entry 1 direction, then labels).
  void FillFromEntries(const char* name, std::vector<String> entries, ListEnd end);
  void Page();
  void NextPage();
  void PrevPage();
  void SetPaging(int n);
  // The selected item's name / label text, or null.
  const char* SelectedName();
  const char* SelectedText();

  bool IsRoot() const { return Root == this; }
  int ChildCount() const { return static_cast<int>(Children.size()); }
  Menu* ChildAt(int i) const { return Children[static_cast<size_t>(i)].get(); }
  // Depth below the root (the root is 0, its items 1).
  int Depth() const;

  std::vector<std::unique_ptr<Menu>> Children;
  std::unique_ptr<Document> Def;
  std::unique_ptr<Canvas> Background;
  std::unique_ptr<Canvas> OwnSubBackground;
  Canvas* SubBackground = nullptr;
  // Root only: the boxes of the highlighted item (null when highlighting is off).
  std::unique_ptr<Canvas> HighlightBackground;
  std::unique_ptr<Canvas> HighlightSubBackground;
  // The canvas this item's label stands on (Background or SubBackground of the root).
  Canvas* Box = nullptr;
  Weak<Menu> Hovered;
  std::unique_ptr<Text> Label;
  Menu* Root = this;
  Menu* Parent = nullptr;
  Weak<Menu> Selected;
  bool Open = false;
  bool Collapsed = false;
  String LayoutDir;
  String PlaceDir;
  int SearchMode = kSearchAll;
  int PageTotal = 0;
  int PageStart = 0;
  int PageEnd = 0;
  std::unique_ptr<std::vector<String>> List;

 private:
  struct BuildState {
    int Items = 0;
    bool TooDeep = false;
    bool TooMany = false;
    bool Unlabelled = false;
    bool Undirected = false;
  };
  Menu(Menu* root, Menu* parent);
  void BuildLevel(Menu* parent, const Document* level, int x, int y, const char* dir, int depth,
                  BuildState* state);
  void AdoptLabel(const char* label, const char* name, int x, int y, Canvas* box);
  // The highlight box that stands for `box`, or null.
  Canvas* HighlightFor(const Canvas* box) const;
  // Warns when `word` is not a direction; `key` finds the line in the file's text.
  void CheckDirection(const std::string& word, const char* key, const char* what) const;
  const char* SourceText = nullptr;
  size_t SourceLength = 0;
  const char* SourceName = nullptr;
  void DeleteChildren();
  Menu* FindIn(const char* name, int mode);
};

// Reads a list file by its ending ("vec": a vector text file; ".db": the "submenu" elements of a
// document). False when the file cannot be read or the ending is neither.
bool ReadMenuList(const char* path, std::vector<String>* entries);
// The same over bytes in memory, `kind` being "vec" or ".db".
bool ParseMenuList(const char* data, size_t length, const char* kind, std::vector<String>* entries);

}  // namespace adv
