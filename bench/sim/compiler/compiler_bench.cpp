// The vehicle compiler on the sample designs, on a stress design (four
// turrets of many faces, twelve wheels, about 200 faces) and on the costliest
// designs a peer can send; and the ready-rack repair on a large turret.

#include <benchmark/benchmark.h>

#include <algorithm>

#include "sim/compiler/autoloader.hpp"
#include "sim/compiler/compiler.hpp"
#include "sim/design/design.hpp"
#include "sim/design/samples.hpp"
#include "sim/fittings/drivetrain.hpp"
#include "sim/fittings/medbay.hpp"
#include "sim/fittings/rack.hpp"
#include "sim/fittings/stores.hpp"
#include "sim/fittings/wheel.hpp"
#include "sim/vehicle/vehicle.hpp"

namespace sim {
namespace {

constexpr MaterialId steel{1};

// An n × n grid of steel cells, side `side`, centred on `centre`.
void steel_grid(std::vector<StructLine>& lines, std::vector<PaintMark>& paints, Vec2 centre, double side, int n) {
  const double h = side / 2.0;
  const double step = side / n;
  for (int k = 0; k <= n; ++k) {
    const double t = -h + step * k;
    lines.push_back({{centre.x - h, centre.y + t}, {centre.x + h, centre.y + t}, 0});
    lines.push_back({{centre.x + t, centre.y - h}, {centre.x + t, centre.y + h}, 0});
  }
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      paints.push_back({{centre.x - h + step * (i + 0.5), centre.y - h + step * (j + 0.5)}, steel});
}

// A ring of steel round the pivot, a gun slot pointing out through a gap.
Turret ring_turret(int cells) {
  Turret t;
  t.name = "ring";
  // Cells of a square ring, 1.6 m across and 0.1 m thick.
  const double outer = 0.8, inner = 0.7;
  for (int k = 0; k <= cells; ++k) {
    const double x = -outer + 2.0 * outer * k / cells;
    t.lines.push_back({{x, inner}, {x, outer}, 0});
    t.lines.push_back({{x, -outer}, {x, -inner}, 0});
  }
  for (const double y : {outer, inner, -inner, -outer}) t.lines.push_back({{-outer, y}, {outer, y}, 0});
  for (int k = 0; k < cells; ++k) {
    const double x = -outer + 2.0 * outer * (k + 0.5) / cells;
    t.paints.push_back({{x, 0.75}, steel});
    t.paints.push_back({{x, -0.75}, steel});
  }
  Gun g;
  g.caliber = 0.075;
  g.barrel_length = 3.0;
  g.breech_length = 0.45;
  g.recoil_length = 0.3;
  g.feed = Feed{Feed::Autoloader{}};
  t.guns.push_back(GunSlot{g, {0.0, 0.0}, 0.0});
  return t;
}

Blueprint stress_design() {
  Blueprint d = samples::box_hull(9.0, 3.6, 0.06);
  d.name = "stress";
  // Four turrets of 24 armour cells each, and the hull's floor grid of 100.
  steel_grid(d.lines, d.paints, {0.0, 0.0}, 0.5, 10);
  for (int m = 0; m < 4; ++m) {
    d.turrets.push_back(ring_turret(12));
    d.mounts.push_back(Mount{"turret " + std::to_string(m + 1), {-3.3 + 2.2 * m, 0.0}, 0.0,
                             static_cast<std::uint32_t>(m), false, MountMode::Player});
  }
  for (int k = 0; k < 6; ++k)
    for (const double y : {-2.1, 2.1}) {
      Wheel w;
      w.pos = {-3.75 + 1.5 * k, y};
      w.diameter = 1.0;
      w.width = 0.3;
      w.steered = k == 0;
      d.wheels.push_back(w);
    }
  d.engines.push_back(Engine{"engine", {-3.9, 1.2}, 0.0, 300000.0});
  d.tanks.push_back(FuelTank{"tank", {-3.9, -1.2}, 0.0, 0.8, 0.5});
  AmmoRack r;
  r.name = "rack";
  r.pos = {3.9, 1.2};
  r.length = 0.8;
  r.width = 0.5;
  r.load.push_back({"75 mm AP", 20});
  d.racks.push_back(r);
  return d;
}

void compile(benchmark::State& state, const Blueprint& d) {
  for (auto _ : state) benchmark::DoNotOptimize(d.compile_vehicle());
}

double max_of(const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); }

void samples_bench(benchmark::State& state) {
  static const Blueprint designs[] = {samples::wedge_tank(), samples::casemate_tank(), samples::rail_casemate()};
  compile(state, designs[state.range(0)]);
}
BENCHMARK(samples_bench)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ComputeStatistics("max", max_of)->ReportAggregatesOnly(true);

void stress_bench(benchmark::State& state) {
  static const Blueprint d = stress_design();
  compile(state, d);
}
BENCHMARK(stress_bench)->Unit(benchmark::kMillisecond)->Repetitions(5)->ComputeStatistics("max", max_of)->ReportAggregatesOnly(true);

// Many parts of one kind, each tested against all the others.
Blueprint crowd(int kind, int n) {
  Blueprint d = samples::box_hull(9.0, 3.6, 0.06);
  for (int i = 0; i < n; ++i) {
    const Vec2 p{-4.0 + 8.0 * (i % 40) / 40.0, -1.5 + 3.0 * (i / 40) / (n / 40 + 1)};
    switch (kind) {
      case 0: {
        Wheel w;
        w.pos = p;
        w.diameter = 0.5;
        w.width = 0.2;
        d.wheels.push_back(w);
        break;
      }
      case 1: {
        AmmoRack r;
        r.name = "r";
        r.pos = p;
        r.length = 0.3;
        r.width = 0.2;
        r.load.push_back({"75 mm AP", 1});
        d.racks.push_back(r);
        break;
      }
      case 2: {
        d.turrets.push_back(ring_turret(4));
        d.mounts.push_back(Mount{"m", p, 0.0, static_cast<std::uint32_t>(i), false, MountMode::Player});
        break;
      }
    }
  }
  return d;
}

void crowd_bench(benchmark::State& state) {
  const Blueprint d = crowd(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  compile(state, d);
}
BENCHMARK(crowd_bench)->Args({0, 1000})->Args({1, 1000})->Args({2, 100})->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ComputeStatistics("max", max_of)->ReportAggregatesOnly(true);

void ready_racks_bench(benchmark::State& state) {
  Blueprint d = samples::box_hull(9.0, 4.0, 0.06);
  Turret t = ring_turret(40);
  // A large turret: 3.2 m across.
  for (StructLine& l : t.lines) {
    l.a = l.a * 2.0;
    l.b = l.b * 2.0;
  }
  for (PaintMark& p : t.paints) p.at = p.at * 2.0;
  d.turrets.push_back(t);
  d.mounts.push_back(Mount{"big", {0.0, 0.0}, 0.0, 0, false, MountMode::Player});
  AmmoRack r;
  r.name = "hull rack";
  r.pos = {-3.5, 1.2};
  r.length = 0.8;
  r.width = 0.6;
  r.load.push_back({"75 mm AP", 30});
  d.racks.push_back(r);
  for (auto _ : state) benchmark::DoNotOptimize(autoloader::with_ready_racks(d));
}
BENCHMARK(ready_racks_bench)->Unit(benchmark::kMillisecond)->Repetitions(3)->ComputeStatistics("max", max_of)->ReportAggregatesOnly(true);

}  // namespace
}  // namespace sim

