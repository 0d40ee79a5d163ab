// Rescaling: the plan applied as a scale, and the dimensions that follow it.
#include "client/selection/rescale.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "client/selection/clean.hpp"
#include "client/selection/geometry.hpp"
#include "client/sketch/expr.hpp"
#include "client/sketch/scope.hpp"
#include "client/sketch/settling.hpp"
#include "client/sketch/sketch.hpp"
#include "sim/design/design.hpp"
#include "sim/core/angles.hpp"
#include "sim/fittings/drivetrain.hpp"
#include "sim/fittings/loader.hpp"

namespace client {

using sim::Vec2;

namespace select {

// The offset holds the pivot still: a factor of 2 about x = 3 gives an offset of -3, so 3 stays at
// 3 and 5 goes to 7.
Affine scale_about(Vec2 f, Vec2 c) { return {{f.x, 0.0}, {0.0, f.y}, {c.x - c.x * f.x, c.y - c.y * f.y}}; }

}  // namespace select

// ---- The plan applied as a scale -------------------------------------------------------------

namespace {

bool resizes(SelPart::Kind k) {
  return k == SelPart::Kind::Tank || k == SelPart::Kind::Rack || k == SelPart::Kind::Wheel ||
         k == SelPart::Kind::MedBay || k == SelPart::Kind::ScrapBin;
}

// The map without its offset, for directions: the length of a mapped unit vector is the stretch
// along it.
Vec2 linear(const Affine& m, Vec2 v) { return m.x_axis * v.x + m.y_axis * v.y; }

}  // namespace

namespace rescale {

void scale_part(sim::Blueprint& copy, const sim::Blueprint& design, Scope scope, SelPart p, const Affine& m) {
  const PartKind kind = part_kind_of(p.kind);
  if (p.kind == SelPart::Kind::Track) {
    if (p.index < copy.tracks.size()) {
      copy.tracks[p.index].a = m.apply(copy.tracks[p.index].a);
      copy.tracks[p.index].b = m.apply(copy.tracks[p.index].b);
    }
    return;
  }
  if (p.kind == SelPart::Kind::Rail) {
    if (p.index < copy.rails.size())
      for (Vec2& q : copy.rails[p.index].points) q = m.apply(q);
    return;
  }
  // The shift is read from the untouched design and applied to the copy. An anchor at (2, 1)
  // doubled about the origin shifts by (2, 1); the part neither turns nor changes size here.
  if (const auto a = part_kind::anchor(kind, design, scope, p.index))
    part_kind::move_by(kind, copy, scope, p.index, Affine::translation(m.apply(*a) - *a));
  if (!resizes(p.kind)) return;
  // Read from the copy after the move, because writing the box back also writes its position; the
  // box from the old design would undo the shift.
  if (auto box = part_kind::size_box(kind, copy, p.index)) {
    // Stretch is taken along the box's own sides. With factors (2, 1) a box at angle 0 doubles its
    // length, while one turned a quarter doubles its width. A negative factor still gives a
    // positive size, since only lengths multiply.
    const auto [u, v] = SizeBox::axes(box->angle);
    box->length *= sim::geom::length(linear(m, u));
    box->width *= sim::geom::length(linear(m, v));
    part_kind::set_size_box(kind, copy, p.index, *box);
  }
}

}  // namespace rescale

sim::Blueprint Plan::apply_scaled(const sim::Blueprint& design, const Affine& t) const {
  const Affine t2 = select::mirror_of(t);
  sim::Blueprint copy = design;
  move_drawing(copy, t, true);
  for (const auto& [p, motion] : parts) {
    // The moved mount already brings this part along, so scaling it too would shift it twice; its
    // size stays as it was.
    if (rides_with_mount(design, p)) continue;
    rescale::scale_part(copy, design, scope, p, motion == Motion::Moved ? t : t2);
  }
  return copy;
}

std::vector<std::uint32_t> Plan::whole_pieces(std::span<const sim::StructLine> lines,
                                              std::span<const sim::StructArc> drawn) const {
  std::vector<std::uint32_t> ids;
  for (const sim::StructLine& l : lines)
    if (motion_at(l.a) && motion_at(l.b)) ids.push_back(l.id);
  // Arcs that stay or are stretched are left out, so a dimension on one of them keeps its value.
  for (std::size_t i = 0; i < drawn.size(); ++i)
    if (const Motion m = arc_motion(i, drawn[i]); m == Motion::Moved || m == Motion::Mirrored) ids.push_back(drawn[i].id);
  // rescale_dimensions searches this list by bisection and so relies on the order.
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  return ids;
}

// ---- Dimensions following a scale -------------------------------------------------------------

namespace rescale {

namespace {

std::string_view trimmed(std::string_view s) {
  const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  while (!s.empty() && space(s.front())) s.remove_prefix(1);
  while (!s.empty() && space(s.back())) s.remove_suffix(1);
  return s;
}

// The whole text must be consumed, so "12 + 3" and "12mm" fail. The finite test is needed because
// from_chars also accepts "inf" and "nan".
bool plain_number(std::string_view s) {
  if (s.empty()) return false;
  double v = 0.0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  return ec == std::errc{} && end == s.data() + s.size() && std::isfinite(v);
}

// A plain number, or a number followed by " mm".
bool follows(std::string_view value) {
  const std::string_view t = trimmed(value);
  if (plain_number(t)) return true;
  // "250 mm" passes through its "250". The size test makes sure something stands before the unit.
  if (t.size() > 3 && t.substr(t.size() - 3) == " mm") return plain_number(t.substr(0, t.size() - 3));
  return false;
}

// Whether the measure counts for a scale of these pieces.
bool scaled_whole(const sim::Measure& m, std::span<const std::uint32_t> pieces) {
  const std::vector<std::uint32_t> ids = m.pieces();
  // Without this a measure naming no piece would pass, since all_of over an empty list is true.
  if (ids.empty()) return false;
  // The origin and the axes do not scale along with the pieces, so a distance taken from one of
  // them is not counted, even if its other end scaled.
  bool counts = true;
  std::visit(
      [&](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, sim::Measure::Distance> || std::is_same_v<T, sim::Measure::HorizontalDistance> ||
                      std::is_same_v<T, sim::Measure::VerticalDistance>)
          counts = !v.a.is_origin() && !v.b.is_origin();
        else if constexpr (std::is_same_v<T, sim::Measure::PointLine>)
          counts = !v.point.is_origin() && !v.line.is_axis();
      },
      m.value);
  if (!counts) return false;
  return std::all_of(ids.begin(), ids.end(),
                     [&](std::uint32_t id) { return std::binary_search(pieces.begin(), pieces.end(), id); });
}

}  // namespace

// Call this once the geometry is scaled and before the sketch is solved again: the new values are
// measured from the drawing as it stands, and a solve with the old ones would pull it back.
std::pair<std::size_t, std::size_t> rescale_dimensions(sim::Blueprint& design, Scope scope,
                                                        std::span<const std::uint32_t> pieces) {
  const auto drawing = drawing_in(design, scope);
  if (!drawing) return {0, 0};
  sim::Sketch& sketch = scope.is_hull() ? design.sketch : design.turrets[*scope.turret].sketch;
  const sketch::ScopePieces at{*drawing->lines, *drawing->arcs};
  std::size_t followed = 0, kept = 0;
  for (sim::Dimension& d : sketch.dimensions) {
    if (!scaled_whole(d.measure, pieces)) continue;
    // Text such as a parameter or a formula is left as typed and only counted.
    if (!follows(d.value)) {
      ++kept;
      continue;
    }
    const auto now = sketch::measure(at, d.measure);
    // A dimension that cannot be measured keeps its text and enters neither count.
    if (!now) continue;
    // The unit follows the measure and the scope, not the old text: angles are written in degrees,
    // lengths in a turret in millimetres (0.25 becomes "250 mm"), and lengths in the hull as a
    // bare number of metres.
    if (std::holds_alternative<sim::Measure::Angle>(d.measure.value))
      d.value = expr::format_number(*now * sim::degrees_per_radian, 3);
    else if (!scope.is_hull())
      d.value = fmt::format("{} mm", expr::format_number(*now * 1000.0, 2));
    else
      d.value = expr::format_number(*now, 4);
    ++followed;
  }
  return {followed, kept};
}

}  // namespace rescale


}  // namespace client
