#pragma once
// The last stage of every call of the computer driver.

#include "sim/ai/driver.hpp"

namespace sim::ai {

// Drives the path or turns the standing hull, unsticks, limits the throttle
// on damaged wheels, and pulls the triggers.
void drive_and_fire(Drive& d);

}  // namespace sim::ai
