#pragma once
// The gunnery queries of the computer commanders: which enemies a unit's
// team sees, which to engage, which guns of a mount are ready, where to aim
// so that a round meets a moving target, which round a gun prefers, and
// whether a gun's line of fire is free of obstacles, friends and its own
// hull. Pure functions of the world; the computer driver, its turret
// gunners and the automatic turrets ask them.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "sim/geom/geom.hpp"

namespace sim {

struct Shell;
struct Unit;
struct World;

namespace aim {
struct ShotPlan;
}  // namespace aim

namespace ai {

// An enemy as the commander sees it: its distance and its unit index.
struct Candidate {
  double distance = 0.0;  // m
  std::size_t unit = 0;

  bool operator==(const Candidate&) const = default;
};

// The enemy to engage, how it scored, and whether its centre is in sight.
struct TargetPick {
  double score = 0.0;
  std::size_t unit = 0;
  bool visible = false;

  bool operator==(const TargetPick&) const = default;
};

// The verdict on a gun's line of fire.
enum class FireLine : std::uint8_t {
  Blocked,  // an obstacle short of the target, or the round would strike its own vehicle
  Friend,   // a friendly unit lies on the line
  Clear,
};

// The total order of doubles (-NaN < -inf < ... < -0 < +0 < ... < inf < NaN).
bool total_less(double a, double b);

// The enemies unit `me`'s team sees, with their distance from `from`,
// nearest first (equal distances by index): other teams, not knocked out,
// with a gun or an engine.
std::vector<Candidate> visible_enemies(const World& world, std::size_t me, Vec2 from);
// The unit indices of the candidates, in their order.
std::vector<std::size_t> enemy_indices(std::span<const Candidate> candidates);
// The candidate with the least distance, half as much again when its centre
// is out of sight from `from`, four fifths when it is the current target.
std::optional<TargetPick> pick_target(const World& world, Vec2 from, std::span<const Candidate> candidates,
                                      std::optional<std::size_t> current);
// The guns of mount m that are whole, loaded and have a round: all of them,
// or only those of at least 0.6 of the mount's largest calibre.
std::vector<std::size_t> ready_guns(const Unit& unit, std::size_t mount, bool all);
// Where to aim at the target's centre of mass plus the offset so that a
// round of the shooter's fastest main gun meets it: the target's motion over
// the flight time times the lead fraction, in two passes.
Vec2 lead_point_at(const Unit& shooter, const Unit& target, double lead, Vec2 offset);
// The round a gun prefers: solid shot over shaped charge over explosive over
// cluster, a timed fuse last; of equals the most energetic; the first of
// equals. None for no rounds.
std::optional<Shell> preferred_shell(std::span<const Shell> shells);
// A round of the gun's choices (not the plan's own, no timed fuse) whose
// shot at the target is clearly worth more than the plan's: over 1.3 times
// and 0.05 more; its name, or none.
std::optional<std::string> better_round(const World& world, std::size_t me, std::size_t gun, std::size_t target,
                                        const aim::ShotPlan& plan);
// Whether gun `gun` of unit `me`, its muzzle at that point pointing along the
// unit direction, may fire at a target `range` metres away.
FireLine line_of_fire_from(const World& world, std::size_t me, std::size_t gun, Vec2 muzzle, Vec2 dir, double range);

}  // namespace ai

}  // namespace sim
