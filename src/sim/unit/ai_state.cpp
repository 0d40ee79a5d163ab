/*
 * Supplies the JSON definitions matching the declarations in the header.
 */
#include "sim/unit/ai_state.hpp"

#include "sim/core/json.hpp"

namespace sim {

TAVROSEL_JSON_DEFINE(AiSkill);
TAVROSEL_JSON_DEFINE(TurretGunner);
TAVROSEL_JSON_DEFINE(Mind);
TAVROSEL_JSON_DEFINE(AiState);

}  // namespace sim
