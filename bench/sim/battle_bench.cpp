// Whole battles, the simulation's headline figure: N computer-driven units
// of the stock roster in two teams fighting over a map's zone (an attack
// and defence with no time limit, the fallen brought back as the match
// does), stepped after a warm-up of two seconds of battle, fog of war off
// and on; ticks per second, the median, 99th percentile and longest tick,
// the time of each phase of the world step against N, the costs paid once
// (maps, price list, boss
// design, stock vehicles, route graphs) apart, and the same end checksum
// from every run and from battles stepped on threads at once.
//
// Run: build/rel/bench/battle_bench (each battle runs once: its figures are
// counters of that run).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "sim/world/nav_cache.hpp"
#include "sim/ai/nav_graph.hpp"
#include "sim/career/forces.hpp"
#include "sim/core/checksum.hpp"
#include "sim/roster/boss.hpp"
#include "tests/sim/scenario/battle_fixture.hpp"

namespace sim {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::uint64_t seed = 1;
constexpr std::uint64_t warm_up = 120;   // ticks before the figures: routes planned, layouts built
constexpr std::uint64_t measured = 600;  // ticks measured: ten seconds of battle

double ms_since(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

// The roster's fighting vehicles, weakest first (the boss vehicle left out).
std::vector<StockDesign> roster_designs() {
  std::vector<StockDesign> out;
  for (const roster::Entry& e : roster::ENTRIES)
    if (e.design != StockDesign::Battleship) out.push_back(e.design);
  return out;
}

const std::vector<Map>& all_maps() {
  static const std::vector<Map> m = maps::all();
  return m;
}

// N units, half a side, team 1 attacking the map's first objective; fog of
// war with the standard settings when asked.
test::Battle make_battle(const Map& map, std::size_t n, AiSkill skill, bool fog = false) {
  test::Battle b;
  b.world = World::from_map(map, seed);
  if (fog) b.world.enable_fog(FogSettings{});
  Scenario s;
  if (!map.objectives.empty()) {
    s.zone.pos = map.objectives.front().centre;
    s.zone.radius = map.objectives.front().radius;
  } else {
    s.zone.radius = 20;
  }
  s.rules.value = Rules::AttackDefence{AttackDefence{{1, 1e9, 30, 10}, false}};
  b.world.scenario = std::move(s);
  const std::vector<StockDesign> designs = roster_designs();
  const Brain brain{Brain::Hunter{skill}};
  b.deploy(map, 0, n / 2, designs, 0, brain);
  b.deploy(map, 1, n - n / 2, designs, 0, brain);
  return b;
}

struct Ticks {
  std::vector<double> ms;  // one per measured tick
  std::uint64_t hash = 0;
};

Ticks run(test::Battle& b) {
  for (std::uint64_t t = 0; t < warm_up; ++t) b.step();
  Ticks out;
  out.ms.reserve(measured);
  for (std::uint64_t t = 0; t < measured; ++t) {
    const Clock::time_point start = Clock::now();
    b.step();
    out.ms.push_back(ms_since(start));
  }
  out.hash = checksum::hash_of(b.world);
  return out;
}

void report(benchmark::State& state, const Ticks& t, std::size_t units) {
  std::vector<double> sorted = t.ms;
  std::sort(sorted.begin(), sorted.end());
  double total = 0.0;
  for (double v : sorted) total += v;
  const auto at = [&](double q) { return sorted[static_cast<std::size_t>(q * static_cast<double>(sorted.size() - 1))]; };
  state.counters["units"] = static_cast<double>(units);
  state.counters["ticks_per_s"] = 1000.0 * static_cast<double>(sorted.size()) / total;
  state.counters["p50_ms"] = at(0.5);
  state.counters["p99_ms"] = at(0.99);
  state.counters["max_ms"] = sorted.back();
  char hash[24];
  std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(t.hash));
  state.SetLabel(hash);
}

// ---- Costs paid once ------------------------------------------------------------

void BM_ColdMaps(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(maps::all());
}
BENCHMARK(BM_ColdMaps)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ColdBossDesign(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(roster::boss::battleship());
}
BENCHMARK(BM_ColdBossDesign)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ColdStockVehicles(benchmark::State& state) {
  for (auto _ : state)
    for (const StockDesign d : roster_designs()) benchmark::DoNotOptimize(test::stock_vehicle(d));
}
BENCHMARK(BM_ColdStockVehicles)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ColdPriceList(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(career::missions::roster_prices());
}
BENCHMARK(BM_ColdPriceList)->Iterations(1)->Unit(benchmark::kMillisecond);

// The route graph of one vehicle width on each map, built afresh.
void BM_ColdRouteGraph(benchmark::State& state) {
  const Map& map = all_maps()[static_cast<std::size_t>(state.range(0))];
  const World w = World::from_map(map, seed);
  for (auto _ : state) benchmark::DoNotOptimize(NavGraph::build(w.obstacles, w.half_size, 3.0));
  state.SetLabel(map.name);
}
BENCHMARK(BM_ColdRouteGraph)->DenseRange(0, 7)->Unit(benchmark::kMillisecond);

// ---- Steady battles -------------------------------------------------------------

// Arguments: map index, N, skill (1 Normal, 2 Hard), fog (0 off, 1 on).
void BM_Battle(benchmark::State& state) {
  const Map& map = all_maps()[static_cast<std::size_t>(state.range(0))];
  const auto n = static_cast<std::size_t>(state.range(1));
  const auto skill = static_cast<AiSkill>(state.range(2));
  const bool fog = state.range(3) != 0;
  Ticks t;
  std::size_t units = 0;
  for (auto _ : state) {
    test::Battle b = make_battle(map, n, skill, fog);
    units = b.world.units.size();
    t = run(b);
  }
  report(state, t, units);
}
BENCHMARK(BM_Battle)
    ->ArgNames({"map", "n", "skill", "fog"})
    ->ArgsProduct({{0}, {2, 8, 16, 32, 64}, {1, 2}, {0, 1}})
    ->ArgsProduct({{1, 2, 3, 4, 5, 6, 7}, {16}, {1}, {0}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// Four copies of the 16-unit battle on Crossroads on threads at once: every
// copy ends on the single run's checksum.
void BM_BattlesOnThreads(benchmark::State& state) {
  const test::Battle start = make_battle(all_maps()[0], 16, AiSkill::Normal);
  test::Battle alone = start;
  const std::uint64_t expected = run(alone).hash;
  std::vector<Ticks> ticks(4);
  for (auto _ : state) {
    std::vector<std::thread> threads;
    for (Ticks& t : ticks)
      threads.emplace_back([&start, &t] {
        test::Battle b = start;
        t = run(b);
      });
    for (std::thread& th : threads) th.join();
  }
  for (const Ticks& t : ticks)
    if (t.hash != expected) state.SkipWithError("a battle on a thread ended on other bits");
  report(state, ticks[0], 16);
}
BENCHMARK(BM_BattlesOnThreads)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- Phases -----------------------------------------------------------------------

// The world step phase by phase, as World::step runs them. Checked first
// against World::step itself: a step that gained or lost a phase makes the
// breakdown stop with an error instead of measuring something else.
using Phase = void (*)(World&);
struct Named {
  const char* name;
  Phase phase;
};
constexpr Named phases[] = {
    {"obstacle_index", [](World& w) { w.rebuild_obstacle_index(); }},
    {"scenario", [](World& w) { w.run_scenario(); }},
    {"vision", [](World& w) { w.look(false); }},
    {"brains", [](World& w) { w.run_brains(); }},
    {"auto_turrets", [](World& w) { w.update_auto_turrets(); }},
    {"threat_flags", [](World& w) { w.update_threat_flags(); }},
    {"advance", [](World& w) { w.advance_units(); }},
    {"fires", [](World& w) { w.burn(); }},
    {"wrecks", [](World& w) { w.clear_wrecks(); }},
    {"collisions", [](World& w) { w.resolve_collisions(); }},
    {"shells", [](World& w) { w.fly_shells(); }},
    {"guns", [](World& w) { w.fire_guns(); }},
    {"clock", [](World& w) { w.advance_clock(); }},
};
constexpr std::size_t advance_phase = 6;

void BM_BattlePhases(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  test::Battle b = make_battle(all_maps()[0], n, AiSkill::Normal, state.range(1) != 0);
  for (std::uint64_t t = 0; t < warm_up; ++t) b.step();
  {
    test::Battle whole = b;
    test::Battle parts = b;
    for (int t = 0; t < 30; ++t) {
      whole.step();
      for (const Named& p : phases) p.phase(parts.world);
      parts.carry_out();
    }
    if (checksum::hash_of(whole.world) != checksum::hash_of(parts.world)) {
      state.SkipWithError("the world step's phases are not the ones listed here");
      return;
    }
  }
  std::vector<double> ms(std::size(phases), 0.0);
  double crew = 0.0;
  for (auto _ : state) {
    for (std::uint64_t t = 0; t < measured / 2; ++t) {
      for (std::size_t k = 0; k < std::size(phases); ++k) {
        if (k == advance_phase) {
          // The crew's part of the advance, measured on copies of the units
          // as they stand before it.
          std::vector<Unit> copies;
          for (const Unit& u : b.world.units)
            if (!u.cleared) copies.push_back(u);
          const Clock::time_point c = Clock::now();
          for (Unit& u : copies) benchmark::DoNotOptimize(u.crew_tick());
          crew += ms_since(c);
        }
        const Clock::time_point start = Clock::now();
        phases[k].phase(b.world);
        ms[k] += ms_since(start);
      }
      b.carry_out();
    }
  }
  const double ticks = static_cast<double>(measured / 2);
  double total = 0.0;
  for (std::size_t k = 0; k < ms.size(); ++k) {
    state.counters[std::string(phases[k].name) + "_us"] = 1000.0 * ms[k] / ticks;
    total += ms[k];
  }
  state.counters["crew_tick_us"] = 1000.0 * crew / ticks;
  state.counters["tick_us"] = 1000.0 * total / ticks;
}
BENCHMARK(BM_BattlePhases)
    ->ArgNames({"n", "fog"})
    ->ArgsProduct({{2, 8, 16, 32, 64}, {0, 1}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace sim
