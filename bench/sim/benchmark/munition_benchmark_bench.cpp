// A whole Quick munition run of one round, "75 mm AP" or "75 mm HE" from a
// standard gun of its calibre, on one thread and on every processor: the
// wall time of `run_prepared` itself (the entry would answer a second call
// from the memory of munition reports without firing a shot), and the
// simulated shots a second: plate shots, bursts and the reported shots at
// the panel's vehicles, with the world stepped through their aftermaths and
// reloads. Every run's report must be byte for byte the first run's.

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>
#include <thread>

#include "sim/benchmark/munition_prepare.hpp"
#include "sim/benchmark/munition_run.hpp"
#include "sim/benchmark/panel.hpp"
#include "sim/shell/shell_model.hpp"

namespace {

// Not `using namespace sim`: its `benchmark` would hide Google Benchmark's.
using namespace sim::benchmark;
using sim::ShellDesign;

const char* const round_names[] = {"75 mm AP", "75 mm HE"};

struct Measured {
  munition::Prepared entry;
  std::uint64_t fired = 0;  // shots of one run
  std::string report;       // the JSON of the first run
};

// The round prepared on the panel, with the shots its run fires (counted
// once, from the pieces of a run outside the timing).
Measured& measured(int round) {
  static std::map<int, Measured> made;
  auto it = made.find(round);
  if (it != made.end()) return it->second;
  const ShellDesign design = *sim::shell_model::stock_round(round_names[round]);
  const unsigned all = std::max(1u, std::thread::hardware_concurrency());
  auto panel = std::make_shared<const munition::Panel>(munition::Panel::make(munition::panel_on(all), 1, all));
  Measured m{*munition::Prepared::make(design, sim::Gun::standard(design.caliber), Level::Quick, 1, panel), 0, {}};
  Ticker ticker = Ticker::make(Halt{}, all);
  const Cancellable<std::vector<munition::Piece>> pieces = ticker.run_tasks(munition::entry_tasks(m.entry));
  for (const munition::Piece& p : *pieces) {
    if (const auto* plates = std::get_if<munition::Plates>(&p)) m.fired += plates->fired;
    if (const auto* run = std::get_if<munition::RunRecord>(&p)) m.fired += run->fired;
  }
  return made.emplace(round, std::move(m)).first->second;
}

void BM_QuickMunitionRun(benchmark::State& state) {
  Measured& m = measured(static_cast<int>(state.range(0)));
  const unsigned threads = state.range(1) == 0 ? std::max(1u, std::thread::hardware_concurrency()) : 1u;
  for (auto _ : state) {
    Ticker ticker = Ticker::make(Halt{}, threads);
    const Cancellable<std::vector<MunitionReport>> reports = munition::run_prepared(std::span(&m.entry, 1), ticker);
    state.PauseTiming();
    const std::string json = reports->front().to_json();
    if (m.report.empty()) m.report = json;
    if (json != m.report) state.SkipWithError("the report differs from the first run's");
    state.ResumeTiming();
  }
  state.counters["shots"] = static_cast<double>(m.fired);
  state.counters["shots_per_s"] =
      benchmark::Counter(static_cast<double>(m.fired) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
  state.SetLabel(std::string(round_names[state.range(0)]) + ", " + std::to_string(threads) + " thread" +
                 (threads == 1 ? "" : "s"));
}
BENCHMARK(BM_QuickMunitionRun)
    ->ArgsProduct({{0, 1}, {1, 0}})
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(2);

}  // namespace
