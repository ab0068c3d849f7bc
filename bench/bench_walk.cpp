// The shortest-way search over a 50,000-vertex grid graph (250 x 200 points, 8 neighbours,
// cells 10 x 10, as the grid builder makes it) against Boost Graph Library's
// dijkstra_shortest_paths on the same graph, in the same run. Each search settles the whole
// graph from one origin, as the path object's search does. Figures are process CPU time for a
// batch of searches from the same origins on both sides, the two sides interleaved, best of
// several rounds. Bars: <= 1.2x Boost first, heading for <= 0.8x. Then the grid builder over a
// 2048 x 2048 mask picture, against one pass over the mask's pixels.
//
// Two Boost graphs are measured: adjacency_list<vecS, vecS, directedS> (how Boost's own
// examples and most users hold a graph: the reference of the bar) and
// compressed_sparse_row_graph (Boost's packed form, for comparison).
#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/compressed_sparse_row_graph.hpp>
#include <boost/graph/dijkstra_shortest_paths.hpp>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "bench_support.h"
#include "platform/video.h"
#include "scene/animation.h"
#include "scene/image.h"
#include "walk/path_finder.h"
#include "walk/walk_graph.h"
#include "walk/walk_mask.h"

namespace {

constexpr int kColumns = 250;
constexpr int kRows = 200;
constexpr int kCell = 10;
constexpr int kSearches = 20;  // per batch
constexpr int kRounds = 9;

using bench::CpuMs;

using AdjacencyGraph =
    boost::adjacency_list<boost::vecS, boost::vecS, boost::directedS, boost::no_property,
                          boost::property<boost::edge_weight_t, float>>;
struct ArcWeight {
  float Weight;
};
using PackedGraph =
    boost::compressed_sparse_row_graph<boost::directedS, boost::no_property, ArcWeight>;

volatile float Sink = 0;

// The worst mask animation the builder takes: as many actions as stay under the check limit,
// each a clear 640 x 480 frame (so no grid point is ever settled early), over 1 x 1 cells,
// against one pass over every action's pixels. Run after MaskBench, which opens the display.
int AnimationMaskBench() {
  constexpr int kW = 640, kH = 480;
  const int actions =
      static_cast<int>(adv::WalkMask::kMaxGridChecks / ((int64_t{kW} + 1) * (kH + 1)));
  adv::SurfaceView clear;
  adv::CreateSurface(&clear, kW, kH, 1);
  if (!clear.Surface) return 1;
  SDL_FillRect(clear.Surface, nullptr, 0);
  auto animation = std::make_unique<adv::Animation>();
  for (int k = 0; k < actions; ++k)
    animation->AddAction(("a" + std::to_string(k)).c_str())->AddFrame(&clear, 0, "f", 0, 0);
  adv::WalkMask mask;
  if (!mask.Take(std::move(animation))) return 1;
  adv::WalkGraph grid;
  auto build = [&] {
    mask.PrepareGrid(1, 1);
    grid.BuildGrid(mask.Width(), mask.Height(), 1, 1,
                   [&](int x, int y) { return mask.PathIdAt(x, y); });
    Sink = Sink + static_cast<float>(grid.Count());
  };
  auto pass = [&] {
    SDL_Surface* s = clear.Surface;
    long opaque = 0;
    for (int k = 0; k < actions; ++k) {
      SDL_LockSurface(s);
      for (int y = 0; y < s->h; ++y) {
        const auto* row =
            reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < s->w; ++x) opaque += (row[x] & s->format->Amask) != 0;
      }
      SDL_UnlockSurface(s);
    }
    Sink = Sink + static_cast<float>(opaque);
  };
  double bestBuild = 1e300, bestPass = 1e300;
  for (int round = 0; round < 3; ++round) {
    double t0 = CpuMs();
    build();
    double t1 = CpuMs();
    pass();
    double t2 = CpuMs();
    bestBuild = std::min(bestBuild, t1 - t0);
    bestPass = std::min(bestPass, t2 - t1);
  }
  std::printf(
      "\nMask animation of %d clear %d x %d actions in 1 x 1 cells (the most under the "
      "limit of %lld checks)\n\n",
      actions, kW, kH, static_cast<long long>(adv::WalkMask::kMaxGridChecks));
  std::printf("| %-44s | %9s | %6s |\n", "What", "ms", "ratio");
  std::printf("|---|---:|---:|\n");
  std::printf("| %-44s | %9.3f | %6s |\n", "one pass over every action's pixels (reference)",
              bestPass, "1.00x");
  std::printf("| %-44s | %9.3f | %5.2fx |\n", "grid builder over the mask animation", bestBuild,
              bestBuild / bestPass);
  adv::FreeSurface(&clear);
  return 0;
}

