/*
 * Multiplies engine power in place by a factor of the level, so the vehicle must arrive at its
 * design's power: a second call multiplies again.
 */
#include "net/state/tuning.hpp"

#include <algorithm>

#include "sim/fittings/drivetrain.hpp"
#include "sim/vehicle/vehicle.hpp"

namespace net::state {

double tuning_factor(std::uint8_t level) {
  if (level == 0) return 1.0;
  return 1.0 + 0.1 * std::min<std::uint8_t>(level, 3);
}

void apply_tuning(sim::Vehicle& vehicle, std::uint8_t level) {
  const double f = tuning_factor(level);
  if (f == 1.0) return;
  for (sim::Engine& e : vehicle.engines) e.power *= f;
}

}  // namespace net::state
