// The Firing range on the canvas: the pointer places and aims the external
// gun or turns the chosen gun's mount; the shots' damage and the wounds kept
// lie on the design, the hit vehicle of the after-hit world (or the design's
// own machinery, doors and crew) over it, then the traces and the gun with
// its line of fire.
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include <fmt/format.h>
#include <imgui.h>

#include "client/app/app.hpp"
#include "client/windows/stores.hpp"
#include "client/app/canvas.hpp"
#include "client/app/canvas_paint.hpp"
#include "client/drawings/automation_draw.hpp"
#include "client/drawings/crew_draw.hpp"
#include "client/drawings/doors_draw.hpp"
#include "client/drawings/stores_draw.hpp"
#include "client/drawings/wheels_draw.hpp"
#include "client/drawings/wheels_ui.hpp"
#include "sim/crew/layout.hpp"
#include "sim/vehicle/running.hpp"
#include "sim/world/world.hpp"
#include "sim/core/format.hpp"

namespace client::app {

namespace {

using painter::Rgba;
using painter::Stroke;

constexpr std::uint64_t no_gun = std::numeric_limits<std::uint64_t>::max();

draw::ScreenMap map_of_view(const View& v) { return {{v.ox, v.oy}, v.ppm}; }

// The time up to which shot i of the range is drawn: the playhead for the
// last one while it plays, else all of it.
double limit_of(const range::RangeState& range, std::size_t i) {
  if (i + 1 == range.shots.size() && range.time < range.shots[i].duration) return range.time;
  return std::numeric_limits<double>::infinity();
}

}  // namespace

void TavroselApp::range_pointer(bool hovered) {
  // The design tools rest on the range: a mount waiting to be placed goes
  // with their half-done input.
  tools.clear_pending();
  tools.placing_mount = false;
  tools.mount_design.reset();
  const ImGuiIO& io = ImGui::GetIO();
  const std::optional<sim::Vec2> at = scene_pointer ? scene_pointer : pointer;
  const bool pressed = hovered && ImGui::IsMouseClicked(ImGuiMouseButton_Left);
  const bool held = io.MouseDown[0] || scene_holds_drag;
  if (const auto* m = std::get_if<range::GunSource::Mounted>(&range.gun.value)) {
    if (pressed) aiming = true;
    const sim::Vehicle& v = editor.compiled.vehicle;
    if (held && aiming && at && m->gun < v.guns.size()) {
      const std::size_t mount = v.guns[m->gun].mount;
      if (mount < v.mounts.size() && mount < editor.mount_aims.size()) {
        const sim::Vec2 d = *at - v.mounts[mount].pivot;
        if (std::hypot(d.x, d.y) > 1e-9) editor.mount_aims[mount] = std::atan2(d.y, d.x);
      }
    }
  } else {
    if (pressed && at) {
      range.gun_at = *at;
      aiming = true;
    }
    if (held && aiming && at) {
      const sim::Vec2 gun = view::to_screen(view, range.gun_at), here = view::to_screen(view, *at);
      const sim::Vec2 d = *at - range.gun_at;
      const double distance = std::hypot(d.x, d.y);
      if (std::hypot(here.x - gun.x, here.y - gun.y) > 6.0 && distance > 1e-6) {
        range.gun_dir = d * (1.0 / distance);
        range.fuse_distance = distance;
      }
    }
  }
  if (!held) aiming = false;
}

void TavroselApp::draw_range_damage(painter::Painter& p) {
  const draw::ScreenMap map = map_of_view(view);
  for (std::size_t i = 0; i < range.shots.size(); ++i) {
    const range::Shot& shot = range.shots[i];
    const auto pose_of = [&](std::size_t k) -> std::optional<sim::Pose> {
      return ::client::windows::stores::shot_pose(shot.poses, k);
    };
    draw::draw_shot_damage(p, map, shot.result, pose_of, limit_of(range, i), {18, 20, 24}, 1.0f);
  }
  // The wounds the range keeps on the vehicle, on each part where it stands.
  if (!range.keep_damage) return;
  const sim::Vehicle& v = editor.compiled.vehicle;
  const std::vector<double> angles = EditorState::mount_angles(editor.mount_states);
  std::vector<range::WoundMark> placed;
  for (std::size_t t = 0; t < range.wounds.size() && t < v.parts.size(); ++t)
    if (!range.wounds[t].empty()) range::place_wounds(placed, t, v.part_pose(v.parts[t], sim::Pose{}, angles), range.wounds[t]);
  std::vector<draw::WoundMark> marks;
  marks.reserve(placed.size());
  for (const range::WoundMark& w : placed) marks.push_back({.a = w.a, .b = w.b, .radius = w.radius});
  draw::draw_wounds(p, map, marks);
}

void TavroselApp::draw_burst_mark(painter::Painter& p, sim::Vec2 gun, sim::Vec2 dir) {
  const auto* timed = std::get_if<sim::Fuse::Timed>(&range.shell.fuse.value);
  if (!timed || !timed->set_by_aim) return;
  const sim::Vec2 s = view::to_screen(view, gun + dir * range.fuse_distance);
  const Rgba c{225, 235, 245, 255};
  const draw::Point a{static_cast<float>(s.x - 8 * dir.x), static_cast<float>(s.y - 8 * dir.y)};
  const draw::Point b{static_cast<float>(s.x + 8 * dir.x), static_cast<float>(s.y + 8 * dir.y)};
  p.line(a, b, Stroke{2.0f, c});
  draw::label(p, b, painter::Anchor{painter::Across::Left, painter::Down::Bottom},
              fmt::format("burst {} m", sim::fixed(range.fuse_distance, 1)), c, labels::priority::note);
}

void TavroselApp::draw_range_layers(painter::Painter& p, const Rect& area) {
  const draw::ScreenMap map = map_of_view(view);
  const sim::Vehicle& v = editor.compiled.vehicle;
  const sim::World* world = aftermath.world.get();
  const sim::Unit* unit = world && !world->units.empty() ? &world->units.front() : nullptr;

  // The after-hit world: cook-offs with their traces and flashes, the fires.
  if (world) {
    for (const sim::Shot& s : world->shots) {
      if (s.mount != no_gun) continue;
      const double age = world->time - s.time;
      const auto pose_of = [&](std::size_t k) -> std::optional<sim::Pose> {
        return ::client::windows::stores::shot_pose(s.poses, k);
      };
      draw::draw_shot_damage(p, map, s.result, pose_of, std::numeric_limits<double>::infinity(), {18, 20, 24}, 1.0f);
      if (age < 8.0) {
        const float strength = age <= 3.0 ? 1.0f : static_cast<float>(1.0 - (age - 3.0) / 5.0);
        draw::draw_shot_trace(p, map, s.result, range::plain_trace_points(s.result, age), strength);
      }
      if (age < 0.7) stores_draw::draw_flash(p, map, s.origin, age);
    }
  }
  // The unit's fires are drawn with its stores, under the machinery.

  // The hit vehicle's machinery, wheels, doors and crew, or the design's.
  if (unit) {
    automation_draw::draw_unit_rails(p, map, *unit, 1.0f);
    automation_draw::draw_unit_arms(p, map, *unit, 1.0f);
    wheels_draw::draw_unit_wheels(p, map, *unit, wheels_ui::live_statuses(*unit), 1.0f);
    doors_draw::draw_unit_doors(p, map, *unit, 1.0f);
    // While the newest shot plays back, its crew as they stood at the
    // playhead: a man its pieces have not reached yet is not yet harmed.
    if (!range.shots.empty() && range.time < range.shots.back().duration && range.shots.back().report) {
      std::vector<double> after;
      for (const sim::CrewMember& m : unit->crew_members) after.push_back(m.health);
      const std::vector<double> health = range::crew_health_at(range.shots.back(), after, range.time);
      sim::Unit shown = *unit;
      for (std::size_t i = 0; i < shown.crew_members.size() && i < health.size(); ++i)
        shown.crew_members[i].health = health[i];
      crew_draw::draw_unit_crew(p, map, shown, 1.0f, false, world->time);
    } else {
      crew_draw::draw_unit_crew(p, map, *unit, 1.0f, false, world->time);
    }
  } else {
    for (const sim::CompiledRail& r : v.rails) automation_draw::draw_design_rail(p, map, r.rail, {}, std::nullopt, {});
    for (const sim::LoaderArm& a : v.arms)
      if (a.validate()) automation_draw::draw_design_arm(p, map, a, {});
    for (const sim::Wheel& w : v.wheels) wheels_draw::draw_tyre(p, map, sim::Pose{}, w, 0.0, {});
    const std::vector<double> openings = range.door_openings(v.doors.size());
    for (std::size_t i = 0; i < v.doors.size(); ++i) {
      const sim::CompiledDoor& d = v.doors[i];
      const double o = std::clamp(openings[i], 0.0, 1.0);
      const Rgba colour = doors_draw::tint(d);
      // The doorway and the leaf keep 5 points across the wall at any zoom.
      if (o > 0.0) doors_draw::draw_leaf(p, map, {}, d.quad, Rgba{0, 0, 0, 140}, Stroke{1.0f, draw::times(colour, 0.6f)});
      std::array<sim::Vec2, 4> leaf = d.quad;
      for (sim::Vec2& corner : leaf) corner = corner + d.dir * (o * d.width);
      const auto& materials = v.hull.table.materials;
      const std::size_t m = d.material.value < materials.size() ? d.material.value : 0;
      const Rgba fill = materials.empty() ? Rgba{0, 0, 0, 0}
                                          : Rgba::opaque(materials[m].color[0], materials[m].color[1], materials[m].color[2]);
      doors_draw::draw_leaf(p, map, {}, leaf, fill, Stroke{1.3f, colour});
      if (map.scale >= 30.0) doors_draw::draw_state_word(p, map, d, colour, o > 0.0 ? "open" : "shut");
    }
    // The crew stand where the floor view's layout mans them, when the
    // designer has built one.
    if (const sim::CrewLayout* layout = floor_view ? floor_view->layout.get() : nullptr) {
      // Member i mans the i-th station of the manning order, the rest stand
      // at the spare places in turn.
      const float size = static_cast<float>(std::max(0.2125 * map.scale, 3.0));
      const std::size_t manned = layout->order.size();
      for (std::size_t i = 0; i < v.crew; ++i) {
        std::optional<sim::Vec2> at;
        std::string_view letter = "S";
        Rgba fill{185, 190, 200, 255};
        if (i < manned && layout->order[i] < layout->stations.size()) {
          const sim::LayoutStation& st = layout->stations[layout->order[i]];
          at = st.pos;
          letter = crew_draw::role_letter(st.role.value.index());
          fill = crew_draw::role_colour(st.role.value.index());
        } else if (i >= manned && !layout->spare_spots.empty()) {
          at = layout->spare_spots[(i - manned) % layout->spare_spots.size()];
        }
        if (!at) continue;
        const draw::Point s = map.to_screen(*at);
        crew_draw::figure(p, s.x, s.y, 0.0f, -1.0f, size, fill, Stroke{1.0f, Rgba{12, 14, 12, 255}}, letter);
      }
    }
  }

  // The traces, then the gun.
  for (std::size_t i = 0; i < range.shots.size(); ++i) {
    const range::Shot& shot = range.shots[i];
    draw::draw_shot_trace(p, map, shot.result, range::plain_trace_points(shot.result, limit_of(range, i)), 1.0f);
  }
  const float reach = area.width() + area.height();
  const Stroke fire_line{1.0f, Rgba{72, 138, 84, 153}};
  const Rgba green{120, 230, 140, 255};
  if (const auto* m = std::get_if<range::GunSource::Mounted>(&range.gun.value)) {
    if (m->gun >= v.guns.size()) return;
    const std::size_t mount = v.guns[m->gun].mount;
    const double angle = mount < editor.mount_states.size() ? editor.mount_states[mount].angle : 0.0;
    const auto muzzle = v.muzzle(m->gun, sim::Pose{}, angle);
    if (!muzzle) return;
    const sim::Vec2 s = view::to_screen(view, muzzle->first);
    const sim::Vec2 d{muzzle->second.x, -muzzle->second.y};
    const std::array<draw::Point, 2> line{draw::Point{static_cast<float>(s.x), static_cast<float>(s.y)},
                                          draw::Point{static_cast<float>(s.x + reach * d.x),
                                                      static_cast<float>(s.y + reach * d.y)}};
    p.dashed(line, false, fire_line, {8, 6});
    p.circle({static_cast<float>(s.x), static_cast<float>(s.y)}, 6.0f, Stroke{1.5f, green});
    draw_burst_mark(p, muzzle->first, muzzle->second);
  } else {
    const sim::Vec2 s = view::to_screen(view, range.gun_at);
    const sim::Vec2 d{range.gun_dir.x, -range.gun_dir.y};
    const auto at = [&](double k) {
      return draw::Point{static_cast<float>(s.x + k * d.x), static_cast<float>(s.y + k * d.y)};
    };
    const std::array<draw::Point, 2> line{at(26.0), at(reach)};
    p.dashed(line, false, fire_line, {8, 6});
    p.line(at(0.0), at(26.0), Stroke{5.0f, green});
    p.disc(at(0.0), 8.0f, green);
    p.circle(at(0.0), 8.0f, Stroke{1.5f, Rgba{18, 20, 24, 255}});
    draw_burst_mark(p, range.gun_at, range.gun_dir);
  }
}

}  // namespace client::app
