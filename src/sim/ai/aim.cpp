/*
 * Invokes the JSON definition macro for the four aiming types.
 */
#include "sim/ai/aim.hpp"

#include "sim/core/json.hpp"

namespace sim {

TAVROSEL_JSON_DEFINE(AimKind);
TAVROSEL_JSON_DEFINE(AimChoice);
TAVROSEL_JSON_DEFINE(ai::Spot);
TAVROSEL_JSON_DEFINE(AimMemory);

}  // namespace sim
