#pragma once
// The driver of a tank benchmark run: each prepared vehicle's skeleton
// announced, every test of every vehicle handed to the engine with the
// resistance planner, and one report per vehicle built when all is done.

#include <span>
#include <vector>

#include "sim/benchmark/engine.hpp"
#include "sim/benchmark/live.hpp"
#include "sim/benchmark/prepare.hpp"
#include "sim/benchmark/tank_report.hpp"

namespace sim::benchmark {

// What is known of a prepared vehicle's report before any test ran.
live::Skeleton skeleton(const Prepared& p);

// The reports of the prepared vehicles (the design under test first), in
// their order; Cancelled when the run was halted or a task was cancelled.
// The first vehicle's events go to the ticker's live sink, which is taken
// out of the ticker for the run and put back before returning.
Cancellable<std::vector<TankReport>> run_prepared(std::span<const Prepared> prepared, Ticker& ticker);

}  // namespace sim::benchmark
