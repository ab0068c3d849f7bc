// ImageGroup: an image that groups other images, which move, show, hide, draw, clip and
// hit-test together. The tools build their screens from groups. The group does not own its
// items (DeleteAll ends them); an item that dies elsewhere simply drops out of the group.
//
// PointMark is a filled square and LineMark a line drawn as a row of such squares, one per
// pixel step: the walk-path editor draws its graph with them.
#pragma once

#include <vector>

#include "object/script_object.h"
#include "scene/canvas.h"
#include "scene/image.h"

namespace adv {

class ImageGroup : public Image {
 public:
  ImageGroup() = default;
  ~ImageGroup() override = default;

  // Applied to the group itself where it has a state of its own, then to each item in order.
  void SetZ(int z) override;
  void Hide() override;
  void Show() override;
  void Draw() override;
  void SetClip(int x1, int y1, int x2, int y2) override;
  void Move(int dx, int dy) override;
  void SetPos(int x, int y) override;
  void OffsetToPos() override;
  // Moves every item by the same amount so that the first item's corner lands on (x, y).
  void MoveTo(int x, int y) override;
  // Those of the first item; 0 when the group is empty.
  int GetW() override;
  int GetH() override;
  int GetPx() override;
  int GetPy() override;
  // Asks the items from the last (drawn on top) to the first; the first that answers becomes
  // Hit.
  bool IsIn(int x, int y, int mustBeVisible, int mustBeOpaque) override;

  void Add(Image* item);
  void AddFront(Image* item);
  // A negative index inserts at the front, an existing index before that item, any other
  // index at the end.
  void Insert(int index, Image* item);
  void AddAll(Image* const* items, int count);
  // Removes every occurrence.
  void Remove(Image* item);
  Image* PopFront();
  Image* PopBack();
  // Forgets every item without ending it.
  void Clear();
  // Ends every item, then forgets them.
  void DeleteAll();

  Image* First();
  Image* Last();
  Image* ItemAt(int i);
  int IndexOf(const Image* item);
  int Count();
  bool IsEmpty();
  // Clear, then the other group's items (the same objects, shared).
  void CopyFrom(ImageGroup& other);
  // Moves every item after `item` in the list.
  void MoveAfter(Image* item, int dx, int dy);
  void AddAllToScene();
  void RemoveAllFromScene();

  // The forward cursor over the items, and the backward one.
  void Rewind() { Cursor = 0; }
  bool HasNext();
  Image* Next();
  void RewindBack() { BackCursor = Count() - 1; }
  bool HasPrevious();
  Image* Previous();

  Weak<Image> Hit;

 protected:
  // Drops the items that died elsewhere, so that indices count live items only.
  void Prune();

  std::vector<Weak<Image>> Items;
  int Cursor = 0;
  int BackCursor = -1;
};

class PointMark : public Canvas {
 public:
  // A size x size square with its top-left corner at (x, y).
  PointMark(int x, int y, int size);
  void SetColour(int r, int g, int b);
  // Clamped to 0..255.
  void SetGrey(int level);

  int Grey = 0;
};

class LineMark : public ImageGroup {
 public:
  explicit LineMark(int pointSize);
  ~LineMark() override;

  // One square per step along the major axis from (x1, y1) towards (x2, y2), the end point
  // itself excluded; a single square when both ends are equal.
  void SetLine(int x1, int y1, int x2, int y2);
  void SetColour(int r, int g, int b);
  // Grey levels from `from` towards `to` along the line.
  void SetGradient(int from, int to);

  int PointSize = 1;
  int GreyFrom = 0;
  int GreyTo = 0;
};

}  // namespace adv
