#pragma once
// What a shut door costs a walk: the design rule (every door its full
// opening time) and the play rule (by how far open it is, and whether it
// can be opened at all).

#include <span>

#include "sim/nav/nav_grid.hpp"

namespace sim {

struct CompiledDoor;
struct DoorState;

namespace nav {

// Closed for an index that is no compiled door; otherwise its opening time.
// The doors must outlive the returned function.
NavGrid::DoorCost design_door_cost(std::span<const CompiledDoor> doors);
// Free when at least 0.999999999 open; closed without a state, or when
// broken or kept closed; otherwise the share still to open of its opening time.
// The doors and states must outlive the returned function.
NavGrid::DoorCost play_door_cost(std::span<const CompiledDoor> doors, std::span<const DoorState> states);

}  // namespace nav
}  // namespace sim
