// contact::convex_contact for one footprint against one polygon: the world
// step runs it for every near pair of footprints and obstacle pieces.
#include <benchmark/benchmark.h>

#include <vector>
#include <numbers>

#include "sim/geom/contact.hpp"

namespace {

using sim::Vec2;

// An octagonal obstacle piece about 4 m across, top edge at y = 2.
const std::vector<Vec2> octagon{{-1, -2}, {1, -2}, {2, -1}, {2, 1}, {1, 2}, {-1, 2}, {-2, 1}, {-2, -1}};
// Another unit's footprint, 5 m by 3 m, its front edge at y = 2.
const std::vector<Vec2> footprint{{-2.5, -1}, {2.5, -1}, {2.5, 2}, {-2.5, 2}};

// A 4 m by 2 m footprint sunk 0.2 m flat into the octagon's top: two points.
const sim::geom::Box sunk{{{-2, 1.8}, {2, 1.8}, {2, 3.8}, {-2, 3.8}}};
// The same footprint turned 45 degrees, one corner 0.2 m into the top: one point.
const sim::geom::Box corner{{{0, 1.8}, {std::numbers::sqrt2, 3.2142135623730952},
                             {(std::numbers::sqrt2 / 2.0), 3.9213203435596424}, {-(std::numbers::sqrt2 / 2.0), 2.5071067811865476}}};
// Near but apart: the first axis already shows the gap.
const sim::geom::Box apart{{{-2, 2.5}, {2, 2.5}, {2, 4.5}, {-2, 4.5}}};

void run(benchmark::State& state, const sim::geom::Box& box, const std::vector<Vec2>& polygon) {
  for (auto _ : state) {
    auto contact = sim::contact::convex_contact(box, polygon);
    benchmark::DoNotOptimize(contact);
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_SunkIntoObstacle(benchmark::State& state) { run(state, sunk, octagon); }
void BM_CornerIntoObstacle(benchmark::State& state) { run(state, corner, octagon); }
void BM_FootprintPair(benchmark::State& state) { run(state, sunk, footprint); }
void BM_ApartFromObstacle(benchmark::State& state) { run(state, apart, octagon); }

BENCHMARK(BM_SunkIntoObstacle);
BENCHMARK(BM_CornerIntoObstacle);
BENCHMARK(BM_FootprintPair);
BENCHMARK(BM_ApartFromObstacle);

}  // namespace
