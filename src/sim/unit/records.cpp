/*
 * Defines the JSON conversions of the battle records from the fields those records list.
 */
#include "sim/unit/records.hpp"

#include "sim/core/json.hpp"

namespace sim {

TAVROSEL_JSON_DEFINE(Controls);
TAVROSEL_JSON_DEFINE(Brain);
TAVROSEL_JSON_DEFINE(Flying);
TAVROSEL_JSON_DEFINE(Owner);
TAVROSEL_JSON_DEFINE(Shot);
TAVROSEL_JSON_DEFINE(LogEntry);

}  // namespace sim
