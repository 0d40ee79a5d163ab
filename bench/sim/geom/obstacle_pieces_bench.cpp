// Obstacle::polygon (the outline cleaned, cut into triangles and convex
// pieces, its paint point found) for long outlines of three shapes at two
// sizes, eight times the corners apart: a builder that grows with the
// square of the corners takes 64 times as long for the large one, one that
// grows with their cube up to 512.
#include <benchmark/benchmark.h>

#include <vector>

#include "sim/obstacles/obstacle.hpp"
#include "tests/sim/obstacles/long_outlines.hpp"

namespace {

using sim::Vec2;
using Points = std::vector<Vec2>;

void build(benchmark::State& state, const Points& outline) {
  for (auto _ : state) {
    sim::Obstacle o = sim::Obstacle::polygon(outline, sim::MaterialId{4});
    benchmark::DoNotOptimize(o);
  }
  state.counters["corners"] = static_cast<double>(outline.size());
}

void BM_ObstaclePolygonZigzag(benchmark::State& state) { build(state, sim::test::zigzag(static_cast<std::size_t>(state.range(0)))); }
void BM_ObstaclePolygonComb(benchmark::State& state) { build(state, sim::test::comb(static_cast<int>(state.range(0)))); }
void BM_ObstaclePolygonStar(benchmark::State& state) { build(state, sim::test::star(static_cast<std::size_t>(state.range(0)), 20.0, 40.0)); }

BENCHMARK(BM_ObstaclePolygonZigzag)->Arg(64)->Arg(512)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ObstaclePolygonComb)->Arg(15)->Arg(127)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ObstaclePolygonStar)->Arg(64)->Arg(512)->Unit(benchmark::kMicrosecond);

}  // namespace
