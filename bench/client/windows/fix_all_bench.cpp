// Fix all on the worst sample: the Behemoth with every rack loaded with a
// round too big for it, so that every rack needs an offer from a fresh
// editor state. Counters: the changes made, the compiles after repairs and
// the editor states built for rack offers.
#include <benchmark/benchmark.h>

#include "client/windows/problems.hpp"
#include "sim/design/design.hpp"
#include "sim/roster/designs.hpp"
#include "sim/vehicle/vehicle.hpp"

namespace {

sim::Blueprint overloaded_behemoth() {
  sim::Blueprint d = sim::roster::blueprint(sim::StockDesign::Battleship);
  for (sim::AmmoRack& rack : d.racks) rack.load = {sim::RackLoad("152 mm HE", 2)};
  return d;
}

void FixAllOverloadedBehemoth(benchmark::State& state) {
  const sim::Blueprint design = overloaded_behemoth();
  const std::vector<sim::Issue> problems = design.compile_vehicle().issues;
  client::windows::FixAllReport report;
  for (auto _ : state) {
    sim::Blueprint work = design;
    report = client::windows::fix_all_design(work, problems);
    benchmark::DoNotOptimize(work);
  }
  state.counters["problems"] = static_cast<double>(problems.size());
  state.counters["changes"] = static_cast<double>(report.changes);
  state.counters["compiles"] = static_cast<double>(report.compiles);
  state.counters["editors"] = static_cast<double>(report.editors);
}
BENCHMARK(FixAllOverloadedBehemoth)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
