// The world step on a flat square with 2 to 64 units of the sample designs
// driving in circles with their turrets tracking a point, the time of each
// of its phases, and a unit's creation from a compiled vehicle; fog of war
// on a square crowded with obstacles, 16 and 64 units, with fog on and off;
// and one step of the loading machinery of a rail-fed unit.
//
// The goal for the whole battle is 16 units at 1800 steps a second. Nothing
// fires here: battle_fire_bench shoots.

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
    void (*run)(World&);
    double seconds = 0.0;
  };
  Phase phases[] = {{"index_us", [](World& x) { x.rebuild_obstacle_index(); }},
                    {"vision_us", [](World& x) { x.look(false); }},
                    {"brains_us", [](World& x) { x.run_brains(); }},
                    {"auto_us", [](World& x) { x.update_auto_turrets(); }},
                    {"threats_us", [](World& x) { x.update_threat_flags(); }},
                    {"advance_us", [](World& x) { x.advance_units(); }},
                    {"fires_us", [](World& x) { x.burn(); }},
                    {"wrecks_us", [](World& x) { x.clear_wrecks(); }},
                    {"collisions_us", [](World& x) { x.resolve_collisions(); }},
                    {"shells_us", [](World& x) { x.fly_shells(); }},
                    {"clock_us", [](World& x) { x.advance_clock(); }}};
  for (auto _ : state) {
    for (Phase& p : phases) {
      const auto t0 = Clock::now();
      p.run(w);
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

// Fog of war per tick on the obstacle square: the vision phase alone (each
// team refreshed every fourth tick), and the whole step with fog off and on.
void BM_Vision(benchmark::State& state) {
  World w = bench::obstacle_square(static_cast<int>(state.range(0)), true);
  w.step();
  for (auto _ : state) {
    w.look(false);
    ++w.tick;
    benchmark::DoNotOptimize(w.vision);
  }
  std::size_t seen = 0;
  for (const TeamVision& t : w.vision->teams) seen += t.seen.size();
  state.counters["seen"] = static_cast<double>(seen);
}
BENCHMARK(BM_Vision)->Arg(16)->Arg(64)->Unit(benchmark::kMicrosecond);

void BM_StepFog(benchmark::State& state) {
  World w = bench::obstacle_square(static_cast<int>(state.range(0)), state.range(1) != 0);
  w.step();
  for (auto _ : state) {
    w.step();
    benchmark::DoNotOptimize(w.time);
  }
  state.counters["ticks_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.SetLabel(state.range(1) ? "fog on" : "fog off");
}
BENCHMARK(BM_StepFog)->Args({16, 0})->Args({16, 1})->Args({64, 0})->Args({64, 1})->Unit(benchmark::kMicrosecond);

// One step of a rail-fed casemate's lift, cart and rammer at work, started
// anew from a unit that is feeding its gun every few hundred steps.
void BM_Machinery(benchmark::State& state) {
  static const Vehicle v = samples::rail_casemate().compile_vehicle();
  Unit start("rail", 0, Brain{}, v, Pose{});
  start.gun_service[0].breech = Breech{Breech::Empty{}};
  Unit u = start;
  int steps = 0;
  for (auto _ : state) {
    if (++steps == 600) {
      state.PauseTiming();
      u = start;
      steps = 0;
      state.ResumeTiming();
    }
    // The rammer's delivery empties the breech again, as the gun firing would.
    if (!std::holds_alternative<Breech::Empty>(u.gun_service[0].breech.value)) u.gun_service[0].breech = Breech{Breech::Empty{}};
    u.run_machinery(150000.0);
    benchmark::DoNotOptimize(u.automation.power_used);
  }
}
BENCHMARK(BM_Machinery)->Unit(benchmark::kNanosecond);

}  // namespace
