#pragma once
// The movement decisions at the end of each think of the computer driver.

#include <vector>

#include "sim/ai/driver.hpp"

namespace sim::ai {

struct Candidate;

// With no enemy in sight: orders, searching the team's sightings, patrol.
void move_without_target(Drive& d);
// With a target (the enemies of this think given): flanking, the order's
// area, sidestepping, advancing, backing off, holding ground or a route.
void move_with_target(Drive& d, const std::vector<Candidate>& enemies);

}  // namespace sim::ai
