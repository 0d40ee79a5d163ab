#pragma once
// The range at which a unit fights one enemy best: where its damage per
// second against the enemy most exceeds the enemy's against it, from a
// fixed list of ranges. The computer driver asks it every 2 s for its
// target and keeps the answer as the distance it fights at.

#include <cstddef>
#include <optional>
#include <span>
#include <utility>

#include "sim/unit/skill.hpp"

namespace sim {

struct Unit;

namespace matchup {

// (range m, score): none when either index names no unit or unit `me` has
// no main gun with a round. An enemy without one only drops its own term.
std::optional<std::pair<double, double>> fighting_distance(std::span<const Unit> units, std::size_t me,
                                                           std::size_t enemy, AiSkill skill);

}  // namespace matchup

}  // namespace sim
