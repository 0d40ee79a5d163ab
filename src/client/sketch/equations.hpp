#pragma once
// A scope's sketch as scalar equations over its unknowns: each equation is
// a short list of slots and a residual, zero when it holds, computed with
// its exact partial derivatives by forward differentiation. Angles between
// lines enter through the normalised sine or cosine of the angle between
// them, distances to lines are true perpendicular distances, and every
// vector length carries 1e-24 inside its square root, which keeps its
// derivative finite at zero length.
//
// An equation is a tagged record (its kind, slots, radius positions and the
// fixed numbers it captured) that one routine evaluates, written once over
// the number type: with plain doubles for the residual alone, with `D` for
// the residual and its derivatives, the same operations giving the same
// value bits either way. Nothing is allocated per evaluation.

#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "client/sketch/topology.hpp"

namespace client::sketch {

// A value with its partial derivatives: component k belongs to the k-th
// distinct unknown of the equation being evaluated.
struct D {
  std::array<double, 8> d{};
  double v = 0.0;
};

// Where an equation comes from.
struct Source {
  enum class Kind : std::uint8_t { Constraint, Dimension, Arc };
  Kind kind = Kind::Constraint;
  std::uint32_t index = 0;  // into the sketch's constraints or dimensions, or the scope's arcs

  static Source constraint(std::uint32_t i) { return {Kind::Constraint, i}; }
  static Source dimension(std::uint32_t i) { return {Kind::Dimension, i}; }
  static Source arc(std::uint32_t i) { return {Kind::Arc, i}; }

  // By kind (constraints, then dimensions, then arcs), then index.
  auto operator<=>(const Source&) const = default;
};

// The radius of a circle within one equation, by positions in its slot
// list: the slot at `p` (a radius unknown), or through the point at p, p + 1
// from the centre at c, c + 1 (a named partial arc).
struct Rad {
  bool through = false;
  std::uint8_t c = 0;
  std::uint8_t p = 0;

  D get(std::span<const D> slots) const;
  double get(std::span<const double> slots) const;
};

// The residual of one equation with its gradient: a derivative for each
// distinct unknown among its slots, in order of first appearance.
struct Gradient {
  double value = 0.0;
  std::uint8_t size = 0;
  std::array<std::uint32_t, 8> unknowns{};
  std::array<double, 8> partials{};
};

struct Equation {
  enum class Kind : std::uint8_t {
    ArcEnds,            // a named partial arc's end stays at its radius: ‖S − C‖ − ‖E − C‖
    Horizontal,         // a.y − b.y
    Vertical,           // a.x − b.x
    Parallel,           // normalised cross product of two directions
    Perpendicular,      // normalised dot product
    EqualLength,        // ‖A1 − A0‖ − ‖B1 − B0‖
    EqualRadius,        // ra − rb
    SameX,              // a.x − b.x (coincident, concentric)
    SameY,              // a.y − b.y
    OnLine,             // signed distance from the line
    OnCircle,           // ‖P − C‖ − r
    MidX,               // P.x − (L0.x + L1.x)·0.5
    MidY,
    TangentAtJoint,     // two arcs: the centres and the joint on one line
    SquareAtJoint,      // a line square to an arc's radius at their joint
    TangentOutside,     // ‖Cb − Ca‖ − (ra + rb)
    TangentInside,      // ‖Cb − Ca‖ − s·(ra − rb)
    TangentLine,        // s·(distance of Cb from the line) − rb
    FixX,               // P.x − at
    FixY,
    SymmetricMid,       // the midpoint of a and b on the axis
    SymmetricSquare,    // b − a square to the axis
    Length,             // ‖L1 − L0‖ − v
    Distance,           // ‖b − a‖ − v
    HorizontalDistance, // s·(b.x − a.x) − v
    VerticalDistance,   // s·(b.y − a.y) − v
    PointLine,          // s·(distance of P from the line) − v
    Angle,              // s·atan2(cross(u, w), dot(u, w)) − v, radians
    Radius,             // factor·r − v (1 for a radius, 2 for a diameter)
  };

  std::array<Slot, 8> slots{};
  std::uint8_t size = 0;  // slots in use
  Kind kind = Kind::Horizontal;
  Rad ra, rb;          // the circles' radii, for the kinds with circles
  double target = 0.0; // a dimension's value, or a fix's coordinate
  double sign = 1.0;   // chosen from the values when the system was built
  double factor = 1.0;
  std::uint32_t source = 0;  // index of this equation's entry in the system's sources

  std::span<const Slot> slot_list() const { return {slots.data(), size}; }
  // The residual at these values of the unknowns.
  double value(std::span<const double> values) const;
  // The residual with its gradient.
  Gradient eval(std::span<const double> values) const;
};

struct System {
  std::vector<Equation> equations;
  std::vector<Source> sources;     // one per equation, in equation order
  std::vector<Source> unresolved;  // the sketch items that gave no equation: a reference names nothing, in sketch order
};

// The sketch's equations: first the implied equations of named partial
// arcs, then the constraints and the dimensions in sketch order. `targets`
// holds one optional value per dimension in metres or radians (a dimension
// without one gives no equation and is not unresolved); `values` are the
// unknowns now, which decide signs and the kind of tangency.
System build_system(const Topology& topology, const sim::Sketch& sketch, std::span<const std::optional<double>> targets,
                    std::span<const double> values);

}  // namespace client::sketch
