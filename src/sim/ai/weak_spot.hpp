#pragma once
// Where on its target a computer gunner aims. A choice is kept while
// nothing that matters has changed (for at most 3 s); a new one is made
// either across the whole target where the gun's spread does most good
// (spread mode), or by ranking weak spots (the centre, the sides facing the
// shooter, running gear, gun mounts, spots where rounds got through, and
// for Hard gunners engines, fuel, ammunition and the driver) by hit chance,
// chance of getting through and what is hit. And the gun a commander plans
// its shots with.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

#include "sim/unit/aim.hpp"
#include "sim/ai/passage.hpp"
#include "sim/geom/geom.hpp"

namespace sim {

struct Part;
struct Shell;
struct Target;
struct Unit;
struct World;

namespace aim {

struct ShotPlan;

// A point worth aiming at on a target, and what a round must reach there.
struct AimCandidate {
  PassGoal goal;
  AimKind kind;
  Vec2 point;           // world
  double width = 0.0;   // m across the line of sight
  double weight = 1.0;  // what hitting it is worth
};

// The weak spots of unit t as the plan's shooter sees them, in the order
// they are ranked: centre, the sides facing the shooter (shown 0.5 m wide or
// more), tracks while none is broken, whole wheels, mounts with a whole gun,
// spots where rounds got through, and for a Hard shooter its whole engines,
// fuel tanks, racks and the driver.
std::vector<AimCandidate> weak_spots(const World& world, const ShotPlan& plan, std::size_t t, const AimMemory& memory);

// The aim choice for the plan's shot at unit t: the current one while it
// still holds, else a fresh one; none for an Easy shooter or an index naming
// no unit.
std::optional<AimChoice> choose_or_keep_by(const World& world, const ShotPlan& plan, std::size_t t,
                                           const AimMemory& memory, const std::optional<AimChoice>& current,
                                           bool spread);

// Counts of the unit's broken guns, engines, tracks, fuel tanks, racks and
// wheels packed into one number (4 bits apart each, wheels last): it
// changes whenever one of them breaks or is mended.
std::uint32_t parts_key(const Unit& unit);

// The first posed target of that part, when its shape is a box: the box's
// centre in the world and its shown width across the line of sight (unit
// vector H); none otherwise.
std::optional<std::pair<Vec2, double>> part_box(std::span<const Part> parts, std::span<const Target> targets,
                                                const Part& part, Vec2 h);

// The first main-trigger gun that is whole, with the round in its breech or
// else its chosen round; none without one.
std::optional<std::pair<std::size_t, Shell>> main_gun(const Unit& unit);

// The 64-bit FNV-1a hash of a round's name.
std::uint64_t round_hash(std::string_view name);

}  // namespace aim

}  // namespace sim
