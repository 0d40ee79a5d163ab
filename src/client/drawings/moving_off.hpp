#pragma once
// Whether a vehicle can move, in the words the designer's summary, the
// drive's warnings and the vehicle plate share: no engine, nothing to roll
// on, or too heavy for its engines to roll it off from a standstill, with
// the power that would (sim::StandingStart holds the account).

#include <optional>
#include <string>
#include <vector>

namespace sim {
struct Unit;
struct Vehicle;
}  // namespace sim

namespace client::moving_off {

// Why a new vehicle cannot move, each line "cannot move: ..."; empty when
// it can.
std::vector<std::string> reasons(const sim::Vehicle& vehicle);

// The vehicle plate's line while a running unit cannot roll off with the
// power its engines give now and the mass it has now; none while it can,
// and none without engines, power or running gear, which other lines tell.
std::optional<std::string> stuck_line(const sim::Unit& unit);

}  // namespace client::moving_off
