#pragma once
// The plates task of a munition entry: every measurement against test
// plates that needs no vehicle, in this order: penetration against range,
// against angle, the ricochet test, each armour material, spaced armour,
// then what flies behind the armour and the explosive effect. Each
// measurement has its own identifier in the shot seeds, so the task is a
// pure function of the prepared entry.

#include <cstdint>
#include <optional>
#include <vector>

#include "sim/benchmark/engine.hpp"
#include "sim/benchmark/munition_report.hpp"
#include "sim/benchmark/stats.hpp"

namespace sim {
struct Material;
struct Shell;
}  // namespace sim

namespace sim::benchmark::munition {

struct Prepared;

// The result of one plates task.
struct Plates {
  std::vector<RangePen> range_pen;   // per handling range
  std::vector<AnglePen> angle_pen;   // per angle of the level
  std::vector<double> ricochet;      // per shot that glanced off at 89°: the smallest angle found
  std::vector<MaterialPen> materials;
  std::vector<Behind> behind;
  std::optional<Blast> blast;
  double ricochet_plate = 0.0;       // m
  Stat spaced;                       // m
  double bare = 0.0;                 // the mean real penetration at 100 m
  std::uint64_t fired = 0;           // simulated shots and bursts, for the benchmark's shot rate
};

// The seed of try j of measurement k of a run seeded `seed`: the SplitMix64
// output of seed ^ k·γ ^ j·0xd1b54a32d192ed03.
std::uint64_t shot_seed(std::uint64_t seed, std::uint64_t k, std::uint64_t j);
// The same from a salt (seed ^ k·γ) already taken.
std::uint64_t salted_seed(std::uint64_t salt, std::uint64_t j);

// The thickest plate of the material the penetration formula lets the
// round perforate as it strikes (m); infinite for a material that costs
// nothing to push through.
double nominal_penetration(const Shell& striking, const Material& material);

// Every plate measurement of the entry; Cancelled between two shots once
// the halt is set.
Cancellable<Plates> measure_plates(const Prepared& entry, const Halt& halt);

}  // namespace sim::benchmark::munition
