#pragma once
// The skill of a computer commander. Spawn requests, brains, wave settings,
// missions, match settings and the boss settings carry it; stored and shown
// by its name.

#include <array>
#include <cstdint>
#include <string_view>

namespace sim {

enum class AiSkill : std::uint8_t { Easy, Normal, Hard };

constexpr std::array<std::string_view, 3> names_of(AiSkill) { return {"Easy", "Normal", "Hard"}; }

}  // namespace sim
