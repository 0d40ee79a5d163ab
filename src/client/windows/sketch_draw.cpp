/*
 * Paints the sketch of the editor's current scope over the canvas in two steps. layout_sketch
 * first sets out the value boxes and constraint markers in screen points and finds those under the
 * pointer; draw_overlay then paints from that layout, highlights included. Labels and markers
 * point back into the sketch by index, so both steps need the same sketch and view. Geometry stays
 * in the scope's frame until on_screen takes it through the hull's frame to the screen. Pieces
 * named by id are looked up in the scope's pieces, and an id that is zero or not found is skipped.
 */
#include "client/windows/sketch_draw.hpp"

#include <algorithm>
#include <cmath>
#include <tuple>

#include <fmt/format.h>
#include <numbers>

#include "client/editor/editor_state.hpp"
#include "client/sketch/editing.hpp"
#include "client/sketch/scope.hpp"
#include "client/sketch/sketch_info.hpp"
#include "client/sketch/expr.hpp"
#include "client/sketch/settling.hpp"
#include "client/sketch/sketch.hpp"
#include "client/workplace/sketch_ui.hpp"
#include "sim/core/angles.hpp"

namespace client::windows::sketch_draw {

using painter::Point;
using painter::Rgba;
using sim::Vec2;

namespace {

// Writes over whatever colour a piece already has, so the last call wins. `out` must have been
// sized from the same `pieces`, because the index found there is used in it unchecked.
void paint_ids(std::span<const std::uint32_t> ids, const sketch::ScopePieces& pieces, PieceColours& out, Rgba c) {
  for (const std::uint32_t id : ids) {
    if (id == 0) continue;
    const auto piece = sketch::piece_of(pieces, id);
    if (!piece) continue;
    (piece->kind == sketch::Piece::Kind::Line ? out.lines : out.arcs)[piece->index] = c;
  }
}

}  // namespace

std::optional<PieceColours> piece_colors(const EditorState& editor) {
  const sim::Sketch& s = editor.scope_sketch();
  if (s.empty()) return std::nullopt;
  const auto info = editor.sketch_info();
  const sketch::ScopePieces pieces = scope_pieces(editor);
  PieceColours out;
  out.lines.resize(pieces.lines.size());
  out.arcs.resize(pieces.arcs.size());
  const sketch::Analysis& a = info->analysis;
  // Both this loop and the next stop at the shorter list, so a piece the analysis has no entry for
  // keeps no colour of its own.
  for (std::size_t i = 0; i < out.lines.size() && i < a.line_fixed.size(); ++i)
    if (a.line_fixed[i]) out.lines[i] = defined_colour;
  for (std::size_t i = 0; i < out.arcs.size() && i < a.arc_fixed.size(); ++i)
    if (a.arc_fixed[i]) out.arcs[i] = defined_colour;
  // Conflicts are painted after the fixed pieces on purpose: a piece that is both fixed and named
  // by a conflicting constraint or dimension ends up red, not green.
  for (std::size_t i = 0; i < s.constraints.size() && i < a.constraint_messages.size(); ++i)
    if (a.constraint_messages[i]) paint_ids(s.constraints[i].pieces(), pieces, out, conflict_colour);
  for (std::size_t i = 0; i < s.dimensions.size() && i < a.dimension_messages.size(); ++i)
    if (a.dimension_messages[i]) paint_ids(s.dimensions[i].measure.pieces(), pieces, out, conflict_colour);
  return out;
}

// The scope's frame is first turned into the hull's, which is what the view maps, so a sketch in a
// turret follows the turret's placement.
Point on_screen(const workplace::View& view, const EditorState& editor, Vec2 p) {
  const Vec2 s = workplace::to_screen(view, editor.scope_to_hull(p));
  return {static_cast<float>(s.x), static_cast<float>(s.y)};
}

void light_up(painter::Painter& p, const workplace::View& view, const EditorState& editor,
              std::span<const std::uint32_t> pieces, std::span<const sim::PointRef> points, Rgba colour) {
  const sketch::ScopePieces scope = scope_pieces(editor);
  const painter::Stroke wide{3.0f, colour};
  for (const std::uint32_t id : pieces) {
    if (id == 0) continue;
    const auto piece = sketch::piece_of(scope, id);
    if (!piece) continue;
    if (piece->kind == sketch::Piece::Kind::Line) {
      const sim::StructLine& l = scope.lines[piece->index];
      p.line(on_screen(view, editor, l.a), on_screen(view, editor, l.b), wide);
      continue;
    }
    const sim::StructArc& a = scope.arcs[piece->index];
    // An arc goes out as a polyline through its own points, each mapped separately. It is closed
    // only for a full circle; closing a partial arc would draw its chord as well.
    std::vector<Point> path;
    for (const Vec2& q : a.points()) path.push_back(on_screen(view, editor, q));
    p.polyline(path, a.is_full_circle(), wide);
  }
  for (const sim::PointRef& ref : points)
    if (const auto at = sketch::point_pos(scope, ref)) p.circle(on_screen(view, editor, *at), 6.0f, {2.0f, colour});
}

// The text is measured and the label point read before either is moved into the result. A text 40
// by 13 centred on (100, 50) gets a box 48 by 17, from (76, 41.5) to (124, 58.5).
Label layout_label(painter::Painter& p, const workplace::View& view, const EditorState& editor, std::string text,
                   sketch::view::DimShape shape, std::size_t index) {
  const Point size = p.text_size(13.0f, text);
  const Point c = on_screen(view, editor, shape.label_at);
  const float w = size.x + 8.0f, h = size.y + 4.0f;
  return {std::move(text), std::move(shape), index, c.x - w / 2, c.y - h / 2, c.x + w / 2, c.y + h / 2};
}

// The lines, arrows and leader use the shape, but the value is drawn at the box's centre, so a box
// that was set apart takes its text along. The dark backing goes on after the lines and before the
// text to keep the value readable.
void draw_dimension(painter::Painter& p, const workplace::View& view, const EditorState& editor, const Label& label,
                    Rgba colour) {
  const painter::Stroke thin{1.0f, colour};
  for (const auto& [a, b] : label.shape.segments) p.line(on_screen(view, editor, a), on_screen(view, editor, b), thin);
  for (const auto& line : label.shape.polylines) {
    std::vector<Point> path;
    for (const Vec2& q : line) path.push_back(on_screen(view, editor, q));
    p.polyline(path, false, thin);
  }
  // The length in the scope that covers one screen point, with the zoom held above zero for the
  // division.
  const double one_point = 1.0 / std::max(view.ppm, 1e-9);
  for (const sketch::view::Arrow& arrow : label.shape.arrows) {
    const Point tip = on_screen(view, editor, arrow.tip);
    // The arrow's direction is found on the screen by mapping a second point one screen point
    // ahead of the tip. That takes in the turning of a turret and the view's own axes, which the
    // scope's direction alone would miss.
    const Point ahead = on_screen(view, editor, arrow.tip + arrow.direction * one_point);
    const double dx = ahead.x - tip.x, dy = ahead.y - tip.y, n = std::hypot(dx, dy);
    // An arrow without a direction maps both points to the same place; dividing by that length
    // would give no usable head.
    if (n < 1e-6) continue;
    const double ux = dx / n, uy = dy / n;
    // Steps back from the tip along the arrow and sideways across it. For a tip at (100, 50)
    // pointing right, at(8, 3.2) is (92, 53.2) and at(8, -3.2) is (92, 46.8), a head 8 points long
    // and 6.4 wide.
    const auto at = [&](double back, double side) {
      return Point{static_cast<float>(tip.x - ux * back - uy * side), static_cast<float>(tip.y - uy * back + ux * side)};
    };
    const std::array<Point, 3> head{tip, at(8.0, 3.2), at(8.0, -3.2)};
    p.fill_convex(head, colour);
  }
  // The colour at 0.6 of its strength, premultiplied as given (153 is 0.6 of 255).
  const auto channel = [&](std::uint8_t c) { return static_cast<std::uint8_t>(std::lround(c * 0.6)); };
  const Rgba outline{channel(colour.r), channel(colour.g), channel(colour.b), 153};
  if (label.leader_from) {
    // Clamping the start to the box gives the box's nearest point, where the leader ends. From
    // (120, 30) to a box spanning 50 to 98 across and 20 to 37 down, it ends at (98, 30).
    const Point a = *label.leader_from;
    p.line(a, {std::clamp(a.x, label.x0, label.x1), std::clamp(a.y, label.y0, label.y1)}, {1.0f, outline});
  }
  labels::keep_clear(p, {label.x0, label.y0, label.x1, label.y1});
  p.fill_rect({label.x0, label.y0}, {label.x1, label.y1}, 3.0f, Rgba::from_straight(0, 0, 0, 200));
  p.rect({label.x0, label.y0}, {label.x1, label.y1}, 3.0f, {1.0f, outline});
  p.text({(label.x0 + label.x1) / 2, (label.y0 + label.y1) / 2},
         {painter::Across::Centre, painter::Down::Centre}, 13.0f, colour, label.text);
}

namespace {

// The table is indexed by the position of the alternative in the constraint's variant, so its
// order must follow that variant, and a new alternative needs an entry here. Alternatives 4 and 5
// share glyph 4; those after them are therefore one glyph lower than their position.
std::uint8_t glyph_of(const sim::Constraint& c) {
  static constexpr std::array<std::uint8_t, 14> glyphs{0, 1, 2, 3, 4, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  return glyphs[c.value.index()];
}

// Where a constraint's markers hang: the middle of a pair of points it holds
// level or plumb, else each point, line middle and arc middle it names.
std::vector<Vec2> marker_anchors(const sketch::ScopePieces& pieces, const sim::Constraint& c) {
  std::vector<Vec2> out;
  // Level and plumb pairs return early with one marker between the two points, or none when either
  // point cannot be found.
  if (const auto* h = std::get_if<sim::Constraint::Horizontal>(&c.value)) {
    const auto a = sketch::point_pos(pieces, h->a), b = sketch::point_pos(pieces, h->b);
    if (a && b) out.push_back((*a + *b) * 0.5);
    return out;
  }
  if (const auto* v = std::get_if<sim::Constraint::Vertical>(&c.value)) {
    const auto a = sketch::point_pos(pieces, v->a), b = sketch::point_pos(pieces, v->b);
    if (a && b) out.push_back((*a + *b) * 0.5);
    return out;
  }
  for (const sim::PointRef& ref : sketching::constraint_points(c))
    if (const auto at = sketch::point_pos(pieces, ref)) out.push_back(*at);
  std::vector<std::uint32_t> ids = c.pieces();
  // The pieces a constraint names beyond its points' owners.
  std::vector<std::uint32_t> owners;
  // One owner is listed per point, and each cancels one mention of its piece below. With a point
  // on piece 7 and pieces 7 and 9, the 7 is struck out and only 9 gets a marker at its middle, so
  // the point's owner is not marked twice.
  for (const sim::PointRef& ref : sketching::constraint_points(c)) owners.push_back(ref.owner());
  for (const std::uint32_t id : ids) {
    if (id == 0) continue;
    if (const auto k = std::ranges::find(owners, id); k != owners.end()) {
      owners.erase(k);
      continue;
    }
    const auto piece = sketch::piece_of(pieces, id);
    if (!piece) continue;
    if (piece->kind == sketch::Piece::Kind::Line) {
      const sim::StructLine& l = pieces.lines[piece->index];
      out.push_back((l.a + l.b) * 0.5);
    } else {
      const sim::StructArc& a = pieces.arcs[piece->index];
      // Half the sweep past the start is the arc's middle: start 0 and sweep pi give pi / 2,
      // straight along +y from the centre. A full circle has no such middle and uses that +y point
      // whatever its start.
      const double m = a.start + a.sweep / 2.0;
      out.push_back(a.is_full_circle() ? a.center + Vec2{0.0, a.radius}
                                       : a.center + Vec2{std::cos(m), std::sin(m)} * a.radius);
    }
  }
  return out;
}

bool inside(Point p, float x0, float y0, float x1, float y1) { return p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1; }

}  // namespace

// The shapes are worked out anew for the zoom asked about, since they take the size of one screen
// point as input, and the points are handed back in the hull's frame.
std::vector<Vec2> label_anchors(const EditorState& editor, double ppm) {
  std::vector<Vec2> out;
  const sketch::ScopePieces pieces = scope_pieces(editor);
  for (const sim::Dimension& d : editor.scope_sketch().dimensions)
    if (const auto shape = sketch::view::dimension_shape(pieces, d, 1.0 / ppm))
      out.push_back(editor.scope_to_hull(shape->label_at));
  return out;
}

SketchLayout layout_sketch(painter::Painter& p, const workplace::View& view, const EditorState& editor,
                           std::optional<Point> pointer, std::optional<labels::Box> area,
                           std::span<const labels::Box> clear) {
  SketchLayout out;
  const sim::Sketch& s = editor.scope_sketch();
  const sketch::ScopePieces pieces = scope_pieces(editor);
  const double px = 1.0 / view.ppm;
  // A dimension whose shape cannot be worked out gets no label, so a label's place in the list can
  // differ from its dimension's. Each label carries the dimension's own index for that reason.
  for (std::size_t i = 0; i < s.dimensions.size(); ++i)
    if (auto shape = sketch::view::dimension_shape(pieces, s.dimensions[i], px))
      out.labels.push_back(layout_label(p, view, editor, editor.dimension_label(i), std::move(*shape), i));
  if (area) {
    std::vector<labels::Want> wants;
    for (const Label& l : out.labels)
      wants.push_back({on_screen(view, editor, l.shape.label_at), {l.x0, l.y0, l.x1, l.y1}, labels::priority::note, {}});
    const std::vector<labels::Placed> placed = labels::place(wants, *area, clear);
    // `wants` was filled in the order of the labels, and the placements are read back by that same
    // index. A hidden one keeps the box its shape gave it and is still drawn; only a moved one
    // gets a leader.
    for (std::size_t i = 0; i < out.labels.size(); ++i) {
      if (placed[i].fate == labels::Fate::Hidden) continue;
      Label& l = out.labels[i];
      const labels::Box& b = placed[i].box;
      std::tie(l.x0, l.y0, l.x1, l.y1) = std::tie(b.x0, b.y0, b.x1, b.y1);
      if (placed[i].fate == labels::Fate::Moved) l.leader_from = wants[i].anchor;
    }
  }
  for (std::size_t i = 0; i < s.constraints.size(); ++i) {
    for (const Vec2& anchor : marker_anchors(pieces, s.constraints[i])) {
      const Point a = on_screen(view, editor, anchor);
      // A marker starts up and to the right of its anchor, leaving the anchor itself visible.
      Point c{a.x + 11.0f, a.y - 11.0f};
      const auto overlaps = [&](Point q) {
        return std::ranges::any_of(out.markers, [&](const Marker& m) {
          return std::fabs(m.centre.x - q.x) < 16.0f && std::fabs(m.centre.y - q.y) < 16.0f;
        });
      };
      // Markers are 15 points wide and count as overlapping below 16 apart, so one step of 17
      // clears a neighbour. Two on an anchor at (100, 100) land at (111, 89) and (128, 89). After
      // 12 steps the marker stays where it is, overlapping or not.
      for (int k = 0; k < 12 && overlaps(c); ++k) c.x += 17.0f;
      out.markers.push_back({i, c, glyph_of(s.constraints[i])});
    }
  }
  // The first hit in list order wins. Labels and markers are tested separately, so both can be set
  // at once, and a marker's hit area reaches one point beyond its drawn box on each side.
  if (pointer) {
    for (const Label& l : out.labels)
      if (inside(*pointer, l.x0, l.y0, l.x1, l.y1)) {
        out.label_under = l.index;
        break;
      }
    for (const Marker& m : out.markers)
      if (inside(*pointer, m.centre.x - 8.5f, m.centre.y - 8.5f, m.centre.x + 8.5f, m.centre.y + 8.5f)) {
        out.marker_under = m.index;
        break;
      }
  }
  return out;
}

void draw_marker(painter::Painter& p, const Marker& m, Rgba colour) {
  const float x = m.centre.x, y = m.centre.y;
  labels::keep_clear(p, {x - 7.5f, y - 7.5f, x + 7.5f, y + 7.5f});
  p.fill_rect({x - 7.5f, y - 7.5f}, {x + 7.5f, y + 7.5f}, 3.0f, Rgba::from_straight(15, 18, 22, 235));
  p.rect({x - 7.5f, y - 7.5f}, {x + 7.5f, y + 7.5f}, 3.0f, {1.0f, colour.faded(0.7f)});
  const painter::Stroke s{1.5f, colour};
  // The offsets in the glyphs below are screen points from the marker's centre, with y growing
  // downwards: a negative y is above the centre.
  const auto seg = [&](float ax, float ay, float bx, float by) { p.line({x + ax, y + ay}, {x + bx, y + by}, s); };
  const auto triangle = [&](std::array<Point, 3> t) {
    for (Point& q : t) q = {x + q.x, y + q.y};
    p.fill_convex(t, colour);
  };
  // The cases follow the numbers glyph_of gives out; changing one side alone would show the wrong
  // sign for a constraint.
  switch (m.glyph) {
    case 0: seg(-4.5f, 0, 4.5f, 0); break;
    case 1: seg(0, -4.5f, 0, 4.5f); break;
    case 2: seg(-2.5f, 4, 0.5f, -4); seg(0.5f, 4, 3.5f, -4); break;
    case 3: seg(-4, 4, 4, 4); seg(0, 4, 0, -4); break;
    case 4: seg(-4, -2, 4, -2); seg(-4, 2, 4, 2); break;
    case 5: p.circle({x, y}, 3.8f, s); p.disc({x, y}, 1.8f, colour); break;
    case 6: seg(-4.5f, 2.5f, 4.5f, 2.5f); p.disc({x, y - 1.5f}, 2.3f, colour); break;
    case 7: p.circle({x, y}, 4.0f, s); p.disc({x, y}, 2.0f, colour); break;
    case 8: seg(-4.5f, 3, 4.5f, 3); triangle({Point{0, -3}, Point{-2.5f, 1.5f}, Point{2.5f, 1.5f}}); break;
    case 9: seg(-4.5f, 4, 4.5f, 4); p.circle({x, y + 0.5f}, 3.5f, s); break;
    case 10: p.circle({x, y}, 4.5f, s); p.circle({x, y}, 2.0f, s); break;
    case 11: {
      p.fill_rect({x - 4, y - 0.5f}, {x + 4, y + 5}, 1.0f, colour);
      std::vector<Point> shackle;
      // Nine points trace the upper half of an ellipse from right to left: k = 0 is 2.5 right of
      // the centre, k = 4 is 4 above it and k = 8 is 2.5 left, with both ends meeting the body's
      // top edge.
      for (int k = 0; k <= 8; ++k) {
        const double a = std::numbers::pi * k / 8;
        shackle.push_back({static_cast<float>(x + 2.5 * std::cos(a)), static_cast<float>(y - 0.5 - 3.5 * std::sin(a))});
      }
      p.polyline(shackle, false, s);
      break;
    }
    // Glyph 12, an upright axis with a triangle pointing away on either side, is drawn here, as is
    // any number without a case.
    default:
      seg(0, -5, 0, 5);
      triangle({Point{-1.5f, -2.5f}, Point{-1.5f, 2.5f}, Point{-4.5f, 0}});
      triangle({Point{1.5f, -2.5f}, Point{1.5f, 2.5f}, Point{4.5f, 0}});
      break;
  }
}

// Angles are measured in radians and lengths in metres. The hull shows metres and other scopes
// millimetres, so 0.125 reads as 125 mm inside a turret; a measure that cannot be taken gives "?".
std::string proposal_text(const EditorState& editor, const sim::Measure& measure) {
  const auto v = sketch::measure(scope_pieces(editor), measure);
  if (!v) return "?";
  if (std::holds_alternative<sim::Measure::Angle>(measure.value))
    return fmt::format("{}\u00B0", expr::format_number(*v * sim::degrees_per_radian, 2));
  if (!editor.scope.is_hull()) return fmt::format("{} mm", expr::format_number(*v * 1000.0, 1));
  return fmt::format("{} m", expr::format_number(*v, 3));
}

// Highlights go down first, then the labels and markers, then the Dimension tool's proposal and
// hover, so the values are painted over the lit pieces.
void draw_overlay(painter::Painter& p, const workplace::View& view, const EditorState& editor,
                  const SketchLayout& layout, const OverlayInput& in) {
  const sim::Sketch& s = editor.scope_sketch();
  const auto info = editor.sketch_info();
  const sketch::ScopePieces pieces = scope_pieces(editor);
  const SketchUi* ui = in.ui;
  // What the panel's rows or the pointer on the canvas point at.
  const std::optional<std::size_t> pointed_constraint =
      ui && ui->hovered_constraint ? ui->hovered_constraint : layout.marker_under;
  // As with the constraints, a row hovered in the panel comes before the label under the pointer.
  // Either index is checked against the sketch before it is used.
  const std::optional<std::size_t> pointed_dimension =
      ui && ui->hovered_dimension ? ui->hovered_dimension : layout.label_under;
  if (pointed_constraint && *pointed_constraint < s.constraints.size()) {
    const sim::Constraint& c = s.constraints[*pointed_constraint];
    light_up(p, view, editor, c.pieces(), sketching::constraint_points(c), pointed_colour);
  }
  if (pointed_dimension && *pointed_dimension < s.dimensions.size())
    light_up(p, view, editor, s.dimensions[*pointed_dimension].measure.pieces(), {}, pointed_colour);
  const auto light_pick = [&](const SketchPick& k, Rgba colour) {
    if (k.kind == SketchPick::Kind::Line || k.kind == SketchPick::Kind::Arc) light_up(p, view, editor, std::span(&k.id, 1), {}, colour);
    else if (k.kind == SketchPick::Kind::Point) light_up(p, view, editor, {}, std::span(&k.point, 1), colour);
  };
  if (ui)
    for (const SketchPick& k : ui->picks) light_pick(k, pick_colour);
  if (in.marks) {
    const auto conflicted = [](const auto& messages, std::size_t i) { return i < messages.size() && messages[i]; };
    for (const Label& l : layout.labels) {
      // A dimension being edited counts as pointed at, so its box stays white while the pointer is
      // elsewhere. A conflict still takes precedence and keeps it red.
      const bool pointed = pointed_dimension == l.index || (ui && ui->editing && ui->editing->index == l.index);
      const Rgba c = conflicted(info->analysis.dimension_messages, l.index) ? conflict_colour
                     : pointed                                              ? Rgba::opaque(255, 255, 255)
                                                                            : dimension_colour;
      draw_dimension(p, view, editor, l, c);
    }
    for (const Marker& m : layout.markers) {
      const bool pointed = pointed_constraint == m.index;
      const Rgba c = conflicted(info->analysis.constraint_messages, m.index) ? conflict_colour
                     : pointed                                               ? Rgba::opaque(255, 255, 255)
                                                                             : Rgba::opaque(255, 196, 92);
      draw_marker(p, m, c);
    }
  }
  if (in.proposal && in.point) {
    // The pointer comes in the hull's frame and the proposal is drawn in the scope's. Its distance
    // from the measure's anchor becomes the trial dimension's offset, so the label goes with the
    // pointer; without an anchor the offset is zero.
    const Vec2 at = editor.to_scope(*in.point);
    const auto a = sketch::view::anchor(pieces, *in.proposal);
    const sim::Dimension d{*in.proposal, "", a ? at - *a : Vec2{}};
    if (auto shape = sketch::view::dimension_shape(pieces, d, 1.0 / view.ppm))
      draw_dimension(p, view, editor,
                     layout_label(p, view, editor, proposal_text(editor, *in.proposal), std::move(*shape), 0),
                     pick_colour);
  }
  // The origin gets its ring drawn directly at (0, 0) instead of going through the point lookup.
  // Other hovers use the pick colour at 0.6 strength, premultiplied: 255, 120, 230 become 153, 72,
  // 138, with alpha 153.
  if (in.dimension_tool && in.hover) {
    if (in.hover->kind == SketchPick::Kind::Point && in.hover->point.is_origin())
      p.circle(on_screen(view, editor, {0.0, 0.0}), 5.0f, {1.5f, pick_colour});
    else
      light_pick(*in.hover, Rgba{153, 72, 138, 153});
  }
}

}  // namespace client::windows::sketch_draw
