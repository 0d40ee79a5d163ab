// The battle's step against its goal of 60 times real time: sixteen
// computer-driven units, eight against eight on Crossroads heading for the
// zone, fog of war off and on, every tick of the first minute timed from
// tick 0 (so the first second's planning counts); sixteen Hard commanders'
// first five ticks, the first run of the process (roses not built) and once
// built; four commanders with no order patrolling Crossroads in the fog;
// the route graph of the largest city map built afresh and one route
// query across it. Each tick is timed in the thread's CPU time, so a loaded
// machine stretches the figures less than wall time would.
//
// Run: taskset -c 5 build/rel/bench/battle_speed_bench (the cold run holds
// only as the program's first benchmark).

#include <fmt/format.h>
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "sim/world/nav_cache.hpp"
#include "sim/ai/nav_graph.hpp"
#include "sim/core/checksum.hpp"
#include "tests/sim/scenario/battle_fixture.hpp"

namespace sim {
namespace {

constexpr std::uint64_t seed = 1;

double cpu_ms() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return 1e3 * static_cast<double>(t.tv_sec) + 1e-6 * static_cast<double>(t.tv_nsec);
}

const std::vector<Map>& speed_maps() {
  static const std::vector<Map> m = maps::all();
  return m;
}

const Map& map_named(const char* name) {
  for (const Map& m : speed_maps())
    if (m.name == name) return m;
  std::abort();
}

// Sixteen units of the stock roster in turn (the boss vehicle left out),
// eight a side, team 1 attacking the map's zone with no time limit.
test::Battle sixteen_on(const Map& map, AiSkill skill, bool fog) {
  test::Battle b;
  b.world = World::from_map(map, seed);
  if (fog) b.world.enable_fog(FogSettings{});
  Scenario s;
  s.zone.pos = map.objectives.front().centre;
  s.zone.radius = map.objectives.front().radius;
  s.rules.value = Rules::AttackDefence{AttackDefence{{1, 1e9, 30, 10}, false}};
  b.world.scenario = std::move(s);
  std::vector<StockDesign> designs;
  for (const roster::Entry& e : roster::ENTRIES)
    if (e.design != StockDesign::Battleship) designs.push_back(e.design);
  const Brain brain{Brain::Hunter{skill}};
  b.deploy(map, 0, 8, designs, 0, brain);
  b.deploy(map, 1, 8, designs, 0, brain);
  return b;
}

// Steps `ticks` ticks from tick 0, timing each one.
std::vector<double> timed_ticks(test::Battle& b, std::uint64_t ticks) {
  std::vector<double> ms;
  ms.reserve(ticks);
  for (std::uint64_t t = 0; t < ticks; ++t) {
    const double start = cpu_ms();
    b.step();
    ms.push_back(cpu_ms() - start);
  }
  return ms;
}

void label_hash(benchmark::State& state, const World& w) {
  char hash[24];
  std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(checksum::hash_of(w)));
  state.SetLabel(hash);
}

// Sixteen Hard commanders on Crossroads: ticks 0 to 4, each. The first run
// is the process's first battle (every rose built on the way), the second
// a fresh battle with the roses already built.
void BM_HardFirstTicks(benchmark::State& state) {
  std::vector<double> first, again;
  for (auto _ : state) {
    test::Battle cold = sixteen_on(map_named("Crossroads"), AiSkill::Hard, false);
    first = timed_ticks(cold, 5);
    test::Battle warm = sixteen_on(map_named("Crossroads"), AiSkill::Hard, false);
    again = timed_ticks(warm, 5);
  }
  for (std::size_t t = 0; t < 5; ++t) {
    state.counters[fmt::format("cold_t{}_ms", t)] = first[t];
    state.counters[fmt::format("t{}_ms", t)] = again[t];
  }
}
BENCHMARK(BM_HardFirstTicks)->Iterations(1)->Unit(benchmark::kMillisecond);

