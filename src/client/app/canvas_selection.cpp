// What the Select and Scale tools show of a multi-selection: what goes
// along faint, the selection bright, the part under the pointer outlined,
// the rubber band of a box selection, and the Scale tool's box with its
// handles and its label.
#include <algorithm>
#include <vector>

#include "client/app/app.hpp"
#include "client/drawings/draw.hpp"

namespace client::app {

using painter::Point;
using painter::Rgba;
using painter::Stroke;
using sim::Vec2;

namespace {

constexpr Rgba chosen{255, 235, 120, 255};
constexpr Rgba scale_orange{255, 170, 60, 255};
constexpr Rgba backdrop{18, 20, 24, 255};

// A square of side `side` points about the point, filled and edged.
void square(painter::Painter& p, Point c, float side, Rgba fill, Stroke edge, float rounding = 0.0f) {
  const float h = side / 2;
  p.fill_rect({c.x - h, c.y - h}, {c.x + h, c.y + h}, rounding, fill);
  p.rect({c.x - h, c.y - h}, {c.x + h, c.y + h}, rounding, edge);
}

}  // namespace

void TavroselApp::draw_selection_overlays(painter::Painter& p) {
  const bool placing = tools.placing_store || tools.placing_engine || tools.placing_mount;
  if ((tool != Tool::Select && tool != Tool::Scale) || placing) return;
  const draw::ScreenMap map{{view.ox, view.oy}, view.ppm};
  const EditorState& e = editor;

  // The selection, what goes along first.
  const auto sel = e.selection_view();
  if (sel) {
    const Stroke along{2.0f, chosen.faded(0.45f)};
    for (const auto& [a, b] : sel->carried_lines) p.line(map.to_screen(a), map.to_screen(b), along);
    for (const sim::StructArc& a : sel->carried_arcs) draw::draw_arc(p, map, a, sim::Pose{}, along);
    for (const Picked& part : sel->carried_parts) draw::draw_part_outline(p, map, e, part, along);
    const Stroke bright{3.0f, chosen};
    for (const auto& [a, b] : sel->lines) p.line(map.to_screen(a), map.to_screen(b), bright);
    for (const sim::StructArc& a : sel->arcs) draw::draw_arc(p, map, a, sim::Pose{}, bright);
    for (const Picked& part : sel->parts) draw::draw_part_outline(p, map, e, part, draw::selected_edge);
    const Stroke edge{1.0f, backdrop};
    for (const Vec2& q : sel->carried_points) square(p, map.to_screen(q), 6.0f, chosen.faded(0.5f), edge);
    for (const Vec2& q : sel->points) square(p, map.to_screen(q), 8.0f, chosen, edge);
  }

  // The part under the pointer, unless it is the selected part itself.
  if (const auto& hover = tools.hover_pick) {
    const bool pieces = sel && (!sel->lines.empty() || !sel->arcs.empty() || !sel->points.empty());
    if (!(e.picked() == hover && !pieces))
      draw::draw_part_outline(p, map, e, *hover, Stroke{2.0f, Rgba{255, 255, 255, 255}.faded(0.85f)});
  }

  // The rubber band of a box selection.
  if (tools.box_select) {
    const std::optional<Vec2> far = scene_pointer ? scene_pointer : pointer;
    if (far) {
      const Point a = map.to_screen(tools.box_select->first), b = map.to_screen(*far);
      const Point lo{std::min(a.x, b.x), std::min(a.y, b.y)}, hi{std::max(a.x, b.x), std::max(a.y, b.y)};
      p.fill_rect(lo, hi, 0.0f, chosen.faded(0.08f));
      const Point corners[] = {lo, {hi.x, lo.y}, hi, {lo.x, hi.y}};
      p.dashed(corners, true, Stroke{1.0f, chosen.faded(0.8f)}, painter::Dash{5.0f, 3.0f});
    }
  }

  if (tool != Tool::Scale) return;
  const auto box = e.scale_box();
  if (!box) return;
  const auto [lo, hi] = *box;
  const Point corners[] = {map.to_screen(e.scope_to_hull(lo)), map.to_screen(e.scope_to_hull({hi.x, lo.y})),
                           map.to_screen(e.scope_to_hull(hi)), map.to_screen(e.scope_to_hull({lo.x, hi.y}))};
  p.dashed(corners, true, Stroke{1.2f, scale_orange.faded(0.8f)}, painter::Dash{6.0f, 4.0f});
  const auto& drag = tools.scale.drag;
  for (const ScaleHandle& h : e.scale_handles()) {
    const bool dragged = drag && drag->hx == h.hx && drag->hy == h.hy;
    square(p, map.to_screen(h.at), dragged ? 12.0f : 9.0f, dragged ? scale_orange : backdrop,
           Stroke{1.5f, scale_orange}, 1.0f);
  }
  if (const auto text = workplace::scale_label(e, tools.scale)) {
    const Point at = map.to_screen(e.scope_to_hull({lo.x, hi.y}));
    draw::label(p, {at.x, at.y - 8.0f}, painter::Anchor{painter::Across::Left, painter::Down::Bottom}, *text,
                scale_orange, labels::priority::note);
  }
}

}  // namespace client::app
