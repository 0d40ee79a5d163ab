// The computer commanders: building the route graph of a battlefield for a
// vehicle clearance, one route query across it, one think of a Normal
// Hunter among sixteen, and the world step of a battle of sixteen Hunters;
// the roses of a design built once, one facing decision, one weak-spot
// choice, and every tick of a battle of sixteen Hard Hunters, from a cold
// start (roses not built yet) and once the roses are built.
//
// The goals: a battle of sixteen Normal Hunters still steps at 30 times real
// time on one core, 1800 steps a second (555 us a step); in a battle of
// sixteen Hard Hunters no tick takes longer than a frame (16.7 ms) once the
// roses are built.
//
// The cold start is measured by the first benchmark of the program and holds
// only when it runs first (alone, or with no filter): the roses are built
// once per process.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>
#include <numbers>

#include "sim/ai/driver.hpp"
#include "sim/ai/facing.hpp"
#include "sim/ai/nav_graph.hpp"
#include "sim/ai/rose.hpp"
#include "sim/ai/rose_cache.hpp"
#include "sim/ai/spread.hpp"
#include "sim/ai/weak_spot.hpp"
#include "tests/sim/ai/ai_fixtures.hpp"

namespace {

using namespace sim;

// Sixteen Hunters of the skill, two teams of eight, on the obstacle square,
// every newer behaviour on.
World sixteen(AiSkill skill, Mind mind) {
  World w = test::obstacle_square();
  const Vehicle* designs[4] = {&test::light_tank(), &test::armoured_car(), &test::casemate(), &test::light_tank()};
  for (int k = 0; k < 16; ++k) {
    const int side = k % 2;
    const double x = side == 0 ? -100.0 : 100.0;
    const double y = -70.0 + 20.0 * (k / 2);
    Unit u = test::hunter("hunter " + std::to_string(k), static_cast<std::uint8_t>(side), skill, *designs[k % 4],
                          Pose{{x, y}, side == 0 ? 0.0 : std::numbers::pi});
    u.ai.mind = mind;
    w.add_unit(std::move(u));
  }
  return w;
}

World sixteen() { return sixteen(AiSkill::Normal, Mind{}); }
World sixteen_hard() { return sixteen(AiSkill::Hard, Mind{1, 0}); }

// Steps a battle of sixteen Hard Hunters for a minute, or to its end, timing
// every tick: the mean and the worst (ms), the tick the worst was, the
// worst after the first second (the preparation done), and how many units
// were knocked out by the end.
struct Ticks {
  double mean = 0.0;
  double worst = 0.0;
  std::uint64_t worst_at = 0;
  double worst_later = 0.0;
  std::uint64_t count = 0;
  std::size_t knocked_out = 0;
};

Ticks hard_battle() {
  World w = sixteen_hard();
  Ticks t;
  double total = 0.0;
  while (w.tick < 3600 && !test::decided(w)) {
    const auto start = std::chrono::steady_clock::now();
    w.step();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    total += ms;
    if (ms > t.worst) {
      t.worst = ms;
      t.worst_at = w.tick;
    }
    if (w.tick > 60) t.worst_later = std::max(t.worst_later, ms);
    ++t.count;
  }
  for (const Unit& u : w.units) t.knocked_out += u.is_knocked_out() ? 1 : 0;
  t.mean = t.count ? total / static_cast<double>(t.count) : 0.0;
  return t;
}

void report(benchmark::State& state, const Ticks& t) {
  state.counters["mean tick ms"] = t.mean;
  state.counters["worst tick ms"] = t.worst;
  state.counters["worst at tick"] = static_cast<double>(t.worst_at);
  state.counters["worst after 1 s ms"] = t.worst_later;
  state.counters["ticks"] = static_cast<double>(t.count);
  state.counters["knocked out"] = static_cast<double>(t.knocked_out);
}

// First of the program: the roses are built while the battle runs.
void BM_HardBattleColdStart(benchmark::State& state) {
  Ticks t;
  for (auto _ : state) t = hard_battle();
  report(state, t);
  state.counters["roses built"] = static_cast<double>(rose::fire_cache().builds() + rose::armour_cache().builds());
}
BENCHMARK(BM_HardBattleColdStart)->Iterations(1)->Unit(benchmark::kMillisecond);

// The same battle again, every rose it needs already built.
void BM_HardBattleTicks(benchmark::State& state) {
  (void)hard_battle();
  const std::size_t built = rose::fire_cache().builds() + rose::armour_cache().builds();
  Ticks worst;
  double mean = 0.0;
  int runs = 0;
  for (auto _ : state) {
    const Ticks t = hard_battle();
    mean += t.mean;
    ++runs;
    if (t.worst > worst.worst) worst.worst = t.worst, worst.worst_at = t.worst_at;
    worst.worst_later = std::max(worst.worst_later, t.worst_later);
    worst.count = t.count;
    worst.knocked_out = t.knocked_out;
  }
  worst.mean = runs ? mean / runs : 0.0;
  report(state, worst);
  state.counters["roses built meanwhile"] =
      static_cast<double>(rose::fire_cache().builds() + rose::armour_cache().builds() - built);
}
BENCHMARK(BM_HardBattleTicks)->Iterations(3)->Unit(benchmark::kMillisecond);

// The two roses of one design built from nothing, without the cache: the
// light tank's firepower rose, and its armour rose against the light tank's
// own round at its Hard spread.
void BM_FirepowerRoseBuild(benchmark::State& state) {
  const Vehicle& v = test::light_tank();
  for (auto _ : state) {
    rose::FirepowerRose r = rose::build_firepower_rose(v);
    benchmark::DoNotOptimize(r.turn_rate);
  }
}
BENCHMARK(BM_FirepowerRoseBuild)->Unit(benchmark::kMillisecond);

void BM_ArmourRoseBuild(benchmark::State& state) {
  const Vehicle& v = test::light_tank();
  const Unit u("enemy", 1, Brain{}, v, Pose{});
  const auto gun = facing::their_gun(u, AiSkill::Hard);
  if (!gun) {
    state.SkipWithError("the light tank has no gun");
    return;
  }
  const double key = rose::spread_key(gun->spread);
  for (auto _ : state) {
    rose::ArmourRose r = rose::build_armour_rose(v, gun->round, key);
    benchmark::DoNotOptimize(r.values[0][0]);
  }
}
BENCHMARK(BM_ArmourRoseBuild)->Unit(benchmark::kMillisecond);

// A Hard Hunter among sixteen, under way, turning over its heading against
// the enemies it sees (the roses already built).
void BM_FacingDecision(benchmark::State& state) {
  World w = sixteen_hard();
  for (int k = 0; k < 600; ++k) w.step();
  const std::size_t me = 4;
  const std::size_t target = w.units[me].ai.target.value_or(5);
  for (auto _ : state) {
    auto choice = facing::decide(w, me, AiSkill::Hard, target, std::nullopt);
    benchmark::DoNotOptimize(choice);
  }
}
BENCHMARK(BM_FacingDecision)->Unit(benchmark::kMicrosecond);

// A Hard Hunter choosing afresh where on its target to aim among the weak
// spots, with nothing kept from before.
void BM_WeakSpotChoice(benchmark::State& state) {
  World w = sixteen_hard();
  for (int k = 0; k < 600; ++k) w.step();
  const std::size_t me = 4;
  const std::size_t target = w.units[me].ai.target.value_or(5);
  const Unit& u = w.units[me];
  const auto gun = aim::main_gun(u);
  if (!gun) {
    state.SkipWithError("no main gun");
    return;
  }
  const std::optional<Scatter> scatter = u.scatter(gun->first);
  const aim::ShotPlan plan{gun->second, me, u.com(), scatter ? scatter->total : 0.0, 0.0015, AiSkill::Hard};
  const AimMemory memory;
  for (auto _ : state) {
    auto choice = aim::choose_or_keep_by(w, plan, target, memory, std::nullopt, false);
    benchmark::DoNotOptimize(choice);
  }
  state.counters["candidates"] = static_cast<double>(aim::weak_spots(w, plan, target, memory).size());
  state.counters["range m"] = geom::length(w.units[target].com() - u.com());
  state.counters["in sight"] = w.sight_blocked(u.com(), w.units[target].com()) ? 0.0 : 1.0;
}
BENCHMARK(BM_WeakSpotChoice)->Unit(benchmark::kMicrosecond);

// The stored obstacle layouts: the flat square of the world tests and the
// obstacle square of the pinned battle.
World layout(int which) { return which == 0 ? test::square() : test::obstacle_square(); }

void BM_RouteGraphBuild(benchmark::State& state) {
  const World w = layout(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    NavGraph g = NavGraph::build(w.obstacles, w.half_size, 2.5);
    benchmark::DoNotOptimize(g.links.data());
  }
  const NavGraph g = NavGraph::build(w.obstacles, w.half_size, 2.5);
  std::size_t links = 0;
  for (const auto& l : g.links) links += l.size();
  state.counters["nodes"] = static_cast<double>(g.nodes.size());
  state.counters["links"] = static_cast<double>(links / 2);
  state.SetLabel(state.range(0) == 0 ? "flat square" : "obstacle square");
}
BENCHMARK(BM_RouteGraphBuild)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_RouteQuery(benchmark::State& state) {
  const World w = test::obstacle_square();
  const NavGraph g = NavGraph::build(w.obstacles, w.half_size, 2.5);
  // From behind one short wall to behind the other, past the middle wall.
  const Vec2 from{-40, 50};
  const Vec2 to{40, -50};
  std::size_t points = 0;
  for (auto _ : state) {
    auto route = g.route(from, to);
    points = route ? route->size() : 0;
    benchmark::DoNotOptimize(route);
  }
  state.counters["way points"] = static_cast<double>(points);
}
BENCHMARK(BM_RouteQuery)->Unit(benchmark::kMicrosecond);

void BM_NormalThink(benchmark::State& state) {
  World w = sixteen();
  for (int k = 0; k < 120; ++k) w.step();  // under way, targets chosen, graphs built
  for (auto _ : state) {
    w.units[5].ai.next_think = w.time;
    ai::drive(w, 5, AiSkill::Normal);
    benchmark::DoNotOptimize(w.units[5].controls);
  }
}
BENCHMARK(BM_NormalThink)->Unit(benchmark::kMicrosecond);

void BM_HunterBattleStep(benchmark::State& state) {
  const World start = sixteen();
  World w = start;
  std::uint64_t steps = 0;
  for (auto _ : state) {
    if (w.tick >= 3600) {
      state.PauseTiming();
      w = start;
      state.ResumeTiming();
    }
    w.step();
    ++steps;
  }
  state.counters["steps/s"] = benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HunterBattleStep)->Unit(benchmark::kMicrosecond);

}  // namespace
