#pragma once
// The careers the prepared career scenes show, made in memory with the
// career model's own operations, so that a picture never depends on the
// player's careers folder.

#include <string_view>

#include "sim/career/career.hpp"

namespace client::career_scenes {

// The sample player names the scenes use.
inline constexpr std::string_view player = "Mira";
inline constexpr std::string_view second = "Rook";
inline constexpr std::string_view third = "Osprey";
inline constexpr std::string_view guest = "Tamsin";

// A career named `player` that won "m01" and "m02" without a loss and with
// an enemy knocked out, won "m03" with a vehicle lost, then bought
// "budget-1", "scrap-bins", "crew-4" and "budget-2" (each only when it can).
sim::Career played_career();

// The mission of that id; the scenes' missions are in the program's table,
// so a missing one stops the program.
sim::Mission scene_mission(std::string_view id);

}  // namespace client::career_scenes
