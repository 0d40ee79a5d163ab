#include "sim/ai/turrets.hpp"

#include "sim/core/json.hpp"

namespace sim {

TAVROSEL_JSON_DEFINE(TurretGunner);

}  // namespace sim
