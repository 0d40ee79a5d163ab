/*
 * Turns a dimension into segments, polylines, arrowheads and a label position, reading the pieces
 * without changing them. dimension_shape asks anchor for the point the label offset starts from,
 * then hands over to linear_shape, angle_shape or round_shape according to the kind of measure.
 * measured_points and vertex supply the geometry behind the anchor. An id that does not resolve to
 * a piece of the right kind comes back as nullopt, and then nothing is drawn. No state is kept
 * between calls.
 */
#include "client/sketch/view.hpp"
#include "sim/core/angles.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace client::sketch::view {

using sim::Measure;
using sim::Vec2;
using sim::geom::cross;
using sim::geom::dot;
using sim::geom::length;

namespace {

constexpr double full_turn_sweep = sim::whole_circle_from;
constexpr double turn = sim::two_pi;

// A length under 1e-12 gives the fallback, and so does one that is not a number, because it fails
// the >= test.
Vec2 unit_or(Vec2 v, Vec2 fallback) {
  const double n = length(v);
  return n >= 1e-12 ? v * (1.0 / n) : fallback;
}

Vec2 mid(Vec2 a, Vec2 b) { return (a + b) * 0.5; }

// Null when the id names no piece or names an arc. The pointer leads into the caller's pieces and
// lasts no longer than they do.
const sim::StructLine* line_of(ScopePieces pieces, std::uint32_t id) {
  const auto p = piece_of(pieces, id);
  return p && p->kind == Piece::Kind::Line ? &pieces.lines[p->index] : nullptr;
}

const sim::StructArc* arc_of(ScopePieces pieces, std::uint32_t id) {
  const auto p = piece_of(pieces, id);
  return p && p->kind == Piece::Kind::Arc ? &pieces.arcs[p->index] : nullptr;
}

bool linear(const Measure& m) {
  return std::holds_alternative<Measure::Length>(m.value) || std::holds_alternative<Measure::Distance>(m.value) ||
         std::holds_alternative<Measure::HorizontalDistance>(m.value) ||
         std::holds_alternative<Measure::VerticalDistance>(m.value) ||
         std::holds_alternative<Measure::PointLine>(m.value);
}

std::optional<std::pair<Vec2, Vec2>> two_points(ScopePieces pieces, const sim::PointRef& a, const sim::PointRef& b) {
  const auto p = point_pos(pieces, a), q = point_pos(pieces, b);
  if (!p || !q) return std::nullopt;
  return std::pair{*p, *q};
}

// u is the direction measured along and n is u turned a quarter left; the dimension line runs at
// the anchor's height along n plus the label's. Example: a horizontal distance with p (0, 0), q
// (4, 2), anchor (2, 1) and label (1, 3) gives k = 3, d1 (0, 4), d2 (4, 4) and the label at (3,
// 4).
DimShape linear_shape(const Measure& m, Vec2 p, Vec2 q, Vec2 a, Vec2 label, double px) {
  DimShape s;
  Vec2 u;
  if (std::holds_alternative<Measure::HorizontalDistance>(m.value)) u = {1.0, 0.0};
  else if (std::holds_alternative<Measure::VerticalDistance>(m.value)) u = {0.0, 1.0};
  else u = length(q - p) <= 1e-12 ? Vec2{1.0, 0.0} : unit_or(q - p, {1.0, 0.0});
  const Vec2 n{-u.y, u.x};
  const double k = dot(label, n);
  const Vec2 d1 = p + n * (dot(a - p, n) + k), d2 = q + n * (dot(a - q, n) + k);
  // Leaves a gap of 3 px at the measured point and runs 6 px past the dimension line. A line that
  // would not outgrow the gap is left out.
  const auto witness = [&](Vec2 from, Vec2 to) {
    if (!(length(to - from) > 3.0 * px)) return;
    const Vec2 e = unit_or(to - from, {});
    s.segments.push_back({from + e * (3.0 * px), to + e * (6.0 * px)});
  };
  witness(p, d1);
  witness(q, d2);
  s.segments.push_back({d1, d2});
  const Vec2 w = length(d2 - d1) <= 1e-12 ? u : unit_or(d2 - d1, u);
  const double h = length(d2 - d1) * 0.5;
  // With both ends on one spot there is no direction to point in, so no arrowheads are drawn.
  if (h > 1e-12) {
    s.arrows.push_back({d1, -w});
    s.arrows.push_back({d2, w});
  }
  const double t = std::clamp(dot(label, u), -1e6, 1e6);
  s.label_at = mid(d1, d2) + w * t;
  // A label beyond either end gets a leader from the end it has passed, so it stays joined to its
  // dimension line.
  if (std::fabs(t) > h) s.segments.push_back({t > 0.0 ? d2 : d1, s.label_at});
  return s;
}

std::optional<DimShape> angle_shape(ScopePieces pieces, const Measure& m, const Measure::Angle& g, Vec2 label,
                                    double px) {
  const sim::StructLine* la = line_of(pieces, g.a);
  const sim::StructLine* lb = line_of(pieces, g.b);
  if (!la || !lb) return std::nullopt;
  const auto v = vertex(pieces, m);
  // Without a crossing point there is no arc to draw, so the shape is the label alone. The anchor
  // can be dereferenced because both lines were found above.
  if (!v) {
    DimShape s;
    s.label_at = *anchor(pieces, m) + label;
    return s;
  }
  const auto theta = measure(pieces, m);
  if (!theta) return std::nullopt;
  const Vec2 ea = unit_or(g.flip_a ? la->a - la->b : la->b - la->a, {});
  const Vec2 eb = unit_or(g.flip_b ? lb->a - lb->b : lb->b - lb->a, {});
  // The arc starts on line a's direction and turns towards line b's: anticlockwise for +1,
  // clockwise for -1.
  const double sign = cross(ea, eb) < 0.0 ? -1.0 : 1.0;
  const double phi0 = std::atan2(ea.y, ea.x);
  const double r = std::isnan(30.0 * px) ? length(label) : std::max(length(label), 30.0 * px);
  // 96 chords to a full turn and at least 4, so a right angle is drawn with 24.
  const int n = std::max(4, static_cast<int>(std::ceil(std::fabs(*theta) / turn * 96.0)));
  std::vector<Vec2> arc;
  arc.reserve(static_cast<std::size_t>(n) + 1);
  for (int i = 0; i <= n; ++i) {
    const double phi = phi0 + i * sign * *theta / n;
    arc.push_back(*v + Vec2{std::cos(phi), std::sin(phi)} * r);
  }
  DimShape s;
  const double phin = phi0 + sign * *theta;
  // The first head points back against the sweep and the last one along it, both tangent to the
  // arc.
  s.arrows.push_back({arc.front(), Vec2{std::sin(phi0), -std::cos(phi0)} * sign});
  s.arrows.push_back({arc.back(), Vec2{-std::sin(phin), std::cos(phin)} * sign});
  // Where the arc's end falls more than 2 px off the drawn line, the line's nearer end is joined
  // to it.
  const auto witness = [&](Vec2 at, const sim::StructLine& l) {
    if (!(sim::geom::point_segment_distance(at, l.a, l.b) > 2.0 * px)) return;
    const Vec2 from = length(at - l.a) < length(at - l.b) ? l.a : l.b;
    s.segments.push_back({from, at});
  };
  witness(arc.front(), *la);
  witness(arc.back(), *lb);
  const double phim = phi0 + sign * *theta / 2.0;
  s.label_at = *v + Vec2{std::cos(phim), std::sin(phim)} * (r + 12.0 * px);
  // The arc is moved away last, after its front and back have served the arrows and witness lines.
  s.polylines.push_back(std::move(arc));
  return s;
}

DimShape round_shape(const sim::StructArc& arc, bool diameter, Vec2 label, double px) {
  DimShape s;
  Vec2 u = length(label) > 1e-12 ? label * (1.0 / length(label)) : Vec2{(std::numbers::sqrt2 / 2.0), 0.7071067811865475};
  // On a partial arc the pointer must touch the drawn part. With start 0 and sweep π/2, a label
  // pointing left gives a = π, beyond the sweep, so the pointer goes to the middle at π/4. fmod
  // keeps the sign of its input, hence the added turn.
  if (arc.sweep < full_turn_sweep) {
    double a = std::fmod(std::atan2(u.y, u.x) - arc.start, turn);
    if (a < 0.0) a += turn;
    if (arc.sweep < a) {
      const double m = arc.start + arc.sweep / 2.0;
      u = {std::cos(m), std::sin(m)};
    }
  }
  const Vec2 c = arc.center, p = c + u * arc.radius;
  if (diameter) {
    s.segments.push_back({c - u * arc.radius, p});
    s.arrows.push_back({c - u * arc.radius, -u});
  } else {
    s.segments.push_back({c, p});
  }
  s.arrows.push_back({p, u});
  const double reach = arc.radius + 24.0 * px;
  const double rho = std::isnan(reach) ? length(label) : std::max(length(label), reach);
  s.label_at = c + u * rho;
  // The leader stops 10 px short of the label's centre.
  if (length(s.label_at - c) > length(p - c)) s.segments.push_back({p, s.label_at - u * (10.0 * px)});
  return s;
}

}  // namespace

