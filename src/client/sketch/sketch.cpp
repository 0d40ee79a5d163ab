/*
 * Resolves the ids a sketch holds to the lines and arcs they name, and decides from that which
 * references still stand. The id lookup `piece_of` underlies the point and line checks, which the
 * constraint and measure checks combine, and `prune` rebuilds a sketch's two lists from their
 * verdicts. Positions take the same lookup, while a measure's value is read through the solver's
 * own equations. Nothing is cached: each lookup scans the spans it is given, so an answer holds
 * only for the pieces passed in. `stretch_arc` stands apart, reshaping one arc without any ids.
 */
#include "client/sketch/sketch.hpp"

#include "client/sketch/equations.hpp"
#include "client/sketch/topology.hpp"
#include "sim/core/maths.hpp"

#include <cmath>
#include <type_traits>
#include <variant>
#include <vector>

namespace client::sketch {

using sim::Constraint;
using sim::LineRef;
using sim::Measure;
using sim::PointRef;

// An index in the result belongs to the list its `kind` selects, so callers must test the kind
// before indexing. Id 0 names nothing, even when a stored piece still carries it.
std::optional<Piece> piece_of(ScopePieces pieces, std::uint32_t id) {
  if (id == 0) return std::nullopt;
  for (std::size_t i = 0; i < pieces.lines.size(); ++i)
    if (pieces.lines[i].id == id) return Piece{Piece::Kind::Line, i};
  for (std::size_t i = 0; i < pieces.arcs.size(); ++i)
    if (pieces.arcs[i].id == id) return Piece{Piece::Kind::Arc, i};
  return std::nullopt;
}

bool is_line(ScopePieces pieces, std::uint32_t id) {
  const auto p = piece_of(pieces, id);
  return p && p->kind == Piece::Kind::Line;
}

// False for an arc whose id a line also holds, because the lookup stops at the line.
bool is_arc(ScopePieces pieces, std::uint32_t id) {
  const auto p = piece_of(pieces, id);
  return p && p->kind == Piece::Kind::Arc;
}

// The origin has to be ruled out before `owner()` is asked. Equal ids are not enough after that:
// an arc closed into a full circle keeps its id and centre, but references to its start and end
// stop being valid.
bool point_valid(ScopePieces pieces, const PointRef& point) {
  if (point.is_origin()) return true;
  const auto p = piece_of(pieces, point.owner());
  if (!p) return false;
  if (std::holds_alternative<PointRef::Centre>(point.value)) return p->kind == Piece::Kind::Arc;
  // A start or an end: a line's, or an arc's that has ends.
  return p->kind == Piece::Kind::Line || !pieces.arcs[p->index].is_full_circle();
}

bool line_valid(ScopePieces pieces, const LineRef& line) {
  return line.is_axis() || is_line(pieces, line.owner());
}

namespace {

// A point of the piece `id` itself (its start, end or centre).
bool point_of(const PointRef& point, std::uint32_t id) { return !point.is_origin() && point.owner() == id; }

// Compares ids only and looks nothing up, so it means something only beside the validity checks
// made before it. An axis has no ends, so the answer for it is false.
bool line_end_of(const PointRef& point, const LineRef& line) {
  if (line.is_axis() || point.is_origin() || std::holds_alternative<PointRef::Centre>(point.value)) return false;
  return point.owner() == line.owner();
}

// Compares the references, not the positions: two different ends that lie at the same place still
// pass.
bool two_points(ScopePieces s, const PointRef& a, const PointRef& b) {
  return !(a == b) && point_valid(s, a) && point_valid(s, b);
}

bool two_lines(ScopePieces s, std::uint32_t a, std::uint32_t b) {
  return a != b && a != 0 && is_line(s, a) && is_line(s, b);
}

bool two_arcs(ScopePieces s, std::uint32_t a, std::uint32_t b) {
  return a != b && a != 0 && is_arc(s, a) && is_arc(s, b);
}

}  // namespace

// Tests only what the references name, never whether the geometry meets the constraint.
bool constraint_valid(ScopePieces s, const Constraint& constraint) {
  return std::visit(
      [&](const auto& c) -> bool {
        using C = std::decay_t<decltype(c)>;
        if constexpr (std::is_same_v<C, Constraint::Horizontal> || std::is_same_v<C, Constraint::Vertical> ||
                      std::is_same_v<C, Constraint::Coincident>) {
          return two_points(s, c.a, c.b);
        } else if constexpr (std::is_same_v<C, Constraint::Parallel> ||
                             std::is_same_v<C, Constraint::Perpendicular>) {
          return !(c.a == c.b) && line_valid(s, c.a) && line_valid(s, c.b);
        } else if constexpr (std::is_same_v<C, Constraint::EqualLength>) {
          return two_lines(s, c.a, c.b);
        } else if constexpr (std::is_same_v<C, Constraint::EqualRadius> ||
                             std::is_same_v<C, Constraint::Concentric>) {
          return two_arcs(s, c.a, c.b);
        } else if constexpr (std::is_same_v<C, Constraint::OnLine>) {
          return point_valid(s, c.point) && line_valid(s, c.line) && !line_end_of(c.point, c.line);
        } else if constexpr (std::is_same_v<C, Constraint::OnCircle>) {
          // The arc's own start, end and centre are all refused: the ends lie on its circle
          // already and the centre cannot.
          return point_valid(s, c.point) && is_arc(s, c.arc) && !point_of(c.point, c.arc);
        } else if constexpr (std::is_same_v<C, Constraint::Midpoint>) {
          return point_valid(s, c.point) && is_line(s, c.line) && !point_of(c.point, c.line);
        } else if constexpr (std::is_same_v<C, Constraint::Tangent>) {
          // The order matters: `b` must be an arc, while `a` may be a line or another arc. A line
          // stored in `b` makes the constraint invalid.
          return c.a != c.b && is_arc(s, c.b) && piece_of(s, c.a).has_value();
        } else if constexpr (std::is_same_v<C, Constraint::Fix>) {
          return point_valid(s, c.point) && std::isfinite(c.at.x) && std::isfinite(c.at.y);
        } else {
          // Makes a newly added kind a compile error here, instead of letting it be checked as a
          // symmetry.
          static_assert(std::is_same_v<C, Constraint::Symmetric>);
          return two_points(s, c.a, c.b) && line_valid(s, c.axis);
        }
      },
      constraint.value);
}

bool measure_valid(ScopePieces s, const Measure& measure) {
  return std::visit(
      [&](const auto& m) -> bool {
        using M = std::decay_t<decltype(m)>;
        if constexpr (std::is_same_v<M, Measure::Length>) {
          return is_line(s, m.line);
        } else if constexpr (std::is_same_v<M, Measure::Distance> ||
                             std::is_same_v<M, Measure::HorizontalDistance> ||
                             std::is_same_v<M, Measure::VerticalDistance>) {
          return two_points(s, m.a, m.b);
        } else if constexpr (std::is_same_v<M, Measure::PointLine>) {
          return point_valid(s, m.point) && line_valid(s, m.line);
        } else if constexpr (std::is_same_v<M, Measure::Angle>) {
          return two_lines(s, m.a, m.b);
        } else {
          static_assert(std::is_same_v<M, Measure::Radius> || std::is_same_v<M, Measure::Diameter>);
          return is_arc(s, m.arc);
        }
      },
      measure.value);
}

// Each item is moved out of the old list only after it has been compared with those kept, and the
// old list is then replaced whole. Every item is compared with all the kept ones, so the cost
// grows with the square of the list.
void prune(ScopePieces pieces, sim::Sketch& sketch) {
  std::vector<Constraint> constraints;
  for (Constraint& c : sketch.constraints) {
    if (!constraint_valid(pieces, c)) continue;
    bool repeat = false;
    for (const Constraint& kept : constraints) repeat = repeat || kept == c;
    if (!repeat) constraints.push_back(std::move(c));
  }
  sketch.constraints = std::move(constraints);

  std::vector<sim::Dimension> dimensions;
  for (sim::Dimension& d : sketch.dimensions) {
    if (!measure_valid(pieces, d.measure)) continue;
    bool repeat = false;
    // Only the measures are compared: of two dimensions on the same line's length, the first stays
    // and the second goes, even if their other fields differ.
    for (const sim::Dimension& kept : dimensions) repeat = repeat || kept.measure == d.measure;
    if (!repeat) dimensions.push_back(std::move(d));
  }
  sketch.dimensions = std::move(dimensions);
}

// Looser than `point_valid`: it gives a full circle's start and end a position, though a
// constraint may not name them.
std::optional<sim::Vec2> point_pos(ScopePieces pieces, const PointRef& point) {
  if (point.is_origin()) return sim::Vec2{};
  const auto p = piece_of(pieces, point.owner());
  if (!p) return std::nullopt;
  if (p->kind == Piece::Kind::Line) {
    if (std::holds_alternative<PointRef::Centre>(point.value)) return std::nullopt;
    const sim::StructLine& l = pieces.lines[p->index];
    return std::holds_alternative<PointRef::Start>(point.value) ? l.a : l.b;
  }
  const sim::StructArc& a = pieces.arcs[p->index];
  if (std::holds_alternative<PointRef::Centre>(point.value)) return a.center;
  return std::holds_alternative<PointRef::Start>(point.value) ? arc_start(a) : arc_end(a);
}

std::optional<std::pair<sim::Vec2, sim::Vec2>> line_pos(ScopePieces pieces, const LineRef& line) {
  if (std::holds_alternative<LineRef::XAxis>(line.value)) return std::pair{sim::Vec2{0.0, 0.0}, sim::Vec2{1.0, 0.0}};
  if (std::holds_alternative<LineRef::YAxis>(line.value)) return std::pair{sim::Vec2{0.0, 0.0}, sim::Vec2{0.0, 1.0}};
  const auto p = piece_of(pieces, line.owner());
  if (!p || p->kind != Piece::Kind::Line) return std::nullopt;
  return std::pair{pieces.lines[p->index].a, pieces.lines[p->index].b};
}

std::optional<double> measure(ScopePieces pieces, const Measure& m) {
  sim::Sketch alone;
  alone.dimensions.push_back(sim::Dimension{m, {}, {}});
  const Topology topology = Topology::build(pieces, alone);
  const std::vector<double> values = topology.values(pieces);
  const std::optional<double> zero[] = {0.0};
  const System system = build_system(topology, alone, zero, values);
  for (std::size_t i = 0; i < system.equations.size(); ++i) {
    // The system may hold equations from other sources, so the one made for the dimension is
    // picked out by its source.
    if (system.sources[i] != Source::dimension(0)) continue;
    const double v = system.equations[i].value(values);
    if (!std::isfinite(v)) return std::nullopt;
    return v;
  }
  return std::nullopt;
}

sim::Arrangement arrangement(ScopePieces pieces) { return sim::blueprint::build_arrangement(pieces.lines, pieces.arcs); }

// Turning, scaling and moving keep angles, so the sweep and id are copied unchanged. For example,
// a quarter arc about (0, 0) from (1, 0) to (0, 1), sent to (0, 0) and (0, 2), has k = √2 and a
// turn of 90° - 135° = -45°; its centre becomes (-1, 1), its radius √2 and its start -45°.
sim::StructArc stretch_arc(const sim::StructArc& arc, sim::Vec2 new_start, sim::Vec2 new_end) {
  using sim::Vec2;
  const auto plain = [](Vec2 v) { return std::sqrt(v.x * v.x + v.y * v.y); };
  const Vec2 s = arc_start(arc), e = arc_end(arc);
  const Vec2 u = e - s;
  const double chord = plain(u);
  sim::StructArc out = arc;
  // Without a chord there is no direction to turn from and the scale would divide by nearly zero.
  // `new_end` plays no part in this branch.
  if (chord < 1e-12) {
    // Moved only, summed term by term as the selection's plane maps sum a
    // translation (x·(1, 0) + y·(0, 1) + offset, the start through the
    // mapped direction), so that both give the same bits, zeros' signs too.
    const Vec2 by = new_start - s, x_axis{1.0, 0.0}, y_axis{0.0, 1.0};
    out.center = x_axis * arc.center.x + y_axis * arc.center.y + by;
    const Vec2 d = x_axis * sim::maths::cos(arc.start) + y_axis * sim::maths::sin(arc.start);
    out.start = sim::maths::atan2(d.y, d.x);
    return out;
  }
  const Vec2 w = new_end - new_start;
  const double k = plain(w) / chord;
  // When the new ends meet, their direction means nothing, so the arc is not turned; `k` shrinks
  // it towards the new start instead.
  const double turn = plain(w) < 1e-12 ? 0.0 : sim::maths::atan2(w.y, w.x) - sim::maths::atan2(u.y, u.x);
  // The centre is carried as an offset from the old start, which places the new start exactly on
  // the arc up to rounding; the matching scale and turn then bring the end into place.
  out.center = new_start + (arc.center - s).rotated(turn) * k;
  out.radius = arc.radius * k;
  // Not wrapped, unlike in the branch above, so the angle can leave (-π, π].
  out.start = arc.start + turn;
  return out;
}

}  // namespace client::sketch
