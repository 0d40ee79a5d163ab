#pragma once
// The fire tests of the tank benchmark: how long the vehicle, left to its
// own gunner, takes to fire at an enemy standing 50 m off on its left, and
// how many rounds each gun of a mount fires in a fixed time at a point.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "sim/benchmark/engine.hpp"
#include "sim/benchmark/live.hpp"

namespace sim {
struct Vehicle;
struct Shell;
}  // namespace sim

namespace sim::benchmark {

// Seconds until the first round leaves; none within a minute.
Cancellable<std::optional<double>> first_shot_test(const Vehicle& vehicle, std::uint64_t seed, const Halt& halt);

// Each gun of the mount fired along its rest line for `seconds`.
Cancellable<std::vector<live::GunCount>> mount_fire_test(const Vehicle& vehicle, std::size_t mount, double seconds,
                                                         std::uint64_t seed, const Halt& halt);

// The spread, rad, of a gun of that calibre and barrel (m) firing a round of
// that muzzle velocity (m/s; none for a gun without rounds).
double gun_spread(double caliber, double barrel_length, std::optional<double> muzzle_velocity);

}  // namespace sim::benchmark
