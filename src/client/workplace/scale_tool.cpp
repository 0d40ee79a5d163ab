// The Scale tool on the canvas: the handle under the pointer, a handle drag
// from the press to the release (one undo step), its cancel, and the text
// beside the selection's box.
#include <cmath>
#include <utility>

#include <fmt/format.h>

#include "client/workplace/tools.hpp"
#include "sim/core/format.hpp"

namespace client::workplace {

using sim::Vec2;

namespace {

// Within this many points of the pointer a handle is grabbed.
constexpr double handle_reach = 8.0;

// A factor as the typed scale writes it, and a size in the scope's unit to
// the decimals its dimensions keep: a drag's factors and the box it gives
// are worked out, and their own digits read "x 1.2345678901234567".
std::string factor(double f) { return sim::up_to(f, 4); }
std::string size_text(bool hull, Vec2 size) {
  if (hull) return fmt::format("{} x {} m", sim::up_to(size.x, 4), sim::up_to(size.y, 4));
  return fmt::format("{} x {} mm", sim::up_to(size.x * 1000.0, 2), sim::up_to(size.y * 1000.0, 2));
}

std::string factors_text(Vec2 f) {
  if (std::fabs(f.x - f.y) < 1e-9) return fmt::format("Scaled by {}", factor(f.x));
  return fmt::format("Scaled by {} across and {} up", factor(f.x), factor(f.y));
}

}  // namespace

bool scale_input(Desk d, const Pointer& p) {
  Tools& t = d.tools;
  EditorState& e = d.editor;
  std::optional<ScaleDrag> drag = std::exchange(t.scale.drag, std::nullopt);
  if (!drag) {
    if (!p.hovered || !p.hover) return false;
    const double reach = handle_reach / p.ppm;
    std::optional<ScaleHandle> near;
    double nearest = 0.0;
    for (const ScaleHandle& h : e.scale_handles())
      if (const double dist = sim::geom::length(h.at - *p.hover); dist <= reach && (!near || dist < nearest))
        near = h, nearest = dist;
    if (!near) return false;
    t.scale_hot = std::pair{near->hx, near->hy};
    if (!p.pressed) return false;
    drag = e.begin_scale(near->hx, near->hy);
    if (!drag) return false;
    t.scale.drag = std::move(drag);
    return true;
  }
  t.scale_hot = std::pair{drag->hx, drag->hy};
  // A drag a prepared scene holds stays as the scene dragged it (its keys
  // are not the ones held now) until the player takes it with the button.
  const bool held_by_scene = p.scene_holds_drag && !p.down && !p.released;
  if (p.world && !held_by_scene) e.drag_scale(*drag, *p.world, p.command, p.alt, e.grid_snap && !p.shift);
  // The bug-report dialog takes the button while it stands open: the drag
  // waits under it.
  if ((p.down && !p.released) || p.scene_holds_drag || p.dialog_open) {
    t.scale.drag = std::move(drag);
    return true;
  }
  e.end_scale(*drag);
  d.status = factors_text(drag->factors);
  return true;
}

bool cancel_scale_drag(EditorState& e, Tools& t) {
  const std::optional<ScaleDrag> drag = std::exchange(t.scale.drag, std::nullopt);
  if (!drag) return false;
  e.cancel_scale(*drag);
  return true;
}

std::optional<std::string> scale_label(const EditorState& e, const ScaleTool& scale) {
  const auto box = e.scale_box();
  if (!box) return std::nullopt;
  const Vec2 size = box->second - box->first;
  const std::string measured = size_text(e.scope.is_hull(), size);
  if (!scale.drag) return measured;
  const Vec2 f = scale.drag->factors;
  if (std::fabs(f.x - f.y) < 1e-9) return fmt::format("x {}   {}", factor(f.x), measured);
  return fmt::format("x {} across, x {} up   {}", factor(f.x), factor(f.y), measured);
}

}  // namespace client::workplace
