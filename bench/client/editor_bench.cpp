// The editor's hot paths: one step of a part drag (the part written into a
// copy, then apply_edit with the full rebuild of the derived data) on the
// casemate tank and the rail-fed casemate; Compiled::build on every sample
// and on the costliest designs a peer may send, beside the compile alone;
// snap points of an arc-heavy hull; one pick and one snap. The undo
// history's heap is editor_memory_bench's.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "client/editor/editor_state.hpp"
#include "client/editor/snap.hpp"
#include "sim/design/design.hpp"
#include "sim/design/samples.hpp"

namespace {

using namespace client;
using sim::Blueprint;
using sim::Vec2;

double max_of(const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); }

// ---- A drag step ---------------------------------------------------------------

void drag_step(benchmark::State& state, Sample sample) {
  EditorState e(blueprint(sample));
  e.grid_snap = false;
  e.select_picked(Picked::of(Picked::Kind::Rack, 0));
  const Vec2 start = *e.part_anchor_hull(Picked::of(Picked::Kind::Rack, 0));
  if (!e.begin_move(Handle::of(Handle::Kind::Centre), start)) state.SkipWithError("no drag");
  int k = 0;
  for (auto _ : state) {
    // Back and forth by a centimetre, so every step writes and rebuilds.
    const bool moved = e.drag_move(start + Vec2{(++k % 2) * 0.01, 0.0}, false);
    benchmark::DoNotOptimize(moved);
  }
  e.end_move();
}
void drag_casemate(benchmark::State& state) { drag_step(state, Sample::CasemateTank); }
void drag_rail_casemate(benchmark::State& state) { drag_step(state, Sample::RailCasemate); }
BENCHMARK(drag_casemate)->Unit(benchmark::kMillisecond)->Repetitions(5)->ComputeStatistics("max", max_of)->ReportAggregatesOnly(true);
BENCHMARK(drag_rail_casemate)->Unit(benchmark::kMillisecond)->Repetitions(5)->ComputeStatistics("max", max_of)->ReportAggregatesOnly(true);

// ---- Compiled::build on the samples ---------------------------------------------

void build_sample(benchmark::State& state) {
  const Blueprint d = blueprint(plain_samples[static_cast<std::size_t>(state.range(0))]);
  for (auto _ : state) benchmark::DoNotOptimize(Compiled::build(d));
  state.SetLabel(std::string(label(plain_samples[static_cast<std::size_t>(state.range(0))])));
}
BENCHMARK(build_sample)->DenseRange(0, 11)->Unit(benchmark::kMillisecond)->Repetitions(3)->ComputeStatistics("max", max_of)->ReportAggregatesOnly(true);

// The compile alone, for the share the editor adds.
void compile_sample(benchmark::State& state) {
  const Blueprint d = blueprint(plain_samples[static_cast<std::size_t>(state.range(0))]);
  for (auto _ : state) benchmark::DoNotOptimize(d.compile_vehicle());
  state.SetLabel(std::string(label(plain_samples[static_cast<std::size_t>(state.range(0))])));
}
BENCHMARK(compile_sample)->DenseRange(0, 11)->Unit(benchmark::kMillisecond)->Repetitions(3)->ComputeStatistics("max", max_of)->ReportAggregatesOnly(true);

// ---- The costliest designs a peer may send ----------------------------------------

constexpr sim::MaterialId steel{1};

// 32 mounts, each with a turret design of its own (the light turret, arcs
// and two guns), among 128 each of wheels, racks, tanks and med bays.
Blueprint crowded() {
  Blueprint d = sim::samples::box_hull(20.0, 20.0, 0.06);
  for (int m = 0; m < 32; ++m) {
    d.turrets.push_back(sim::samples::light_turret());
    d.mounts.push_back({"m", {-8.0 + 4.0 * (m % 5), -8.0 + 4.0 * (m / 5 % 5)}, 0.0, static_cast<std::uint32_t>(m),
                        false, sim::MountMode::Player});
  }
  for (int i = 0; i < 128; ++i) {
    const Vec2 p{-9.0 + 18.0 * (i % 50) / 50.0, -9.0 + 18.0 * (i / 50) / 4.0};
    sim::Wheel w;
    w.pos = p;
    w.diameter = 0.25;
    w.width = 0.06;
    d.wheels.push_back(w);
    d.racks.push_back(sim::samples::rack("r", p + Vec2{0.1, 0.1}, 0.06, 0.06, {{"75 mm AP", 1}}));
    d.tanks.push_back({"t", p + Vec2{-0.1, 0.1}, 0.0, 0.06, 0.06});
    d.medbays.push_back({"b", p + Vec2{0.0, -0.15}, 0.0, 0.3, 0.3});
  }
  return d;
}

