// Recoil strikes: when a gun fires, its breech runs back through the space
// behind it, striking whoever stands there. The zone of a turret gun whose
// floor is manned turns with the turret, and those riding the floor are
// judged by where they stand on it.

#include <fmt/format.h>

#include "sim/crew/layout.hpp"
#include "sim/nav/turret_floor.hpp"
#include "sim/world/world.hpp"

namespace sim {

void World::recoil_strikes(std::size_t i, std::size_t g) {
  Unit& u = units[i];
  const Vehicle& v = u.vehicle;
  const auto zone = nav::recoil_path(v, g);
  if (!zone) return;

  std::vector<std::size_t> struck;
  const auto alive = [&](const CrewMember& m) { return m.health > 0.0; };
  // The layout is never built here: the unit's creation and its crew's work build it.
  const CrewLayout* layout = v.crew_layout_cache->ready();
  const std::size_t m = g < v.guns.size() ? v.guns[g].mount : v.mounts.size();
  const TurretFloor* floor = layout && g < v.guns.size() ? layout->crewed_floor(m) : nullptr;
  if (floor) {
    const auto local = TurretFloor::recoil_local(v.guns, g);
    if (!local) return;
    const double angle = m < u.mounts.size() ? u.mounts[m].angle : v.mounts[m].traverse.centre;
    std::array<Vec2, 4> placed;
    for (std::size_t k = 0; k < 4; ++k) placed[k] = v.mounts[m].pivot + (*local)[k].rotated(angle);
    for (std::size_t k = 0; k < u.crew_members.size(); ++k) {
      const CrewMember& c = u.crew_members[k];
      if (!alive(c)) continue;
      const bool riding = c.aboard && c.aboard->mount == m;
      if (riding ? geom::point_in_outline(c.aboard->at, *local) : geom::point_in_outline(c.pos, placed)) struck.push_back(k);
    }
  } else {
    for (std::size_t k = 0; k < u.crew_members.size(); ++k)
      if (alive(u.crew_members[k]) && geom::point_in_outline(u.crew_members[k].pos, *zone)) struck.push_back(k);
  }
  if (struck.empty()) return;

  const bool was_out = u.is_knocked_out();
  const std::string gun = v.gun_name(g);
  for (std::size_t k : struck) {
    const std::string role = crew::describe(u.crew_members[k].role, v);
    const bool killed = u.hurt_member(k, 0.5);
    log.push_back({time, fmt::format("{}: {} {} by the recoil of the {}", u.name, role, killed ? "killed" : "struck", gun)});
  }
  if (!was_out && u.is_knocked_out()) log.push_back({time, u.name + " is knocked out"});
}

}  // namespace sim
