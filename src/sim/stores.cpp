/*
 * Expands the JSON definition macro for the two stores records.
 */
#include "sim/stores.hpp"

#include "sim/json.hpp"

namespace sim {

TAVROSEL_JSON_DEFINE(FuelTank);
TAVROSEL_JSON_DEFINE(ScrapBin);

}  // namespace sim
