// Copying: the live selection (or the single pick) as one self-contained
// clipboard record in the hull frame.
#include "client/selection/clipboard.hpp"

#include <algorithm>
#include <map>

#include <fmt/format.h>

#include "client/editor/carried.hpp"
#include "client/editor/editor_state.hpp"
#include "client/editor/snap.hpp"
#include "client/selection/geometry.hpp"
#include "client/selection/paint.hpp"
#include "client/sketch/scope.hpp"
#include "client/sketch/settling.hpp"
#include "sim/core/maths.hpp"
#include "sim/design/design.hpp"

namespace client {

using sim::Vec2;

namespace {

// Anything but a drawn line counts as an axis.
bool is_axis(const sim::LineRef& l) { return !std::holds_alternative<sim::LineRef::Line>(l.value); }
bool is_origin(const sim::PointRef& p) { return std::holds_alternative<sim::PointRef::Origin>(p.value); }

// Whether every piece is among the copied ids (and something was copied),
// or there is no piece to ask about.
bool pieces_copied(const std::vector<std::uint32_t>& pieces, const std::vector<std::uint32_t>& copied) {
  // With no pieces named, only frame_bound can keep the constraint or dimension out of the copy.
  if (pieces.empty()) return true;
  if (copied.empty()) return false;
  // Every piece is needed: pieces 3 and 7 with 3 and 5 copied gives false, since a constraint with
  // one end left behind would refer to nothing in the clip.
  return std::all_of(pieces.begin(), pieces.end(),
                     [&](std::uint32_t id) { return std::find(copied.begin(), copied.end(), id) != copied.end(); });
}

// A constraint that ties the copy to the sketch's own frame (a fix, the
// origin, an axis) stays behind: the copy may land anywhere.
bool frame_bound(const sim::Constraint& c) {
  using C = sim::Constraint;
  return std::visit(
      [&](const auto& k) {
        using T = std::decay_t<decltype(k)>;
        if constexpr (std::is_same_v<T, C::Fix>) return true;
        else if constexpr (std::is_same_v<T, C::Parallel> || std::is_same_v<T, C::Perpendicular>)
          return is_axis(k.a) || is_axis(k.b);
        else if constexpr (std::is_same_v<T, C::OnLine>) return is_axis(k.line);
        else if constexpr (std::is_same_v<T, C::Symmetric>) return is_axis(k.axis);
        else if constexpr (std::is_same_v<T, C::Horizontal> || std::is_same_v<T, C::Vertical> ||
                           std::is_same_v<T, C::Coincident> || std::is_same_v<T, C::OnCircle> ||
                           std::is_same_v<T, C::Midpoint>) {
          const auto points = sketching::constraint_points(c);
          return std::any_of(points.begin(), points.end(), is_origin);
        } else {
          // Kinds not listed above count as free of the frame, so a new constraint kind that can
          // name the origin or an axis needs its own branch.
          return false;
        }
      },
      c.value);
}

// A distance between two drawn points travels with the copy; one taken from the origin or an axis
// does not.
bool frame_bound(const sim::Measure& m) {
  using M = sim::Measure;
  return std::visit(
      [&](const auto& k) {
        using T = std::decay_t<decltype(k)>;
        if constexpr (std::is_same_v<T, M::Distance> || std::is_same_v<T, M::HorizontalDistance> ||
                      std::is_same_v<T, M::VerticalDistance>)
          return is_origin(k.a) || is_origin(k.b);
        else if constexpr (std::is_same_v<T, M::PointLine>) return is_origin(k.point) || is_axis(k.line);
        else return false;
      },
      m.value);
}

}  // namespace

// Works in the scope's own coordinates first, to look up faces and materials, and carries each
// result into the hull frame as it is stored. The design is not changed. None comes back when
// nothing is picked, the scope has no drawing, or no piece or part ends up in the clip.
std::optional<Clipboard> EditorState::clip_of_selection() const {
  // The live selection, else the single pick as a selection of one part.
  Selection sel;
  if (selection_live()) {
    sel = selection;
  } else {
    sel.scope = scope;
    // A picked station counts only when neither a part nor a mount is picked.
    if (station && *station < design.stations.size() && !part && !mount && scope.is_hull()) {
      sel.parts.push_back({SelPart::Kind::Station, *station});
    } else if (part) {
      if (!scope.is_hull()) return std::nullopt;
      sel.parts.push_back(sel_part_of(picked_of(part->first, part->second)));
    } else if (mount) {
      if (scope.is_hull()) {
        sel.parts.push_back({SelPart::Kind::Mount, *mount});
      } else {
        // Inside a turret's drawing the single pick can only be a gun, and the mount has to carry
        // the very turret design being edited, because the frame below is taken through that
        // mount.
        if (!gun || *mount >= design.mounts.size() || design.mounts[*mount].turret != *scope.turret) return std::nullopt;
        sel.parts.push_back({SelPart::Kind::Gun, *gun});
      }
    } else {
      return std::nullopt;
    }
  }
  const auto drawing = drawing_in(design, scope);
  if (!drawing) return std::nullopt;
  const Affine frame = select::scope_frame(design, scope, mount);
  // Turns a direction without shifting it. With x_axis (0, 1) and y_axis (-1, 0), the vector (2,
  // 0) becomes (0, 2) wherever the frame's origin lies.
  const auto turn_by_frame = [&](Vec2 v) { return frame.x_axis * v.x + frame.y_axis * v.y; };

  std::vector<sim::StructLine> lines;
  std::vector<sim::StructArc> arcs;
  for (const std::size_t i : sel.lines)
    if (i < drawing->lines->size()) lines.push_back((*drawing->lines)[i]);
  for (const std::size_t i : sel.arcs)
    if (i < drawing->arcs->size()) arcs.push_back((*drawing->arcs)[i]);

  Clipboard clip;
  // One mark per face the copied pieces close, by the material covering
  // most of it in the scope's compiled shape (the lower number on a tie).
  const sim::Hull& hull = scope_hull();
  // Built before the frame is applied, so that its points can be looked up in the scope's shape.
  // Face 0 is the outside, hence the loop from 1.
  const sim::Arrangement copied_faces = select::arrangement_of(lines, arcs);
  for (std::size_t f = 1; f < copied_faces.faces.size(); ++f) {
    const std::vector<sim::Quad> quads = copied_faces.fill_quads(f);
    if (quads.empty()) continue;
    std::map<decltype(sim::MaterialId::value), double> totals;
    for (const sim::Quad& q : quads) {
      // Each quad counts with its whole area for the material under its centre, so a quad lying
      // across two materials goes to one of them.
      const sim::FaceId g = hull.arrangement.locate(select::quad_centre(q));
      const sim::MaterialId m = g < hull.face_material.size() ? hull.face_material[g] : sim::MaterialId{0};
      totals[m.value] += select::quad_area(q);
    }
    decltype(sim::MaterialId::value) material = 0;
    double best = -1.0;
    // The map runs from the lowest number up and only a larger area replaces the best, which
    // settles ties. Unpainted area competes as 0: with 1.0 under 0 and 1.0 under 4, 0 wins and the
    // face gets no mark.
    for (const auto& [m, area] : totals)
      if (area > best) material = m, best = area;
    if (material == 0) continue;
    // The dereference relies on `quads` not being empty, which was tested above.
    clip.paints.push_back({frame.apply(*select::largest_quad_centre(quads)), sim::MaterialId{material}});
  }

  std::vector<std::uint32_t> copied;
  for (sim::StructLine l : lines) {
    // The ids stay as they are in the clip, since the constraints and dimensions copied below name
    // their pieces by them.
    copied.push_back(l.id);
    l.a = frame.apply(l.a);
    l.b = frame.apply(l.b);
    clip.lines.push_back(l);
  }
  for (const sim::StructArc& a : arcs) {
    copied.push_back(a.id);
    clip.arcs.push_back(select::transform_arc(a, frame));
  }
  const sim::Sketch& sketch = scope.is_hull() ? design.sketch : design.turrets[*scope.turret].sketch;
  for (const sim::Constraint& c : sketch.constraints)
    if (!frame_bound(c) && pieces_copied(c.pieces(), copied)) clip.constraints.push_back(c);
  for (sim::Dimension d : sketch.dimensions)
    if (!frame_bound(d.measure) && pieces_copied(d.measure.pieces(), copied)) {
      // The label is turned but not shifted: it is treated as an offset, not as a point of the
      // drawing.
      d.label = turn_by_frame(d.label);
      clip.dimensions.push_back(std::move(d));
    }

  // True when the mount is itself being copied. What it carries then travels in that mount's
  // Carried record, and adding it as a loose part too would make it appear twice.
  const auto mount_selected = [&](std::optional<std::size_t> m) {
    return m && std::find(sel.parts.begin(), sel.parts.end(), SelPart{SelPart::Kind::Mount, *m}) != sel.parts.end();
  };
  const sim::Blueprint& d = design;
  for (const SelPart& p : sel.parts) {
    const std::size_t i = p.index;
    switch (p.kind) {
      // Hull parts are stored as they stand, with no frame applied.
      case SelPart::Kind::Engine: if (i < d.engines.size()) clip.engines.push_back(d.engines[i]); break;
      case SelPart::Kind::Track: if (i < d.tracks.size()) clip.tracks.push_back(d.tracks[i]); break;
      case SelPart::Kind::Tank: if (i < d.tanks.size()) clip.tanks.push_back(d.tanks[i]); break;
      case SelPart::Kind::Arm: if (i < d.arms.size()) clip.arms.push_back(d.arms[i]); break;
      case SelPart::Kind::Rail: if (i < d.rails.size()) clip.rails.push_back(d.rails[i]); break;
      case SelPart::Kind::Door: if (i < d.doors.size()) clip.doors.push_back(d.doors[i]); break;
      case SelPart::Kind::Wheel: if (i < d.wheels.size()) clip.wheels.push_back(d.wheels[i]); break;
      case SelPart::Kind::MedBay: if (i < d.medbays.size()) clip.medbays.push_back(d.medbays[i]); break;
      case SelPart::Kind::Mount:
        if (i < d.mounts.size() && d.mounts[i].turret < d.turrets.size()) {
          // The turret design goes along with its mount, so the clip does not depend on the
          // design's turret list. `mounts` and `carried` grow together, and entry i of one belongs
          // to entry i of the other.
          clip.mounts.push_back({d.mounts[i], d.turrets[d.mounts[i].turret]});
          clip.carried.push_back(Carried::of(d, i));
        }
        break;
      case SelPart::Kind::Gun:
        if (drawing->guns && i < drawing->guns->size()) {
          sim::GunSlot g = (*drawing->guns)[i];
          g.offset = frame.apply(g.offset);
          // The angle is carried over as a direction and read back, which holds for whatever axes
          // the frame has. With x_axis (0, 1), angle 0 becomes the direction (0, 1), a quarter
          // turn. The result lies within half a turn either side of 0.
          const Vec2 dir = turn_by_frame(Vec2::from_angle(g.angle));
          g.angle = sim::maths::atan2(dir.y, dir.x);
          clip.guns.push_back(std::move(g));
        }
        break;
      case SelPart::Kind::Rack:
        if (i < d.racks.size() && !mount_selected(d.racks[i].mount))
          if (auto r = carried::rack_placed(d, i)) {
            // The pose is in the hull frame now, so a mount left set would have it turned and
            // shifted again. No angles are passed, so the rack is copied as it lies with the
            // turret at rest.
            r->mount.reset();
            clip.racks.push_back(std::move(*r));
          }
        break;
      case SelPart::Kind::Station: {
        if (i >= d.stations.size()) break;
        std::optional<std::size_t> m;
        if (d.stations[i].mount) m = *d.stations[i].mount;
        if (mount_selected(m)) break;
        // A station whose mount index names nothing is left out.
        if (const auto at = carried::station_placed(d, i)) {
          sim::CrewStation s = d.stations[i];
          s.mount.reset();
          s.pos = *at;
          clip.stations.push_back(std::move(s));
        }
        break;
      }
      case SelPart::Kind::ScrapBin:
        if (i < d.scrap_bins.size() && !mount_selected(d.scrap_bins[i].mount))
          if (auto b = carried::bin_placed(d, i)) {
            b->mount.reset();
            clip.scrap_bins.push_back(std::move(*b));
          }
        break;
    }
  }

  const auto anchor = anchor_of(sel);
  if (!anchor) return std::nullopt;
  // The anchor is found in scope coordinates and moved after that, so it shares the hull frame
  // with everything else in the clip.
  clip.anchor = frame.apply(*anchor);
  // Snapped only in the hull's scope, and only with a step above 0.
  if (scope.is_hull() && grid_snap && grid_step > 0.0)
    clip.anchor = on_grid(clip.anchor, grid_step);

  // Reached when the selected indices no longer name anything. Paints, constraints and dimensions
  // are not asked about, since they mean nothing without the lines, arcs or parts they belong to.
  if (clip.lines.empty() && clip.arcs.empty() && clip.engines.empty() && clip.tracks.empty() && clip.mounts.empty() &&
      clip.guns.empty() && clip.tanks.empty() && clip.racks.empty() && clip.stations.empty() && clip.arms.empty() &&
      clip.rails.empty() && clip.doors.empty() && clip.wheels.empty() && clip.medbays.empty() &&
      clip.scrap_bins.empty())
    return std::nullopt;
  return clip;
}

std::optional<std::string> EditorState::copy_selection() {
  auto clip = clip_of_selection();
  // With nothing to copy, the earlier clipboard is kept.
  if (!clip) return std::nullopt;
  // Taken before the clip is moved from.
  std::string summary = clip->summary();
  clipboard = std::move(*clip);
  return summary;
}

}  // namespace client
