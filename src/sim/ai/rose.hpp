#pragma once
// What the facing decision needs to know of a design, too costly to work
// out twice: its armour rose against one enemy round and spread (the worth
// of a shot from 24 directions at three ranges) and its firepower rose (the
// fighting gun of each mount, its rate of fire and arc, and how fast the
// hull turns). Each is built once per process and key, on a fresh stand of
// the design, and kept in a process-wide cache shared by every world on
// every thread; roses never change once built.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "sim/design/mount.hpp"

namespace sim {

struct Shell;
struct Unit;
struct Vehicle;

namespace rose {

class SharedCache;

struct ArmourRose {
  // values[k][j]: the worth of a shot from relative bearing 2πk/24 at range
  // band j (60, 150 and 350 m); larger means more exposed there.
  std::array<std::array<double, 3>, 24> values{};

  // The worth at any relative bearing (rad) and range (m): between the two
  // nearest sectors and the two nearest bands, linearly.
  double at(double bearing, double range) const;
};

struct FirepowerRose {
  struct Mount {
    std::size_t gun = 0;  // the mount's largest gun of 19.5 mm or more (the lower index of equals)
    double rate = 0.0;    // its shots per second
    Traverse traverse;    // the mount's arc
  };
  std::vector<Mount> entries;  // one per mount with such a gun, in mount order
  double turn_rate = 0.0;      // rad/s at full steer without throttle; 0 when it cannot turn
};

// A fresh unit of the design standing at the origin, heading 0, every mount
// turned as far towards the hull-frame bearing as its arc allows.
Unit stand(const Vehicle& vehicle, double bearing);

// From the cache, or built (and cached) by the first caller.
std::shared_ptr<const FirepowerRose> firepower_rose(const Vehicle& vehicle);
std::shared_ptr<const ArmourRose> armour_rose(const Vehicle& vehicle, const Shell& round, double spread);

// The builds themselves, with no cache.
FirepowerRose build_firepower_rose(const Vehicle& vehicle);
ArmourRose build_armour_rose(const Vehicle& vehicle, const Shell& round, double spread_key);
// How fast the hull turns: a trial turn for a vehicle that turns on the
// spot, 1.5 / its smallest turning radius for a steered one, 0 for one
// slower than 0.1 m/s.
double turn_rate(const Vehicle& vehicle);

// What tells designs apart for the roses: name, mass and centre, the hull's
// corners and materials, the mounts' pivots, arcs and turret corners, the
// guns, engines, running gear counts and crew.
std::uint64_t design_fingerprint(const Vehicle& vehicle);
// Name, calibre, muzzle velocity and penetrator quality of a round.
std::uint64_t round_fingerprint(const Shell& round);
// The spread (rad) rounded to steps of 0.0005, at least one step.
double spread_key(double spread);

// The two caches, for looking into.
SharedCache& fire_cache();
SharedCache& armour_cache();

}  // namespace rose

}  // namespace sim
