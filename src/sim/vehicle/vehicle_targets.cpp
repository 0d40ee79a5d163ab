// What a shot can hit on a vehicle, in the order of its parts. Apart from the
// vehicle's other queries because it needs the doors' leaf poses.
#include "sim/fittings/drivetrain.hpp"
#include "sim/fittings/loader.hpp"
#include "sim/fittings/medbay.hpp"
#include "sim/fittings/rack.hpp"
#include "sim/fittings/stores.hpp"
#include "sim/fittings/wheel.hpp"
#include "sim/vehicle/part.hpp"
#include "sim/vehicle/vehicle.hpp"

#include <algorithm>

namespace sim {

namespace {

// Pairs fitting i with shape i and stops at the shorter list. `make` wraps the index as the right
// kind of part, so that part_pose can place it, turret angles included. Each target takes the
// address of a shape in the vehicle's own list, so it is good only while the vehicle lives and
// that list is not resized.
template <class List, class Shapes, class MakePart>
void add_fittings(const Vehicle& v, std::vector<Target>& out, const List& list, const Shapes& shapes,
                  const Pose& pose, std::span<const double> angles, MakePart make) {
  const std::size_t n = std::min(list.size(), shapes.size());
  for (std::size_t i = 0; i < n; ++i)
    out.push_back({&shapes[i], v.part_pose(Part{make(static_cast<std::uint32_t>(i))}, pose, angles)});
}

}  // namespace

// Callers match targets to `parts` by position, so the order of the blocks below must not change.
// With two mounts of one gun each: 0 is the hull, 1 and 2 are mount 0 and its gun, 3 and 4 are
// mount 1 and its gun, and 5 is the first engine.
std::vector<Target> Vehicle::targets_with_doors(const Pose& pose, std::span<const double> angles,
                                                std::span<const double> door_openings) const {
  std::vector<Target> out;
  out.reserve(parts.size());
  out.push_back({&hull, pose});
  for (std::size_t m = 0; m < mounts.size(); ++m) {
    const double angle = m < angles.size() ? angles[m] : mounts[m].traverse.centre;
    // Poses chain outwards: the vehicle, then the pivot turned by the mount's angle, then the
    // gun's slot within the mount's frame.
    const Pose at = pose.then(Pose{mounts[m].pivot, angle});
    out.push_back({&mounts[m].hull, at});
    for (const std::size_t g : mounts[m].guns) {
      if (g >= guns.size()) panic("a compiled mount names a gun the vehicle does not have");
      out.push_back({&guns[g].hull, at.then(Pose{guns[g].offset, guns[g].angle})});
    }
  }
  add_fittings(*this, out, engines, engine_shapes, pose, angles, [](std::uint32_t i) { return Part::Engine{i}; });
  add_fittings(*this, out, tracks, track_shapes, pose, angles, [](std::uint32_t i) { return Part::Track{i}; });
  add_fittings(*this, out, tanks, tank_shapes, pose, angles, [](std::uint32_t i) { return Part::Tank{i}; });
  add_fittings(*this, out, racks, rack_shapes, pose, angles, [](std::uint32_t i) { return Part::Rack{i}; });
  add_fittings(*this, out, arms, arm_shapes, pose, angles, [](std::uint32_t i) { return Part::Arm{i}; });
  const std::size_t rail_count = std::min(rails.size(), rail_shapes.size());
  // Rail shapes are already in the hull frame, so the vehicle's pose alone places them.
  for (std::size_t i = 0; i < rail_count; ++i) out.push_back({&rail_shapes[i], pose});
  // A fully open door still yields a target, with an empty hull, which keeps the positions of the
  // wheels and later parts fixed.
  for (const Target& door : door_target_poses(pose, door_openings)) out.push_back(door);
  add_fittings(*this, out, wheels, wheel_shapes, pose, angles, [](std::uint32_t i) { return Part::Wheel{i}; });
  add_fittings(*this, out, medbays, medbay_shapes, pose, angles, [](std::uint32_t i) { return Part::MedBay{i}; });
  // A bin also needs its entry in scrap_bin_mounts, which says whether a turret carries it.
  const std::size_t bins = std::min({scrap_bins.size(), scrap_bin_shapes.size(), scrap_bin_mounts.size()});
  for (std::size_t i = 0; i < bins; ++i)
    out.push_back({&scrap_bin_shapes[i], part_pose(Part{Part::ScrapBin{static_cast<std::uint32_t>(i)}}, pose, angles)});
  return out;
}

}  // namespace sim
