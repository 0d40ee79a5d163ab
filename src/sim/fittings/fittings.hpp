#pragma once
// Fittings: what shots meet inside a vehicle besides armour, and the one
// material table those parts and the map's obstacles are made of.

#include "sim/armour/material.hpp"

namespace sim::fittings {

// The fittings material table, by MaterialId: 0 "empty", 1 "track",
// 2 "machinery", 3 "concrete", 4 "steel", 5 "fuel tank", 6 "ammunition",
// 7 "rubber", 8 "wheel rim", 9 "med bay", 10 "scrap". Callers pass these row
// numbers directly, so the order never changes. Each call builds a fresh
// table that the caller owns.
MaterialTable table();

}  // namespace sim::fittings
