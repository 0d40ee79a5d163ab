#pragma once
// The units of a followed match slide from the previous server state to the
// latest one: states come every other simulation step or so, the window
// draws every frame. `Smoother` keeps both sets of poses and gives each
// unit's pose at a moment of the multiplayer clock.

#include <cstddef>
#include <optional>
#include <vector>

#include "sim/geom/geom.hpp"

namespace sim {
struct World;
}

namespace client {

struct UnitPose {
  std::vector<double> mounts;  // each mount's angle, rad, in mount order
  sim::Vec2 pos;               // m
  double angle = 0.0;          // heading, rad
  bool operator==(const UnitPose&) const = default;
};

struct Smoother {
  std::optional<double> last_time;  // world time of the latest state taken, s
  std::vector<UnitPose> from;       // by unit index: the poses moved away from
  std::vector<UnitPose> to;         // the poses of the latest state
  double stamp = 0.0;               // multiplayer clock when `to` was taken
  double interval = 0.0;            // s over which `from` moves to `to`

  // A unit that moved this far or more between two states is shown where
  // it is at once.
  static constexpr double jump_m = 8.0;

  // Takes the world as the latest state when it is a new one (another time,
  // or another number of units): what is on screen now becomes where each
  // unit slides from. True when taken.
  bool take(const sim::World& world, double now);
  // Unit i's pose at `now`; the latest pose for a unit only `to` has, and an
  // empty pose for one it has not.
  UnitPose sample(std::size_t i, double now) const;
  void clear() { *this = Smoother{}; }
};

}  // namespace client
