/*
 * Brings a design's lines, arcs and paint into agreement with its sketch, with helpers for piece
 * ids, renaming in formulas, constraint wording, line chains and offset corners. Dimension texts
 * are evaluated against the design's parameters, their values go to sketch::settle, and paint
 * marks then follow the pieces that moved. settle_in does one such pass; settle_gradually repeats
 * it in smaller steps when a single one fails. A pass pairs pieces by index, so the versions it
 * compares must hold equally many lines and arcs. A failed pass leaves the design as it was.
 */
#include "client/sketch/settling.hpp"

#include <algorithm>
#include <cmath>
#include <set>
#include <type_traits>
#include <variant>

#include <fmt/format.h>

#include "client/sketch/expr.hpp"
#include "client/sketch/sketch.hpp"
#include "client/sketch/solve.hpp"
#include "sim/core/format.hpp"
#include "sim/core/maths.hpp"
#include "sim/core/utf8.hpp"
#include "sim/design/design.hpp"
#include "sim/core/angles.hpp"

namespace client::sketching {

using sim::Vec2;

namespace {

constexpr double full_turn_angle = sim::two_pi;
// Formula texts give angles in degrees while evaluated dimensions and arcs hold radians; these two
// factors convert between them.
constexpr double radians_per_degree = sim::degree;
constexpr double degrees_per_radian = sim::degrees_per_radian;

// One scope's drawing and sketch within a design; none for a turret it lacks.
template <class Design>
struct ScopeOf {
  using Lines = std::conditional_t<std::is_const_v<Design>, const std::vector<sim::StructLine>, std::vector<sim::StructLine>>;
  using Arcs = std::conditional_t<std::is_const_v<Design>, const std::vector<sim::StructArc>, std::vector<sim::StructArc>>;
  using Paints = std::conditional_t<std::is_const_v<Design>, const std::vector<sim::PaintMark>, std::vector<sim::PaintMark>>;
  using SketchT = std::conditional_t<std::is_const_v<Design>, const sim::Sketch, sim::Sketch>;
  // Pointers into the design, which keeps ownership: they hold only while the design lives and its
  // turrets are not added to or removed.
  Lines* lines;
  Arcs* arcs;
  Paints* paints;
  SketchT* sketch;

