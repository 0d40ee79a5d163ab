// Offsetting the selected lines: each chain of them copied at a typed
// distance with mitred corners, tied to its source by a parallel constraint
// and a point-to-line dimension, the paint carried onto the new faces, one
// sketch edit; the new lines become the selection.
#include <charconv>
#include <cmath>

#include <fmt/format.h>

#include "client/editor/editor_state.hpp"
#include "client/selection/geometry.hpp"
#include "client/sketch/expr.hpp"
#include "client/sketch/scope.hpp"
#include "client/sketch/settling.hpp"
#include "client/sketch/sketch.hpp"
#include "sim/design/design.hpp"

namespace client {

using sim::Vec2;

namespace {

// Strips blanks from both ends. Text of nothing but blanks becomes empty, and the result still
// points into the caller's text.
std::string_view trim_text(std::string_view s) {
  const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  while (!s.empty() && space(s.front())) s.remove_prefix(1);
  while (!s.empty() && space(s.back())) s.remove_suffix(1);
  return s;
}

bool reads_as_number(std::string_view s) {
  double v = 0.0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // The number must use up the whole text: "5" passes, while "5 mm", "w/2" and empty text do not.
  return !s.empty() && ec == std::errc{} && end == s.data() + s.size();
}

double length_of(Vec2 v) { return std::sqrt(v.x * v.x + v.y * v.y); }

// Half the shoelace sum over the points (the closing edge included).
double shoelace(const std::vector<Vec2>& p) {
  // The sign tells the direction: (0,0), (1,0), (1,1), (0,1) gives 1, and the same square walked
  // the other way gives -1.
  double twice = 0.0;
  for (std::size_t i = 0; i < p.size(); ++i) {
    const Vec2 a = p[i], b = p[(i + 1) % p.size()];
    twice += a.x * b.y - b.x * a.y;
  }
  return twice / 2.0;
}

}  // namespace

sim::Result<std::string> EditorState::offset_selection(std::string_view typed) {
  const auto fail = [](std::string s) { return sim::Result<std::string>(std::unexpect, std::move(s)); };
  // 1. The distance, its side, and the text the dimensions keep.
  std::string_view t = trim_text(typed);
  double sign = 1.0;
  if (!t.empty() && t.front() == '-') {
    // The minus only picks the side. It is taken off the text, so "-5" keeps "5" for the
    // dimensions and the distance itself stays positive.
    sign = -1.0;
    t = trim_text(t.substr(1));
  }
  std::string text(t);
  // In a turret a bare number is taken as millimetres, so "5" becomes "5 mm". Anything else, such
  // as an expression, keeps its own wording.
  if (!scope.is_hull() && reads_as_number(text)) text = fmt::format("{} mm", text);
  const auto values = expr::evaluate_parameters(design.parameters);
  sim::Measure measure;
  measure.value = sim::Measure::PointLine{};
  const auto read = sketching::dimension_value(measure, text, design.parameters, values);
  if (!read) return fail(read.error());
  const double d = *read;
  // Written as a negated test so that NaN is refused along with zero and negative values.
  if (!(d > 0.0)) return fail("The distance must be more than zero");
  // 2. The lines to copy.
  if (!selection_live() || selection.lines.empty()) return fail("Offset: select the lines to copy");
  // All changes go into a copy, so each failure below leaves the live design untouched.
  sim::Blueprint work = design;
  const auto owner = drawing_in(work, scope);
  if (!owner) return fail("Nothing to offset here");
  const sim::Hull& old_shape = scope_hull();
  std::vector<sim::StructLine>& lines = *owner->lines;
  // 3. Fresh ids above every piece's.
  std::uint32_t next_id = 0;
  for (const sim::StructLine& l : lines) next_id = std::max(next_id, l.id);
  for (const sim::StructArc& a : *owner->arcs) next_id = std::max(next_id, a.id);
  ++next_id;
  // 4. The chains.
  std::vector<sketching::ChainLine> chosen;
  // These are copies, and a chain step's line counts into this list, not into the drawing's lines.
  for (const std::size_t i : selection.lines)
    if (i < lines.size()) chosen.push_back({lines[i].a, lines[i].b, lines[i].id});
  const auto chains = sketching::chains(chosen);
  // 5. Each chain's copy.
  std::vector<sim::StructLine> added;
  std::vector<sim::Constraint> constraints;
  std::vector<sim::Dimension> dimensions;
  for (const auto& chain : chains) {
    const std::size_t n = chain.size();
    std::vector<Vec2> points;
    for (const sketching::ChainStep& s : chain) points.push_back(s.a);
    points.push_back(chain.back().b);
    // A loop needs three lines or more and an end that meets its start.
    const bool closed = n >= 3 && select::same(points.front(), points.back());
    double s = sign;
    if (closed) {
      std::vector<Vec2> loop(points.begin(), points.end() - 1);
      // A clockwise loop swaps the side, so a positive distance goes inwards whichever way the
      // loop runs and a negative one goes outwards. A square of side 4 offset by 1 gives one of
      // side 2.
      if (shoelace(loop) < 0.0) s = -sign;
    }
    std::vector<std::pair<Vec2, Vec2>> segments;
    std::vector<Vec2> offsets;
    for (const sketching::ChainStep& step : chain) {
      segments.emplace_back(step.a, step.b);
      const Vec2 e = step.b - step.a;
      const double len = length_of(e);
      // The normal points left of the step when s is positive: (3, 0) gives (0, 1). A step with no
      // length gets a zero offset instead of a division by zero.
      const Vec2 normal = len < 1e-12 ? Vec2{} : Vec2{-e.y, e.x} * (s / len);
      offsets.push_back(normal * d);
    }
    const std::vector<Vec2> v = sketching::offset_corners(segments, offsets, closed);
    for (std::size_t i = 0; i < n; ++i) {
      const Vec2 along = v[i + 1] - v[i], source = segments[i].second - segments[i].first;
      // A copy that shrinks to nothing or turns round means the distance ate the line. In a square
      // of side 4, an inward offset of 3 turns a side into (-2, 0) against (4, 0), and the product
      // is -8.
      if (length_of(along) < 0.001 || along.x * source.x + along.y * source.y <= 0.0)
        return fail(fmt::format("Offset: {} is too far for these lines", dimension_text(d)));
      const std::uint32_t source_id = chosen[chain[i].line].id;
      added.push_back({v[i], v[i + 1], next_id});
      constraints.push_back({sim::Constraint::Parallel{sim::LineRef::line(source_id), sim::LineRef::line(next_id)}});
      sim::Dimension dim;
      dim.measure.value = sim::Measure::PointLine{sim::PointRef::start(next_id), sim::LineRef::line(source_id)};
      // The dimension keeps the typed text, not the number read from it, so a parameter named
      // there stays in the dimension.
      dim.value = text;
      // Taken from the line as drawn, because the chain may walk it the other way.
      const Vec2 drawn = chosen[chain[i].line].b - chosen[chain[i].line].a;
      const double len = length_of(drawn);
      // The label shifts along the source by 0.3 of its length, at most 0.4: a line of length 1
      // gives 0.3, one of length 2 gives 0.4.
      dim.label = len < 1e-12 ? Vec2{} : drawn * (std::min(0.3 * len, 0.4) / len);
      dimensions.push_back(std::move(dim));
      ++next_id;
    }
  }
  std::vector<std::size_t> fresh;
  for (sim::StructLine& l : added) {
    // The index is the size before the push, which is where the new line lands.
    fresh.push_back(lines.size());
    lines.push_back(l);
  }
  // 6. The paint of the new faces, from the faces as they stood.
  const sim::Arrangement now = sketch::arrangement({*owner->lines, *owner->arcs});
  std::vector<sim::PaintMark> marks;
  // Face 0 is skipped here, as in the plan's loops over faces.
  for (std::size_t f = 1; f < now.faces.size(); ++f) {
    const auto centre = select::largest_quad_centre(now.fill_quads(static_cast<sim::FaceId>(f)));
    if (!centre) continue;
    // The new face takes the material of the old face under its centre. An index past the list
    // counts as material 0, which gets no mark.
    const auto old = old_shape.arrangement.locate(*centre);
    const sim::MaterialId m = old < old_shape.face_material.size() ? old_shape.face_material[old] : sim::MaterialId{0};
    if (m != sim::MaterialId{0}) marks.push_back({*centre, m});
  }
  *owner->paints = std::move(marks);
  // 7. One sketch edit.
  const std::size_t count = added.size();
  if (auto installed = install_items(std::move(work), std::move(constraints), std::move(dimensions)); !installed)
    return fail(installed.error());
  // 8. The new lines are the selection.
  clear_selection();
  // The selection changes only after the install has succeeded, since the fresh indices mean
  // nothing in the design before it.
  Selection sel;
  sel.scope = scope;
  sel.lines = std::move(fresh);
  selection = std::move(sel);
  return fmt::format("{} line{} offset by {}", count, count == 1 ? "" : "s", dimension_text(d));
}

}  // namespace client
