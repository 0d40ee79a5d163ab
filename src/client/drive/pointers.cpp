#include "client/drive/pointers.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include <fmt/format.h>

#include "client/drive/drive_state.hpp"
#include "sim/core/format.hpp"
#include "sim/rules/scenario.hpp"
#include "sim/world/world.hpp"

namespace client::drive_ui {

using painter::Point;
using painter::Rgba;

namespace {

constexpr float edge_inset = 8.0f;   // the tip's room from the view's edge, as the display's pieces keep
constexpr float arrow_length = 14.0f;
constexpr float arrow_half_width = 5.0f;
constexpr float label_gap = 3.0f;    // between the arrow's base and the label's plate
constexpr float plate_margin = 3.0f;
constexpr float slide_step = 4.0f;   // how far in each try moves the pointer
constexpr float fold = 28.0f;        // enemy tips closer than this share one pointer

bool off(const ScreenRect& r, Point p) { return !(p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom); }

// The world point at the view's centre.
sim::Vec2 centre_of(const ScreenRect& r, const WorldToScreen& v) {
  return {((r.left + r.right) / 2.0 - v.origin.x) / v.scale, (v.origin.y - (r.top + r.bottom) / 2.0) / v.scale};
}

Target target(Target::Kind kind, sim::Vec2 at, sim::Vec2 from, std::string_view name, Rgba colour) {
  Target t;
  t.kind = kind;
  t.at = at;
  t.metres = sim::geom::length(at - from);
  t.compass = compass_point(at - from);
  t.distance = fmt::format("{} m", sim::fixed(t.metres, 0));
  t.text = name.empty() ? t.distance : fmt::format("{} {}", name, t.distance);
  t.colour = colour;
  return t;
}

sim::Vec2 from_of(const DriveState& drive, const ScreenRect& rect, const WorldToScreen& view) {
  const sim::Unit* shown = drive.shown();
  return shown ? shown->com() : centre_of(rect, view);
}

// The zone as the world view's ring colours it: the holder's side, grey when free.
Rgba zone_colour(const sim::Zone& z, std::uint8_t own_side) {
  if (!z.owner) return Rgba::opaque(200, 200, 200);
  return *z.owner == own_side ? Rgba::opaque(110, 175, 235) : Rgba::opaque(235, 110, 95);
}

bool overlaps_any(const labels::Box& b, std::span<const labels::Box> boxes) {
  return std::any_of(boxes.begin(), boxes.end(), [&](const labels::Box& o) { return o.overlaps(b); });
}

labels::Box box_of(const ScreenRect& r) { return {r.left, r.top, r.right, r.bottom}; }

}  // namespace

std::string_view compass_point(sim::Vec2 way) {
  static constexpr std::array<std::string_view, 8> points{"east", "north-east", "north", "north-west",
                                                          "west", "south-west", "south", "south-east"};
  const double degrees = std::atan2(way.y, way.x) * 180.0 / std::numbers::pi;
  const auto sector = static_cast<long>(std::floor((degrees + 22.5) / 45.0));
  return points[static_cast<std::size_t>(((sector % 8) + 8) % 8)];
}

std::optional<Target> zone_off_view(const DriveState& drive, const ScreenRect& rect, const WorldToScreen& view) {
  const sim::World& w = *drive.world;
  if (!w.scenario) return std::nullopt;
  const sim::Zone& z = w.scenario->zone;
  if (!off(rect, view.to_screen(z.pos))) return std::nullopt;
  const sim::Vec2 from = from_of(drive, rect, view);
  // Inside the zone, the player is where it asks him to be.
  if (drive.shown() && !(sim::geom::length(z.pos - from) > z.radius)) return std::nullopt;
  return target(Target::Kind::Zone, z.pos, from, "zone", zone_colour(z, drive.own_side()));
}

std::vector<Target> off_view(const DriveState& drive, const ScreenRect& rect, const WorldToScreen& view) {
  std::vector<Target> out;
  if (std::optional<Target> zone = zone_off_view(drive, rect, view)) out.push_back(std::move(*zone));
  const sim::World& w = *drive.world;
  const sim::Vec2 from = from_of(drive, rect, view);
  std::optional<std::size_t> boss;
  if (w.scenario)
    if (const sim::BossBattle* b = w.scenario->rules.boss_battle(); b && b->boss) boss = static_cast<std::size_t>(*b->boss);
  const std::uint8_t own = drive.own_side();
  std::vector<Target> enemies;
  for (std::size_t i = 0; i < w.units.size(); ++i) {
    const sim::Unit& u = w.units[i];
    if (u.team == own || u.cleared || u.is_knocked_out() || !drive.sees(i)) continue;
    const sim::Vec2 at = u.com();
    if (!off(rect, view.to_screen(at))) continue;
    // The plates name the boss; its name may be long for a pointer's label.
    if (i == boss) out.push_back(target(Target::Kind::Boss, at, from, "boss", Rgba::opaque(255, 200, 80)));
    else enemies.push_back(target(Target::Kind::Enemy, at, from, {}, Rgba::opaque(235, 110, 95)));
  }
  std::stable_sort(enemies.begin(), enemies.end(), [](const Target& a, const Target& b) { return a.metres < b.metres; });
  for (Target& t : enemies) out.push_back(std::move(t));
  return out;
}

std::vector<std::optional<PointerPlace>> place_pointers(painter::Painter& painter, const ScreenRect& rect,
                                                        const WorldToScreen& view, std::span<const Target> targets,
                                                        std::span<const labels::Box> keep_off) {
  std::vector<std::optional<PointerPlace>> out;
  out.reserve(targets.size());
  const Point centre{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
  const ScreenRect inner{rect.left + edge_inset, rect.top + edge_inset, rect.right - edge_inset, rect.bottom - edge_inset};
  const labels::Box middle = box_of(hud_layout::keep_out(rect));
  std::vector<labels::Box> taken;
  std::vector<Point> enemy_tips;
  for (const Target& t : targets) {
    out.emplace_back();
    const Point p = view.to_screen(t.at);
    const float dx = p.x - centre.x, dy = p.y - centre.y;
    const float length = std::hypot(dx, dy);
    if (!(length > 0.0f) || !(inner.right > inner.left) || !(inner.bottom > inner.top)) continue;
    const Point u{dx / length, dy / length};
    // Where the line from the centre leaves the inner rectangle.
    const float reach = std::min(u.x != 0.0f ? (u.x > 0 ? inner.right - centre.x : inner.left - centre.x) / u.x : 1e30f,
                                 u.y != 0.0f ? (u.y > 0 ? inner.bottom - centre.y : inner.top - centre.y) / u.y : 1e30f);
    const Point edge{centre.x + u.x * reach, centre.y + u.y * reach};
    if (t.kind == Target::Kind::Enemy) {
      const bool shared = std::any_of(enemy_tips.begin(), enemy_tips.end(),
                                      [&](Point q) { return std::hypot(q.x - edge.x, q.y - edge.y) < fold; });
      if (shared) continue;
      enemy_tips.push_back(edge);
    }
    const Point text = painter.text_size(pointer_text_size, t.text);
    const float w = text.x + 2 * plate_margin, h = text.y + 2 * plate_margin;
    for (float in = 0.0f; in < reach; in += slide_step) {
      PointerPlace place;
      const Point tip{edge.x - u.x * in, edge.y - u.y * in};
      const Point base{tip.x - u.x * arrow_length, tip.y - u.y * arrow_length};
      place.arrow = {tip, Point{base.x - u.y * arrow_half_width, base.y + u.x * arrow_half_width},
                     Point{base.x + u.y * arrow_half_width, base.y - u.x * arrow_half_width}};
      // The label just inside the arrow's base, along the same line, held
      // within the view's edge where the line leaves near a corner.
      const float along = label_gap + std::fabs(u.x) * w / 2 + std::fabs(u.y) * h / 2;
      Point c{base.x - u.x * along, base.y - u.y * along};
      c.x = std::clamp(c.x, inner.left + w / 2, std::max(inner.left + w / 2, inner.right - w / 2));
      c.y = std::clamp(c.y, inner.top + h / 2, std::max(inner.top + h / 2, inner.bottom - h / 2));
      place.label = {c.x - w / 2, c.y - h / 2, c.x + w / 2, c.y + h / 2};
      const std::array<Point, 5> corners{place.arrow[0], place.arrow[1], place.arrow[2], Point{place.label.x0, place.label.y0},
                                         Point{place.label.x1, place.label.y1}};
      place.box = labels::bounds(corners);
      if (place.box.overlaps(middle)) break;
      if (overlaps_any(place.box, keep_off) || overlaps_any(place.box, taken)) continue;
      taken.push_back(place.box);
      out.back() = place;
      break;
    }
  }
  return out;
}

}  // namespace client::drive_ui
