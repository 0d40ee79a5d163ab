// Carving along the rim, on the turret of a new player's tank: a 6 x 3.95 m
// plate painted solid, a mount in its middle carrying a ring drawn as
// circles of 0.8 m and 0.7 m and the first gun. The rest fix's openings
// (the ring's hundreds of trapezoids, the barrel and the recoil run), the
// same openings again with 1.5 mm more room (everything they take is
// bounded already: nothing is cut), and the shapes a quarter turn either
// way sweeps after the rest fix. The counters give the lines and arcs the
// drawing has after the cut.
#include <benchmark/benchmark.h>

#include <numbers>
#include <vector>

#include "sim/armour/blueprint.hpp"
#include "sim/design/clear_path.hpp"
#include "sim/design/design.hpp"
#include "sim/intake/design_fixes.hpp"
#include "sim/vehicle/vehicle.hpp"

namespace {

sim::Blueprint ring_tank() {
  sim::Blueprint d("ring");
  d.add_rect(-3.0, -1.975, 3.0, 1.975);
  d.paints.push_back({{-2.9, 0.0}, sim::MaterialId{1}});
  sim::Turret t;
  t.name = "turret 1";
  for (const double r : {0.8, 0.7}) t.arcs.push_back({{0.0, 0.0}, r, 0.0, 2.0 * std::numbers::pi, 0});
  t.paints.push_back({{0.75, 0.0}, sim::MaterialId{1}});
  constexpr double c = 0.075;
  t.guns.push_back(sim::GunSlot{sim::Gun{c, c * 48.0, c * 6.0, c * 4.5, sim::Feed{}}, {0.0, 0.0}, 0.0});
  d.mount_turret("mount 1", 0.0, t);
  return d;
}

// The turret's armour, barrel and recoil run where it rests, hull frame.
std::vector<std::vector<sim::Vec2>> footprint(const sim::Blueprint& d) {
  std::vector<std::vector<sim::Vec2>> out = sim::clear_path::mount_rotor(d, 0);
  for (auto& poly : out) poly = sim::clear_path::place(poly, {d.mounts[0].pivot, d.mounts[0].rest_angle});
  return out;
}

void count(benchmark::State& state, const sim::Blueprint& d) {
  state.counters["lines"] = static_cast<double>(d.lines.size());
  state.counters["arcs"] = static_cast<double>(d.arcs.size());
}

void BM_CarveRingAtRest(benchmark::State& state) {
  const sim::Blueprint d = ring_tank();
  const std::vector<std::vector<sim::Vec2>> holes = footprint(d);
  sim::Blueprint cut = d;
  for (auto _ : state) {
    cut = d;
    benchmark::DoNotOptimize(sim::blueprint::carve(cut.lines, cut.arcs, cut.paints, holes, cut.materials,
                                                   sim::blueprint::CutAlong::Rim));
  }
  state.counters["openings"] = static_cast<double>(holes.size());
  count(state, cut);
}
BENCHMARK(BM_CarveRingAtRest)->Unit(benchmark::kMillisecond);

void BM_CarveRingAgainWithMoreRoom(benchmark::State& state) {
  sim::Blueprint d = ring_tank();
  const std::vector<std::vector<sim::Vec2>> holes = footprint(d);
  (void)sim::blueprint::carve(d.lines, d.arcs, d.paints, holes, d.materials, sim::blueprint::CutAlong::Rim);
  std::vector<std::vector<sim::Vec2>> wider;
  for (const auto& h : holes) wider.push_back(sim::blueprint::grown_by(h, 0.0015));
  sim::Blueprint cut = d;
  for (auto _ : state) {
    cut = d;
    benchmark::DoNotOptimize(sim::blueprint::carve(cut.lines, cut.arcs, cut.paints, wider, cut.materials,
                                                   sim::blueprint::CutAlong::Rim, 0.0015));
  }
  count(state, cut);
}
BENCHMARK(BM_CarveRingAgainWithMoreRoom)->Unit(benchmark::kMillisecond);

void BM_CarveQuarterTurn(benchmark::State& state) {
  sim::Blueprint d = ring_tank();
  for (int round = 0; round < 4; ++round) {
    const sim::Vehicle v = d.compile_vehicle();
    const auto fixable = std::ranges::find_if(v.issues, [&](const sim::Issue& i) { return sim::blueprint::can_fix(d, i); });
    if (fixable == v.issues.end() || !sim::blueprint::fix(d, *fixable)) break;
  }
  constexpr double quarter = std::numbers::pi / 2.0, margin = 0.0015;
  const sim::clear_path::SweptHulls swept = sim::clear_path::sweep_hulls(d, 0, quarter, quarter);
  const sim::Hull shape = sim::blueprint::compile_shape(d.lines, d.arcs, d.paints, d.materials.materials);
  std::vector<std::array<sim::Vec2, 4>> armour;
  for (const auto& [quad, material] : sim::solid_quads(shape)) armour.push_back(quad);
  const std::vector<sim::clear_path::Polygon> kept =
      sim::clear_path::cutting_armour(sim::clear_path::grown(swept, margin), armour);
  sim::Blueprint cut = d;
  for (auto _ : state) {
    cut = d;
    benchmark::DoNotOptimize(sim::blueprint::carve(cut.lines, cut.arcs, cut.paints, kept, shape,
                                                   sim::blueprint::CutAlong::Rim, swept.chord + margin));
  }
  state.counters["openings"] = static_cast<double>(kept.size());
  count(state, cut);
}
BENCHMARK(BM_CarveQuarterTurn)->Unit(benchmark::kMillisecond);

}  // namespace
