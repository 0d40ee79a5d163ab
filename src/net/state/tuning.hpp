#pragma once
// The tuning upgrade: the engines of a unit's own vehicle run at a factor of
// their design's power. The match applies it when it upgrades a unit, and a
// game's copy of the world when it gives a unit its vehicle, so both
// vehicles agree.

#include <cstdint>

namespace sim {
struct Vehicle;
}

namespace net::state {

// 1 + 0.1 min(level, 3) for a level above 0 (1.1, 1.2, 1.3), else 1.
double tuning_factor(std::uint8_t level);

// Multiplies the power of every engine of the vehicle by the level's factor.
void apply_tuning(sim::Vehicle& vehicle, std::uint8_t level);

}  // namespace net::state
