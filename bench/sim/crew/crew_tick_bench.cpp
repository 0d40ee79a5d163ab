// One unit's crew tick, in steady state, for the sample designs: standing
// idle, loading and firing with rounds counted from the racks, fighting a
// fire, and with gunner and loader riding a turret that slews to and fro
// (its floors posed at the turret's exact angle every step, made from the
// last step's floors). Each case first runs 10 s of steps so the crew have taken
// their tasks and walked to their places; an iteration is one step.

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "sim/crew/sample_vehicles.hpp"
#include "sim/crew/turret_seats.hpp"
#include "sim/design/samples.hpp"
#include "sim/unit/unit.hpp"

namespace {

using namespace sim;

const Vehicle& casemate() {
  static const Vehicle v = samples::casemate_tank().compile_vehicle();
  return v;
}
const Vehicle& shield_crewed() {
  static const Vehicle v = contents::crewed_turrets(samples::casemate_tank(), true).compile_vehicle();
  return v;
}
const Vehicle& light_tank() {
  static const Vehicle v = samples::light_tank().compile_vehicle();
  return v;
}

enum class Scene { Idle, Loading, Fire, Slewing };

// What the world would do around the crew: fire a ready gun, swing a turret.
void surroundings(Unit& u, Scene scene, long step) {
  if (scene == Scene::Loading) {
    for (std::size_t g = 0; g < u.reload.size(); ++g)
      if (u.reload[g] <= 0.0 && u.has_round(g) && u.round_in_breech(g)) u.gun_fired(g);
  }
  if (scene == Scene::Fire && u.stores.fires.empty()) {
    Fire f;
    f.source = Store{Store::Rack{0}};
    f.strength = 1.0;
    u.stores.fires.push_back(f);
  }
  if (scene == Scene::Slewing) {
    // To and fro across 1.2 rad at 0.6 rad/s.
    const double t = static_cast<double>(step) / 60.0;
    const double phase = std::fmod(t, 4.0);
    const double angle = phase < 2.0 ? -0.6 + 0.6 * phase : 0.6 - 0.6 * (phase - 2.0);
    for (std::size_t m = 0; m < u.mounts.size(); ++m) {
      u.mounts[m].velocity = phase < 2.0 ? 0.6 : -0.6;
      u.mounts[m].angle = u.vehicle.mounts[m].traverse.centre + angle;
    }
  }
}

void run(benchmark::State& state, const Vehicle& v, Scene scene, std::uint32_t crew) {
  Unit u("bench", 0, Brain{Brain::Player{}}, v, Pose{});
  u.crew = crew;
  u.controls.aim = Vec2{60.0, 5.0};
  u.controls.fire = scene == Scene::Loading || scene == Scene::Slewing;
  if (scene == Scene::Slewing) u.gun_service[0].breech = Breech{Breech::Empty{}};
  long step = 0;
  for (; step < 600; ++step) {
    surroundings(u, scene, step);
    benchmark::DoNotOptimize(u.crew_tick());
  }
  for (auto _ : state) {
    surroundings(u, scene, step++);
    benchmark::DoNotOptimize(u.crew_tick());
  }
  state.counters["members"] = static_cast<double>(u.crew_members.size());
  state.counters["plans"] = static_cast<double>(u.crew_nav.plans);
}

void BM_CrewIdle(benchmark::State& s) { run(s, casemate(), Scene::Idle, 4); }
void BM_CrewLoading(benchmark::State& s) { run(s, casemate(), Scene::Loading, 4); }
void BM_CrewFire(benchmark::State& s) { run(s, casemate(), Scene::Fire, 4); }
void BM_CrewSlewingShield(benchmark::State& s) { run(s, shield_crewed(), Scene::Slewing, 5); }
void BM_CrewSlewingTurret(benchmark::State& s) { run(s, light_tank(), Scene::Slewing, 5); }
void BM_CrewLightTankIdle(benchmark::State& s) { run(s, light_tank(), Scene::Idle, 5); }

BENCHMARK(BM_CrewIdle)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CrewLoading)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CrewFire)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CrewSlewingShield)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CrewSlewingTurret)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CrewLightTankIdle)->Unit(benchmark::kMicrosecond);

}  // namespace
