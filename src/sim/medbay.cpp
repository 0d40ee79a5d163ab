/*
 * Expands the JSON definition macro for the two medbay records.
 */
#include "sim/medbay.hpp"

#include "sim/json.hpp"

namespace sim {

TAVROSEL_JSON_DEFINE(MedBay);
TAVROSEL_JSON_DEFINE(MedBayState);

}  // namespace sim
