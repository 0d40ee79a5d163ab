/*
 * Both rules return a closure from door index to cost, nullopt meaning closed, that holds spans
 * rather than copied elements.
 */
#include "sim/nav/door_rules.hpp"

#include "sim/fittings/door.hpp"

namespace sim::nav {

NavGrid::DoorCost design_door_cost(std::span<const CompiledDoor> doors) {
  return [doors](std::size_t d) -> std::optional<double> {
    if (d >= doors.size()) return std::nullopt;
    return doors[d].travel_time;
  };
}

NavGrid::DoorCost play_door_cost(std::span<const CompiledDoor> doors, std::span<const DoorState> states) {
  return [doors, states](std::size_t d) -> std::optional<double> {
    if (d >= states.size()) return std::nullopt;
    const DoorState& s = states[d];
    // A state without a compiled door is closed in both branches.
    if (d >= doors.size()) return std::nullopt;
    // Tested before broken and KeepClosed, so a broken door standing open still costs nothing.
    if (s.open >= 0.999999999) return 0.0;
    if (s.part.broken || s.mode == DoorMode::KeepClosed) return std::nullopt;
    // A door 0.25 open with travel time 2 costs 0.75 * 2 = 1.5.
    return (1.0 - s.open) * doors[d].travel_time;
  };
}

}  // namespace sim::nav
