// The crew walking grid's hot paths: building a large hull grid, searches to
// a goal that cannot be reached (every cell expanded), and what a turning
// turret costs each unit each tick (masking, relabelling and the joint).

#include <benchmark/benchmark.h>

#include <cmath>

#include "sim/nav/floors.hpp"
#include "sim/nav/joint.hpp"
#include "sim/nav/nav_grid.hpp"
#include "sim/vehicle/vehicle.hpp"
#include "tests/sim/nav/nav_fixtures.hpp"

namespace sim {
namespace {

// A 9 m x 3.5 m hull floor with bulkheads, engine and rack boxes and two doors.
FloorPlan large_hull() {
  FloorPlan plan;
  plan.floors.push_back({{{0, 0}, {9, 0}, {9, 3.5}, {0, 3.5}}});
  const Vec2 ring[] = {{0, 0}, {9, 0}, {9, 3.5}, {0, 3.5}};
  for (int k = 0; k < 4; ++k) plan.walls.push_back({ring[k], ring[(k + 1) % 4]});
  for (const double x : {3.0, 6.0}) {
    plan.walls.push_back({{x, 0}, {x, 1.4}});
    plan.walls.push_back({{x, 2.1}, {x, 3.5}});
    plan.doors.push_back({{{x - 0.05, 1.4}, {x + 0.05, 1.4}, {x + 0.05, 2.1}, {x - 0.05, 2.1}}, true});
  }
  for (int i = 0; i < 12; ++i) {
    const double x = 0.4 + 0.7 * i, y = i % 2 ? 0.3 : 2.6;
    plan.solids.push_back({{x, y}, {x + 0.4, y}, {x + 0.4, y + 0.5}, {x, y + 0.5}});
  }
  plan.hazards.push_back({{7, 1}, {8, 1}, {8, 2}, {7, 2}});
  return plan;
}

// The large hull with a crewed ring turret in its middle compartment.
struct TurretHull {
  Vehicle v;
  NavGrid hull;
  std::vector<TurretFloor> floors;

  TurretHull() {
    test::add_ring_turret(v, {.pivot = {4.5, 1.75}, .outer = 1.1, .inner = 0.95, .radius = 1.6, .gun_offset = {0.6, 0.0},
                              .breech_length = 0.5, .recoil_length = 0.35, .barrel_length = 3.0});
    hull = NavGrid::build(large_hull());
    floors.push_back(*TurretFloor::build(v, 0));
    floors[0].crewed = true;
  }
};

void BM_BuildLargeHull(benchmark::State& state) {
  const FloorPlan plan = large_hull();
  for (auto _ : state) benchmark::DoNotOptimize(NavGrid::build(plan));
  const NavGrid g = NavGrid::build(plan);
  state.counters["cells"] = static_cast<double>(g.size());
}
BENCHMARK(BM_BuildLargeHull)->Unit(benchmark::kMicrosecond);

void BM_SearchTiersUnreachable(benchmark::State& state) {
  FloorPlan plan;
  plan.floors.push_back({{{0, 0}, {10, 0}, {10, 10}, {0, 10}}});
  const NavGrid g = NavGrid::build(std::move(plan));
  const NavGrid::GoalTest never = [](Vec2) { return false; };
  const NavGrid::DoorCost free = [](std::size_t) { return std::optional<double>(0.0); };
  for (auto _ : state) benchmark::DoNotOptimize(g.search_tiers(0, std::span(&never, 1), free));
  state.counters["cells"] = static_cast<double>(g.size());
}
BENCHMARK(BM_SearchTiersUnreachable)->Unit(benchmark::kMicrosecond);

void BM_RouteTiersUnreachable(benchmark::State& state) {
  const TurretHull t;
  const double angles[] = {0.3};
  const Floors fl = nav::floors(t.hull, t.floors, t.v, angles);
  const auto start = fl.start(std::nullopt, {0.5, 1.75}, 0.3);
  const Floors::GoalTest never = [](std::size_t, Vec2) { return false; };
  const NavGrid::DoorCost free = [](std::size_t) { return std::optional<double>(0.0); };
  for (auto _ : state) benchmark::DoNotOptimize(fl.route_tiers(start->first, start->second, std::span(&never, 1), free));
}
BENCHMARK(BM_RouteTiersUnreachable)->Unit(benchmark::kMicrosecond);

// One unit's tick with a turning turret: a new angle key, so the hull is
// masked and relabelled, the floors linked and the joint built afresh.
// Argument: the turn per tick in 1e-4 rad (100: 0.6 rad/s at 60 ticks a
// second; 1: fine aim). Even the finest turn changes the clearance class of
// some cell under the turret, so no tick can reuse the last labels.
void BM_TurningTurretTick(benchmark::State& state) {
  const TurretHull t;
  nav::MaskScratch scratch;
  double angle = 0.0;
  const double step = static_cast<double>(state.range(0)) * 1e-4;  // rad per tick
  for (auto _ : state) {
    angle += step;
    const double angles[] = {angle};
    auto posed = nav::turret_poses(t.floors, t.v, angles);
    auto masked = std::make_shared<const NavGrid>(nav::masked_hull(t.hull, posed, &scratch));
    const Floors fl = nav::floors_from(std::move(posed), std::move(masked));
    benchmark::DoNotOptimize(Joint::build(t.floors, t.v, fl, std::nullopt));
  }
}
BENCHMARK(BM_TurningTurretTick)->Arg(100)->Arg(1)->Unit(benchmark::kMicrosecond);

// The masking alone, per new angle.
void BM_MaskHull(benchmark::State& state) {
  const TurretHull t;
  nav::MaskScratch scratch;
  double angle = 0.0;
  for (auto _ : state) {
    angle += 0.01;
    const double angles[] = {angle};
    const auto posed = nav::turret_poses(t.floors, t.v, angles);
    benchmark::DoNotOptimize(nav::masked_hull(t.hull, posed, &scratch));
  }
}
BENCHMARK(BM_MaskHull)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace sim
