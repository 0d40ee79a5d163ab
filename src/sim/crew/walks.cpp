// When a crew member has reached where he walks to, and how far he is from
// what he tends.

#include "sim/crew/layout.hpp"
#include "sim/world/unit.hpp"

namespace sim {

namespace {

bool has_crewed_floor(const CrewLayout& layout) {
  for (const TurretFloor& f : layout.floors)
    if (f.crewed) return true;
  return false;
}

}  // namespace

double Unit::reach_of(const CrewMember& member, const Thing& thing) const {
  // A member on the hull floor is measured straight while no one has needed
  // the layout yet; one aboard a turret needs the floors.
  const CrewLayout* layout = vehicle.crew_layout_cache->ready();
  if (member.aboard) layout = &crew::layout(vehicle);
  if (layout && has_crewed_floor(*layout))
    return nav::reach_distance(layout->floors, vehicle, member.aboard, member.pos, thing);
  return crew::distance_to(vehicle, thing, member.pos);
}

bool Unit::goal_met_by(const CrewMember& member, const crew::Goal& goal, double slack) const {
  if (const auto* near = std::get_if<crew::Goal::Near>(&goal.value)) return reach_of(member, near->thing) <= slack + 0.6;
  if (const auto* aboard = std::get_if<Aboard>(&goal.value))
    return member.aboard && member.aboard->mount == aboard->mount && geom::length(member.aboard->at - aboard->at) <= 0.05;
  const Vec2 p = std::get<crew::Goal::Point>(goal.value).at;
  if (member.aboard) return false;
  // Beneath a crewed turret floor the spot is the seat the hull grid of the
  // present turret angles gives for it; that grid exists only once the crew
  // have walked at these angles, and until then the spot is taken as it is.
  return geom::length(member.pos - p) <= 0.05;
}

bool Unit::at_post(const CrewMember& member) const {
  return member.health > 0.0 && !member.walking() && (!member.goal || goal_met_by(member, *member.goal, 1e-9));
}

}  // namespace sim
