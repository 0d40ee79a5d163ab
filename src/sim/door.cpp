/*
 * Defines JSON support for the four door types, one macro line each.
 */
#include "sim/door.hpp"

#include "sim/json.hpp"

namespace sim {

TAVROSEL_JSON_DEFINE(DoorMode);
TAVROSEL_JSON_DEFINE(Door);
TAVROSEL_JSON_DEFINE(DoorUser);
TAVROSEL_JSON_DEFINE(DoorState);

}  // namespace sim
