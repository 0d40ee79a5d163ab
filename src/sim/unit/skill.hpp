#pragma once
// The skill of a computer commander and the five values it sets. Spawn
// requests, brains, wave settings, missions, match settings and the boss
// settings carry it; stored and shown by its name.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace sim {

enum class AiSkill : std::uint8_t { Easy, Normal, Hard };

constexpr std::array<std::string_view, 3> names_of(AiSkill) { return {"Easy", "Normal", "Hard"}; }

namespace ai {

namespace detail {
constexpr std::size_t skill_row(AiSkill s) { return static_cast<std::size_t>(s) < 3 ? static_cast<std::size_t>(s) : 0; }
}  // namespace detail

// How long the target must have been in clear sight before the commander
// (and its turret gunners) fire at it, s.
constexpr double reaction_time(AiSkill s) { return std::array{1.5, 0.7, 0.3}[detail::skill_row(s)]; }
// Time from one think to the next, s.
constexpr double think_interval(AiSkill s) { return std::array{0.5, 0.25, 0.15}[detail::skill_row(s)]; }
// Scale of the random aim error of the commander and its gunners, rad.
constexpr double aim_error(AiSkill s) { return std::array{0.03, 0.006, 0.0015}[detail::skill_row(s)]; }
// Share of the target's motion over the shell's flight by which the aim leads.
constexpr double lead_fraction(AiSkill s) { return std::array{0.5, 0.9, 1.0}[detail::skill_row(s)]; }
// The fighting distance without a matchup estimate is 90 m less this, m.
constexpr double closeness(AiSkill s) { return std::array{10.0, 25.0, 40.0}[detail::skill_row(s)]; }

}  // namespace ai

}  // namespace sim
