#pragma once
// The eight battle maps the program knows by name: Crossroads and Steppe,
// built in code, and six drawings of real city squares stored as map texts
// inside the library (data/maps/, compiled in at build time). No other map
// is found by name.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/maps/map.hpp"

namespace sim::maps {

// Two teams, east against west: 33 obstacles, 4 + 4 team spawns, 12 for a free-for-all.
Map crossroads();
// Open ground on a ring of eight spawns: 25 obstacles.
Map steppe();

// The eight maps, in their fixed order: Crossroads, Steppe, then the six
// stored maps. The stored ones are read on the first call in the process
// (a caller that comes meanwhile waits) and copied on each call.
std::vector<Map> all();
// The first map whose name equals `name` with white space trimmed from
// both ends, ASCII letters compared without regard to case.
std::optional<Map> by_name(std::string_view name);
// The name of the map `by_name` finds, as the map has it; nothing is built.
std::optional<std::string> name_of(std::string_view name);

}  // namespace sim::maps
