#pragma once
// The heads-up display's density, chosen by the player (key H) or by `--hud`.

#include <cstdint>

namespace client::hud_layout {

enum class Density : std::uint8_t { Compact, Full, Off };

}  // namespace client::hud_layout
