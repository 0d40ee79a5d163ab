// The Scale tool on the canvas: the handle under the pointer, a handle drag
// from the press to the release (one undo step), its cancel, and the text
// beside the selection's box.
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>
#include <utility>

#include <fmt/format.h>

#include "client/workplace/tools.hpp"
#include "client/selection/part_kind.hpp"
#include "sim/fittings/drivetrain.hpp"
#include "sim/fittings/medbay.hpp"
#include "sim/fittings/rack.hpp"
#include "sim/fittings/stores.hpp"
#include "sim/fittings/wheel.hpp"
#include "sim/vehicle/vehicle.hpp"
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
  if (hull) return fmt::format("{} x {} m", sim::up_to(size.x, 3), sim::up_to(size.y, 3));
  return fmt::format("{} x {} mm", sim::up_to(size.x * 1000.0, 2), sim::up_to(size.y * 1000.0, 2));
}

std::string factors_text(Vec2 f) {
  if (std::fabs(f.x - f.y) < 1e-9) return fmt::format("Scaled by {}", factor(f.x));
  return fmt::format("Scaled by {} across and {} up", factor(f.x), factor(f.y));
}

}  // namespace

namespace {

// A point of what is selected as a scale moves it: `anchor` scales about
// the box's middle, `offset` keeps its size (a track's width, an engine's
// block, a turret's swing).
struct SizePoint {
  Vec2 anchor;
  Vec2 offset;
};

template <class Corners>
void scaled_corners(const Corners& corners, std::vector<SizePoint>& out) {
  for (const Vec2& q : corners) out.push_back({q, {}});
}

template <class Corners>
void kept_corners(Vec2 anchor, const Corners& corners, std::vector<SizePoint>& out) {
  for (const Vec2& q : corners) out.push_back({anchor, q - anchor});
}

// The points that bound the selection as the status bar measures a design
// (sim's bounding box of the hull, the tracks, the boxed parts and the
// turrets' swing), in the hull scope; the scale box alone in a turret's.
std::vector<SizePoint> size_points(const EditorState& e, Vec2 lo, Vec2 hi) {
  std::vector<SizePoint> out{{lo, {}}, {hi, {}}};
  if (!e.scope.is_hull()) return out;
  const sim::Blueprint& d = e.design;
  const sim::Vehicle& v = e.compiled.vehicle;
  for (const SelPart& p : e.selection.parts) {
    const std::size_t i = p.index;
    switch (part_kind_of(p.kind)) {
      case PartKind::Track:
        if (i < d.tracks.size()) {
          const sim::Track& t = d.tracks[i];
          const auto o = t.outline();  // a's side first, then b's
          kept_corners(t.a, std::array{o[0], o[3]}, out);
          kept_corners(t.b, std::array{o[1], o[2]}, out);
        }
        break;
      case PartKind::Engine:
        if (i < d.engines.size()) kept_corners(d.engines[i].pos, d.engines[i].outline(), out);
        break;
      case PartKind::Mount:
        if (i < d.mounts.size() && d.mounts.size() == v.mounts.size()) {
          const double r = v.mounts[i].radius;
          kept_corners(d.mounts[i].pivot, std::array{d.mounts[i].pivot - Vec2{r, r}, d.mounts[i].pivot + Vec2{r, r}},
                       out);
        }
        break;
      case PartKind::Tank:
        if (i < d.tanks.size()) scaled_corners(d.tanks[i].outline(), out);
        break;
      case PartKind::Rack:
        if (i < d.racks.size() && !d.racks[i].mount) scaled_corners(d.racks[i].outline(), out);
        break;
      case PartKind::MedBay:
        if (i < d.medbays.size()) scaled_corners(d.medbays[i].outline(), out);
        break;
      case PartKind::Wheel:
        if (i < d.wheels.size()) scaled_corners(d.wheels[i].outline(0.0), out);
        break;
      default:
        break;
    }
  }
  return out;
}

struct SizeModel {
  std::vector<SizePoint> points;
  Vec2 middle;

  // The selection's size along x (axis 0) or y scaled by f about the middle.
  double extent(int axis, double f) const {
    double lo = std::numeric_limits<double>::infinity(), hi = -lo;
    for (const SizePoint& p : points) {
      const double a = axis == 0 ? p.anchor.x : p.anchor.y, c = axis == 0 ? middle.x : middle.y;
      const double o = axis == 0 ? p.offset.x : p.offset.y;
      const double at = c + f * (a - c) + o;
      if (std::isnan(at)) continue;
      lo = std::min(lo, at);
      hi = std::max(hi, at);
    }
    return hi >= lo ? hi - lo : 0.0;
  }
};

std::optional<SizeModel> size_model(const EditorState& e) {
  const auto box = e.scale_box();
  if (!box) return std::nullopt;
  return SizeModel{size_points(e, box->first, box->second), (box->first + box->second) * 0.5};
}

}  // namespace

std::optional<Vec2> selection_size(const EditorState& e) {
  const std::optional<SizeModel> m = size_model(e);
  if (!m) return std::nullopt;
  return Vec2{m->extent(0, 1.0), m->extent(1, 1.0)};
}

double size_factor(const EditorState& e, int axis, double to) {
  const std::optional<SizeModel> m = size_model(e);
  if (!m || !std::isfinite(to)) return std::numeric_limits<double>::quiet_NaN();
  // The size grows with the factor, straight between the factors where
  // another point takes over the edge: halve the range the scale allows.
  double lo = 0.02, hi = 50.0;
  if (to <= m->extent(axis, lo)) return lo * to / std::max(m->extent(axis, lo), 1e-12);
  if (to >= m->extent(axis, hi)) return hi * to / std::max(m->extent(axis, hi), 1e-12);
  for (int k = 0; k < 100 && hi - lo > 1e-13; ++k) {
    const double f = 0.5 * (lo + hi);
    (m->extent(axis, f) < to ? lo : hi) = f;
  }
  return 0.5 * (lo + hi);
}

Vec2 read_size(Vec2 size) {
  const auto mm = [](double v) { return std::isfinite(v) ? std::round(v * 1000.0) / 1000.0 : v; };
  return {mm(size.x), mm(size.y)};
}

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
  const std::optional<Vec2> size = selection_size(e);
  if (!size) return std::nullopt;
  const std::string measured = size_text(e.scope.is_hull(), *size);
  if (!scale.drag) return measured;
  const Vec2 f = scale.drag->factors;
  if (std::fabs(f.x - f.y) < 1e-9) return fmt::format("x {}   {}", factor(f.x), measured);
  return fmt::format("x {} across, x {} up   {}", factor(f.x), factor(f.y), measured);
}

}  // namespace client::workplace
