/*
 * Paints sliding doors and a loader arm's reach, turning world or design geometry into screen
 * points through a ScreenMap. For a running unit, door statuses supply the moving leaves, which
 * are drawn with the unit's pose and overlaid with marks for jams, motion and waiting users. In
 * the design view, compiled doors, doors that do not fit and the placement preview are drawn
 * without a pose. These paths share a few helpers for the leaf, the arrow and the box along a
 * direction. Later strokes cover earlier ones, so the order of painter calls decides what stays
 * visible.
 */
#include "client/drawings/doors_draw.hpp"

#include <algorithm>
#include <cmath>
#include <variant>

#include <fmt/format.h>

#include "sim/automation/automation.hpp"
#include "sim/armour/material.hpp"
#include "sim/fittings/door.hpp"
#include "sim/fittings/door_status.hpp"
#include "sim/unit/unit.hpp"
#include "sim/core/angles.hpp"
#include "sim/core/format.hpp"

namespace client::doors_draw {

using draw::fade;
using draw::times;

namespace {

// A quarter turn that keeps the length: (1, 0) gives (0, 1). Callers pass a unit direction, so
// that offsets along the result are in metres.
sim::Vec2 normal_of(sim::Vec2 along) { return {-along.y, along.x}; }

Rgba material_colour(const sim::MaterialTable& table, sim::MaterialId id) {
  if (table.materials.empty()) return Rgba::opaque(128, 128, 128);
  // An id beyond the table falls back to entry 0, which exists because the empty table has already
  // returned grey.
  const std::size_t i = id.value < table.materials.size() ? id.value : 0;
  const auto& c = table.materials[i].color;
  return Rgba::opaque(c[0], c[1], c[2]);
}

// A box ±half_along along `along` and ±half_across across it about `centre`.
std::array<sim::Vec2, 4> along_box(sim::Vec2 centre, sim::Vec2 along, double from, double to, double half_across) {
  // The offsets from and to are signed and need not be symmetric: the preview's pocket runs from
  // hw to 3 * hw. The corners go round the outline in order, as a fill or closed line needs;
  // swapping two would cross the shape over itself.
  const sim::Vec2 n = normal_of(along) * half_across;
  return {centre + along * from - n, centre + along * to - n, centre + along * to + n, centre + along * from + n};
}

constexpr draw::Anchor centred{painter::Across::Centre, painter::Down::Centre};

}  // namespace

// A door too narrow for the crew is a hatch for machines: that one flag
// decides between the machines' tint and the crew door's, so the hatch tint
// of its own (255, 190, 80) never comes into play.
Rgba tint(const sim::CompiledDoor& door) {
  if (!door.crew_fit) return Rgba::opaque(255, 120, 90);
  return Rgba::opaque(110, 220, 170);
}

std::vector<Point> quad_points(const ScreenMap& map, const sim::Pose& pose, std::span<const sim::Vec2> points) {
  return draw::place_all(map, pose, points);
}

// Fill and outline use the same thickened corners, so they stay aligned. A stroke of zero width,
// or one whose colour is zero in every channel, leaves the fill alone.
void draw_leaf(Painter& painter, const ScreenMap& map, const sim::Pose& pose, const std::array<sim::Vec2, 4>& corners,
               Rgba fill, Stroke stroke) {
  const auto thick = draw::thickened(corners, map.scale);
  const std::vector<Point> p = quad_points(map, pose, thick);
  painter.fill_convex(p, fill);
  if (stroke.width > 0 && !(stroke.colour == Rgba{0, 0, 0, 0})) painter.polyline(p, true, stroke);
}

void arrow(Painter& painter, Point from, Point to, Stroke stroke) {
  painter.line(from, to, stroke);
  const float dx = to.x - from.x, dy = to.y - from.y, l = std::hypot(dx, dy);
  // Below one pixel the direction is meaningless and the division could be by zero, so only the
  // shaft is drawn. The negated test also turns away NaN.
  if (!(l >= 1.0f)) return;
  // The head's length follows the stroke but is at least 5 px: a 1.5 px stroke would give 4.5, so
  // it gets 5, and at 0.6 to either side it is 6 px wide.
  const float h = std::max(3 * stroke.width, 5.0f);
  const float ux = dx / l, uy = dy / l, nx = -uy, ny = ux;
  const std::array<Point, 3> head{to, Point{to.x - h * ux + 0.6f * h * nx, to.y - h * uy + 0.6f * h * ny},
                                  Point{to.x - h * ux - 0.6f * h * nx, to.y - h * uy - 0.6f * h * ny}};
  painter.fill_convex(head, stroke.colour);
}

// Set at a fixed distance from the wall's middle, a word wider than the
// wall is deep reached back over the door ("hut", its "s" under the leaf):
// the word's own half extent towards the door is added.
void draw_state_word(Painter& painter, const ScreenMap& map, const sim::CompiledDoor& door, Rgba colour,
                     std::string_view word) {
  // The direction is measured between two mapped points, so any turn or flip in the map is already
  // in it. It points to the side opposite normal_of(door.dir).
  const Point mid = map.to_screen(door.pos);
  const Point right = map.to_screen(door.pos + sim::Vec2{door.dir.y, -door.dir.x});
  const float dx = right.x - mid.x, dy = right.y - mid.y, n = std::hypot(dx, dy);
  if (!(n > 0.0f)) return;
  const float ux = dx / n, uy = dy / n;
  const Point size = painter.text_size(11.0f, word);
  // Three parts add up in pixels: half the wall's depth (at least 2.5), a gap of 0.1 m (at least
  // 3) and the word's half extent along the direction. A word of 30 by 12 px adds 15 when pushed
  // sideways but 6 when pushed straight up or down.
  const float reach = std::max(map.length(door.thickness * 0.5), 2.5f) + std::max(map.length(0.1), 3.0f) +
                      (std::fabs(ux) * size.x + std::fabs(uy) * size.y) / 2.0f;
  painter.text({mid.x + ux * reach, mid.y + uy * reach}, painter::Anchor{painter::Across::Centre, painter::Down::Centre},
               11.0f, colour, word);
}

void draw_unit_doors(Painter& painter, const ScreenMap& map, const sim::Unit& unit, float f) {
  const auto& doors = unit.vehicle.doors;
  const std::vector<sim::DoorStatus> statuses = sim::door::statuses(unit.doors, doors, sim::DoorUserNames{});
  const float scale = static_cast<float>(map.scale);
  // Statuses and doors are paired by index, and the shorter list ends the loop.
  for (std::size_t i = 0; i < statuses.size() && i < doors.size(); ++i) {
    const sim::DoorStatus& s = statuses[i];
    const sim::CompiledDoor& door = doors[i];
    const Rgba t0 = tint(door);
    const Rgba t = fade(t0.r, t0.g, t0.b, f);
    // The dark doorway at the shut position goes down first, so that the leaf at its present
    // position covers it where they overlap. The clamp keeps the alpha within a byte before the
    // cast: f of 0.5 gives 60.
    if (s.open > 1e-6)
      draw_leaf(painter, map, unit.pose, door.quad,
                Rgba{0, 0, 0, static_cast<std::uint8_t>(std::clamp(120.0f * f, 0.0f, 255.0f))}, {1.0f, times(t, 0.6f)});
    const Rgba m = material_colour(unit.vehicle.hull.table, door.material);
    draw_leaf(painter, map, unit.pose, s.quad, fade(m.r, m.g, m.b, f), {1.2f, t});
    // The scale is in pixels per metre. Under 25 a door 0.8 m wide spans less than 20 px, so the
    // marks below are left out.
    if (scale < 25) continue;
    const Point c = draw::place(map, unit.pose, door.pos);
    if (s.look == sim::DoorLook::JammedOpen || s.look == sim::DoorLook::JammedShut) {
      const float r = std::clamp(0.35f * static_cast<float>(door.width) * scale, 4.0f, 14.0f);
      const Stroke red{2.0f, fade(255, 70, 50, f)};
      painter.line({c.x - r, c.y - r}, {c.x + r, c.y + r}, red);
      painter.line({c.x - r, c.y + r}, {c.x + r, c.y - r}, red);
    } else if (s.look == sim::DoorLook::Opening || s.look == sim::DoorLook::Shutting) {
      const bool opening = s.look == sim::DoorLook::Opening;
      // The arrow lies 0.07 m off the leaf's face and spans half the door's width. Opening runs
      // along door.dir and shutting swaps the two ends.
      const sim::Vec2 middle = door.pos + door.normal() * (door.thickness / 2 + 0.07);
      const sim::Vec2 a = middle - door.dir * (door.width / 4), b = middle + door.dir * (door.width / 4);
      arrow(painter, draw::place(map, unit.pose, opening ? a : b), draw::place(map, unit.pose, opening ? b : a),
            {1.5f, t});
      // The time left stands beyond the edge opposite door.dir, clear of the side the leaf slides
      // towards.
      if (scale >= 60)
        painter.text(draw::place(map, unit.pose, door.pos - door.dir * (door.width / 2 + 0.3)), centred, 11.0f, t,
                     fmt::format("{} {} s", opening ? "opening" : "shutting", sim::fixed(s.seconds, 1)));
    }
    // The ring shows for any kind of user while the door is not quite fully open; the dots on it
    // stand for crew alone.
    if (!s.wanted.empty() && s.open < 0.999999) {
      const float r = std::clamp(0.55f * static_cast<float>(door.width) * scale, 6.0f, 22.0f);
      painter.circle(c, r, {1.5f, fade(255, 215, 110, 0.85f * f)});
      int k = 0;
      for (const sim::DoorUser& user : s.wanted) {
        // Other users are passed over before k counts, so they leave no gap between the dots. At
        // most four are drawn, starting straight above the centre and 0.5 rad apart, the last at
        // 1.5 rad.
        if (!std::holds_alternative<sim::DoorUser::Crew>(user.value)) continue;
        if (k == 4) break;
        const float a = static_cast<float>(k) * 0.5f - static_cast<float>(sim::half_pi);
        painter.disc({c.x + r * std::cos(a), c.y + r * std::sin(a)}, 2.5f, fade(255, 215, 110, f));
        ++k;
      }
    }
  }
}

void draw_compiled_door(Painter& painter, const ScreenMap& map, const sim::MaterialTable& materials,
                        const sim::CompiledDoor& door, DesignLook look) {
  const Rgba t = draw::greyed_if(tint(door), look.greyed);
  const Rgba m = draw::greyed_if(material_colour(materials, door.material), look.greyed);
  // One edge has to stand for several states, so the order matters: flagged outranks selected,
  // which outranks hovered.
  const Stroke edge = look.flagged    ? draw::flagged_edge
                      : look.selected ? draw::selected_edge
                      : look.hovered  ? draw::hovered_edge
                                      : Stroke{1.5f, t};
  draw_leaf(painter, map, {}, door.quad, times(m, 0.75f), edge);
  // The pocket is the shut leaf moved one door width along door.dir: a leaf from -0.4 to 0.4 m has
  // its pocket from 0.4 to 1.2 m, edge to edge with it.
  std::array<sim::Vec2, 4> pocket = door.quad;
  for (sim::Vec2& p : pocket) p = p + door.dir * door.width;
  painter.dashed(quad_points(map, {}, draw::thickened(pocket, map.scale)), true, {1.2f, times(t, 0.8f)}, {4, 3});
  const sim::Vec2 n = door.normal();
  // The mark reaches 0.12 m past the face but is at least 0.15 m long: a thickness of 0.04 m would
  // give 0.14 and gets 0.15. A crew door has it dashed through both sides, a machine hatch solid
  // on the normal's side only.
  const double k = std::max(door.thickness / 2 + 0.12, 0.15);
  if (door.crew_fit) {
    const std::array<Point, 2> mark{map.to_screen(door.pos + n * k), map.to_screen(door.pos - n * k)};
    painter.dashed(mark, false, {1.2f, times(t, 0.9f)}, {3, 2});
  } else {
    painter.line(map.to_screen(door.pos), map.to_screen(door.pos + n * k), {1.2f, times(t, 0.9f)});
  }
  const double h = door.thickness / 2 + 0.06;
  // The arrow runs from 0.3 widths behind the centre to 0.9 ahead, so its tip ends 0.4 widths
  // inside the pocket. The name goes on the other face, out of its way.
  arrow(painter, map.to_screen(door.pos - door.dir * (0.3 * door.width) + n * h),
        map.to_screen(door.pos + door.dir * (0.9 * door.width) + n * h), {1.3f, times(t, 0.85f)});
  if (map.scale >= 45)
    labels::put(painter, {.text = door.name,
                          .size = 11.0f,
                          .colour = look.greyed ? draw::greyed_name_colour : draw::name_colour,
                          .anchor = map.to_screen(door.pos),
                          .at = map.to_screen(door.pos - n * (2.5 * h)),
                          .side = centred,
                          .priority = labels::priority::name});
}

void draw_unfitted_door(Painter& painter, const ScreenMap& map, const sim::Door& door, DesignLook look) {
  const sim::Vec2 u{std::cos(door.angle), std::sin(door.angle)};
  // An unfitted door has only a centre, an angle and a width to draw from, so its depth is a fixed
  // 0.05 m.
  const auto box = draw::thickened(along_box(door.pos, u, -door.width / 2, door.width / 2, 0.025), map.scale);
  // Red says it does not fit; being named by a problem (as such a door
  // always is) keeps that red out of the grey of another scope.
  const Rgba colour = look.selected  ? draw::selected_edge.colour
                      : look.hovered ? draw::hovered_edge.colour
                                     : draw::greyed_if(Rgba{255, 60, 60, 255}, look.greyed && !look.flagged);
  painter.dashed(quad_points(map, {}, box), true, {2.0f, colour}, {4, 3});
  if (map.scale >= 45)
    labels::put(painter, {.text = door.name,
                          .size = 11.0f,
                          .colour = colour,
                          .anchor = map.to_screen(door.pos),
                          .at = map.to_screen(door.pos),
                          .side = {painter::Across::Centre, painter::Down::Bottom},
                          .priority = labels::priority::name});
}

// Fit is tested first, so passable counts only for a door that fits. That flag makes the choice,
// not a comparison with the 0.45 in the text: a fitting 0.3 m door without it reads as machines
// only.
std::string preview_text(const DoorPreview& preview) {
  if (!preview.fits) return fmt::format("{} m: does not fit", sim::fixed(preview.width, 2));
  if (preview.passable) return fmt::format("{} m: the crew fit", sim::fixed(preview.width, 2));
  return fmt::format("{} m: machines only (crew need {} m)", sim::fixed(preview.width, 2), sim::fixed(0.45, 2));
}

void draw_door_preview(Painter& painter, const ScreenMap& map, const DoorPreview& preview, float f) {
  const Rgba t = preview.fits ? fade(110, 200, 255, f) : fade(255, 90, 80, f);
  const double hw = preview.width / 2, hd = preview.thickness / 2;
  const auto body = draw::thickened(along_box(preview.centre, preview.slide, -hw, hw, hd), map.scale);
  painter.polygon(quad_points(map, {}, body), times(t, 0.35f), {2.0f, t});
  if (preview.fits) {
    // The pocket starts at the leaf's edge and is one full width long: for 0.8 m, from 0.4 to 1.2
    // m along the slide. It is left out where the door does not fit.
    const auto pocket = draw::thickened(along_box(preview.centre, preview.slide, hw, 3 * hw, hd), map.scale);
    painter.dashed(quad_points(map, {}, pocket), true, {1.3f, t}, {4, 3});
  }
  // The words wait until the preview has almost fully faded in, while the shapes fade with f from
  // the start.
  if (f >= 0.9f) {
    const Point at = map.to_screen(preview.centre + normal_of(preview.slide) * (hd + 0.1));
    draw::label(painter, {at.x, at.y - 6}, {painter::Across::Centre, painter::Down::Bottom}, preview_text(preview), t,
                labels::priority::note);
  }
}

// Neighbouring rays bound one slice each of three zones: reachable with doors shut, gained through
// open doors, and cut off by walls within the arm's reach. The rays must therefore come in order
// of bearing, and one ray alone bounds nothing. The factor s scales every opacity.
void draw_reach_profile(Painter& painter, const ScreenMap& map, const sim::LoaderArm& arm,
                        std::span<const sim::BoomRay> rays, float s, bool greyed) {
  if (!(s > 0) || rays.size() < 2) return;
  const Rgba a = greyed ? Rgba::opaque(52, 77, 101) : Rgba::opaque(120, 190, 255);
  const Rgba d = greyed ? Rgba::opaque(97, 80, 46) : Rgba::opaque(255, 200, 90);
  const Rgba b = greyed ? Rgba::opaque(90, 43, 43) : Rgba::opaque(235, 90, 80);
  auto at = [&](double bearing, double r) {
    return map.to_screen(arm.pos + sim::Vec2{std::cos(bearing), std::sin(bearing)} * std::max(r, 0.0));
  };
  auto shut = [](const sim::BoomRay& r) { return std::max(r.to_door, 0.0); };
  auto open = [](const sim::BoomRay& r) { return std::max(r.to_wall, 0.0); };
  struct Mesh {
    std::vector<Point> vertices;
    std::vector<std::uint32_t> indices;
    // The quadrilateral p0 p1 p2 p3 as two triangles.
    void add(Point p0, Point p1, Point p2, Point p3) {
      // Indices count from the vertices already held, so a second quadrilateral uses 4, 5, 6 and
      // 4, 6, 7.
      const auto base = static_cast<std::uint32_t>(vertices.size());
      vertices.insert(vertices.end(), {p0, p1, p2, p3});
      indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
  } wedges, doorways, blocked;
  const Point pivot = map.to_screen(arm.pos);
  for (std::size_t i = 0; i + 1 < rays.size(); ++i) {
    const sim::BoomRay &r0 = rays[i], &r1 = rays[i + 1];
    // The pivot is passed twice, which leaves the second triangle without area: the slice is
    // really one triangle.
    if (shut(r0) > 1e-6 || shut(r1) > 1e-6)
      wedges.add(pivot, at(r0.bearing, shut(r0)), at(r1.bearing, shut(r1)), pivot);
    // Taking the larger distance closes the band where a ray gains nothing. With shut 1.0 and open
    // 1.8 beside a ray at 1.2 for both, it tapers from 0.8 m to nothing instead of folding back.
    if (open(r0) > shut(r0) + 1e-6 || open(r1) > shut(r1) + 1e-6)
      doorways.add(at(r0.bearing, shut(r0)), at(r0.bearing, std::max(open(r0), shut(r0))),
                   at(r1.bearing, std::max(open(r1), shut(r1))), at(r1.bearing, shut(r1)));
    // The same taper applies here: a reach of 2.5 m with a wall at 1.8 m gives a band of 0.7 m,
    // shrinking to nothing at a ray whose wall lies beyond the reach.
    if (arm.reach > open(r0) + 1e-6 || arm.reach > open(r1) + 1e-6)
      blocked.add(at(r0.bearing, open(r0)), at(r0.bearing, std::max(arm.reach, open(r0))),
                  at(r1.bearing, std::max(arm.reach, open(r1))), at(r1.bearing, open(r1)));
  }
  if (!wedges.indices.empty()) painter.fill_mesh(wedges.vertices, wedges.indices, times(a, 0.09f * s));
  if (!doorways.indices.empty()) painter.fill_mesh(doorways.vertices, doorways.indices, times(d, 0.16f * s));
  if (!blocked.indices.empty()) painter.fill_mesh(blocked.vertices, blocked.indices, times(b, 0.07f * s));
  std::vector<Point> line;
  line.reserve(rays.size());
  for (const sim::BoomRay& r : rays) line.push_back(at(r.bearing, shut(r)));
  painter.polyline(line, false, {1.4f, times(a, 0.9f * s)});
  // One ray gaining over a millimetre is enough to draw the dashed line across all rays; where no
  // door adds anything it runs along the solid one.
  if (std::ranges::any_of(rays, [&](const sim::BoomRay& r) { return open(r) > shut(r) + 0.001; })) {
    line.clear();
    for (const sim::BoomRay& r : rays) line.push_back(at(r.bearing, open(r)));
    painter.dashed(line, false, {1.4f, times(d, 0.9f * s)}, {5, 3});
  }
  line.clear();
  for (const sim::BoomRay& r : rays) line.push_back(at(r.bearing, arm.reach));
  painter.dashed(line, false, {1.0f, times(b, 0.6f * s)}, {3, 4});
  // An arm that turns full circle has no side limits. For a smaller arc the first and last rays
  // are its sides, drawn out to the shut-door distance.
  if (arm.arc < sim::two_pi - 1e-9) {
    const Stroke edge{1.0f, times(a, 0.7f * s)};
    painter.line(pivot, at(rays.front().bearing, shut(rays.front())), edge);
    painter.line(pivot, at(rays.back().bearing, shut(rays.back())), edge);
  }
}

}  // namespace client::doors_draw
