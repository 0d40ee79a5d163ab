/*
 * Expands the project's JSON macro for the two rack types.
 */
#include "sim/rack.hpp"

#include "sim/json.hpp"

namespace sim {

TAVROSEL_JSON_DEFINE(RackLoad);
TAVROSEL_JSON_DEFINE(AmmoRack);

}  // namespace sim
