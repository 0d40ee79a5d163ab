/*
 * Defines the JSON support that the header declares for PricedWaves.
 */
#include "sim/career/priced_waves.hpp"

#include "sim/core/json.hpp"

namespace sim {

TAVROSEL_JSON_DEFINE(career::missions::PricedWaves);

}  // namespace sim
