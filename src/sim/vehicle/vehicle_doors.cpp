/*
 * Turns the vehicle's armour into wall segments for boom tests, and its doors into crossing tests
 * and targets. Walls are extracted once, each list in its own part's frame, and shared by every
 * copy; boom_walls poses the mounts' lists afresh for the angles of each call. The door queries
 * cache nothing and walk the doors by index, so their results come out in that order.
 */
#include <cstddef>
#include <vector>

#include "sim/core/minmax.hpp"
#include "sim/fittings/door.hpp"
#include "sim/vehicle/vehicle.hpp"

// The vehicle's walls and doors: what a loader arm's boom meets, and which
// doors a crew member's path or reach crosses.

namespace sim {

namespace door {

// The hull and mounts must be final before the first call, since later changes to them do not
// reach the built lists.
const std::vector<std::vector<WallSegment>>& wall_lists(const Vehicle& v) {
  return v.boom_walls_cache->get([&v] {
    std::vector<std::vector<WallSegment>> built;
    built.reserve(1 + v.mounts.size());
    built.push_back(boundary_edges(v.hull));
    for (const CompiledMount& m : v.mounts) built.push_back(boundary_edges(m.hull));
    return built;
  });
}

}  // namespace door

std::vector<WallSegment> Vehicle::boom_walls(std::span<const double> mount_angles) const {
  const auto& walls = door::wall_lists(*this);
  // A copy, since `out` is handed on to be changed while the cached list is shared.
  std::vector<WallSegment> out = walls.front();
  std::vector<double> rest;
  if (mount_angles.size() < mounts.size()) rest = rest_angles();
  for (std::size_t i = 0; i < mounts.size() && i + 1 < walls.size(); ++i) {
    // With three mounts and one given angle, mounts 1 and 2 stand at rest.
    const double a = i < mount_angles.size() ? mount_angles[i] : (i < rest.size() ? rest[i] : 0.0);
    door::pose_walls(walls[i + 1], mounts[i].pivot, a, out);
  }
  return out;
}

std::vector<std::size_t> Vehicle::doors_in_pie(Vec2 centre, double radius, double start, double sweep) const {
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < doors.size(); ++i) {
    const auto& q = doors[i].quad;
    for (std::size_t k = 0; k < 4; ++k) {
      if (door::segment_meets_pie(centre, radius, start, sweep, q[k], q[(k + 1) % 4])) {
        out.push_back(i);
        break;
      }
    }
  }
  return out;
}

std::vector<std::size_t> Vehicle::doors_across(Vec2 a, Vec2 b) const {
  std::vector<std::size_t> out;
  const double length = geom::length(b - a);
  for (std::size_t i = 0; i < doors.size(); ++i) {
    const auto clip = door::clip_params(a, b, doors[i].quad);
    // The clipped share of the path must be longer than 1 mm: on a 2 m path, 0.25 to 0.5 is 0.5 m
    // and counts, while a touched corner does not.
    if (clip && length * geom::max_num(clip->second - clip->first, 0.0) > 0.001) out.push_back(i);
  }
  return out;
}

std::vector<Target> Vehicle::door_target_poses(const Pose& pose, std::span<const double> openings) const {
  std::vector<Target> out;
  out.reserve(doors.size());
  for (std::size_t j = 0; j < doors.size(); ++j) {
    const double f = j < openings.size() ? openings[j] : 0.0;
    if (f >= door::fully_open) {
      // A fully open door offers nothing to hit.
      out.push_back(Target{&door::empty_hull(), pose});
      continue;
    }
    const CompiledDoor& d = doors[j];
    // Half open, a door 0.8 m wide slides 0.4 m along its direction; the clamp stops values
    // outside the unit range.
    const Vec2 slide = d.dir * (geom::clamp_unit(f) * d.width);
    out.push_back(Target{&d.hull, Pose{pose.pos + pose.dir_to_world(slide), pose.angle}});
  }
  return out;
}

}  // namespace sim
