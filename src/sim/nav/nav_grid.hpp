#pragma once
// The walking grid of one floor (a hull or a turret): square cells laid over
// the floor in the floor's own frame, each knowing whether crew can stand on
// it, how cramped it is, which door it belongs to and which connected piece
// and room it lies in. Built once per floor and read-only afterwards, except
// that it may be labelled again with another walkable mask.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "sim/geom/geom.hpp"

namespace sim {

namespace nav {

// "None" for 32-bit labels and cell indices.
inline constexpr std::uint32_t NONE = 0xFFFFFFFFu;
// "None" for 16-bit door indices.
inline constexpr std::uint16_t NO_DOOR = 0xFFFFu;
// "None" for cell indices held as sizes.
inline constexpr std::size_t NO_CELL = static_cast<std::size_t>(-1);

// Clearance classes shared by the grid's tiers and the turret masking.
inline constexpr double BLOCKED_BELOW = 0.08;
inline constexpr double CLOSE_FROM = 0.08 + 0.025;  // 0.10500000000000001, one ulp above 0.105
inline constexpr double CLEAR_FROM = 0.155;
// Tier of a cell whose centre lies d metres from the nearest wall: 0 clear,
// 1 close, 2 tight, NOT_WALKABLE below the blocked distance or for NaN.
inline constexpr std::uint8_t NOT_WALKABLE = 0xFF;
constexpr std::uint8_t clearance_tier(double d) {
  if (!(d >= BLOCKED_BELOW)) return NOT_WALKABLE;
  if (d >= CLEAR_FROM) return 0;
  if (d >= CLOSE_FROM) return 1;
  return 2;
}

// std::round (halves away from zero) worked out inline, as the masking
// rounds thousands of points a tick: the same number, but for the sign of a
// zero, which no caller reads (they compare and index).
inline double round_half_away(double x) {
  if (!(x > -4.0e15 && x < 4.0e15)) return std::round(x);
  const double whole = static_cast<double>(static_cast<long long>(x));
  const double part = x - whole;  // exact below 2^52
  // The step up or down chosen without a branch: a point's rounding goes
  // either way at random, which a branch guesses wrong half the time. At
  // most one step is 1, and every sum is a whole number, so exact.
  const double up = part >= 0.5 ? 1.0 : 0.0, down = part <= -0.5 ? 1.0 : 0.0;
  return (whole + up) - down;
}

// The eight neighbours as (column step, row step), in the one order every
// walk, labelling and search visits them.
inline constexpr int NEIGHBOUR_DX[8] = {1, -1, 0, 0, 1, 1, -1, -1};
inline constexpr int NEIGHBOUR_DY[8] = {0, 0, 1, -1, 1, -1, 1, -1};

// The most cells a grid may have. The cell size keeps about 40000 cells over
// the bounding box, but its 5 cm floor alone lets a long thin box ask for
// hundreds of millions; past this count the cell grows instead.
inline constexpr std::size_t MAX_CELLS = 1u << 18;

using Quad = std::array<Vec2, 4>;
using Segment = std::pair<Vec2, Vec2>;
using Polygon = std::vector<Vec2>;

}  // namespace nav

// A doorway as the plan gives it.
struct FloorDoor {
  nav::Polygon corners;   // the doorway's outline, floor frame
  bool passable = true;   // false: the door is shut and its cells are no floor
  bool operator==(const FloorDoor&) const = default;
};

// What a grid is built from, all in the floor's frame. Consumed by the build.
struct FloorPlan {
  std::vector<nav::Quad> floors;       // cells inside are floor; corners count for the box
  std::vector<nav::Segment> walls;     // distances to walls give walkability and tier
  std::vector<nav::Polygon> solids;    // never walkable inside; their edges are walls too
  std::vector<FloorDoor> doors;        // walkable cells within 0.155 m are door cells
  nav::Polygon outline;                // widens the box; with 3+ points its inside is floor, outside-flagged
  std::vector<nav::Quad> cuts;         // armour: cells inside stop being floor (with outline or exits only)
  std::vector<nav::Quad> exits;        // openings: cells inside are flagged outside
  std::vector<nav::Polygon> hazards;   // walkable cells inside are hazard cells, at least tier 1
};

struct NavGrid {
  static constexpr std::uint8_t FLAG_INSIDE = 1;   // centre in a floors quad (not cut)
  static constexpr std::uint8_t FLAG_OUTSIDE = 2;  // in an exits quad, or added by the outline
  static constexpr std::uint8_t FLAG_OPEN = 4;     // its room (or piece) holds an outside cell

