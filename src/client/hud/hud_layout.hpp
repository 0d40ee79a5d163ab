#pragma once
// The heads-up display's density, chosen by the player (key H) or by `--hud`.

#include <array>
#include <cstdint>
#include <string_view>

namespace client::hud_layout {

enum class Density : std::uint8_t { Compact, Full, Off };
constexpr std::array<std::string_view, 3> names_of(Density) { return {"Compact", "Full", "Off"}; }

}  // namespace client::hud_layout