// Building the graph of a 2048 x 2048 mask picture in 8 x 8 cells (the path object's "build"
// once the picture is loaded), against one pass over the mask's pixels that counts the opaque
// ones through the same locked surface.
int MaskBench() {
  constexpr int kSide = 2048;
  constexpr int kCellSide = 8;
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  adv::InitVideo(800, 600, 32, 0, 0);
  // A walkable disc with a clear hole and a clear band across it.
  adv::SurfaceView pixels;
  adv::CreateSurface(&pixels, kSide, kSide, 1);
  if (!pixels.Surface) return 1;
  SDL_LockSurface(pixels.Surface);
  for (int y = 0; y < kSide; ++y) {
    auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(pixels.Surface->pixels) +
                                          y * pixels.Surface->pitch);
    for (int x = 0; x < kSide; ++x) {
      const int dx = x - kSide / 2, dy = y - kSide / 2;
      const int r2 = dx * dx + dy * dy;
      const bool walkable = r2 < 1000 * 1000 && r2 > 200 * 200 && !(y > 900 && y < 940 && x > 300);
      row[x] = walkable ? 0xFF406020u : 0u;
    }
  }
  SDL_UnlockSurface(pixels.Surface);
  auto picture = std::make_unique<adv::Image>();
  picture->SetSurface(&pixels);
  adv::WalkMask mask;
  if (!mask.Take(std::move(picture))) return 1;

  adv::WalkGraph grid;
  auto build = [&] {
    mask.PrepareGrid(kCellSide, kCellSide);  // as the path object's "build" does
    grid.BuildGrid(mask.Width(), mask.Height(), kCellSide, kCellSide,
                   [&](int x, int y) { return mask.PathIdAt(x, y); });
    Sink = Sink + static_cast<float>(grid.Count());
  };
  auto pass = [&] {
    SDL_Surface* s = pixels.Surface;
    SDL_LockSurface(s);
    const Uint32 amask = s->format->Amask;
    long opaque = 0;
    for (int y = 0; y < s->h; ++y) {
      const auto* row =
          reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
      for (int x = 0; x < s->w; ++x) opaque += (row[x] & amask) != 0;
    }
    SDL_UnlockSurface(s);
    Sink = Sink + static_cast<float>(opaque);
  };
  double bestBuild = 1e300, bestPass = 1e300;
  for (int round = 0; round < kRounds; ++round) {
    double t0 = CpuMs();
    build();
    double t1 = CpuMs();
    pass();
    double t2 = CpuMs();
    bestBuild = std::min(bestBuild, t1 - t0);
    bestPass = std::min(bestPass, t2 - t1);
  }
  size_t edges = 0;
  for (int v = 0; v < grid.Count(); ++v) edges += grid.At(v)->Edges().size();
  std::printf("\nGraph of a %d x %d mask picture in %d x %d cells: %d vertices, %zu edges\n", kSide,
              kSide, kCellSide, kCellSide, grid.Count(), edges);
  std::printf("(process CPU time, best of %d interleaved rounds)\n\n", kRounds);
  std::printf("| %-44s | %9s | %6s |\n", "What", "ms", "ratio");
  std::printf("|---|---:|---:|\n");
  std::printf("| %-44s | %9.3f | %6s |\n", "one pass over the mask's pixels (reference)", bestPass,
              "1.00x");
  std::printf("| %-44s | %9.3f | %5.2fx |\n", "grid builder over the mask", bestBuild,
              bestBuild / bestPass);
  adv::FreeSurface(&pixels);
  return AnimationMaskBench();
}

}  // namespace

