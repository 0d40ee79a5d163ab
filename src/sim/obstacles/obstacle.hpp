#pragma once
// The record of a map's fixed objects: an outline repaired, triangulated and
// cut into convex pieces (sim/geom/obstacle.hpp), with the armour shape a
// shot meets, painted from the fittings' material table.

#include <span>
#include <vector>

#include "sim/armour/blueprint.hpp"
#include "sim/armour/material.hpp"
#include "sim/geom/geom.hpp"

namespace sim {

// One fixed object of a battle map: a wall, a building, a monument, a pond,
// or a block or plate placed by a built-in map. Built once when a world is
// made from a map and never changed; worlds copy obstacles freely.
struct Obstacle {
  Hull hull;                               // armour shape in the obstacle's frame, painted with material, fittings table
  std::vector<Vec2> corners;               // outline in the obstacle's frame (relative to pos, before turning); counter-clockwise, at least three
  std::vector<std::vector<Vec2>> pieces;   // convex pieces covering the inside, each counter-clockwise, obstacle's frame
  Vec2 pos;                                // world position of the frame origin, metres; an outline's box centre
  double angle = 0.0;                      // turn of the frame, radians; 0 for outline obstacles
  double length = 0.0;                     // extent along the frame's x axis, metres
  double width = 0.0;                      // extent along the frame's y axis, metres
  MaterialId material;                     // row of the fittings material table: 3 concrete, 4 steel
  bool water = false;                      // water: never blocks sight and has no pieces in the index

  // An obstacle from a world outline of either winding: centred on its box,
  // cut into convex pieces where concave, with a one-material hull. The
  // outline must keep three corners after clean_polygon (callers check with
  // their own message); fewer is a programming error and panics.
  static Obstacle polygon(std::span<const Vec2> outline, MaterialId material);
  // A water area: the concrete polygon of the outline, marked as water.
  // Named with an underscore because the flag already holds the plain name.
  static Obstacle water_(std::span<const Vec2> outline);
  // A turned rectangular block or plate of those sides centred on pos; no
  // cleaning or triangulation.
  static Obstacle block(Vec2 pos, double length, double width, double angle, MaterialId material);

  Pose pose() const { return {pos, angle}; }
  // corners in world coordinates; a new list on every call.
  std::vector<Vec2> outline() const;
  // pieces in world coordinates, pieces and points in order; a new list on every call.
  std::vector<std::vector<Vec2>> world_pieces() const;
  // The box of half sizes length / 2 and width / 2 with a 1e-6 m margin
  // first, then the even-odd test of the corners, so a point exactly on the
  // border is decided by the strict comparisons of that rule. Water or not.
  bool contains(Vec2 p) const;

  bool operator==(const Obstacle&) const = default;
};

namespace obstacle {

// Where an outline obstacle's hull is painted: the centroid of the largest
// triangle of the cleaned corners (the later one on a tie), which lies inside
// a concave outline where the mean of its corners may not; the mean of the
// corners when nothing triangulates.
Vec2 paint_point(std::span<const Vec2> corners);

}  // namespace obstacle

}  // namespace sim
