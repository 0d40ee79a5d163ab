#pragma once
// What blocks sight on a map, for the picture of the fog of war: the sides of
// the obstacles (water left out) on a grid, the points where the outlines of
// two obstacles cross, and the polygon a viewer sees round them. Built once
// per set of obstacles and asked once per viewer and frame; it takes no part
// in the battle's step.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "sim/geom/broadphase.hpp"
#include "sim/geom/geom.hpp"
#include "sim/obstacles/obstacle.hpp"

namespace sim {

struct Obstacle;

// One side of an obstacle's outline, with its outward normal.
struct OccluderEdge {
  Vec2 a;
  Vec2 b;
  Vec2 normal;                // (b.y - a.y, -(b.x - a.x)) / length
  std::uint32_t obstacle = 0;  // whose outline it belongs to
  bool operator==(const OccluderEdge&) const = default;
};

// What an eye sees within a range: the end points of its rays in angular
// order, each flagged when its ray stopped at an obstacle short of the range.
struct ViewPolygon {
  std::vector<Vec2> points;
  std::vector<std::uint8_t> blocked;  // one per point
  Vec2 eye;
  double range = 0.0;
  bool operator==(const ViewPolygon&) const = default;
};

struct Occluders {
  struct Outline {
    std::vector<Vec2> points;
    Aabb box;
    bool operator==(const Outline&) const = default;
  };

  std::vector<OccluderEdge> edges;    // sides longer than 1e-9 m, obstacle by obstacle
  std::optional<Grid> edge_grid;      // over the edges' boxes
  std::vector<Vec2> crossings;        // where sides of two different obstacles cross
  std::optional<Grid> crossing_grid;  // over the crossing points
  std::vector<Outline> outlines;      // per obstacle that blocks sight
  std::array<Vec2, 128> directions{};  // unit vectors round the circle, j 2π / 128

  static Occluders build(std::span<const Obstacle> obstacles);

  // The polygon seen from the eye within the range; empty for an eye that is
  // not finite, a range that is not positive, or an eye buried in an obstacle.
  ViewPolygon view(Vec2 eye, double range) const;
};

namespace vision {
// The pseudo-angle of a direction: 0 to 4 counter-clockwise from +x, growing
// with the angle; cheaper than atan2 and good for ordering.
double pseudo_angle(Vec2 d);
}  // namespace vision

}  // namespace sim
