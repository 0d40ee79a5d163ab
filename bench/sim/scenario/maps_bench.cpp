// Battle maps: reading a stored map text (parse, check, build every
// obstacle) and the worst map the reader admits, the list of all eight maps
// once built (two coded maps built and six stored ones copied), and sight
// tests over Crossroads' obstacles, the indexed test against the plain walk
// over every obstacle at every sample.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "sim/core/rng.hpp"
#include "sim/maps/builtin.hpp"
#include "sim/maps/map.hpp"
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

// The most corners the reader admits, 32 outlines of 512 corners, in
// shapes that make the convex pieces work: a star of 256 spikes, a comb of
// 127 teeth, a zigzag band and a star of random radii.
std::vector<Vec2> worst_outline(int shape, Vec2 at, SplitMix64& rng) {
  std::vector<Vec2> out;
  const std::size_t n = maps::max_outline_corners;
  const double turn = 2.0 * std::numbers::pi / static_cast<double>(n);
  switch (shape) {
    case 0:
      for (std::size_t i = 0; i < n; ++i) {
        const double r = i % 2 == 0 ? 40.0 : 20.0, a = turn * static_cast<double>(i);
        out.push_back(at + Vec2{r * std::cos(a), r * std::sin(a)});
      }
      break;
    case 1:
      out.push_back(at + Vec2{-64.0, -10.0});
      out.push_back(at + Vec2{64.0, -10.0});
      out.push_back(at + Vec2{64.0, 0.0});
      for (int t = 126; t >= 0; --t) {
        const double x = -64.0 + 1.0 * t + 0.25;
        out.push_back(at + Vec2{x + 0.5, 0.0});
        out.push_back(at + Vec2{x + 0.5, 30.0});
        out.push_back(at + Vec2{x, 30.0});
        out.push_back(at + Vec2{x, 0.0});
      }
      out.push_back(at + Vec2{-64.0, 0.0});
      break;
    case 2:
      for (std::size_t i = 0; i < n / 2; ++i)
        out.push_back(at + Vec2{-64.0 + 0.5 * static_cast<double>(i), i % 2 == 0 ? 0.0 : 10.0});
      for (std::size_t i = n / 2; i-- > 0;)
        out.push_back(at + Vec2{-64.0 + 0.5 * static_cast<double>(i), (i % 2 == 0 ? 0.0 : 10.0) + 3.0});
      break;
    default:
      for (std::size_t i = 0; i < n; ++i) {
        const double r = 10.0 + 30.0 * rng.unit(), a = turn * static_cast<double>(i);
        out.push_back(at + Vec2{r * std::cos(a), r * std::sin(a)});
      }
  }
  return out;
}

std::string worst_map_text(int shape) {
  SplitMix64 rng{11};
  std::string obstacles;
  for (int k = 0; k < 32; ++k) {
    const Vec2 at{-1500.0 + 400.0 * (k % 8), -1200.0 + 400.0 * (k / 8)};
    std::string outline;
    for (const Vec2 p : worst_outline(shape, at, rng))
      outline += fmt::format("{}[{},{}]", outline.empty() ? "" : ",", p.x, p.y);
    obstacles += fmt::format("{}{{\"material\":\"concrete\",\"outline\":[{}]}}", k ? "," : "", outline);
  }
  return fmt::format(
      "{{\"format\":\"tavrosel-map\",\"version\":2,\"name\":\"worst\",\"description\":\"\",\"half_size\":2000,"
      "\"obstacles\":[{}],\"team_spawns\":[[{{\"x\":0,\"y\":1900,\"facing\":0}}],[{{\"x\":0,\"y\":-1900,"
      "\"facing\":0}}]],\"ffa_spawns\":[{{\"x\":1900,\"y\":0,\"facing\":0}}]}}",
      obstacles);
}

void BM_ReadWorstMap(benchmark::State& state) {
  const std::string text = worst_map_text(static_cast<int>(state.range(0)));
  if (!Map::from_json(text)) std::abort();
  for (auto _ : state) benchmark::DoNotOptimize(Map::from_json(text));
  static constexpr const char* names[] = {"star", "comb", "zigzag", "random star"};
  state.SetLabel(names[state.range(0)]);
}
BENCHMARK(BM_ReadWorstMap)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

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
