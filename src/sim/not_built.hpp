#pragma once
// A step of reading a design file that needs the crew layout, which does not
// exist yet. Reading calls it where it belongs; until then it changes nothing
// and says nothing, so no design is ever told it was adopted when it was not.

#include <cstddef>
#include <string>
#include <vector>

namespace sim {
struct Blueprint;
}

namespace sim::not_built {

// Hands the crew stations of an older file that stand in a turret to that
// turret. Needs the crew layout's turret floors: moves none and answers 0.
std::size_t adopt_old_turret_stations(const Blueprint& design);

}  // namespace sim::not_built
