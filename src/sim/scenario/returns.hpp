#pragma once
// Whether a vehicle that left the fight comes back: the rule that decides
// when the defenders are all gone, shared with the readings that tell a
// player what his leaving brings.

#include <cstddef>
#include <span>

#include "sim/rules/scenario.hpp"

namespace sim::scenario {

// A defender that left the fight and either never comes back or was asked
// back long enough ago without returning.
bool gone_for_good(const Tracked& t, double now);

// Every known defender (team 0) other than that unit is gone for good: the
// battle's defence ends with that one.
bool only_defender_left(std::span<const Tracked> units, std::size_t unit, double now);

}  // namespace sim::scenario
