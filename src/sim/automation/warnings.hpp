#pragma once
// The design warnings of an automation layout: machinery that is obstructed,
// idle or too weak for the rounds it would carry.

#include <cstdint>
#include <string>

#include "sim/automation/automation.hpp"
#include "sim/vehicle/vehicle.hpp"

namespace sim::automation {

// Issue kinds of the layout's warnings.
inline constexpr std::uint8_t idle_arm = 29;
inline constexpr std::uint8_t stop_out_of_reach = 30;
inline constexpr std::uint8_t too_heavy = 31;
inline constexpr std::uint8_t not_in_chain = 32;
inline constexpr std::uint8_t obstructed = 44;

// A place as the warnings name it: "rack '{}'", "{stop} of rail '{}'",
// "arm '{}'", "the breech of the {gun}".
std::string spot_name(const Vehicle& v, const Spot& spot);

// Appends the issue unless one of the same subject and text is there.
void warn(AutomationLayout& layout, Subject subject, std::uint8_t kind, Vec2 at, std::string text);

// What stands between the arm's pivot and the point where its boom was stopped.
std::string obstacle(const Vehicle& v, Vec2 from, Vec2 to);

// Fills `layout.warnings` from its reach, stops and chains.
void add_warnings(AutomationLayout& layout, const Vehicle& v);

}  // namespace sim::automation
