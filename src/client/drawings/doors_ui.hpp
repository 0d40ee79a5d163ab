#pragma once
// What a jammed door or hatch cuts off, in the words of the heads-up
// display's alarms: the crew on either side, the racks, engines and tanks
// they can no longer reach, and the guns whose loading machinery passes
// through it.

#include <cstddef>
#include <string>
#include <string_view>
#include <span>
#include <vector>

#include "client/drawings/stores_ui.hpp"
#include "sim/core/function_ref.hpp"
#include "sim/geom/geom.hpp"

namespace sim {
struct Unit;
struct Vehicle;
struct CrewMember;
}  // namespace sim

namespace client::doors_ui {

// The word with its first character upper-cased ("door" gives "Door").
std::string capital(std::string_view word);

// The distinct words of the roles of the living members whose position
// passes the test, in crew order: "the driver", "a gunner", "a loader",
// "the commander", "a spare".
std::vector<std::string> crew_words(std::span<const sim::CrewMember> crew, sim::FunctionRef<bool(sim::Vec2)> test);
// The quoted names of the racks, then the engines, then the fuel tanks
// whose position passes the test.
std::vector<std::string> things_words(const sim::Vehicle& vehicle, sim::FunctionRef<bool(sim::Vec2)> test);
// "", "a", "a and b", "a, b and c".
std::string join(std::span<const std::string> words);

// The guns, in order, whose chosen loading chain passes through the door: an
// arm swing whose boom crosses it, or a rail run along the stretch inside it.
std::vector<std::size_t> guns_fed_through(const sim::Vehicle& vehicle, std::size_t door);

// One alarm per jammed door that cuts crew off from each other or from what
// they tend (level Critical), else one for a door the loading machinery can
// no longer pass (level Notice); in door order.
std::vector<stores_ui::Alarm> door_alarms(const sim::Unit& unit);

}  // namespace client::doors_ui
