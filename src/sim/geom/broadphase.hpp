#pragma once
// Finding, among many boxes, those a box or a segment can touch, fast enough
// to be asked many times on every step: a uniform grid whose cells list the
// boxes overlapping them. The world's index of its obstacles built on it is
// sim/obstacles/obstacle_index.hpp.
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

}  // namespace sim
