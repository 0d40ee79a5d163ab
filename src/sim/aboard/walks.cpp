// What the crew ask about walks: whether a member has reached where he walks
// to, how far he is from a thing or a goal, his remaining walk as one line,
// which connected part of the floors each member stands on, which rooms the
// doors join, whether a member can walk to a goal at all, and stepping onto
// the next leg of a walk across floors.

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include "sim/core/minmax.hpp"
#include "sim/aboard/helpers.hpp"
#include "sim/crew/layout.hpp"
#include "sim/crew/reach_tests.hpp"
#include "sim/nav/joint.hpp"

namespace sim {

namespace {

bool has_crewed_floor(const CrewLayout& layout) {
  for (const TurretFloor& f : layout.floors)
    if (f.crewed) return true;
  return false;
}

// The spot of an Aboard goal in the hull frame; none for a mount the vehicle lacks.
std::optional<Vec2> aboard_spot(const Unit& u, const Aboard& a) {
  if (a.mount >= u.vehicle.mounts.size()) return std::nullopt;
  return crew::mount_pose(u, a.mount).to_world(a.at);
}

// The seat the hull floor of the present turret angles gives for a point
// beneath a crewed turret, once that floor has been made; none for a point
// beneath none (or before the floor is made). It is the same for every
// member.
std::optional<Vec2> seat_beneath(const Unit& u, Vec2 p) {
  const CrewLayout* layout = u.vehicle.crew_layout_cache->ready();
  if (!layout) return std::nullopt;
  for (const TurretFloor& f : layout->floors) {
    if (!f.crewed || f.mount >= u.vehicle.mounts.size()) continue;
    if (geom::length(u.vehicle.mounts[f.mount].pivot - p) > f.radius + 0.155 + 0.05) continue;
    const std::vector<std::uint64_t> key = u.floor_key(*layout);
    if (const auto hull = u.crew_nav.hull_for(key)) return crew::seat_on(*hull, p);
    return std::nullopt;
  }
  return std::nullopt;
}

// A member on the hull floor stands at a point when within 5 cm of it, or
// of the seat `seat` gives for it beneath a turret (asked only when needed).
template <class SeatOf>
bool at_point(const CrewMember& m, Vec2 p, SeatOf&& seat) {
  if (m.aboard) return false;
  double d = geom::length(m.pos - p);
  if (d <= 0.05) return true;
  if (const std::optional<Vec2> s = seat()) d = geom::length(m.pos - *s);
  return d <= 0.05;
}

// How far a member is from a thing he has this reach of (Unit::reach_of):
// measured straight, past arm's length, when the floors give no walk.
double near_distance(const Unit& u, const CrewMember& m, const Thing& thing, double reach) {
  return std::isfinite(reach) ? reach : crew::distance_to(u.vehicle, thing, m.pos) + 0.6;
}

// Union-find over room numbers, the smaller number naming each group.
struct Groups {
  std::vector<std::uint32_t> parent;
  std::uint32_t find(std::uint32_t x) {
    while (parent[x] != x) x = parent[x] = parent[parent[x]];
    return x;
  }
  void join(std::uint32_t a, std::uint32_t b) {
    a = find(a);
    b = find(b);
    if (a < b) parent[b] = a;
    else if (b < a) parent[a] = b;
  }
};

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
  return at_point(member, p, [&] { return seat_beneath(*this, p); });
}

bool Unit::at_post(const CrewMember& member) const {
  return member.health > 0.0 && !member.walking() && (!member.goal || goal_met_by(member, *member.goal, 1e-9));
}

bool Unit::driven() const {
  return std::any_of(crew_members.begin(), crew_members.end(),
                     [&](const CrewMember& c) { return std::holds_alternative<Task::Drive>(c.task.value) && at_post(c); });
}

double Unit::goal_distance_of(std::size_t i, const crew::Goal& goal) const {
  if (i >= crew_members.size()) return inf;
  const CrewMember& m = crew_members[i];
  if (const auto* p = std::get_if<crew::Goal::Point>(&goal.value)) return geom::length(m.pos - p->at);
  if (const auto* n = std::get_if<crew::Goal::Near>(&goal.value))
    return near_distance(*this, m, n->thing, reach_of(m, n->thing));
  const auto spot = aboard_spot(*this, std::get<Aboard>(goal.value));
  return spot ? geom::length(m.pos - *spot) : inf;
}

std::vector<Vec2> Unit::member_path_world(std::size_t i) const {
  std::vector<Vec2> out;
  if (i >= crew_members.size()) return out;
  const CrewMember& m = crew_members[i];
  // Mount indices past the vehicle's mounts are carried as hull points.
  const auto carry = [&](const std::size_t* mount, Vec2 p) {
    return mount && *mount < vehicle.mounts.size() ? crew::mount_pose(*this, *mount).to_world(p) : p;
  };
  const std::size_t* here = m.aboard ? &m.aboard->mount : nullptr;
  for (const Vec2& p : m.path) out.push_back(carry(here, p));
  for (const crew::Leg& leg : m.legs)
    for (const Vec2& p : leg.path) out.push_back(carry(leg.mount ? &*leg.mount : nullptr, p));
  return out;
}

std::optional<std::vector<std::uint32_t>> Unit::room_groups(const CrewLayout& layout) const {
  if (layout.hull.door_rooms.empty()) return std::nullopt;
  const std::vector<bool> blocked = blocked_doors(0, vehicle.doors.size());
  if (std::none_of(blocked.begin(), blocked.end(), [](bool b) { return b; })) return std::nullopt;
  const NavGrid& g = layout.hull;
  const std::uint32_t rooms = g.room.empty() ? g.piece_count : g.room_count;
  Groups groups;
  groups.parent.resize(rooms);
  for (std::uint32_t r = 0; r < rooms; ++r) groups.parent[r] = r;
  for (std::size_t k = 0; k < g.door_rooms.size() && k < vehicle.doors.size(); ++k) {
    if (blocked[k]) continue;
    const auto& list = g.door_rooms[k];
    for (std::size_t j = 0; j + 1 < list.size(); ++j)
      if (list[j] < rooms && list[j + 1] < rooms) groups.join(list[j], list[j + 1]);
  }
  std::vector<std::uint32_t> out(rooms);
  for (std::uint32_t r = 0; r < rooms; ++r) out[r] = groups.find(r);
  return out;
}

namespace {

// The walking component member i stands in, with the joint of the present
// floors when there is one, else the room groups when doors cut rooms apart.
std::optional<std::uint32_t> component_of(const Unit& u, const CrewLayout& layout, const Joint* joint,
                                          const std::optional<std::vector<std::uint32_t>>& rooms, std::size_t i) {
  const CrewMember& m = u.crew_members[i];
  if (joint) {
    if (m.aboard) {
      const TurretFloor* f = layout.crewed_floor(m.aboard->mount);
      if (!f) return std::nullopt;
      const std::size_t c = f->grid.nearest_floor(m.aboard->at, 0.3);
      if (c == nav::NO_CELL) return std::nullopt;
      const std::uint32_t piece = f->grid.piece[c];
      std::optional<std::uint32_t> out;
      for (const auto& [mount, groups] : joint->turrets)
        if (mount == m.aboard->mount && piece < groups.size()) out = groups[piece];
      return out;
    }
    const std::size_t c = joint->hull->nearest_floor(m.pos, 0.3);
    if (c == nav::NO_CELL) return std::nullopt;
    const std::uint32_t id = joint->hull_id(c);
    if (id < joint->hull_groups.size()) return joint->hull_groups[id];
    return std::nullopt;
  }
  const NavGrid& g = layout.hull;
  const std::size_t c = g.nearest_floor(m.pos, 0.3);
  if (c == nav::NO_CELL) return std::nullopt;
  if (rooms) {
    const std::uint32_t room = !g.room.empty() ? g.room[c] : g.piece[c];
    if (room < rooms->size()) return (*rooms)[room];
  } else if (g.piece[c] != nav::NONE) {
    return g.piece[c];
  }
  return std::nullopt;
}

// Per member: the walking component he stands in.
std::vector<std::optional<std::uint32_t>> components_of(const Unit& u, const CrewLayout& layout, const Joint* joint,
                                                        const std::optional<std::vector<std::uint32_t>>& rooms) {
  std::vector<std::optional<std::uint32_t>> out(u.crew_members.size());
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = component_of(u, layout, joint, rooms, i);
  return out;
}

// The member's own part of a reach test: reached when he stands at the
// goal already, not when he stands on no floor (or, without a joint, when
// the goal is aboard a turret); none when it is the goal's to say. With a
// joint, standing at the goal is Unit::goal_met_by without slack, which
// `met` answers.
template <class Component, class Met>
std::optional<bool> settled_by_member(const Unit& u, const Joint* joint, const CrewMember& m, Component&& component,
                                      const crew::Goal& goal, Met&& met) {
  if (joint) {
    if (met()) return true;
  } else if (const auto* p = std::get_if<crew::Goal::Point>(&goal.value)) {
    if (geom::length(m.pos - p->at) <= 0.05) return true;
  } else if (const auto* n = std::get_if<crew::Goal::Near>(&goal.value)) {
    if (crew::distance_to(u.vehicle, n->thing, m.pos) <= 0.6) return true;
  } else {
    return false;
  }
  if (!component()) return false;
  return std::nullopt;
}

// The goal's part: the components a member walks to it from.
std::vector<std::uint32_t> goal_components(const Unit& u, const CrewLayout& layout, const Joint* joint,
                                           const std::optional<std::vector<std::uint32_t>>& rooms,
                                           const crew::Goal& goal) {
  if (joint) {
    if (const auto* p = std::get_if<crew::Goal::Point>(&goal.value)) {
      const std::size_t c = joint->hull->nearest_floor(p->at, 0.3);
      if (c == nav::NO_CELL) return {};
      const std::uint32_t id = joint->hull_id(c);
      if (id < joint->hull_groups.size()) return {joint->hull_groups[id]};
      return {};
    }
    if (const auto* n = std::get_if<crew::Goal::Near>(&goal.value))
      return joint->groups_reaching(layout.floors, u.vehicle, n->thing);
    const Aboard& a = std::get<Aboard>(goal.value);
    const TurretFloor* f = layout.crewed_floor(a.mount);
    if (!f) return {};
    const std::size_t c = f->grid.nearest_floor(a.at, 0.3);
    if (c == nav::NO_CELL) return {};
    for (const auto& [mount, groups] : joint->turrets)
      if (mount == a.mount && f->grid.piece[c] < groups.size()) return {groups[f->grid.piece[c]]};
    return {};
  }
  if (std::holds_alternative<Aboard>(goal.value)) return {};
  if (rooms) {
    if (const auto* p = std::get_if<crew::Goal::Point>(&goal.value)) {
      const NavGrid& g = layout.hull;
      const std::size_t c = g.nearest_floor(p->at, 0.3);
      if (c == nav::NO_CELL) return {};
      const std::uint32_t room = !g.room.empty() ? g.room[c] : g.piece[c];
      if (room < rooms->size()) return {(*rooms)[room]};
      return {};
    }
    std::vector<std::uint32_t> out;
    for (std::uint32_t r : layout.rooms_reaching(u.vehicle, std::get<crew::Goal::Near>(goal.value).thing))
      if (r < rooms->size()) out.push_back((*rooms)[r]);
    return out;
  }
  if (const auto* p = std::get_if<crew::Goal::Point>(&goal.value)) {
    if (const std::optional<std::uint32_t> c = layout.component_at(p->at)) return {*c};
    return {};
  }
  return layout.reaching(u.vehicle, std::get<crew::Goal::Near>(goal.value).thing);
}

bool reached_from(const std::vector<std::uint32_t>& components, std::uint32_t c) {
  return std::find(components.begin(), components.end(), c) != components.end();
}

// Goals with the same bits: the same goal part of every reach test. (A
// wound's spot is left to be worked out each time.)
bool same_goal_bits(const crew::Goal& a, const crew::Goal& b) {
  const auto bits = [](Vec2 v) {
    return std::pair{std::bit_cast<std::uint64_t>(v.x), std::bit_cast<std::uint64_t>(v.y)};
  };
  if (const auto* p = std::get_if<crew::Goal::Point>(&a.value)) {
    const auto* q = std::get_if<crew::Goal::Point>(&b.value);
    return q && bits(p->at) == bits(q->at);
  }
  if (const auto* p = std::get_if<Aboard>(&a.value)) {
    const auto* q = std::get_if<Aboard>(&b.value);
    return q && p->mount == q->mount && bits(p->at) == bits(q->at);
  }
  const auto* n = std::get_if<crew::Goal::Near>(&a.value);
  const auto* o = std::get_if<crew::Goal::Near>(&b.value);
  return n && o && !std::holds_alternative<Thing::Wound>(n->thing.value) && n->thing == o->thing;
}

}  // namespace

std::vector<std::optional<std::uint32_t>> Unit::member_components(const CrewLayout& layout) const {
  const std::shared_ptr<const Joint> joint = joint_now(layout);
  return components_of(*this, layout, joint.get(), joint ? std::nullopt : room_groups(layout));
}

bool Unit::can_reach(const CrewLayout& layout, std::size_t i, std::optional<std::uint32_t> component,
                     const crew::Goal& goal) const {
  if (i >= crew_members.size()) return false;
  const std::shared_ptr<const Joint> joint = joint_now(layout);
  const CrewMember& m = crew_members[i];
  if (const std::optional<bool> settled =
          settled_by_member(*this, joint.get(), m, [&] { return component; }, goal,
                            [&] { return goal_met_by(m, goal, 0.0); }))
    return *settled;
  const std::optional<std::vector<std::uint32_t>> rooms = joint ? std::nullopt : room_groups(layout);
  return reached_from(goal_components(*this, layout, joint.get(), rooms, goal), *component);
}

void crew::ReachTests::make() {
  made_ = true;
  joint_ = u_.joint_now(layout_);
  if (!joint_) rooms_ = u_.room_groups(layout_);
  const std::size_t n = u_.crew_members.size();
  components_.assign(n, std::nullopt);
  found_.assign(n, 0);
  goals_.reserve(8);
  slots_.reserve(8 * n);
}

const std::optional<std::uint32_t>& crew::ReachTests::component(std::size_t i) {
  if (!found_[i]) {
    components_[i] = component_of(u_, layout_, joint_.get(), rooms_, i);
    found_[i] = 1;
  }
  return components_[i];
}

const std::vector<std::optional<std::uint32_t>>& crew::ReachTests::components() {
  if (!made_) make();
  for (std::size_t i = 0; i < components_.size(); ++i) component(i);
  return components_;
}

crew::ReachTests::Kept* crew::ReachTests::kept(const Goal& goal) {
  if (!same_goal_bits(goal, goal)) return nullptr;
  for (Kept& k : goals_)
    if (same_goal_bits(k.goal, goal)) return &k;
  goals_.push_back(Kept{goal, std::nullopt, std::nullopt, slots_.size()});
  slots_.resize(slots_.size() + u_.crew_members.size());
  return &goals_.back();
}

double crew::ReachTests::reach_of(std::size_t i, Kept& k) {
  Slot& slot = slots_[k.first + i];
  if (!slot.measured) {
    slot.reach = u_.reach_of(u_.crew_members[i], std::get<Goal::Near>(k.goal.value).thing);
    slot.measured = true;
  }
  return slot.reach;
}

// Unit::goal_met_by without slack, from what is kept of the goal.
bool crew::ReachTests::met(std::size_t i, Kept& k) {
  const CrewMember& m = u_.crew_members[i];
  if (std::holds_alternative<Goal::Near>(k.goal.value)) return reach_of(i, k) <= 0.0 + 0.6;
  if (const auto* p = std::get_if<Goal::Point>(&k.goal.value))
    return at_point(m, p->at, [&] {
      if (!k.seat) k.seat = seat_beneath(u_, p->at);
      return *k.seat;
    });
  return u_.goal_met_by(m, k.goal, 0.0);
}

bool crew::ReachTests::reaches(std::size_t i, const Goal& goal) {
  if (i >= u_.crew_members.size()) return false;
  if (!made_) make();
  const CrewMember& m = u_.crew_members[i];
  // The member's component is found only when his own part leaves it to
  // the goal's, as a member standing at his goal already needs none.
  Kept* k = kept(goal);
  if (!k) {
    const auto settled = settled_by_member(u_, joint_.get(), m, [&] { return component(i); }, goal,
                                           [&] { return u_.goal_met_by(m, goal, 0.0); });
    if (settled) return *settled;
    return reached_from(goal_components(u_, layout_, joint_.get(), rooms_, goal), *component(i));
  }
  std::uint8_t& answer = slots_[k->first + i].answer;
  if (answer == 0) {
    bool in;
    if (const auto settled = settled_by_member(u_, joint_.get(), m, [&] { return component(i); }, goal,
                                               [&] { return met(i, *k); })) {
      in = *settled;
    } else {
      if (!k->from) k->from = goal_components(u_, layout_, joint_.get(), rooms_, goal);
      in = reached_from(*k->from, *component(i));
    }
    answer = in ? 2 : 1;
  }
  return answer == 2;
}

double crew::ReachTests::distance(std::size_t i, const Goal& goal) {
  if (i >= u_.crew_members.size()) return inf;
  const auto* n = std::get_if<Goal::Near>(&goal.value);
  if (!n) return u_.goal_distance_of(i, goal);
  if (!made_) make();
  Kept* k = kept(goal);
  if (!k) return u_.goal_distance_of(i, goal);
  return near_distance(u_, u_.crew_members[i], n->thing, reach_of(i, *k));
}

int Unit::enter_leg(const Floors& floors, std::size_t i) {
  if (i >= crew_members.size()) return 2;
  CrewMember& m = crew_members[i];
  if (m.legs.empty()) return 2;
  const std::vector<Vec2> path = m.legs.front().path;
  const std::optional<std::uint64_t> mount = m.legs.front().mount;
  if (m.legs.front().climb) {
    if (m.climbing <= 0.0) m.climbing = 6.0;
    const double rate = m.health > 0.0 ? geom::max_num(geom::min_num(m.health, 1.0) * 0.6 + 0.4, 0.1) : 0.1;
    m.climbing -= rate / 60.0;
    if (m.climbing > 0.0) return 2;
    m.climbing = 0.0;
    m.legs.erase(m.legs.begin());
    if (path.empty()) return 0;
    const Vec2 c = path.front();
    if (mount && *mount < vehicle.mounts.size()) {
      m.aboard = Aboard{*mount, c};
      m.pos = crew::mount_pose(*this, *mount).to_world(c);
    } else if (mount) {
      m.aboard = Aboard{*mount, c};
    } else {
      m.aboard.reset();
      m.pos = c;
    }
    m.path = path;
    return 1;
  }
  m.legs.erase(m.legs.begin());
  if (mount) {
    if (*mount >= vehicle.mounts.size()) return 0;
    const PosedFloor* posed = nullptr;
    for (const PosedFloor& f : floors.floors)
      if (f.floor->mount == *mount) {
        posed = &f;
        break;
      }
    if (!posed) return 0;
    const Pose pose = crew::mount_pose(*this, *mount);
    const Vec2 local = (m.pos - pose.pos).rotated(-pose.angle);
    if (posed->floor->grid.nearest_floor(local, 0.12) == nav::NO_CELL) return 0;
    m.aboard = Aboard{*mount, local};
    m.path = path;
    return 1;
  }
  if (!floors.hull || floors.hull->nearest_floor(m.pos, 0.12) == nav::NO_CELL) return 0;
  m.aboard.reset();
  m.path = path;
  return 1;
}

}  // namespace sim
