// One step of a battle's rules with 30 units on Crossroads: with the
// commanders' goals already on the zone (the usual case: three flags and a
// flank rewritten), and with every goal recomputed (24 clearance tests and
// up to 24 route searches a unit).

#include <benchmark/benchmark.h>

#include "tests/sim/scenario/battle_fixture.hpp"

namespace sim {
namespace {

// Fifteen defenders round the zone, fifteen raiders behind team 1's spawns,
// every one computer-driven; the wave has just been released.
test::Battle thirty() {
  const Map map = maps::crossroads();
  test::Battle b = test::wave_defence(map, {3, Difficulty::Normal, 0}, {}, AiSkill::Normal, 5);
  const StockDesign designs[] = {StockDesign::LightTank, StockDesign::MediumTank, StockDesign::Jackal,
                                 StockDesign::ScoutCar, StockDesign::AssaultGun};
  b.deploy(map, 0, 15, designs, 0, Brain{Brain::Hunter{AiSkill::Normal}});
  b.deploy(map, 1, 15, designs, 2, Brain{Brain::Hunter{AiSkill::Normal}});
  b.world.scenario->rules.wave_defence()->phase.value = WavePhase::Wave{0.0};
  return b;
}

void BM_ScenarioStepGoalsCached(benchmark::State& state) {
  test::Battle b = thirty();
  Scenario s = std::move(*b.world.scenario);
  b.world.scenario.reset();
  s.step(b.world);  // goals set once, the route graphs built
  for (auto _ : state) {
    s.step(b.world);
    benchmark::DoNotOptimize(s.zone.progress);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_ScenarioStepGoalsCached)->Unit(benchmark::kMicrosecond);

void BM_ScenarioStepGoalsRecomputed(benchmark::State& state) {
  test::Battle b = thirty();
  Scenario s = std::move(*b.world.scenario);
  b.world.scenario.reset();
  s.step(b.world);
  for (auto _ : state) {
    for (Unit& u : b.world.units) u.ai.goal.reset();
    s.step(b.world);
    benchmark::DoNotOptimize(s.zone.progress);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_ScenarioStepGoalsRecomputed)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace sim
