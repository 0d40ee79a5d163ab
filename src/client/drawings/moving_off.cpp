#include "client/drawings/moving_off.hpp"

#include <cmath>

#include <fmt/format.h>

#include "sim/core/format.hpp"
#include "sim/vehicle/running.hpp"
#include "sim/unit/unit.hpp"

namespace client::moving_off {

namespace {

// Kilowatts that do roll it off: the resistance rounded up, never a figure
// that reads as the power it has.
std::string kw_needed(double watts) { return fmt::format("{} kW", sim::fixed(std::ceil(watts / 1000.0), 0)); }

bool has_gear(const sim::Vehicle& v) { return !v.tracks.empty() || !v.wheels.empty(); }

}  // namespace

std::vector<std::string> reasons(const sim::Vehicle& vehicle) { return sim::running::cannot_move(vehicle); }

std::optional<std::string> stuck_line(const sim::Unit& unit) {
  const sim::Vehicle& v = unit.vehicle;
  const double power = unit.power_generated();
  if (v.engines.empty() || !has_gear(v) || !(power > 0.0)) return std::nullopt;
  const sim::StandingStart start = sim::running::standing_start(v, unit.body(), unit.wheels, power);
  if (!start.stalls()) return std::nullopt;
  if (const std::optional<double> needed = start.power_needed())
    return fmt::format("Too heavy to move off: needs {}", kw_needed(*needed));
  return "Cannot grip hard enough to move off";
}

}  // namespace client::moving_off
