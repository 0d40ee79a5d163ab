#pragma once
// The gunner a computer commander gives each manned mount of its unit, and
// the turret queries the commander and its gunners ask: which mounts the
// gunners work, which guns the unit fights with, how much each enemy
// threatens it, the order the gunners choose their targets in, and the hull
// heading that brings most of its fire to bear.

#include <cstdint>
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "sim/unit/ai_state.hpp"
#include "sim/unit/skill.hpp"
#include "sim/core/describe.hpp"
#include "sim/geom/geom.hpp"

namespace sim {

struct AiState;
struct Shell;
struct Unit;
struct World;

namespace ai {
struct Candidate;
}  // namespace ai

namespace turrets {

// An enemy's unit index and how much it threatens the unit asking.
struct Threat {
  std::size_t unit = 0;
  double weight = 0.0;

  bool operator==(const Threat&) const = default;
};

// The mounts with guns that the automatic turrets do not work, ascending.
std::vector<std::size_t> manned_mounts(const Unit& unit);
// The guns the unit fights with: every main-trigger gun, and a secondary one
// of 19.5 mm or more that is among the larger of its mount while the unit
// has manned mounts.
std::vector<std::size_t> fighting_guns(const Unit& unit);
// The farthest the unit's guns are fired at a target: a mount its gunners
// or its automatic turrets work reaches 360 m with a gun of 25 mm or more
// and 45 m without; any other mount 360 m with a main gun (the driver's
// trigger) and 45 m without. None for a vehicle without guns.
std::optional<double> fighting_reach(const Unit& unit, std::span<const TurretGunner> gunners);
// The distance a unit's guns fight from under a computer commander of that
// skill, each manned mount worked by a gunner: the reach of guns that carry
// less than 360 m (it closes until they reach, and fires within it), else
// the skill's default fighting distance. None for a vehicle without guns.
std::optional<double> fighting_distance(const Unit& unit, AiSkill skill);
// The visible enemies (as ai::visible_enemies gives them, nearest first)
// that can still fight, each weighed by nearness, the armour its best
// loaded gun gets through at this distance, and whether one of its mounts
// is laid on the unit.
std::vector<Threat> threats(const World& world, std::size_t me, std::span<const ai::Candidate> enemies);
// The gunners in the order they choose targets: largest calibre on their
// mount first, equal ones by their place in the list.
std::vector<std::size_t> assign_order(const Unit& unit, std::span<const TurretGunner> gunners);
// The gun of the mount that fires next and its round: the largest whole
// gun (the lower index of equals) with a round in its breech or chosen.
std::optional<std::pair<std::size_t, Shell>> mount_round(const Unit& unit, std::size_t mount);
// The chance that a round fired from the point gets through the armour of
// unit j on the line to its centre (the outer plates along it, in steel's
// hardness), at least 0.3 while j keeps some running gear whole; 0 without
// a round.
double defeat_chance(const Unit& target, Vec2 from, const Shell* round);
// A hull heading that brings clearly more of the unit's mounts to bear on
// the threats than the present one (by 15 %), leaning towards presenting the
// preferred facing to the worst threat; none when no such heading exists.
std::optional<double> heading(const World& world, std::size_t me, std::optional<double> face);

// ---- The commander's gunners ----
// Shares out the visible enemies among the gunners of unit i (largest guns
// first): each weighs the enemies its mount can engage by their threat, its
// chance of getting through their armour and how many gunners already took
// them, keeping its present target a little longer (an Easy gunner takes
// the nearest, keeping its present one while not a fifth farther); then
// each chooses its aim point on its target.
void assign(World& world, std::size_t i, AiSkill skill, AiState& state);
// Every gunner lays its mount on its target (dropping a target no longer
// worth engaging) and decides whether the mount's guns fire.
void lay_and_fire(World& world, std::size_t i, AiSkill skill, AiState& state);

}  // namespace turrets


}  // namespace sim
