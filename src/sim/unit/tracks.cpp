/*
 * Judges whether a unit can still drive by sorting its tracks into left, right and middle by their
 * sideways offset and weighing which are broken.
 */
#include "sim/unit/tracks.hpp"

#include <algorithm>
#include <cmath>

#include "sim/fittings/drivetrain.hpp"
#include "sim/unit/unit.hpp"

namespace sim::ai {

double track_offset(const Vehicle& v, std::size_t k) {
  const Track& t = v.tracks[k];
  return (t.a.y + t.b.y) * 0.5 - v.full_mass.centre.y;
}

bool tracks_ready(const Unit& u) {
  const Vehicle& v = u.vehicle;
  const std::size_t n = std::min(v.tracks.size(), u.tracks.size());
  bool left = false, left_whole = false, right = false, right_whole = false;
  for (std::size_t k = 0; k < n; ++k) {
    const double offset = track_offset(v, k);
    const bool broken = u.tracks[k].broken;
    // A broken track at 0.03 m fails the unit at once, whatever the sides hold.
    if (std::fabs(offset) < 0.05 && broken) return false;
    if (offset > 0.0) {
      left = true;
      left_whole = left_whole || !broken;
    } else if (offset < 0.0) {
      right = true;
      right_whole = right_whole || !broken;
    }
  }
  // A side without tracks passes; two left tracks with one broken pass as well.
  return (!left || left_whole) && (!right || right_whole);
}

}  // namespace sim::ai
