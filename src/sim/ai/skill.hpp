#pragma once
// The skill of a computer commander, as records carry it (match settings,
// brains, spawn requests, missions): a plain enumeration written as its name.

#include <array>
#include <cstdint>
#include <string_view>

namespace sim {

enum class AiSkill : std::uint8_t { Easy, Normal, Hard };

constexpr std::array<std::string_view, 3> names_of(AiSkill) { return {"Easy", "Normal", "Hard"}; }

}  // namespace sim
