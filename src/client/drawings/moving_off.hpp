#pragma once
// Whether a vehicle can move, in the words the designer's summary, the
// drive's warnings and the vehicle plate share: no engine, nothing to roll
// on, or too heavy for its engines to roll it off from a standstill, with
// the power that would (sim::StandingStart holds the account).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sim {
struct Unit;
struct Vehicle;
struct World;
}  // namespace sim

namespace client::moving_off {

// Why a new vehicle cannot move, each line "cannot move: ..."; empty when
// it can.
std::vector<std::string> reasons(const sim::Vehicle& vehicle);

// The vehicle plate's line while a running unit cannot roll off with the
// power its engines give now and the mass it has now; none while it can,
// and none without engines, power or running gear, which other lines tell.
std::optional<std::string> stuck_line(const sim::Unit& unit);

// Which way a running unit drives into something it cannot pass: ahead,
// astern, or round on the spot.
enum class Blocked : std::uint8_t { Ahead, Behind, Turning };

// The unit drives (its throttle open, ahead or astern) and all but stands
// (under 1 km/h) against an obstacle, another vehicle or the map's edge that
// way: a step that way would press into it. With a turn key alone held, a
// vehicle that pivots (its sides steered apart) and all but stands still in
// the turn (under 0.05 rad/s) is Turning when a little more of the turn
// would press it into something. None while it can move off otherwise,
// and none where its power, grip, engines, a broken track or nobody at the
// controls hold it (`stuck_line` and the alarms tell those).
std::optional<Blocked> blocked(const sim::World& world, std::size_t unit);

// The vehicle plate's line, with the keys to press: "Blocked ahead: back off
// (S) or turn (A/D)", "Blocked: back off (S) or drive on (W)" for a turn.
std::string blocked_line(Blocked way);

}  // namespace client::moving_off
