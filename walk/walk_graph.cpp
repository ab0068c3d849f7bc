/*
 * Keeps the walk graph's vertices in numbered slots, some of which may be empty, with each slot's
 * search results (DistOf, PrevOf) stored beside it, and builds, edits, copies and queries that
 * graph. Every change to slots or edges calls Changed, which draws a fresh EdgeRevision from a
 * process-wide counter; a path finder compares this revision to tell whether its packed edges are
 * stale. Add reuses the lowest empty slot at or after FreeHint, and Remove empties a slot and
 * lowers the hint. BuildGrid places a vertex at each grid point the callback accepts and links it
 * to its neighbours. Out-of-range indices give null, -1.0 or -1.
 */
#include "walk/walk_graph.h"

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cmath>
#include <limits>

#include "core/log.h"
#include "walk/walk_math.h"

namespace adv {

namespace {

// Revisions are drawn from one counter, so two graphs never share one and a path finder that
// served another graph at the same address cannot mistake its packed edges for this graph's.
std::atomic<uint64_t> NextRevision{1};

}  // namespace

void Vertex::Translate(int dx, int dy) {
  X = WrapAdd(X, dx);
  Y = WrapAdd(Y, dy);
}

WalkGraph::WalkGraph() {
  Changed();
}

WalkGraph::~WalkGraph() = default;

void WalkGraph::Changed() {
  // Only uniqueness of the drawn value matters, so relaxed ordering is enough.
  EdgeRevision = NextRevision.fetch_add(1, std::memory_order_relaxed);
}

Vertex* WalkGraph::At(int i) {
  if (i < 0 || i >= Count()) return nullptr;
  return Slots[static_cast<size_t>(i)].get();
}

const Vertex* WalkGraph::At(int i) const {
  if (i < 0 || i >= Count()) return nullptr;
  return Slots[static_cast<size_t>(i)].get();
}

void WalkGraph::Clear() {
  Slots.clear();
  Slots.shrink_to_fit();
  DistOf.clear();
  DistOf.shrink_to_fit();
  PrevOf.clear();
  PrevOf.shrink_to_fit();
  FreeHint = 0;
  Changed();
}

// New slots are empty, with Dist -1.0 and Prev -1. When the slots shrink, FreeHint is pulled back
// to count so that Add never reads past the end.
void WalkGraph::ResizeSlots(int count) {
  size_t n = static_cast<size_t>(count);
  Slots.resize(n);
  DistOf.resize(n, -1.0f);
  PrevOf.resize(n, -1);
  if (FreeHint > count) FreeHint = count;
  Changed();
}

// Expects i to lie inside the slots. Any vertex already there is replaced, and the slot's search
// results are reset.
Vertex* WalkGraph::Place(int i, int x, int y, float z, int pathId) {
  size_t s = static_cast<size_t>(i);
  Slots[s] = std::make_unique<Vertex>(x, y, z, pathId);
  Slots[s]->Slot = i;
  DistOf[s] = -1.0f;
  PrevOf[s] = -1;
  Changed();
  return Slots[s].get();
}

// Example: with slots [A, empty, B] and FreeHint 0, the loop stops at 1, the vertex goes to slot 1
// and the hint becomes 2. With three full slots, the hint reaches 3 and the slots grow to 4.
Vertex* WalkGraph::Add(int x, int y, float z, int pathId) {
  int n = Count();
  while (FreeHint < n && Slots[static_cast<size_t>(FreeHint)]) ++FreeHint;
  if (FreeHint == n) ResizeSlots(n + 1);
  Vertex* v = Place(FreeHint, x, y, z, pathId);
  ++FreeHint;
  return v;
}

namespace {

// Removes the first edge of `list` that leads to `to`.
bool EraseFirstEdgeTo(std::vector<Edge>& list, int to) {
  auto it = std::find_if(list.begin(), list.end(), [to](const Edge& e) { return e.To == to; });
  if (it == list.end()) return false;
  list.erase(it);
  return true;
}

bool HasEdgeTo(const std::vector<Edge>& list, int to) {
  return std::any_of(list.begin(), list.end(), [to](const Edge& e) { return e.To == to; });
}

}  // namespace

// For each edge of v, one edge back to i is removed from that neighbour, so a two-way pair goes
// away together. A self-loop is skipped because v's own list is dropped with it.
void WalkGraph::Remove(int i) {
  Vertex* v = At(i);
  if (!v) return;
  for (const Edge& e : v->EdgeList) {
    Vertex* w = At(e.To);
    if (w && w != v) EraseFirstEdgeTo(w->EdgeList, i);
  }
  size_t s = static_cast<size_t>(i);
  Slots[s].reset();
  DistOf[s] = -1.0f;
  PrevOf[s] = -1;
  FreeHint = std::min(FreeHint, i);
  Changed();
}

// Adds one direction only. The test rejects both negative and NaN weights.
bool WalkGraph::AddEdge(int from, int to, float weight) {
  Vertex* v = At(from);
  if (!v || !At(to) || !(weight >= 0.0f)) return false;
  // +0.0 for -0.0: the search orders distances by their bit patterns.
  v->EdgeList.push_back(Edge{weight + 0.0f, from, to});
  Changed();
  return true;
}

// Removes at most one edge in each direction. The revision changes only when something was
// actually removed.
void WalkGraph::RemoveEdges(int i, int j) {
  bool changed = false;
  if (Vertex* v = At(i)) changed |= EraseFirstEdgeTo(v->EdgeList, j);
  if (Vertex* w = At(j)) changed |= EraseFirstEdgeTo(w->EdgeList, i);
  if (changed) Changed();
}

bool WalkGraph::HasEdge(int i, int j) const {
  const Vertex* a = At(i);
  const Vertex* b = At(j);
  if (!a || !b) return false;
  // The shorter list first: in a graph of two-way connections the answer is found there.
  if (a->EdgeList.size() > b->EdgeList.size()) {
    std::swap(a, b);
    std::swap(i, j);
  }
  return HasEdgeTo(a->EdgeList, j) || HasEdgeTo(b->EdgeList, i);
}

// Refuses a vertex joined to itself and a pair already linked in either direction. Both edges get
// the same weight.
bool WalkGraph::Connect(int a, int b, float zSize) {
  if (a == b || HasEdge(a, b)) return false;
  Vertex* va = At(a);
  Vertex* vb = At(b);
  if (!va || !vb) return false;
  float w = ConnectionWeight(va->X, va->Y, va->Z, vb->X, vb->Y, vb->Z, zSize);
  va->EdgeList.push_back(Edge{w, a, b});
  vb->EdgeList.push_back(Edge{w, b, a});
  Changed();
  return true;
}

// Ignores Enabled and counts every occupied slot. The strict comparison gives ties to the lowest
// index, and an empty graph gives -1.
int WalkGraph::Nearest(int x, int y) const {
  int best = -1;
  SquaredLength bestD = 0;
  for (size_t i = 0; i < Slots.size(); ++i) {
    const Vertex* v = Slots[i].get();
    if (!v) continue;
    SquaredLength d =
        SquaredDistance(static_cast<int64_t>(x) - v->X, static_cast<int64_t>(y) - v->Y);
    if (best < 0 || d < bestD) {
      best = static_cast<int>(i);
      bestD = d;
    }
  }
  return best;
}

float WalkGraph::NearestDistance(int x, int y) const {
  const Vertex* v = At(Nearest(x, y));
  if (!v) return -1.0f;
  SquaredLength d = SquaredDistance(static_cast<int64_t>(x) - v->X, static_cast<int64_t>(y) - v->Y);
  return static_cast<float>(std::sqrt(static_cast<double>(d)));
}

float WalkGraph::Dist(int i) const {
  if (i < 0 || i >= Count()) return -1.0f;
  return DistOf[static_cast<size_t>(i)];
}

int WalkGraph::Prev(int i) const {
  if (i < 0 || i >= Count()) return -1;
  return PrevOf[static_cast<size_t>(i)];
}

void WalkGraph::ResetSearch() {
  std::fill(DistOf.begin(), DistOf.end(), -1.0f);
  std::fill(PrevOf.begin(), PrevOf.end(), -1);
}

// Slot numbers are kept, so edge targets stay valid in the copy. Dist values are copied, while
// Prev stays -1 as Place set it.
void WalkGraph::CopyFrom(const WalkGraph& src) {
  if (&src == this) return;
  Clear();
  ResizeSlots(src.Count());
  for (int i = 0; i < src.Count(); ++i) {
    const Vertex* s = src.At(i);
    if (!s) continue;
    Vertex* v = Place(i, s->X, s->Y, s->Z, s->PathId);
    v->Enabled = s->Enabled;
    v->EdgeList = s->EdgeList;
    DistOf[static_cast<size_t>(i)] = src.DistOf[static_cast<size_t>(i)];
  }
  FreeHint = 0;
  Changed();
}

// Moves positions only and keeps the revision, so edge weights stay as they were computed.
void WalkGraph::Translate(int dx, int dy) {
  for (auto& v : Slots) {
    if (v) v->Translate(dx, dy);
  }
}

bool WalkGraph::BuildGrid(int width, int height, int cellW, int cellH,
                          const std::function<int(int x, int y)>& pathIdAt) {
  Clear();
  // Runs after Clear, so a refused build leaves an empty graph.
  if (cellW < 1 || cellH < 1 || width < 0 || height < 0 || !pathIdAt) return false;
  // The +1 counts the point at coordinate 0. For example, width 640 with cellW 32 gives 21
  // columns, at x = 0, 32, ..., 640.
  const int64_t columns = static_cast<int64_t>(width) / cellW + 1;
  const int64_t lines = static_cast<int64_t>(height) / cellH + 1;
  if (columns * lines > kMaxSlots) {
    Warn("walk grid: %lld x %lld points, over the limit of %d", static_cast<long long>(columns),
         static_cast<long long>(lines), kMaxSlots);
    return false;
  }
  const int cols = static_cast<int>(columns);
  const int rows = static_cast<int>(lines);
  const int64_t cells = columns * lines;
  // Index + 1 of the vertex at each grid point, column by column; 0 where it is not walkable.
  std::vector<int> grid(static_cast<size_t>(cells), 0);
  auto cell = [&](int i, int j) -> int& {
    // Column-major order: point (i, j) sits at i × rows + j.
    return grid[static_cast<size_t>(i) * static_cast<size_t>(rows) + static_cast<size_t>(j)];
  };
  for (int i = 0; i < cols; ++i) {
    for (int j = 0; j < rows; ++j) {
      // cellW x i never exceeds width (and so the int range), likewise for y.
      int id = pathIdAt(cellW * i, cellH * j);
      if (id < 0) continue;
      // Stored as index + 1, so that 0 can mean no vertex. A negative id leaves the point
      // unwalkable.
      cell(i, j) = Add(cellW * i, cellH * j, 0.0f, id)->Index() + 1;
    }
  }
  const float straightX = static_cast<float>(cellW);
  const float straightY = static_cast<float>(cellH);
  const float diagonal = static_cast<float>(
      std::sqrt(static_cast<double>(cellW) * cellW + static_cast<double>(cellH) * cellH));
  static constexpr int kNeighbours[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0},
                                            {1, 0},   {-1, 1}, {0, 1},  {1, 1}};
  for (int i = 0; i < cols; ++i) {
    for (int j = 0; j < rows; ++j) {
      int g = cell(i, j);
      if (g == 0) continue;
      std::vector<Edge>& list = Slots[static_cast<size_t>(g - 1)]->EdgeList;
      list.reserve(8);
      for (const auto& d : kNeighbours) {
        int ni = i + d[0];
        int nj = j + d[1];
        if (ni < 0 || nj < 0 || ni >= cols || nj >= rows) continue;
        int n = cell(ni, nj);
        if (n == 0) continue;
        // A move with no column change is vertical and costs cellH; one with no row change costs
        // cellW. For example, with cells of 32 x 24 the diagonal costs 40.
        float w = d[0] == 0 ? straightY : d[1] == 0 ? straightX : diagonal;
        // Each walkable point adds its own edges to every walkable neighbour, so every link ends
        // up in both directions.
        list.push_back(Edge{w, g - 1, n - 1});
      }
    }
  }
  Changed();
  return true;
}

}  // namespace adv
