// The Design workplace's headless frame on the casemate tank while its Quick
// tank benchmark runs in the worker process (every core, below-normal
// priority), against the same frame with nothing running: the mean and the
// worst interface pass. The frames also read the worker's lines and rebuild
// the live report and the report window, as the game's do.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>

#include "client/app/app.hpp"
#include "client/bench/state.hpp"
#include "client/platform/shell.hpp"

namespace {

using namespace client;

#ifndef TAVROSEL_PROGRAM
#error "the benchmark needs the game's program as TAVROSEL_PROGRAM"
#endif

void design_frames(benchmark::State& state, bool benchmarking) {
  HeadlessShell shell(1360, 820);
  ImGui::SetCurrentContext(shell.context());
  app::Screenshot shot;
  shot.file = std::filesystem::temp_directory_path() / "tavrosel-bench-unused.png";
  const auto folder = std::filesystem::temp_directory_path() / "tavrosel-bench-frame-bench";
  app::TavroselApp a(shot, folder);
  a.bench->worker_program = TAVROSEL_PROGRAM;
  auto frame = [&](Shell& s) {
    a.ui(s);
    shell.picture_requests.clear();
  };
  const auto start = [&] {
    if (benchmarking && !a.bench->job) a.start_tank_benchmark(sim::benchmark::Level::Quick);
  };
  start();
  for (int i = 0; i < 30; ++i) shell.pass(1.0f / 60.0f, frame);
  double total = 0.0, worst = 0.0;
  std::int64_t frames_running = 0;
  for (auto _ : state) {
    const auto p = shell.pass(1.0f / 60.0f, frame);
    total += p.update_ms;
    worst = std::max(worst, p.update_ms);
    if (a.bench->job) ++frames_running;
    state.PauseTiming();
    start();  // a run that has ended starts again, outside the timing
    state.ResumeTiming();
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["update_ms"] = total / n;
  state.counters["worst_ms"] = worst;
  state.counters["running_share"] = static_cast<double>(frames_running) / n;
  a.bench->job.reset();
}

void BM_DesignFrameIdle(benchmark::State& state) { design_frames(state, false); }
void BM_DesignFrameWhileBenchmarking(benchmark::State& state) { design_frames(state, true); }
BENCHMARK(BM_DesignFrameIdle)->Unit(benchmark::kMillisecond)->MinTime(5.0);
BENCHMARK(BM_DesignFrameWhileBenchmarking)->Unit(benchmark::kMillisecond)->MinTime(5.0);

}  // namespace
