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
#include <cmath>
#include <string>
#include <vector>

#include "sim/crew/sample_vehicles.hpp"
#include "sim/design/samples.hpp"
#include "sim/world/world.hpp"

namespace {

using namespace sim;

const std::vector<Vehicle>& designs() {
  static const std::vector<Vehicle> v = {samples::light_tank().compile_vehicle(),
                                         samples::armoured_car().compile_vehicle(),
                                         samples::casemate_tank().compile_vehicle(),
                                         samples::twin_gun_carrier().compile_vehicle()};
  return v;
}

// n units on a grid 12 m apart, two teams, drivers driving and gunners laying.
World battle(int n) {
  World w;
  w.half_size = 150.0;
  w.seed = 1;
  const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n))));
  for (int i = 0; i < n; ++i) {
    const Vec2 at{(i % side - side / 2.0) * 12.0, (i / side - side / 2.0) * 12.0};
    Unit u("unit " + std::to_string(i), static_cast<std::uint8_t>(i % 2), Brain{Brain::Player{}},
           designs()[static_cast<std::size_t>(i) % designs().size()], Pose{at, 0.3 * i});
    for (CrewMember& m : u.crew_members) {
      if (std::holds_alternative<CrewRole::Driver>(m.role.value)) m.task = Task{Task::Drive{}};
      if (const auto* g = std::get_if<CrewRole::Gunner>(&m.role.value)) m.task = Task{Task::Lay{g->mount}};
    }
    u.controls.throttle = 0.7;
    u.controls.steer = i % 2 ? 0.5 : -0.5;
    u.controls.aim = Vec2{0.0, 0.0};
    w.add_unit(std::move(u));
  }
  return w;
}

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
