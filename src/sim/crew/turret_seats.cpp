/*
 * Decides which crew stations belong to turrets and where on a turret's floor they sit. The work
 * rests on floors built from a compiled vehicle: a station is matched to a mount, a seat is
 * searched among that floor's cells, and then the station's mount and position are changed
 * together, because a position counts in the turret's frame once a mount is set and in the hull's
 * frame before.
 */
#include "sim/crew/turret_seats.hpp"

#include <algorithm>
#include <cmath>
#include <map>

#include <fmt/format.h>
#include <numbers>

#include "sim/crew/layout.hpp"
#include "sim/vehicle/vehicle.hpp"

namespace sim::contents {

using geom::length;

namespace {

// The loading time is asked for a weight of 16000 c^3, about 0.81 for a caliber of 0.037.
// CrewLayout::check_turret_room_hint applies the same rule, so a change here belongs there too.
bool slow_hand_gun(const Gun& gun) {
  const double c = gun.caliber;
  return !std::holds_alternative<Feed::Autoloader>(gun.feed.value) && mount::loading_time(c, 16000.0 * c * c * c) >= 0.5;
}

}  // namespace

Result<std::optional<std::size_t>> turret_for(const Blueprint& design, std::span<const Vec2> footprint,
                                              const Vehicle* vehicle) {
  if (!vehicle || footprint.size() != 1) return design.turret_for(footprint);
  const CrewLayout& layout = crew::layout(*vehicle);
  for (std::size_t m = 0; m < design.mounts.size(); ++m) {
    const std::vector<Vec2> outline = design.turret_outline(m);
    if (outline.size() < 3) continue;
    const Mount& mount = design.mounts[m];
    // Into the turret's own frame: with the pivot at (3.2, 0) and a rest angle of 0, the hull
    // point (2.7, 0.3) becomes (-0.5, 0.3).
    const Vec2 q = (footprint[0] - mount.pivot).rotated(-mount.rest_angle);
    if (!geom::point_in_polygon(outline, q)) continue;
    for (const TurretFloor& f : layout.floors)
      if (f.mount == m && f.grid.nearest_floor(q, 0.15) != nav::NO_CELL) return std::optional<std::size_t>(m);
  }
  return std::optional<std::size_t>();
}

std::optional<Vec2> turret_seat_on(std::span<const CrewStation> stations, const Vehicle& v, const TurretFloor& floor,
                                   std::size_t m, std::size_t i) {
  if (i >= stations.size() || m >= v.mounts.size() || v.mounts[m].guns.empty()) return std::nullopt;
  std::size_t g = v.mounts[m].guns[0];
  // The largest gun decides the seat; of equal calibers the first listed stays.
  for (std::size_t k : v.mounts[m].guns)
    if (std::strong_order(v.guns[k].gun.caliber, v.guns[g].gun.caliber) > 0) g = k;
  const CompiledGun& gun = v.guns[g];
  // The seat keeps further from a bigger breech: a caliber of 0.037 gives 0.4055 to the side.
  const double c = gun.gun.caliber, side = 1.5 * c + 0.35;
  const Vec2 breech = gun.offset + Vec2{-gun.gun.breech_length / 2.0, 0.0}.rotated(gun.angle);
  const bool loader = std::holds_alternative<CrewRole::Loader>(stations[i].role.value);
  // The loader stands at the gun's negative y side and a little back, anyone else at its positive
  // y side and a little forward, so the two do not compete for one spot.
  const Vec2 target = breech + (loader ? Vec2{-0.1, -side} : Vec2{0.2, side}).rotated(gun.angle);
  std::vector<Vec2> others;
  for (std::size_t k = 0; k < stations.size(); ++k)
    if (k != i && stations[k].mount == m) others.push_back(stations[k].pos);
  const auto recoil = TurretFloor::recoil_local(v.guns, g);
  const NavGrid& grid = floor.grid;
  std::optional<std::size_t> best;
  double best_d = 0.0;
  for (std::size_t cell = 0; cell < grid.size(); ++cell) {
    if (!grid.is_floor(cell) || (cell < grid.hazard.size() && grid.hazard[cell])) continue;
    const Vec2 p = grid.centre(cell);
    const std::size_t near = grid.nearest_floor(p, 0.01);
    // An opening is a floor cell of an opening quad: flagged both inside and
    // outside. Cells the outline alone adds are the open floor of a shield.
    constexpr std::uint8_t opening = NavGrid::FLAG_INSIDE | NavGrid::FLAG_OUTSIDE;
    if (near == nav::NO_CELL || (near < grid.flags.size() && (grid.flags[near] & opening) == opening)) continue;
    if (std::any_of(others.begin(), others.end(), [&](Vec2 o) { return length(o - p) < 0.45; })) continue;
    if (recoil && geom::point_in_polygon(*recoil, p)) continue;
    const double d = length(p - target);
    // A cell must be nearer by more than 1e-9 to win, so of equally near cells the first in grid
    // order is kept and rounding does not decide.
    if (best && !(d < best_d - 1e-9)) continue;
    best = cell;
    best_d = d;
  }
  if (!best) return std::nullopt;
  return grid.centre(*best);
}

std::optional<Vec2> turret_seat(const Blueprint& design, std::size_t m, std::size_t i) {
  const Vehicle v = design.compile_vehicle();
  auto floor = TurretFloor::build(v, m);
  if (!floor) return std::nullopt;
  return turret_seat_on(design.stations, v, *floor, m, i);
}

std::size_t adopt_old_turret_stations(Blueprint& design) {
  if (design.stations.empty() || design.mounts.empty()) return 0;
  // One station with a mount marks the design as already seated, so a second call after a move
  // changes nothing.
  if (std::any_of(design.stations.begin(), design.stations.end(), [](const CrewStation& s) { return s.mount; }))
    return 0;
  const Vehicle v = design.compile_vehicle();
  std::vector<TurretFloor> floors;
  for (std::size_t m = 0; m < v.mounts.size(); ++m)
    if (auto f = TurretFloor::build(v, m)) floors.push_back(std::move(*f));
  std::size_t moved = 0;
  for (CrewStation& s : design.stations)
    for (const TurretFloor& f : floors)
      if (auto at = f.claims(v.mounts, s.pos)) {
        s.mount = static_cast<std::uint32_t>(f.mount);
        s.pos = *at;
        ++moved;
        break;
      }
  return moved;
}

Blueprint crewed_turrets(Blueprint design, bool every_turret) {
  std::vector<bool> qualifies;
  {
    const Vehicle v = design.compile_vehicle();
    bool any_floor = false;
    for (std::size_t m = 0; m < v.mounts.size(); ++m) {
      const Traverse& t = v.mounts[m].traverse;
      // Half a circle of traverse is enough: 90 degrees each way qualifies, 80 each way does not.
      qualifies.push_back(every_turret || t.full_circle || t.room_neg + t.room_pos >= std::numbers::pi - 1e-9);
      if (qualifies.back() && TurretFloor::build(v, m)) any_floor = true;
    }
    if (!any_floor) return design;
  }
  if (design.stations.empty() && crew::auto_place_stations(design) == 0) return design;
  // Compiled again because auto_place_stations may just have added stations to the design.
  const Vehicle v = design.compile_vehicle();
  // Each mount's floor is built at most once; a failed build is kept too, as an empty entry.
  std::map<std::size_t, std::optional<TurretFloor>> floors;
  for (std::size_t i = 0; i < design.stations.size(); ++i) {
    const CrewStation& s = design.stations[i];
    if (s.mount) continue;
    std::optional<std::size_t> m;
    if (const auto* g = std::get_if<CrewRole::Gunner>(&s.role.value)) {
      if (g->mount < v.mounts.size() && g->mount < qualifies.size() && qualifies[g->mount]) m = g->mount;
    } else if (const auto* l = std::get_if<CrewRole::Loader>(&s.role.value)) {
      if (l->mount < v.mounts.size() && l->mount < qualifies.size() && qualifies[l->mount] &&
          l->gun < v.mounts[l->mount].guns.size() && slow_hand_gun(v.guns[v.mounts[l->mount].guns[l->gun]].gun))
        m = l->mount;
    }
    if (!m) continue;
    auto it = floors.find(*m);
    if (it == floors.end()) it = floors.emplace(*m, TurretFloor::build(v, *m)).first;
    if (!it->second) continue;
    // The stations are passed with the moves made so far, so a later member keeps 0.45 from those
    // already seated. One who finds no seat stays in the hull.
    if (auto seat = turret_seat_on(design.stations, v, *it->second, *m, i)) {
      design.stations[i].pos = *seat;
      design.stations[i].mount = static_cast<std::uint32_t>(*m);
    }
  }
  return design;
}

}  // namespace sim::contents
