#pragma once
// The route graph of a battlefield for one vehicle clearance: every convex
// piece of every obstacle grown by the clearance (how far a vehicle's centre
// must keep from it), the corners of the grown pieces pushed out a further
// 0.25 m as nodes, links between nodes whose straight line touches both
// corners tangentially and crosses no piece, and an A* search over them.
//
// A visibility graph rather than a grid of cells: the maps are open ground
// with a few hundred obstacles, so a few thousand corners describe every
// shortest way round them exactly, and a route is a handful of way points a
// vehicle can steer at. Building costs the square of the corner count, which
// is why the world caches one graph per clearance (`NavCache`).
//
// A route may start or end inside a grown piece (a vehicle standing close to
// a wall): that piece is passed over for the segments of that search, but
// the obstacle it was grown from still blocks them, so that a vehicle beside
// a wall is never sent through it.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "sim/geom/broadphase.hpp"
#include "sim/geom/geom.hpp"
#include "sim/geom/obstacle.hpp"
#include "sim/obstacles/obstacle.hpp"

namespace sim {

// The pieces a search passes over because they hold one of its ends
// (ascending indices), and those among them whose obstacle part holds an
// end too, which then cannot block either.
struct NavSkips {
  std::vector<std::size_t> pieces;
  std::vector<std::size_t> cores;
  std::vector<std::size_t> extra;
};

struct NavLink {
  std::uint32_t to = 0;  // the node at the other end
  double length = 0.0;   // m

  bool operator==(const NavLink&) const = default;
};

// Coordinates are world metres. `nodes`, `sides`, `alive` and `links` are
// parallel: a node's index is its place in them.
struct NavGraph {
  std::vector<ConvexPiece> pieces;  // the grown pieces, obstacle by obstacle, piece by piece
  std::vector<ConvexPiece> cores;   // per piece: the obstacle part it was grown from
  Grid grid = Grid(std::vector<Aabb>{});  // over the boxes of `pieces`; box i is piece i
  std::vector<ConvexPiece> extra;   // temporary obstacles outside the grid; empty in a cached graph
  std::vector<Vec2> nodes;          // corners of the pushed-out pieces
  std::vector<std::pair<Vec2, Vec2>> sides;  // per node: the previous and next corner of its outline
  std::vector<std::uint8_t> alive;  // per node: 1 usable, 0 dead (inside an extra piece)
  std::vector<std::vector<NavLink>> links;   // per node, in the order made; each link stands at both ends
  double clearance = 0.0;           // the width it was built for, already a multiple of 0.25 m
  double half_size = 0.0;           // the battlefield's half size when built

  // The graph of those obstacles for a clearance that is already rounded.
  static NavGraph build(std::span<const Obstacle> obstacles, double half_size, double clearance);

  // The way points from `from` to `to` round the pieces: never `from`,
  // always ending with `to`; none when no route exists. Pieces holding
  // `from` or `to` are passed through on every test of the search.
  std::optional<std::vector<Vec2>> route(Vec2 from, Vec2 to) const;
  // Whether a vehicle of this clearance can drive straight from a to b; a
  // piece holding a (a vehicle standing close to a wall) does not count.
  bool clear(Vec2 a, Vec2 b) const;
  // A copy with `more` (world frame, already grown) as its temporary
  // obstacles: nodes inside them die, links through them go, and their own
  // corners join as nodes.
  NavGraph with_extra(std::vector<ConvexPiece> more) const;

  // ---- Building blocks ----
  // Within the battlefield's margin and inside no piece.
  bool usable(Vec2 p) const;
  // Links nodes i and j when the line between them leaves both corners
  // tangentially and crosses no piece.
  void try_link(std::size_t i, std::size_t j);
  // Whether no piece is crossed by a-b: the grid's pieces along it first,
  // then the extra ones, those passed over not counting.
  bool open(Vec2 a, Vec2 b, const NavSkips& skips) const;
  // What a search between these points passes over.
  NavSkips skips_for(std::span<const Vec2> ends) const;

  bool operator==(const NavGraph&) const = default;
};

namespace nav_graph {

// Strictly inside: within the box (its border outside) and behind every edge.
bool inside(const ConvexPiece& piece, Vec2 p);
// The piece grown by 0.25 m, each corner with its previous and next corner
// (counter-clockwise, round the outline).
std::vector<std::pair<Vec2, std::pair<Vec2, Vec2>>> corners(const ConvexPiece& piece);
// Every convex part of every obstacle placed in the world, grown by the margin.
std::vector<ConvexPiece> obstacle_blocks(std::span<const Obstacle> obstacles, double margin);
// The same parts as they are, before growing.
std::vector<ConvexPiece> obstacle_parts(std::span<const Obstacle> obstacles);

}  // namespace nav_graph

}  // namespace sim
