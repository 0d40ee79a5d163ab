// Picking sketch pieces for the Dimension tool, and the measure its picks
// and the pointer propose.
#include <algorithm>
#include <cmath>

#include "client/editor/editor_state.hpp"
#include "client/sketch/editing.hpp"
#include "client/sketch/scope.hpp"
#include "client/sketch/sketch.hpp"
#include "client/sketch/topology.hpp"

namespace client {

using sim::Measure;
using sim::PointRef;
using sim::Vec2;

// Turns a pointer position into a sketch pick, and one or two picks into a measure. pick_sketch
// prefers a point in reach, then a line or arc, then the x axis; propose_dimension takes picks of
// that form and lets the pointer choose between measures of the same picks. Both convert the
// pointer with to_scope and read the pieces through scope_pieces, which gives none when the scope
// has no drawing. Both are const and answer with nullopt when there is nothing to offer.
sketch::ScopePieces scope_pieces(const EditorState& e) {
  const auto drawing = drawing_in(e.design, e.scope);
  if (!drawing) return {};
  return {*drawing->lines, *drawing->arcs};
}

namespace {

double dist(Vec2 a, Vec2 b) { return std::hypot(a.x - b.x, a.y - b.y); }

// A vector shorter than 1e-12 gives zero instead of a division by zero; two_lines then sees a zero
// cross product and treats such a line as parallel.
Vec2 unit(Vec2 v) {
  const double n = std::hypot(v.x, v.y);
  return n < 1e-12 ? Vec2{} : Vec2{v.x / n, v.y / n};
}

double cross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }
using sim::geom::dot;

// The straight, horizontal or vertical measure of two points by where the
// pointer stands: above or below a slanted pair its width, beside it its
// height, on the diagonals and for a level or plumb pair its length.
enum class Extent : std::uint8_t { Straight, Horizontal, Vertical };

// For points (0, 0) and (4, 2): a pointer at (2, 5) or (2, -1) gives Horizontal, (6, 1) gives
// Vertical, and (6, 5) or (2, 1) gives Straight.
Extent extent_rule(Vec2 p1, Vec2 p2, Vec2 at) {
  const double tol = 1e-6 * dist(p1, p2);
  // The tolerance scales with the pair's length, so a pair 4 long counts as level once its ends
  // differ by less than 4e-6 in y.
  const bool slanted = std::fabs(p2.x - p1.x) >= tol && std::fabs(p2.y - p1.y) >= tol;
  const bool inside = std::min(p1.x, p2.x) <= at.x && at.x <= std::max(p1.x, p2.x);
  const bool below = at.y < std::min(p1.y, p2.y), above = at.y > std::max(p1.y, p2.y);
  if (below) return slanted && inside ? Extent::Horizontal : Extent::Straight;
  if (!slanted) return Extent::Straight;
  if (inside && above) return Extent::Horizontal;
  if (inside || above) return Extent::Straight;
  return Extent::Vertical;
}

// The caller supplies the straight measure because it differs: Length for one line, Distance for
// two points.
std::optional<Measure> by_extent(Extent e, Measure straight, PointRef a, PointRef b) {
  switch (e) {
    case Extent::Straight: return straight;
    case Extent::Horizontal: return Measure{Measure::HorizontalDistance{a, b}};
    case Extent::Vertical: return Measure{Measure::VerticalDistance{a, b}};
  }
  return straight;
}

std::optional<Measure> two_lines(const sketch::ScopePieces& pieces, std::uint32_t a, std::uint32_t b, Vec2 at) {
  const auto pa = sketch::piece_of(pieces, a);
  if (!pa || pa->kind != sketch::Piece::Kind::Line) return std::nullopt;
  const sim::StructLine& la = pieces.lines[pa->index];
  const auto lb = sketch::line_pos(pieces, sim::LineRef::line(b));
  if (!lb) return std::nullopt;
  const Vec2 u = unit(la.b - la.a), v = unit(lb->second - lb->first);
  // For unit vectors the cross product is the sine of the angle between them. Below 1e-6 the lines
  // have no usable crossing, so the measure is from b's start to line a; this also keeps the
  // division below away from zero.
  if (std::fabs(cross(u, v)) < 1e-6) return Measure{Measure::PointLine{PointRef::start(b), sim::LineRef::line(a)}};
  const Vec2 da = la.b - la.a, db = lb->second - lb->first;
  // The crossing of the two lines, extended past their ends if need be. With a from (0, 0) to (4,
  // 0) and b from (1, -1) to (1, 1) the factor is 2 / 8, giving (1, 0).
  const Vec2 x = la.a + da * (cross(lb->first - la.a, db) / cross(da, db));
  const Vec2 w = at - x;
  double r, s, t, q;
  // A pointer on the crossing has no direction, so the sector is chosen by the side on which each
  // line's midpoint lies. With dA = 2 and dB = -1, s = 3 is the largest and b is flipped.
  if (std::hypot(w.x, w.y) < 1e-9) {
    const double dA = dot(u, (la.a + la.b) * 0.5 - x), dB = dot(v, (lb->first + lb->second) * 0.5 - x);
    r = dA + dB, s = dA - dB, t = -dA + dB, q = -dA - dB;
  } else {
    const Vec2 wu = unit(w);
    // Scores the sector between d1 and d2: the cosine between the pointer's direction and the
    // bisector when the pointer is inside, else -10, which is below any cosine. A zero cross
    // product counts as inside, so a pointer on a line still has a sector.
    const auto score = [&](Vec2 d1, Vec2 d2) {
      const double turn = cross(d1, d2);
      const auto agrees = [&](double c) { return c == 0.0 || (c > 0.0) == (turn > 0.0); };
      if (!agrees(cross(d1, w)) || !agrees(cross(w, d2))) return -10.0;
      return dot(unit(d1 + d2), wu);
    };
    r = score(u, v), s = score(u, -v), t = score(-u, v), q = score(-u, -v);
  }
  // Exact ties go to r, then s, then t; q must beat the other three outright. This way the two
  // flips always describe one single sector.
  const bool w_best = q > r && q > s && q > t;
  const bool flip_a = (t > r && t > s) || w_best;
  const bool flip_b = (s > r && s >= t) || w_best;
  return Measure{Measure::Angle{a, b, flip_a, flip_b}};
}

}  // namespace

