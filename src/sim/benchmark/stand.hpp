#pragma once
// The test stand on which both benchmarks shoot at a vehicle, and the small
// helpers of their test shots: the drag of a round flown without a world,
// a round as it arrives at a range, a test plate, and the names of the
// bearings round a vehicle.

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "sim/armour/blueprint.hpp"
#include "sim/armour/material.hpp"
#include "sim/geom/geom.hpp"
#include "sim/shell/shell.hpp"

namespace sim {
struct Vehicle;
struct World;
}  // namespace sim

namespace sim::benchmark {

// A bare world with the vehicle as its only unit, and what the tests read
// of it. A test never changes the stand; it works on a copy of the world.
struct Stand {
  // No obstacles, shells, shots or log, time 0, the seed, a half size of
  // 2000 m, and one unit: the vehicle, named "target", on team 1, driven by
  // the Dummy brain, at (0, 0) facing angle 0. Shared read-only by every
  // test of a run (behind a pointer, so that this header does not cost its
  // includers the world's).
  std::shared_ptr<const World> world;
  std::shared_ptr<const Vehicle> vehicle;  // never null; shared the same way
  // The largest distance from the vehicle's origin to a corner of its
  // outline box, at least 0.
  double reach = 0.0;

  Stand(const Vehicle& vehicle, std::uint64_t seed);
};

// A round flown a distance in whole steps of 1/60 s, losing speed to drag.
struct Flown {
  double speed = 0.0;   // m/s at the end of the last whole step
  double flown = 0.0;   // m covered in whole steps
  double time = 0.0;    // s of those steps
  // Seconds to the distance s: the whole steps, then the rest at the speed reached.
  double time_to(double s) const;
};

// Flies s metres from the round's muzzle velocity; none when it slows to
// 50 m/s or less on the way.
std::optional<Flown> fly(const Shell& shell, double s);

// The time, from the muzzle, of a timed fuse set by aim for a round aimed
// at that distance.
double fuse_time_by_aim(const Shell& shell, const Fuse::Timed& fuse, double distance);

// The round as it arrives at a range: its muzzle velocity the speed there,
// its fuse brought forward to start at that range; none when it is spent
// on the way.
std::optional<Shell> arriving(const Shell& shell, double range);

// A test plate of the munition benchmark.
struct Plate {
  Hull shape;        // in the plate's own frame, centred on its middle
  Vec2 centre;       // world frame, m
  double angle = 0.0;      // rad
  double width = 0.0;      // m
  double thickness = 0.0;  // m
};

// A plate starting at (x, 0) and running along its angle, painted with the
// material of the standard table.
Plate plate(double x, double width, double angle, MaterialId material, double thickness);

// The name of a bearing round a vehicle in degrees ("front", "left front",
// ... "right front"): 0 is the front, 90 the left side.
std::string_view bearing_name(double bearing_deg);

}  // namespace sim::benchmark
