#pragma once
// Steps of reading a design file that need the vehicle compiler or the crew
// layout, neither of which exists yet. Reading calls each where it belongs;
// until the compiler's work lands here, each changes nothing and says nothing,
// so no design is ever told it was fitted or adopted when it was not.

#include <cstddef>
#include <string>
#include <vector>

namespace sim {
struct Blueprint;
}

namespace sim::not_built {

// The fit of the racks that feed an autoloader (they hold half the rounds of
// a hand-served rack, the rest moved to the nearest hull racks or left out),
// with its notes. Needs Blueprint::compile_vehicle: returns no note and
// leaves every load as read.
std::vector<std::string> fit_autoloader_racks(const Blueprint& design);

// Hands the crew stations of an older file that stand in a turret to that
// turret. Needs the crew layout's turret floors: moves none and answers 0.
std::size_t adopt_old_turret_stations(const Blueprint& design);

}  // namespace sim::not_built
