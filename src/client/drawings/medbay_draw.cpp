/*
 * Draws a med bay in layers: filled box, inner line, red cross, edge and, when destroyed, a
 * diagonal cross over it all. Shapes are worked out in metres in the bay's own frame, and
 * draw::place turns them into screen points.
 */
#include "client/drawings/medbay_draw.hpp"

#include <algorithm>
#include <array>

#include "sim/fittings/medbay.hpp"

namespace client::medbay_draw {

using draw::Rgba;
using draw::Stroke;

void draw_medbay(draw::Painter& painter, const draw::ScreenMap& map, const sim::MedBay& bay, const sim::Pose& pose,
                 draw::PartLook look) {
  const sim::Pose at = pose.then(sim::Pose{bay.pos, bay.angle});
  const double hl = bay.length / 2, hw = bay.width / 2;
  auto colour = [&](Rgba c) { return draw::greyed_if(draw::times(c, look.fade), look.greyed); };
  // Corners run round from (-hl, -hw), so 0 and 2, and 3 and 1, are opposite; the wreck's
  // diagonals rely on this order.
  auto box = [&](double inset) {
    const std::array<sim::Vec2, 4> c{sim::Vec2{-hl + inset, -hw + inset}, {hl - inset, -hw + inset},
                                     {hl - inset, hw - inset}, {-hl + inset, hw - inset}};
    return draw::place_all(map, at, c);
  };
  const std::vector<draw::Point> outline = box(0);
  painter.fill_convex(outline, colour(look.destroyed ? Rgba::opaque(70, 66, 62) : Rgba::opaque(196, 200, 192)));
  painter.polyline(box(std::min(0.3 * hw, 0.06)), true,
                   {1.0f, draw::greyed_if(draw::times(draw::times(Rgba::opaque(90, 96, 92), look.fade), 0.7f), look.greyed)});
  // The cross sits hw in from the -x end, or midway to the centre in a short bay. With hl 1 and hw
  // 0.4, cx is 0.4 - 1 = -0.6 and the arms reach 0.22.
  const double cx = std::min(0.5 * hl, hw) - hl, s = 0.55 * hw;
  const Stroke red{std::max(static_cast<float>(0.22 * hw * map.scale), 1.5f),
                   colour(look.destroyed ? Rgba{82, 18, 16, 102} : Rgba{205, 45, 40, 255})};
  painter.line(draw::place(map, at, {cx - s, 0}), draw::place(map, at, {cx + s, 0}), red);
  painter.line(draw::place(map, at, {cx, -s}), draw::place(map, at, {cx, s}), red);
  // A flagged bay shows that edge even when selected, and neither edge is faded or greyed.
  const Stroke edge = look.flagged    ? Stroke{2.0f, Rgba{255, 70, 60, 255}}
                      : look.selected ? draw::selected_edge
                                      : Stroke{1.2f, colour(Rgba::opaque(90, 96, 92))};
  painter.polyline(outline, true, edge);
  if (look.destroyed) {
    const Stroke wreck{1.5f, colour(Rgba::opaque(230, 90, 70))};
    painter.line(outline[0], outline[2], wreck);
    painter.line(outline[3], outline[1], wreck);
  }
}

}  // namespace client::medbay_draw