std::optional<SketchPick> EditorState::pick_sketch(Vec2 pointer, double r) const {
  const Vec2 p = to_scope(pointer);
  const sketch::ScopePieces pieces = scope_pieces(*this);
  std::optional<std::pair<PointRef, double>> best;
  const auto offer = [&](PointRef ref, Vec2 at) {
    const double d = dist(at, p);
    // A later point must be nearer by more than 1e-12 to win, so where pieces share an end the
    // first one offered keeps the pick.
    if (d <= r && (!best || d < best->second - 1e-12)) best = std::pair{ref, d};
  };
  for (const sim::StructLine& l : pieces.lines) {
    offer(PointRef::start(l.id), l.a);
    offer(PointRef::end(l.id), l.b);
  }
  for (const sim::StructArc& a : pieces.arcs) {
    if (!a.is_full_circle()) {
      offer(PointRef::start(a.id), sketch::arc_start(a));
      offer(PointRef::end(a.id), sketch::arc_end(a));
    }
    offer(PointRef::centre(a.id), a.center);
  }
  const double o = std::hypot(p.x, p.y);
  if (o <= r) {
    // A sketch point lying on the origin wins over the origin itself, which must be strictly
    // nearer.
    if (!best || o < best->second - 1e-12) return SketchPick::of_point(PointRef::origin());
    return SketchPick::of_point(best->first);
  }
  if (best) return SketchPick::of_point(best->first);
  if (const auto near = pick_near(pointer, r)) {
    // The index from pick_near is used on this scope's pieces, so both must number the same lists.
    if (near->kind == LineOrArc::Kind::Line) return SketchPick::line(pieces.lines[near->index].id);
    return SketchPick::arc(pieces.arcs[near->index].id);
  }
  // The axis has no ends and would be in reach all along y = 0, so it is tried last and hides no
  // piece.
  if (std::fabs(p.y) <= r) return SketchPick::axis();
  return std::nullopt;
}

