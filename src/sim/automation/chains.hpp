#pragma once
// The search for chains that bring a gun's rounds from its racks to its
// breech through arms, rail carts and, last, the gun's loader.

#include <cstddef>
#include <vector>

#include "sim/automation/automation.hpp"
#include "sim/vehicle/vehicle.hpp"

namespace sim::automation {

// Whether the gun's loader can take a round by hand at one rail stop, and
// how far the loader walks to it (0 when reached from the loading spot).
struct HandPass {
  bool passable = false;
  double carry = 0.0;
};
// Per rail, per stop of its compiled stop list; a missing entry is not passable.
using HandPasses = std::vector<std::vector<HandPass>>;

// Whether arm `arm`'s swing between the two places cuts a wall, either way round.
bool swing_blocked(const ArmReach& arm, const Spot& p, const Spot& q);

// Whether arm `arm` touches `at` (a rack, stop or other arm) at rest.
bool touches(const ArmReach& arm, const Spot& at);

// One step of the depth-first search from `at`, appending to `out` every
// chain completed below it. `links`, `arms_used` and `rails_used` are
// restored before it returns.
void search(const AutomationLayout& layout, const Vehicle& v, std::size_t gun, std::size_t rack, const Spot& at,
            std::vector<Link>& links, std::vector<bool>& arms_used, std::vector<bool>& rails_used,
            const HandPasses& hands, std::vector<Candidate>& out);

// Every rack holding a round of the gun's calibre searched in rack order,
// the list cut to the first `AutomationLayout::max_chains`.
std::vector<Candidate> gun_chains(const AutomationLayout& layout, const Vehicle& v, std::size_t gun,
                                  const HandPasses& hands);

}  // namespace sim::automation