  sketch::ScopePieces pieces() const { return {*lines, *arcs}; }
};

// A const design yields pointers to const parts, so reading and writing share this one lookup.
template <class Design>
std::optional<ScopeOf<Design>> scope_of(Design& d, Scope scope) {
  if (scope.is_hull()) return ScopeOf<Design>{&d.lines, &d.arcs, &d.paints, &d.sketch};
  if (*scope.turret >= d.turrets.size()) return std::nullopt;
  auto& t = d.turrets[*scope.turret];
  return ScopeOf<Design>{&t.lines, &t.arcs, &t.paints, &t.sketch};
}

// Gives each line and arc of one scope a unique, non-zero id. Lines and arcs share one numbering,
// and the first holder of an id keeps it. With ids 0, 5, 5 the largest is 5, so the first becomes
// 6, the second stays 5 and the third becomes 7.
void normalize_scope(std::vector<sim::StructLine>& lines, std::vector<sim::StructArc>& arcs, sim::Sketch& sketch) {
  // The largest id is found before anything is renumbered, so that new ids start above those
  // already in use and do not take one from a later piece.
  std::uint32_t largest = 0;
  for (const sim::StructLine& l : lines) largest = std::max(largest, l.id);
  for (const sim::StructArc& a : arcs) largest = std::max(largest, a.id);
  // Past the largest 32-bit id the numbering wraps; 0 is skipped so a
  // renumbered piece always holds an id.
  std::uint32_t next = largest + 1;
  std::set<std::uint32_t> seen;
  const auto renumber = [&](std::uint32_t& id) {
    if (id == 0 || seen.contains(id)) {
      while (next == 0 || seen.contains(next)) ++next;
      id = next++;
    }
    seen.insert(id);
  };
  for (sim::StructLine& l : lines) renumber(l.id);
  for (sim::StructArc& a : arcs) renumber(a.id);
  // Comes last, so that the sketch is pruned against the final ids.
  if (!sketch.empty()) sketch::prune({lines, arcs}, sketch);
}

double plain(Vec2 v) { return std::sqrt(v.x * v.x + v.y * v.y); }

// An angle brought into 0..2π.
double into_turn(double a) {
  // fmod keeps the sign of its first argument, so a negative angle needs one more turn: -π/2 stays
  // -π/2 and becomes 3π/2.
  double r = std::fmod(a, full_turn_angle);
  if (r < 0.0) r += full_turn_angle;
  return r;
}

}  // namespace

// ---- normalize --------------------------------------------------------------------------------

void normalize(sim::Blueprint& design) {
  // The hull and each turret are numbered separately, so the same id may occur in two scopes.
  normalize_scope(design.lines, design.arcs, design.sketch);
  for (sim::Turret& t : design.turrets) normalize_scope(t.lines, t.arcs, t.sketch);
}

// ---- rename_in --------------------------------------------------------------------------------

std::string rename_in(std::string_view text, std::string_view old_name, std::string_view new_name) {
  // The code point at i, or the byte itself when it starts no valid sequence.
  const auto at = [&](std::size_t i) -> std::pair<char32_t, std::size_t> {
    // An invalid byte counts as one byte long, so the scan still moves forward. The output is cut
    // from the text itself, so such a byte is copied unchanged and not replaced by U+FFFD.
    if (const auto c = sim::utf8::next_code_point(text, i)) return *c;
    return {0xFFFD, 1};
  };
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const auto [c, n] = at(i);
    // A whole name is read before it is compared, so renaming "a" leaves "ab" alone. A name right
    // after a number is a unit and stays: renaming "m" to "w" turns "2m + m" into "2m + w".
    if (expr::starts_name(c)) {
      std::size_t j = i + n;
      while (j < text.size()) {
        const auto [d, m] = at(j);
        if (!expr::continues_name(d)) break;
        j += m;
      }
      const std::string_view name = text.substr(i, j - i);
      // Back over white space to the character before the name.
      bool after_number = false;
      for (std::size_t k = i; k > 0;) {
        std::size_t start = k - 1;
        while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
        const auto [b, len] = at(start);
        if (start + len != k) {  // not a whole character: a stray byte
          after_number = false;
          break;
        }
        if (sim::utf8::is_white_space(b)) {
          k = start;
          continue;
        }
        after_number = digit(static_cast<char>(b)) || b == '.';
        break;
      }
      out.append(!after_number && name == old_name ? new_name : name);
      i = j;
      continue;
    }
    if (digit(text[i]) || text[i] == '.') {
      std::size_t j = i;
      while (j < text.size() && (digit(text[j]) || text[j] == '.')) ++j;
      // The exponent is taken as part of the number, so the "e" of "2e3" is not read as a name.
      // Without a sign or digit after it, the "e" is left for the name branch, which sees the
      // number before it and keeps it.
      if (j + 1 < text.size() && (text[j] == 'e' || text[j] == 'E') &&
          (text[j + 1] == '+' || text[j + 1] == '-' || digit(text[j + 1]))) {
        ++j;
        while (j < text.size() && (text[j] == '+' || text[j] == '-' || digit(text[j]))) ++j;
      }
      out.append(text.substr(i, j - i));
      i = j;
      continue;
    }
    out.append(text.substr(i, n));
    i += n;
  }
  return out;
}

// ---- Dimension values -------------------------------------------------------------------------