int main() {
  // The engine's graph, built by the grid builder over a fully walkable area.
  adv::WalkGraph graph;
  graph.BuildGrid((kColumns - 1) * kCell, (kRows - 1) * kCell, kCell, kCell,
                  [](int, int) { return 0; });
  const int n = graph.Count();
  std::vector<std::pair<int, int>> arcs;
  std::vector<float> weights;
  std::vector<ArcWeight> packedWeights;
  for (int v = 0; v < n; ++v) {
    for (const adv::Edge& e : graph.At(v)->Edges()) {
      arcs.emplace_back(v, e.To);
      weights.push_back(e.Weight);
      packedWeights.push_back(ArcWeight{e.Weight});
    }
  }
  AdjacencyGraph adjacency(arcs.begin(), arcs.end(), weights.begin(), static_cast<size_t>(n));
  PackedGraph packed(boost::edges_are_sorted, arcs.begin(), arcs.end(), packedWeights.begin(),
                     static_cast<size_t>(n));

  std::mt19937 rng(7);
  std::vector<int> origins;
  for (int i = 0; i < kSearches; ++i)
    origins.push_back(static_cast<int>(rng() % static_cast<unsigned>(n)));

  adv::PathFinder finder;
  std::vector<float> dist(static_cast<size_t>(n));
  std::vector<AdjacencyGraph::vertex_descriptor> pred(static_cast<size_t>(n));
  std::vector<float> packedDist(static_cast<size_t>(n));
  std::vector<PackedGraph::vertex_descriptor> packedPred(static_cast<size_t>(n));

  auto engine = [&] {
    for (int o : origins) {
      finder.ShortestFrom(graph, o);
      Sink = Sink + graph.Dist(0);
    }
  };
  auto boostAdjacency = [&] {
    for (int o : origins) {
      boost::dijkstra_shortest_paths(
          adjacency, static_cast<AdjacencyGraph::vertex_descriptor>(o),
          boost::predecessor_map(boost::make_iterator_property_map(
                                     pred.begin(), boost::get(boost::vertex_index, adjacency)))
              .distance_map(boost::make_iterator_property_map(
                  dist.begin(), boost::get(boost::vertex_index, adjacency))));
      Sink = Sink + dist[0];
    }
  };
  auto boostPacked = [&] {
    for (int o : origins) {
      boost::dijkstra_shortest_paths(
          packed, static_cast<PackedGraph::vertex_descriptor>(o),
          boost::predecessor_map(boost::make_iterator_property_map(
                                     packedPred.begin(), boost::get(boost::vertex_index, packed)))
              .distance_map(boost::make_iterator_property_map(
                  packedDist.begin(), boost::get(boost::vertex_index, packed)))
              .weight_map(boost::get(&ArcWeight::Weight, packed)));
      Sink = Sink + packedDist[0];
    }
  };

  // Both sides find the same distances (the settled distances do not depend on the order of
  // equal keys, and the sums are the same float additions).
  int mismatches = 0;
  for (int o : origins) {
    finder.ShortestFrom(graph, o);
    boost::dijkstra_shortest_paths(
        adjacency, static_cast<AdjacencyGraph::vertex_descriptor>(o),
        boost::predecessor_map(boost::make_iterator_property_map(
                                   pred.begin(), boost::get(boost::vertex_index, adjacency)))
            .distance_map(boost::make_iterator_property_map(
                dist.begin(), boost::get(boost::vertex_index, adjacency))));
    for (int v = 0; v < n; ++v) mismatches += graph.Dist(v) != dist[static_cast<size_t>(v)];
  }
  if (mismatches) {
    std::printf("distances differ from Boost's at %d vertices\n", mismatches);
    return 1;
  }

  // The first search after the graph changed also packs its edges again.
  adv::WalkGraph changed;
  auto engineAfterChange = [&] {
    double total = 0;
    for (int o : origins) {
      changed.CopyFrom(graph);
      double t0 = CpuMs();
      finder.ShortestFrom(changed, o);
      total += CpuMs() - t0;
      Sink = Sink + changed.Dist(0);
    }
    return total;
  };

  double bestEngine = 1e300, bestAdjacency = 1e300, bestPacked = 1e300, bestChanged = 1e300;
  for (int round = 0; round < kRounds; ++round) {
    double t0 = CpuMs();
    engine();
    double t1 = CpuMs();
    boostAdjacency();
    double t2 = CpuMs();
    boostPacked();
    double t3 = CpuMs();
    bestEngine = std::min(bestEngine, t1 - t0);
    bestAdjacency = std::min(bestAdjacency, t2 - t1);
    bestPacked = std::min(bestPacked, t3 - t2);
    bestChanged = std::min(bestChanged, engineAfterChange());
  }
  const double perEngine = bestEngine / kSearches;
  const double perAdjacency = bestAdjacency / kSearches;
  const double perPacked = bestPacked / kSearches;
  const double perChanged = bestChanged / kSearches;
  std::printf("Shortest ways from one vertex over a %d x %d grid graph: %d vertices, %zu edges\n",
              kColumns, kRows, n, arcs.size());
  std::printf("(process CPU time per search, best of %d interleaved rounds of %d searches)\n\n",
              kRounds, kSearches);
  std::printf("| %-44s | %9s | %6s | %s |\n", "What", "ms/search", "ratio", "bar");
  std::printf("|---|---:|---:|---|\n");
  std::printf("| %-44s | %9.3f | %6s | %s |\n", "Boost dijkstra, adjacency_list (reference)",
              perAdjacency, "1.00x", "");
  std::printf("| %-44s | %9.3f | %5.2fx | %s |\n", "adv::PathFinder::ShortestFrom", perEngine,
              perEngine / perAdjacency,
              perEngine / perAdjacency <= 0.8   ? "<= 0.8x: met"
              : perEngine / perAdjacency <= 1.2 ? "<= 1.2x: met (0.8x not yet)"
                                                : "OVER BAR (1.2x)");
  std::printf("| %-44s | %9.3f | %5.2fx | %s |\n", "Boost dijkstra, compressed_sparse_row_graph",
              perPacked, perPacked / perAdjacency, "");
  std::printf("| %-44s | %9.3f | %5.2fx | %s |\n", "ShortestFrom, first search after a change",
              perChanged, perChanged / perAdjacency, "");
  std::printf("\nPathFinder / Boost CSR: %.2fx\n", perEngine / perPacked);
  std::printf("One %d-vertex search takes %.3f ms: %.0f of them fit into one %d ms frame.\n", n,
              perEngine, 33.0 / perEngine, 33);
  return MaskBench();
}
