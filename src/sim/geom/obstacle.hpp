#pragma once
// Obstacle outlines made fit for the simulation: repair of hand-drawn or traced
// outlines (repeated corners, corners on straight runs, either winding), the
// self-crossing check, ear-clipping triangulation, convex pieces with their
// edge normals and box for sight and fire tests, and the push that moves a
// vehicle's rectangle out of a concave outline. The map's obstacle record
// built on them is sim/obstacles/obstacle.hpp.

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "sim/geom/geom.hpp"

namespace sim {

// A convex polygon kept with what every segment test needs, so that
// ConvexPiece::crosses is one box comparison and one pass over the edges.
struct ConvexPiece {
  std::vector<Vec2> points;   // corners, counter-clockwise once constructed
  std::vector<Vec2> normals;  // normals[i]: outward unit normal of edge points[i] -> points[i + 1] (the last edge back to points[0]); exactly (0, 0) for an edge shorter than 1e-12 m
  Vec2 min;                   // smallest x and smallest y over points (NaN skipped); +inf for no points
  Vec2 max;                   // largest x and largest y over points (NaN skipped); -inf for no points

  // The piece without points.
  ConvexPiece() : ConvexPiece(std::vector<Vec2>{}) {}
  // Takes over corners that must be convex (nothing checks it); a clockwise
  // list is reversed.
  explicit ConvexPiece(std::vector<Vec2> corners);
  // The rectangle of those half sizes along the pose's axes, centred on pose.pos.
  static ConvexPiece rect(const Pose& pose, double half_length, double half_width);

  // Every edge moved outward by margin metres (negative shrinks); corners
  // sharper than 60 degrees are bevelled at distance margin so that growing
  // a thin wedge does not shoot a spike far beyond it.
  ConvexPiece grown(double margin) const;
  // Does segment a-b run through the inside for more than 1e-6 m? Touching
  // the border or running along an edge does not count.
  bool crosses(Vec2 a, Vec2 b) const;

  bool operator==(const ConvexPiece&) const = default;
};

namespace obstacle {

// Indices into the triangulated point list, in their order along the outline.
using Triangle = std::array<std::size_t, 3>;

// Ear clipping of a counter-clockwise outline; cubic in the corner count,
// which is fine because it runs only when obstacles are built. Triangles of
// area 1e-12 or less are dropped.
std::vector<Triangle> triangulate(std::span<const Vec2> points);

// The outline without repeated corners (within 1e-6 m), without corners where
// it runs straight on, wound counter-clockwise. May hold fewer than three
// corners, which callers treat as unusable.
std::vector<Vec2> clean_polygon(std::span<const Vec2> points);

// False when two non-adjacent edges cross or come within a tolerance that
// scales with the outline's size. An empty list counts as simple.
bool is_simple(std::span<const Vec2> points);

// The point of the outline's edges nearest to p; among equally near edges the
// first wins. For an empty outline (no caller passes one) p itself.
Vec2 closest_on_outline(Vec2 p, std::span<const Vec2> outline);

// The displacement that moves the rectangle quad (corners in order) out of the
// outline: the longest of the pushes that bring a quad corner inside the
// outline onto it or bring the quad's border to an outline corner inside it.
// None when nothing is inside anything, even if edges cross.
std::optional<Vec2> push_out(const geom::Box& quad, std::span<const Vec2> outline);

}  // namespace obstacle

}  // namespace sim
