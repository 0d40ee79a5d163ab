// Peak heap while reading the 16-unit world state of the state benchmark,
// from text and through a value tree. Every allocation of the program is counted, so the measurement
// has a program of its own.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "bench/heap_count.hpp"
#include "bench/sim/world/battles.hpp"
#include "sim/compiler/compiler.hpp"
#include "sim/state/world_state.hpp"

namespace {

using namespace sim;

// The speed benchmark's world: 16 units after two seconds of battle.
const std::string& world_text() {
  static const std::string text = [] {
    World w = bench::battle(16);
    for (int i = 0; i < 120; ++i) w.step();
    return *state::to_text(w);
  }();
  return text;
}

template <class F>
void measure(benchmark::State& state, F&& read) {
  (void)compiler::empty_vehicle();  // the process-wide default vehicle is built once, outside the count
  double extra = 0;
  for (auto _ : state) extra = static_cast<double>(heap_count::peak_of(read));
  state.counters["peak_kB"] = extra / 1e3;
  state.counters["text_kB"] = static_cast<double>(world_text().size()) / 1e3;
}

void BM_WorldStateFromText(benchmark::State& state) {
  world_text();
  measure(state, [] {
    if (!state::world_from_text(world_text())) std::abort();
  });
}
BENCHMARK(BM_WorldStateFromText)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_WorldStateThroughTree(benchmark::State& state) {
  world_text();
  measure(state, [] {
    auto tree = json::from_str<json::Value>(world_text());
    if (!tree || !state::world_from_value(*tree)) std::abort();
  });
}
BENCHMARK(BM_WorldStateThroughTree)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