std::optional<std::pair<Vec2, Vec2>> measured_points(ScopePieces pieces, const Measure& measure) {
  return std::visit(
      [&](const auto& m) -> std::optional<std::pair<Vec2, Vec2>> {
        using T = std::decay_t<decltype(m)>;
        if constexpr (std::is_same_v<T, Measure::Length>) {
          const sim::StructLine* l = line_of(pieces, m.line);
          if (!l) return std::nullopt;
          return std::pair{l->a, l->b};
        } else if constexpr (std::is_same_v<T, Measure::Distance> || std::is_same_v<T, Measure::HorizontalDistance> ||
                             std::is_same_v<T, Measure::VerticalDistance>) {
          return two_points(pieces, m.a, m.b);
        } else if constexpr (std::is_same_v<T, Measure::PointLine>) {
          const auto p = point_pos(pieces, m.point);
          if (!p) return std::nullopt;
          // A reference to a sketch line must name a real line: id 0 or an arc's id is turned away
          // before line_pos is asked.
          if (const auto* l = std::get_if<sim::LineRef::Line>(&m.line.value); l && (l->id == 0 || !line_of(pieces, l->id)))
            return std::nullopt;
          const auto ends = line_pos(pieces, m.line);
          if (!ends) return std::nullopt;
          const Vec2 d = ends->second - ends->first;
          const double n = length(d);
          // A line too short to have a direction is measured to its start point.
          if (n < 1e-12) return std::pair{*p, ends->first};
          const Vec2 u = d * (1.0 / n);
          // The second point is the foot of the perpendicular on the endless line, so it may lie
          // outside the drawn segment.
          return std::pair{*p, ends->first + u * dot(*p - ends->first, u)};
        } else if constexpr (std::is_same_v<T, Measure::Angle>) {
          const sim::StructLine* a = line_of(pieces, m.a);
          const sim::StructLine* b = line_of(pieces, m.b);
          if (!a || !b) return std::nullopt;
          return std::pair{mid(a->a, a->b), mid(b->a, b->b)};
        } else {
          const sim::StructArc* a = arc_of(pieces, m.arc);
          if (!a) return std::nullopt;
          // Both points are the centre, which anchor then takes for a radius or diameter.
          return std::pair{a->center, a->center};
        }
      },
      measure.value);
}

