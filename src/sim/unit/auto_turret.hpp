#pragma once
// The automatic turrets of a unit: which mounts an automatic gunner works,
// hold fire, and each gunner's state, with the aim point every mount of a
// unit lays on, the queries the automatic gunners share with the computer
// commanders' turret gunners, and the gunners' choice of target, laying and
// firing in the world step.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <tuple>
#include <vector>

#include "sim/unit/aim.hpp"
#include "sim/core/describe.hpp"
#include "sim/design/mount.hpp"
#include "sim/geom/geom.hpp"

namespace sim {

struct AutoGunner {
  std::optional<std::uint64_t> target;  // the unit it engages
  std::optional<Vec2> aim;              // the world point the mount lays on; none holds
  bool fire = false;                    // fire the mount's main guns this step
  bool lesser = false;                  // its lesser guns too
  double seen_since = 0.0;              // world time the current target was taken, s
  double next_think = 0.0;              // world time of the next target choice, s
  double aim_offset = 0.0;              // present aiming error, rad
  std::uint64_t draws = 0;              // aiming errors drawn
  std::optional<AimChoice> choice;

  static constexpr std::string_view type_name = "AutoGunner";
  template <class J = json::Describe> static constexpr auto fields() {
    return J::list(J::field("target", &AutoGunner::target), J::field("aim", &AutoGunner::aim),
                   J::field("fire", &AutoGunner::fire), J::field("lesser", &AutoGunner::lesser).default_(),
                   J::field("seen_since", &AutoGunner::seen_since), J::field("next_think", &AutoGunner::next_think),
                   J::field("aim_offset", &AutoGunner::aim_offset), J::field("draws", &AutoGunner::draws),
                   J::field("choice", &AutoGunner::choice).omit_none());
  }
  bool operator==(const AutoGunner&) const = default;
};

struct AutoTurrets {
  std::vector<MountMode> modes;     // per mount; a mount beyond the list is the player's
  bool hold_fire = false;           // the gunners track but do not fire
  std::vector<AutoGunner> gunners;  // per mount, used for those in automatic mode

  static constexpr std::string_view type_name = "AutoTurrets";
  template <class J = json::Describe> static constexpr auto fields() {
    return J::list(J::field("modes", &AutoTurrets::modes), J::field("hold_fire", &AutoTurrets::hold_fire).default_(),
                   J::field("gunners", &AutoTurrets::gunners));
  }

  // Those modes, hold fire off, one fresh gunner per mode.
  static AutoTurrets with_modes(std::span<const MountMode> modes);
  // Whether mount m is worked by its automatic gunner.
  bool automatic(std::size_t m) const { return m < modes.size() && modes[m] == MountMode::Automatic; }

  bool operator==(const AutoTurrets&) const = default;
};

struct Unit;
struct Vehicle;
struct World;

namespace ai {
struct Candidate;
}  // namespace ai

namespace auto_turret {

// The enemies mount m of unit u could engage within `reach` (m) of the
// mount, in its arc or within `margin` (rad) of it, nearest first and at
// most six: in sight of the mount, and with a clear line from the muzzle of
// the mount's first gun turned towards each.
std::vector<ai::Candidate> candidates_within(const World& world, std::size_t u, std::size_t m, double reach,
                                             double margin);
// Gun g's line from the muzzle point along dir to target t is clear of
// obstacles, friends, the own hull and wrecks.
bool clear_line(const World& world, std::size_t u, std::size_t g, std::size_t t, Vec2 muzzle, Vec2 dir);
// A wreck other than u's and t's, not yet cleared, lies across the segment
// from `start` along dir for `length` metres (its outline box grown 0.3 m).
bool wreck_in_way(std::span<const Unit> units, std::size_t u, std::size_t t, Vec2 start, Vec2 dir, double length);
// How far mount m's automatic gunner engages: 360 m with a gun of 25 mm or
// more, else (and without guns) 45 m.
double reach(const Vehicle& vehicle, std::size_t m);
// How close a mount must be laid to fire at a target that far (m):
// atan(0.8 / r), within 0.002 and 0.03 rad.
double firing_tolerance(double range);
// A fresh aiming error for the gunner of mount m of unit u, drawn from the
// world's seed and the gunner's count of draws, which it advances.
void new_error(std::uint64_t seed, std::size_t u, std::size_t m, AutoGunner& gunner);

}  // namespace auto_turret

TAVROSEL_JSON_DECLARE(AutoGunner);
TAVROSEL_JSON_DECLARE(AutoTurrets);

}  // namespace sim
