#pragma once
// The firing of the hit scenes: rounds from every gun of the player's unit
// at points 22 m ahead, frame by frame, the drive's hit preview updated
// after each frame.

#include <cstddef>
#include <span>
#include <string_view>

#include "sim/geom/geom.hpp"

namespace client {
class DriveState;
}

namespace client::hit_scenes {

// The index of the first unit the player drives (0 when none is).
std::size_t first_player_unit(const DriveState& drive);

// Loads every gun with the preset round of that name (the guns keep what
// they hold when there is none) and fires at (22, y) until the preview's
// newest hit has a higher number than before, at most 180 frames.
void fire_until_hit(DriveState& drive, std::string_view round, double y);
// Fires `shots` single rounds of the preset, one every `frames_per_shot`
// frames, cycling through the aim points, then lets 30 frames pass; does
// nothing without such a preset.
void fire_rounds(DriveState& drive, std::string_view round, std::span<const sim::Vec2> aims, int shots,
                 int frames_per_shot);

}  // namespace client::hit_scenes
