#pragma once
// The sandbox's target dummies: where they stand, and their posts, to which
// a dummy knocked out comes back after a while.

#include <cstdint>
#include <vector>

#include "sim/geom/geom.hpp"
#include "sim/maps/map.hpp"

namespace net::sandbox {

inline constexpr std::uint32_t most_dummies = 12;
inline constexpr double back_after_s = 8.0;

// The homes of min(count, 12) dummies: round the team 1 spawns (the free-
// for-all ones when there are none), each moved towards the centre by 30 m
// and 14 m more per round; along the x axis when the map has no spawns.
std::vector<sim::Pose> dummy_posts(const sim::Map& map, std::uint32_t count);

}  // namespace net::sandbox