std::optional<Vec2> vertex(ScopePieces pieces, const Measure& measure) {
  const auto* g = std::get_if<Measure::Angle>(&measure.value);
  if (!g) return std::nullopt;
  const sim::StructLine* a = line_of(pieces, g->a);
  const sim::StructLine* b = line_of(pieces, g->b);
  if (!a || !b) return std::nullopt;
  const Vec2 d1 = a->b - a->a, d2 = b->b - b->a;
  const double w = cross(d1, d2);
  // The cross product is compared with the lengths' product, so the test depends on the angle and
  // not on the size. The check for exactly zero catches a line of no length, where the limit
  // itself is 0.
  if (std::fabs(w) < 1e-12 * length(d1) * length(d2) || w == 0.0) return std::nullopt;
  // t counts in lengths of line a. With a from (0, 0) to (2, 0) and b from (3, 1) to (3, 2), w = 2
  // and t = 1.5, so they meet at (3, 0), past the end of a.
  const double t = cross(b->a - a->a, d2) / w;
  return a->a + d1 * t;
}

std::optional<Vec2> anchor(ScopePieces pieces, const Measure& measure) {
  const auto points = measured_points(pieces, measure);
  if (!points) return std::nullopt;
  if (std::holds_alternative<Measure::Radius>(measure.value) || std::holds_alternative<Measure::Diameter>(measure.value))
    return points->first;
  // Parallel lines have no vertex and fall through to the midpoint between the two lines' middles.
  if (std::holds_alternative<Measure::Angle>(measure.value))
    if (const auto v = vertex(pieces, measure)) return v;
  return mid(points->first, points->second);
}

std::optional<DimShape> dimension_shape(ScopePieces pieces, const sim::Dimension& dimension, double px) {
  const Measure& m = dimension.measure;
  const auto a = anchor(pieces, m);
  if (!a) return std::nullopt;
  if (linear(m)) {
    const auto points = measured_points(pieces, m);
    // The points can be dereferenced unchecked: anchor succeeded, and it starts from the same
    // measured_points call.
    return linear_shape(m, points->first, points->second, *a, dimension.label, px);
  }
  if (const auto* g = std::get_if<Measure::Angle>(&m.value)) return angle_shape(pieces, m, *g, dimension.label, px);
  const std::uint32_t id = std::holds_alternative<Measure::Radius>(m.value) ? std::get<Measure::Radius>(m.value).arc
                                                                            : std::get<Measure::Diameter>(m.value).arc;
  const sim::StructArc* arc = arc_of(pieces, id);
  if (!arc) return std::nullopt;
  return round_shape(*arc, std::holds_alternative<Measure::Diameter>(m.value), dimension.label, px);
}

}  // namespace client::sketch::view
