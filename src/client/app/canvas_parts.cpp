// The design's parts and fittings on the canvas: tracks, engines, stores,
// med bays and guns under the drawing's lines, and over them the crew floor
// and stations, the rails and loader arms with their reach, the wheels with
// the turning circle and the doors with their handles.
#include <algorithm>
#include <cmath>
#include <type_traits>
#include <variant>

#include "client/app/app.hpp"
#include "client/drawings/automation_draw.hpp"
#include "client/drawings/doors_draw.hpp"
#include "client/drawings/draw.hpp"
#include "client/drawings/medbay_draw.hpp"
#include "client/drawings/stores_draw.hpp"
#include "client/drawings/wheels_draw.hpp"
#include "client/editor/automation.hpp"
#include "client/editor/carried.hpp"
#include "client/editor/crew.hpp"
#include "client/selection/part_kind.hpp"
#include "client/windows/fitting_tools.hpp"
#include "sim/automation/build.hpp"
#include "sim/core/minmax.hpp"
#include "sim/crew/layout.hpp"
#include "sim/fittings/rack.hpp"
#include "sim/fittings/wheel.hpp"
#include "sim/world/world.hpp"
#include "sim/core/angles.hpp"

namespace client::app {

namespace {

using draw::Rgba;
using draw::ScreenMap;
using painter::Painter;
using sim::Vec2;

// Takes the view as it is at the call, so a map must not be kept across a pan or zoom.
ScreenMap map_of(const View& v) { return {{v.ox, v.oy}, v.ppm}; }

template <class Kind>
bool names(const std::vector<sim::Issue>& issues, std::size_t index) {
  // Both the kind and the index must match: an issue about tank 2 does not flag rack 2. The index
  // is the part's place in the design's list, not in the compiled one.
  return std::ranges::any_of(issues, [&](const sim::Issue& e) {
    const auto* k = std::get_if<Kind>(&e.subject.value);
    return k && k->index == index;
  });
}

// The one shape test behind the tank, rack and bin numbering in parts_frame; a store that fails it
// gets no compiled index there.
bool stored_shape_ok(Vec2 pos, double angle, double length, double width) {
  return sim::rack::passes_shape_test(pos, angle, length, width);
}

// A carried store's pose in the hull frame with its mount at the angle shown.
template <class Item>
std::optional<Item> placed_at(const sim::Blueprint& d, const Item& item, std::span<const double> shown) {
  if (!item.mount) return item;
  // A store that names a mount the design does not have gets no pose, and the caller then draws
  // nothing for it.
  if (*item.mount >= d.mounts.size()) return std::nullopt;
  // The angles shown may be fewer than the mounts; a mount past their end stands at its rest
  // angle.
  const double g = *item.mount < shown.size() ? shown[*item.mount] : d.mounts[*item.mount].rest_angle;
  Item out = item;
  // The stored position is relative to the mount's pivot and turns with it: pivot (1, 0), position
  // (0.5, 0) and a quarter turn give (1, 0.5), with the quarter turn added to the item's own angle
  // as well.
  out.pos = d.mounts[*item.mount].pivot + item.pos.rotated(g);
  out.angle = item.angle + g;
  return out;
}

std::array<draw::Point, 4> corners_of(const ScreenMap& map, Vec2 pos, double angle, double length, double width) {
  const auto c = draw::box(pos, angle, length / 2, width / 2);
  return {map.to_screen(c[0]), map.to_screen(c[1]), map.to_screen(c[2]), map.to_screen(c[3])};
}

// The layouts are built once per compiled vehicle, by the designer's layouts
// thread (layout_builder.hpp): the canvas draws those built already, so that
// no frame after a change, and no step of a drag, waits for one.
const sim::CrewLayout* crew_layout_of(const EditorState& e) { return e.compiled.vehicle.crew_layout_cache->ready(); }
// Null until the layouts thread has built one, as with the crew layout, so whoever uses the result
// tests it first.
const sim::AutomationLayout* automation_of(const EditorState& e) { return e.compiled.vehicle.automation_cache->ready(); }

bool warned(const sim::CrewLayout* layout, std::size_t station) {
  // Without a layout nothing is warned about, and a warning that names no station marks none.
  return layout && std::ranges::any_of(layout->warnings, [&](const sim::CrewWarning& w) {
           return w.station && *w.station == station;
         });
}

// Whether the layout's station is among the first `crew` it mans.
bool manned_at(const sim::CrewLayout* layout, std::uint32_t crew, std::size_t station) {
  // Before a layout exists each station counts as manned, so none is drawn faint merely because
  // the layout is still being built.
  if (!layout) return true;
  // The order lists station indexes by who is manned first. With order {2, 0, 1} and a crew of 2,
  // stations 2 and 0 are manned and 1 is not; a station absent from the order is unmanned.
  const auto at = std::ranges::find(layout->order, static_cast<std::uint32_t>(station));
  return at != layout->order.end() && static_cast<std::size_t>(at - layout->order.begin()) < crew;
}

}  // namespace

std::vector<double> TavroselApp::shown_angles() const { return editor.shown_angles(mode != Mode::Design, tool); }

// Gathers what draw_part and draw_fitting_overlays read, so that both work from the same angles,
// layout and index tables. The layout and automation members are plain pointers borrowed from
// floor_view and the compiled vehicle's caches, so a frame must not be used after either has been
// replaced; take it after refresh_floor_view.
PartsFrame TavroselApp::parts_frame() const {
  const EditorState& e = editor;
  const sim::Blueprint& d = e.design;
  const sim::Vehicle& v = e.compiled.vehicle;
  PartsFrame f;
  f.shown = shown_angles();
  const std::vector<double> rest = v.rest_angles();
  // On the range, and under the Traverse tool, the mounts stand where they
  // have turned; elsewhere at rest.
  const bool live = mode != Mode::Design || tool == Tool::Traverse;
  // Adds exactly one angle per compiled mount, so the list can be indexed like v.mounts. Where no
  // live state exists the rest angle is used, and where that is missing too, zero.
  for (std::size_t i = 0; i < v.mounts.size(); ++i)
    f.mount_angles.push_back(live && i < e.mount_states.size() ? e.mount_states[i].angle
                             : i < rest.size()                 ? rest[i]
                                                               : 0.0);
  // True only when a floor view exists, which is what lets draw_fitting_overlays dereference
  // floor_view on this flag alone.
  f.floor_shown = crew_floor_shown() && floor_view;
  // While the floor is drawn, the stations must come from the same layout as the floor, even if
  // the compiled vehicle already has a newer one. Otherwise it is whichever layout is ready,
  // possibly null.
  f.layout = f.floor_shown ? floor_view->layout.get() : crew_layout_of(e);
  f.crew_window = crew_window_over_hull();
  f.automation = automation_of(e);

  // Running store states exist only on the range with a world that has units; the first unit is
  // the one read. In other cases stores stays empty, and that is how draw_part knows to show the
  // design as loaded.
  if (mode == Mode::Range && aftermath.world && !aftermath.world->units.empty()) {
    f.stores = aftermath.world->units.front().store_status();
    f.clock = aftermath.world->time;
  }
  // The running states are numbered over the sound stores alone, while the design's list keeps the
  // unsound ones. This table translates: of three tanks with the middle one failing the shape
  // test, the entries are 0, none, 1. The counter moves only when a tank passes, so the order of
  // the loop matters.
  std::size_t tanks = 0;
  for (const sim::FuelTank& t : d.tanks)
    f.valid_tanks.push_back(stored_shape_ok(t.pos, t.angle, t.length, t.width) ? std::optional(tanks++) : std::nullopt);
  std::size_t racks = 0;
  for (const sim::AmmoRack& r : d.racks)
    f.valid_racks.push_back(stored_shape_ok(r.pos, r.angle, r.length, r.width) ? std::optional(racks++) : std::nullopt);

  double capacity_total = 0;
  for (const sim::ScrapBin& b : v.scrap_bins) capacity_total += b.scrap_capacity();
  // All bins share one fill fraction. With 30 of scrap and capacities 50 and 100 it is 0.2, so
  // draw_part shows 10 and 20. A zero capacity or a scrap value that is not finite gives 0,
  // negative scrap counts as 0, and more scrap than fits is held at 1.
  f.scrap_fill =
      capacity_total > 0 && std::isfinite(v.scrap) ? std::min(std::max(v.scrap, 0.0) / capacity_total, 1.0) : 0.0;
  std::size_t bins = 0;
  for (const sim::ScrapBin& bin : d.scrap_bins) {
    // Bins are also checked against the compiled list's length, since draw_part indexes
    // v.scrap_bins with the number stored here.
    const bool ok = stored_shape_ok(bin.pos, bin.angle, bin.length, bin.width) && bins < v.scrap_bins.size();
    f.compiled_bins.push_back(ok ? std::optional(bins) : std::nullopt);
    // Moves on by the shape test alone, so the number stays the count of sound bins before this
    // one.
    if (stored_shape_ok(bin.pos, bin.angle, bin.length, bin.width)) ++bins;
  }
  // Rails and arms are numbered the same way, with their own validate as the test; the automation
  // layout's lists are indexed by these numbers.
  std::size_t rails = 0;
  for (const sim::Rail& rail : d.rails)
    f.valid_rails.push_back(rail.validate() ? std::optional(rails++) : std::nullopt);
  std::size_t arms = 0;
  for (const sim::LoaderArm& arm : d.arms)
    f.valid_arms.push_back(arm.validate() ? std::optional(arms++) : std::nullopt);
  return f;
}

// The bound for the index draw_part takes. Guns are counted by compiled mounts, while the other
// layers count the design's own lists, so the same index means a different list there. A value
// outside the enum gives 0, and so nothing is drawn.
std::size_t TavroselApp::part_count(PartLayer layer) const {
  const sim::Blueprint& d = editor.design;
  switch (layer) {
    case PartLayer::Track: return d.tracks.size();
    case PartLayer::Engine: return d.engines.size();
    case PartLayer::Tank: return d.tanks.size();
    case PartLayer::Rack: return d.racks.size();
    case PartLayer::ScrapBin: return d.scrap_bins.size();
    case PartLayer::MedBay: return d.medbays.size();
    case PartLayer::Guns: return editor.compiled.vehicle.mounts.size();
    case PartLayer::Station: return d.stations.size();
    case PartLayer::Rail: return d.rails.size();
    case PartLayer::Arm: return d.arms.size();
    case PartLayer::Wheel: return d.wheels.size();
    case PartLayer::Door: return d.doors.size();
  }
  return 0;
}

// Draws one part of one layer, with i indexing the list that part_count measures. Compiled or
// running data is found through the frame's tables and never by i directly, except for Guns, where
// i already is a compiled mount.
void TavroselApp::draw_part(Painter& p, const PartsFrame& frame, PartLayer layer, std::size_t i) {
  // Every design list indexed below depends on this check.
  if (i >= part_count(layer)) return;
  const EditorState& e = editor;
  const sim::Blueprint& d = e.design;
  const sim::Vehicle& v = e.compiled.vehicle;
  const ScreenMap map = map_of(view);
  const bool hull = e.scope.is_hull();
  const bool greyed = !hull;
  // The selected part is an optional pair of kind and index, so with no selection the comparison
  // is simply false. Outside design mode nothing shows as selected.
  auto selected = [&](FittingKind kind) { return mode == Mode::Design && e.part == std::pair{kind, i}; };
  // Fittings over the drawing show their selection only while no group is.
  auto shown_selected = [&](FittingKind kind) { return hull && !e.selection_live() && selected(kind); };
  auto hovered = [&](Picked::Kind kind) { return tools.hover_pick == Picked::of(kind, i); };
  auto look = [&](FittingKind kind, bool flagged) {
    return stores_draw::StoreLook{.selected = selected(kind), .flagged = flagged, .greyed = greyed, .labelled = true};
  };
  // The k-th sound store of its kind takes the k-th running status.
  auto status_of = [&](const auto& statuses, const std::vector<std::optional<std::size_t>>& valid) {
    using Status = std::remove_cvref_t<decltype(statuses.front())>;
    // Null covers several cases: no running world, an unsound store, or fewer statuses than sound
    // stores. Callers take null to mean the part as designed.
    const std::optional<std::size_t> k = i < valid.size() ? valid[i] : std::nullopt;
    return frame.stores && k && *k < statuses.size() ? &statuses[*k] : static_cast<const Status*>(nullptr);
  };

  switch (layer) {
    case PartLayer::Track:
      if (d.tracks[i].validate())
        draw::draw_track(p, map, d.tracks[i], {},
                         {.selected = selected(FittingKind::Track),
                          .flagged = names<sim::Subject::Track>(v.issues, i),
                          .greyed = greyed});
      return;

    case PartLayer::Engine:
      if (d.engines[i].validate())
        draw::draw_engine(p, map, d.engines[i], {},
                          {.selected = selected(FittingKind::Engine),
                           .flagged = names<sim::Subject::Engine>(v.issues, i),
                           .greyed = greyed});
      return;

    case PartLayer::Tank: {
      const sim::FuelTank& t = d.tanks[i];
      const sim::TankStatus* status =
          frame.stores ? status_of(frame.stores->tanks, frame.valid_tanks) : static_cast<const sim::TankStatus*>(nullptr);
      // Without a status the tank shows full, at its whole capacity. A status with zero capacity
      // also draws as full, which avoids the division.
      const double fill = status && status->capacity > 0 ? status->litres / status->capacity : 1.0;
      const double litres = status ? status->litres : t.fuel_capacity();
      stores_draw::StoreLook tank_look = look(FittingKind::Tank, names<sim::Subject::Tank>(v.issues, i));
      tank_look.destroyed = status && status->broken;
      tank_look.leaking = status && status->leak > 0;
      stores_draw::draw_tank(p, map, t, {}, fill, litres, tank_look, frame.clock);
      return;
    }

    case PartLayer::Rack: {
      const std::optional<sim::AmmoRack> placed = carried::rack_placed(d, i, frame.shown);
      if (!placed) return;
      const sim::AmmoRack& rack = d.racks[i];
      const sim::RackStatus* status =
          frame.stores ? status_of(frame.stores->racks, frame.valid_racks) : static_cast<const sim::RackStatus*>(nullptr);
      // The same number that finds the running status also finds the compiled rack, so status and
      // compiled describe one rack.
      const std::optional<std::size_t> k = i < frame.valid_racks.size() ? frame.valid_racks[i] : std::nullopt;
      const sim::CompiledRack* compiled = k && *k < v.racks.size() ? &v.racks[*k] : nullptr;
      // The rounds as they stand after a hit, or as the design loads them.
      std::vector<std::pair<sim::Shell, std::uint32_t>> rounds;
      std::uint32_t total = 0;
      if (status && compiled) {
        // The status loads carry only counts and the compiled rounds carry the shells; they are
        // paired by position, up to the shorter list.
        for (std::size_t n = 0; n < status->loads.size() && n < compiled->rounds.size(); ++n) {
          rounds.emplace_back(compiled->rounds[n].first, status->loads[n].total);
          total += status->loads[n].total;
        }
      } else {
        for (const sim::RackLoad& load : rack.load) {
          // A load whose shell cannot be resolved gets no share in the drawing but still counts
          // towards the total.
          if (auto shell = d.resolve_shell(load.shell)) rounds.emplace_back(std::move(*shell), load.count);
          total += load.count;
        }
      }
      // Each share points at a shell inside rounds, so rounds must stay unchanged and alive until
      // draw_rack has returned.
      std::vector<stores_draw::RackShare> shares;
      const bool autoloader = compiled && compiled->autoloader_rack;
      for (const auto& [shell, count] : rounds) {
        // The capacity is that of the whole rack filled with this shell alone, so 10 rounds of a
        // shell that would fit 40 times take a share of 0.25. When not one would fit, loaded
        // rounds show as a full share rather than dividing by zero.
        const std::uint32_t capacity =
            sim::AmmoRack::capacity_as(rack.length, rack.width, shell.round.stowed.length, shell.diameter, autoloader);
        const double share = capacity == 0 ? (count > 0 ? 1.0 : 0.0) : static_cast<double>(count) / capacity;
        shares.push_back({&shell, share});
      }
      stores_draw::StoreLook rack_look = look(FittingKind::Rack, names<sim::Subject::Rack>(v.issues, i));
      rack_look.destroyed = status && status->broken;
      rack_look.warning = status && status->cooking_off;
      stores_draw::draw_rack(p, map, *placed, {}, shares, total, rack_look, frame.clock);
      // Drawn after the rack so that the mark lies over it. The corners combine the placed pose
      // with the design's size, so they follow the rack as its turret turns.
      stores_draw::turret_mark(p, rack.mount, e.mount,
                               corners_of(map, placed->pos, placed->angle, rack.length, rack.width));
      return;
    }

    case PartLayer::ScrapBin: {
      const sim::ScrapBin& bin = d.scrap_bins[i];
      // Stays 0 for a bin without a compiled counterpart, which is still drawn, only empty.
      double kg = 0;
      if (i < frame.compiled_bins.size() && frame.compiled_bins[i]) {
        const sim::ScrapBin& c = v.scrap_bins[*frame.compiled_bins[i]];
        kg = c.scrap_capacity() * frame.scrap_fill;
      }
      const std::optional<sim::ScrapBin> placed = placed_at(d, bin, frame.shown);
      if (!placed) return;
      stores_draw::draw_scrap_bin(p, map, *placed, {}, kg,
                                  look(FittingKind::ScrapBin, names<sim::Subject::ScrapBin>(v.issues, i)), frame.clock);
      stores_draw::turret_mark(p, bin.mount, e.mount,
                               corners_of(map, placed->pos, placed->angle, bin.length, bin.width));
      return;
    }

    case PartLayer::MedBay:
      if (d.medbays[i].validate())
        medbay_draw::draw_medbay(p, map, d.medbays[i], {},
                                 {.selected = selected(FittingKind::MedBay),
                                  .flagged = names<sim::Subject::MedBay>(v.issues, i),
                                  .greyed = greyed});
      return;

    case PartLayer::Guns: {
      const sim::CompiledMount& m = v.mounts[i];
      const double angle = i < frame.mount_angles.size() ? frame.mount_angles[i] : 0.0;
      // The turret in scope is read only after the hull test has failed; swapping the two
      // conditions would dereference it while the hull is being edited.
      const bool other_scope = !hull && m.turret != *e.scope.turret;
      const bool edited_turret = !hull && m.turret == *e.scope.turret;
      for (std::size_t slot = 0; slot < m.guns.size(); ++slot) {
        // The mount holds indexes into the vehicle's gun list; one past its end is passed over and
        // the mount's other guns are still drawn.
        if (m.guns[slot] >= v.guns.size()) continue;
        const sim::CompiledGun& g = v.guns[m.guns[slot]];
        // The mount's angle acts twice: it swings the gun's offset around the pivot and adds to
        // the gun's own angle. Leaving out either would tear the gun from its turret as it turns.
        const sim::Pose pose{m.pivot + g.offset.rotated(angle), g.angle + angle};
        // The selected gun is compared with the slot within this mount, not with the index into
        // the vehicle's gun list.
        draw::draw_gun_look(p, map, g.gun, pose, {.greyed = other_scope, .highlighted = edited_turret && e.gun == slot});
      }
      return;
    }

    case PartLayer::Station: {
      const auto at = carried::station_placed(d, i, frame.shown);
      if (!at) return;
      const sim::CrewLayout* layout = frame.layout;
      // Layout stations have an order of their own and refer back to the design by index. The
      // warnings and the manning order use the layout's index, so it has to be looked up before
      // either can be asked.
      std::optional<std::size_t> in_layout;
      if (layout)
        for (std::size_t s = 0; s < layout->stations.size(); ++s)
          if (layout->stations[s].design == i) in_layout = s;
      const sim::CrewStation& s = d.stations[i];
      crew_draw::StationMarks marks;
      // A station shows as selected only while neither a part nor a mount is, so two selections do
      // not show at once.
      marks.selected = e.station == i && !e.part && !e.mount && hull;
      marks.hovered = hovered(Picked::Kind::Station);
      marks.flagged = in_layout && warned(layout, *in_layout);
      // A station the layout does not contain is not faint, for nothing is known about whether it
      // is manned.
      marks.faint = in_layout ? !manned_at(layout, d.crew, *in_layout) : false;
      marks.greyed = greyed;
      marks.on_turret = s.mount.has_value();
      marks.marked = !hull && e.mount && s.mount && *s.mount == *e.mount;
      // The role is passed as the index of its variant alternative, so reordering the alternatives
      // of the role type changes what reaches draw_station.
      crew_draw::draw_station(p, map, at->x, at->y, s.role.value.index(), marks);
      return;
    }

    case PartLayer::Rail: {
      // Unlike an arm or a track, a rail that fails its test is still drawn, marked invalid; only
      // its reaches are left out, since they are listed by the number of the sound rail.
      const std::optional<std::size_t> place = i < frame.valid_rails.size() ? frame.valid_rails[i] : std::nullopt;
      std::optional<std::span<const sim::StopReach>> reaches;
      if (place && frame.automation && *place < frame.automation->stops.size())
        reaches = frame.automation->stops[*place];
      const bool is_selected = shown_selected(FittingKind::Rail);
      automation_draw::draw_design_rail(p, map, d.rails[i],
                                        {.selected = is_selected,
                                         .hovered = hovered(Picked::Kind::Rail),
                                         .flagged = names<sim::Subject::Rail>(v.issues, i),
                                         .greyed = greyed,
                                         .invalid = !place},
                                        reaches, is_selected ? e.rail_point : std::nullopt);
      return;
    }

    case PartLayer::Arm: {
      const std::optional<std::size_t> place = i < frame.valid_arms.size() ? frame.valid_arms[i] : std::nullopt;
      if (!place) return;
      const sim::LoaderArm& arm = d.arms[i];
      const bool is_selected = shown_selected(FittingKind::Arm);
      const bool hover = hovered(Picked::Kind::Arm);
      const bool machinery_shown = designer.windows.is_open("automation") ||
                                   (hull && (designer.automation_panel.placing_arm || designer.automation_panel.rail_points));
      // The strength falls in steps: selected 1, hovered 0.7, machinery in view 0.35, otherwise 0.
      // At 0 the reach profile is skipped, but the arm itself is still drawn.
      const float emphasis = is_selected ? 1.0f : hover ? 0.7f : machinery_shown ? 0.35f : 0.0f;
      automation_draw::ArmLook arm_look{.strength = emphasis,
                                        .selected = is_selected,
                                        .hovered = hover,
                                        .flagged = names<sim::Subject::Arm>(v.issues, i),
                                        .greyed = greyed};
      const sim::AutomationLayout* automation = frame.automation;
      if (automation && emphasis > 0 && *place < automation->reach.size() &&
          automation->reach[*place].profile.size() >= 2) {
        // Copied because a ray may be added below and the layout is read-only here.
        std::vector<sim::BoomRay> rays = automation->reach[*place].profile;
        // An arm that turns all the way round needs its outline closed, so the first ray is
        // repeated one full turn later: rays starting at bearing 0 gain one at 360 degrees with
        // the same reach. The small tolerance lets an arc that rounding left just short of a full
        // turn count as full.
        if (arm.arc >= sim::two_pi - 1e-9) {
          sim::BoomRay closing = rays.front();
          closing.bearing += sim::two_pi;
          rays.push_back(closing);
        }
        doors_draw::draw_reach_profile(p, map, arm, rays, emphasis, greyed);
        arm_look.strength = 0;  // the profile stands for the plain reach circle
      }
      automation_draw::draw_design_arm(p, map, arm, arm_look);
      return;
    }

    case PartLayer::Wheel:
      if (d.wheels[i].validate())
        wheels_draw::draw_design_wheel(p, map, d.wheels[i], v.steering == sim::SteeringKind::Steered,
                                       {.selected = shown_selected(FittingKind::Wheel),
                                        .hovered = hovered(Picked::Kind::Wheel),
                                        .flagged = names<sim::Subject::Wheel>(v.issues, i),
                                        .greyed = greyed});
      return;

    case PartLayer::Door: {
      const bool is_selected = shown_selected(FittingKind::Door);
      const doors_draw::DesignLook door_look{is_selected, hovered(Picked::Kind::Door),
                                             names<sim::Subject::Door>(v.issues, i), greyed};
      // Compiled doors keep their design index, so a door is found by that and not by position.
      // One with no compiled counterpart is drawn from the design alone, in its unfitted look.
      const auto fitted = std::ranges::find_if(v.doors, [&](const sim::CompiledDoor& c) { return c.index == i; });
      if (fitted != v.doors.end())
        doors_draw::draw_compiled_door(p, map, v.hull.table, *fitted, door_look);
      else
        doors_draw::draw_unfitted_door(p, map, d.doors[i], door_look);
      return;
    }
  }
}

// Paint order is call order here: tracks lie lowest, then engines and stores, then the fires over
// the stores, and the med bays last. The remaining fittings belong to draw_fitting_overlays.
void TavroselApp::draw_parts(Painter& p, const PartsFrame& frame) {
  for (const PartLayer layer : {PartLayer::Track, PartLayer::Engine, PartLayer::Tank, PartLayer::Rack, PartLayer::ScrapBin})
    for (std::size_t i = 0; i < part_count(layer); ++i) draw_part(p, frame, layer, i);
  // What burns in the hit vehicle, over its stores.
  if (frame.stores) stores_draw::draw_fires(p, map_of(view), frame.stores->fires, {}, frame.clock);
  for (std::size_t i = 0; i < part_count(PartLayer::MedBay); ++i) draw_part(p, frame, PartLayer::MedBay, i);
}

bool TavroselApp::crew_floor_shown() const {
  const EditorState& e = editor;
  // These three must hold whatever else is open: design mode, the hull in scope and the floor
  // switched on in the view aids. The reasons further down only matter after that.
  if (mode != Mode::Design || !e.scope.is_hull() || !designer.view_aids.crew_floor) return false;
  // Any fitting waiting for the click that places it: where it may stand
  // depends on where the crew walk.
  const bool placing = tools.placing_station || tools.placing_store || tools.placing_engine || tools.placing_mount ||
                       designer.automation_panel.placing_arm;
  return designer.crew_window_shown || designer.open_crew_window || e.selected_station() || placing ||
         e.selected_door();
}

// Does not ask whether the floor is switched on, so the layout's own stations can appear while the
// crew window is open and the floor is hidden.
bool TavroselApp::crew_window_over_hull() const {
  return mode == Mode::Design && editor.scope.is_hull() && (designer.crew_window_shown || designer.open_crew_window);
}

bool TavroselApp::automatic_stations_shown() const {
  return editor.design.stations.empty() && (crew_floor_shown() || crew_window_over_hull());
}

// Brings floor_view up to the design's revision and the mounts' angles. When it cannot build yet
// it keeps the old view, which is then drawn dimmed if its revision is behind, and asks for
// another frame so that the attempt is repeated.
void TavroselApp::refresh_floor_view(Shell& shell) {
  if (mode == Mode::Drive) return;
  // The mounts as they stand: turned on the range and under the Traverse
  // tool, at rest otherwise.
  std::vector<double> angles;
  for (const sim::MountState& s : editor.mount_states) angles.push_back(s.angle);
  if (mode != Mode::Range && tool != Tool::Traverse)
    angles = editor.compiled.vehicle.rest_angles();
  // The angles are compared exactly, so a mount that turns at all makes the view stale even when
  // the design's revision is unchanged.
  if (floor_view && floor_view->revision == editor.revision && floor_view->angles == angles) return;
  if (editor.drag_start) {
    shell.request_repaint();  // the drag's end builds it
    return;
  }
  // A floor nobody looks at waits for the layouts thread rather than have
  // this frame build the walking grid itself.
  if (!crew_floor_shown() && !editor.compiled.vehicle.crew_layout_cache->ready()) {
    shell.request_repaint();
    return;
  }
  floor_view = crew_draw::FloorView::build_at(editor.compiled.vehicle, editor.revision, angles);
}

// Draws bottom to top: floor and loaders' ways, stations, rails, arms, wheels, doors. Each tool's
// preview follows its own layer, and the handles come after the parts they belong to so that they
// stay visible. Handles show only in design mode, with the hull in scope and no group selected.
void TavroselApp::draw_fitting_overlays(Painter& p, const PartsFrame& frame) {
  const EditorState& e = editor;
  const sim::Blueprint& d = e.design;
  const sim::Vehicle& v = e.compiled.vehicle;
  const ScreenMap map = map_of(view);
  const bool hull = e.scope.is_hull();
  const bool greyed = !hull;
  const std::vector<double>& shown = frame.shown;
  auto shown_selected = [&](FittingKind kind, std::size_t i) {
    return mode == Mode::Design && hull && !e.selection_live() && e.part == std::pair{kind, i};
  };
  auto all = [&](PartLayer layer) {
    for (std::size_t i = 0; i < part_count(layer); ++i) draw_part(p, frame, layer, i);
  };

  // The crew floor and the loaders' ways.
  if (frame.floor_shown) {
    // A floor from an earlier revision, as during a drag, is drawn at 0.4 strength, and the ways
    // over it fade by the same factor.
    const float alpha = floor_view->revision == e.revision ? 1.0f : 0.4f;
    crew_draw::draw_floor(p, map, *floor_view, alpha);
    for (const crew_draw::LoaderWay& way : floor_view->ways) {
      // The arrowhead takes its direction from the last two points, so a shorter way has nothing
      // to point along.
      if (way.points.size() < 2) continue;
      const bool strong = !way.to_rack, shown_way = way.chosen;
      // A chosen way that does not lead to a rack is the thick amber line, a chosen one to a rack
      // is thinner and weaker, and a way not chosen is pale whichever it leads to.
      const painter::Stroke stroke = shown_way && strong ? painter::Stroke{2.0f, Rgba{255, 185, 70, 255}}
                                     : shown_way         ? painter::Stroke{1.3f, draw::times(Rgba{255, 185, 70, 255}, 0.45f)}
                                                         : painter::Stroke{1.6f, draw::times(Rgba{235, 235, 220, 255}, 0.8f)};
      const painter::Stroke faded{stroke.width, draw::times(stroke.colour, alpha)};
      const std::vector<draw::Point> line = draw::place_all(map, {}, way.points);
      p.dashed(line, false, faded, {6, 4});
      const draw::Point tip = line.back(), before = line[line.size() - 2];
      float dx = tip.x - before.x, dy = tip.y - before.y;
      const float l = std::hypot(dx, dy);
      // If the last two points coincide the direction stays zero, and the arrowhead shrinks to a
      // single point instead of dividing by zero.
      if (l > 0) {
        dx /= l;
        dy /= l;
      }
      // The head is 8 long and 8 wide at its base: with the tip at (100, 50) and the way running
      // right, the other corners are (92, 54) and (92, 46).
      const std::array<draw::Point, 3> head{tip, draw::Point{tip.x - 8 * dx - 4 * dy, tip.y - 8 * dy + 4 * dx},
                                            draw::Point{tip.x - 8 * dx + 4 * dy, tip.y - 8 * dy - 4 * dx}};
      p.fill_convex(head, faded.colour);
    }
  }

  // The crew stations: the design's, or the layout's own while the floor
  // shows or the crew window is open (it says they are dashed on the
  // canvas, with the floor hidden too).
  all(PartLayer::Station);
  const sim::CrewLayout* layout = frame.layout;
  if (d.stations.empty() && layout && (frame.floor_shown || frame.crew_window))
    for (std::size_t s = 0; s < layout->stations.size(); ++s) {
      const sim::LayoutStation& ls = layout->stations[s];
      Vec2 at = ls.pos;
      // The layout's position stands for a hull station as it is. One on a turret is worked out
      // again from its local position, so that it follows the angle now shown.
      if (ls.turret && *ls.turret < d.mounts.size())
        at = d.mounts[*ls.turret].pivot + ls.local.rotated(*ls.turret < shown.size() ? shown[*ls.turret] : 0.0);
      crew_draw::StationMarks marks;
      marks.outline = true;
      marks.flagged = warned(layout, s);
      marks.faint = !manned_at(layout, d.crew, s);
      marks.greyed = greyed;
      marks.on_turret = ls.turret.has_value();
      crew_draw::draw_station(p, map, at.x, at.y, ls.role.value.index(), marks);
    }

  // The station tool's preview, with its mirror twin under symmetry.
  if (designer.station_preview && mode == Mode::Design) {
    const sim::CrewRole& role = designer.station_preview->role;
    const Vec2 at = designer.station_preview->at;
    crew_draw::draw_station(p, map, at.x, at.y, role.value.index(), {});
    const draw::Point c = draw::place(map, {}, at);
    // The ring is 1.5 times a quarter of the view's scale, or of 3 where that is larger: at a
    // scale of 40 the radius is 15, and zoomed far out it never drops below 4.5.
    p.circle(c, 1.5f * std::max(0.25f * static_cast<float>(view.ppm), 3.0f),
             painter::Stroke{1.5f, Rgba{110, 200, 255, 255}});
    // On the centre line the twin would lie on top of the station itself, so it is left out. It is
    // also left out when mirror_role finds no matching role.
    if (e.symmetry && std::fabs(at.y) >= 0.0005)
      if (const auto twin = ::client::crew::mirror_role(role, d.mounts)) {
        crew_draw::StationMarks faint;
        faint.faint = true;
        crew_draw::draw_station(p, map, at.x, -at.y, twin->value.index(), faint);
      }
  }

  // Rails, then loader arms with their reach, what the selected one touches
  // and its handles.
  all(PartLayer::Rail);
  all(PartLayer::Arm);
  const sim::AutomationLayout* automation = frame.automation;
  for (std::size_t i = 0; i < d.arms.size(); ++i) {
    // The handles need the arm's number in the automation lists, so a selected arm that fails its
    // test shows none.
    if (!shown_selected(FittingKind::Arm, i) || i >= frame.valid_arms.size() || !frame.valid_arms[i]) continue;
    const std::size_t place = *frame.valid_arms[i];
    const sim::LoaderArm& arm = d.arms[i];
    // What it reaches as the design stands; the breeches it meets as its
    // turret turns once the layout is at hand.
    std::vector<automation_draw::TurretTouch> turret;
    // The layout may still be null or lack this arm; the touches found from the vehicle as it
    // stands are drawn regardless.
    if (automation && place < automation->reach.size())
      for (const sim::BreechCover& b : automation->reach[place].breeches) turret.push_back({b.gun, b.from, b.to});
    automation_draw::draw_arm_touches(p, map, e, i, automation::live_touches(v, place), turret);
    // The reach knob and the arc knob.
    const double g = arm.arc < sim::two_pi ? arm.facing + arm.arc / 2 : arm.facing + sim::two_pi / 2;
    const draw::Point pivot = map.to_screen(arm.pos);
    const draw::Point reach_knob = map.to_screen(arm.pos + Vec2{std::cos(arm.facing), std::sin(arm.facing)} * arm.reach);
    const draw::Point arc_knob = map.to_screen(arm.pos + Vec2{std::cos(g), std::sin(g)} * arm.reach);
    const std::array<draw::Point, 2> spoke{pivot, arc_knob};
    p.dashed(spoke, false, {1.0f, draw::times(Rgba{255, 200, 90, 255}, 0.6f)}, {3, 3});
    // Handle 0 is the reach knob and 1 the arc knob, the same numbers a drag records. A hot knob
    // from the fitting tools is read second and so wins over the drag; with neither, the empty
    // optional matches no knob.
    std::optional<std::uint8_t> hot;
    if (e.machine_drag)
      if (const auto* h = std::get_if<MachineDrag::ArmHandle>(&e.machine_drag->value); h && h->arm == i) hot = h->handle;
    if (const auto& k = designer.fitting_tools.hot_knob; k && k->second == i)
      hot = k->first == ::client::windows::MachineHandle::Reach ? 0 : 1;
    auto knob = [&](draw::Point at, Rgba colour, std::uint8_t which) {
      const bool is_hot = hot == which;
      const float r = is_hot ? 8.0f : 6.0f;
      p.disc(at, r, is_hot ? Rgba{255, 235, 120, 255} : colour);
      p.circle(at, r, {1.5f, draw::times(Rgba{0, 0, 0, 255}, 0.78f)});
    };
    knob(reach_knob, Rgba{120, 190, 255, 255}, 0);
    knob(arc_knob, Rgba{255, 200, 90, 255}, 1);
  }

  // The arm tool's arm and the rail being drawn, with their twins.
  const ::client::windows::FittingTools& ft = designer.fitting_tools;
  if (ft.arm_preview) {
    sim::LoaderArm arm;
    arm.pos = *ft.arm_preview;
    arm.reach = 1.0;
    automation_draw::draw_design_arm(p, map, arm, {.strength = 0.8f, .preview = true});
    // The twin mirrors across the x axis by flipping y. An arm within the tolerance of the axis
    // has none, since the two would fall together.
    if (e.symmetry && std::fabs(arm.pos.y) >= axis_tolerance) {
      arm.pos.y = -arm.pos.y;
      automation_draw::draw_design_arm(p, map, arm, {.strength = 0.8f, .preview = true});
    }
  }
  if (const auto& points = designer.automation_panel.rail_points) {
    const Rgba preview{110, 200, 255, 255};
    automation_draw::draw_rail_draft(p, map, *points, ft.rail_next, preview);
    if (e.symmetry)
      automation_draw::draw_rail_draft(p, map, ::client::automation::flipped(*points),
                                       ft.rail_next ? std::optional(Vec2{ft.rail_next->x, -ft.rail_next->y}) : std::nullopt,
                                       preview.faded(0.5f));
  }

  // Wheels, the Wheel tool's wheel with its twin, and the turning circle.
  all(PartLayer::Wheel);
  if (tool == Tool::Wheel && tools.ghost && tools.ghost->kind == workplace::Ghost::Kind::Wheel) {
    // A new wheel: driven, not steered, its lock 35 degrees.
    sim::Wheel wheel;
    wheel.pos = tools.ghost->at;
    wheel.diameter = tools.new_wheel_diameter;
    wheel.width = tools.new_wheel_width;
    const bool steering = v.steering == sim::SteeringKind::Steered;
    // A size that fails the wheel's own test shows neither the ghost nor its twin.
    if (wheel.validate()) {
      wheels_draw::draw_design_wheel(p, map, wheel, steering, {.pressure = 1.0, .fade = 0.6f});
      if (e.symmetry && std::fabs(wheel.pos.y) >= axis_tolerance) {
        // The same wheel is moved and drawn again, so the first must already have been drawn.
        wheel.pos.y = -wheel.pos.y;
        wheels_draw::draw_design_wheel(p, map, wheel, steering, {.pressure = 1.0, .fade = 0.35f});
      }
    }
  }
  bool wheel_selected = false;
  for (std::size_t i = 0; i < d.wheels.size(); ++i) wheel_selected = wheel_selected || shown_selected(FittingKind::Wheel, i);
  if (!d.wheels.empty() && (wheel_selected || designer.view_aids.turning_circle || tool == Tool::Wheel))
    wheels_draw::draw_turning_circle(p, map, v.turning);

  // Doors, where rails pass through them, and the selected door's handles.
  all(PartLayer::Door);
  if (automation)
    for (std::size_t r = 0; r < automation->rail_doors.size() && r < v.rails.size(); ++r) {
      const std::vector<Vec2>& points = v.rails[r].rail.points;
      for (const sim::RailDoor& pass : automation->rail_doors[r]) {
        // The stretch is widened by 0.05 at each end so that the marks show beyond the opening,
        // and its start is held at the rail's beginning.
        const double from = std::max(pass.from - 0.05, 0.0), to = pass.to + 0.05;
        std::vector<Vec2> stretch{draw::point_along(points, from)};
        double along = 0;
        for (std::size_t k = 0; k + 1 < points.size(); ++k) {
          along += sim::geom::length(points[k + 1] - points[k]);
          // Corners strictly inside the stretch are kept, so the marks bend with the rail. With
          // points 1 apart and a pass from 0.8 to 1.1, the stretch runs 0.75 to 1.15 and keeps the
          // corner at 1.
          if (along > from && along < to) stretch.push_back(points[k + 1]);
        }
        stretch.push_back(draw::point_along(points, to));
        for (const double side : {-0.06, 0.06})
          p.dashed(draw::place_all(map, {}, automation_draw::offset_line(stretch, side)), false,
                   {1.5f, Rgba::opaque(170, 176, 190)}, {3, 2});
      }
    }
  for (std::size_t i = 0; i < d.doors.size(); ++i) {
    if (!shown_selected(FittingKind::Door, i)) continue;
    const sim::Door& door = d.doors[i];
    const Vec2 u{std::cos(door.angle), std::sin(door.angle)};
    for (const std::uint8_t end : {std::uint8_t{0}, std::uint8_t{1}}) {
      // End 0 lies half a width back along the door's angle and end 1 half a width forward;
      // door_drag and hot_door_end use the same numbers, so swapping them here would light the
      // wrong handle.
      const draw::Point at = map.to_screen(door.pos + u * (end == 0 ? -door.width / 2 : door.width / 2));
      const bool hot = (e.door_drag && e.door_drag->door == i && e.door_drag->handle == end) ||
                       designer.fitting_tools.hot_door_end == std::pair{i, end};
      p.fill_rect({at.x - 4.5f, at.y - 4.5f}, {at.x + 4.5f, at.y + 4.5f}, 1.0f,
                  hot ? Rgba{255, 235, 120, 255} : draw::times(Rgba{0, 0, 0, 255}, 0.67f));
      p.rect({at.x - 4.5f, at.y - 4.5f}, {at.x + 4.5f, at.y + 4.5f}, 1.0f, {1.5f, Rgba{255, 235, 120, 255}});
    }
  }
}

}  // namespace client::app
