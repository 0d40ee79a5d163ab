#pragma once
// What a round does behind a plate it hits: whether it gets through, how
// many fragments and pieces of spall fly on into the space behind, with
// how much energy and in how wide a cone, and how deep the round or its jet
// goes into a thick steel block standing 1.5 m behind the plate.

#include <cstdint>
#include <vector>

#include "sim/ballistics/shot.hpp"
#include "sim/benchmark/engine.hpp"
#include "sim/benchmark/munition_report.hpp"

namespace sim {
struct Shell;
}  // namespace sim

namespace sim::benchmark::munition {

// What one shot at a test plate with the block behind it threw into the gap.
struct BehindShot {
  std::vector<double> energies;    // kJ of each fragment or piece of spall in the gap
  std::vector<double> angles;      // degrees off the line of fire of each
  double depth = 0.0;              // m into the block; 1 through it
};

// Reads one shot fired at a test plate of thickness t (target 0) and the
// block behind it (target 1).
BehindShot read_behind(const ShotResult& shot, double t);
// The half-angle nine in ten of the angles fill: the ⌈0.9 n⌉-th smallest;
// none without angles.
std::optional<double> cone_of(std::vector<double> angles);

// The three rows ("thin", "half its limit", "near its limit") for plates of
// 0.1, 0.5 and 0.9 times the limit L, n shots each, counted in `fired`;
// Cancelled when the ticker sees the halt.
Cancellable<std::vector<Behind>> behind(const Shell& at_100, double L, std::uint32_t n, std::uint64_t seed,
                                        Ticker& ticker, std::uint64_t& fired);

}  // namespace sim::benchmark::munition
