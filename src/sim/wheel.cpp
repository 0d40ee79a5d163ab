/*
 * Defines the JSON forms of the wheel records and steering kind.
 */
#include "sim/wheel.hpp"

#include "sim/json.hpp"

namespace sim {

TAVROSEL_JSON_DEFINE(SteeringKind);
TAVROSEL_JSON_DEFINE(Wheel);
TAVROSEL_JSON_DEFINE(WheelState);

}  // namespace sim
