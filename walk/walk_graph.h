// The walk graph: where a character may walk on a screen. Vertices are points in graph
// coordinates with a depth value and a path id; edges join neighbouring points and carry their
// length. A path object owns one graph, loads it from a graph file, builds it from a mask, or
// copies it from another path object; the walk-path editor edits and saves it.
//
// The table has `Count()` slots; a slot may be empty. A vertex's `Index()` is its slot. Vertices
// are owned one by one, so a pointer from `At()` stays valid until that slot is removed or the
// graph is cleared, loaded, built or copied over.
//
// The results of the last shortest-way search (`Dist`, `Prev`) are kept per slot in flat arrays
// beside the table, where the search writes them without touching the vertex objects.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/load_result.h"

namespace adv {

class PathFinder;

// One direction of a connection, owned by the vertex it leaves.
struct Edge {
  float Weight = 0.0f;  // length of the connection; never negative, never NaN
  int From = 0;         // index of the vertex that owns the edge
  int To = 0;           // index of the vertex the edge leads to
};

// A point of the walk graph.
class Vertex {
 public:
  Vertex(int x, int y, float z, int pathId) : X(x), Y(y), Z(z), PathId(pathId) {}
  Vertex(const Vertex&) = delete;
  Vertex& operator=(const Vertex&) = delete;

  int Index() const { return Slot; }
  // Outgoing edges, in the order they were made.
  const std::vector<Edge>& Edges() const { return EdgeList; }
  // Adds (dx, dy) to the position; the sums wrap as two's complement ints.
  void Translate(int dx, int dy);

  int X = 0;
  int Y = 0;
  // Depth: 0 is the normal depth. The walker scales the character by Z + 1 and treats
  // Z times the z size as a third coordinate when it measures distances.
  float Z = 0.0f;
  // Vertices with the same path id are enabled and disabled together and found by id.
  int PathId = 0;
  // A disabled vertex is ignored by the search and by the choice of a walk's ends.
  bool Enabled = true;
  // One-shot: skipped once as the goal of the next walk; the walker pauses once before it.
  bool Excluded = false;
  // Position along the walk in progress: 0 at the start vertex, counting up to the goal.
  int Step = 0;

 private:
  friend class WalkGraph;
  friend class PathFinder;

  int Slot = -1;
  std::vector<Edge> EdgeList;
};

class WalkGraph {
 public:
  // The largest table a graph file or the grid builder may make: a 2048 x 2048 area in
  // one-pixel cells. A file that claims more slots keeps as many as its "v" entries fill.
  static constexpr int kMaxSlots = 1 << 22;

  WalkGraph();
  WalkGraph(const WalkGraph&) = delete;
  WalkGraph& operator=(const WalkGraph&) = delete;
  ~WalkGraph();

  // Number of slots, empty slots included.
  int Count() const { return static_cast<int>(Slots.size()); }
  // The vertex in slot i; null when i is outside the table or the slot is empty.
  Vertex* At(int i);
  const Vertex* At(int i) const;
  // Deletes every vertex and edge; Count() becomes 0.
  void Clear();
  // Puts a new vertex into the lowest empty slot, or into a new slot at the end when none is
  // empty. Returns it (never null).
  Vertex* Add(int x, int y, float z = 0.0f, int pathId = 0);
  // Deletes the vertex in slot i (nothing when there is none) with its edges, and the first
  // edge back to i of every vertex it had an edge to. The slot stays, empty; Dist(i) is -1.
  void Remove(int i);
  // Appends the edge from -> to to the vertex at `from` (one direction only). Nothing, and
  // false, unless both slots hold vertices and the weight is a number >= 0.
  bool AddEdge(int from, int to, float weight);
  // Removes vertex i's first edge to j and vertex j's first edge to i, where they exist.
  void RemoveEdges(int i, int j);
  // Both vertices exist and at least one has an edge to the other.
  bool HasEdge(int i, int j) const;
  // Joins a and b in both directions with the weight sqrt(dx^2 + dy^2 + dz^2), where
  // dz = (Z of a - Z of b) x zSize. Nothing, and false, when a equals b, either slot is empty
  // or outside the table, or HasEdge(a, b). The weight is fixed when the edge is made.
  bool Connect(int a, int b, float zSize);

