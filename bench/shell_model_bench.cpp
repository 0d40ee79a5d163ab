// Deriving shell designs: what the drawing board and the ammunition window pay
// for every edit, and what the fitting searches pay up to sixty times a step.

#include <benchmark/benchmark.h>

#include "sim/shell_model.hpp"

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

}  // namespace
