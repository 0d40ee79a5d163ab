#pragma once
// The rules of a career mission played as a match: the settings a mission
// is played with, and why a design may not be driven in one by a player
// with a given career. The lobby judges with them, and the game's career
// screens show the same judgement before a player joins.

#include <cstdint>
#include <optional>
#include <string>

#include "net/admission/admission.hpp"
#include "net/protocol/settings.hpp"
#include "sim/career/career.hpp"
#include "sim/career/missions.hpp"

namespace net {

// The mode a mission is played in: a team battle to destroy the enemy, a
// wave defence to hold, an attack to take the zone, a boss battle.
Mode mode_for(const sim::MissionKind& kind);

// The match settings of a mission for this many players (0 counts as 1);
// the number of enemies is that of the draw with seed 0.
MatchSettings settings_for(const sim::Mission& mission, bool fog, std::uint32_t players);

// Why the design cannot be driven in a career mission with this career;
// none when it can.
std::optional<std::string> career_refusal(const AcceptedDesign& design, const std::optional<sim::CareerCard>& card);

}  // namespace net
