// The clear path plan of every mount of the designer's plain samples, worked
// out afresh each time (as after every change of the design or the range):
// once for the range the mount turns as it stands, once for a whole turn.
// One benchmark per sample and range, all its mounts in each iteration;
// the counters give the pieces cut and the parts in the way.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <string>
#include <numbers>

#include "client/editor/clear_plan.hpp"
#include "client/editor/editor_state.hpp"
#include "client/editor/samples.hpp"
#include "sim/design/design.hpp"

namespace {

using namespace client;

void plans(benchmark::State& state, Sample sample, bool whole_turn) {
  EditorState e(blueprint(sample));
  std::size_t pieces = 0, blocking = 0;
  for (auto _ : state) {
    pieces = blocking = 0;
    for (std::size_t m = 0; m < e.design.mounts.size(); ++m) {
      e.motion_drag.reset();
      if (whole_turn) e.motion_drag = MotionDrag{m, MotionRange{std::numbers::pi, std::numbers::pi}};
      e.plan_cache = {};
      const auto plan = e.clear_path_plan(m);
      if (!plan) continue;
      pieces += plan->cut.size();
      blocking += plan->blocking.size();
      benchmark::DoNotOptimize(plan);
    }
  }
  state.counters["mounts"] = static_cast<double>(e.design.mounts.size());
  state.counters["cut_pieces"] = static_cast<double>(pieces);
  state.counters["blocking"] = static_cast<double>(blocking);
}

// Registered for the samples that have a mount, named after the sample's
// place in the menu: clear_plan/3/as_it_stands is the casemate tank's.
const bool registered = [] {
  for (std::size_t k = 0; k < plain_samples.size(); ++k) {
    const Sample sample = plain_samples[k];
    if (blueprint(sample).mounts.empty()) continue;
    for (const bool whole : {false, true}) {
      const std::string name = "clear_plan/" + std::to_string(k) + (whole ? "/whole_turn" : "/as_it_stands");
      benchmark::RegisterBenchmark(name.c_str(), [sample, whole](benchmark::State& s) { plans(s, sample, whole); })
          ->Unit(benchmark::kMillisecond);
    }
  }
  return true;
}();

}  // namespace
