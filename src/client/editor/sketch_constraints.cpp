// Constraints from the selection: which constraint records the selected
// corners, lines and arcs stand for in each kind, and adding them.
#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "client/editor/editor_state.hpp"
#include "client/sketch/editing.hpp"
#include "client/sketch/scope.hpp"
#include "client/sketch/sketch.hpp"
#include "client/sketch/topology.hpp"

namespace client {

using sim::Constraint;
using sim::LineRef;
using sim::PointRef;
using sim::Vec2;

namespace {

// The selection as sketch references, in its order.
struct Gathered {
  // Selected corners end up as line or arc ends here, and order counts: the first entry is the one
  // that the later ones are tied to.
  std::vector<PointRef> points;
  std::vector<std::uint32_t> lines, arcs;
};

// The selection keeps corners as positions, so they are matched to pieces by distance, up to and
// including 1e-4.
bool within(Vec2 a, Vec2 b) { return std::hypot(a.x - b.x, a.y - b.y) <= 1e-4; }

Gathered gather(const EditorState& e, const sketch::ScopePieces& pieces) {
  Gathered g;
  const Selection& s = e.selection;
  // Line and arc indexes mean something only in the scope where they were picked. With another
  // scope the result stays empty, and every kind then yields no constraint.
  if (s.empty() || !(s.scope == e.scope)) return g;
  for (const Vec2& p : s.nodes) {
    // The first hit wins, lines before arcs. Where two lines share a corner, only the earlier
    // line's end is returned, so one selected corner gives at most one point.
    const auto match = [&]() -> std::optional<PointRef> {
      for (const sim::StructLine& l : pieces.lines) {
        if (within(l.a, p)) return PointRef::start(l.id);
        if (within(l.b, p)) return PointRef::end(l.id);
      }
      for (const sim::StructArc& a : pieces.arcs) {
        // The start and end of a full circle are not corners of the drawing, so they must not
        // catch a selected position.
        if (a.is_full_circle()) continue;
        if (within(sketch::arc_start(a), p)) return PointRef::start(a.id);
        if (within(sketch::arc_end(a), p)) return PointRef::end(a.id);
      }
      return std::nullopt;
    }();
    // A position that meets no line or arc end is dropped, so there can be fewer points than
    // selected corners.
    if (match) g.points.push_back(*match);
  }
  // The selection holds indexes while constraints name pieces by id. An index past the end of the
  // drawing is passed over.
  for (const std::size_t i : s.lines)
    if (i < pieces.lines.size()) g.lines.push_back(pieces.lines[i].id);
  for (const std::size_t i : s.arcs)
    if (i < pieces.arcs.size()) g.arcs.push_back(pieces.arcs[i].id);
  return g;
}

// The point mirrored across the axis; none for an axis line that names nothing.
std::optional<Vec2> mirror_across(const sketch::ScopePieces& pieces, const LineRef& axis, Vec2 p) {
  // These starting values are the x axis, a point on it and its direction. The y axis changes only
  // the direction, and a line replaces both.
  Vec2 q0{0.0, 0.0}, d{1.0, 0.0};
  if (std::holds_alternative<LineRef::YAxis>(axis.value)) {
    d = {0.0, 1.0};
  } else if (const auto* l = std::get_if<LineRef::Line>(&axis.value)) {
    // Id 0 stands for no piece, so there is no axis to mirror across.
    if (l->id == 0) return std::nullopt;
    const auto piece = sketch::piece_of(pieces, l->id);
    if (!piece || piece->kind != sketch::Piece::Kind::Line) return std::nullopt;
    const sim::StructLine& line = pieces.lines[piece->index];
    q0 = line.a;
    d = line.b - line.a;
  }
  const double n = std::hypot(d.x, d.y);
  // The projection below needs a unit direction. A line shorter than 1e-12 gets a zero vector
  // instead of a division by nearly zero, which makes the foot its start point.
  const Vec2 u = n < 1e-12 ? Vec2{0.0, 0.0} : Vec2{d.x / n, d.y / n};
  const double t = (p.x - q0.x) * u.x + (p.y - q0.y) * u.y;
  const Vec2 foot{q0.x + t * u.x, q0.y + t * u.y};
  // The foot lies halfway between the point and its image. For p = (3, 2) and the x axis, t is 3,
  // the foot is (3, 0) and the result is (3, -2).
  return Vec2{2.0 * foot.x - p.x, 2.0 * foot.y - p.y};
}

// Ties each end of m to one end of n. Lines may be drawn in either direction, so the pairing
// follows where the ends lie now, which keeps the solver from having to flip a line.
void pair_lines(const sketch::ScopePieces& pieces, std::uint32_t m, std::uint32_t n, const LineRef& axis,
                std::vector<Constraint>& out) {
  using S = Constraint::Symmetric;
  const auto sm = sketch::point_pos(pieces, PointRef::start(m));
  const auto sn = sketch::point_pos(pieces, PointRef::start(n)), en = sketch::point_pos(pieces, PointRef::end(n));
  const auto mirror = sm ? mirror_across(pieces, axis, *sm) : std::nullopt;
  const auto dist = [](Vec2 a, Vec2 b) { return std::hypot(a.x - b.x, a.y - b.y); };
  // With the x axis, m starting at (0, 1) and n running from (5, -1) to (0, -1), the mirrored
  // start is (0, -1). That is n's end, so the ends are crossed. A tie or a missing position pairs
  // start with start.
  if (mirror && sn && en && dist(*mirror, *en) < dist(*mirror, *sn)) {
    out.push_back({S{PointRef::start(m), PointRef::end(n), axis}});
    out.push_back({S{PointRef::end(m), PointRef::start(n), axis}});
  } else {
    out.push_back({S{PointRef::start(m), PointRef::start(n), axis}});
    out.push_back({S{PointRef::end(m), PointRef::end(n), axis}});
  }
}

// Mirrors the centres first, then settles the rest of the shape by radius for a circle or by ends
// for an arc.
void pair_arcs(const sketch::ScopePieces& pieces, std::uint32_t b, std::uint32_t c, const LineRef& axis,
               std::vector<Constraint>& out) {
  using S = Constraint::Symmetric;
  out.push_back({S{PointRef::centre(b), PointRef::centre(c), axis}});
  const auto piece = sketch::piece_of(pieces, b);
  // The first arc alone decides the case. A full circle has no ends to pair, so equal radii
  // complete the symmetry.
  if (piece && piece->kind == sketch::Piece::Kind::Arc && pieces.arcs[piece->index].is_full_circle()) {
    out.push_back({Constraint::EqualRadius{b, c}});
  } else {
    // Mirroring reverses the way round an arc is swept, so the start of one answers to the end of
    // the other when both run the same way.
    out.push_back({S{PointRef::start(b), PointRef::end(c), axis}});
    out.push_back({S{PointRef::end(b), PointRef::start(c), axis}});
  }
}

// The counts must match a case exactly; one extra point, line or arc gives an empty result.
std::vector<Constraint> symmetric(const sketch::ScopePieces& pieces, const Gathered& g) {
  const std::size_t np = g.points.size(), nl = g.lines.size(), na = g.arcs.size();
  std::vector<Constraint> out;
  const LineRef x = LineRef::x_axis();
  // Without a line to serve as axis, the x axis is used. Two lines are therefore both mirrored,
  // while of three lines the last one selected is the axis.
  if (np == 2 && nl == 0 && na == 0) out.push_back({Constraint::Symmetric{g.points[0], g.points[1], x}});
  else if (np == 2 && nl == 1 && na == 0)
    out.push_back({Constraint::Symmetric{g.points[0], g.points[1], LineRef::line(g.lines[0])}});
  else if (np == 0 && nl == 2 && na == 0) pair_lines(pieces, g.lines[0], g.lines[1], x, out);
  else if (np == 0 && nl == 3 && na == 0) pair_lines(pieces, g.lines[0], g.lines[1], LineRef::line(g.lines[2]), out);
  else if (np == 0 && nl == 0 && na == 2) pair_arcs(pieces, g.arcs[0], g.arcs[1], x, out);
  else if (np == 0 && nl == 1 && na == 2) pair_arcs(pieces, g.arcs[0], g.arcs[1], LineRef::line(g.lines[0]), out);
  return out;
}

// Turns the whole selection into points first, then pins each of them at the place it has now.
std::vector<Constraint> fixes(const sketch::ScopePieces& pieces, const Gathered& g) {
  std::vector<PointRef> points = g.points;
  for (const std::uint32_t l : g.lines) {
    points.push_back(PointRef::start(l));
    points.push_back(PointRef::end(l));
  }
  for (const std::uint32_t a : g.arcs) {
    const auto piece = sketch::piece_of(pieces, a);
    // The kind is checked before the index is used, since the index counts within the arcs only if
    // the piece is an arc. A full circle is pinned by its centre alone.
    const bool ends = a != 0 && piece && piece->kind == sketch::Piece::Kind::Arc &&
                      !pieces.arcs[piece->index].is_full_circle();
    if (ends) {
      points.push_back(PointRef::start(a));
      points.push_back(PointRef::end(a));
    }
    points.push_back(PointRef::centre(a));
  }
  std::vector<Constraint> out;
  // A reference that has no position in the drawing gives no constraint.
  for (const PointRef& p : points)
    if (const auto at = sketch::point_pos(pieces, p)) out.push_back({Constraint::Fix{p, *at}});
  return out;
}

// The rules of one kind; empty when the selection fits none.
std::vector<Constraint> rules(ConstraintKind kind, const sketch::ScopePieces& pieces, const Gathered& g) {
  const std::size_t np = g.points.size(), nl = g.lines.size(), na = g.arcs.size();
  std::vector<Constraint> out;
  // Ties the first point to each of the others rather than every point to every other. Three
  // points give two constraints, (0, 1) and (0, 2), and the third relation follows from those.
  // With fewer than two points the loop does nothing.
  const auto pairs_points = [&](auto make) {
    for (std::size_t i = 1; i < np; ++i) out.push_back(make(g.points[0], g.points[i]));
  };
  switch (kind) {
    case ConstraintKind::Horizontal:
    case ConstraintKind::Vertical: {
      const bool level = kind == ConstraintKind::Horizontal;
      const auto make = [&](PointRef a, PointRef b) {
        return level ? Constraint{Constraint::Horizontal{a, b}} : Constraint{Constraint::Vertical{a, b}};
      };
      // Selected lines take precedence: each is levelled or made upright by its own two ends, and
      // any points selected with them are ignored.
      if (nl >= 1) {
        for (const std::uint32_t l : g.lines) out.push_back(make(PointRef::start(l), PointRef::end(l)));
      } else if (np >= 2) {
        pairs_points(make);
      }
      break;
    }
    case ConstraintKind::Parallel:
      // Each later line is compared with the first, so four lines give three constraints. Selected
      // points and arcs have no say here.
      if (nl >= 2)
        for (std::size_t i = 1; i < nl; ++i)
          out.push_back({Constraint::Parallel{LineRef::line(g.lines[0]), LineRef::line(g.lines[i])}});
      break;
    case ConstraintKind::Perpendicular:
      if (nl == 2) out.push_back({Constraint::Perpendicular{LineRef::line(g.lines[0]), LineRef::line(g.lines[1])}});
      break;
    case ConstraintKind::Equal:
      // Lines and arcs form separate groups. Two lines and one arc give one equal length and no
      // equal radius, because the arc loop starts at 1.
      if (nl >= 2 || na >= 2) {
        for (std::size_t i = 1; i < nl; ++i) out.push_back({Constraint::EqualLength{g.lines[0], g.lines[i]}});
        for (std::size_t i = 1; i < na; ++i) out.push_back({Constraint::EqualRadius{g.arcs[0], g.arcs[i]}});
      }
      break;
    case ConstraintKind::Coincident:
      // The same kind makes three different constraints: points together, points on one line, or
      // points on one arc's circle. Mixed selections of lines and arcs fit none of them.
      if (np >= 2 && nl == 0 && na == 0) {
        pairs_points([](PointRef a, PointRef b) { return Constraint{Constraint::Coincident{a, b}}; });
      } else if (np >= 1 && nl == 1 && na == 0) {
        for (const PointRef& p : g.points) out.push_back({Constraint::OnLine{p, LineRef::line(g.lines[0])}});
      } else if (np >= 1 && nl == 0 && na == 1) {
        for (const PointRef& p : g.points) out.push_back({Constraint::OnCircle{p, g.arcs[0]}});
      }
      break;
    case ConstraintKind::Midpoint:
      if (np == 1 && nl == 1 && na == 0) out.push_back({Constraint::Midpoint{g.points[0], g.lines[0]}});
      break;
    case ConstraintKind::Tangent:
      // One line can touch several arcs, each with its own constraint. Without a line, exactly two
      // arcs are needed.
      if (nl == 1 && na >= 1) {
        for (const std::uint32_t a : g.arcs) out.push_back({Constraint::Tangent{g.lines[0], a}});
      } else if (nl == 0 && na == 2) {
        out.push_back({Constraint::Tangent{g.arcs[0], g.arcs[1]}});
      }
      break;
    case ConstraintKind::Concentric:
      for (std::size_t i = 1; i < na; ++i) out.push_back({Constraint::Concentric{g.arcs[0], g.arcs[i]}});
      break;
    case ConstraintKind::Fix: out = fixes(pieces, g); break;
    case ConstraintKind::Symmetric: out = symmetric(pieces, g); break;
    case ConstraintKind::OnAxis:
      // A line lies on the axis when both its ends do, so it takes two constraints. Arcs in the
      // selection are ignored.
      if (np >= 1 || nl >= 1) {
        for (const PointRef& p : g.points) out.push_back({Constraint::OnLine{p, LineRef::x_axis()}});
        for (const std::uint32_t l : g.lines) {
          out.push_back({Constraint::OnLine{PointRef::start(l), LineRef::x_axis()}});
          out.push_back({Constraint::OnLine{PointRef::end(l), LineRef::x_axis()}});
        }
      }
      break;
  }
  return out;
}

// Changes only the bytes A to Z, so characters of several bytes in UTF-8 pass through unaltered.
std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

}  // namespace

sim::Result<std::vector<Constraint>> EditorState::constraints_for_selection(ConstraintKind kind) const {
  // A scope with no drawing gets empty pieces. Nothing can then be gathered, and the call ends in
  // the same hint as an unsuitable selection.
  const auto drawing = drawing_in(design, scope);
  const sketch::ScopePieces pieces = drawing ? sketch::ScopePieces{*drawing->lines, *drawing->arcs}
                                             : sketch::ScopePieces{};
  std::vector<Constraint> made = rules(kind, pieces, gather(*this, pieces));
  // An empty list is reported as an error that tells the user what to select for this kind, so
  // callers get at least one constraint on success.
  if (made.empty())
    return sim::Result<std::vector<Constraint>>(
        std::unexpect, fmt::format("{}: select {}", kind_name(kind), lower(kind_hint(kind))));
  return made;
}

sim::Result<std::string> EditorState::constrain(ConstraintKind kind) {
  auto made = constraints_for_selection(kind);
  if (!made) return sim::Result<std::string>(std::unexpect, std::move(made.error()));
  // The design goes in by value, so a refusal leaves the editor's own copy as it was. On success
  // install_items has already committed the change.
  const auto count = install_items(design, std::move(*made), {});
  if (!count) return sim::Result<std::string>(std::unexpect, count.error());
  // The count is of constraints that were kept, which can be lower than the number made, since
  // those implied by others are taken out again.
  if (*count == 1) return fmt::format("{} constraint added", kind_name(kind));
  return fmt::format("{} {} constraints added", *count, lower(kind_name(kind)));
}

}  // namespace client
