// Fix all on the worst sample: the Behemoth with every rack loaded with a
// round too big for it, so that every rack needs an offer from a fresh
// editor state. Counters: the changes made, the compiles after repairs and
// the editor states built for rack offers.
#include <benchmark/benchmark.h>

#include "client/editor/editor_state.hpp"
#include "client/editor/rack_fix.hpp"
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

// What the Problems window asks of the editor once per revision: every
// problem's and warning's rack offers, on the Behemoth as it stands (0) and
// overloaded (1).
void RackOffersOfTheBehemoth(benchmark::State& state) {
  const client::EditorState editor(state.range(0) == 0 ? sim::roster::blueprint(sim::StockDesign::Battleship)
                                                       : overloaded_behemoth());
  std::size_t offers = 0;
  for (auto _ : state) {
    const client::EditorState fresh = editor;  // a copy has its own, empty cache
    const auto fixes = fresh.rack_fixes();
    offers = 0;
    for (const auto& list : fixes->problems) offers += list.size();
    for (const auto& list : fixes->warnings) offers += list.size();
  }
  state.counters["problems"] = static_cast<double>(editor.compiled.vehicle.issues.size());
  state.counters["warnings"] = static_cast<double>(editor.compiled.vehicle.warnings.size());
  state.counters["offers"] = static_cast<double>(offers);
}
BENCHMARK(RackOffersOfTheBehemoth)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
