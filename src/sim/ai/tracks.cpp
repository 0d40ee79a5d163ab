/*
 * Sorts the tracks by the side of the centre line they run on and judges each side alone, so a
 * whole track never makes up for the other side's loss.
 */
#include "sim/ai/tracks.hpp"

#include "sim/world/unit.hpp"

namespace sim::ai {

bool tracks_ready(const Unit& u) {
  bool left = false, left_ok = false, right = false, right_ok = false;
  for (std::size_t i = 0; i < u.vehicle.tracks.size(); ++i) {
    const Track& t = u.vehicle.tracks[i];
    // A track without a state entry counts as whole.
    const bool broken = i < u.tracks.size() && u.tracks[i].broken;
    const double y = (t.a.y + t.b.y) * 0.5;
    if (std::abs(y) <= 0.05) {
      if (broken) return false;
    } else if (y > 0.0) {
      left = true;
      left_ok = left_ok || !broken;
    } else {
      right = true;
      right_ok = right_ok || !broken;
    }
  }
  return (!left || left_ok) && (!right || right_ok);
}

}  // namespace sim::ai
