#pragma once
// The loader arms and rails of a design. Here so far: a rail's mirror twin.
// Finding and removing arms and rails are EditorState's (pick_rail,
// remove_arm, remove_rail).

#include <cstddef>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "sim/automation/automation.hpp"

namespace client::automation {

// The points with every y negated.
std::vector<sim::Vec2> flipped(std::span<const sim::Vec2> points);

// The rail mirroring rail `index` about the centre line, with whether it runs
// the other way; none for a rail on the line or one with no twin.
std::optional<std::pair<std::size_t, bool>> rail_twin(std::span<const sim::Rail> rails, std::size_t index);

}  // namespace client::automation
