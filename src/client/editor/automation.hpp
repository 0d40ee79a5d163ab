#pragma once
// The loader arms and rails of a design: what an arm reaches as the design
// stands, a rail's words, the names of the places arms reach, the
// machinery's mass and power, mirror twins and fresh names. The edits
// (adding, moving, renaming, sizing and turning arms; stops and points of
// rails; picking a rail) are EditorState's (automation.cpp). Arms and rails
// always belong to the hull.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "sim/automation/automation.hpp"

namespace client::automation {

// A place an arm reaches, and where its hand touches it (hull frame).
struct Touch {
  sim::Spot spot;
  sim::Vec2 point;

  bool operator==(const Touch&) const = default;
};

// What the compiled vehicle's arm `arm` (an index among the valid arms)
// reaches with the turrets at rest: every rack, every rail stop, every other
// arm, and the breech of every gun loaded by hand; empty past the end.
std::vector<Touch> live_touches(const sim::Vehicle& vehicle, std::size_t arm);
// "{} m, {} s end to end, {} stop{}": the rail's length, its cart's time
// from end to end and its stopping places, both ends counted.
std::string rail_words(const sim::Rail& rail);
// The cart's time from end to end of a rail this long, s.
double cart_time(double length);
// "rack '{}'", "{} of rail '{}'", "arm '{}', hand to hand", "the breech of the {}".
std::string spot_name(const sim::Spot& spot, const sim::Vehicle& vehicle);
// The arms' and rails' mass (kg) and the power they draw while moving (W).
std::pair<double, double> machinery_totals(const sim::Vehicle& vehicle);
// "Arms and rails: {}, up to {} kW while they move".
std::string machinery_words(std::pair<double, double> totals);
// The points with every y negated.
std::vector<sim::Vec2> flipped(std::span<const sim::Vec2> points);
// The rail mirroring rail `index` about the centre line, with whether it runs
// the other way; none for a rail on the line or one with no twin.
std::optional<std::pair<std::size_t, bool>> rail_twin(std::span<const sim::Rail> rails, std::size_t index);
// "arm {}" and "rail {}", numbered from count + 1 past the names taken.
std::string fresh_arm_name(std::span<const sim::LoaderArm> arms, std::size_t count);
std::string fresh_rail_name(std::span<const sim::Rail> rails, std::size_t count);

}  // namespace client::automation
