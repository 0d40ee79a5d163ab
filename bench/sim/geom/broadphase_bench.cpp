// The obstacle index: a battle of about 200 obstacles (blocks, plates,
// concave buildings and ponds) over a 1 km square, queried with 100,000
// random lines of sight and fire, as units ask many times on every step.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "sim/core/rng.hpp"
#include "sim/obstacles/obstacle_index.hpp"

namespace {

using sim::Obstacle;
using sim::Vec2;

struct SplitMix64 : sim::SplitMix64 {
  // Uniform in [lo, hi).
  double uniform(double lo, double hi) { return lo + (hi - lo) * unit(); }
};

constexpr double half_size = 500.0;
constexpr std::size_t line_count = 100000;

std::vector<Obstacle> battle() {
  SplitMix64 rng{0x0b57};
  std::vector<Obstacle> out;
  for (int i = 0; i < 200; ++i) {
    const Vec2 at{rng.uniform(-480, 480), rng.uniform(-480, 480)};
    switch (i % 4) {
      case 0:  // a concrete block
        out.push_back(Obstacle::block(at, rng.uniform(2, 12), rng.uniform(2, 12), rng.uniform(-3.14, 3.14), 3));
        break;
      case 1:  // a thin steel plate
        out.push_back(Obstacle::block(at, 0.5, rng.uniform(4, 20), rng.uniform(-3.14, 3.14), 4));
        break;
      case 2: {  // an L-shaped building
        const double s = rng.uniform(6, 20);
        const std::vector<Vec2> ell{at,
                                    {at.x + s, at.y},
                                    {at.x + s, at.y + s / 3},
                                    {at.x + s / 3, at.y + s / 3},
                                    {at.x + s / 3, at.y + s},
                                    {at.x, at.y + s}};
        out.push_back(Obstacle::polygon(ell, 3));
        break;
      }
      default: {  // a pond
        const double s = rng.uniform(10, 40);
        const std::vector<Vec2> pond{at, {at.x + s, at.y}, {at.x + s, at.y + s / 2}, {at.x, at.y + s / 2}};
        out.push_back(Obstacle::water_(pond));
        break;
      }
    }
  }
  return out;
}

struct Line {
  Vec2 a, b;
};

// Lines from random points to points up to 200 m off in x and in y (at most
// about 280 m long), as between units.
std::vector<Line> lines() {
  SplitMix64 rng{0x5196};
  std::vector<Line> out;
  out.reserve(line_count);
  for (std::size_t i = 0; i < line_count; ++i) {
    const Vec2 a{rng.uniform(-half_size, half_size), rng.uniform(-half_size, half_size)};
    const Vec2 b{a.x + rng.uniform(-200, 200), a.y + rng.uniform(-200, 200)};
    out.push_back({a, b});
  }
  return out;
}

const std::vector<Obstacle> obstacles = battle();
const std::vector<Line> sight_lines = lines();

void BM_IndexBuild(benchmark::State& state) {
  for (auto _ : state) {
    auto index = sim::ObstacleIndex::build(obstacles, half_size);
    benchmark::DoNotOptimize(index);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(obstacles.size()));
}

void BM_ObstacleKey(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(sim::broadphase::obstacle_key(obstacles, half_size));
  state.SetItemsProcessed(state.iterations());
}

// One pass over the 100,000 lines per iteration; items are lines.
void BM_PieceGridSegments(benchmark::State& state) {
  const auto index = sim::ObstacleIndex::build(obstacles, half_size);
  std::size_t candidates = 0;
  for (auto _ : state) {
    for (const Line& l : sight_lines) candidates += index.piece_grid->query_segment(l.a, l.b, 0.0).size();
  }
  benchmark::DoNotOptimize(candidates);
  state.counters["candidates/line"] =
      static_cast<double>(candidates) / static_cast<double>(state.iterations() * line_count);
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(line_count));
}

void BM_OutlineGridSegmentsGrown(benchmark::State& state) {
  const auto index = sim::ObstacleIndex::build(obstacles, half_size);
  std::size_t candidates = 0;
  for (auto _ : state) {
    for (const Line& l : sight_lines) candidates += index.outline_grid->query_segment(l.a, l.b, 2.0).size();
  }
  benchmark::DoNotOptimize(candidates);
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(line_count));
}

// A vehicle-sized box around each line's start, as the collision step asks.
void BM_OutlineGridBoxes(benchmark::State& state) {
  const auto index = sim::ObstacleIndex::build(obstacles, half_size);
  std::size_t candidates = 0;
  for (auto _ : state) {
    for (const Line& l : sight_lines)
      candidates += index.outline_grid->query_box({l.a.x - 4, l.a.y - 4}, {l.a.x + 4, l.a.y + 4}).size();
  }
  benchmark::DoNotOptimize(candidates);
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(line_count));
}

void BM_SightBlocked(benchmark::State& state) {
  const auto index = sim::ObstacleIndex::build(obstacles, half_size);
  std::size_t blocked = 0;
  for (auto _ : state) {
    for (const Line& l : sight_lines) blocked += sim::broadphase::sight_blocked(obstacles, half_size, index, l.a, l.b);
  }
  benchmark::DoNotOptimize(blocked);
  state.counters["blocked"] = static_cast<double>(blocked) / static_cast<double>(state.iterations() * line_count);
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(line_count));
}

// The same lines for a caller that already knows its index is current (the
// world step after its rebuild): no obstacle key to recompute per call.
void BM_BlocksSightCurrentIndex(benchmark::State& state) {
  const auto index = sim::ObstacleIndex::build(obstacles, half_size);
  std::size_t blocked = 0;
  for (auto _ : state) {
    for (const Line& l : sight_lines) blocked += sim::broadphase::blocks_sight(index, l.a, l.b);
  }
  benchmark::DoNotOptimize(blocked);
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(line_count));
}

// What a call costs while the world's index is stale: a temporary index each time.
void BM_SightBlockedStale(benchmark::State& state) {
  const sim::ObstacleIndex stale;
  std::size_t i = 0;
  for (auto _ : state) {
    const Line& l = sight_lines[i++ % line_count];
    benchmark::DoNotOptimize(sim::broadphase::sight_blocked(obstacles, half_size, stale, l.a, l.b));
  }
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_IndexBuild);
BENCHMARK(BM_ObstacleKey);
BENCHMARK(BM_PieceGridSegments)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OutlineGridSegmentsGrown)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OutlineGridBoxes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SightBlocked)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BlocksSightCurrentIndex)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SightBlockedStale);

}  // namespace
