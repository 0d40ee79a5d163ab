// Peak heap while reading a large array of shells (about 39 MB of text), from
// text and through a value tree, the way world states and design files hold
// them. Every allocation of the program is counted, so this measurement has a
// program of its own and the speed benchmarks stay uncounted.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "bench/heap_count.hpp"
#include "sim/core/json.hpp"
#include "sim/shell/shell.hpp"

namespace {

const std::string& shells_text() {
  static const std::string text = [] {
    const std::vector<sim::Shell> presets = sim::Shell::presets();
    std::vector<sim::Shell> shells;
    std::size_t bytes = 0;
    for (std::size_t i = 0; bytes < 39'000'000; ++i) {
      shells.push_back(presets[i % presets.size()]);
      bytes += sim::json::to_string(shells.back()).size() + 1;
    }
    return sim::json::to_string(shells);
  }();
  return text;
}

// Heap in use beyond what was live before the read: the figure is the
// reader's own cost on top of the text (and of the tree, where one is given).
template <class F>
void measure(benchmark::State& state, F&& read) {
  double extra = 0;
  for (auto _ : state) extra = static_cast<double>(heap_count::peak_of(read));
  state.counters["peak_MB"] = extra / 1e6;
  state.counters["text_MB"] = static_cast<double>(shells_text().size()) / 1e6;
}

void BM_ShellsFromText(benchmark::State& state) {
  shells_text();
  measure(state, [] {
    auto r = sim::json::from_str<std::vector<sim::Shell>>(shells_text());
    if (!r) std::abort();
  });
}
BENCHMARK(BM_ShellsFromText)->Iterations(1)->Unit(benchmark::kMillisecond);

// Text to a tree, then the tree to records: both steps' peak.
void BM_ShellsThroughTree(benchmark::State& state) {
  shells_text();
  measure(state, [] {
    auto tree = sim::json::from_str<sim::json::Value>(shells_text());
    if (!tree) std::abort();
    auto r = sim::json::from_value<std::vector<sim::Shell>>(*tree);
    if (!r) std::abort();
  });
}
BENCHMARK(BM_ShellsThroughTree)->Iterations(1)->Unit(benchmark::kMillisecond);

// Records from a tree already in memory: the reader's peak beyond the tree.
void BM_ShellsFromTree(benchmark::State& state) {
  const auto tree = sim::json::from_str<sim::json::Value>(shells_text());
  if (!tree) std::abort();
  measure(state, [&] {
    auto r = sim::json::from_value<std::vector<sim::Shell>>(*tree);
    if (!r) std::abort();
  });
}
BENCHMARK(BM_ShellsFromTree)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
