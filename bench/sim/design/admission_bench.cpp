// Admitting a design from a peer as the match server does: reading it (with
// the upgrade of older files), compiling it, and building its crew and
// automation layouts, for the worst designs at the peer limits. Each design
// is admitted whole in every iteration (the layouts are cached per vehicle,
// so each iteration compiles afresh). "peak_MB" is the most memory a process
// admitting that design once reached (measured in a child process).
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "sim/automation/build.hpp"
#include "sim/crew/layout.hpp"
#include "sim/intake/design_file.hpp"
#include "sim/vehicle/vehicle.hpp"
#include "tests/sim/design/admission_designs.hpp"

namespace {

namespace ad = sim::admission_designs;

// Every stage of admission; false when the design is refused.
bool admit(const std::string& text) {
  auto design = sim::design_file::from_peer(text);
  if (!design) return false;
  const sim::Vehicle v = design->compile_vehicle();
  benchmark::DoNotOptimize(sim::crew::layout(v).stations.size());
  benchmark::DoNotOptimize(sim::automation::layout(v).chains.size());
  return true;
}

// The peak resident memory of a child that admits the text once, MB.
double peak_mb(const std::string& text) {
  const pid_t pid = fork();
  if (pid == 0) _exit(admit(text) ? 0 : 1);
  int status = 0;
  struct rusage usage {};
  if (pid < 0 || wait4(pid, &status, 0, &usage) != pid) return -1.0;
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void run(benchmark::State& state, const std::string& text) {
  if (!sim::design_file::from_peer(text)) {
    state.SkipWithError("the design is refused");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(admit(text));
  state.counters["KB"] = static_cast<double>(text.size()) / 1024.0;
  state.counters["peak_MB"] = peak_mb(text);
}

// 32 mounts of 2 guns (64 guns, the most), 128 of every other part, 32 rails
// of 16 points: every limit at once.
void BM_AdmitEveryPartAtItsLimit(benchmark::State& state) {
  run(state, ad::every_part(32, 2, 128, 32, 16).to_compact_json());
}
BENCHMARK(BM_AdmitEveryPartAtItsLimit)->Unit(benchmark::kMillisecond);

// The same guns on 4 mounts of 16.
void BM_AdmitFourMountsOfSixteenGuns(benchmark::State& state) {
  run(state, ad::every_part(4, 16, 128, 32, 16).to_compact_json());
}
BENCHMARK(BM_AdmitFourMountsOfSixteenGuns)->Unit(benchmark::kMillisecond);

// A quarter of that: 8 mounts of 8 guns, 32 of every other part.
void BM_AdmitAQuarterOfEveryPart(benchmark::State& state) {
  run(state, ad::every_part(8, 8, 32, 8, 16).to_compact_json());
}
BENCHMARK(BM_AdmitAQuarterOfEveryPart)->Unit(benchmark::kMillisecond);

// Lines that all cross each other, as many as the crossing limit admits.
void BM_AdmitCrossingLines(benchmark::State& state) {
  run(state, ad::crossing_lines(static_cast<std::size_t>(state.range(0))).to_compact_json());
}
BENCHMARK(BM_AdmitCrossingLines)->Arg(90)->Unit(benchmark::kMillisecond);

// Lines side by side along the hull, as many as the pair limit admits.
void BM_AdmitParallelLines(benchmark::State& state) {
  run(state, ad::parallel_lines(static_cast<std::size_t>(state.range(0))).to_compact_json());
}
BENCHMARK(BM_AdmitParallelLines)->Arg(4000)->Unit(benchmark::kMillisecond);

// Wall to wall lines cutting the floor into 2000 strips.
void BM_AdmitStrips(benchmark::State& state) {
  run(state, ad::strips(static_cast<std::size_t>(state.range(0))).to_compact_json());
}
BENCHMARK(BM_AdmitStrips)->Arg(2000)->Unit(benchmark::kMillisecond);

// Seven full circles of radius 1000 m: 28672 chords.
void BM_AdmitSevenLargeCircles(benchmark::State& state) {
  run(state, ad::circles(7, 1000.0).to_compact_json());
}
BENCHMARK(BM_AdmitSevenLargeCircles)->Unit(benchmark::kMillisecond);

// A round turret 2 mm inside a ring of armour: the mount sweep creeps round.
void BM_AdmitTightRing(benchmark::State& state) { run(state, ad::tight_ring(2e-3).to_compact_json()); }
BENCHMARK(BM_AdmitTightRing)->Unit(benchmark::kMillisecond);

// An older file whose upgrade compiles it, with crossing lines up to the limit.
void BM_AdmitOldFileThatCompilesOnReading(benchmark::State& state) {
  run(state, ad::old_adopting(static_cast<std::size_t>(state.range(0))));
}
BENCHMARK(BM_AdmitOldFileThatCompilesOnReading)->Arg(60)->Unit(benchmark::kMillisecond);

// The rail-fed casemate with the most crew a peer may send.
void BM_AdmitCasemateWith128Crew(benchmark::State& state) {
  run(state, ad::crewed_casemate(128).to_compact_json());
}
BENCHMARK(BM_AdmitCasemateWith128Crew)->Unit(benchmark::kMillisecond);

// The sample as it is, for scale.
void BM_AdmitRailCasemate(benchmark::State& state) { run(state, sim::samples::rail_casemate().to_json()); }
BENCHMARK(BM_AdmitRailCasemate)->Unit(benchmark::kMillisecond);

}  // namespace
