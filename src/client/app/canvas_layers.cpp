// The design on the Design and Firing range canvas, layer by layer over the
// grid: the hull's fills, the parts and stores, each mount's fills and guns,
// on the range the damage of the shots, the hull's drawing and snap points,
// each mount's turret drawing with its ring, marks and field of fire, and
// the markers of the design's problems.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <optional>
#include <vector>

#include <imgui.h>

#include "client/app/app.hpp"
#include "client/app/canvas.hpp"
#include "client/app/canvas_paint.hpp"
#include "client/drawings/draw.hpp"
#include "client/platform/painter.hpp"
#include "client/windows/motion.hpp"
#include "client/windows/sketch_draw.hpp"

namespace client::app {

namespace {

using painter::Rgba;
using painter::Stroke;
using paint::point;

// One mesh for many fills: two triangles per quad, each in its material's
// colour (the table's first for an index past it), moved two thirds toward
// the background for another scope.
void add_fills(ImDrawList& draw, const std::vector<Fill>& fills, const sim::MaterialTable& table, auto place,
               bool greyed) {
  if (fills.empty() || table.materials.empty()) return;
  const ImVec2 uv = ImGui::GetFontTexUvWhitePixel();
  draw.PrimReserve(static_cast<int>(fills.size() * 6), static_cast<int>(fills.size() * 4));
  for (const Fill& f : fills) {
    const std::size_t m = f.material.value < table.materials.size() ? f.material.value : 0;
    const auto& rgb = table.materials[m].color;
    const ImU32 c = draw::greyed_if(Rgba::opaque(rgb[0], rgb[1], rgb[2]), greyed).to_imgui();
    const auto base = static_cast<ImDrawIdx>(draw._VtxCurrentIdx);
    for (const sim::Vec2& corner : f.quad) draw.PrimWriteVtx(point(place(corner)), uv, c);
    draw.PrimWriteIdx(base);
    draw.PrimWriteIdx(static_cast<ImDrawIdx>(base + 1));
    draw.PrimWriteIdx(static_cast<ImDrawIdx>(base + 2));
    draw.PrimWriteIdx(base);
    draw.PrimWriteIdx(static_cast<ImDrawIdx>(base + 2));
    draw.PrimWriteIdx(static_cast<ImDrawIdx>(base + 3));
  }
}

bool within(const Rect& r, draw::Point p) { return p.x >= r.x0 - 4 && p.x <= r.x1 + 4 && p.y >= r.y0 - 4 && p.y <= r.y1 + 4; }

bool names_mount(const sim::Issue& issue, std::size_t mount) {
  const auto* m = std::get_if<sim::Subject::Mount>(&issue.subject.value);
  return m && m->index == mount;
}

// The same arc seen in the mirror across its frame's x axis.
sim::StructArc mirrored(sim::StructArc arc) {
  arc.center.y = -arc.center.y;
  arc.start = -(arc.start + arc.sweep);
  return arc;
}

constexpr Stroke erase_stroke{3.0f, Rgba{255, 80, 80, 255}};

// The stroke of line or arc `index` of the drawing being edited: the Erase
// tool's target, then the sketch's colour of it, then the plain one.
Stroke piece_stroke(const std::optional<LineOrArc>& erase, LineOrArc piece,
                    const std::optional<windows::sketch_draw::PieceColours>& colours, Stroke plain) {
  if (erase == piece) return erase_stroke;
  if (colours) {
    const auto& list = piece.kind == LineOrArc::Kind::Line ? colours->lines : colours->arcs;
    if (piece.index < list.size() && list[piece.index]) return {2.0f, *list[piece.index]};
  }
  return plain;
}

// A cross of two 7-point strokes over an arc's centre.
void centre_cross(painter::Painter& p, draw::Point c) {
  const Stroke s{1.0f, Rgba{160, 200, 255, 255}};
  p.line({c.x - 3.5f, c.y}, {c.x + 3.5f, c.y}, s);
  p.line({c.x, c.y - 3.5f}, {c.x, c.y + 3.5f}, s);
}

}  // namespace

void TavroselApp::draw_design_layers(ImDrawList& draw, painter::Painter& p, const Rect& r) {
  const View v = view;
  const draw::ScreenMap map{{v.ox, v.oy}, v.ppm};
  auto screen = [&v](sim::Vec2 at) { return view::to_screen(v, at); };
  const EditorState& e = editor;
  const sim::Vehicle& vehicle = e.compiled.vehicle;
  const sim::MaterialTable& table = vehicle.hull.table;
  const bool turret_scope = !e.scope.is_hull();
  const bool design = mode == Mode::Design;
  const std::optional<LineOrArc> erase =
      design && tool == Tool::Erase ? tools.erase_hover : std::optional<LineOrArc>{};
  const auto other_scope = [&](std::size_t i) { return turret_scope && vehicle.mounts[i].turret != *e.scope.turret; };

  // The hull's fills, then the parts and stores under the drawing.
  add_fills(draw, e.compiled.hull_fills, table, screen, turret_scope);
  const PartsFrame frame = parts_frame();
  draw_parts(p, frame);

  // Each mount's fills and guns, at the angle it stands at.
  for (std::size_t i = 0; i < vehicle.mounts.size() && i < e.compiled.mount_fills.size(); ++i) {
    const sim::CompiledMount& m = vehicle.mounts[i];
    const double a = i < frame.mount_angles.size() ? frame.mount_angles[i] : 0.0;
    const sim::Pose pose{m.pivot, a};
    add_fills(draw, e.compiled.mount_fills[i], table, [&](sim::Vec2 q) { return screen(pose.pos + q.rotated(a)); },
              other_scope(i));
    draw_part(p, frame, PartLayer::Guns, i);
  }
  if (mode == Mode::Range) draw_range_damage(p);

  // The hull's drawing: grey while a turret is edited; in the Design
  // workplace the sketch's colours and the Erase tool's target.
  {
    const std::optional<windows::sketch_draw::PieceColours> colours =
        design && !turret_scope ? windows::sketch_draw::piece_colors(e) : std::nullopt;
    const Stroke plain = turret_scope ? Stroke{1.5f, Rgba::opaque(87, 90, 95)} : Stroke{1.5f, Rgba::opaque(225, 230, 238)};
    const auto stroke = [&](LineOrArc::Kind kind, std::size_t i) {
      return turret_scope ? plain : piece_stroke(erase, {kind, i}, colours, plain);
    };
    for (std::size_t i = 0; i < e.design.lines.size(); ++i)
      p.line(map.to_screen(e.design.lines[i].a), map.to_screen(e.design.lines[i].b), stroke(LineOrArc::Kind::Line, i));
    for (std::size_t i = 0; i < e.design.arcs.size(); ++i)
      draw::draw_arc(p, map, e.design.arcs[i], {}, stroke(LineOrArc::Kind::Arc, i));
    if (!turret_scope)
      for (const sim::StructArc& arc : e.design.arcs) centre_cross(p, map.to_screen(arc.center));
    const Rgba snap = turret_scope ? Rgba::opaque(97, 98, 101) : Rgba::opaque(255, 255, 255);
    for (const sim::Vec2& at : e.compiled.hull_snaps)
      if (const draw::Point s = map.to_screen(at); within(r, s)) p.disc(s, 2.5f, snap);
  }

  // Each mount: its turret's drawing and snap points, its ring, its pivot,
  // its name, its marker and its field of fire.
  for (std::size_t i = 0; i < e.design.mounts.size() && i < vehicle.mounts.size(); ++i) {
    const sim::Mount& dm = e.design.mounts[i];
    if (dm.turret >= e.design.turrets.size()) continue;
    const sim::CompiledMount& m = vehicle.mounts[i];
    const double a = i < frame.mount_angles.size() ? frame.mount_angles[i] : 0.0;
    const sim::Pose pose{m.pivot, a};
    const bool edited = turret_scope && e.mount == i;
    const bool other = other_scope(i);
    auto place = [&](sim::Vec2 q) {
      if (dm.mirrored) q.y = -q.y;
      return draw::place(map, pose, q);
    };
    const sim::Turret& turret = e.design.turrets[dm.turret];
    const std::optional<windows::sketch_draw::PieceColours> colours =
        edited && design ? windows::sketch_draw::piece_colors(e) : std::nullopt;
    const Stroke plain = edited  ? Stroke{2.0f, Rgba::opaque(255, 235, 120)}
                         : other ? Stroke{1.5f, Rgba::opaque(90, 85, 69)}
                                 : Stroke{1.5f, Rgba::opaque(235, 215, 160)};
    const auto stroke = [&](LineOrArc::Kind kind, std::size_t k) {
      return edited && design ? piece_stroke(erase, {kind, k}, colours, plain) : plain;
    };
    for (std::size_t k = 0; k < turret.lines.size(); ++k)
      p.line(place(turret.lines[k].a), place(turret.lines[k].b), stroke(LineOrArc::Kind::Line, k));
    for (std::size_t k = 0; k < turret.arcs.size(); ++k)
      draw::draw_arc(p, map, dm.mirrored ? mirrored(turret.arcs[k]) : turret.arcs[k], pose,
                     stroke(LineOrArc::Kind::Arc, k));
    if (dm.turret < e.compiled.turret_snaps.size()) {
      const Rgba dot = other ? Rgba::opaque(97, 98, 101) : Rgba::opaque(255, 255, 255);
      for (const sim::Vec2& at : e.compiled.turret_snaps[dm.turret])
        if (const draw::Point s = place(at); within(r, s)) p.disc(s, edited ? 3.0f : 2.0f, dot);
    }
    if (edited)
      for (const sim::StructArc& arc : turret.arcs) centre_cross(p, place(arc.center));

    const draw::Point pivot = map.to_screen(m.pivot);
    const bool flagged = std::ranges::any_of(vehicle.issues, [&](const sim::Issue& issue) { return names_mount(issue, i); });
    const Rgba ring = draw::greyed_if(flagged  ? Rgba::opaque(255, 70, 70)
                                      : edited ? Rgba::opaque(120, 210, 255)
                                               : Rgba::opaque(110, 150, 200),
                                      other);
    const float radius = map.length(m.radius);
    p.circle(pivot, radius, {edited ? 1.8f : 1.0f, ring.faded(edited ? 0.8f : 0.35f)});
    const Stroke cross{1.0f, (other ? Rgba::opaque(52, 83, 101) : Rgba::opaque(120, 210, 255)).faded(0.8f)};
    p.line({pivot.x - 5, pivot.y}, {pivot.x + 5, pivot.y}, cross);
    p.line({pivot.x, pivot.y - 5}, {pivot.x, pivot.y + 5}, cross);
    {
      // Over its ring, or moved off the other names and marks; on a faint
      // plate, to be read over the parts.
      const painter::Point top{pivot.x, pivot.y - radius};
      labels::put(p, {.text = m.name,
                      .size = 12.0f,
                      .colour = other ? Rgba::opaque(49, 63, 83) : Rgba::opaque(110, 150, 200),
                      .anchor = top,
                      .at = {top.x, top.y - 4},
                      .side = {painter::Across::Centre, painter::Down::Bottom},
                      .priority = labels::priority::name,
                      .plate = labels::Plate{.fill = {0, 0, 0, 150}, .margin = 2.0f, .rounding = 2.0f}});
      labels::keep_clear(p, {top.x - 5, pivot.y - 5, top.x + 5, pivot.y + 5});
    }
    // The marker of the turret's balance: where the centre of mass of what
    // turns stands, in the turret's frame.
    {
      const draw::Point c = draw::place(map, pose, m.body.centre);
      const Rgba orange = other ? Rgba::opaque(97, 70, 36) : Rgba::opaque(255, 170, 60);
      p.circle(c, 4.0f, {1.5f, orange});
      p.disc(c, 1.5f, orange);
    }
    double longest = 0.0;
    for (const std::size_t g : m.guns)
      if (g < vehicle.guns.size()) longest = std::max(longest, vehicle.guns[g].gun.barrel_length);
    if (longest > 0.0) {
      const Rgba fire = other ? Rgba::opaque(42, 87, 56) : Rgba::opaque(90, 220, 120);
      const double c = m.traverse.centre;
      auto at = [&](double angle, double scale) {
        return map.to_screen(m.pivot + sim::Vec2{std::cos(angle), std::sin(angle)} * (longest * scale));
      };
      if (m.traverse.blocked) {
        const draw::Point q = at(c, 1.0);
        const Stroke red{2.0f, Rgba::opaque(255, 60, 60)};
        p.line({q.x - 5, q.y - 5}, {q.x + 5, q.y + 5}, red);
        p.line({q.x - 5, q.y + 5}, {q.x + 5, q.y - 5}, red);
      } else if (m.traverse.full_circle) {
        // 180 segments, the last point back on the first.
        p.polyline(draw::arc_points(map, m.pivot, longest, 0.0, 2.0 * std::numbers::pi, 180), false, {1.0f, fire});
      } else {
        const double from = c - m.traverse.room_neg, to = c + m.traverse.room_pos;
        constexpr double two_degrees = std::numbers::pi / 90.0;
        const int segments = std::max(2, static_cast<int>(std::ceil((to - from) / two_degrees)));
        p.polyline(draw::arc_points(map, m.pivot, longest, from, to, static_cast<std::size_t>(segments)), false,
                   {1.0f, fire});
        p.line(at(from, 0.94), at(from, 1.06), {1.5f, fire});
        p.line(at(to, 0.94), at(to, 1.06), {1.5f, fire});
      }
    }
  }

  // Where the design's problems lie.
  for (const sim::Issue& issue : vehicle.issues) {
    if (!issue.at) continue;
    const draw::Point c = map.to_screen(*issue.at);
    constexpr Rgba white{255, 255, 255, 255};
    p.disc(c, 9.0f, Rgba{255, 60, 60, 255});
    p.circle(c, 9.0f, {1.5f, white});
    p.text(c, {painter::Across::Centre, painter::Down::Centre}, 14.0f, white, "!");
  }
}

void TavroselApp::draw_motion_overlay(painter::Painter& p) {
  windows::Asked asked;
  windows::Context context = designer_context(asked);
  windows::motion::draw_overlay(context, p);
}

}  // namespace client::app