  std::vector<std::uint32_t> piece;                    // per cell: piece number, NONE off the floor
  std::vector<std::uint16_t> door;                     // per cell: door index or NO_DOOR; empty without doors
  std::vector<std::uint32_t> room;                     // per cell: room number, NONE off the floor; empty without doors
  std::vector<std::vector<std::uint32_t>> door_rooms;  // per door: ascending rooms bordering its cells
  std::vector<std::uint8_t> flags;                     // per cell FLAG_*; empty without outline and exits
  std::vector<std::uint8_t> tier;                      // per cell: 0 clear, 1 close, 2 tight
  std::vector<std::uint8_t> hazard;                    // per cell: 1 in a hazard polygon; empty without hazards
  Vec2 origin;                                         // centre of cell (0, 0)
  double cell = 0.0;                                   // side of a cell, metres
  std::size_t cols = 0;                                // cells along x
  std::size_t rows = 0;                                // cells along y
  std::uint32_t piece_count = 0;                       // number of pieces
  std::uint32_t room_count = 0;                        // number of rooms; 0 without doors

  bool operator==(const NavGrid&) const = default;

  // ---- construction and labelling ----
  static NavGrid build(FloorPlan plan);
  // Renumbers pieces, rooms, door rooms and FLAG_OPEN from a walkable mask
  // (one byte per cell). door_count must exceed every index in `door`.
  void label(std::span<const std::uint8_t> walkable, std::size_t door_count);
  // Whether a walk over clear floor from one of the start cells reaches outside.
  bool walks_out_from(std::span<const std::size_t> starts) const;
  // Whether the outside leads onto clear inside floor.
  bool opens_hull() const;

  // ---- queries ----
  std::size_t size() const { return cols * rows; }
  bool is_floor(std::size_t c) const { return c < piece.size() && piece[c] != nav::NONE; }
  Vec2 centre(std::size_t c) const {
    return {static_cast<double>(c % cols) * cell + origin.x, static_cast<double>(c / cols) * cell + origin.y};
  }
  Vec2 centre_of(std::size_t col, std::size_t row) const {
    return {static_cast<double>(col) * cell + origin.x, static_cast<double>(row) * cell + origin.y};
  }
  std::uint16_t door_of(std::size_t c) const { return c < door.size() ? door[c] : nav::NO_DOOR; }

