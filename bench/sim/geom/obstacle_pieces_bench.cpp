// Obstacle::polygon (the outline cleaned, cut into triangles and convex
// pieces, its paint point found) for long outlines of three shapes at two
// sizes, eight times the corners apart: a builder that grows with the
// square of the corners takes 64 times as long for the large one, one that
// grows with their cube up to 512.
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "sim/geom/obstacle.hpp"

namespace {

using sim::Vec2;
using Points = std::vector<Vec2>;

Points star(std::size_t n) {
  Points out;
  const double turn = 2.0 * std::numbers::pi / static_cast<double>(n);
  for (std::size_t i = 0; i < n; ++i) {
    const double r = i % 2 == 0 ? 40.0 : 20.0;
    out.push_back({r * std::cos(turn * static_cast<double>(i)), r * std::sin(turn * static_cast<double>(i))});
  }
  return out;
}

// Teeth standing on a bar: a long run of corners in one line under them.
Points comb(std::size_t teeth) {
  const double w = static_cast<double>(teeth);
  Points out{{-w * 0.5, -10.0}, {w * 0.5, -10.0}, {w * 0.5, 0.0}};
  for (std::size_t t = teeth; t-- > 0;) {
    const double x = -w * 0.5 + static_cast<double>(t) + 0.25;
    out.insert(out.end(), {{x + 0.5, 0.0}, {x + 0.5, 30.0}, {x, 30.0}, {x, 0.0}});
  }
  out.push_back({-w * 0.5, 0.0});
  return out;
}

Points zigzag(std::size_t n) {
  Points out;
  for (std::size_t i = 0; i < n / 2; ++i) out.push_back({0.5 * static_cast<double>(i), i % 2 == 0 ? 0.0 : 10.0});
  for (std::size_t i = n / 2; i-- > 0;) out.push_back({0.5 * static_cast<double>(i), (i % 2 == 0 ? 0.0 : 10.0) + 3.0});
  return out;
}

void build(benchmark::State& state, const Points& outline) {
  for (auto _ : state) {
    sim::Obstacle o = sim::Obstacle::polygon(outline, sim::MaterialId{4});
    benchmark::DoNotOptimize(o);
  }
  state.counters["corners"] = static_cast<double>(outline.size());
}

void BM_ObstaclePolygonZigzag(benchmark::State& state) { build(state, zigzag(static_cast<std::size_t>(state.range(0)))); }
void BM_ObstaclePolygonComb(benchmark::State& state) { build(state, comb(static_cast<std::size_t>(state.range(0)))); }
void BM_ObstaclePolygonStar(benchmark::State& state) { build(state, star(static_cast<std::size_t>(state.range(0)))); }

BENCHMARK(BM_ObstaclePolygonZigzag)->Arg(64)->Arg(512)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ObstaclePolygonComb)->Arg(15)->Arg(127)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ObstaclePolygonStar)->Arg(64)->Arg(512)->Unit(benchmark::kMicrosecond);

}  // namespace
