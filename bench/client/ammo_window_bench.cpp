// The ammunition window on the firing range: one headless frame with a
// three-level carrier of 20,000 bomblets open and its deepest batch
// selected (the Fields tab, the tree, the problems, the summary column), and
// the price of 200 rounds of the library, cold (rounds never priced before)
// and warm (the same rounds again, from the per-thread memory).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bench/client/frame_bench.hpp"
#include "client/rounds/ammo.hpp"
#include "client/app/app.hpp"
#include "client/platform/shell.hpp"
#include "sim/vehicle/price.hpp"

namespace {

using namespace client;

// 20 pods of 20 small pods of 50 bomblets each.
sim::ShellDesign deep_carrier() {
  // The levels are built from the inside out, since each batch holds the finished design below it:
  // 20 x 20 x 50 gives the 20,000 bomblets. `value()` and `std::get` expect this stock round to
  // exist and to be a carrier, and `front()` needs it to have at least one batch.
  sim::ShellDesign bomblet = sim::shell_model::stock_round("75 mm AP-cluster").value();
  auto& top = std::get<sim::Body::Carrier>(bomblet.body.value);
  // A copy, since `top` only refers into `bomblet`.
  sim::ShellDesign leaf = top.batches.front().shell;
  sim::ShellDesign inner = sim::shell_model::stock_round("75 mm AP-cluster").value();
  inner.name = "small pod";
  inner.caliber = 0.03;
  std::get<sim::Body::Carrier>(inner.body.value).batches = {sim::Batch{50, leaf, 360, 0, false, false, 40}};
  sim::ShellDesign pod = sim::shell_model::stock_round("75 mm AP-cluster").value();
  pod.name = "pod";
  pod.caliber = 0.06;
  std::get<sim::Body::Carrier>(pod.body.value).batches = {sim::Batch{20, inner, 360, 0, false, false, 40}};
  sim::ShellDesign round = sim::shell_model::stock_round("75 mm AP-cluster").value();
  round.name = "Deep carrier";
  round.caliber = 0.152;
  std::get<sim::Body::Carrier>(round.body.value).batches = {sim::Batch{20, pod, 360, 0, false, false, 60}};
  return round;
}

// Sets the window up through the app's own state and leaves the timing to `measure_frames`, so the
// setup and the warm-up stay out of the figures.
void BM_AmmoWindowFrame(benchmark::State& state) {
  HeadlessShell shell(1360, 820);
  ImGui::SetCurrentContext(shell.context());
  app::Screenshot shot;
  shot.file = std::filesystem::temp_directory_path() / "tavrosel-bench-unused.png";
  const auto folder = std::filesystem::temp_directory_path() / "tavrosel-ammo-window-bench";
  app::TavroselApp a(shot, folder);
  a.mode = app::Mode::Range;
  a.range.open(deep_carrier(), range::RangeState::unsaved_marker);
  a.ammo.open = true;
  a.ammo.fields_tab = true;
  auto frame = [&](Shell& s) {
    a.ui(s);
    // Emptied after each pass, or the requests would pile up from frame to frame.
    shell.picture_requests.clear();
  };
  // One pass with the carrier open comes before the selection below.
  shell.pass(1.0f / 60.0f, frame);
  // One index per level, each the first batch: the pod, the small pod in it, then the bomblet.
  a.ammo.select({0, 0, 0});
  // Half a second of interface time for the windows to settle before anything is measured.
  for (int i = 0; i < 30; ++i) shell.pass(1.0f / 60.0f, frame);
  const FrameFigures f = measure_frames(state, shell, frame);
  state.counters["update_ms"] = f.update_ms;
  state.counters["bomblets"] = static_cast<double>(a.range.shell.submunition_count());
}
BENCHMARK(BM_AmmoWindowFrame)->Unit(benchmark::kMillisecond);

// Cycles through the stock rounds until there are 200 rows, so designs repeat and only the name
// tells the copies apart: batch 3 starts with "row 3 0". The stock list must not be empty, as its
// size is the divisor.
std::vector<sim::ShellDesign> library_rows(std::size_t batch) {
  const std::vector<sim::ShellDesign> stock = sim::shell_model::stock_rounds();
  std::vector<sim::ShellDesign> rows;
  for (std::size_t i = 0; i < 200; ++i) {
    sim::ShellDesign s = stock[i % stock.size()];
    s.name = "row " + std::to_string(batch) + " " + std::to_string(i);
    rows.push_back(std::move(s));
  }
  return rows;
}

void BM_PriceRowsCold(benchmark::State& state) {
  std::size_t batch = 0;
  for (auto _ : state) {
    // Copying and naming 200 designs is kept out of the timing, which covers the pricing alone.
    state.PauseTiming();
    const std::vector<sim::ShellDesign> rows = library_rows(++batch);
    state.ResumeTiming();
    double total = 0;
    for (const sim::ShellDesign& s : rows) total += ammo::round_price_of(s, true).total;
    benchmark::DoNotOptimize(total);
  }
}
BENCHMARK(BM_PriceRowsCold)->Unit(benchmark::kMillisecond);

void BM_PriceRowsWarm(benchmark::State& state) {
  const std::vector<sim::ShellDesign> rows = library_rows(0);
  // Prices every row once before the timed loop, on the same thread, because the memory is kept
  // per thread. Batch 0 shares no name with the cold rows, which start at batch 1.
  for (const sim::ShellDesign& s : rows) (void)ammo::round_price_of(s, true);
  for (auto _ : state) {
    double total = 0;
    for (const sim::ShellDesign& s : rows) total += ammo::round_price_of(s, true).total;
    benchmark::DoNotOptimize(total);
  }
}
BENCHMARK(BM_PriceRowsWarm)->Unit(benchmark::kMillisecond);

}  // namespace
