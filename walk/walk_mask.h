// The mask a walk graph is built from: a picture, whose opaque pixels are walkable (path id 0),
// or an animation (a ".pyz" description), whose actions are masks of their own: a point is
// walkable with path id k when frame 0 of action k is the first to cover it opaquely.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/video.h"

namespace adv {

class Image;
class Animation;

class WalkMask {
 public:
  WalkMask();
  ~WalkMask();
  WalkMask(const WalkMask&) = delete;
  WalkMask& operator=(const WalkMask&) = delete;

  // Loads `file`: an animation when the name ends in "pyz", else a picture. False, with one
  // message line, when a picture has no pixels or an animation has no actions.
  bool Load(const char* file);
  // The same with masks made in code (the mask takes them over).
  bool Take(std::unique_ptr<Image> picture);
  bool Take(std::unique_ptr<Animation> animation);

  // The area the grid covers. A picture's own size; for an animation the screen, grown to the
  // right and down to cover the first frame of every action, and up and to the left when one
  // reaches above or left of the screen's corner.
  int Width() const { return W; }
  int Height() const { return H; }
  // The path id of the point, or -1 where it is not walkable.
  int PathIdAt(int x, int y) const;

  // Works out the path id of every point of the grid of cellW x cellH cells over the mask at
  // once (each mask's pixels read row by row, one lock each), so that PathIdAt answers the
  // grid's points from a table. One pass costs at most one check per grid point and mask;
  // past kMaxGridChecks of them (1,000 actions over a 1 x 1 grid of 640 x 480 would need
  // 307 million) it refuses, with one warning, and returns false.
  static constexpr int64_t kMaxGridChecks = int64_t{1} << 27;
  bool PrepareGrid(int cellW, int cellH);

 private:
  void Clear();

  std::unique_ptr<Image> Picture;
  std::unique_ptr<Animation> Frames;
  // Where each mask lies: the picture's placed view, or frame 0 of each action.
  std::vector<SurfaceView> Views;
  int W = 0;
  int H = 0;
  std::string Name;
  // PrepareGrid's table: the path id at each grid point, row by row; empty when not prepared.
  std::vector<int> GridIds;
  int CellW = 0, CellH = 0, Columns = 0, Rows = 0;
};

}  // namespace adv
