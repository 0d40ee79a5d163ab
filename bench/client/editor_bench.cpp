// The editor's hot paths: one step of a part drag (the part written into a
// copy, then apply_edit with the full rebuild of the derived data) on the
// casemate tank and the rail-fed casemate; Compiled::build on every sample
// and on the costliest designs a peer's reader admits, beside the compile alone;
// snap points of an arc-heavy hull; one pick and one snap. The undo
// history's heap is editor_memory_bench's.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "client/editor/editor_state.hpp"
#include "client/editor/snap.hpp"
#include "sim/design/design.hpp"
#include "sim/intake/design_file.hpp"
#include "sim/design/samples.hpp"
#include "sim/core/angles.hpp"
#include "tests/sim/design/admission_designs.hpp"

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

// The menu: the twelve plain samples, then the eleven stock designs.
constexpr int menu_size = static_cast<int>(plain_samples.size()) + 11;

template <class Work>
void on_sample(benchmark::State& state, Work work) {
  const Sample sample = menu_samples().at(static_cast<std::size_t>(state.range(0)));
  const Blueprint d = blueprint(sample);
  for (auto _ : state) benchmark::DoNotOptimize(work(d));
  state.SetLabel(label(sample));
}
void build_sample(benchmark::State& state) {
  on_sample(state, [](const Blueprint& d) { return Compiled::build(d); });
}
// The compile alone, for the share the editor adds.
void compile_sample(benchmark::State& state) {
  on_sample(state, [](const Blueprint& d) { return d.compile_vehicle(); });
}
BENCHMARK(build_sample)->DenseRange(0, menu_size - 1)->Unit(benchmark::kMillisecond)->Repetitions(3)->ComputeStatistics("max", max_of)->ReportAggregatesOnly(true);
BENCHMARK(compile_sample)->DenseRange(0, menu_size - 1)->Unit(benchmark::kMillisecond)->Repetitions(3)->ComputeStatistics("max", max_of)->ReportAggregatesOnly(true);

// ---- The costliest designs a peer may send ----------------------------------------

namespace ad = sim::admission_designs;

// The design as a peer's reader gives it, or the reader's refusal.
sim::Result<Blueprint> admitted(const Blueprint& d) { return sim::design_file::from_peer(d.to_compact_json()); }

// The hull's drawing of `d` moved into a turret design that no mount
// carries: the compiler never arranges it, the editor alone does.
Blueprint in_uncarried_turret(Blueprint d) {
  sim::Turret t;
  t.name = "spare";
  t.lines = std::move(d.lines);
  t.arcs = std::move(d.arcs);
  t.paints = std::move(d.paints);
  d.lines.clear();
  d.arcs.clear();
  d.paints.clear();
  d.add_rect(-4.0, -2.0, 4.0, 2.0);
  d.paints.push_back({{0.0, 0.0}, sim::MaterialId{1}});
  d.turrets.push_back(std::move(t));
  return d;
}

// The floor cut into 2000 strips with 2400 paint marks over them, about as
// many of both as the text limit lets through: each mark is located among
// the faces.
Blueprint painted_strips() {
  Blueprint d = ad::strips(2000);
  d.paints.clear();
  for (std::size_t i = 0; i < 2400; ++i) {
    const double x = -3.9 + 7.8 * (static_cast<double>(i % 2000) + 0.5) / 2000.0;
    d.paints.push_back({{std::round(x * 1e5) / 1e5, i < 2000 ? 0.5 : -0.5}, sim::MaterialId{1}});
  }
  return d;
}

// The admission limits' worst designs (every part at its limit, lines that
// all cross, lines side by side, a floor cut into strips, large circles), and
// the editor's own share: the same drawings in a turret no mount carries.
Blueprint worst(int which) {
  switch (which) {
    case 0: return ad::every_part(32, 2, 128, 32, 16);
    case 1: return ad::crossing_lines(90);
    case 2: return ad::parallel_lines(4000);
    case 3: return ad::strips(2000);
    case 4: return ad::circles(7, 1000.0);
    case 5: return painted_strips();
    case 6: return in_uncarried_turret(ad::crossing_lines(90));
    case 7: return in_uncarried_turret(painted_strips());
    default: return in_uncarried_turret(ad::circles(7, 1000.0));
  }
}
const char* worst_names[] = {"every part at its limit",
                             "90 lines that all cross",
                             "4000 lines side by side",
                             "2000 strips",
                             "7 circles of 1000 m",
                             "2000 strips, 2400 paint marks",
                             "90 crossing lines in an uncarried turret",
                             "2000 strips, 2400 paint marks, in an uncarried turret",
                             "7 circles of 1000 m in an uncarried turret"};

template <class Work>
void worst_case(benchmark::State& state, Work work) {
  const auto d = admitted(worst(static_cast<int>(state.range(0))));
  if (!d) {
    state.SkipWithError(("the reader refuses the design: " + d.error()).c_str());
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(work(*d));
  state.SetLabel(worst_names[state.range(0)]);
}
void worst_build(benchmark::State& state) {
  worst_case(state, [](const Blueprint& d) { return Compiled::build(d); });
}
void worst_compile(benchmark::State& state) {
  worst_case(state, [](const Blueprint& d) { return d.compile_vehicle(); });
}
BENCHMARK(worst_build)->DenseRange(0, 8)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ComputeStatistics("max", max_of)->ReportAggregatesOnly(true);
BENCHMARK(worst_compile)->DenseRange(0, 8)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ComputeStatistics("max", max_of)->ReportAggregatesOnly(true);

// ---- Snap points, picking and snapping ------------------------------------------------

// An arc-heavy hull: 1024 circles of 32 chords each, crossed by a line apiece.
Blueprint arc_field() {
  Blueprint d = sim::samples::box_hull(40.0, 40.0, 0.05);
  for (int i = 0; i < 1024; ++i) {
    const Vec2 c{-18.0 + 36.0 * (i % 32) / 32.0, -18.0 + 36.0 * (i / 32) / 32.0};
    d.arcs.push_back({c, 0.3, 0.0, sim::two_pi, 0});
    d.lines.push_back({c - Vec2{0.5, 0.0}, c + Vec2{0.5, 0.0}, 0});
  }
  return d;
}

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