  // Index of the vertex nearest to (x, y) by exact integer distance; ties go to the lowest
  // index; Enabled is not considered. -1 when the graph has no vertex.
  int Nearest(int x, int y) const;
  // Euclidean distance from (x, y) to the vertex Nearest() finds; -1.0 when there is none.
  float NearestDistance(int x, int y) const;

  // Results of the last search (PathFinder): the distance from slot i to the search's origin,
  // -1.0 where the search did not get (and outside the table); the next slot on the way to
  // the origin, -1 for the origin itself, for slots the search did not reach and outside the
  // table. Following Prev therefore always stays inside the table and ends.
  float Dist(int i) const;
  int Prev(int i) const;
  // Every slot gets Dist -1.0 and Prev -1.
  void ResetSearch();

  // Makes this graph a copy of `src`: the same slots, each vertex with its position, depth,
  // path id, Enabled, edges (same weights and order) and Dist. Prev, Excluded and Step start
  // fresh. Copying a graph onto itself changes nothing.
  void CopyFrom(const WalkGraph& src);
  // Adds (dx, dy) to every vertex.
  void Translate(int dx, int dy);

  // Graph files. Loading replaces the graph; edges are made with Connect(a, b, zSize), so their
  // weights come from the positions and depths just read. A file that cannot be read leaves
  // the graph empty and writes nothing; a damaged one writes one message line naming `path`
  // and its first fault, and keeps every entry that makes sense.
  LoadResult LoadGraph(const char* path, float zSize);
  // The same over a file's bytes in memory; `name` stands for the file in the message.
  LoadResult LoadGraphFromMemory(const char* data, size_t size, const char* name, float zSize);
  // Writes the graph file through a temporary file renamed over `path`. False, with one
  // message line and the old file untouched, when it cannot be written.
  bool SaveGraph(const char* path) const;
  // The text SaveGraph writes.
  std::string GraphText() const;

  // Grid builder over a mask area of width x height pixels. Every grid point
  // (cellW x i, cellH x j), for i in 0..width / cellW and j in 0..height / cellH, is asked
  // pathIdAt(x, y): a path id >= 0 makes it a walkable vertex (added column by column, so
  // indices follow that order), -1 leaves it out. Points on the right and bottom border
  // (x == width, y == height) are asked too; a mask answers -1 there unless it reaches
  // beyond them. Each vertex is then joined to its walkable neighbours among the eight
  // around it, in the order up-left, up, up-right, left, right, down-left, down, down-right,
  // each direction when its own cell is visited. The graph is cleared first. False, with
  // the graph empty, when a cell size is below 1, the area is negative, or the grid would
  // have more than kMaxSlots points.
  bool BuildGrid(int width, int height, int cellW, int cellH,
                 const std::function<int(int x, int y)>& pathIdAt);

  // Changes whenever the slots or the edges may have changed, to a value no graph of this
  // process had before; the path finder keeps a packed copy of the edges while it stands.
  uint64_t Revision() const { return EdgeRevision; }

 private:
  friend class PathFinder;
  struct FileAccess;  // the graph file reader and writer

  void ResizeSlots(int count);
  // Places a new vertex in slot i (replacing what was there).
  Vertex* Place(int i, int x, int y, float z, int pathId);
  void Changed();

  std::vector<std::unique_ptr<Vertex>> Slots;
  std::vector<float> DistOf;
  std::vector<int> PrevOf;
  // Every slot below this one is occupied.
  int FreeHint = 0;
  uint64_t EdgeRevision = 0;
};

}  // namespace adv