  // The cell under a point (rounded position), or NO_CELL off the grid.
  // Inline: the crossings and searches ask it for every cell they pose.
  std::size_t cell_at(Vec2 p) const {
    if (cols == 0) return nav::NO_CELL;
    // nav::round_half_away is std::round without the library call.
    const double cx = nav::round_half_away((p.x - origin.x) / cell), cy = nav::round_half_away((p.y - origin.y) / cell);
    // -0 counts as column 0; NaN is off the grid.
    if (!(cx >= 0.0) || !(cy >= 0.0) || cx >= static_cast<double>(cols) || cy >= static_cast<double>(rows))
      return nav::NO_CELL;
    return static_cast<std::size_t>(cy) * cols + static_cast<std::size_t>(cx);
  }
  // The nearest floor cell whose centre lies within radius of p (of the given
  // piece when one is given), ties within 1e-12 m to the lower index.
  std::size_t nearest_floor(Vec2 p, double radius, std::optional<std::uint32_t> piece_number = std::nullopt) const;
  // Whether a floor cell in the box (or anywhere) passes the test on its centre.
  bool any_floor(std::optional<std::pair<Vec2, Vec2>> box, const std::function<bool(Vec2)>& test) const;
  // The same with the test called as itself rather than through a std::function per cell.
  template <class Test>
  bool any_floor_where(std::optional<std::pair<Vec2, Vec2>> box, const Test& test) const {
    std::size_t c0 = 0, c1 = 0, r0 = 0, r1 = 0;
    if (!box_cells(box, c0, c1, r0, r1)) return false;
    for (std::size_t r = r0; r <= r1; ++r)
      for (std::size_t c = c0; c <= c1; ++c)
        if (piece[r * cols + c] != nav::NONE && test(centre_of(c, r))) return true;
    return false;
  }
  // The columns and rows any_floor looks at (the whole grid without a box); false when none.
  bool box_cells(const std::optional<std::pair<Vec2, Vec2>>& box, std::size_t& c0, std::size_t& c1, std::size_t& r0,
                 std::size_t& r1) const;
  // Whether a straight walk stays on floor of at most the allowed tier (its
  // end cells excepted).
  bool clear_line(Vec2 from, Vec2 to, std::uint8_t allowed_tier) const;
  bool line_of_sight(Vec2 from, Vec2 to) const { return clear_line(from, to, 1); }
  // Effort of walking a polyline: metres, cramped cells counting 2.5 times.
  double walk_length(std::span<const Vec2> path) const;
  // The doors a path of cells meets, each once, in order of first meeting.
  std::vector<std::size_t> doors_on(std::span<const std::size_t> path) const;
  // Per cell: floor and tier below 2.
  std::vector<std::uint8_t> pass_mask() const;
  // Per cell: floor.
  std::vector<std::uint8_t> floor_mask() const;

  using Rect = std::pair<Vec2, Vec2>;
  std::vector<Rect> hazard_rects() const;
  std::vector<Rect> rects_of() const;
  std::vector<Rect> rects_of_tier(std::uint8_t t) const;

  // ---- shortest walks ----
  // A goal tier: whether a cell whose centre is the point ends the walk.
  using GoalTest = std::function<bool(Vec2)>;
  // The cost of entering door d's doorway, or none when it is closed.
  using DoorCost = std::function<std::optional<double>(std::size_t)>;
  // Cheapest walk of cells from start to the first cell of goal tier 0, or,
  // when it is out of reach, of the first later tier that was met. Given a
  // box (grid frame) that holds the centre of every cell any tier passes,
  // the search is aimed at it, settles fewer cells and gives the same walk.
  std::optional<std::vector<std::size_t>> search_tiers(std::size_t start, std::span<const GoalTest> tiers,
                                                       const DoorCost& door_cost,
                                                       const std::optional<Rect>& goal_box = std::nullopt) const;
  struct Route {
    std::vector<Vec2> points;       // way-points, grid frame
    std::vector<std::size_t> doors; // doors passed, in order
    bool operator==(const Route&) const = default;
  };
  std::optional<Route> route_with(std::size_t start, const GoalTest& goal, const DoorCost& door_cost) const;
  // Way-points (a subset of the cell centres, in order) a person walks along a chain.
  std::vector<Vec2> straighten(std::span<const std::size_t> cells) const;
};

namespace nav {

// Labels of the connected areas of mask A: seeds are cells in A and B, fringe
// cells (A, not B) take the lowest label of a seed neighbour; diagonal seed
// joins past two C cells when asked. Returns one label per cell and the count.
std::pair<std::vector<std::uint32_t>, std::uint32_t> number_pieces(std::size_t cols, std::size_t rows,
                                                                    std::span<const std::uint8_t> a,
                                                                    std::span<const std::uint8_t> b,
                                                                    std::span<const std::uint8_t> c, bool diagonal);

}  // namespace nav
}  // namespace sim
