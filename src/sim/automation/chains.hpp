#pragma once
// The search for chains that bring a gun's rounds from its racks to its
// breech through arms, rail carts and, last, the gun's loader.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "sim/automation/automation.hpp"
#include "sim/vehicle/vehicle.hpp"

namespace sim::automation {

// The steps the layout may take (a wall, floor cell or search step met),
// one budget for the whole layout so that a design cannot make it spin, and
// counted from the vehicle alone so that every machine stops at the same
// place. Once it is spent every later step is left out, and the layout says
// so in a warning.
struct Work {
  // About a tenth of a second on one core.
  static constexpr std::uint64_t budget = 8388608;

  std::uint64_t left = budget;
  bool spent = false;

  // Takes n steps; false, and spent from then on, when fewer are left.
  bool take(std::uint64_t n) {
    if (spent || n > left) {
      left = 0;
      spent = true;
      return false;
    }
    left -= n;
    return true;
  }
};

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
            const HandPasses& hands, std::vector<Candidate>& out, Work& work);

// Every rack holding a round of the gun's calibre searched in rack order,
// the list cut to the first `AutomationLayout::max_chains`; the search
// draws on `work` (a budget of its own when none is given).
std::vector<Candidate> gun_chains(const AutomationLayout& layout, const Vehicle& v, std::size_t gun,
                                  const HandPasses& hands);
std::vector<Candidate> gun_chains(const AutomationLayout& layout, const Vehicle& v, std::size_t gun,
                                  const HandPasses& hands, Work& work);

}  // namespace sim::automation
