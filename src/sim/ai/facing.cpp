#include "sim/ai/facing.hpp"

#include <algorithm>

#include "sim/ai/primitives.hpp"
#include "sim/world/unit.hpp"

namespace sim::facing {

bool can_slew(const Unit& u) {
  const Vehicle& v = u.vehicle;
  if (v.tracks.empty() || !u.wheels.empty()) return false;
  if (u.stores.fuel_limited && !(u.fuel_held() > 0.0)) return false;
  if (!(ai::working_engine_power(u) > 0.0)) return false;
  if (!(v.rated_top_speed() > 0.1)) return false;
  if (u.crew == 0) return false;
  if (std::none_of(u.threat_flags.begin(), u.threat_flags.end(), [](std::uint8_t f) { return f != 0; })) return false;
  if (ai::tracks_ready(u)) return false;
  const std::size_t n = std::min(v.tracks.size(), u.tracks.size());
  for (std::size_t k = 0; k < n; ++k)
    if (!u.tracks[k].broken && ai::track_offset(v, k) != 0.0) return true;
  return false;
}

}  // namespace sim::facing