// The line budget spent on a grid of crossing lines, in the hull (which the
// compiler arranges) or in a turret no mount carries (which only the editor does).
Blueprint line_grid(bool in_turret, int n) {
  Blueprint d = sim::samples::box_hull(6.0, 3.0, 0.05);
  std::vector<sim::StructLine> lines;
  for (int k = 0; k < n; ++k) {
    const double t = -1.0 + 2.0 * (k + 0.5) / n;
    lines.push_back({{-1.0, t}, {1.0, t}, 0});
    lines.push_back({{t, -1.0}, {t, 1.0}, 0});
  }
  if (in_turret) {
    d.turrets.push_back({});
    d.turrets.back().name = "grid";
    d.turrets.back().lines = std::move(lines);
    d.turrets.back().paints.push_back({{0.0, 0.0}, steel});
  } else {
    d.lines.insert(d.lines.end(), lines.begin(), lines.end());
  }
  return d;
}

// The arc budget: 1024 circles of 32 chords each, crossed by a line apiece.
Blueprint arc_field() {
  Blueprint d = sim::samples::box_hull(40.0, 40.0, 0.05);
  for (int i = 0; i < 1024; ++i) {
    const Vec2 c{-18.0 + 36.0 * (i % 32) / 32.0, -18.0 + 36.0 * (i / 32) / 32.0};
    d.arcs.push_back({c, 0.3, 0.0, 6.283185307179586, 0});
    d.lines.push_back({c - Vec2{0.5, 0.0}, c + Vec2{0.5, 0.0}, 0});
  }
  return d;
}

Blueprint worst(int which) {
  switch (which) {
    case 0: return crowded();
    case 1: return line_grid(false, 200);
    case 2: return line_grid(true, 200);
    default: return arc_field();
  }
}
const char* worst_names[] = {"32 turret designs and mounts, 128 of each part", "400 crossing lines in the hull",
                             "400 crossing lines in an uncarried turret", "1024 arcs, each crossed"};

void worst_build(benchmark::State& state) {
  const Blueprint d = worst(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(Compiled::build(d));
  state.SetLabel(worst_names[state.range(0)]);
}
void worst_compile(benchmark::State& state) {
  const Blueprint d = worst(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(d.compile_vehicle());
  state.SetLabel(worst_names[state.range(0)]);
}
BENCHMARK(worst_build)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(2)->ComputeStatistics("max", max_of)->ReportAggregatesOnly(true);
BENCHMARK(worst_compile)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(2)->ComputeStatistics("max", max_of)->ReportAggregatesOnly(true);

// ---- Snap points, picking and snapping ------------------------------------------------

void snap_points_arcs(benchmark::State& state) {
  const Blueprint d = arc_field();
  const sim::Arrangement arr = sim::blueprint::build_arrangement(d.lines, d.arcs);
  for (auto _ : state) benchmark::DoNotOptimize(snap_points(arr.vertices, d.lines, d.arcs));
  state.counters["vertices"] = static_cast<double>(arr.vertices.size());
}
BENCHMARK(snap_points_arcs)->Unit(benchmark::kMillisecond)->Repetitions(3)->ComputeStatistics("max", max_of)->ReportAggregatesOnly(true);

// One call at points walking along the casemate tank, 5 cm apart.
template <class Call>
void along_casemate(benchmark::State& state, Call call) {
  const EditorState e(blueprint(Sample::CasemateTank));
  int k = 0;
  for (auto _ : state) benchmark::DoNotOptimize(call(e, Vec2{-3.0 + 0.05 * (++k % 120), 0.37}));
}
void pick_call(benchmark::State& state) {
  along_casemate(state, [](const EditorState& e, Vec2 p) { return e.pick(p, 0.05); });
}
void snap_call(benchmark::State& state) {
  along_casemate(state, [](const EditorState& e, Vec2 p) { return e.snap(p, 0.05); });
}
BENCHMARK(pick_call)->Unit(benchmark::kMicrosecond)->Repetitions(3)->ComputeStatistics("max", max_of)->ReportAggregatesOnly(true);
BENCHMARK(snap_call)->Unit(benchmark::kMicrosecond)->Repetitions(3)->ComputeStatistics("max", max_of)->ReportAggregatesOnly(true);

}  // namespace
