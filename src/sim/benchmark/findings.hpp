#pragma once
// The findings of a finished tank report: a short list of plain-English
// sentences saying what its numbers mean for the designer, most important
// first.

#include <string>
#include <vector>

#include "sim/benchmark/tank_report.hpp"

namespace sim {
struct Vehicle;
}  // namespace sim

namespace sim::benchmark {

// The findings of the report measured on the vehicle, once its references
// are attached.
std::vector<std::string> findings(const TankReport& report, const Vehicle& vehicle);

}  // namespace sim::benchmark
