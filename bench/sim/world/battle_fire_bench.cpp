// Weapons in battle: two units of every sample design exchanging fire on
// the proving ground's field for 3600 ticks (ticks and strikes per second,
// the time of the phases that fly and strike, fire and burn), the parts of one armour-piercing strike
// on a light tank (the strike with its report, the damage, the report alone),
// the fire phase of a burning unit, and the hit targets a shell in flight
// looks at: every unit posed per shell, or posed once and picked by distance.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "sim/crew/sample_vehicles.hpp"
#include "sim/design/samples.hpp"
#include "sim/hit_report/build.hpp"
#include "sim/world/world.hpp"
#include "sim/core/angles.hpp"

namespace {

using namespace sim;

const Vehicle& light_tank() {
  static const Vehicle v = samples::light_tank().compile_vehicle();
  return v;
}

const std::vector<Vehicle>& designs() {
  static const std::vector<Vehicle> v = {samples::light_tank().compile_vehicle(),
                                         samples::armoured_car().compile_vehicle(),
                                         samples::casemate_tank().compile_vehicle(),
                                         samples::twin_gun_carrier().compile_vehicle()};
  return v;
}

void man(Unit& u) {
  for (CrewMember& m : u.crew_members) {
    if (std::holds_alternative<CrewRole::Driver>(m.role.value)) m.task = Task{Task::Drive{}};
    if (const auto* g = std::get_if<CrewRole::Gunner>(&m.role.value)) m.task = Task{Task::Lay{g->mount}};
  }
}

// A light tank at the origin and a shooter 60 m west.
World range() {
  World w;
  w.half_size = 150.0;
  w.seed = 3;
  w.add_unit(Unit("shooter", 0, Brain{Brain::Player{}}, light_tank(), Pose{{-60, 0}, 0.0}));
  w.add_unit(Unit("target", 1, Brain{Brain::Player{}}, light_tank(), Pose{{0, 0}, 0.0}));
  for (Unit& u : w.units) man(u);
  return w;
}

// The 37 mm AP round of the light tank, arriving at the hull's flank.
Flying ap_shell() {
  Flying f;
  f.shell = light_tank().guns.front().rounds.front();
  f.pos = f.origin = {-4.0, 0.3};
  f.dir = {1.0, 0.0};
  f.speed = f.shell.muzzle_velocity;
  f.shooter = 0;
  f.travelled = 56.0;
  f.seed = 17;
  return f;
}

// Two units of each sample design, teams alternating, 24 m apart in two rows
// facing each other across the open south of the proving ground; every one a
// Gunner with rounds not counted.
World battle() {
  World ground = World::proving_ground(light_tank(), 5);
  World w;
  w.half_size = ground.half_size;
  w.seed = 5;
  w.obstacles = std::move(ground.obstacles);
  for (std::size_t k = 0; k < 2 * designs().size(); ++k) {
    const std::uint8_t team = static_cast<std::uint8_t>(k % 2);
    const double x = -90.0 + 12.0 * static_cast<double>(k);
    std::string name = "unit ";
    name += std::to_string(k);
    Unit u(name, team, Brain{Brain::Gunner{}}, designs()[k / 2],
           Pose{{x, team == 0 ? -52.0 : -28.0}, team == 0 ? sim::half_pi : -sim::half_pi});
    man(u);
    u.stores.ammo_limited = false;
    w.add_unit(std::move(u));
  }
  return w;
}

// 3600 steps of that battle, phase by phase; the phases with their own
// counters are the shells in flight with their strikes (damage, harm and
// hit reports included), the guns firing (with recoil and barrel checks)
// and the fires; the rest is summed.
void BM_Battle(benchmark::State& state) {
  const World start = battle();
  using Clock = std::chrono::steady_clock;
  double flight = 0.0, firing = 0.0, fires = 0.0, rest = 0.0;
  std::uint64_t strikes = 0, fired = 0, ticks = 0, reports = 0;
  for (auto _ : state) {
    state.PauseTiming();
    World w = start;
    state.ResumeTiming();
    for (int t = 0; t < 3600; ++t) {
      const std::size_t before = w.shots.size();
      const auto t0 = Clock::now();
      w.rebuild_obstacle_index();
      w.run_brains();
      w.update_threat_flags();
      w.advance_units();
      const auto t1 = Clock::now();
      w.burn();
      const auto t2 = Clock::now();
      w.clear_wrecks();
      w.resolve_collisions();
      const auto t3 = Clock::now();
      w.fly_shells();
      const auto t4 = Clock::now();
      w.fire_guns();
      const auto t5 = Clock::now();
      const std::size_t struck = w.shots.size() - before;
      for (std::size_t r = w.reports.size(); r-- > 0 && w.reports[r].tick == w.tick;) ++reports;
      w.advance_clock();
      const auto t6 = Clock::now();
      const auto s = [](auto a, auto b) { return std::chrono::duration<double>(b - a).count(); };
      rest += s(t0, t1) + s(t2, t3) + s(t5, t6);
      fires += s(t1, t2);
      flight += s(t3, t4);
      firing += s(t4, t5);
      strikes += struck;
    }
    fired += w.shots_fired;
    ticks += 3600;
  }
  const double total = flight + firing + fires + rest;
  state.counters["ticks_per_s"] = static_cast<double>(ticks) / total;
  state.counters["strikes_per_s"] = static_cast<double>(strikes) / total;
  state.counters["strikes"] = static_cast<double>(strikes) / static_cast<double>(state.iterations());
  state.counters["rounds"] = static_cast<double>(fired) / static_cast<double>(state.iterations());
  state.counters["reports"] = static_cast<double>(reports) / static_cast<double>(state.iterations());
  const double per_tick = 1e6 / static_cast<double>(ticks);
  state.counters["flight_strikes_us"] = flight * per_tick;
  state.counters["firing_us"] = firing * per_tick;
  state.counters["fires_us"] = fires * per_tick;
  state.counters["rest_us"] = rest * per_tick;
}
BENCHMARK(BM_Battle)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_StrikeWithReport(benchmark::State& state) {
  World w = range();
  const Flying f = ap_shell();
  const World fresh = w;
  std::size_t reports = 0;
  for (auto _ : state) {
    w.strike(f, 1.5);
    reports += w.reports.size();
    state.PauseTiming();
    w = fresh;
    state.ResumeTiming();
  }
  state.counters["reports"] = static_cast<double>(reports) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_StrikeWithReport)->Unit(benchmark::kMicrosecond);

// The shot record of the AP strike and what a report is built from.
struct Recorded {
  World before = range();
  World after = range();
  Shot shot;
  hit_report::Draft draft;
  Recorded() {
    const Flying f = ap_shell();
    after.strike(f, 1.5);
    shot = after.shots.back();
    draft.befores.push_back(hit_report::Before::of(before.units, 1));
  }
};

void BM_ApplyDamage(benchmark::State& state) {
  const Recorded r;
  World w = r.before;
  for (auto _ : state) {
    w.apply_damage(r.shot.result, r.shot.owners);
    state.PauseTiming();
    w = r.before;
    state.ResumeTiming();
  }
  state.counters["holes"] = static_cast<double>(r.shot.result.holes.size());
}
BENCHMARK(BM_ApplyDamage)->Unit(benchmark::kMicrosecond);

void BM_HitReport(benchmark::State& state) {
  const Recorded r;
  const Shell& fired = light_tank().guns.front().rounds.front();
  std::size_t bytes = 0;
  for (auto _ : state) {
    hit_report::Draft d = r.draft;
    std::vector<HitReport> made =
        std::move(d).finish({r.after.units, r.after.reports, r.after.tick, r.after.time}, r.shot.result, r.shot.owners, r.shot.segment_units, fired, 0, 0);
    benchmark::DoNotOptimize(made.data());
    if (bytes == 0 && !made.empty()) {
      std::string text;
      hit_report::write(made.front(), text);
      bytes = text.size();
    }
  }
  state.counters["report_bytes"] = static_cast<double>(bytes);
  state.counters["segments"] = static_cast<double>(r.shot.result.segments.size());
}
BENCHMARK(BM_HitReport)->Unit(benchmark::kMicrosecond);

void BM_HitReportWrite(benchmark::State& state) {
  const Recorded r;
  const HitReport report = r.after.reports.front();
  std::string text;
  for (auto _ : state) {
    text.clear();
    hit_report::write(report, text);
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_HitReportWrite);

void BM_HitReportRead(benchmark::State& state) {
  const Recorded r;
  std::string text = "[";
  hit_report::write(r.after.reports.front(), text);
  text += "]";
  for (auto _ : state) {
    auto back = hit_report::read_list(text);
    benchmark::DoNotOptimize(back);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_HitReportRead);

// A light tank with its fuel tank and a rack on fire.
void BM_FirePhaseBurning(benchmark::State& state) {
  World w = range();
  w.units[1].ignite(Store{Store::Tank{0}}, 0.5);
  w.units[1].ignite(Store{Store::Rack{1}}, 0.5);
  const World start = w;
  int steps = 0;
  for (auto _ : state) {
    w.burn();
    if (++steps == 600) {
      state.PauseTiming();
      w = start;
      steps = 0;
      state.ResumeTiming();
    }
  }
}
BENCHMARK(BM_FirePhaseBurning)->Unit(benchmark::kMicrosecond);

// n units in a ring 40 m across and 2n shells crossing it: the hit targets
// of every shell, posing every unit for each shell or posing them once.
World crowd(int n) {
  World w;
  w.half_size = 150.0;
  for (int i = 0; i < n; ++i) {
    const double a = sim::two_pi * i / n;
    std::string name = "u";
    name += std::to_string(i);
    w.add_unit(Unit(name, static_cast<std::uint8_t>(i % 2), Brain{Brain::Player{}},
                    designs()[static_cast<std::size_t>(i) % designs().size()], Pose{{40 * std::cos(a), 40 * std::sin(a)}, a}));
  }
  return w;
}

void BM_TargetsPerShell(benchmark::State& state) {
  const World w = crowd(static_cast<int>(state.range(0)));
  const int shells = 2 * static_cast<int>(state.range(0));
  const std::vector<std::size_t> none;
  for (auto _ : state)
    for (int s = 0; s < shells; ++s) {
      HitTargets t = w.targets_among(std::nullopt, std::span<const std::size_t>(none));
      benchmark::DoNotOptimize(t.targets.data());
    }
}
BENCHMARK(BM_TargetsPerShell)->Arg(4)->Arg(16)->Arg(32)->Unit(benchmark::kMicrosecond);

void BM_TargetsPosedOnce(benchmark::State& state) {
  const World w = crowd(static_cast<int>(state.range(0)));
  const int shells = 2 * static_cast<int>(state.range(0));
  const std::vector<std::size_t> none;
  for (auto _ : state) {
    const PosedUnits posed(w);
    for (int s = 0; s < shells; ++s) {
      // A shell's stretch of one step, somewhere in the ring.
      const double a = sim::two_pi * s / shells;
      const Vec2 from{30 * std::cos(a), 30 * std::sin(a)};
      HitTargets t = posed.near(from, from + Vec2{10.0 * std::cos(a + 1), 10.0 * std::sin(a + 1)}, 0.6, std::nullopt, none);
      benchmark::DoNotOptimize(t.targets.data());
    }
  }
}
BENCHMARK(BM_TargetsPosedOnce)->Arg(4)->Arg(16)->Arg(32)->Unit(benchmark::kMicrosecond);

}  // namespace
