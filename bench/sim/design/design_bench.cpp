// Reading and writing a design file the size a match server accepts at most,
// and pricing a vehicle line by line.
#include <benchmark/benchmark.h>

#include <string>

#include "sim/core/rng.hpp"
#include "sim/fittings/drivetrain.hpp"
#include "sim/fittings/loader.hpp"
#include "sim/fittings/rack.hpp"
#include "sim/fittings/stores.hpp"
#include "sim/intake/design_file.hpp"
#include "sim/vehicle/price.hpp"
#include "sim/design/samples.hpp"

namespace {

// The rail-fed casemate with structure lines and paint marks added until its
// pretty text reaches 256 KB.
sim::Blueprint big_design() {
  sim::Blueprint d = sim::samples::rail_casemate();
  // The fixed seed gives the same design on every call, so the write and read benchmarks work on
  // the same text and runs can be compared.
  sim::SplitMix64 rng{7};
  auto coord = [&] { return rng.unit() * 6.0 - 3.0; };
  // Each check writes the whole design out, so the size is measured once per batch of 64 lines and
  // 16 paint marks, not after every push.
  while (d.to_json().size() < sim::design_file::max_text_bytes - 2048) {
    for (int i = 0; i < 64; ++i) {
      // The size is read before the push, so the last field counts on from the lines already
      // there: after 10 lines the next gets 11. Draws inside braces run left to right, which keeps
      // the design reproducible.
      d.lines.push_back({{coord(), coord()}, {coord(), coord()}, static_cast<std::uint32_t>(d.lines.size() + 1)});
      if (i % 4 == 0) d.paints.push_back({{coord(), coord()}, sim::MaterialId{1}});
    }
  }
  return d;
}

void BM_WriteDesignFile(benchmark::State& state) {
  const sim::Blueprint d = big_design();
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string text = d.to_json();
    bytes = text.size();
    benchmark::DoNotOptimize(text);
  }
  // Every pass writes the same const design, so the size left by the last pass holds for all of
  // them.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
  state.counters["KB"] = static_cast<double>(bytes) / 1024.0;
}
BENCHMARK(BM_WriteDesignFile);

void BM_ReadDesignFile(benchmark::State& state) {
  const std::string text = big_design().to_json();
  for (auto _ : state) {
    auto d = sim::Blueprint::from_json(text);
    // SkipWithError does not leave the loop body: the line below still runs on the failed result,
    // and the loop ends after that.
    if (!d) state.SkipWithError(d.error().c_str());
    benchmark::DoNotOptimize(d);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ReadDesignFile);

// What the compiler would make of the rail-fed casemate, as far as pricing reads it.
sim::Vehicle priced_vehicle() {
  const sim::Blueprint d = sim::samples::rail_casemate();
  sim::Vehicle v;
  v.hull = sim::blueprint::compile_shape(d.lines, d.arcs, d.paints, d.materials.materials);
  for (const sim::Mount& m : d.mounts) {
    // Mounts refer to turrets by index, so two mounts of one turret each get their own compiled
    // hull and guns.
    const sim::Turret& t = d.turrets[m.turret];
    sim::CompiledMount cm;
    cm.name = m.name;
    cm.hull = sim::blueprint::compile_shape(t.lines, t.arcs, t.paints, d.materials.materials);
    cm.power = t.drive.power;
    for (const sim::GunSlot& slot : t.guns) {
      // The index is taken before the gun is pushed below, so it names that gun's place in the
      // vehicle's shared list: a first mount with two guns holds 0 and 1, and the next mount
      // starts at 2. Swapping the two steps would leave each index one too high.
      cm.guns.push_back(v.guns.size());
      sim::CompiledGun g;
      g.gun = slot.gun;
      v.guns.push_back(g);
    }
    v.mounts.push_back(cm);
  }
  v.engines = d.engines;
  v.tracks = d.tracks;
  v.tanks = d.tanks;
  for (const sim::AmmoRack& r : d.racks) {
    sim::CompiledRack cr;
    cr.rack = r;
    v.racks.push_back(cr);
  }
  v.arms = d.arms;
  for (const sim::Rail& r : d.rails) v.rails.push_back(sim::CompiledRail::of(r));
  v.scrap_bins = d.scrap_bins;
  v.crew = d.crew;
  v.scrap = d.scrap;
  return v;
}

void BM_PriceVehicle(benchmark::State& state) {
  const sim::Vehicle v = priced_vehicle();
  for (auto _ : state) {
    auto p = v.price();
    benchmark::DoNotOptimize(p);
  }
}
BENCHMARK(BM_PriceVehicle);

}  // namespace
