#pragma once
// The drive tests of the tank benchmark, each on a bare flat world of its
// own: full throttle from rest (top speed, fuel, a turn at half steering,
// stopping), full reverse, a full turn on the spot, and driving on with the
// first track (or wheel) broken.

#include <cstdint>
#include <vector>

#include "sim/benchmark/engine.hpp"
#include "sim/benchmark/tank_report.hpp"
#include "sim/unit/records.hpp"

namespace sim {
struct Vehicle;
struct World;
}  // namespace sim

namespace sim::benchmark {

// The test world of the drive, fire and repair tests: one unit named
// "bench" on team 0 with the brain, at the origin facing 0, on an empty
// square of half size 1,000,000 m.
World bare(const Vehicle& vehicle, std::uint64_t seed, Brain brain);

// Drives the bench unit with fixed controls until its speed levels off or
// the time limit (s) is reached; the speed along its heading after every step.
Cancellable<std::vector<double>> run_up(World& world, const Controls& controls, double limit_s, const Halt& halt);

// One drive test; a Mobility with only that test's figures filled.
Cancellable<Mobility> drive_test(const Vehicle& vehicle, std::uint64_t seed, DriveTest test, const Halt& halt);

}  // namespace sim::benchmark
