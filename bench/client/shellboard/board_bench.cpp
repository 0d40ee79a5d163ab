// The drawing board's hot paths: one canvas frame of a three-level carrier
// on a small canvas (the layout's fitting passes with it) and one step of a
// calibre drag.

#include <benchmark/benchmark.h>

#include <string>

#include "client/ammo/ammo_ui.hpp"
#include "client/platform/recording_painter.hpp"
#include "client/range/range.hpp"
#include "client/shellboard/canvas.hpp"

namespace {

using namespace client::shellboard;

// A fixed rule in place of a font: 7 wide per byte plus 10, always 17 high, so "HEAT" measures 38
// by 17 and the fitting gets the same sizes on every run.
constexpr auto measure = [](std::string_view text) { return Point{7.0f * static_cast<float>(text.size()) + 10, 17}; };

// The stock cluster round whose sub-munition carries the canister's batch
// again: three levels of carriers.
sim::ShellDesign three_levels() {
  sim::ShellDesign inner = reported::canister();
  sim::ShellDesign middle = sim::shell_model::stock_round("75 mm AP-cluster").value();
  // A reference into middle, so the writes below change middle itself. The get throws if the round
  // is no carrier, the at if it has no batch.
  auto& mid_batch = std::get<sim::Body::Carrier>(middle.body.value).batches.at(0);
  sim::ShellDesign small = inner;
  // The batch's calibre is taken before its shell is replaced; afterwards the old value would be
  // gone.
  small.caliber = mid_batch.shell.caliber;
  mid_batch.shell = small;
  sim::ShellDesign root = sim::shell_model::stock_round("105 mm HEAT").value();
  root.name = "three levels";
  root.body.value = sim::Body::Carrier{};
  // Made once root is already a carrier, since the default batch is derived from root as it
  // stands.
  sim::Batch b = sim::Batch::default_for(root);
  middle.caliber = b.shell.caliber;
  b.shell = middle;
  b.count = 3;
  // The batch is copied in here, so every change to b has to come before this line.
  std::get<sim::Body::Carrier>(root.body.value).batches.push_back(b);
  return root;
}

void BM_BoardFrame(benchmark::State& state) {
  client::ammo::AmmoUi ammo;
  client::range::RangeState range;
  range.shell = three_levels();
  const Setting setting = Setting::standard(range.shell.caliber);
  std::string status;
  Board board{ammo.session(), range, setting, status};
  client::painter::RecordingPainter painter;
  unsigned passes = 0, layouts = 0;
  for (auto _ : state) {
    // Emptied for each frame, so the list doesn't grow with the iteration count; the clearing is
    // part of the time measured.
    painter.primitives.clear();
    const Frame f = canvas_frame(board, painter, measure, {0, 0, 520, 300}, {});
    // Overwritten, not summed: the counters show the last frame's figures.
    passes = f.fitted.passes;
    layouts = f.fitted.layouts;
    benchmark::DoNotOptimize(painter.primitives.data());
  }
  state.counters["fit_passes"] = passes;
  state.counters["layouts"] = layouts;
}
BENCHMARK(BM_BoardFrame)->Unit(benchmark::kMillisecond);

void BM_CalibreDragStep(benchmark::State& state) {
  const sim::ShellDesign round = sim::shell_model::stock_round("75 mm HE").value();
  const Setting setting = Setting::standard(0.075);
  const Handle h{{Value::Kind::Calibre}, Grab{Grab::Mode::Along, 400, 0, -1, 0}, {100, 100}, 9};
  // Begun once outside the loop, so only update is timed; BM_CalibreDragBegin times the start.
  const Drag drag = *Drag::begin(round, {}, h, {100, 100}, setting, {});
  float y = 100;
  for (auto _ : state) {
    // Runs 99, 98 and so on to 0, then back to 100, so no step repeats the position before it.
    y = y > 0 ? y - 1 : 100;
    benchmark::DoNotOptimize(drag.update(100, y, false, false));
  }
}
BENCHMARK(BM_CalibreDragStep)->Unit(benchmark::kMicrosecond);

void BM_CalibreDragBegin(benchmark::State& state) {
  const sim::ShellDesign round = sim::shell_model::stock_round("75 mm HE").value();
  const Setting setting = Setting::standard(0.075);
  const Handle h{{Value::Kind::Calibre}, Grab{Grab::Mode::Along, 400, 0, -1, 0}, {100, 100}, 9};
  for (auto _ : state) benchmark::DoNotOptimize(Drag::begin(round, {}, h, {100, 100}, setting, {}));
}
BENCHMARK(BM_CalibreDragBegin)->Unit(benchmark::kMillisecond);

}  // namespace
