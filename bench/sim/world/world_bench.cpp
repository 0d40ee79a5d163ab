// The world step on a flat square with 2 to 64 units of the sample designs
// driving in circles with their turrets tracking a point, the time of each
// of its phases, and a unit's creation from a compiled vehicle.
//
// The phases measured are those built so far (the obstacle index, brains,
// threat flags, the units' advance, fires, wreck clearing, collisions, shells
// in flight, the clock); the goal for the whole battle later is 16 units at
// 1800 steps a second. Nothing fires here: battle_fire_bench shoots.

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "bench/sim/world/battles.hpp"

namespace {

using namespace sim;

using bench::battle;
using bench::designs;

void BM_WorldStep(benchmark::State& state) {
  const World start = battle(static_cast<int>(state.range(0)));
  World w = start;
  w.step();
  for (auto _ : state) {
    w.step();
    benchmark::DoNotOptimize(w.time);
  }
  state.counters["ticks_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WorldStep)->Arg(2)->Arg(8)->Arg(16)->Arg(64)->Unit(benchmark::kMicrosecond);

// The same steps phase by phase, each phase's mean time in µs.
void BM_WorldPhases(benchmark::State& state) {
  World w = battle(static_cast<int>(state.range(0)));
  w.step();
  using Clock = std::chrono::steady_clock;
  struct Phase {
    const char* name;
    void (World::*run)();
    double seconds = 0.0;
  };
  Phase phases[] = {{"index_us", &World::rebuild_obstacle_index}, {"brains_us", &World::run_brains},
                    {"threats_us", &World::update_threat_flags}, {"advance_us", &World::advance_units},
                    {"fires_us", &World::burn},                  {"wrecks_us", &World::clear_wrecks},
                    {"collisions_us", &World::resolve_collisions}, {"shells_us", &World::fly_shells},
                    {"clock_us", &World::advance_clock}};
  for (auto _ : state) {
    for (Phase& p : phases) {
      const auto t0 = Clock::now();
      (w.*p.run)();
      p.seconds += std::chrono::duration<double>(Clock::now() - t0).count();
    }
  }
  const double n = static_cast<double>(state.iterations());
  for (const Phase& p : phases) state.counters[p.name] = p.seconds / n * 1e6;
}
BENCHMARK(BM_WorldPhases)->Arg(2)->Arg(8)->Arg(16)->Arg(64)->Unit(benchmark::kMicrosecond);

void BM_UnitNew(benchmark::State& state) {
  const Vehicle& v = designs()[static_cast<std::size_t>(state.range(0))];
  (void)Unit("warm", 0, Brain{}, v, Pose{});  // the crew layout is built once per vehicle
  for (auto _ : state) {
    Unit u("unit", 0, Brain{}, v, Pose{});
    benchmark::DoNotOptimize(u.crew_members.data());
  }
  state.SetLabel(v.name);
}
BENCHMARK(BM_UnitNew)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

}  // namespace
