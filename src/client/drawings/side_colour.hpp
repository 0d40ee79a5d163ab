#pragma once
// The colour of a side of a two-sided match, wherever a screen shows one:
// the side this player is on blue, the other orange. The match's map draws
// friends blue whichever team number they have, so the lobby, the map
// preview, the scoreboard and the results say it the same way.

#include <cstdint>

#include "client/platform/painter.hpp"

namespace client::side_colour {

inline constexpr painter::Rgba own_side = painter::Rgba::opaque(110, 180, 245);
inline constexpr painter::Rgba other_side = painter::Rgba::opaque(245, 140, 105);

// `team` and `own_team` as the server numbers them; any team but 0 is the second.
inline painter::Rgba of(std::uint8_t team, std::uint8_t own_team) {
  return (team == 0) == (own_team == 0) ? own_side : other_side;
}

}  // namespace client::side_colour
