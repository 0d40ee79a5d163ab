/*
 * Keeps crew stations and their roles in step with the design's mounts and guns, and carries out
 * the editor's station actions. The functions in the crew namespace work on the design, mounts or
 * vehicle they are given and know nothing of the editor. The EditorState methods that change
 * stations do so on a copy of the design and hand it over through apply_edit or commit.
 * station_rows joins the design's stations with a computed layout, if there is one, for display.
 */
#include "client/editor/crew.hpp"

#include <cmath>
#include <variant>

#include "client/editor/carried.hpp"
#include "client/editor/editor_state.hpp"
#include "sim/crew/layout.hpp"
#include "sim/crew/turret_seats.hpp"
#include "sim/design/design.hpp"
#include "sim/vehicle/thing.hpp"
#include "sim/vehicle/vehicle.hpp"

namespace client {

using sim::CrewRole;
using sim::Vec2;

namespace crew {

void forget_gun(sim::Blueprint& design, std::size_t turret, std::size_t slot) {
  for (sim::CrewStation& s : design.stations) {
    auto* loader = std::get_if<CrewRole::Loader>(&s.role.value);
    // Loaders whose mount index is out of range are left as they are.
    if (!loader || loader->mount >= design.mounts.size() || design.mounts[loader->mount].turret != turret) continue;
    // Gun numbers close up after a removal: with gun 1 gone, its loader becomes a spare and the
    // loader of gun 2 now serves gun 1. Assigning the role destroys the Loader that the pointer
    // refers to, so the second branch must stay an else. Run this once per removed gun, or the
    // later loaders shift twice.
    if (loader->gun == slot) s.role = CrewRole{CrewRole::Spare{}};
    else if (loader->gun > slot) --loader->gun;
  }
}

std::optional<CrewRole> mirror_role(const CrewRole& role, std::span<const sim::Mount> mounts) {
  if (std::holds_alternative<CrewRole::Spare>(role.value)) return role;
  std::optional<std::uint32_t> m;
  if (const auto* g = std::get_if<CrewRole::Gunner>(&role.value)) m = g->mount;
  if (const auto* l = std::get_if<CrewRole::Loader>(&role.value)) m = l->mount;
  // The driver and commander leave the mount unset and stop here. Writing the test as a negated >=
  // also turns away a NaN pivot.
  if (!m || *m >= mounts.size() || !(std::fabs(mounts[*m].pivot.y) >= axis_tolerance)) return std::nullopt;
  const sim::Mount& mine = mounts[*m];
  const Vec2 mirror{mine.pivot.x, -mine.pivot.y};
  for (std::size_t k = 0; k < mounts.size(); ++k) {
    const sim::Mount& other = mounts[k];
    // Compared by distance, since mirrored coordinates may differ by rounding. For a pivot at
    // (1.2, 0.8) the twin must stand within 0.000001 of (1.2, -0.8).
    if (k == *m || other.turret != mine.turret || other.mirrored == mine.mirrored ||
        !(sim::geom::length(other.pivot - mirror) < 0.000001))
      continue;
    // Only the mount changes. A loader keeps its gun number, which means the same gun on both
    // sides because the two mounts share a turret design.
    CrewRole twin = role;
    if (auto* g = std::get_if<CrewRole::Gunner>(&twin.value)) g->mount = static_cast<std::uint32_t>(k);
    if (auto* l = std::get_if<CrewRole::Loader>(&twin.value)) l->mount = static_cast<std::uint32_t>(k);
    return twin;
  }
  return std::nullopt;
}

std::vector<RoleChoice> role_choices(const sim::Vehicle& v) {
  std::vector<CrewRole> roles{CrewRole{CrewRole::Driver{}}};
  for (std::size_t m = 0; m < v.mounts.size(); ++m)
    if (!v.mounts[m].guns.empty()) roles.push_back(CrewRole{CrewRole::Gunner{static_cast<std::uint32_t>(m)}});
  // A second pass over the mounts, so that all gunners are listed before the first loader.
  for (std::size_t m = 0; m < v.mounts.size(); ++m)
    for (std::size_t k = 0; k < v.mounts[m].guns.size(); ++k)
      if (sim::crew::needs_loader(v, v.mounts[m].guns[k]))
        roles.push_back(CrewRole{CrewRole::Loader{static_cast<std::uint32_t>(m), static_cast<std::uint32_t>(k)}});
  roles.push_back(CrewRole{CrewRole::Commander{}});
  roles.push_back(CrewRole{CrewRole::Spare{}});
  std::vector<RoleChoice> out;
  for (CrewRole& r : roles) {
    // The words are made before the role is moved out of the list.
    std::string words = sim::crew::describe(r, v);
    out.push_back({std::move(r), std::move(words)});
  }
  return out;
}

std::string station_removal_note(const sim::Blueprint& design, std::size_t index) {
  if (index >= design.stations.size() || !std::holds_alternative<sim::CrewRole::Driver>(design.stations[index].role.value))
    return {};
  // The index check above guarantees at least one station, so this cannot wrap. With 4 stations, 3
  // are left: a crew of 4 has a spare to drive, a crew of 3 does not.
  const std::size_t left = design.stations.size() - 1;
  if (left == 0 || design.crew == 0 || (design.tracks.empty() && design.wheels.empty())) return {};
  // Those beyond the stations left are spares, and a spare is the first
  // the empty driver's seat calls.
  if (design.crew > left) return "a spare drives from the front of the hull";
  return "with no spare aboard, one of the crew leaves his post to drive from the front";
}

}  // namespace crew

// ---- Stations of the design ---------------------------------------------------------------

bool EditorState::move_station(std::size_t index, Vec2 point) {
  if (index >= design.stations.size()) return false;
  // The twin as a drag on the canvas finds it (`find_twin`); a station
  // put on the axis takes none along: both would stand on one spot.
  std::optional<Picked> twin;
  // The twin is looked up in the unchanged design, while the two stations still mirror each other.
  if (std::fabs(point.y) >= axis_tolerance) twin = find_twin(Picked::of(Picked::Kind::Station, index));
  sim::Blueprint copy = design;
  sim::crew::move_station(copy, index, point);
  // Both moves go into the same copy, so they are applied as one edit.
  if (twin) sim::crew::move_station(copy, twin->index, {point.x, -point.y});
  return apply_edit(std::move(copy));
}

std::optional<std::size_t> EditorState::take_station_at(Vec2 point, double radius) {
  const double reach = std::max(radius, 0.25);
  if (design.stations.empty()) {
    sim::Blueprint copy = design;
    // With no stations of its own, the design is tried with automatic ones on a copy. Only if one
    // of them is within reach are they made part of the design; a click elsewhere changes nothing.
    sim::crew::auto_place_stations(copy);
    bool near = false;
    for (std::size_t i = 0; i < copy.stations.size() && !near; ++i)
      if (const auto at = carried::station_placed(copy, i)) near = sim::geom::length(*at - point) <= reach;
    if (!near) return std::nullopt;
    sim::contents::adopt_old_turret_stations(copy);
    commit(std::move(copy));
    station.reset();
  }
  if (!scope.is_hull()) return std::nullopt;
  // Picks the nearest station within reach; on equal distance the lower index wins. Stations
  // without a place are passed over.
  std::optional<std::size_t> best;
  double best_d = 0.0;
  for (std::size_t i = 0; i < design.stations.size(); ++i) {
    const auto at = carried::station_placed(design, i);
    if (!at) continue;
    const double d = sim::geom::length(*at - point);
    if (d <= reach && (!best || d < best_d)) {
      best = i;
      best_d = d;
    }
  }
  if (!best) return std::nullopt;
  select_picked(Picked::of(Picked::Kind::Station, *best));
  return best;
}

std::optional<std::size_t> EditorState::selected_station() const {
  // The stored index may outlive its station, so it counts only while in range, with no part
  // selected and the hull being edited.
  if (!station || *station >= design.stations.size() || part || !scope.is_hull()) return std::nullopt;
  return station;
}

std::vector<StationRow> EditorState::station_rows(const sim::CrewLayout* layout) const {
  std::vector<StationRow> rows;
  const sim::Vehicle& v = compiled.vehicle;
  // The layout's order lists station numbers by who is seated first, and the crew fills it from
  // the front. With order 2, 0, 1 and a crew of 2, stations 2 and 0 are manned.
  const auto manned = [&](std::size_t s) {
    if (!layout || design.crew == 0) return false;
    for (std::size_t k = 0; k < layout->order.size() && k < design.crew; ++k)
      if (layout->order[k] == s) return true;
    return false;
  };
  if (!layout || !design.stations.empty()) {
    for (std::size_t i = 0; i < design.stations.size(); ++i) {
      const sim::CrewStation& st = design.stations[i];
      // Until a layout says otherwise, a row reads as unmanned and on the floor, and a station
      // without a place is shown at its stored position.
      StationRow row{st.role, sim::crew::describe(st.role, v),
                     carried::station_placed(design, i).value_or(st.pos), false, false, true, std::nullopt};
      if (layout)
        for (std::size_t s = 0; s < layout->stations.size(); ++s)
          if (layout->stations[s].design == i) {
            row.on_floor = layout->stations[s].on_floor;
            row.manned = manned(s);
            row.layout_station = static_cast<std::uint32_t>(s);
            break;
          }
      rows.push_back(std::move(row));
    }
    return rows;
  }
  // Reached only with a layout and a design without stations, so every row here is automatic.
  for (std::size_t s = 0; s < layout->stations.size(); ++s) {
    const sim::LayoutStation& ls = layout->stations[s];
    rows.push_back(
        {ls.role, sim::crew::describe(ls.role, v), ls.pos, true, manned(s), ls.on_floor, static_cast<std::uint32_t>(s)});
  }
  return rows;
}

}  // namespace client
