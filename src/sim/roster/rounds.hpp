#pragma once
// The roster's own rounds: 57, 88, 105 and 122 mm munitions that are not
// among the stock rounds, given to a design whose guns fire them.

#include <span>
#include <vector>

#include "sim/design/mount.hpp"
#include "sim/shell/shell.hpp"
#include "sim/shell/shell_model.hpp"

namespace sim::roster {

// The designed rounds the turrets' guns can fire, in the order of the
// roster's round list, each converted for the first gun of its calibre
// (turrets in order, slots in each turret's order); empty when no gun takes
// one. Callers replace the design's shells with it.
std::vector<ShellDesign> roster_shells_for(std::span<const Turret> turrets);

}  // namespace sim::roster
