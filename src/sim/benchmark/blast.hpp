#pragma once
// What a round's bursting charge does: the crater and the fragments it
// makes on a plate it cannot get through, and how far from a track, a man
// in the open and a 6 mm steel plate a burst still breaks, hurts or holes
// it in at least half the tries.

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "sim/ballistics/shot.hpp"
#include "sim/benchmark/engine.hpp"
#include "sim/benchmark/munition_report.hpp"
#include "sim/geom/geom.hpp"

namespace sim {
struct Shell;
}  // namespace sim

namespace sim::benchmark::munition {

// The stand-off distances tried, m, nearest first.
inline constexpr std::array<double, 16> blast_distances{0.1, 0.25, 0.5, 0.75, 1.0, 1.5,  2.0,  3.0,
                                                        4.0, 5.0,  6.0, 8.0,  10.0, 12.0, 15.0, 20.0};

// The charge a round bursts with.
struct Charge {
  double tnt = 0.0;     // kg
  double casing = 0.0;  // kg of metal turned into fragments
};

// None for a solid round or one without explosive.
std::optional<Charge> charge_of(const Shell& round);

// The farthest distance whose tries succeeded at least half the time (a
// later pass overwrites an earlier one); none when none passed. `passed`
// and `tries` per distance.
std::optional<double> farthest_passing(std::span<const std::uint32_t> passed, std::uint32_t tries);

// The chance that a man standing at P is hurt by the burst: 1 − 0.7^m for
// the m pieces whose air path passes within 0.25 m of P and that are jets
// or carry more than 80 J there.
double harm_chance(const ShotResult& burst, Vec2 p);

// The explosive effect of the round (at the muzzle, and as it strikes at
// 100 m), n tries per test, its shots and bursts counted in `fired`. None
// without a charge, before any shot and without touching the ticker.
Cancellable<std::optional<Blast>> blast(const Shell& at_muzzle, const Shell& at_100, double L, std::uint32_t n,
                                        std::uint64_t seed, Ticker& ticker, std::uint64_t& fired);

}  // namespace sim::benchmark::munition
