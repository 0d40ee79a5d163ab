// The fittings editors' searches: every rack fix of the rail-fed casemate
// (as it stands, with its racks too small for its rounds, and with no rack
// at all, which searches the free floor), worked out afresh each call with
// the compiles each call makes; and the clear-path plan of a turret boxed in
// by racks and armour, for a whole turn.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>
#include <numbers>

#include "client/editor/clear_plan.hpp"
#include "client/editor/editor_state.hpp"
#include "client/editor/rack_fix.hpp"
#include "client/editor/samples.hpp"
#include "sim/design/design.hpp"
#include "tests/client/editor/editor_fixtures.hpp"

namespace {

using namespace client;
using sim::Vec2;

double max_of(const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); }

// ---- Rack fixes ------------------------------------------------------------------------

sim::Blueprint rail_casemate() { return blueprint(Sample::RailCasemate); }
sim::Blueprint small_racks() {
  sim::Blueprint d = rail_casemate();
  for (sim::AmmoRack& r : d.racks) {
    r.length = 0.3;
    r.width = 0.3;
  }
  return d;
}
sim::Blueprint no_racks() {
  sim::Blueprint d = rail_casemate();
  d.racks.clear();
  return d;
}

void rack_fixes(benchmark::State& state, const sim::Blueprint& d) {
  const EditorState e(d);
  const std::uint64_t before = rack_fix::trials_compiled();
  std::size_t offered = 0;
  for (auto _ : state) {
    e.rack_fix_cache = {};  // worked out afresh, as after every change of the design
    const auto fixes = e.rack_fixes();
    offered = 0;
    for (const auto* lists : {&fixes->problems, &fixes->warnings})
      for (const auto& list : *lists) offered += list.size();
    benchmark::DoNotOptimize(fixes);
  }
  state.counters["compiles"] =
      static_cast<double>(rack_fix::trials_compiled() - before) / static_cast<double>(state.iterations());
  state.counters["fixes"] = static_cast<double>(offered);
  state.counters["problems"] = static_cast<double>(e.compiled.vehicle.issues.size());
  state.counters["warnings"] = static_cast<double>(e.compiled.vehicle.warnings.size());
}
void fixes_as_it_stands(benchmark::State& state) { rack_fixes(state, rail_casemate()); }
void fixes_small_racks(benchmark::State& state) { rack_fixes(state, small_racks()); }
void fixes_no_rack(benchmark::State& state) { rack_fixes(state, no_racks()); }
BENCHMARK(fixes_as_it_stands)->Unit(benchmark::kMillisecond)->Repetitions(3)->ComputeStatistics("max", max_of)->ReportAggregatesOnly(true);
BENCHMARK(fixes_small_racks)->Unit(benchmark::kMillisecond)->Repetitions(3)->ComputeStatistics("max", max_of)->ReportAggregatesOnly(true);
BENCHMARK(fixes_no_rack)->Unit(benchmark::kMillisecond)->Repetitions(3)->ComputeStatistics("max", max_of)->ReportAggregatesOnly(true);

// While a drag is under way the searches never run.
void fixes_during_a_drag(benchmark::State& state) {
  EditorState e(small_racks());
  e.grid_snap = false;
  e.select_picked(Picked::of(Picked::Kind::Rack, 0));
  const Vec2 start = *e.part_anchor_hull(Picked::of(Picked::Kind::Rack, 0));
  if (!e.begin_move(Handle::of(Handle::Kind::Centre), start)) state.SkipWithError("no drag");
  for (auto _ : state) benchmark::DoNotOptimize(e.rack_fixes());
  e.end_move();
}
BENCHMARK(fixes_during_a_drag)->Unit(benchmark::kMicrosecond);

// ---- Clear path ----------------------------------------------------------------------------

// A turret in a 10 m hull ringed by eight racks and four steel pillars within
// its gun's reach.
sim::Blueprint boxed_in() {
  sim::Blueprint d = test::open_box(5.0, 0.2);
  d.turrets.push_back(test::small_turret("turret 1", 1));
  d.mounts.push_back({"mount 1", {0.0, 0.0}, 0.0, 0, false, sim::MountMode::Player});
  for (int k = 0; k < 8; ++k) {
    const double a = k * (std::numbers::pi / 4.0) + 0.3;
    sim::AmmoRack rack;
    rack.name = "rack " + std::to_string(k + 1);
    rack.pos = Vec2{std::cos(a), std::sin(a)} * 1.2;
    rack.angle = a;
    rack.length = 0.6;
    rack.width = 0.4;
    d.racks.push_back(rack);
  }
  for (const Vec2 c : {Vec2{1.8, 0.0}, Vec2{0.0, 1.9}, Vec2{-2.0, 0.0}, Vec2{0.0, -2.1}}) {
    d.add_rect(c.x - 0.15, c.y - 0.15, c.x + 0.15, c.y + 0.15);
    d.paints.push_back({c, test::steel});
  }
  return d;
}

void clear_path_plan(benchmark::State& state) {
  EditorState e(boxed_in());
  e.motion_drag = MotionDrag{0, MotionRange{std::numbers::pi, std::numbers::pi}};
  std::size_t blocking = 0, pieces = 0;
  for (auto _ : state) {
    e.plan_cache = {};  // worked out afresh, as after every change of the design or the range
    const auto plan = e.clear_path_plan(0);
    blocking = plan->blocking.size();
    pieces = plan->cut.size();
    benchmark::DoNotOptimize(plan);
  }
  state.counters["blocking"] = static_cast<double>(blocking);
  state.counters["cut_pieces"] = static_cast<double>(pieces);
}
BENCHMARK(clear_path_plan)->Unit(benchmark::kMillisecond)->Repetitions(3)->ComputeStatistics("max", max_of)->ReportAggregatesOnly(true);

}  // namespace
