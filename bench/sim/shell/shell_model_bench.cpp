// Deriving shell designs: what the drawing board and the ammunition window pay
// for every edit, and what the fitting searches pay up to sixty times a step.

#include <benchmark/benchmark.h>

#include "sim/core/json.hpp"
#include "sim/shell/shell_model.hpp"

namespace {

using sim::Batch;
using sim::Body;
using sim::ShellDesign;

void derive_stock_rounds(benchmark::State& state) {
  const auto rounds = sim::shell_model::stock_rounds();
  for (auto _ : state) {
    for (const ShellDesign& d : rounds) benchmark::DoNotOptimize(d.derive());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(rounds.size()));
}
BENCHMARK(derive_stock_rounds);

// A carrier of carriers of the AP-cluster: three levels of batches, two
// batches at each of the upper levels.
ShellDesign three_levels() {
  ShellDesign inner = *sim::shell_model::stock_round("75 mm AP-cluster");
  inner.caliber = 0.02;
  ShellDesign middle = *sim::shell_model::stock_round("75 mm canister");
  middle.caliber = 0.05;
  Body::Carrier mid;
  mid.batches.push_back(Batch{2, inner, 90.0, 0.0, false, false, 80.0});
  mid.batches.push_back(Batch{3, inner, 90.0, 180.0, true, false, 60.0});
  middle.body = Body{std::move(mid)};
  ShellDesign outer = *sim::shell_model::stock_round("152 mm HE");
  Body::Carrier top;
  top.batches.push_back(Batch{4, middle, 360.0, 0.0, false, false, 120.0});
  top.batches.push_back(Batch{1, middle, 0.0, 90.0, true, true, 200.0});
  outer.body = Body{std::move(top)};
  return outer;
}

void derive_three_level_carrier(benchmark::State& state) {
  const ShellDesign d = three_levels();
  for (auto _ : state) benchmark::DoNotOptimize(d.derive());
}
BENCHMARK(derive_three_level_carrier);

void fire_three_level_carrier(benchmark::State& state) {
  const ShellDesign d = three_levels();
  for (auto _ : state) benchmark::DoNotOptimize(d.to_shell_at(600.0));
}
BENCHMARK(fire_three_level_carrier);

void stow_stock_rounds(benchmark::State& state) {
  const auto rounds = sim::shell_model::stock_rounds();
  for (auto _ : state) {
    for (const ShellDesign& d : rounds) benchmark::DoNotOptimize(d.stowed());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(rounds.size()));
}
BENCHMARK(stow_stock_rounds);

// ---------------------------------------------------------------------------
// Conversion of older shells, as the design reader runs it on every old-style
// shell a peer's design holds.

sim::Shell old_shell(std::string name, double diameter, double mass, double velocity, double quality,
                     sim::Warhead warhead, sim::Fuse fuse = {}) {
  sim::Shell s;
  s.name = std::move(name);
  s.diameter = diameter;
  s.mass = mass;
  s.muzzle_velocity = velocity;
  s.penetrator_quality = quality;
  s.ricochet_angle_deg = 60.0;
  s.overmatch_ratio = 3.0;
  s.warhead = std::move(warhead);
  s.fuse = fuse;
  return s;
}

// A 152 mm cluster of `batches` batches of explosive bomblets, each batch
// `count` strong: far more than the cavity holds, so the payload is cut
// down pass after pass.
sim::Shell old_cluster(std::size_t batches, std::uint32_t count) {
  sim::Warhead::Cluster cluster;
  for (std::size_t i = 0; i < batches; ++i) {
    const double mass = 0.1 + 0.0001 * static_cast<double>(i % 97);
    cluster.payload.push_back(sim::Submunition{
        count,
        old_shell("bomblet " + std::to_string(i), 0.02, mass, 150.0, 0.3, sim::Warhead{sim::Warhead::Explosive{0.01}},
                  sim::Fuse{sim::Fuse::Impact{}}),
        60.0, 0.0, false, false});
  }
  return old_shell("cluster", 0.152, 45.0, 600.0, 0.5, sim::Warhead{std::move(cluster)},
                   sim::Fuse{sim::Fuse::Impact{}});
}

// Nested clusters, `depth` levels, each holding the next level and `leaves`
// batches of explosive bomblets.
sim::Shell old_nest(std::size_t depth, std::size_t leaves) {
  sim::Shell s = old_cluster(leaves, 2);
  for (std::size_t level = 1; level < depth; ++level) {
    sim::Shell outer = old_cluster(leaves, 2);
    std::get<sim::Warhead::Cluster>(outer.warhead.value).payload.push_back(sim::Submunition{3, std::move(s), 60.0, 0.0, false, false});
    s = std::move(outer);
  }
  return s;
}

void run_conversion(benchmark::State& state, const sim::Shell& old) {
  const sim::Gun gun = sim::Gun::standard(old.diameter);
  for (auto _ : state) {
    std::vector<std::string> notes;
    benchmark::DoNotOptimize(sim::shell_model::convert(old, gun, false, notes));
  }
  state.counters["json_kB"] = static_cast<double>(sim::json::to_string(old).size()) / 1000.0;
}

// Every stock round fired and converted back: the ordinary case.
void convert_stock_rounds(benchmark::State& state) {
  std::vector<sim::Shell> olds;
  for (const ShellDesign& d : sim::shell_model::stock_rounds())
    olds.push_back(d.to_shell_at(d.velocity(sim::Gun::standard(d.caliber))));
  for (auto _ : state) {
    for (const sim::Shell& old : olds) {
      std::vector<std::string> notes;
      benchmark::DoNotOptimize(sim::shell_model::convert(old, sim::Gun::standard(old.diameter), false, notes));
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(olds.size()));
}
BENCHMARK(convert_stock_rounds)->Unit(benchmark::kMicrosecond);

// Batches of bomblets, each batch `count` strong: far more than the cavity
// holds, so the payload is cut down pass after pass.
void convert_cluster(benchmark::State& state) {
  run_conversion(state, old_cluster(static_cast<std::size_t>(state.range(0)), static_cast<std::uint32_t>(state.range(1))));
}
BENCHMARK(convert_cluster)
    ->Args({1, 20})
    ->Args({10, 20})
    ->Args({100, 20})
    ->Args({1000, 2})
    ->Args({1000, 4294967295})
    ->Args({10000, 2})
    ->Unit(benchmark::kMillisecond);

void convert_nested_clusters(benchmark::State& state) {
  run_conversion(state, old_nest(static_cast<std::size_t>(state.range(0)), static_cast<std::size_t>(state.range(1))));
}
BENCHMARK(convert_nested_clusters)->Args({30, 2})->Args({30, 300})->Unit(benchmark::kMillisecond);

}  // namespace
