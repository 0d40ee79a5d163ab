// The vehicles in the world view: each visible unit's stores, med bays,
// running gear, hull and turrets with their painted fills and outlines,
// guns, doors and loader arms; its crew; its name with what became of it,
// or a marker for a bot whose name is hidden.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "client/ui/options_ui.hpp"
#include "client/drawings/automation_draw.hpp"
#include "client/drawings/crew_draw.hpp"
#include "client/drawings/doors_draw.hpp"
#include "client/drawings/medbay_draw.hpp"
#include "client/drawings/scrap_ui.hpp"
#include "client/drawings/stores_draw.hpp"
#include "client/drawings/wheels_draw.hpp"
#include "client/drawings/wheels_ui.hpp"
#include "client/drive/world_frame.hpp"
#include "sim/fittings/drivetrain.hpp"
#include "sim/fittings/rack.hpp"
#include "sim/fittings/stores.hpp"
#include "sim/vehicle/running.hpp"
#include "sim/world/unit_status.hpp"

namespace client::drive_ui {

using painter::Across;
using painter::Down;
using painter::Painter;
using painter::Point;
using painter::Rgba;
using painter::Stroke;

namespace {

// How one unit's outlines are tinted: its opacity and whether it is a friend. The hull's edges
// take side() and the turrets' edges the paler light(), so a turret stands out from the hull
// beneath it.
struct Look {
  float o = 1.0f;
  bool friendly = false;
  Rgba light() const { return friendly ? colour_at(210, 235, 250, o) : colour_at(250, 190, 170, o); }
  Rgba side() const { return friendly ? colour_at(150, 205, 235, o) : colour_at(235, 130, 110, o); }
};

// The opacity is 1 for a running unit and at most 0.45 for a knocked-out one. draw_unit hands the
// same figure to each part it draws, so the unit fades as a whole.
Look look_of(const WorldFrame& f, const sim::Unit& u) {
  return {unit_opacity(u.is_knocked_out(), u.clears_at, f.t), f.friendly(u)};
}

// Takes the live angle when the unit has one for the mount, else the centre of the mount's arc,
// else 0, so an index past either list is allowed.
double angle_of(const sim::Unit& u, std::size_t m) {
  if (m < u.mounts.size()) return u.mounts[m].angle;
  return m < u.vehicle.mounts.size() ? u.vehicle.mounts[m].traverse.centre : 0.0;
}

// The pivot lies in the hull frame, so it goes through the unit's pose, while the hull's and the
// mount's angles add up. The index is not checked here: m must be one of the vehicle's mounts.
sim::Pose mount_pose(const sim::Unit& u, std::size_t m) {
  const sim::CompiledMount& mount = u.vehicle.mounts[m];
  return {u.pose.to_world(mount.pivot), u.pose.angle + angle_of(u, m)};
}

// A store's pose in the hull frame: on its mount as the mount stands now,
// as given when the mount is not the vehicle's, else its own.
sim::Pose on_mount(const sim::Unit& u, const std::optional<std::pair<std::size_t, sim::Pose>>& mount,
                   const sim::Pose& own) {
  if (!mount) return own;
  const auto& [m, pose] = *mount;
  if (m >= u.vehicle.mounts.size()) return pose;
  const double a = angle_of(u, m);
  // The store's place on the mount is turned with the mount before the pivot is added. With the
  // pivot at (1, 0), the store at (0.5, 0) and the mount at 90°, it stands at (1, 0.5). The result
  // is still in the hull frame; the drawing calls get the unit's pose separately.
  return {u.vehicle.mounts[m].pivot + pose.pos.rotated(a), pose.angle + a};
}

// The quads of one shape placed by the pose as meshes, one per material.
void draw_fills(Painter& p, const WorldFrame& f, const std::vector<ArtQuad>& quads, const sim::Pose& pose,
                const sim::MaterialTable& table, float o) {
  // With an empty table there would be no first material to fall back on below.
  if (quads.empty() || table.materials.empty()) return;
  std::vector<std::uint16_t> materials;
  for (const ArtQuad& q : quads)
    if (std::find(materials.begin(), materials.end(), q.material) == materials.end()) materials.push_back(q.material);
  std::vector<Point> vertices;
  std::vector<std::uint32_t> indices;
  for (const std::uint16_t m : materials) {
    vertices.clear();
    indices.clear();
    for (const ArtQuad& q : quads) {
      if (q.material != m) continue;
      // The index of this quad's first corner in the shared vertex list. The second quad has base
      // 4 and becomes the triangles 4, 5, 6 and 4, 6, 7, so its four corners must be listed in
      // order round the edge.
      const auto base = static_cast<std::uint32_t>(vertices.size());
      for (const sim::Vec2& c : q.corners) vertices.push_back(f.at(pose.to_world(c)));
      indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    if (vertices.empty()) continue;
    const auto& c = table.materials[m < table.materials.size() ? m : 0].color;
    p.fill_mesh(vertices, indices, colour_at(c[0], c[1], c[2], o));
  }
}

void draw_edges(Painter& p, const WorldFrame& f, const std::vector<std::pair<sim::Vec2, sim::Vec2>>& edges,
                const sim::Pose& pose, Rgba colour) {
  const Stroke s{1.5f, colour};
  for (const auto& [a, b] : edges) p.line(f.at(pose.to_world(a)), f.at(pose.to_world(b)), s);
}

// A part with no entry in the list counts as unbroken.
bool broken_of(const std::vector<sim::Component>& parts, std::size_t i) { return i < parts.size() && parts[i].broken; }

// Later calls paint over earlier ones, so the order runs from stores and running gear through the
// hull to the turrets, doors and loader arms. The index must be valid for the world's units and
// for f.whole, which WorldFrame makes the same length.
void draw_unit(Painter& p, const WorldFrame& f, std::size_t index) {
  const sim::Unit& u = f.world.units[index];
  const sim::Vehicle& v = u.vehicle;
  const Look look = look_of(f, u);
  const float o = look.o;
  const double t = f.t;

  // Of another side's unit seen under fog, the outside only: no stores,
  // engines, rails or arms, which the team could not see.
  const bool inside = f.whole[index] != 0;
  if (inside) {
    const sim::StoreStatus status = u.store_status();
    for (std::size_t i = 0; i < v.tanks.size() && i < status.tanks.size(); ++i) {
      const sim::TankStatus& s = status.tanks[i];
      // A tank of no capacity reads as empty instead of dividing by zero.
      stores_draw::draw_tank(p, f.view, v.tanks[i], u.pose, s.capacity > 0.0 ? s.litres / s.capacity : 0.0, s.litres,
                             {.fade = o, .destroyed = s.broken, .leaking = s.leak > 0.0}, t);
    }
    for (std::size_t j = 0; j < v.racks.size() && j < status.racks.size(); ++j) {
      const sim::CompiledRack& rack = v.racks[j];
      const sim::RackStatus& s = status.racks[j];
      sim::AmmoRack placed = rack.rack;
      const sim::Pose pose =
          on_mount(u, rack.mount_pose, {rack.rack.pos, rack.rack.angle});
      placed.pos = pose.pos;
      placed.angle = pose.angle;
      std::vector<stores_draw::RackShare> shares;
      std::uint32_t total = 0;
      for (const sim::RoundCount& n : s.loads) total += n.total;
      for (std::size_t k = 0; k < rack.rounds.size() && k < s.loads.size(); ++k) {
        const sim::Shell& shell = rack.rounds[k].first;
        const std::uint32_t left = s.loads[k].total;
        // How many of this shell the rack would hold if it held nothing else, so each kind's share
        // is measured against the whole rack. Four left of a kind that fits 8 times give 0.5, and
        // beside it 3 of a kind that fits 12 times give 0.25. Rounds left where the capacity comes
        // out as 0 count as a full share.
        const std::uint32_t capacity = sim::AmmoRack::capacity_as(rack.rack.length, rack.rack.width,
                                                                  shell.round.stowed.length, shell.diameter,
                                                                  rack.autoloader_rack);
        shares.push_back({&shell, capacity > 0 ? static_cast<double>(left) / capacity : left > 0 ? 1.0 : 0.0});
      }
      stores_draw::draw_rack(p, f.view, placed, u.pose, shares, total,
                             {.fade = o, .destroyed = s.broken, .warning = s.cooking_off}, t);
    }
    for (std::size_t b = 0; b < v.scrap_bins.size(); ++b) {
      sim::ScrapBin placed = v.scrap_bins[b];
      const sim::Pose pose = on_mount(u, b < v.scrap_bin_mounts.size() ? v.scrap_bin_mounts[b] : std::nullopt,
                                      {placed.pos, placed.angle});
      placed.pos = pose.pos;
      placed.angle = pose.angle;
      const double kg = b < u.stores.scrap.size() ? u.stores.scrap[b] : 0.0;
      stores_draw::draw_scrap_bin(p, f.view, placed, u.pose, kg,
                                  {.fade = o, .destroyed = broken_of(u.stores.scrap_bins, b)}, t);
    }
    // Unlike the parts that go through broken_of, a med bay with no live entry is drawn destroyed.
    for (std::size_t b = 0; b < v.medbays.size(); ++b)
      medbay_draw::draw_medbay(p, f.view, v.medbays[b], u.pose,
                               {.fade = o, .destroyed = b >= u.medbays.size() || u.medbays[b].part.broken});
    automation_draw::draw_unit_rails(p, f.view, u, o);
  }
  // The tyres as the unit has them now: a tyre refilling while an engine
  // runs reads "inflating", and the crew at work on a wheel show round it.
  wheels_draw::draw_unit_wheels(p, f.view, u, wheels_ui::live_statuses(u), o);
  for (std::size_t k = 0; k < v.tracks.size(); ++k)
    draw::draw_track(p, f.view, v.tracks[k], u.pose, {.fade = o, .destroyed = broken_of(u.tracks, k)});
  if (inside)
    for (std::size_t k = 0; k < v.engines.size(); ++k)
      draw::draw_engine(p, f.view, v.engines[k], u.pose, {.fade = o, .destroyed = broken_of(u.engines, k)});

  // A unit without drawing data shows its stores, parts and guns only.
  const UnitArt* art = index < f.drive.art.size() ? &f.drive.art[index] : nullptr;
  const sim::MaterialTable& table = v.hull.table;
  if (art) {
    draw_fills(p, f, art->hull, u.pose, table, o);
    draw_edges(p, f, art->hull_edges, u.pose, look.side());
  }
  // Each mount is finished, guns included, before the next begins, so a later mount lies over the
  // guns of an earlier one.
  for (std::size_t m = 0; m < v.mounts.size(); ++m) {
    const sim::Pose pose = mount_pose(u, m);
    if (art && m < art->mounts.size()) draw_fills(p, f, art->mounts[m], pose, table, o);
    if (art && m < art->mount_edges.size()) draw_edges(p, f, art->mount_edges[m], pose, look.light());
    for (const std::size_t g : v.mounts[m].guns) {
      if (g >= v.guns.size()) continue;
      const sim::CompiledGun& gun = v.guns[g];
      draw::draw_gun_look(p, f.view, gun.gun, pose.then({gun.offset, gun.angle}), {.fade = o});
    }
  }
  doors_draw::draw_unit_doors(p, f.view, u, o);
  if (inside) automation_draw::draw_unit_arms(p, f.view, u, o);
}

// A unit the viewer knows only from outside reads no more than its wreck
// shows: its engines and fuel are not to be told from the look of it.
std::string label_text(const sim::Unit& u, bool whole) {
  // Tested before whole, so a wreck is named as one even to a viewer who knows just its outside.
  if (u.is_knocked_out()) return u.name + (u.stores.burnt_out ? " (burnt out)" : " (knocked out)");
  if (!whole) return u.name;
  const auto& engines = u.engines;
  if (!u.vehicle.engines.empty()) {
    // all_of is true for an empty list, so without the first test a unit with no live engine
    // entries would read as having lost them all.
    const bool all_broken =
        !engines.empty() && std::all_of(engines.begin(), engines.end(), [](const sim::Component& c) { return c.broken; });
    double fuel = 0.0;
    for (const double l : u.stores.fuel) fuel += l;
    // Empty tanks count only when fuel is limited. The negated comparison also treats a sum that
    // is not a number as no fuel.
    if (all_broken || (u.stores.fuel_limited && !(fuel > 0.0)))
      return u.name + (scrap_ui::engine_out_alarm(u) ? " (engine out)" : " (disabled)");
  }
  return u.name;
}

}  // namespace

void draw_units(Painter& p, const WorldFrame& f) {
  for (std::size_t i = 0; i < f.world.units.size(); ++i)
    if (f.visible[i]) draw_unit(p, f, i);
}

void draw_crew(Painter& p, const WorldFrame& f) {
  const bool close = f.view.scale >= 14.0;
  for (std::size_t i = 0; i < f.world.units.size(); ++i) {
    // Being visible is not enough: the crew of a unit known just from outside stay undrawn.
    if (!f.whole[i]) continue;
    const sim::Unit& u = f.world.units[i];
    crew_draw::draw_unit_crew(p, f.view, u, u.is_knocked_out() ? 0.6f : 1.0f, close && f.friendly(u), f.t);
  }
}

void draw_labels(Painter& p, const WorldFrame& f) {
  const options_ui::BotNames names = options_ui::bot_names();
  for (std::size_t i = 0; i < f.world.units.size(); ++i) {
    if (!f.visible[i]) continue;
    const sim::Unit& u = f.world.units[i];
    const Point centre = f.at(WorldFrame::body_centre(u));
    // Screen y grows downwards, so the name sits above the unit by its reach plus 12 pixels. A
    // reach of 4 m at 10 pixels per metre with the centre at y 300 gives 300 - 40 - 12 = 248.
    const Point anchor{centre.x, centre.y - static_cast<float>(WorldFrame::reach(u) * f.view.scale) - 12.0f};
    const Rgba side = look_of(f, u).friendly ? Rgba::opaque(150, 205, 235) : Rgba::opaque(235, 130, 110);
    const bool bot = i < f.drive.bots.size() && f.drive.bots[i];
    // Never hides the names of bots on both sides, MySide those of bots that are not friends. A
    // unit past the end of the bots list counts as no bot and keeps its name.
    if (bot && (names == options_ui::BotNames::Never || (names == options_ui::BotNames::MySide && !f.friendly(u)))) {
      const Point c{anchor.x, anchor.y - 6.0f};
      const Point diamond[4]{{c.x, c.y - 4.5f}, {c.x + 4.5f, c.y}, {c.x, c.y + 4.5f}, {c.x - 4.5f, c.y}};
      p.polygon(diamond, side, {1.0f, Rgba{0, 0, 0, 160}});
      continue;
    }
    labels::put(p, {.text = label_text(u, f.whole[i]),
                    .size = 13.0f,
                    .colour = side,
                    .anchor = centre,
                    .at = anchor,
                    .side = {Across::Centre, Down::Bottom},
                    .priority = labels::priority::name,
                    .plate = labels::Plate{}});
  }
}

}  // namespace client::drive_ui
