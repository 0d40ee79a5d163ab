/*
 * Defines the JSON support for the four types its header declares.
 */
#include "sim/unit_stores.hpp"

#include "sim/json.hpp"

namespace sim {

TAVROSEL_JSON_DEFINE(Store);
TAVROSEL_JSON_DEFINE(Fire);
TAVROSEL_JSON_DEFINE(CookOff);
TAVROSEL_JSON_DEFINE(UnitStores);

}  // namespace sim
