// The stored form of a 16-unit battle (the world benchmark's, after two
// seconds): its checksums, a copy of the world, writing it as text and
// reading it back.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "bench/sim/world/battles.hpp"
#include "sim/state/checksums.hpp"
#include "sim/state/world_state.hpp"

namespace {

using namespace sim;

// Runs the stored-form operations on one shared world, which the first call builds in a static
// initialiser and later calls return by const reference. Each benchmark fetches it ahead of its
// timing loop, so building and stepping the battle stay out of the measured time.
const World& battle() {
  static const World w = [] {
    // The per-unit counters below repeat this count as 16.0, so the two must change together.
    World b = bench::battle(16);
    for (int i = 0; i < 120; ++i) b.step();
    return b;
  }();
  return w;
}

void BM_WorldChecksums(benchmark::State& state) {
  const World& w = battle();
  for (auto _ : state) benchmark::DoNotOptimize(state::world_checksums(w).world);
}
BENCHMARK(BM_WorldChecksums)->Unit(benchmark::kMicrosecond);

void BM_WorldCopy(benchmark::State& state) {
  const World& w = battle();
  for (auto _ : state) {
    // The copy is destroyed at the end of each pass, so the time includes freeing it.
    World copy = w;
    benchmark::DoNotOptimize(copy.units.data());
  }
}
BENCHMARK(BM_WorldCopy)->Unit(benchmark::kMicrosecond);

void BM_WorldToText(benchmark::State& state) {
  const World& w = battle();
  std::size_t bytes = 0;
  for (auto _ : state) {
    const auto text = state::to_text(w);
    if (!text) std::abort();
    bytes = text->size();
    benchmark::DoNotOptimize(text->data());
  }
  // The world never changes, so the last pass's length times the passes gives the total written.
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes * state.iterations()));
  state.counters["kB_per_unit"] = static_cast<double>(bytes) / 16.0 / 1e3;
  // Rate divides by elapsed time and invert turns that over, leaving seconds per unit: 1000 passes
  // in 0.8 s are 16000 units, or 20000 a second, giving 0.00005 s, which is 50 us.
  state.counters["us_per_unit"] = benchmark::Counter(16.0 * static_cast<double>(state.iterations()),
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_WorldToText)->Unit(benchmark::kMicrosecond);

void BM_WorldFromText(benchmark::State& state) {
  const std::string text = *state::to_text(battle());
  for (auto _ : state) {
    auto w = state::world_from_text(text);
    if (!w) std::abort();
    benchmark::DoNotOptimize(w->units.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(text.size() * state.iterations()));
  state.counters["us_per_unit"] = benchmark::Counter(16.0 * static_cast<double>(state.iterations()),
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_WorldFromText)->Unit(benchmark::kMicrosecond);

// Through a value tree, as the replica reads: text to tree, tree to world.
void BM_WorldFromValue(benchmark::State& state) {
  // Built once before the loop, so only the step from tree to world is timed.
  const json::Value tree = *state::to_value(battle());
  for (auto _ : state) {
    auto w = state::world_from_value(tree);
    if (!w) std::abort();
    benchmark::DoNotOptimize(w->units.data());
  }
}
BENCHMARK(BM_WorldFromValue)->Unit(benchmark::kMicrosecond);

}  // namespace
