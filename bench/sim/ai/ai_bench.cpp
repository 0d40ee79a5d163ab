// The computer commanders: building the route graph of a battlefield for a
// vehicle clearance, one route query across it, one think of a Normal
// Hunter among sixteen, and the world step of a battle of sixteen Hunters.
//
// The goal: a battle of sixteen Hunters still steps at 30 times real time on
// one core, 1800 steps a second (555 us a step).

#include <benchmark/benchmark.h>

#include <string>

#include "sim/ai/driver.hpp"
#include "sim/ai/nav_graph.hpp"
#include "tests/sim/ai/ai_fixtures.hpp"

namespace {

using namespace sim;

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

// Sixteen Normal Hunters, two teams of eight, on the obstacle square.
World sixteen() {
  World w = test::obstacle_square();
  const Vehicle* designs[4] = {&test::light_tank(), &test::armoured_car(), &test::casemate(), &test::light_tank()};
  for (int k = 0; k < 16; ++k) {
    const int side = k % 2;
    const double x = side == 0 ? -100.0 : 100.0;
    const double y = -70.0 + 20.0 * (k / 2);
    w.add_unit(test::hunter("hunter " + std::to_string(k), static_cast<std::uint8_t>(side), AiSkill::Normal,
                            *designs[k % 4], Pose{{x, y}, side == 0 ? 0.0 : 3.141592653589793}));
  }
  return w;
}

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
