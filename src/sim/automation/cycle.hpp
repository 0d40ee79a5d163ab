#pragma once
// What one cycle of a chain costs, and how each gun is best supplied.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "sim/automation/automation.hpp"
#include "sim/vehicle/vehicle.hpp"

namespace sim::automation {

// The gun's own time for one load (a round, or a clip) and what the load weighs.
struct GunLoad {
  double time = 0.0;  // s
  double mass = 0.0;  // kg
};
GunLoad gun_load(const Gun& gun, const Shell& round);

// Seconds per cycle (the slowest link) and each link's time; (infinity, none)
// for a chain that does not fit the vehicle or the layout.
std::pair<double, std::vector<double>> chain_cycle(const AutomationLayout& layout, const Vehicle& v,
                                                   const Candidate& candidate, const Shell& round);

// How the crew would load a gun by hand, for a gun no chain serves better:
// the rack the rounds come from (none for rounds at hand), the total seconds
// and the sentence describing the walk.
struct CrewEstimate {
  std::optional<std::size_t> rack;
  double total = 0.0;
  std::string described;
};
using CrewEstimator = std::function<std::optional<CrewEstimate>(std::size_t gun, const Shell& round)>;

// The supply of a gun its autoloader loads, which needs no layout: the
// round some rack holds and the autoloader's time for it. None for a gun
// without an autoloader, or with no round to load.
std::optional<SupplyEstimate> autoloaded(const Vehicle& v, std::size_t gun);

// The gun's supply: its autoloader, the quickest chain that carries its
// load, or the crew's hands; none when there is no way.
std::optional<SupplyEstimate> estimate(const AutomationLayout& layout, const Vehicle& v, std::size_t gun,
                                       const CrewEstimator& crew);

}  // namespace sim::automation
