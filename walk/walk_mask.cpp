/*
 * Turns a picture, or an animation's first frames, into the walkability test the grid builder
 * asks. Loading keeps the image and one placed view per picture or action. PrepareGrid then reads
 * the views' pixels once at each grid point into a table of view indices. PathIdAt answers from
 * that table for grid points and asks the views directly for anything else; either way the answer
 * is the index of the first view opaque there, or -1. PrepareGrid is only worth calling after a
 * successful Load or Take, and again whenever the cell size changes.
 */
#include "walk/walk_mask.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "core/log.h"
#include "scene/animation.h"
#include "scene/image.h"
#include "walk/walk_graph.h"

namespace adv {

namespace {

bool NameEndsWith(const char* name, const char* tail) {
  const size_t n = std::strlen(name);
  const size_t t = std::strlen(tail);
  return n >= t && std::memcmp(name + n - t, tail, t) == 0;
}

// The loaders write one message for these themselves.
bool AlreadyReported(LoadResult result) {
  return result == LoadResult::Damaged || result == LoadResult::TooLarge ||
         result == LoadResult::NotAFile;
}

// Negative spans become 0 and spans wider than an int become INT_MAX.
int ClampToInt(int64_t v) {
  return static_cast<int>(std::clamp<int64_t>(v, 0, INT_MAX));
}

}  // namespace

WalkMask::WalkMask() = default;
WalkMask::~WalkMask() = default;

void WalkMask::Clear() {
  Views.clear();
  GridIds.clear();
  CellW = CellH = Columns = Rows = 0;
  Picture.reset();
  Frames.reset();
  W = H = 0;
}

bool WalkMask::Load(const char* file) {
  const char* name = file ? file : "";
  Name = name;
  if (NameEndsWith(name, "pyz")) {
    auto animation = std::make_unique<Animation>();
    const LoadResult result = animation->Load(name);
    // Any animation with at least one action is kept, even when the loader reported damage.
    if (animation->NofActions() > 0) return Take(std::move(animation));
    Clear();
    // A damaged file was reported by the loader already.
    if (!AlreadyReported(result))
      Warn("path mask %s: no animation with actions could be loaded", name);
    return false;
  }
  auto picture = std::make_unique<Image>();
  const LoadResult result = picture->Load(name);
  // A picture with a surface is kept whatever the load result says.
  if (picture->GetView().Surface) return Take(std::move(picture));
  Clear();
  if (!AlreadyReported(result)) Warn("path mask %s: no picture could be loaded", name);
  return false;
}

bool WalkMask::Take(std::unique_ptr<Image> picture) {
  Clear();
  if (!picture || !picture->GetView().Surface) return false;
  Picture = std::move(picture);
  Views.push_back(Picture->GetPlacedView());
  W = Picture->GetView().W;
  H = Picture->GetView().H;
  return true;
}

bool WalkMask::Take(std::unique_ptr<Animation> animation) {
  Clear();
  if (!animation || animation->NofActions() <= 0) return false;
  Frames = std::move(animation);
  // The bounds start as the screen rectangle, so the area never falls below it. For example, a
  // 640-wide screen and a first frame from x -10 to 700 give W 710.
  int64_t left = 0, top = 0, right = gScreenWidth, bottom = gScreenHeight;
  for (int k = 0; k < Frames->NofActions(); ++k) {
    Frames->SetFrame(k, 0);
    left = std::min<int64_t>(left, Frames->GetPx());
    top = std::min<int64_t>(top, Frames->GetPy());
    right = std::max<int64_t>(right, Frames->GetEx());
    bottom = std::max<int64_t>(bottom, Frames->GetEy());
    // The frame's pixels stay with the animation, which the mask keeps.
    Views.push_back(Frames->GetPlacedView());
  }
  W = ClampToInt(right - left);
  H = ClampToInt(bottom - top);
  return true;
}

bool WalkMask::PrepareGrid(int cellW, int cellH) {
  GridIds.clear();
  Image* image = Picture ? Picture.get() : static_cast<Image*>(Frames.get());
  if (!image || cellW < 1 || cellH < 1) return false;
  // Grid points run 0, cellW, … up to W, the border included. For example, W 640 with cellW 8
  // gives 81 columns.
  const int64_t columns = W / cellW + int64_t{1};
  const int64_t rows = H / cellH + int64_t{1};
  // The checks one pass may make: every grid point each mask covers.
  int64_t checks = 0;
  for (const SurfaceView& v : Views) {
    if (!v.Surface) continue;
    const int64_t w = std::clamp<int64_t>(v.W, 0, v.Surface->w);
    const int64_t h = std::clamp<int64_t>(v.H, 0, v.Surface->h);
    checks += (w / cellW + 1) * (h / cellH + 1);
  }
  // A grid the graph cannot hold is refused by the graph builder, with its own message.
  if (columns * rows > WalkGraph::kMaxSlots) return true;
  if (checks > kMaxGridChecks) {
    Warn(
        "path mask %s: %zu masks over %lld x %lld grid points need more than %lld checks; "
        "take larger cells",
        Name.c_str(), Views.size(), static_cast<long long>(columns), static_cast<long long>(rows),
        static_cast<long long>(kMaxGridChecks));
    return false;
  }
  CellW = cellW;
  CellH = cellH;
  Columns = static_cast<int>(columns);
  Rows = static_cast<int>(rows);
  GridIds.assign(static_cast<size_t>(columns * rows), -1);
  // Image::IsInView with "visible" and "opaque" asked: an invisible mask has no walkable point.
  if (!image->IsVisible()) return true;
  int64_t unset = columns * rows;
  for (size_t k = 0; k < Views.size() && unset > 0; ++k) {
    const SurfaceView& v = Views[k];
    SDL_Surface* s = v.Surface;
    if (!s || !LockSurface(s)) continue;
    // The points inside both the view's rectangle and its pixels (read from the surface's
    // corner, as Image::IsTransparentIn reads them).
    const int64_t x0 = v.X, y0 = v.Y;
    const int64_t x1 = x0 + std::min(v.W, s->w), y1 = y0 + std::min(v.H, s->h);
    // These are the first and end indices of the grid points inside [x0, x1). For example, x0 3,
    // width 10 and cellW 4 give x1 13, firstI 1 and endI 4, which are the points 4, 8 and 12.
    // Clamping to 0 and to columns keeps every index inside the table.
    const int64_t firstI = std::max<int64_t>(0, (x0 + cellW - 1) / cellW);
    const int64_t firstJ = std::max<int64_t>(0, (y0 + cellH - 1) / cellH);
    const int64_t endI = std::min<int64_t>(columns, x1 <= 0 ? 0 : (x1 - 1) / cellW + 1);
    const int64_t endJ = std::min<int64_t>(rows, y1 <= 0 ? 0 : (y1 - 1) / cellH + 1);
    const SDL_PixelFormat* format = s->format;
    // Four-byte formats without a palette are read straight from the row; all others go through
    // ReadPixel.
    const bool plain32 = format->BytesPerPixel == 4 && !format->palette;
    for (int64_t j = firstJ; j < endJ; ++j) {
      int* ids = GridIds.data() + j * columns;
      const int sy = static_cast<int>(j * cellH - y0);
      const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) +
                                                        static_cast<size_t>(sy) * s->pitch);
      for (int64_t i = firstI; i < endI; ++i) {
        // A point already taken by an earlier view is skipped, so the lowest view index wins, the
        // same answer the loop in PathIdAt gives.
        if (ids[i] >= 0) continue;
        const int sx = static_cast<int>(i * cellW - x0);
        const Uint32 pixel = plain32 ? row[sx] : ReadPixel(s, sx, sy);
        // A plain 32-bit surface without an alpha mask still has its opacity decided by AlphaOf.
        const bool opaque =
            plain32 && format->Amask ? (pixel & format->Amask) != 0 : AlphaOf(format, pixel) != 0;
        if (!opaque) continue;
        ids[i] = static_cast<int>(k);
        --unset;
      }
    }
    UnlockSurface(s);
  }
  return true;
}

int WalkMask::PathIdAt(int x, int y) const {
  // The table is used only when it was filled and (x, y) lies exactly on one of its grid points.
  // It stays empty when the grid had more than kMaxSlots points, so every question then goes to
  // the views.
  if (!GridIds.empty() && x >= 0 && y >= 0 && x % CellW == 0 && y % CellH == 0 &&
      x / CellW < Columns && y / CellH < Rows)
    return GridIds[static_cast<size_t>(y / CellH) * Columns + x / CellW];
  Image* image = Picture ? Picture.get() : static_cast<Image*>(Frames.get());
  if (!image) return -1;
  // The views are tried in load order, and the first that contains the point gives its index as
  // the path id.
  for (size_t k = 0; k < Views.size(); ++k) {
    if (image->IsInView(x, y, 1, 1, Views[k])) return static_cast<int>(k);
  }
  return -1;
}

}  // namespace adv
