/*
 * Finds a team's entry, answers whether that team sees a unit, and defines the JSON forms of the
 * fog records.
 */
#include "sim/vision/vision.hpp"

#include <algorithm>

#include "sim/core/json.hpp"
#include "sim/unit/unit.hpp"

namespace sim {

bool TeamVision::sees(std::uint32_t j) const { return std::binary_search(seen.begin(), seen.end(), j); }

// The pointer is into `teams`, so adding a team can leave it dangling.
const TeamVision* Vision::team(std::uint8_t t) const {
  for (const TeamVision& v : teams)
    if (v.team == t) return &v;
  return nullptr;
}

bool vision::in_fight(const Unit& unit) { return !unit.is_knocked_out() && !unit.stuck_for_good(); }

TAVROSEL_JSON_DEFINE(FogSettings);
TAVROSEL_JSON_DEFINE(Sighting);
TAVROSEL_JSON_DEFINE(TeamVision);
TAVROSEL_JSON_DEFINE(Vision);

}  // namespace sim
