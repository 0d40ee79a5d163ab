#pragma once
// What a scope's constraint sketch still names: the scope's lines and arcs
// change under the sketch (a piece deleted, an arc closed into a circle, new
// ids pasted), and every reference is looked up again by id. `prune` drops
// the constraints and dimensions that no longer name anything, and repeats.
//
// An id is looked up among the lines first, then among the arcs, each in
// stored order; the first piece holding it is the one it names.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>

#include "sim/armour/blueprint.hpp"
#include "sim/design/sketch.hpp"
#include "sim/geom/arrangement.hpp"

namespace client::sketch {

// One scope's pieces as stored (the hull's, or one turret's); owns nothing.
struct ScopePieces {
  std::span<const sim::StructLine> lines;
  std::span<const sim::StructArc> arcs;
};

// What an id names: a line or an arc by its index in the scope's list.
struct Piece {
  enum class Kind : std::uint8_t { Line, Arc };
  Kind kind = Kind::Line;
  std::size_t index = 0;

  bool operator==(const Piece&) const = default;
};

std::optional<Piece> piece_of(ScopePieces pieces, std::uint32_t id);
bool is_line(ScopePieces pieces, std::uint32_t id);
bool is_arc(ScopePieces pieces, std::uint32_t id);

// The origin always; an end of a line or of an arc that is not a full
// circle; the centre of an arc (a full circle's too).
bool point_valid(ScopePieces pieces, const sim::PointRef& point);
// An axis always; a drawn line when its id names a line.
bool line_valid(ScopePieces pieces, const sim::LineRef& line);
// Every reference resolves and the constraint is not degenerate (a point
// held to itself, a line to its own end, ...).
bool constraint_valid(ScopePieces pieces, const sim::Constraint& constraint);
bool measure_valid(ScopePieces pieces, const sim::Measure& measure);

// Drops every constraint that is not valid or equals one kept before it,
// then every dimension whose measure is not valid or equals the measure of
// one kept before it; what stays keeps its order.
void prune(ScopePieces pieces, sim::Sketch& sketch);

// Where a point is now: the origin at (0, 0), a line's `a` and `b`, an arc's
// points at its start angle and at start + min(sweep, 2π) (full circles
// included), an arc's centre; none for what names nothing.
std::optional<sim::Vec2> point_pos(ScopePieces pieces, const sim::PointRef& point);
// The two points of a line: (0, 0) and (1, 0) for the x axis, (0, 0) and
// (0, 1) for the y axis.
std::optional<std::pair<sim::Vec2, sim::Vec2>> line_pos(ScopePieces pieces, const sim::LineRef& line);
// The measure's current value (metres, or radians for an angle), by the
// very equation the solver holds a dimension with, so that a dimension
// given this value holds exactly; none when it names nothing or is not finite.
std::optional<double> measure(ScopePieces pieces, const sim::Measure& measure);
// The faces the scope's lines (in order) and then each arc's chords divide
// the plane into.
sim::Arrangement arrangement(ScopePieces pieces);

// The arc turned and scaled about its chord so that its ends land on the
// new start and end points; an arc whose ends meet (a full circle, or a
// degenerate arc) is only moved, by the new start less its start, its start
// angle brought into (-π, π].
sim::StructArc stretch_arc(const sim::StructArc& arc, sim::Vec2 new_start, sim::Vec2 new_end);

}  // namespace client::sketch
