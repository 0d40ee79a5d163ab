// Battle maps: reading a stored map text (parse, check, build every
// obstacle), the list of all eight maps once built (two coded maps built and
// six stored ones copied), and sight tests over Crossroads' obstacles, the
// indexed test against the plain walk over every obstacle at every sample.

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "sim/core/rng.hpp"
#include "sim/maps/builtin.hpp"
#include "sim/maps/stored_maps.hpp"
#include "tests/sim/maps/plain_sight.hpp"

namespace sim {
namespace {

void BM_ReadStoredMap(benchmark::State& state) {
  const maps::StoredMap& stored = maps::stored_map_texts()[static_cast<std::size_t>(state.range(0))];
  for (auto _ : state) benchmark::DoNotOptimize(Map::from_json(stored.text));
  state.SetLabel(std::string(stored.stem));
}
BENCHMARK(BM_ReadStoredMap)->DenseRange(0, 5);

void BM_AllMaps(benchmark::State& state) {
  benchmark::DoNotOptimize(maps::all());  // the stored ones read once, outside the timing
  for (auto _ : state) benchmark::DoNotOptimize(maps::all());
}
BENCHMARK(BM_AllMaps);

std::vector<std::pair<Vec2, Vec2>> lines(const Map& m) {
  SplitMix64 rng{5};
  std::vector<std::pair<Vec2, Vec2>> out;
  const auto draw = [&] { return (rng.unit() * 2.0 - 1.0) * m.half_size; };
  for (int k = 0; k < 256; ++k) out.push_back({{draw(), draw()}, {draw(), draw()}});
  return out;
}


void BM_SightCrossroads(benchmark::State& state) {
  const Map m = maps::crossroads();
  const auto ls = lines(m);
  std::size_t k = 0;
  for (auto _ : state) {
    const auto& [a, b] = ls[k++ % ls.size()];
    benchmark::DoNotOptimize(Map::sight_blocked(m.obstacles, a, b));
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_SightCrossroads);

void BM_SightCrossroadsPlainWalk(benchmark::State& state) {
  const Map m = maps::crossroads();
  const auto ls = lines(m);
  std::size_t k = 0;
  for (auto _ : state) {
    const auto& [a, b] = ls[k++ % ls.size()];
    benchmark::DoNotOptimize(test::plain_walk(m.obstacles, a, b));
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_SightCrossroadsPlainWalk);

}  // namespace
}  // namespace sim
