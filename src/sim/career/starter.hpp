#pragma once
// The two ready designs every career may field: the Recruit, a small light
// tank, and the Hornet, an armoured car; both sample designs with their hull,
// engine, tracks, crew or scrap changed so that a new career's research
// allows them.

#include <vector>

#include "sim/design/design.hpp"

namespace sim::starter {

// A new Recruit on every call.
Blueprint recruit();

// The Recruit, then the Hornet, new on every call.
std::vector<Blueprint> designs();

}  // namespace sim::starter
