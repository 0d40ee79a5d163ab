/*
 * Turns parts of a unit or a design into painter calls: a shape in its own frame is turned and
 * moved by a pose, shown through the screen map, then filled or stroked in points. The geometry
 * helpers at the top feed the part drawings below, which hold no state of their own and depend on
 * painting order, later shapes covering earlier ones. Colours carry their alpha already multiplied
 * into the channels, so fading scales all four numbers together. Sizes that would vanish when
 * zoomed out are held to a minimum in points.
 */
#include "client/drawings/draw.hpp"

#include <algorithm>
#include <cmath>
#include <variant>

#include <fmt/format.h>

#include "client/editor/carried.hpp"
#include "client/editor/editor_state.hpp"
#include "client/selection/picked.hpp"
#include "sim/automation/automation.hpp"
#include "sim/design/design.hpp"
#include "sim/fittings/drivetrain.hpp"
#include "sim/shell/shell.hpp"
#include "sim/design/mount.hpp"
#include "sim/core/angles.hpp"
#include "sim/core/format.hpp"

namespace client::draw {

namespace {

// Turns a point about the origin, so (1, 0) by a quarter turn gives (0, 1). Callers add the pose's
// position afterwards; adding it first would swing the part round the origin.
sim::Vec2 turned(sim::Vec2 p, double angle) {
  const double c = std::cos(angle), s = std::sin(angle);
  return {p.x * c - p.y * s, p.x * s + p.y * c};
}

// Rounds to the nearest whole number and holds it within 0 to 255, because casting a float outside
// the byte's range is undefined. 127.5 gives 128, and 300 gives 255.
std::uint8_t channel(float v) {
  const float x = v + 0.5f;
  return static_cast<std::uint8_t>(x <= 0.0f ? 0.0f : x >= 255.0f ? 255.0f : x);
}

}  // namespace

Point place(const ScreenMap& map, const sim::Pose& pose, sim::Vec2 p) {
  return map.to_screen(pose.pos + turned(p, pose.angle));
}

// Gives what place gives for each point, in the same order, but takes the sine and cosine once for
// the whole list.
std::vector<Point> place_all(const ScreenMap& map, const sim::Pose& pose, std::span<const sim::Vec2> points) {
  std::vector<Point> out;
  out.reserve(points.size());
  const double c = std::cos(pose.angle), s = std::sin(pose.angle);
  for (const sim::Vec2& p : points)
    out.push_back(map.to_screen(pose.pos + sim::Vec2{p.x * c - p.y * s, p.x * s + p.y * c}));
  return out;
}

// The corners run round the box from its back end: 0 and 3 lie across one end, 1 and 2 across the
// other. thickened relies on this order. hl and hw are half the length and half the width.
std::array<sim::Vec2, 4> box(sim::Vec2 centre, double angle, double hl, double hw) {
  const double c = std::cos(angle), s = std::sin(angle);
  auto at = [&](double x, double y) { return centre + sim::Vec2{x * c - y * s, x * s + y * c}; };
  return {at(-hl, -hw), at(hl, -hw), at(hl, hw), at(-hl, hw)};
}

// Widens a thin box to 5 points on the screen and keeps its length. v is half the thickness, u and
// w the middles of the two ends. At a scale of 10, g is 0.25, so a box 0.1 thick grows to 0.5,
// which is 5 points.
std::array<sim::Vec2, 4> thickened(const std::array<sim::Vec2, 4>& c, double scale) {
  sim::Vec2 v = (c[3] - c[0]) * 0.5;
  const sim::Vec2 u = (c[0] + c[3]) * 0.5, w = (c[1] + c[2]) * 0.5;
  const double g = 2.5 / std::max(scale, 1e-6);
  const double len = sim::geom::length(v);
  // A box with no thickness at all gives no direction to widen in, so it stays flat rather than
  // dividing by zero.
  if (len < g && len > 1e-12) v = v * (g / len);
  return {u - v, w - v, w + v, u + v};
}

// The point a distance s along the line, held to its ends: a negative s gives the first point, one
// past the end the last, and an empty line gives (0, 0). Along (0, 0), (3, 0), (3, 4) with s = 5,
// the first segment uses up 3, and the 2 left of the next 4 give (3, 2).
sim::Vec2 point_along(std::span<const sim::Vec2> points, double s) {
  if (points.empty()) return {0, 0};
  double left = s > 0 ? s : 0.0;
  for (std::size_t i = 0; i + 1 < points.size(); ++i) {
    const double l = sim::geom::length(points[i + 1] - points[i]);
    // Repeated points make a segment of no length, which would divide by zero below.
    if (!(l > 0)) continue;
    if (left <= l) return points[i] + (points[i + 1] - points[i]) * (left / l);
    left -= l;
  }
  return points.back();
}

double polyline_length(std::span<const sim::Vec2> points) {
  double sum = 0;
  for (std::size_t i = 0; i + 1 < points.size(); ++i) sum += sim::geom::length(points[i + 1] - points[i]);
  return sum;
}

// Takes a straight colour and gives it at strength f with the alpha multiplied in: (122, 130, 142)
// at 0.5 becomes (61, 65, 71, 128).
Rgba fade(std::uint8_t r, std::uint8_t g, std::uint8_t b, float f) {
  return {channel(r * f), channel(g * f), channel(b * f), channel(255.0f * f)};
}

// Fades a colour whose alpha is already multiplied in, so the channels shrink along with the
// alpha.
Rgba times(Rgba c, float f) { return {channel(c.r * f), channel(c.g * f), channel(c.b * f), channel(c.a * f)}; }

// Moves a colour two thirds of the way to the dark grey (18, 20, 24) and keeps its alpha. An
// opaque (122, 130, 142) becomes (53, 57, 63).
Rgba greyed(Rgba c) {
  constexpr float k = 0.6666667f;
  auto toward = [](std::uint8_t v, float target) {
    const float x = std::round(static_cast<float>(v) + (target - static_cast<float>(v)) * k);
    return static_cast<unsigned>(std::clamp(x, 0.0f, 255.0f));
  };
  const unsigned r = toward(c.r, 18), g = toward(c.g, 20), b = toward(c.b, 24);
  if (c.a == 0) return {0, 0, 0, 0};
  if (c.a == 255) return {static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(b), 255};
  // The stored channels are taken as straight ones and multiplied by the
  // alpha again; the numbers are kept as they are fixed.
  auto mul = [a = c.a](unsigned x) { return static_cast<std::uint8_t>((x * a + 127) / 255); };
  return {mul(r), mul(g), mul(b), c.a};
}

Rgba warhead_colour(const sim::Shell& shell) {
  const auto& w = shell.warhead.value;
  if (std::holds_alternative<sim::Warhead::Explosive>(w)) return Rgba::opaque(196, 190, 70);
  if (std::holds_alternative<sim::Warhead::ShapedCharge>(w)) return Rgba::opaque(90, 196, 220);
  if (std::holds_alternative<sim::Warhead::Cluster>(w)) return Rgba::opaque(186, 128, 226);
  return Rgba::opaque(168, 178, 192);
}

// The anchor and the starting place are the same point, with the text set to the given side of it.
// The text is copied, so the caller's view need not outlive the call.
void label(Painter& painter, Point pos, Anchor anchor, std::string_view text, Rgba colour, int priority) {
  labels::put(painter, {.text = std::string(text),
                        .size = 13.0f,
                        .colour = colour,
                        .anchor = pos,
                        .at = pos,
                        .side = anchor,
                        .priority = priority,
                        .plate = labels::Plate{}});
}

// Both ends are included, so n steps give n + 1 points: from 0 to a half turn with n = 4, five
// points 45 degrees apart. No steps give no points, which also keeps n out of the division.
std::vector<Point> arc_points(const ScreenMap& map, sim::Vec2 centre, double radius, double start, double end,
                              std::size_t n) {
  std::vector<Point> out;
  if (n == 0) return out;
  out.reserve(n + 1);
  for (std::size_t i = 0; i <= n; ++i) {
    const double a = start + static_cast<double>(i) * (end - start) / static_cast<double>(n);
    out.push_back(map.to_screen(centre + sim::Vec2{std::cos(a), std::sin(a)} * radius));
  }
  return out;
}

void draw_arc(Painter& painter, const ScreenMap& map, const sim::StructArc& arc, const sim::Pose& pose,
              Stroke stroke) {
  if (!stroke.visible()) return;
  std::vector<Point> points = place_all(map, pose, arc.points());
  // The polyline is drawn open, so a full circle needs its first point again at the end to close
  // the gap.
  if (arc.sweep >= sim::whole_circle_from && !points.empty()) points.push_back(points.front());
  if (points.size() < 2) return;
  painter.polyline(points, false, stroke);
}

namespace {

// The corners already include the part's own position and angle, so they go through a default
// pose.
void closed(Painter& painter, const ScreenMap& map, std::span<const sim::Vec2> corners, Stroke stroke) {
  const std::vector<Point> p = place_all(map, sim::Pose{}, corners);
  painter.polyline(p, true, stroke);
}

}  // namespace

// Outlines the picked part in the given stroke. The mount's circle and the door's thickness come
// from the compiled vehicle, the other shapes from the design. An index with no part behind it
// draws nothing, so each case tests its index or its lookup before use.
void draw_part_outline(Painter& painter, const ScreenMap& map, const EditorState& editor, const Picked& picked,
                       Stroke stroke) {
  if (!stroke.visible()) return;
  const sim::Blueprint& d = editor.design;
  const sim::Vehicle& v = editor.compiled.vehicle;
  const std::size_t i = picked.index;
  const float scale = static_cast<float>(map.scale);
  switch (picked.kind) {
    case Picked::Kind::Gun: {
      if (i >= d.mounts.size() || d.mounts[i].turret >= d.turrets.size()) return;
      const sim::Mount& m = d.mounts[i];
      const sim::Turret& t = d.turrets[m.turret];
      if (picked.slot >= t.guns.size()) return;
      const sim::Pose pose{m.pivot, m.rest_angle};
      // The index names the mount and the slot the gun within its turret. Each outline is a copy,
      // so a mirrored mount can flip it across the gun's axis here, before the pose turns it,
      // without touching the design.
      for (sim::geom::Box outline : {t.guns[picked.slot].barrel_outline(), t.guns[picked.slot].breech_outline()}) {
        if (m.mirrored)
          for (sim::Vec2& p : outline) p.y = -p.y;
        painter.polyline(place_all(map, pose, outline), true, stroke);
      }
      return;
    }
    case Picked::Kind::Engine:
      if (i < d.engines.size()) closed(painter, map, d.engines[i].outline(), stroke);
      return;
    case Picked::Kind::Track:
      if (i < d.tracks.size()) closed(painter, map, d.tracks[i].outline(), stroke);
      return;
    case Picked::Kind::Mount:
      if (i < v.mounts.size()) painter.circle(map.to_screen(v.mounts[i].pivot), map.length(v.mounts[i].radius), stroke);
      return;
    case Picked::Kind::Tank:
      if (i < d.tanks.size()) {
        const sim::FuelTank& t = d.tanks[i];
        closed(painter, map, box(t.pos, t.angle, t.length / 2, t.width / 2), stroke);
      }
      return;
    case Picked::Kind::Rack:
      if (const auto r = carried::rack_placed(d, i))
        closed(painter, map, box(r->pos, r->angle, r->length / 2, r->width / 2), stroke);
      return;
    case Picked::Kind::Station:
      if (const auto p = carried::station_placed(d, i))
        painter.circle(map.to_screen(*p), std::max(0.25f * scale, 3.0f) * 1.45f, stroke);
      return;
    case Picked::Kind::Arm:
      if (i < d.arms.size())
        painter.circle(map.to_screen(d.arms[i].pos),
                       std::max(static_cast<float>(d.arms[i].rating().pedestal_half_width) * scale + 4.0f, 7.0f), stroke);
      return;
    case Picked::Kind::Rail:
      if (i < d.rails.size())
        for (const auto& strip : d.rails[i].strips()) closed(painter, map, strip, stroke);
      return;
    case Picked::Kind::Door: {
      if (i >= d.doors.size()) return;
      const sim::Door& door = d.doors[i];
      // Half the depth used for a door that has no compiled counterpart; it equals that of a door
      // in a wall 0.05 thick, (0.05 + 0.04) / 2.
      double h = 0.045;
      for (const sim::CompiledDoor& c : v.doors)
        if (c.index == i) {
          // Compiled doors are matched by the design index they carry, not by their place in the
          // list.
          h = (c.thickness + 0.04) / 2;
          break;
        }
      closed(painter, map, thickened(box(door.pos, door.angle, door.width / 2, h), map.scale), stroke);
      return;
    }
    case Picked::Kind::Wheel:
      if (i < d.wheels.size()) {
        const sim::Wheel& w = d.wheels[i];
        closed(painter, map, thickened(box(w.pos, w.angle, w.diameter / 2, w.width / 2), map.scale), stroke);
      }
      return;
    case Picked::Kind::MedBay:
      if (i < d.medbays.size()) {
        const sim::MedBay& b = d.medbays[i];
        closed(painter, map, box(b.pos, b.angle, b.length / 2, b.width / 2), stroke);
      }
      return;
    case Picked::Kind::ScrapBin:
      if (const auto b = carried::bin_placed(d, i))
        closed(painter, map, box(b->pos, b->angle, b->length / 2, b->width / 2), stroke);
      return;
  }
}

// Each wound is a dark hole with a rim one point wider all round. The whole rim goes down before
// the hole, or the end discs of the rim would cover the hole's line. The discs round off the ends
// of the line.
void draw_wounds(Painter& painter, const ScreenMap& map, std::span<const WoundMark> marks) {
  constexpr Rgba rim{150, 70, 30, 255}, hole{14, 14, 16, 255};
  for (const WoundMark& m : marks) {
    const float r = std::max(static_cast<float>(m.radius * map.scale), 1.5f);
    const Point a = map.to_screen(m.a), b = map.to_screen(m.b);
    // A mark whose ends coincide has no line to draw, so one disc of each colour is enough.
    if (!(m.a == m.b)) {
      painter.line(a, b, {2 * r + 2, rim});
      painter.disc(a, r + 1, rim);
      painter.disc(b, r + 1, rim);
      painter.line(a, b, {2 * r, hole});
      painter.disc(a, r, hole);
      painter.disc(b, r, hole);
    } else {
      painter.disc(a, r + 1, rim);
      painter.disc(a, r, hole);
    }
  }
}

// The gun lies along the pose's x axis, with the breech behind 0 and the barrel ahead of it.
// Widths follow the calibre: at 0.1 the breech is 0.3 wide and the barrel 0.16.
void draw_gun_look(Painter& painter, const ScreenMap& map, const sim::Gun& gun, const sim::Pose& pose, GunLook look) {
  const double c = gun.caliber;
  const Rgba body = greyed_if(fade(122, 130, 142, look.fade), look.greyed);
  // The greyed numbers are what greyed makes of (122, 130, 142), worked out beforehand and then
  // faded. Sending the faded colour through greyed would multiply it by its alpha twice.
  const Rgba recoil = look.greyed ? fade(53, 57, 63, 0.45f * look.fade) : fade(122, 130, 142, 0.45f * look.fade);
  auto rect = [&](double x0, double x1, double hw) {
    const std::array<sim::Vec2, 4> corners{sim::Vec2{x0, -hw}, {x1, -hw}, {x1, hw}, {x0, hw}};
    return place_all(map, pose, corners);
  };
  // The room the breech needs to recoil is outlined first, so that the breech's fill covers the
  // part they share.
  painter.polyline(rect(-(gun.breech_length + gun.recoil_length), 0, 1.5 * c), true, {1.0f, recoil});
  const Stroke edge = look.highlighted ? Stroke{2.0f, Rgba{255, 235, 120, 255}}
                      : look.greyed    ? Stroke{1.0f, Rgba{21, 24, 29, 255}}
                                       : Stroke{1.0f, Rgba{28, 32, 38, 255}};
  painter.polygon(rect(-gun.breech_length, 0, 1.5 * c), body, edge);
  painter.polygon(rect(0, gun.barrel_length, 0.8 * c), body, edge);
}

void draw_engine(Painter& painter, const ScreenMap& map, const sim::Engine& engine, const sim::Pose& pose,
                 PartLook look) {
  const Rgba fill = greyed_if(look.destroyed ? fade(60, 56, 54, look.fade) : fade(150, 110, 60, look.fade), look.greyed);
  // A flag outranks a selection, and both replace the greyed or faded edge.
  const Stroke edge = look.flagged    ? flagged_edge
                      : look.selected ? selected_edge
                                      : Stroke{1.2f, greyed_if(fade(70, 48, 22, look.fade), look.greyed)};
  const std::vector<Point> outline = place_all(map, pose, engine.outline());
  painter.polygon(outline, fill, edge);
  // Estimates the engine's size for the label: p is an area growing with power, l the length of a
  // rectangle of that area 1.6 times as long as wide. For 600 kW, p is 4.0, l about 2.53 and the
  // width p / l about 1.58.
  const double p = std::max(engine.power, 0.0) / 1000.0 * 0.006 + 0.4;
  const double l = std::sqrt(1.6 * p);
  // The power is written only where it has room, 44 points by 11, and the engine is not too faded.
  // The 600 kW engine is labelled at a scale of 20 (about 51 points long) but not at 17 (about
  // 43).
  if (static_cast<float>(map.scale * l) >= 44.0f && look.fade > 0.3f && static_cast<float>(map.scale * p / l) >= 11.0f) {
    const Point c = place(map, pose, engine.pos);
    labels::put(painter, {.text = fmt::format("{} kW", sim::fixed(engine.power / 1000.0, 0)),
                          .size = 10.0f,
                          .colour = greyed_if(fade(30, 20, 8, look.fade), look.greyed),
                          .anchor = c,
                          .at = c,
                          .side = {painter::Across::Centre, painter::Down::Centre},
                          .priority = labels::priority::in_part,
                          .room = labels::bounds(outline)});
  }
}

void draw_track(Painter& painter, const ScreenMap& map, const sim::Track& track, const sim::Pose& pose,
                PartLook look) {
  const std::vector<Point> outline = place_all(map, pose, track.outline());
  painter.fill_convex(outline, greyed_if(look.destroyed ? fade(150, 38, 38, look.fade) : fade(50, 53, 60, look.fade),
                                         look.greyed));
  const double length = sim::geom::length(track.b - track.a);
  // One gap per 0.3 of length, between 3 and 14 gaps: a track 3.1 long gets 10, one 6 long is held
  // to 14.
  const int n = std::clamp(static_cast<int>(std::floor(length / 0.3)), 3, 14);
  // Links closer than 4 points would run together, so they are left out. This also skips a track
  // of no length, whose direction is zero.
  if (static_cast<float>(map.scale * length / n) >= 4.0f) {
    const sim::Vec2 d0 = length < 1e-12 ? sim::Vec2{0, 0} : (track.b - track.a) * (1.0 / length);
    const sim::Vec2 d = turned(d0, pose.angle), e{-d.y, d.x};
    const sim::Vec2 middle = pose.pos + turned((track.a + track.b) * 0.5, pose.angle);
    const Stroke link{1.0f, greyed_if(look.destroyed ? fade(210, 90, 90, look.fade) : fade(92, 97, 108, look.fade),
                                      look.greyed)};
    // The lines fall between the gaps, with none on the ends. With a length of 3.1 and 10 gaps,
    // nine lines run from -1.24 to 1.24 about the middle.
    for (int i = 1; i < n; ++i) {
      const double s = i * length / n - length / 2;
      const sim::Vec2 at = middle + d * s;
      painter.line(map.to_screen(at - e * (track.width / 2)), map.to_screen(at + e * (track.width / 2)), link);
    }
  }
  const Stroke edge = look.flagged    ? flagged_edge
                      : look.selected ? selected_edge
                                      : Stroke{1.2f, greyed_if(fade(130, 136, 148, look.fade), look.greyed)};
  // The edge comes last so that it lies over the ends of the links.
  painter.polyline(outline, true, edge);
}

}  // namespace client::draw
