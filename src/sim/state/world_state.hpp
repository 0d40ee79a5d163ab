#pragma once
// The stored form of a running battle: the world document as compact JSON
// text or as a value tree, read back from either, and the checks a state
// from outside must pass before a world is stepped with it.
//
// Every record inside has one description that drives the text writer, the
// value writer, the readers and the checksum alike (their forms are the
// records' own). This module adds what the document as a whole asks for: a
// state is written only when it can be read back (every number finite,
// nested no deeper than a reader takes), and a state read from outside is
// used only once its indices and list lengths fit its world and the
// vehicles attached to its units.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "sim/core/json.hpp"
#include "sim/core/result.hpp"
#include "sim/world/world.hpp"

namespace sim {
struct Map;
}

namespace sim::state {

// Arrays and objects a stored state may nest, as the text reader takes them.
inline constexpr std::size_t max_depth = 128;

// The world document as compact text, or the sentence why it could not be
// read back (a number that is not finite, nesting too deep).
Result<std::string> to_text(const World& world);
// The same as a value tree (keys in byte order).
Result<json::Value> to_value(const World& world);

// A world read from its document. Its units hold the default vehicle and
// the world has no obstacles (nor their index, nor hit reports): neither is
// stored. A caller of these two attaches each unit's vehicle and gives the
// world the obstacles of its map (`Map::obstacles`, in the map's order:
// shot records name them by index) before it checks the world
// (`check_world`), which refuses a shot record on a map with obstacles
// until they are there. `world_on_map` does all of it. From text, a key
// given twice in an object counts once, with the last of its values.
Result<World> world_from_value(const json::Value& value);
Result<World> world_from_text(std::string_view text);
// A world read from its document text, fought on `map`, unit i driving
// vehicles[i]: the map's obstacles in place, the vehicles attached and the
// whole checked, so it may be stepped. Refused with the reader's sentence,
// "the state has {} units for {} vehicles", or check_world's sentence.
Result<World> world_on_map(std::string_view text, const Map& map, std::span<const Vehicle> vehicles);
// One unit read from its record (object or array form).
Result<Unit> unit_from_value(const json::Value& value);

// Whether unit i of the world, with its vehicle attached, may be stepped:
// its lists run parallel to its vehicle's, the indices it holds name what
// exists, every number is finite. "unreadable state of unit {}: {}".
Result<void> check_unit(const World& world, std::size_t i);
// Every unit, then the world's own references (shells in flight, shots,
// fog of war) and numbers. "unreadable world state: {}".
Result<void> check_world(const World& world);

}  // namespace sim::state
