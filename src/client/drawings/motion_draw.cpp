/*
 * Places, picks and labels the two handles of a mount's range of motion. arc_radius sets their
 * distance from the pivot, handles turns the range into two points in the design frame, and
 * handle_at compares those with the pointer on the screen.
 */
#include "client/drawings/motion_draw.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "client/editor/editor_state.hpp"
#include "sim/design/clear_path.hpp"
#include "sim/core/angles.hpp"
#include "sim/core/format.hpp"

namespace client::motion_draw {

double arc_radius(const EditorState& editor, std::size_t mount) {
  const auto rotor = sim::clear_path::mount_rotor(editor.design, mount);
  bool any = false;
  // The floor for small rotors. A farthest corner at 2 m gives 1.08 * 2 + 0.15 = 2.31; without any
  // corners the result is 0.474, which is what 0.3 gives.
  double r = 0.3;
  for (const auto& polygon : rotor)
    for (const sim::Vec2& p : polygon) {
      any = true;
      const double d = std::sqrt(p.x * p.x + p.y * p.y);
      // A corner that is not finite is passed over, so it cannot push the handles out to infinity.
      if (std::isfinite(d)) r = std::max(r, d);
    }
  return any ? 1.08 * r + 0.15 : 0.474;
}

std::optional<std::array<sim::Vec2, 2>> handles(const EditorState& editor, std::size_t mount, MotionRange range) {
  // The index must exist in both the design and the compiled vehicle.
  if (mount >= editor.design.mounts.size() || mount >= editor.compiled.vehicle.mounts.size()) return std::nullopt;
  // A mount that turns all round has them too, both half a turn from rest.
  const double r = arc_radius(editor, mount);
  const sim::Mount& m = editor.design.mounts[mount];
  const double a0 = m.rest_angle - range.cw, a1 = m.rest_angle + range.ccw;
  return std::array<sim::Vec2, 2>{m.pivot + sim::Vec2{std::cos(a0), std::sin(a0)} * r,
                                  m.pivot + sim::Vec2{std::cos(a1), std::sin(a1)} * r};
}

std::optional<std::uint8_t> handle_at(const EditorState& editor, const draw::ScreenMap& map, std::size_t mount,
                                      MotionRange range, sim::Vec2 pointer) {
  const auto ends = handles(editor, mount, range);
  if (!ends) return std::nullopt;
  // Compared in screen points, so the reach stays the same at any zoom.
  const draw::Point p = map.to_screen(pointer);
  auto distance = [&](sim::Vec2 end) {
    const draw::Point e = map.to_screen(end);
    return std::hypot(e.x - p.x, e.y - p.y);
  };
  const float d0 = distance((*ends)[0]), d1 = distance((*ends)[1]);
  // Distances 4 and 9 fail this test and give end 0 below; 5 and 5 give end 1.
  if (d1 <= 11.0f && d0 >= d1) return 1;
  if (d0 <= 11.0f) return 0;
  return std::nullopt;
}

std::string degrees_text(double angle) { return fmt::format("{}°", sim::fixed(angle * sim::degrees_per_radian, 0)); }

void angle_label(draw::Painter& painter, const draw::ScreenMap& map, sim::Vec2 point, double angle) {
  const draw::Point p = map.to_screen(point);
  draw::label(painter, {p.x + 10, p.y - 10}, {painter::Across::Left, painter::Down::Bottom}, degrees_text(angle),
              draw::Rgba{120, 200, 255, 255}, labels::priority::note);
}

}  // namespace client::motion_draw