sim::Result<double> dimension_value(const sim::Measure& measure, std::string_view text,
                                    std::span<const sim::Parameter> parameters,
                                    std::span<const sim::Result<double>> values) {
  // A failure at either stage, reading the text or evaluating it, is passed on with its own
  // sentence; the range rules below apply to a finite value only.
  const auto parsed = expr::parse(text);
  if (!parsed) return std::unexpected(parsed.error());
  const auto v = expr::evaluate(*parsed, parameters, values);
  if (!v) return v;
  if (!std::isfinite(*v)) return std::unexpected(std::string("not a number"));
  return std::visit(
      [&](const auto& m) -> sim::Result<double> {
        using M = std::decay_t<decltype(m)>;
        if constexpr (std::is_same_v<M, sim::Measure::Angle>) {
          // Both ends of the range are allowed. The check is made in degrees and the result is in
          // radians, so "90" gives about 1.5708.
          if (!(*v >= 0.0 && *v <= 180.0)) return std::unexpected(std::string("an angle must be from 0\u00B0 to 180\u00B0"));
          return *v * radians_per_degree;
        } else if constexpr (std::is_same_v<M, sim::Measure::HorizontalDistance> ||
                             std::is_same_v<M, sim::Measure::VerticalDistance> ||
                             std::is_same_v<M, sim::Measure::PointLine>) {
          // Zero is allowed for these measures, since points may be level with each other or lie
          // on the line.
          if (*v < 0.0) return std::unexpected(std::string("cannot be negative"));
          return *v;
        } else {
          if (!(*v > 0.0)) return std::unexpected(std::string("must be more than zero"));
          return *v;
        }
      },
      measure.value);
}

// Gives one result per dimension, in the sketch's order, so an index into the dimensions is also
// an index into this list. A turret the design lacks gives an empty list.
std::vector<sim::Result<double>> dimension_values(const sim::Blueprint& design, Scope scope) {
  const auto s = scope_of(design, scope);
  if (!s) return {};
  // The parameters are evaluated once and shared by all dimensions of the scope.
  const auto values = expr::evaluate_parameters(design.parameters);
  std::vector<sim::Result<double>> out;
  out.reserve(s->sketch->dimensions.size());
  for (const sim::Dimension& d : s->sketch->dimensions)
    out.push_back(dimension_value(d.measure, d.value, design.parameters, values));
  return out;
}

// Drops the sentences but keeps the positions: a dimension without a value becomes an empty entry,
// so the later ones still line up with their dimensions.
std::vector<std::optional<double>> options(std::span<const sim::Result<double>> results) {
  std::vector<std::optional<double>> out;
  out.reserve(results.size());
  for (const auto& r : results) out.push_back(r ? std::optional<double>(*r) : std::nullopt);
  return out;
}

// ---- Carrying paint marks over ------------------------------------------------------------------