std::optional<Measure> EditorState::propose_dimension(std::span<const SketchPick> picks, Vec2 pointer) const {
  using K = SketchPick::Kind;
  const Vec2 at = to_scope(pointer);
  const sketch::ScopePieces pieces = scope_pieces(*this);
  const auto full_circle = [&](std::uint32_t id) {
    const auto piece = sketch::piece_of(pieces, id);
    return piece && piece->kind == sketch::Piece::Kind::Arc && pieces.arcs[piece->index].is_full_circle();
  };
  if (picks.size() == 1) {
    const SketchPick& k = picks[0];
    if (k.kind == K::Line) {
      // Id 0 names no piece; normalize replaces it with a real id.
      if (k.id == 0) return std::nullopt;
      const auto a = sketch::point_pos(pieces, PointRef::start(k.id)), b = sketch::point_pos(pieces, PointRef::end(k.id));
      if (!a || !b) return std::nullopt;
      return by_extent(extent_rule(*a, *b, at), Measure{Measure::Length{k.id}}, PointRef::start(k.id),
                       PointRef::end(k.id));
    }
    if (k.kind == K::Arc) {
      if (full_circle(k.id)) return Measure{Measure::Diameter{k.id}};
      return Measure{Measure::Radius{k.id}};
    }
    return std::nullopt;
  }
  if (picks.size() != 2) return std::nullopt;
  const SketchPick& f = picks[0];
  const SketchPick& g = picks[1];
  // Returns the two picks in the order of the kinds asked for, so a mixed pair gives the same
  // measure whichever was picked first.
  const auto either = [&](K a, K b) -> std::optional<std::pair<const SketchPick*, const SketchPick*>> {
    if (f.kind == a && g.kind == b) return std::pair{&f, &g};
    if (f.kind == b && g.kind == a) return std::pair{&g, &f};
    return std::nullopt;
  };
  if (f.kind == K::Point && g.kind == K::Point) {
    const auto p = sketch::point_pos(pieces, f.point), q = sketch::point_pos(pieces, g.point);
    if (!p || !q) return std::nullopt;
    return by_extent(extent_rule(*p, *q, at), Measure{Measure::Distance{f.point, g.point}}, f.point, g.point);
  }
  if (const auto pl = either(K::Point, K::Line))
    return Measure{Measure::PointLine{pl->first->point, sim::LineRef::line(pl->second->id)}};
  if (const auto pa = either(K::Point, K::Arc))
    return Measure{Measure::Distance{pa->first->point, PointRef::centre(pa->second->id)}};
  if (const auto px = either(K::Point, K::Axis))
    return Measure{Measure::PointLine{px->first->point, sim::LineRef::x_axis()}};
  // Pick order matters here: parallel lines are measured from the second line's start to the first
  // line.
  if (f.kind == K::Line && g.kind == K::Line) return two_lines(pieces, f.id, g.id, at);
  if (const auto la = either(K::Line, K::Arc))
    return Measure{Measure::PointLine{PointRef::centre(la->second->id), sim::LineRef::line(la->first->id)}};
  if (f.kind == K::Arc && g.kind == K::Arc) return Measure{Measure::Distance{PointRef::centre(f.id), PointRef::centre(g.id)}};
  if (const auto ax = either(K::Arc, K::Axis))
    return Measure{Measure::PointLine{PointRef::centre(ax->first->id), sim::LineRef::x_axis()}};
  // A line paired with the axis ends here, without a measure.
  return std::nullopt;
}

}  // namespace client
