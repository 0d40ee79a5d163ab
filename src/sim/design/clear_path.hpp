#pragma once
// What turns with a mount, the area it sweeps between its traverse limits,
// and what in the hull it would meet on the way; with the small polygon
// builders the design operations share.

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "sim/geom/geom.hpp"

namespace sim {

struct Blueprint;

namespace clear_path {

using Polygon = std::vector<Vec2>;
using EdgeList = std::vector<std::pair<Vec2, Vec2>>;

// One part in the way of a turning mount.
struct Blocking {
  std::size_t kind = 0;   // as the caller numbers kinds
  std::size_t index = 0;
  std::string name;
  Vec2 centre;            // mean of the part's outline points

  bool operator==(const Blocking&) const = default;
};

// What turns with mount m, in its turret frame: armoured quads, each gun's
// barrel and recoil outline, then the racks and bins riding in it. Empty when
// the mount or its turret does not exist.
std::vector<Polygon> mount_rotor(const Blueprint& design, std::size_t mount);

// The convex shapes (hull frame) the rotor covers turning from rest - room_lower
// to rest + room_upper, each grown by the chord error and the margin.
std::vector<Polygon> sweep_shapes(const Blueprint& design, std::size_t mount, double room_lower, double room_upper,
                                  double margin);
// The same shapes before growing: the convex hull of each rotor polygon at
// every pair of neighbouring steps (a point of the rotor strays at most
// `chord_error` from its arc between them), and the chord error they are
// grown by beside the margin. Built once, they give the shapes for several margins.
struct SweptHulls {
  std::vector<Polygon> hulls;
  double chord = 0.0;
};
SweptHulls sweep_hulls(const Blueprint& design, std::size_t mount, double room_lower, double room_upper,
                       double chord_error = 0.0003);
// The hulls each grown by the chord error and the margin.
std::vector<Polygon> grown(const SweptHulls& swept, double margin);

// How far mount m must move along the direction its rest angle points for
// its turning parts to sweep `room` either way from rest clear of the hull's
// armour and of every part the compiler turns it against (engines, stores no
// mount carries, med bays, wheels, loader arms' pedestals, other mounts'
// bodies), with `margin` to spare: the least such distance from 0 up, in
// whole centimetres; none when the mount or its turret does not exist or
// no place within `farthest` is clear.
std::optional<double> clear_shift(const Blueprint& design, std::size_t mount, double room, double margin,
                                  double farthest);

// The swept shapes that overlap at least one armoured quad of the hull.
std::vector<Polygon> cutting_armour(std::span<const Polygon> shapes, std::span<const std::array<Vec2, 4>> quads);

// Appends a Blocking for a part whose outline (three points or more) meets a shape.
void blocking_test(std::span<const Polygon> shapes, std::vector<Blocking>& found, std::size_t kind,
                   std::size_t index, const std::string& name, std::span<const Vec2> outline);

// One edge per index of [first, last) of a closed polygon.
void outline_edges(std::span<const Vec2> polygon, std::size_t first, std::size_t last, EdgeList& out);

// Each point placed by the pose: pos + R(angle)·p.
Polygon place(std::span<const Vec2> points, const Pose& pose);

// One four-point polygon per quad, corners in order.
std::vector<Polygon> quads_to_polygons(std::span<const std::array<Vec2, 4>> quads);

// Counter-clockwise from the lowest x (then y), no point repeated, no
// collinear points; empty when fewer than three distinct points.
Polygon convex_hull(std::span<const Vec2> points);

// Every edge pushed outward (for either winding) by `distance`, corners
// mitred and the sharp ones cut square (blueprint::grown_by).
Polygon grow(std::span<const Vec2> polygon, double distance);

}  // namespace clear_path
}  // namespace sim
