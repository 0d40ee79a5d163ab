// The sketch on the Design canvas, on a hull of 200 lines (a long box whose
// top and bottom are 99 short segments each), every line held level or
// plumb and every tenth one dimensioned:
// - one whole headless frame of the Design workplace with the sketch's
//   labels, markers and piece colours drawn (update and render, ms);
// - the Dimension tool's work per pointer move: the piece under the pointer
//   and the measure a click there would add, for one pick made already.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <vector>

#include "bench/client/frame_bench.hpp"
#include "client/app/app.hpp"
#include "client/platform/shell.hpp"
#include "client/sketch/editing.hpp"
#include "sim/core/format.hpp"

namespace {

using namespace client;
using sim::Constraint;
using sim::PointRef;
using sim::Vec2;

sim::Blueprint sketched_hull() {
  sim::Blueprint d("sketched hull");
  std::vector<Vec2> ring;
  for (int i = 0; i <= 99; ++i) ring.push_back({-5.0 + 10.0 * i / 99, -1.0});
  for (int i = 0; i <= 99; ++i) ring.push_back({5.0 - 10.0 * i / 99, 1.0});
  for (std::size_t i = 0; i < ring.size(); ++i) {
    const auto id = static_cast<std::uint32_t>(i + 1);
    d.lines.push_back({ring[i], ring[(i + 1) % ring.size()], id});
    const bool level = i != 99 && i != 199;
    const auto a = PointRef::start(id), b = PointRef::end(id);
    d.sketch.constraints.push_back(level ? Constraint{Constraint::Horizontal{a, b}} : Constraint{Constraint::Vertical{a, b}});
    if (i % 10 == 0)
      d.sketch.dimensions.push_back({sim::Measure{sim::Measure::Length{id}}, sim::shortest(sim::geom::length(ring[(i + 1) % ring.size()] - ring[i])), {0.0, 0.3}});
  }
  d.paints.push_back({{0.0, 0.0}, sim::MaterialId{1}});
  return d;
}

struct SketchedWorkplace {
  HeadlessShell shell{1360, 820};
  std::optional<app::TavroselApp> app;

  SketchedWorkplace() {
    ImGui::SetCurrentContext(shell.context());
    app.emplace(std::nullopt, std::filesystem::temp_directory_path() / "tavrosel-sketch-overlay-bench");
    app->replace_design(sketched_hull());
    app->designer.windows.show("sketch");
    for (int i = 0; i < 3; ++i) shell.pass(1.0f / 60.0f, [&](Shell& s) { app->ui(s); });
  }
};

// Argument 1: the sketch shown; 0: "Show dimensions and constraints" off,
// the same frame without the overlay.
void BM_SketchedHullFrame(benchmark::State& state) {
  SketchedWorkplace w;
  w.app->tools.sketch.show = state.range(0) != 0;
  const FrameFigures f = measure_frames(state, w.shell, [&](Shell& s) { w.app->ui(s); });
  state.counters["update_ms"] = f.update_ms;
  state.counters["tess_ms"] = f.tess_ms;
  state.counters["vertices"] = static_cast<double>(f.vertices);
  state.counters["labels"] = static_cast<double>(w.app->sketch_layout.labels.size());
  state.counters["markers"] = static_cast<double>(w.app->sketch_layout.markers.size());
}
BENCHMARK(BM_SketchedHullFrame)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_DimensionToolProposal(benchmark::State& state) {
  EditorState editor(sketched_hull());
  const std::vector<SketchPick> picks{SketchPick::line(150)};
  const Vec2 at{2.0, 0.95};
  bool proposed = false;
  for (auto _ : state) {
    auto hover = editor.pick_sketch(at, 0.09);
    std::vector<SketchPick> with = picks;
    if (hover) with.push_back(*hover);
    auto proposal = editor.propose_dimension(with, at);
    proposed = proposal.has_value();
    benchmark::DoNotOptimize(proposal);
  }
  state.counters["proposed"] = proposed ? 1 : 0;
}
BENCHMARK(BM_DimensionToolProposal)->Unit(benchmark::kMicrosecond);

}  // namespace
