// The turret sweep the compiler runs for every mount of every design it
// compiles, and the copy of a compiled vehicle that units, replicas and
// benchmark stands make freely.

#include <benchmark/benchmark.h>

#include <vector>

#include "sim/armour/blueprint.hpp"
#include "sim/armour/material.hpp"
#include "sim/design/mount.hpp"
#include "sim/fittings/drivetrain.hpp"
#include "sim/fittings/rack.hpp"
#include "sim/fittings/stores.hpp"
#include "sim/shell/shell.hpp"
#include "sim/vehicle/vehicle.hpp"

namespace {

using sim::Rotor;
using sim::Sweep;
using sim::Vec2;
using Box = sim::geom::Box;

Box box(Vec2 lo, Vec2 hi) { return {lo, Vec2{hi.x, lo.y}, hi, Vec2{lo.x, hi.y}}; }

// A turret 1.8 m square with a 75 mm gun (its barrel and recoil run as
// rotors), pivot at (0.5, 0), on a hull whose raised engine deck and a second
// mount's ring stand behind it and a periscope box beside it: the barrel
// meets the deck turning either way.
struct TypicalTurret {
  std::vector<Rotor> rotors;
  std::vector<Box> fixed;
  std::vector<std::pair<Vec2, double>> rings;
  Vec2 pivot{0.5, 0.0};

  TypicalTurret() {
    const sim::GunSlot slot{sim::Gun{0.075, 3.6, 0.45, 0.3, {}}, {0.7, 0.0}, 0.0};
    rotors.push_back(Rotor::whole(box({-0.9, -0.9}, {0.9, 0.9})));
    rotors.push_back(Rotor::whole(slot.barrel_outline()));
    rotors.push_back(Rotor::whole(slot.recoil_outline()));
    fixed = {box({-4.5, -1.5}, {-1.6, 1.5}), box({1.9, 1.2}, {2.2, 1.5})};
    rings = {{Vec2{-5.5, 0.0}, 0.5}};
  }

  Sweep sweep() const { return Sweep::build(rotors, pivot, fixed, rings); }
};

void BM_SweepTypicalTurret(benchmark::State& state) {
  const TypicalTurret t;
  std::uint64_t tests = 0;
  double pos = 0.0;
  double neg = 0.0;
  for (auto _ : state) {
    Sweep s = t.sweep();
    const sim::Clearance rest = s.clearance(0.0, true);
    benchmark::DoNotOptimize(rest);
    pos = s.room(0.0, 1.0).value_or(-1.0);
    neg = s.room(0.0, -1.0).value_or(-1.0);
    benchmark::DoNotOptimize(pos);
    tests = s.tests;
  }
  state.counters["tests"] = static_cast<double>(tests);
  state.counters["room_pos"] = pos;
  state.counters["room_neg"] = neg;
}
BENCHMARK(BM_SweepTypicalTurret);

// Fifty thousand obstacles in one spot: the sweep spends its whole budget.
void BM_SweepBudgetRunsOut(benchmark::State& state) {
  const std::vector<Rotor> rotors{Rotor::whole(box({0.1, -0.05}, {1.0, 0.05}))};
  const Vec2 c = Vec2::from_angle(2.0) * 0.6;
  const std::vector<Box> pile(50000, box(c - Vec2{0.01, 0.01}, c + Vec2{0.01, 0.01}));
  std::uint64_t tests = 0;
  for (auto _ : state) {
    Sweep s = Sweep::build(rotors, {}, pile, {});
    benchmark::DoNotOptimize(s.room(0.0, 1.0));
    tests = s.tests;
  }
  state.counters["tests"] = static_cast<double>(tests);
}
BENCHMARK(BM_SweepBudgetRunsOut)->Unit(benchmark::kMillisecond);

sim::Hull drawn_hull() {
  // A twelve-sided hull outline with an inner wall line, painted steel.
  std::vector<sim::StructLine> lines;
  std::vector<Vec2> outer;
  for (int i = 0; i < 12; ++i) outer.push_back(Vec2::from_angle(i * 0.5235987755982988) * 3.0);
  std::vector<Vec2> inner;
  for (int i = 0; i < 12; ++i) inner.push_back(Vec2::from_angle(i * 0.5235987755982988) * 2.9);
  for (int i = 0; i < 12; ++i) {
    lines.push_back({outer[i], outer[(i + 1) % 12], 0});
    lines.push_back({inner[i], inner[(i + 1) % 12], 0});
  }
  const std::vector<sim::PaintMark> paints{{Vec2{2.95, 0.0}, sim::MaterialId{1}}};
  return sim::blueprint::compile_shape(lines, {}, paints, sim::MaterialTable::standard().materials);
}

// Two mounts, three guns, racks, tanks, engines and tracks with their
// shapes; its caches built before copying, as a unit's vehicle has them.
sim::Vehicle typical_vehicle() {
  sim::Vehicle v;
  v.name = "Typical";
  v.hull = drawn_hull();
  const std::array<Vec2, 4> block{Vec2{-0.5, -0.3}, Vec2{0.5, -0.3}, Vec2{0.5, 0.3}, Vec2{-0.5, 0.3}};
  for (int m = 0; m < 2; ++m) {
    sim::CompiledMount mount;
    mount.name = m == 0 ? "Main" : "Rear";
    mount.hull = drawn_hull();
    v.mounts.push_back(mount);
  }
  for (int g = 0; g < 3; ++g) {
    sim::CompiledGun gun;
    gun.mount = g < 2 ? 0 : 1;
    gun.hull = sim::drivetrain::block_hull(block, 4);
    gun.rounds.resize(6);
    v.mounts[gun.mount].guns.push_back(v.guns.size());
    v.guns.push_back(gun);
  }
  for (int i = 0; i < 4; ++i) {
    v.racks.emplace_back();
    v.racks.back().rounds.resize(3);
    v.rack_shapes.push_back(sim::drivetrain::block_hull(block, 6));
    v.tanks.emplace_back();
    v.tank_shapes.push_back(sim::drivetrain::block_hull(block, 5));
  }
  v.engines.resize(1);
  v.engine_shapes.push_back(sim::drivetrain::block_hull(block, 2));
  v.tracks.resize(2);
  v.track_shapes = {sim::drivetrain::block_hull(block, 1), sim::drivetrain::block_hull(block, 1)};
  v.list_parts();
  v.boom_walls_cache->get([] { return std::vector<std::vector<sim::WallSegment>>(3, std::vector<sim::WallSegment>(500)); });
  return v;
}

void BM_CopyVehicle(benchmark::State& state) {
  const sim::Vehicle v = typical_vehicle();
  for (auto _ : state) {
    sim::Vehicle copy = v;
    benchmark::DoNotOptimize(copy);
    if (copy.boom_walls_cache != v.boom_walls_cache) state.SkipWithError("a copy must share the caches");
  }
}
BENCHMARK(BM_CopyVehicle);

}  // namespace
