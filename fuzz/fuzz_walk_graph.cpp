// libFuzzer target: walk graph files. Arbitrary bytes are loaded as a graph file; the graph
// must then hold together (every edge joins two present vertices in both directions with a
// usable weight), save and load back to a fixed point after one round, and the shortest-way
// search must settle it with Prev chains that end at the origin.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "walk/path_finder.h"
#include "walk/walk_graph.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

void CheckShape(const adv::WalkGraph& g) {
  Check(g.Count() >= 0 && g.Count() <= adv::WalkGraph::kMaxSlots);
  for (int i = 0; i < g.Count(); ++i) {
    const adv::Vertex* v = g.At(i);
    if (!v) continue;
    Check(v->Index() == i);
    Check(std::isfinite(v->Z));
    for (const adv::Edge& e : v->Edges()) {
      Check(e.From == i && e.To != i);
      Check(e.Weight >= 0.0f);
      const adv::Vertex* w = g.At(e.To);
      Check(w != nullptr);
      bool back = false;
      for (const adv::Edge& r : w->Edges()) back |= r.To == i && r.Weight == e.Weight;
      Check(back);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Damaged files write a message line each; keep them off the fuzzer's output.
  if (!std::freopen("/dev/null", "w", stdout)) return 0;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* text = reinterpret_cast<const char*>(data);
  // The z size comes from the first byte, so depths take part in the weights.
  const float zSize = size > 0 ? static_cast<float>(data[0]) * 4.0f : 0.0f;
  adv::WalkGraph g;
  g.LoadGraphFromMemory(text, size, "fuzz", zSize);
  CheckShape(g);

  // Save and load: after one round the text no longer changes.
  const std::string first = g.GraphText();
  adv::WalkGraph again;
  again.LoadGraphFromMemory(first.data(), first.size(), "again", zSize);
  CheckShape(again);
  const std::string second = again.GraphText();
  adv::WalkGraph third;
  third.LoadGraphFromMemory(second.data(), second.size(), "third", zSize);
  Check(third.GraphText() == second);

  // Searches from a few origins; big tables are loaded above but not searched, to keep each
  // input fast.
  if (g.Count() > 20000) return 0;
  adv::PathFinder finder;
  const int n = g.Count();
  for (int k = 0; k < 4 && n > 0; ++k) {
    const int origin =
        static_cast<int>((size * 7 + static_cast<size_t>(k) * 13) % static_cast<size_t>(n));
    if (k == 2 && g.At(origin)) g.At(origin)->Enabled = false;
    const bool started = finder.ShortestFrom(g, origin);
    for (int v = 0; v < n; ++v) {
      if (!started) {
        Check(g.Dist(v) == -1.0f);
        continue;
      }
      if (g.Dist(v) < 0.0f) continue;
      int steps = 0;
      int w = v;
      while (w != origin) {
        const int p = g.Prev(w);
        Check(p >= 0 && g.At(p) && g.Dist(p) <= g.Dist(w));
        w = p;
        Check(++steps <= n);
      }
    }
    const int start = g.Nearest(static_cast<int>(size), 0);
    if (finder.FindWay(g, start, origin))
      Check(finder.Way().front() == start && finder.Way().back() == origin);
    if (k == 1 && g.At(start)) g.Remove(start);
    if (k == 3) g.Add(1, 2);
  }
  return 0;
}
