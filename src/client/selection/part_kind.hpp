#pragma once
// The thirteen kinds of placed part behind one set of operations: where a
// part's anchor is, which way it faces, its size box, writing a box back,
// the points that stand for it in a box selection, and moving it by an
// affine map. Each kind stores its placement its own way (a point and an
// angle, two ends, a list of points, a pose in a mount's frame); moving,
// turning, mirroring and sizing all go through here, so every kind moves
// the same way.
//
// Coordinates are metres in the hull frame, except gun slots, which are in
// the frame of their turret. Angles are radians.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>
#include <numbers>

#include "client/selection/picked.hpp"
#include "client/sketch/scope.hpp"
#include "sim/core/minmax.hpp"
#include "sim/geom/geom.hpp"
#include "sim/core/angles.hpp"

namespace sim {
struct Blueprint;
}

namespace client {

inline constexpr double pi = std::numbers::pi;
using sim::two_pi;
// An arc or arm sector this wide or wider is a whole turn.
inline constexpr double full_turn = sim::whole_circle_from;
// A part or point nearer the centre line than this lies on it.
inline constexpr double axis_tolerance = 0.0005;

// An angle brought into [-π, π).
double wrap_angle(double a);

// A round-half-away-from-zero grid of 0.1 mm on which geometry is compared:
// beyond the integer range a value saturates, a NaN is 0.
std::int64_t quantise(double v);
// Both coordinates quantised.
std::pair<std::int64_t, std::int64_t> quantise(sim::Vec2 p);

// The even-odd crossing test over the outline's edges: an edge counts when
// exactly one of its ends lies above the point (strictly), and toggles the
// answer when its x at the point's height is beyond the point's x.
bool outline_holds(std::span<const sim::Vec2> corners, sim::Vec2 p);

enum class PartKind : std::uint8_t {
  Engine,
  Track,
  Mount,
  Gun,
  Tank,
  Rack,
  ScrapBin,
  MedBay,
  Station,
  Arm,
  Rail,
  Door,
  Wheel,
};

PartKind part_kind_of(Picked::Kind kind);

// A part's box: `length` along `angle`, `width` across, about `centre`.
struct SizeBox {
  sim::Vec2 centre;
  double angle = 0.0;
  double length = 0.0;  // a wheel's diameter, a track's length between its ends
  double width = 0.0;

  // u = (cos a, sin a) and v = (-sin a, cos a).
  static std::pair<sim::Vec2, sim::Vec2> axes(double a);

  bool operator==(const SizeBox&) const = default;
};

// The map that moves, turns, flips and scales parts: p goes to
// x_axis·p.x + y_axis·p.y + offset.
struct Affine {
  sim::Vec2 x_axis{1.0, 0.0};
  sim::Vec2 y_axis{0.0, 1.0};
  sim::Vec2 offset;

  static Affine identity() { return {}; }
  static Affine translation(sim::Vec2 by) { return {{1.0, 0.0}, {0.0, 1.0}, by}; }
  // Turning the plane by `angle` about `centre`.
  static Affine turn_about(sim::Vec2 centre, double angle);

  sim::Vec2 apply(sim::Vec2 p) const;
  // The angle of the mapped direction (cos a, sin a), in (-π, π].
  double turn(double angle) const;
  // Whether the map reflects (its determinant is negative).
  bool reflects() const;

  bool operator==(const Affine&) const = default;
};

namespace part_kind {

// The hull parts' kinds in the part-kind order, guns left out.
inline constexpr PartKind hull_kinds[] = {PartKind::Engine, PartKind::Track,    PartKind::Mount,  PartKind::Tank,
                                          PartKind::Rack,   PartKind::ScrapBin, PartKind::MedBay, PartKind::Station,
                                          PartKind::Arm,    PartKind::Rail,     PartKind::Door,   PartKind::Wheel};
// How many parts of the kind the design holds; 0 for guns, which are a
// turret design's.
std::size_t count(PartKind kind, const sim::Blueprint& design);

// The point that stands for the part: the centre of its gizmo, what snaps
// when it is dragged. A gun slot's is in its turret's frame and is asked in
// that turret's scope; every other kind ignores the scope.
std::optional<sim::Vec2> anchor(PartKind kind, const sim::Blueprint& design, Scope scope, std::size_t index);
// The direction the player may turn, for the kinds that have one.
std::optional<double> angle(PartKind kind, const sim::Blueprint& design, Scope scope, std::size_t index);
// The box in the hull frame, for the kinds sized as boxes.
std::optional<SizeBox> size_box(PartKind kind, const sim::Blueprint& design, std::size_t index);
// Writes a box back (position and sizes; a track also takes its direction).
void set_size_box(PartKind kind, sim::Blueprint& design, std::size_t index, const SizeBox& box);
// The points that stand for the part in a box selection.
std::vector<sim::Vec2> box_points(PartKind kind, const sim::Blueprint& design, Scope scope, std::size_t index);
// Moves one part by the map.
void move_by(PartKind kind, sim::Blueprint& design, Scope scope, std::size_t index, const Affine& map);

}  // namespace part_kind

}  // namespace client
