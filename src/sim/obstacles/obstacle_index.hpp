#pragma once
// The world's index of its obstacles, built on the uniform grid of
// sim/geom/broadphase.hpp, and the sight test that reads it.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "sim/geom/broadphase.hpp"
#include "sim/geom/geom.hpp"
#include "sim/geom/obstacle.hpp"
#include "sim/obstacles/obstacle.hpp"

namespace sim {

// The world's grids over its obstacles: outlines (all obstacles, water too)
// for vehicle collisions, convex pieces of solid obstacles for sight and fire.
// A stale index is replaced by a new one, never updated.
struct ObstacleIndex {
  std::vector<std::vector<Vec2>> outlines;  // Obstacle::outline of every obstacle, in order; entry i is obstacle i's
  std::vector<ConvexPiece> pieces;          // world pieces of every obstacle that is not water, obstacle by obstacle
  std::optional<Grid> outline_grid;         // over the boxes of outlines (box i is outline i's); absent in the empty index
  std::optional<Grid> piece_grid;           // over the boxes of pieces; absent in the empty index
  std::uint64_t key = 0;                    // obstacle_key of what it was built from; odd once built, 0 when empty

  static ObstacleIndex build(std::span<const Obstacle> obstacles, double half_size);

  bool operator==(const ObstacleIndex&) const = default;
};

namespace broadphase {

// A 64-bit mix of what places and sizes the obstacles: the half size, the
// count, and per obstacle its pos, angle, length, width, corner count, water
// flag and first corner. Other corners, the pieces and the material do not
// enter it, so an index built for one set serves any set equal in those.
// Always odd, so a built index never carries the empty index's key.
std::uint64_t obstacle_key(std::span<const Obstacle> obstacles, double half_size);

// Does some solid obstacle's piece in the index block the line a-b? A line
// that only grazes a piece (inside it for 1e-6 m or less) or touches a box is
// not blocked; water never blocks.
bool blocks_sight(const ObstacleIndex& index, Vec2 a, Vec2 b);

// The world's sight test: on the given index when it has its outline grid and
// its key matches the obstacles and half size, otherwise on a temporary index
// built for this call alone (the given one is not changed).
bool sight_blocked(std::span<const Obstacle> obstacles, double half_size, const ObstacleIndex& index, Vec2 a,
                   Vec2 b);

}  // namespace broadphase

}  // namespace sim
