#pragma once
// The ready-made vehicles whose crew stations may move into their turrets:
// the light tank, the armoured car and the twin gun carrier. Every call
// builds the same design, number for number.

#include "sim/design/design.hpp"

namespace sim::samples {

Blueprint light_tank();
Blueprint armoured_car();
Blueprint twin_gun_carrier();

}  // namespace sim::samples
