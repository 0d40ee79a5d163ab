#pragma once
// The design warnings of an automation layout: machinery that is obstructed,
// idle or too weak for the rounds it would carry.

#include <cstdint>
#include <string>

#include "sim/automation/automation.hpp"
#include "sim/automation/chains.hpp"
#include "sim/vehicle/vehicle.hpp"

namespace sim::automation {

// Issue kinds of the layout's warnings.
inline constexpr std::uint8_t idle_arm = 29;
inline constexpr std::uint8_t stop_out_of_reach = 30;
inline constexpr std::uint8_t too_heavy = 31;
inline constexpr std::uint8_t not_in_chain = 32;
inline constexpr std::uint8_t obstructed = 44;
// The layout's work budget ran out (automation::Work).
inline constexpr std::uint8_t incomplete = 64;

// A place as the warnings name it: "rack '{}'", "{stop} of rail '{}'",
// "arm '{}'", "the breech of the {gun}".
std::string spot_name(const Vehicle& v, const Spot& spot);

// Appends the issue unless one of the same subject and text is there.
void warn(AutomationLayout& layout, Subject subject, std::uint8_t kind, Vec2 at, std::string text);

// What stands between the arm's pivot and the point where its boom was stopped.
// Naming it draws on `work`; once that is spent the obstacle is "armour".
std::string obstacle(const Vehicle& v, Vec2 from, Vec2 to);
std::string obstacle(const Vehicle& v, Vec2 from, Vec2 to, Work& work);

// Fills `layout.warnings` from its reach, stops and chains. Naming what
// blocks an arm draws on `work`; once it is spent the obstacle is "armour".
void add_warnings(AutomationLayout& layout, const Vehicle& v);
void add_warnings(AutomationLayout& layout, const Vehicle& v, Work& work);

}  // namespace sim::automation
