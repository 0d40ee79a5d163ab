#pragma once
// The damage-control tests of the tank benchmark: one job's damage made on a
// fresh unit, the world run with the crew left to their own work, and how
// long the job took, what scrap it used and, when it was not finished, why.

#include <cstdint>
#include <optional>

#include "sim/benchmark/engine.hpp"
#include "sim/benchmark/prepare.hpp"
#include "sim/benchmark/tank_report.hpp"

namespace sim::benchmark {

// None when the job's damage could not be made.
Cancellable<std::optional<Repair>> repair_test(const Vehicle& vehicle, const RepairJob& job, double limit_s,
                                               std::uint64_t seed, const Halt& halt);

}  // namespace sim::benchmark
