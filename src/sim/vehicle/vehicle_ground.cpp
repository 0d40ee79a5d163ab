// Ground pressure. Apart from the vehicle's other queries because a wheeled
// vehicle's pressure needs the running gear's load sharing.
#include <cmath>
#include <vector>

#include "sim/fittings/drivetrain.hpp"
#include "sim/vehicle/running.hpp"
#include "sim/vehicle/vehicle.hpp"

namespace sim {

double Vehicle::ground_pressure() const {
  if (wheels.empty()) return tracked_ground_pressure();
  // Fresh tyres: the pressure of a new vehicle, not of a damaged unit.
  std::vector<double> stiffness(wheels.size(), WheelState{}.stiffness());
  const RunningLoads loads = running::running_loads(*this, full_mass, stiffness);
  double worst = 0.0;
  const auto consider = [&](double pressure) {
    if (!std::isnan(pressure)) worst = geom::max_num(worst, pressure);
  };
  for (std::size_t i = 0; i < tracks.size() && i < loads.on_tracks.size(); ++i) {
    const Track& t = tracks[i];
    consider(loads.on_tracks[i] / geom::max_num(geom::max_num(t.width, 0.0) * geom::length(t.b - t.a), 1e-9));
  }
  for (std::size_t j = 0; j < wheels.size() && j < loads.on_wheels.size(); ++j) {
    const Wheel& w = wheels[j];
    // A tyre's contact patch is a fifth of its diameter times its width.
    const double patch = geom::max_num(w.diameter, 0.0) * geom::max_num(w.width, 0.0) * 0.2;
    consider(loads.on_wheels[j] / geom::max_num(patch, 1e-9));
  }
  return worst;
}

}  // namespace sim
