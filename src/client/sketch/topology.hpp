#pragma once
// The unknowns of one scope's sketch. Before any equation is written the
// scope's lines and arcs become a numbered list of real unknowns: the
// coordinates of the points where pieces end (ends within 0.1 mm of each
// other welded into one point, so that pieces drawn end to end stay joined
// without a constraint), the centres of the arcs the sketch names and the
// radii of the full circles it names. The lookups tell which unknowns, or
// which fixed numbers, stand behind a point, a line or a circle of the
// sketch; a reference that does not resolve in the scope gives none.
//
// Numbering: point p owns unknowns 2p (x) and 2p + 1 (y), points numbered in
// the order they are welded; after all points each named arc, in arc order,
// takes two unknowns for its centre and, if it is a full circle, one for its
// radius. The origin and the axes are constants.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "client/sketch/sketch.hpp"

namespace client::sketch {

// How an equation names one number: unknown `var`, or the fixed `value`.
struct Slot {
  static constexpr std::uint32_t constant = 0xFFFFFFFFu;
  std::uint32_t var = constant;  // the unknown's number; `constant` for a fixed number
  double value = 0.0;            // the fixed number; 0 for an unknown

  static Slot unknown(std::uint32_t index) { return {index, 0.0}; }
  static Slot fixed(double v) { return {constant, v}; }
  bool is_var() const { return var != constant; }

  bool operator==(const Slot&) const = default;
};

using PointSlots = std::array<Slot, 2>;  // x, y
using LineSlots = std::array<Slot, 4>;   // start x, start y, end x, end y

// A circle as one equation sees it: its centre, and its radius either as an
// unknown (a named full circle) or through its start point (a named partial
// arc, whose radius is the distance from its centre to its start).
struct CircleSlots {
  PointSlots centre;
  bool through = false;  // the radius runs through `point`; otherwise `radius` holds it
  Slot radius;
  PointSlots point;
};

// One end of one piece: its start (a line's `a`) or its end (`b`).
struct PieceEnd {
  enum class End : std::uint8_t { Start, End };
  Piece piece;
  End end = End::Start;

  bool operator==(const PieceEnd&) const = default;
};

// The start point of an arc, and its end point at the angle start + min(sweep, 2π).
sim::Vec2 arc_start(const sim::StructArc& arc);
sim::Vec2 arc_end(const sim::StructArc& arc);

struct Topology {
  // The piece ends welded into each point, grouped point by point and in
  // the order they were welded within a point: point p owns
  // ends[owner_start[p] .. owner_start[p + 1]); never empty.
  std::vector<PieceEnd> ends_welded;
  std::vector<std::uint32_t> owner_start;  // one more entry than there are points
  std::vector<std::array<std::uint32_t, 2>> line_ends;               // per line: the points of its a and b
  std::vector<std::optional<std::array<std::uint32_t, 2>>> arc_ends;  // per arc: its start and end points; none for a full circle
  std::vector<bool> named;                           // per arc: whether the sketch names it
  std::vector<std::optional<std::uint32_t>> centre;  // per arc: the unknown of its centre's x (y follows); named arcs only
  std::vector<std::optional<std::uint32_t>> radius;  // per arc: the unknown of its radius; named full circles only
  std::vector<std::pair<std::uint32_t, Piece>> ids;  // which piece each non-zero id names, ascending by id
  std::uint32_t count = 0;                           // the number of unknowns

  static Topology build(ScopePieces pieces, const sim::Sketch& sketch);

  std::size_t point_count() const { return owner_start.empty() ? 0 : owner_start.size() - 1; }
  std::span<const PieceEnd> owners(std::size_t point) const;

  // The value of every unknown for pieces with the same lines and arcs, in
  // the same order, as those the topology was built from (positions may
  // differ). A point takes the position of the first end welded into it.
  std::vector<double> values(ScopePieces pieces) const;
  void values_into(ScopePieces pieces, std::vector<double>& out) const;

  std::optional<Piece> piece(std::uint32_t id) const;
  std::optional<PointSlots> point(const sim::PointRef& ref) const;
  std::optional<LineSlots> line(const sim::LineRef& ref) const;
  std::optional<CircleSlots> circle(std::uint32_t id) const;
  // The start and end points of a line or a partial arc.
  std::optional<std::array<std::uint32_t, 2>> ends(std::uint32_t id) const;
};

// The value of a slot at these values of the unknowns.
inline double slot_value(Slot s, std::span<const double> values) { return s.is_var() ? values[s.var] : s.value; }

// The arc's radius at these values: its radius unknown, or the plain
// distance from its centre to its start point; 0 when it is no named arc.
double circle_radius_now(const Topology& topology, std::uint32_t id, std::span<const double> values);

}  // namespace client::sketch
