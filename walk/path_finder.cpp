/*
 * Picks the ends of a walk on a WalkGraph and finds shortest ways with Dijkstra's search. Prepare
 * packs the vertices' edge lists into one arc array indexed by Offsets, and rebuilds it only when
 * the graph or its revision changes; it also sizes the per-vertex state and the heap. ShortestFrom
 * searches from one vertex and writes distances and predecessors into the graph. FindWay searches
 * from the goal, then follows predecessors from the start to fill WayList. State holds each queued
 * vertex's heap position, or a negative marker, and every heap move keeps it current.
 */
#include "walk/path_finder.h"

#include <algorithm>
#include <cstring>

#include "core/bit_cast.h"
#include "walk/walk_math.h"

namespace adv {

namespace {

constexpr int kUnreached = -1;
constexpr int kSettled = -2;
constexpr int kBlocked = -3;  // empty slot or disabled vertex

constexpr uint64_t kIndexMask = 0xffffffffu;

// The distance sits in the high 32 bits and the vertex in the low ones. For non-negative floats
// the bit pattern orders like the value, so keys compare by distance first, then by the lower
// vertex index.
inline uint64_t KeyOf(float dist, int v) {
  return static_cast<uint64_t>(BitCast<uint32_t>(dist)) << 32 | static_cast<uint32_t>(v);
}

inline float DistOfKey(uint64_t key) {
  return BitCast<float>(static_cast<uint32_t>(key >> 32));
}

inline int VertexOfKey(uint64_t key) {
  return static_cast<int>(key & kIndexMask);
}

}  // namespace

// From is the enabled vertex nearest (ax, ay) and To the one nearest (x, y), both shifted by
// (posX, posY); ties keep the lower index. For a walk, an excluded vertex cannot become To, and
// its flag is cleared on the way, so an exclusion lasts for one call.
WayEnds ChooseEnds(WalkGraph& graph, int ax, int ay, int x, int y, int posX, int posY,
                   EndsFor use) {
  WayEnds ends;
  SquaredLength bestFrom = 0;
  SquaredLength bestTo = 0;
  for (int i = 0; i < graph.Count(); ++i) {
    Vertex* v = graph.At(i);
    if (!v || !v->Enabled) continue;
    int64_t px = static_cast<int64_t>(v->X) + posX;
    int64_t py = static_cast<int64_t>(v->Y) + posY;
    SquaredLength a = SquaredDistance(px - ax, py - ay);
    if (ends.From < 0 || a < bestFrom) {
      ends.From = i;
      bestFrom = a;
    }
    if (use == EndsFor::kWalk && v->Excluded) {
      v->Excluded = false;
      continue;
    }
    SquaredLength c = SquaredDistance(px - x, py - y);
    if (ends.To < 0 || c < bestTo) {
      ends.To = i;
      bestTo = c;
    }
  }
  return ends;
}

void PathFinder::Prepare(const WalkGraph& graph) {
  const int n = graph.Count();
  if (PackedGraph != &graph || PackedRevision != graph.Revision()) {
    Offsets.assign(static_cast<size_t>(n) + 1, 0);
    size_t total = 0;
    for (int v = 0; v < n; ++v) {
      const Vertex* vx = graph.Slots[static_cast<size_t>(v)].get();
      if (vx) total += vx->EdgeList.size();
    }
    Arcs.clear();
    Arcs.reserve(total);
    for (int v = 0; v < n; ++v) {
      // Arcs of v lie from Offsets[v] up to Offsets[v + 1]; an empty slot gets an empty range.
      Offsets[static_cast<size_t>(v)] = static_cast<int>(Arcs.size());
      const Vertex* vx = graph.Slots[static_cast<size_t>(v)].get();
      if (!vx) continue;
      for (const Edge& e : vx->EdgeList) {
        // An edge into a slot outside the table leads nowhere.
        if (e.To >= 0 && e.To < n) Arcs.push_back(Arc{e.To, e.Weight});
      }
    }
    Offsets[static_cast<size_t>(n)] = static_cast<int>(Arcs.size());
    PackedGraph = &graph;
    PackedRevision = graph.Revision();
  }
  // Each vertex holds at most one heap key at a time, so n heap slots suffice.
  if (State.size() != static_cast<size_t>(n)) {
    State.resize(static_cast<size_t>(n));
    Heap.resize(static_cast<size_t>(n));
  }
  if (WayList.capacity() < static_cast<size_t>(n)) WayList.reserve(static_cast<size_t>(n));
}

void PathFinder::SiftUp(int pos, uint64_t key) {
  uint64_t* heap = Heap.data();
  int* state = State.data();
  while (pos > 0) {
    int parent = (pos - 1) >> 1;
    uint64_t up = heap[parent];
    if (up <= key) break;
    heap[pos] = up;
    // Each moved key records its new slot in State, so ShortestFrom can lower a queued key in
    // place.
    state[VertexOfKey(up)] = pos;
    pos = parent;
  }
  heap[pos] = key;
  state[VertexOfKey(key)] = pos;
}

void PathFinder::Push(uint64_t key) {
  SiftUp(HeapSize++, key);
}

uint64_t PathFinder::PopMin() {
  uint64_t* heap = Heap.data();
  int* state = State.data();
  const uint64_t top = heap[0];
  const int n = --HeapSize;
  if (n > 0) {
    // The last key belongs low in the heap: walk the hole at the root down along the smaller
    // children to the bottom, then let the key rise from there (fewer comparisons than
    // comparing it against every level on the way down).
    const uint64_t key = heap[n];
    int pos = 0;
    int child = 1;
    while (child < n) {
      if (child + 1 < n && heap[child + 1] < heap[child]) ++child;
      heap[pos] = heap[child];
      state[VertexOfKey(heap[pos])] = pos;
      pos = child;
      child = 2 * pos + 1;
    }
    SiftUp(pos, key);
  }
  return top;
}

bool PathFinder::ShortestFrom(WalkGraph& graph, int origin) {
  graph.ResetSearch();
  const Vertex* start = graph.At(origin);
  // A missing start, or one without edges, fails before Prepare runs.
  if (!start || start->EdgeList.empty()) return false;
  Prepare(graph);

  const int n = graph.Count();
  int* state = State.data();
  for (int i = 0; i < n; ++i) {
    const Vertex* v = graph.Slots[static_cast<size_t>(i)].get();
    state[i] = v && v->Enabled ? kUnreached : kBlocked;
  }
  float* dist = graph.DistOf.data();
  int* prev = graph.PrevOf.data();
  const int* offsets = Offsets.data();
  const Arc* arcs = Arcs.data();

  HeapSize = 0;
  Push(KeyOf(0.0f, origin));
  while (HeapSize > 0) {
    // Each vertex is popped once: after its first push it is only lowered in place, never pushed
    // again.
    const uint64_t key = PopMin();
    const int v = VertexOfKey(key);
    const float dv = DistOfKey(key);
    state[v] = kSettled;
    dist[v] = dv;
    for (int a = offsets[v], end = offsets[v + 1]; a < end; ++a) {
      const int w = arcs[a].To;
      const int s = state[w];
      if (s < kUnreached) continue;  // settled or blocked
      const uint64_t offer = KeyOf(dv + arcs[a].Weight, w);
      if (s == kUnreached) {
        prev[w] = v;
        Push(offer);
      } else if (offer < Heap[static_cast<size_t>(s)]) {
        prev[w] = v;
        SiftUp(s, offer);
      }
    }
  }
  return true;
}

bool PathFinder::FindWay(WalkGraph& graph, int start, int goal) {
  WayList.clear();
  if (!graph.At(start) || !graph.At(goal)) return false;
  // A negative distance for start counts as unreached.
  if (!ShortestFrom(graph, goal) || graph.Dist(start) < 0.0f) return false;
  // Prev leads from every reached vertex to the goal through vertices settled before it, so
  // the chain ends there within Count() steps.
  for (int v = start; v >= 0; v = graph.Prev(v)) {
    WayList.push_back(v);
    if (v == goal) return true;
  }
  // Leaving the loop without meeting the goal discards the partial way.
  WayList.clear();
  return false;
}

}  // namespace adv