namespace sim {
namespace {

// The costliest design of the kind a peer could send: many mounts free to
// turn among many obstacles, and long lists of every part tested pairwise.
Blueprint worst_design(int mounts, int parts) {
  Blueprint d = samples::box_hull(20.0, 20.0, 0.06);
  for (int m = 0; m < mounts; ++m) {
    d.turrets.push_back(ring_turret(8));
    d.mounts.push_back(Mount{"m", {-8.0 + 4.0 * (m % 5), -8.0 + 4.0 * (m / 5 % 5)}, 0.0,
                             static_cast<std::uint32_t>(m), false, MountMode::Player});
  }
  for (int i = 0; i < parts; ++i) {
    const Vec2 p{-9.0 + 18.0 * (i % 50) / 50.0, -9.0 + 18.0 * (i / 50) / (parts / 50 + 1)};
    Wheel w;
    w.pos = p;
    w.diameter = 0.25;
    w.width = 0.06;
    d.wheels.push_back(w);
    AmmoRack r;
    r.name = "r";
    r.pos = p + Vec2{0.1, 0.1};
    r.length = 0.06;
    r.width = 0.06;
    r.load.push_back({"75 mm AP", 1});
    d.racks.push_back(r);
    d.tanks.push_back(FuelTank{"t", p + Vec2{-0.1, 0.1}, 0.0, 0.06, 0.06});
    d.medbays.push_back(MedBay{"b", p + Vec2{0.0, -0.15}, 0.0, 0.3, 0.3});
  }
  return d;
}

void worst_bench(benchmark::State& state) {
  const Blueprint d = worst_design(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  compile(state, d);
}
BENCHMARK(worst_bench)->Args({25, 0})->Args({0, 128})->Args({32, 128})->Args({0, 1000})->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(2)->ComputeStatistics("max", max_of)->ReportAggregatesOnly(true);

}  // namespace
}  // namespace sim

namespace sim {
namespace {

// Mounts stacked on one pivot: every one meets every other at rest.
void stacked_mounts_bench(benchmark::State& state) {
  Blueprint d = samples::box_hull(6.0, 3.0, 0.06);
  d.turrets.push_back(ring_turret(8));
  for (int m = 0; m < state.range(0); ++m) d.mounts.push_back(Mount{"m", {0.0, 0.0}, 0.0, 0, false, MountMode::Player});
  compile(state, d);
}
BENCHMARK(stacked_mounts_bench)->Arg(32)->Arg(300)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(2)->ComputeStatistics("max", max_of)->ReportAggregatesOnly(true);

}  // namespace
}  // namespace sim
