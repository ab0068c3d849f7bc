// Shortest ways over a walk graph.
//
// The search runs from the goal (its origin) over the whole graph, so that afterwards every
// vertex it reached knows its distance to the goal (WalkGraph::Dist) and the next vertex on the
// way there (WalkGraph::Prev). It is Dijkstra's algorithm over an indexed binary heap with
// decrease-key, O((V + E) log V). The finder keeps a packed copy of the graph's edges and its
// scratch arrays between searches: once they have grown to the graph, a search allocates
// nothing, and the packed edges are rebuilt only after the graph's edges or slots changed.
//
// Rules of the search:
// - The origin must be an occupied slot with at least one edge; otherwise the search fails and
//   every Dist stays -1.0 (the origin's too).
// - A disabled vertex is never entered (the origin itself is not tested: callers pick enabled
//   ends). Excluded plays no part in the search; it only affects ChooseEnds.
// - Edges are followed from the vertex just settled to its neighbours, in the direction they
//   point; with the two-way connections that Connect and the grid builder make this is the
//   same as walking towards the goal.
// - Ties are settled the same way every time: of two vertices at the same distance the one with
//   the lower index is settled first, and a vertex keeps the first Prev that offered its
//   distance (a later equal offer does not replace it).
#pragma once

#include <cstdint>
#include <vector>

#include "walk/walk_graph.h"

namespace adv {

// The ends of a walk: the vertex the character starts from and the goal vertex.
struct WayEnds {
  int From = -1;
  int To = -1;
  bool Found() const { return From >= 0 && To >= 0; }
};

// What the ends are chosen for: a walk (which consumes a vertex's exclusion) or a question.
enum class EndsFor { kQuery, kWalk };

// Picks the ends of a walk of a character standing at screen point (ax, ay) to screen point
// (x, y), for a graph drawn at offset (posX, posY). Only enabled vertices count. From is the one
// nearest the character, To the one nearest the point; ties go to the lowest index. With
// forWalk, an Excluded vertex has its flag cleared and is passed over as goal this once (it can
// still be the start); without, Excluded is neither read nor cleared. Distances are compared
// exactly.
WayEnds ChooseEnds(WalkGraph& graph, int ax, int ay, int x, int y, int posX, int posY, EndsFor use);

class PathFinder {
 public:
  // Searches the shortest ways from every vertex to `origin`: Dist and Prev of the graph are
  // reset and then set for every vertex reached. False when the origin is not an occupied slot
  // or has no edges.
  bool ShortestFrom(WalkGraph& graph, int origin);

  // The shortest way from `start` to `goal`, as ShortestFrom(graph, goal) finds it. True with
  // Way() = the slot indices from start to goal, both included ({start} when they are the
  // same); false with Way() empty when either is not a vertex, the goal has no edges (even when
  // it is the start), or the goal cannot be reached. The way's length is graph.Dist(start).
  bool FindWay(WalkGraph& graph, int start, int goal);
  const std::vector<int>& Way() const { return WayList; }

 private:
  struct Arc {
    int To;
    float Weight;
  };

  // Packs the graph's edges when they changed since the last search and sizes the scratch.
  void Prepare(const WalkGraph& graph);
  void Push(uint64_t key);
  void SiftUp(int pos, uint64_t key);
  uint64_t PopMin();

  const WalkGraph* PackedGraph = nullptr;
  uint64_t PackedRevision = 0;
  std::vector<int> Offsets;  // arcs of vertex v: Arcs[Offsets[v]] .. Arcs[Offsets[v + 1] - 1]
  std::vector<Arc> Arcs;
  // Per vertex: its position in the heap (>= 0), or one of the marks below.
  std::vector<int> State;
  // Keys: the distance's bit pattern above the vertex index, so that one integer comparison
  // orders by distance and then by index (distances are never negative or NaN).
  std::vector<uint64_t> Heap;
  int HeapSize = 0;
  std::vector<int> WayList;
};

}  // namespace adv
