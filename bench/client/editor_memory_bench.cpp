// The heap the undo history holds: 200 changes of the largest design of the
// samples menu (by its design file, the stock designs included), each step a
// whole design and nothing compiled.
#include <benchmark/benchmark.h>

#include "bench/heap_count.hpp"
#include "client/editor/editor_state.hpp"

namespace {

using namespace client;

// The sample whose design file is the largest.
Sample largest_sample() {
  Sample best = plain_samples[0];
  std::size_t size = 0;
  for (const Sample s : menu_samples())
    if (const std::size_t n = blueprint(s).to_json().size(); n > size) {
      size = n;
      best = s;
    }
  return best;
}

void undo_memory(benchmark::State& state) {
  const Sample sample = largest_sample();
  for (auto _ : state) {
    EditorState e(blueprint(sample));
    const std::size_t before = heap_count::live;
    const std::size_t peak = heap_count::peak_of([&] {
      for (int i = 1; i <= 200; ++i) {
        sim::Blueprint d = e.design;
        d.lines[0].a.x += 0.001;
        e.commit(std::move(d));
      }
    });
    const double held = static_cast<double>(heap_count::live - before);
    state.counters["steps"] = static_cast<double>(e.undo_stack.size());
    state.counters["held_MB"] = held / 1048576.0;
    state.counters["per_step_KB"] = held / 200.0 / 1024.0;
    state.counters["peak_MB"] = static_cast<double>(peak) / 1048576.0;
    state.counters["design_file_KB"] = static_cast<double>(e.design.to_json().size()) / 1024.0;
  }
  state.SetLabel(std::string(label(sample)));
}
BENCHMARK(undo_memory)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
