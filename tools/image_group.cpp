/*
 * Groups images behind weak references: each group keeps its items in a vector of Weak<Image>,
 * prunes the entries whose image has died before it counts, indexes or pops, and forwards show,
 * hide, move, clip and draw to the live items through a copied snapshot. Size and position answers
 * come from the first live item, and hit-testing walks the list from the back. Two separate
 * cursors walk the list forwards and backwards, and Clear resets both. PointMark fills a canvas
 * square with one opaque colour, and LineMark rebuilds itself from new point marks each time its
 * line is set, ending the earlier ones through DeleteAll.
 */
#include "tools/image_group.h"

#include <algorithm>
#include <cstdlib>

#include "scene/scene.h"

namespace adv {

void ImageGroup::Prune() {
  // Erase-remove keeps the surviving items in their order and drops only the expired weak
  // references.
  Items.erase(std::remove_if(Items.begin(), Items.end(), [](const Weak<Image>& w) { return !w; }),
              Items.end());
}

// Calls fn on every live item, on a snapshot: an item's reaction may change the list.
template <class Fn>
static void ForEach(std::vector<Weak<Image>>& items, Fn fn) {
  // The loop walks this copy, so a callback that adds to or removes from the group cannot
  // invalidate the iterators in use.
  std::vector<Weak<Image>> now = items;
  for (auto& w : now)
    if (Image* item = w.Get()) fn(item);
}

void ImageGroup::SetZ(int z) {
  // The group's own value is set first, then each item gets the same z.
  Image::SetZ(z);
  ForEach(Items, [z](Image* i) { i->SetZ(z); });
}

void ImageGroup::Hide() {
  Image::Hide();
  ForEach(Items, [](Image* i) { i->Hide(); });
}

void ImageGroup::Show() {
  Image::Show();
  ForEach(Items, [](Image* i) { i->Show(); });
}

void ImageGroup::Draw() {
  // Visible is the group's own flag, so a hidden group draws none of its items, even if some were
  // shown one by one.
  if (!Visible) return;
  ForEach(Items, [](Image* i) { i->Draw(); });
}

// Unlike SetZ, Hide and Show, only the items are clipped; the group itself keeps no clip of its
// own here.
void ImageGroup::SetClip(int x1, int y1, int x2, int y2) {
  ForEach(Items, [&](Image* i) { i->SetClip(x1, y1, x2, y2); });
}

void ImageGroup::Move(int dx, int dy) {
  ForEach(Items, [&](Image* i) { i->Move(dx, dy); });
}

void ImageGroup::SetPos(int x, int y) {
  ForEach(Items, [&](Image* i) { i->SetPos(x, y); });
}

void ImageGroup::OffsetToPos() {
  ForEach(Items, [](Image* i) { i->OffsetToPos(); });
}

void ImageGroup::MoveTo(int x, int y) {
  Image* first = First();
  if (!first) return;
  // Example: with the first item at (10, 20), MoveTo(50, 20) calls Move(40, 0), so every item
  // shifts 40 pixels right and the layout between them is kept.
  Move(x - first->GetPx(), y - first->GetPy());
}

int ImageGroup::GetW() {
  Image* first = First();
  return first ? first->GetW() : 0;
}

int ImageGroup::GetH() {
  Image* first = First();
  return first ? first->GetH() : 0;
}

int ImageGroup::GetPx() {
  Image* first = First();
  return first ? first->GetPx() : 0;
}

int ImageGroup::GetPy() {
  Image* first = First();
  return first ? first->GetPy() : 0;
}

bool ImageGroup::IsIn(int x, int y, int mustBeVisible, int mustBeOpaque) {
  // The snapshot is walked from the back, so the topmost item wins; on a miss Hit is reset so a
  // caller never reads an earlier hit.
  Prune();
  std::vector<Weak<Image>> now = Items;
  for (auto it = now.rbegin(); it != now.rend(); ++it) {
    Image* item = it->Get();
    if (item && item->IsIn(x, y, mustBeVisible, mustBeOpaque)) {
      Hit = item;
      return true;
    }
  }
  Hit = nullptr;
  return false;
}

void ImageGroup::Add(Image* item) {
  // Null is ignored, but the same image can be added more than once; Remove then drops every copy.
  if (item) Items.emplace_back(item);
}

void ImageGroup::AddFront(Image* item) {
  if (item) Items.insert(Items.begin(), Weak<Image>(item));
}

void ImageGroup::Insert(int index, Image* item) {
  if (!item) return;
  // Pruning first makes the index count live items only. Example: with 3 live items, index 1
  // inserts before the second, 3 or more appends, and -1 prepends.
  Prune();
  if (index < 0) {
    AddFront(item);
  } else if (index < static_cast<int>(Items.size())) {
    Items.insert(Items.begin() + index, Weak<Image>(item));
  } else {
    Add(item);
  }
}

void ImageGroup::AddAll(Image* const* items, int count) {
  // A null array or a count of 0 or less adds nothing.
  for (int i = 0; items && i < count; ++i) Add(items[i]);
}

void ImageGroup::Remove(Image* item) {
  // Dead entries are dropped in the same pass as the matches.
  Items.erase(std::remove_if(Items.begin(), Items.end(),
                             [item](const Weak<Image>& w) { return !w || w.Get() == item; }),
              Items.end());
}

Image* ImageGroup::PopFront() {
  Prune();
  if (Items.empty()) return nullptr;
  // After Prune the front entry is live, so a non-empty group returns a real image; the image is
  // only forgotten, not ended.
  Image* item = Items.front().Get();
  Items.erase(Items.begin());
  return item;
}

Image* ImageGroup::PopBack() {
  Prune();
  if (Items.empty()) return nullptr;
  Image* item = Items.back().Get();
  Items.pop_back();
  return item;
}

void ImageGroup::Clear() {
  Items.clear();
  // A fresh group starts with the forward cursor at the start and the backward cursor spent until
  // RewindBack.
  Cursor = 0;
  BackCursor = -1;
}

void ImageGroup::DeleteAll() {
  std::vector<Weak<Image>> now;
  // Items is emptied and the cursors reset before any item is retired, so the loop runs on its own
  // copy whatever retiring does to the group.
  now.swap(Items);
  Clear();
  for (auto& w : now)
    if (Image* item = w.Get()) RetireObject(item);
}

Image* ImageGroup::First() {
  Prune();
  return Items.empty() ? nullptr : Items.front().Get();
}

Image* ImageGroup::Last() {
  Prune();
  return Items.empty() ? nullptr : Items.back().Get();
}

Image* ImageGroup::ItemAt(int i) {
  Prune();
  return i >= 0 && i < static_cast<int>(Items.size()) ? Items[i].Get() : nullptr;
}

int ImageGroup::IndexOf(const Image* item) {
  Prune();
  for (size_t i = 0; i < Items.size(); ++i)
    if (Items[i].Get() == item) return static_cast<int>(i);
  return -1;
}

int ImageGroup::Count() {
  Prune();
  return static_cast<int>(Items.size());
}

bool ImageGroup::IsEmpty() {
  return Count() == 0;
}

void ImageGroup::CopyFrom(ImageGroup& other) {
  // Without this guard Clear would empty both lists before the copy.
  if (&other == this) return;
  Clear();
  other.Prune();
  Items = other.Items;
}

void ImageGroup::MoveAfter(Image* item, int dx, int dy) {
  int from = IndexOf(item);
  if (from < 0) return;
  // Items at and before `item` stay where they are; only the tail is copied and moved.
  std::vector<Weak<Image>> after(Items.begin() + from + 1, Items.end());
  for (auto& w : after)
    if (Image* i = w.Get()) i->Move(dx, dy);
}

void ImageGroup::AddAllToScene() {
  if (!gScene) return;
  ForEach(Items, [](Image* i) { gScene->AddImage(i); });
}

void ImageGroup::RemoveAllFromScene() {
  if (!gScene) return;
  ForEach(Items, [](Image* i) { gScene->RemoveImage(i); });
}

bool ImageGroup::HasNext() {
  Prune();
  return Cursor >= 0 && Cursor < static_cast<int>(Items.size());
}

Image* ImageGroup::Next() {
  // Returns the item at the cursor, then advances it.
  if (!HasNext()) return nullptr;
  return Items[Cursor++].Get();
}

bool ImageGroup::HasPrevious() {
  Prune();
  return BackCursor >= 0 && BackCursor < static_cast<int>(Items.size());
}

Image* ImageGroup::Previous() {
  if (!HasPrevious()) return nullptr;
  // Returns the item at the cursor, then steps back; it is spent once the cursor drops below 0.
  return Items[BackCursor--].Get();
}

// ---- marks -----------------------------------------------------------------------------------

PointMark::PointMark(int x, int y, int size) : Canvas(x, y, size, size) {}

void PointMark::SetColour(int r, int g, int b) {
  // Alpha is always 255, so the mark is opaque.
  FillRGBA(r, g, b, 255);
}

void PointMark::SetGrey(int level) {
  // Example: SetGrey(300) stores and draws 255; SetGrey(-5) stores and draws 0.
  Grey = std::clamp(level, 0, 255);
  FillRGBA(Grey, Grey, Grey, 255);
}

LineMark::LineMark(int pointSize) : PointSize(pointSize) {}

LineMark::~LineMark() {
  DeleteAll();
}

void LineMark::SetLine(int x1, int y1, int x2, int y2) {
  // Only the latest line's marks remain; the earlier ones are ended here.
  DeleteAll();
  if (x1 == x2 && y1 == y2) {
    Add(new PointMark(x1, y1, PointSize));
    return;
  }
  // A tie makes y the major axis: from (0, 0) to (3, 3) the walk steps along y.
  const bool xMajor = std::abs(y2 - y1) < std::abs(x2 - x1);
  // Walk the major axis one pixel at a time; the minor coordinate follows as a float and is
  // truncated towards zero.
  int from = xMajor ? x1 : y1;
  const int to = xMajor ? x2 : y2;
  const int step = to > from ? 1 : -1;
  float minor = static_cast<float>(xMajor ? y1 : x1);
  // The divisor is never zero: equal ends returned above, and the major axis has the larger,
  // non-zero span. Example: (0, 0) to (4, 2) is x-major with slope 0.5, giving marks at y 0, 0, 1,
  // 1 for x 0..3.
  const float slope =
      static_cast<float>(xMajor ? (y2 - y1) : (x2 - x1)) / static_cast<float>(std::abs(to - from));
  for (; from != to; from += step) {
    // The cast truncates towards zero, so a minor value of -0.5 gives 0, not -1.
    const int m = static_cast<int>(minor);
    Add(xMajor ? new PointMark(from, m, PointSize) : new PointMark(m, from, PointSize));
    minor += slope;
  }
}

void LineMark::SetColour(int r, int g, int b) {
  // SetLine adds only PointMarks, which is what this cast relies on.
  ForEach(Items, [&](Image* i) { static_cast<PointMark*>(i)->SetColour(r, g, b); });
}

void LineMark::SetGradient(int from, int to) {
  GreyFrom = from;
  GreyTo = to;
  const int n = Count();
  if (n == 0) return;
  float g = static_cast<float>(from);
  // Example: from 0 to 100 over 4 marks the step is 25, giving greys 0, 25, 50, 75; the last mark
  // stops one step short of `to`.
  const float step = static_cast<float>(to - from) / static_cast<float>(n);
  // g is captured by reference, so each call moves it on by one step.
  ForEach(Items, [&](Image* i) {
    static_cast<PointMark*>(i)->SetGrey(static_cast<int>(g));
    g += step;
  });
}

}  // namespace adv
