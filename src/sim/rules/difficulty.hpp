#pragma once
// The difficulty of wave defence (which stock waves come), as the match
// settings and the wave rules carry it: a plain enumeration written as its name.

#include <array>
#include <cstdint>
#include <string_view>

namespace sim {

enum class Difficulty : std::uint8_t { Easy, Normal, Hard };

constexpr std::array<std::string_view, 3> names_of(Difficulty) { return {"Easy", "Normal", "Hard"}; }

}  // namespace sim