namespace {

// A point of the mark's face away from its edges: near the middle of one of
// the face's four longest edges, on the face's side.
Vec2 anchor_in(const sim::Arrangement& old, sim::FaceId face, Vec2 at) {
  // Collects the edges that have the face on either side, with their lengths. A point close to a
  // long edge keeps a small offset from its piece, so it tends to stay in the same face when that
  // piece moves.
  std::vector<std::pair<double, std::size_t>> edges;
  for (std::size_t i = 0; i < old.edges.size(); ++i) {
    const sim::Edge& e = old.edges[i];
    if (e.left == face || e.right == face) edges.push_back({plain(e.b - e.a), i});
  }
  // Longest first; the stable sort keeps edges of equal length in the arrangement's order, so the
  // choice is repeatable.
  std::stable_sort(edges.begin(), edges.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  for (std::size_t n = 0; n < edges.size() && n < 4; ++n) {
    const sim::Edge& e = old.edges[edges[n].second];
    const double length = edges[n].first;
    const Vec2 mid = (e.a + e.b) * 0.5;
    const Vec2 u = length < 1e-12 ? Vec2{} : (e.b - e.a) * (1.0 / length);
    const Vec2 normal{-u.y, u.x};
    // Small offsets come first and a fifth of the edge's length last, each tried on both sides
    // because the face may lie on either. An edge 2 long is probed at 0.0005, 0.00025, 0.001,
    // 0.002 and then 0.4 from its middle.
    for (const double k : {0.0005, 0.00025, 0.001, 0.002, 0.2 * length}) {
      for (const Vec2 p : {mid + normal * k, mid - normal * k})
        if (old.locate(p) == face) return p;
    }
  }
  // When no probe lands in the face, the mark's own position serves, which the caller has already
  // located there.
  return at;
}

}  // namespace

// Moves each mark with the piece nearest to its anchor and keeps it if it lands in a face of the
// settled drawing. Both drawings must hold the same pieces at the same indices, because an index
// found in the first is used in the second.
std::vector<sim::PaintMark> carried_marks(sketch::ScopePieces now, sketch::ScopePieces settled,
                                          std::span<const sim::PaintMark> marks) {
  const sim::Arrangement old = sketch::arrangement(now);
  const sim::Arrangement fresh = sketch::arrangement(settled);
  std::vector<sim::PaintMark> out;
  std::vector<sim::FaceId> faces;
  for (const sim::PaintMark& mark : marks) {
    const sim::FaceId f = old.locate(mark.at);
    // Face 0 stands for no face: a mark outside every face is dropped, here and again after the
    // move.
    if (f == 0) continue;
    const Vec2 v = anchor_in(old, f, mark.at);

    // The nearest piece now: lines first, the earliest of equal distances.
    std::optional<sketch::Piece> nearest;
    double best = 0.0;
    for (std::size_t i = 0; i < now.lines.size(); ++i) {
      const double d = sim::geom::point_segment_distance(v, now.lines[i].a, now.lines[i].b);
      if (!nearest || d < best) {
        nearest = sketch::Piece{sketch::Piece::Kind::Line, i};
        best = d;
      }
    }
    for (std::size_t i = 0; i < now.arcs.size(); ++i) {
      const double d = now.arcs[i].distance_to(v);
      if (!nearest || d < best) {
        nearest = sketch::Piece{sketch::Piece::Kind::Arc, i};
        best = d;
      }
    }
    // A scope without lines and arcs has nothing for the mark to follow.
    if (!nearest) continue;

    Vec2 p;
    if (nearest->kind == sketch::Piece::Kind::Line) {
      const sim::StructLine& l = now.lines[nearest->index];
      const sim::StructLine& m = settled.lines[nearest->index];
      const Vec2 d = v - l.a, e = l.b - l.a;
      // The floor keeps a line of no length from dividing by zero.
      const double l2 = std::max(e.x * e.x + e.y * e.y, 1e-30);
      // The position along the line is kept as a fraction and the distance from it as a signed
      // length. For a line from (0,0) to (2,0) and the point (1,0.5), t is 0.5 and h is 0.5; if
      // the line settles to (0,0)-(4,0), the point moves to (2,0.5).
      const double t = (d.x * e.x + d.y * e.y) / l2;
      const double h = (e.x * d.y - e.y * d.x) / std::sqrt(l2);
      const Vec2 along = m.b - m.a;
      const double len = plain(along);
      const Vec2 u = len < 1e-12 ? Vec2{} : along * (1.0 / len);
      p = m.a + along * t + Vec2{-u.y, u.x} * h;
    } else {
      const sim::StructArc& a = now.arcs[nearest->index];
      const sim::StructArc& b = settled.arcs[nearest->index];
      const Vec2 r = v - a.center;
      const double theta = sim::maths::atan2(r.y, r.x);
      // Arcs work the same way: a fraction of the sweep and a signed distance from the circle. A
      // point halfway along a quarter turn of radius 1, and 0.1 outside it, ends halfway along the
      // settled sweep, 0.1 outside the settled radius.
      const double rho = plain(r) - a.radius;
      const double phi = into_turn(theta - a.start);
      const double f = phi / std::max(std::min(a.sweep, full_turn_angle), 1e-12);
      const double moved = b.start + f * std::min(b.sweep, full_turn_angle);
      p = b.center + Vec2::from_angle(moved) * (b.radius + rho);
    }
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
    const sim::FaceId g = fresh.locate(p);
    if (g == 0) continue;
    // A face keeps one mark. When two old faces have merged, the later mark replaces the earlier
    // one. Both lists are erased and extended together, because entry k of one belongs to entry k
    // of the other.
    for (std::size_t k = 0; k < faces.size(); ++k) {
      if (faces[k] != g) continue;
      faces.erase(faces.begin() + static_cast<std::ptrdiff_t>(k));
      out.erase(out.begin() + static_cast<std::ptrdiff_t>(k));
      break;
    }
    out.push_back({p, mark.material});
    faces.push_back(g);
  }
  return out;
}

namespace {

bool same_lines(std::span<const sim::StructLine> a, std::span<const sim::StructLine> b) {
  // Passing both ends of each range makes lists of different length unequal instead of reading
  // past the shorter one. Elements are compared with ==, without a tolerance.
  return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

bool same_arcs(std::span<const sim::StructArc> a, std::span<const sim::StructArc> b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

}  // namespace

// ---- settle_in ----------------------------------------------------------------------------------

Settle settle_in(sim::Blueprint& blueprint, Scope scope, const sim::Blueprint& before, const sim::Blueprint* wanted) {
  // Evaluated from the blueprint being settled, so newly edited dimension texts and parameters
  // take effect.
  const std::vector<std::optional<double>> values = options(dimension_values(blueprint, scope));
  const auto now = scope_of(blueprint, scope);
  // Success with nothing done: without a sketch there is nothing that holds the pieces.
  if (!now || now->sketch->empty()) return {};
  const auto was = scope_of(before, scope);
  // When pieces were added or removed, an index no longer means the same piece in both designs, so
  // the drawing is left alone and this too counts as success.
  if (!was || was->lines->size() != now->lines->size() || was->arcs->size() != now->arcs->size()) return {};

  sketch::ScopePieces start = now->pieces();
  // The wanted design replaces only the solver's starting pieces, and only when its counts match;
  // otherwise the current drawing is the start.
  if (wanted) {
    const auto w = scope_of(*wanted, scope);
    if (w && w->lines->size() == now->lines->size() && w->arcs->size() == now->arcs->size()) start = w->pieces();
  }
  auto settled = sketch::settle(was->pieces(), start, now->pieces(), *now->sketch, values);
  // Nothing has been written to the blueprint up to here, which is what lets settle_gradually go
  // on from it after a failure.
  if (!settled) return std::unexpected(std::move(settled.error()));
  if (!settled->changed) return {};

  std::vector<sim::PaintMark> marks;
  // If the drawing settled back exactly to what it was, its former marks are taken as they were,
  // so no mark is shifted or merged by being carried.
  if (same_lines(settled->lines, *was->lines) && same_arcs(settled->arcs, *was->arcs)) {
    marks = *was->paints;
  } else {
    // Must run before the assignments below: it needs the drawing and the paint from before
    // settling, and these would be overwritten.
    marks = carried_marks(now->pieces(), {settled->lines, settled->arcs}, *now->paints);
  }
  *now->lines = std::move(settled->lines);
  *now->arcs = std::move(settled->arcs);
  *now->paints = std::move(marks);
  return {};
}

// ---- settle_gradually ---------------------------------------------------------------------------

Settle settle_gradually(sim::Blueprint& blueprint, Scope scope, std::size_t index, double previous) {
  // The blueprint arrives with the new dimension text already in it. The previous value is in
  // evaluated units, so radians for an angle, because it is subtracted from an evaluated result.
  const sim::Blueprint before = blueprint;
  Settle direct = settle_in(blueprint, scope, before);
  if (direct) return direct;
  const auto results = dimension_values(blueprint, scope);
  // If the dimension itself has no value there is no target to walk to, and the first failure is
  // returned.
  if (index >= results.size() || !results[index]) return direct;
  const auto s = scope_of(std::as_const(blueprint), scope);
  const sim::Dimension& dim = s->sketch->dimensions[index];
  const std::string text = dim.value;
  const bool angle = std::holds_alternative<sim::Measure::Angle>(dim.measure.value);
  const double delta = *results[index] - previous;

  // Goes from the previous value to the new one in equal steps, settling after each. From 1 to 3
  // in four steps the dimension takes 1.5, 2, 2.5 and 3. Each walk starts from a fresh copy, so a
  // failed one leaves nothing behind.
  const auto walk = [&](int steps, double fraction) -> std::optional<sim::Blueprint> {
    sim::Blueprint work = before;
    for (int k = 1; k <= steps; ++k) {
      // Counted from the previous value at each step, so rounding does not add up. The fractions
      // are powers of two, so the last step covers the whole difference.
      const double value = previous + k * delta * fraction;
      scope_of(work, scope)->sketch->dimensions[index].value =
          sim::shortest(angle ? value * degrees_per_radian : value);
      // Each step settles from the result of the one before, so the solver has only a small change
      // to follow.
      const sim::Blueprint start = work;
      if (!settle_in(work, scope, start)) return std::nullopt;
    }
    return work;
  };
  std::optional<sim::Blueprint> work = walk(4, 0.25);
  // The sixteen finer steps are tried only when four have failed, as each step costs a full
  // settling.
  if (!work) work = walk(16, 0.0625);
  if (!work) return direct;
  // The walk wrote plain numbers into the dimension; the typed text goes back in, so a formula
  // stays a formula.
  scope_of(*work, scope)->sketch->dimensions[index].value = text;
  blueprint = std::move(*work);
  return {};
}

// ---- constraint_label, constraint_points ------------------------------------------------------------

std::string constraint_label(const sim::Constraint& constraint) {
  using C = sim::Constraint;
  const auto is_x = [](const sim::LineRef& l) { return std::holds_alternative<sim::LineRef::XAxis>(l.value); };
  // The last branch reads the constraint's axis, so a new kind of constraint needs a branch of its
  // own unless it has that member too.
  return std::visit(
      [&](const auto& c) -> std::string {
        using T = std::decay_t<decltype(c)>;
        if constexpr (std::is_same_v<T, C::Horizontal>) return "Horizontal";
        else if constexpr (std::is_same_v<T, C::Vertical>) return "Vertical";
        else if constexpr (std::is_same_v<T, C::Parallel>) return is_x(c.b) ? "Parallel to the axis" : "Parallel";
        else if constexpr (std::is_same_v<T, C::Perpendicular>) return "Perpendicular";
        else if constexpr (std::is_same_v<T, C::EqualLength>) return "Equal length";
        else if constexpr (std::is_same_v<T, C::EqualRadius>) return "Equal radius";
        else if constexpr (std::is_same_v<T, C::Coincident>) return "Coincident";
        else if constexpr (std::is_same_v<T, C::OnLine>) return is_x(c.line) ? "On the axis" : "On line";
        else if constexpr (std::is_same_v<T, C::OnCircle>) return "On circle";
        else if constexpr (std::is_same_v<T, C::Midpoint>) return "Midpoint";
        else if constexpr (std::is_same_v<T, C::Tangent>) return "Tangent";
        else if constexpr (std::is_same_v<T, C::Concentric>) return "Concentric";
        else if constexpr (std::is_same_v<T, C::Fix>) return "Fixed";
        else return is_x(c.axis) ? "Symmetric about the axis" : "Symmetric about a line";
      },
      constraint.value);
}


// Items whose index is out of range are skipped and repeated names are kept once, in order of
// first appearance. Numbers count from one: a Horizontal constraint at index 1 reads "constraint 2
// (horizontal)".
std::vector<std::string> item_names(const sim::Sketch& sketch, std::span<const sketch::Source> items) {
  std::vector<std::string> names;
  for (const sketch::Source& s : items) {
    std::string name;
    if (s.kind == sketch::Source::Kind::Dimension && s.index < sketch.dimensions.size()) {
      name = fmt::format("dimension {}", s.index + 1);
    } else if (s.kind == sketch::Source::Kind::Constraint && s.index < sketch.constraints.size()) {
      std::string label = constraint_label(sketch.constraints[s.index]);
      for (char& c : label)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      name = fmt::format("constraint {} ({})", s.index + 1, label);
    }
    if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end()) names.push_back(std::move(name));
  }
  return names;
}

// Lists only direct point references: a line, circle or axis in the constraint is left out, and
// kinds that relate whole pieces give an empty list.
std::vector<sim::PointRef> constraint_points(const sim::Constraint& constraint) {
  return std::visit(
      [](const auto& c) -> std::vector<sim::PointRef> {
        using C = std::decay_t<decltype(c)>;
        if constexpr (std::is_same_v<C, sim::Constraint::Horizontal> || std::is_same_v<C, sim::Constraint::Vertical> ||
                      std::is_same_v<C, sim::Constraint::Coincident> || std::is_same_v<C, sim::Constraint::Symmetric>) {
          return {c.a, c.b};
        } else if constexpr (std::is_same_v<C, sim::Constraint::OnLine> || std::is_same_v<C, sim::Constraint::OnCircle> ||
                             std::is_same_v<C, sim::Constraint::Midpoint> || std::is_same_v<C, sim::Constraint::Fix>) {
          return {c.point};
        } else {
          return {};
        }
      },
      constraint.value);
}

// ---- Chains and offset corners --------------------------------------------------------------------

std::vector<std::vector<ChainStep>> chains(std::span<const ChainLine> lines) {
  // Ends within 1e-4 of each other count as joined, so small rounding gaps do not break a chain.
  const auto meet = [](Vec2 p, Vec2 q) { return plain(p - q) <= 1e-4; };
  std::vector<bool> taken(lines.size(), false);
  std::vector<std::vector<ChainStep>> out;
  const auto walk = [&](std::size_t first, bool reversed) {
    std::vector<ChainStep> chain;
    std::size_t line = first;
    while (true) {
      const ChainLine& l = lines[line];
      // A reversed line has its ends swapped in the step, so each step runs from a to b in the
      // chain's direction.
      chain.push_back({line, reversed, reversed ? l.b : l.a, reversed ? l.a : l.b});
      // Marking the line as taken is what ends the walk round a closed loop: back at the start, no
      // free line is left to join.
      taken[line] = true;
      const Vec2 end = chain.back().b;
      std::optional<std::pair<std::size_t, bool>> next;
      // The first free line whose start joins, taken forwards; only when
      // there is none, the first whose end joins, taken backwards.
      for (std::size_t i = 0; i < lines.size() && !next; ++i)
        if (!taken[i] && meet(lines[i].a, end)) next = {i, false};
      for (std::size_t i = 0; i < lines.size() && !next; ++i)
        if (!taken[i] && meet(lines[i].b, end)) next = {i, true};
      if (!next) break;
      line = next->first;
      reversed = next->second;
    }
    out.push_back(std::move(chain));
  };
  const auto joined = [&](std::size_t self, Vec2 p) {
    for (std::size_t i = 0; i < lines.size(); ++i)
      if (i != self && (meet(lines[i].a, p) || meet(lines[i].b, p))) return true;
    return false;
  };
  // Open chains are walked first, from a free end. With a middle line listed before its two
  // neighbours, starting at the middle would leave one neighbour as a separate chain; starting at
  // a free end gives all three in one.
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (taken[i]) continue;
    if (!joined(i, lines[i].a)) walk(i, false);
    else if (!joined(i, lines[i].b)) walk(i, true);
  }
  // What is left has no free end, as in a closed loop, so any line can start it; the lowest index
  // does.
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (!taken[i]) walk(i, false);
  return out;
}

// Returns one point more than there are segments. An open chain keeps its two shifted ends; a
// closed one has its first corner repeated at the end. There must be an offset for each segment.
std::vector<Vec2> offset_corners(std::span<const std::pair<Vec2, Vec2>> segments, std::span<const Vec2> offsets,
                                 bool closed) {
  const std::size_t n = segments.size();
  std::vector<Vec2> out;
  if (n == 0) return out;
  out.reserve(n + 1);
  for (std::size_t i = 0; i <= n; ++i) {
    if (!closed && i == 0) {
      out.push_back(segments[0].first + offsets[0]);
      continue;
    }
    if (!closed && i == n) {
      out.push_back(segments[n - 1].second + offsets[n - 1]);
      continue;
    }
    // The index wraps, so in a closed chain the first corner joins the last segment to the first.
    const std::size_t h = i % n, p = h == 0 ? n - 1 : h - 1;
    const Vec2 t = segments[h].second - segments[h].first, e = segments[p].second - segments[p].first;
    const Vec2 w = segments[h].first + offsets[h];
    const double c = e.x * t.y - e.y * t.x;
    // The cross product is compared relative to both lengths, so the test depends on the angle and
    // not on size. Nearly parallel lines have no usable crossing, so the shifted start of the
    // current segment stands in.
    if (std::fabs(c) < 1e-9 * plain(e) * plain(t)) {
      out.push_back(w);
      continue;
    }
    const Vec2 f = segments[p].first + offsets[p];
    const Vec2 wf = w - f;
    // Where the two shifted lines cross. For (0,0)-(2,0) shifted by (0,1) and (2,0)-(2,2) shifted
    // by (-1,0), c is 4 and the factor 0.5, which gives the corner (1,1).
    out.push_back(f + e * ((wf.x * t.y - wf.y * t.x) / c));
  }
  return out;
}

}  // namespace client::sketching