// The headline: a minute of battle from tick 0. Arguments: skill (1 Normal,
// 2 Hard), fog (0 off, 1 on).
void BM_SixteenUnitMinute(benchmark::State& state) {
  const auto skill = static_cast<AiSkill>(state.range(0));
  const bool fog = state.range(1) != 0;
  std::vector<double> ms;
  World end;
  for (auto _ : state) {
    test::Battle b = sixteen_on(map_named("Crossroads"), skill, fog);
    ms = timed_ticks(b, 3600);
    end = b.world;
  }
  double total = 0.0, first_second = 0.0, later = 0.0;
  for (std::size_t t = 0; t < ms.size(); ++t) {
    total += ms[t];
    (t < 60 ? first_second : later) = std::max(t < 60 ? first_second : later, ms[t]);
  }
  std::vector<double> sorted = ms;
  std::sort(sorted.begin(), sorted.end());
  state.counters["ticks_per_s"] = 1000.0 * static_cast<double>(ms.size()) / total;
  state.counters["p99_ms"] = sorted[sorted.size() * 99 / 100];
  state.counters["max_first_s_ms"] = first_second;
  state.counters["max_after_ms"] = later;
  label_hash(state, end);
}
BENCHMARK(BM_SixteenUnitMinute)
    ->ArgNames({"skill", "fog"})
    ->ArgsProduct({{1, 2}, {0, 1}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// Four Normal Hunters with no order and nobody to find, at their spawns on
// Crossroads in the fog, one of them with its engines knocked out: a minute
// of patrolling, each choosing a spot it can reach at every think.
void BM_FogPatrol(benchmark::State& state) {
  const Map& map = map_named("Crossroads");
  std::vector<StockDesign> designs;
  for (const roster::Entry& e : roster::ENTRIES)
    if (e.design != StockDesign::Battleship) designs.push_back(e.design);
  std::vector<double> ms;
  World end;
  for (auto _ : state) {
    test::Battle b;
    b.world = World::from_map(map, seed);
    b.world.enable_fog(FogSettings{});
    b.deploy(map, 1, 4, designs, 0, Brain{Brain::Hunter{AiSkill::Normal}});
    for (Component& e : b.world.units.back().engines) {
      e.health = 0.0;
      e.broken = true;
    }
    ms = timed_ticks(b, 3600);
    end = b.world;
  }
  double total = 0.0;
  for (double t : ms) total += t;
  std::vector<double> sorted = ms;
  std::sort(sorted.begin(), sorted.end());
  state.counters["ticks_per_s"] = 1000.0 * static_cast<double>(ms.size()) / total;
  state.counters["p99_ms"] = sorted[sorted.size() * 99 / 100];
  label_hash(state, end);
}
BENCHMARK(BM_FogPatrol)->Iterations(1)->Unit(benchmark::kMillisecond);

// The route graph of Trafalgar Square for a 3 m clearance, built afresh
// (a world asking for it finds the one its map already has in the process).
void BM_TrafalgarRouteGraph(benchmark::State& state) {
  const World w = World::from_map(map_named("Trafalgar Square"), seed);
  for (auto _ : state) benchmark::DoNotOptimize(NavGraph::build(w.obstacles, w.half_size, 3.0));
}
BENCHMARK(BM_TrafalgarRouteGraph)->Unit(benchmark::kMillisecond);

// The same graph as a fresh world on the map asks for it, once some world
// of the process has built it.
void BM_TrafalgarRouteGraphAgain(benchmark::State& state) {
  const Map& map = map_named("Trafalgar Square");
  {
    World first = World::from_map(map, seed);
    benchmark::DoNotOptimize(&first.nav.graph(first, 3.0));
  }
  for (auto _ : state) {
    World w = World::from_map(map, seed);
    benchmark::DoNotOptimize(&w.nav.graph(w, 3.0));
  }
}
BENCHMARK(BM_TrafalgarRouteGraphAgain)->Unit(benchmark::kMillisecond);

// One route query across Trafalgar Square, spawn to spawn, the graph built.
void BM_TrafalgarRouteQuery(benchmark::State& state) {
  const Map& map = map_named("Trafalgar Square");
  World w = World::from_map(map, seed);
  const NavGraph& g = w.nav.graph(w, 3.0);
  const Vec2 from = map.team_spawns[0].front().pos;
  const Vec2 to = map.team_spawns[1].front().pos;
  std::size_t points = 0;
  for (auto _ : state) {
    const auto route = g.route(from, to);
    points = route ? route->size() : 0;
    benchmark::DoNotOptimize(route);
  }
  state.counters["way_points"] = static_cast<double>(points);
}
BENCHMARK(BM_TrafalgarRouteQuery)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace sim
