#pragma once
// Finding, among many boxes, those a box or a segment can touch, fast enough
// to be asked many times on every step: a uniform grid whose cells list the
// boxes overlapping them, and the world's index of its obstacles built on it.
//
// A uniform grid rather than a tree: obstacles are few hundred, built once
// per map and of similar size, so a flat array of cells is both the simplest
// and the fastest to walk along a sight line, and its answers depend on
// nothing but the boxes.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "sim/core/function_ref.hpp"
#include "sim/geom/geom.hpp"
#include "sim/geom/obstacle.hpp"

namespace sim {

// Built once over a list of boxes, then read only. At most 256 x 256 cells of
// at least 12 m, however far the boxes spread.
struct Grid {
  std::vector<std::vector<std::uint32_t>> cells;  // cols x rows lists, row by row (cell (c, r) is r * cols + c); each holds ascending box indices overlapping it
  std::vector<Aabb> boxes;                        // the boxes given, kept for the exact tests of the queries
  Vec2 origin;                                    // low corner of cell (0, 0): the smallest x and y of all boxes; (0, 0) without a finite one
  double cell = 12.0;                             // side of every square cell, metres, at least 12
  std::size_t cols = 1;                           // 1 to 256
  std::size_t rows = 1;                           // 1 to 256

  // Takes the boxes over. A box with a NaN bound, or with min above max,
  // enters no cell and is never returned.
  explicit Grid(std::vector<Aabb> boxes);

  // Indices, ascending and without repeats, of the boxes meeting the box
  // min-max; touching at an edge or a corner counts.
  std::vector<std::size_t> query_box(Vec2 min, Vec2 max) const;
  // The same indices into `out`, which is cleared first and keeps its room.
  void query_box(Vec2 min, Vec2 max, std::vector<std::size_t>& out) const;
  // Indices, ascending and without repeats, of the boxes that the segment a-b
  // meets once every box is grown by radius on all four sides (a radius that
  // is not positive counts as 0). Only the cells along the segment are
  // visited, row by row.
  std::vector<std::size_t> query_segment(Vec2 a, Vec2 b, double radius) const;
  // Whether `hit` holds for one of the boxes query_segment would list: each
  // is asked at most once, in no set order, and the walk ends at the first
  // that holds. For questions of "any", which need no list, no sorting and
  // not the boxes past a hit.
  bool any_on_segment(Vec2 a, Vec2 b, double radius, FunctionRef<bool(std::size_t)> hit) const;

  bool operator==(const Grid&) const = default;
};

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
