// Arrangement build, point location and ray casting on hull-like drawings:
// overlapping rings cut into chords (the arcs of a hull) crossed by a few long
// straight lines, the way a design's shape reaches Arrangement::build.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "sim/core/rng.hpp"
#include "sim/geom/arrangement.hpp"

namespace {

using sim::Arrangement;
using sim::Vec2;
using Segments = std::vector<std::pair<Vec2, Vec2>>;

using sim::SplitMix64;

constexpr int kChords = 16;  // chords per ring

// About count segments: one in twenty a long line, the rest rings of
// kChords chords on a 1 m grid, radius 0.6 m so neighbouring rings cross.
Segments drawing(int count) {
  SplitMix64 rng{0xa11a};
  // Both divisions round down. For 500 segments this gives 25 lines and 475 / 16 = 29 rings on 6
  // columns, which is 464 chords and 25 lines, or 489 segments; the loop at the end adds the other
  // 11.
  const int lines = count / 20;
  const int rings = (count - lines) / kChords;
  // The lower bound of 1 matters for counts too small for a ring: extent below would otherwise be
  // 0 and the filler segments would all start at one point.
  const int columns = std::max(1, static_cast<int>(std::ceil(std::sqrt(static_cast<double>(rings)))));
  Segments s;
  s.reserve(static_cast<std::size_t>(count));
  for (int r = 0; r < rings; ++r) {
    // The row is an integer division on purpose: with 6 columns, ring 7 sits at column 1, row 1.
    // The jitter leaves neighbouring centres roughly 0.9 to 1.1 m apart, against two radii that
    // add up to at least 1.1 m.
    const Vec2 centre{(r % columns) + 0.1 * rng.unit(), (r / columns) + 0.1 * rng.unit()};
    const double radius = 0.55 + 0.1 * rng.unit();
    for (int k = 0; k < kChords; ++k) {
      const double a0 = 2.0 * std::numbers::pi * k / kChords;
      // This is the same expression as the next chord's a0, so the chords of a ring share their
      // end points exactly. The last one ends at a full turn instead of 0 and meets the first only
      // to within rounding.
      const double a1 = 2.0 * std::numbers::pi * (k + 1) / kChords;
      s.push_back({centre + Vec2::from_angle(a0) * radius, centre + Vec2::from_angle(a1) * radius});
    }
  }
  const double extent = columns;
  for (int i = 0; i < lines; ++i) {
    // Both ends lie outside the grid of rings, at -1 and extent + 1, so a line runs right across
    // the drawing.
    const Vec2 a{-1.0 + rng.unit() * (extent + 1.0), -1.0};
    const Vec2 b{-1.0 + rng.unit() * (extent + 1.0), extent + 1.0};
    // Swapping x and y turns about half of the upright lines into level ones.
    s.push_back(rng.next() % 2 ? std::pair{a, b} : std::pair{Vec2{a.y, a.x}, Vec2{b.y, b.x}});
  }
  while (static_cast<int>(s.size()) < count) {
    const Vec2 a{rng.unit() * extent, rng.unit() * extent};
    s.push_back({a, a + Vec2{0.3, 0.2}});
  }
  return s;
}

// Points spread over the arrangement's bounds.
std::vector<Vec2> probes(const Arrangement& arr, int count) {
  SplitMix64 rng{0xb0b};
  // The bounds are dereferenced unchecked, so the arrangement must have some.
  const auto [lo, hi] = *arr.bounds;
  std::vector<Vec2> out;
  for (int i = 0; i < count; ++i) {
    out.push_back({lo.x + (hi.x - lo.x) * rng.unit(), lo.y + (hi.y - lo.y) * rng.unit()});
  }
  return out;
}

void BM_Build(benchmark::State& state) {
  const Segments s = drawing(static_cast<int>(state.range(0)));
  std::size_t faces = 0;
  for (auto _ : state) {
    const Arrangement arr = Arrangement::build(s);
    faces = arr.faces.size();
    benchmark::DoNotOptimize(faces);
  }
  // Built once more outside the timing, because the arrangements in the loop are gone and the edge
  // count is still needed.
  const Arrangement arr = Arrangement::build(s);
  state.counters["edges"] = static_cast<double>(arr.edges.size());
  state.counters["faces"] = static_cast<double>(faces);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Build)->Arg(100)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_Locate(benchmark::State& state) {
  const Arrangement arr = Arrangement::build(drawing(static_cast<int>(state.range(0))));
  const std::vector<Vec2> points = probes(arr, 1024);
  std::size_t i = 0;
  for (auto _ : state) {
    // The mask wraps the index after 1023 and works only because the number of points, 1024, is a
    // power of two.
    benchmark::DoNotOptimize(arr.locate(points[i++ & 1023]));
  }
  state.counters["faces"] = static_cast<double>(arr.faces.size());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Locate)->Arg(100)->Arg(500)->Arg(2000);

void BM_Raycast(benchmark::State& state) {
  const Arrangement arr = Arrangement::build(drawing(static_cast<int>(state.range(0))));
  const std::vector<Vec2> origins = probes(arr, 1024);
  std::vector<Vec2> directions;
  // A step of 0.37 rad does not divide a full turn evenly, so the directions keep falling between
  // earlier ones instead of repeating a few.
  for (int k = 0; k < 1024; ++k) directions.push_back(Vec2::from_angle(0.37 * k));
  std::size_t i = 0;
  for (auto _ : state) {
    const std::size_t k = i++ & 1023;
    benchmark::DoNotOptimize(arr.raycast(origins[k], directions[k], 1e-6));
  }
  state.counters["edges"] = static_cast<double>(arr.edges.size());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Raycast)->Arg(100)->Arg(500)->Arg(2000);

}  // namespace
