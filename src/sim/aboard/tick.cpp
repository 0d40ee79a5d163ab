// The crew tick: every step each unit's crew keep their number, follow their
// turning turrets, note which mounts stand idle and why, take tasks, walk
// to where the tasks want them, do their work, put out fires, repair and
// mend, carry and treat the wounded, and show what they are doing. The
// phases run in one fixed order, each seeing what the earlier ones wrote.
//
// The walking floors and the joint between them are costly to build whole (a
// masked and relabelled copy of the hull grid, the links, the reach of every
// thing: a few hundred microseconds), so they are cached in the unit under a
// key of the exact angles their turret floors are posed at: a floor stands
// where its turret stands, and a turn of any size is a new key. What keeps
// a slewing turret cheap is that the new floors are made from the last ones
// (`nav::floors_after`: only the hull cells the turrets' masks left or took
// are touched, and the pieces keep their numbers when they cut the same),
// and the last joint stands when the labels and joins it was built on are
// unchanged (`Joint::again_for`). Both give what a whole rebuild gives, so
// the floors depend on the angles alone, never on the cache's history,
// which a unit read back from a stored world does not have.

#include <bit>
#include <cmath>

#include "sim/unit/tracks.hpp"
#include "sim/aboard/helpers.hpp"
#include "sim/crew/layout.hpp"
#include "sim/crew/reach_tests.hpp"
#include "sim/aboard/steps.hpp"
#include "sim/nav/joint.hpp"

namespace sim {

namespace {

bool walkable_floor(const CrewLayout& layout) {
  for (const TurretFloor& f : layout.floors)
    if (f.crewed) return true;
  return false;
}

bool able(const CrewMember& m) { return m.health > 0.0; }

// The rounds a member carries go back to their rack entry.
void drop_carried(Unit& u, CrewMember& m) {
  if (!m.carrying) return;
  crew::give_back(u, m.carrying->rack, m.carrying->entry, m.carrying->count);
  m.carrying.reset();
}

// ---- Members aboard turrets ----

void ride_turrets(Unit& u) {
  for (CrewMember& m : u.crew_members) {
    if (!m.aboard || m.aboard->mount >= u.vehicle.mounts.size()) continue;
    const Vec2 p = crew::mount_pose(u, m.aboard->mount).to_world(m.aboard->at);
    // A turret whose angle is not a number leaves its crew where they stood.
    if (std::isfinite(p.x) && std::isfinite(p.y)) m.pos = p;
  }
}

// ---- Crew count ----

// Adds or removes members until the able ones match the crew count; whether
// any were added.
bool match_crew(Unit& u, const CrewLayout& layout) {
  std::size_t living = 0;
  for (const CrewMember& m : u.crew_members) living += able(m) ? 1 : 0;
  const std::size_t want = u.crew;
  if (living > want) {
    for (std::size_t i = u.crew_members.size(); i-- > 0 && living > want;) {
      if (!able(u.crew_members[i])) continue;
      drop_carried(u, u.crew_members[i]);
      u.crew_members.erase(u.crew_members.begin() + static_cast<std::ptrdiff_t>(i));
      --living;
    }
    return false;
  }
  if (living == want) return false;
  std::uint32_t next = 0;
  if (!u.crew_members.empty()) {
    for (const CrewMember& m : u.crew_members) next = std::max(next, m.id);
    ++next;
  }
  for (std::size_t k = 0; living < want; ++k, ++living) {
    std::optional<std::uint32_t> seat;
    for (std::uint32_t s : layout.order) {
      if (s >= layout.stations.size()) continue;
      const bool held = std::any_of(u.crew_members.begin(), u.crew_members.end(),
                                    [&](const CrewMember& o) { return able(o) && o.station == s; });
      if (!held) {
        seat = s;
        break;
      }
    }
    CrewMember m;
    if (seat) {
      m = layout.seated(*seat);
    } else {
      m.role = CrewRole{CrewRole::Spare{}};
      m.pos = layout.spare_spot(u.vehicle, k);
    }
    m.id = next++;
    u.crew_members.push_back(std::move(m));
  }
  return true;
}

// ---- Idle mounts ----

bool carries_to(const Unit& u, std::size_t g) {
  for (const CrewMember& m : u.crew_members)
    if (able(m) && m.carrying && m.carrying->gun == g && !m.carrying->back) return true;
  return false;
}

// Whether the gunner of gun g's mount (a commander's or an automatic one) fires it.
bool computer_fires(const Unit& u, std::size_t m, std::size_t g, double largest) {
  std::optional<std::pair<bool, bool>> gunner;  // (fire, lesser)
  if (u.brain.is<Brain::Hunter>())
    for (const TurretGunner& t : u.ai.turrets)
      if (t.mount == m) {
        gunner = std::pair{t.fire, t.lesser};
        break;
      }
  if (!gunner && (u.brain.is<Brain::Hunter>() || u.brain.is<Brain::Player>()) && u.auto_ && u.auto_->automatic(m) &&
      m < u.auto_->gunners.size())
    gunner = std::pair{u.auto_->gunners[m].fire, u.auto_->gunners[m].lesser};
  if (!gunner || !gunner->first) return false;
  return u.vehicle.guns[g].gun.caliber >= 0.6 * largest - 1e-9 || gunner->second;
}

std::optional<priorities::Idle> idle_cause(const Unit& u, const CrewLayout& layout, std::size_t m) {
  using priorities::Idle;
  const CompiledMount& mount = u.vehicle.mounts[m];
  if (u.is_knocked_out()) return std::nullopt;
  // One pass over the mount's live guns: whether any is armed, and whether
  // one of them loads in time. With limited rounds whether a gun has one at
  // hand is asked once and serves both; every test here only reads the unit.
  const bool limited = u.stores.ammo_limited;
  bool any_live = false;
  bool any_armed = false;
  bool loads_in_time = false;
  for (std::size_t g : mount.guns) {
    if (g >= u.vehicle.guns.size() || g >= u.guns.size() || u.guns[g].broken) continue;
    any_live = true;
    const bool round = limited && u.has_round(g);
    const bool has = !limited || round || (g < u.gun_service.size() && u.gun_service[g].staged > 0) ||
                     carries_to(u, g) || u.round_source(g) || !u.shell_choices(g).empty();
    if (!has) continue;
    any_armed = true;
    if (loads_in_time) continue;
    const bool ready = g < u.reload.size() && u.reload[g] <= 0.0 && (limited ? round : u.has_round(g));
    const bool quick = g >= layout.estimates.size() || !layout.estimates[g] || layout.estimates[g]->total <= 20.0;
    loads_in_time = ready || quick;
  }
  if (!any_live) return std::nullopt;
  if (!any_armed) return Idle::NoAmmunition;
  if (!loads_in_time) return Idle::TooSlowToLoad;
  bool main = false;
  double largest = 0.0;
  for (std::size_t g : mount.guns)
    if (g < u.vehicle.guns.size()) {
      main = main || u.vehicle.guns[g].main;
      largest = geom::max_num(largest, u.vehicle.guns[g].gun.caliber);
    }
  const bool trigger = main ? u.controls.fire : u.controls.fire_secondary;
  if (trigger || (m < u.threat_flags.size() && u.threat_flags[m])) return std::nullopt;
  for (std::size_t g : mount.guns)
    if (g < u.vehicle.guns.size() && computer_fires(u, m, g, largest)) return std::nullopt;
  return Idle::NoTarget;
}

void update_idle(Unit& u, const CrewLayout& layout) {
  u.gun_idle.resize(u.vehicle.mounts.size());
  for (std::size_t m = 0; m < u.vehicle.mounts.size(); ++m) {
    const std::optional<priorities::Idle> cause = idle_cause(u, layout, m);
    GunIdle& rec = u.gun_idle[m];
    if (!rec.away) {
      if (!cause) {
        rec.timer = 0.0;
      } else {
        rec.timer += crew::tick;
        if (rec.timer >= 2.999999999) {
          rec.away = cause;
          rec.timer = 0.0;
        }
      }
    } else if (cause) {
      rec.away = cause;
      rec.timer = 0.0;
    } else {
      rec.timer += crew::tick;
      if (rec.timer >= 0.499999999) {
        rec.away.reset();
        rec.timer = 0.0;
      }
    }
    if (!std::isfinite(rec.timer)) rec.timer = 0.0;
  }
}

// ---- Drive demotion ----

std::optional<std::string_view> demotion(const Unit& u, bool driver_stays) {
  const Vehicle& v = u.vehicle;
  const bool engine_runs = std::any_of(u.engines.begin(), u.engines.end(), [](const Component& e) { return !e.broken; });
  if ((!v.engines.empty() && !engine_runs) || (u.stores.fuel_limited && !(u.fuel_held() > 0.0)))
    return "no engine running";
  const bool gear = std::any_of(u.tracks.begin(), u.tracks.end(), [](const Component& t) { return !t.broken; }) ||
                    std::any_of(u.wheels.begin(), u.wheels.end(), [](const WheelState& w) { return !w.part.broken; });
  if (!gear) return "no tracks or wheels left";
  if (!v.tracks.empty() && !ai::tracks_ready(u) && !driver_stays) return "a track is broken: it cannot move";
  const bool to_mend =
      std::any_of(u.tracks.begin(), u.tracks.end(), [](const Component& t) { return t.broken; }) ||
      std::any_of(u.wheels.begin(), u.wheels.end(), [](const WheelState& w) { return w.part.broken || w.holes > 0.0; });
  const bool still = u.controls.throttle == 0.0 && u.controls.steer == 0.0;
  bool scrap = u.available_scrap() > 0.0;
  for (const Component& bin : u.stores.scrap_bins) scrap = scrap || bin.broken || bin.health < 1.0;
  if (to_mend && still && u.crew != 0 && scrap) return "standing still with running gear to mend";
  return std::nullopt;
}

// ---- Goals ----

std::optional<crew::Goal> goal_for(const Unit& u, const CrewLayout& layout, std::size_t i) {
  using crew::Goal;
  const CrewMember& m = u.crew_members[i];
  return std::visit(
      [&](const auto& t) -> std::optional<Goal> {
        using T = std::decay_t<decltype(t)>;
        if constexpr (std::is_same_v<T, Task::Idle>) {
          if (!m.station || *m.station >= layout.stations.size()) return std::nullopt;
          const LayoutStation& st = layout.stations[*m.station];
          if (st.turret) return Goal{Aboard{*st.turret, st.local}};
          return Goal{Goal::Point{st.pos}};
        } else if constexpr (std::is_same_v<T, Task::FightFire>) {
          if (const auto* tank = std::get_if<Store::Tank>(&t.source.value)) return Goal{Goal::Near{Thing{Thing::Tank{tank->index}}}};
          return Goal{Goal::Near{Thing{Thing::Rack{std::get<Store::Rack>(t.source.value).index}}}};
        } else if constexpr (std::is_same_v<T, Task::Drive>) {
          if (!layout.driver_spot) return std::nullopt;
          return Goal{Goal::Point{*layout.driver_spot}};
        } else if constexpr (std::is_same_v<T, Task::Lay>) {
          if (t.mount >= layout.gunner_goals.size()) return std::nullopt;
          return layout.gunner_goals[t.mount];
        } else if constexpr (std::is_same_v<T, Task::Load>) {
          return crew::load_goal(u, i, t.gun);
        } else if constexpr (std::is_same_v<T, Task::Repair>) {
          const auto thing = crew::thing_of(t.part);
          if (!thing) return std::nullopt;
          return Goal{Goal::Near{*thing}};
        } else if constexpr (std::is_same_v<T, Task::Mend>) {
          return Goal{Goal::Near{t.thing}};
        } else if constexpr (std::is_same_v<T, Task::Treat> || std::is_same_v<T, Task::Attend>) {
          return Goal{Goal::Near{Thing{Thing::MedBay{t.bay}}}};
        } else {
          if (m.casualty == t.patient) return Goal{Goal::Near{Thing{Thing::MedBay{t.bay}}}};
          if (t.patient >= u.crew_members.size()) return std::nullopt;
          const CrewMember& p = u.crew_members[t.patient];
          if (p.aboard) return Goal{*p.aboard};
          return Goal{Goal::Point{p.pos}};
        }
      },
      m.task.value);
}

// Whether member i stands off the masked hull floor: no floor cell within
// 8 cm. Asked every step of every member at his goal, who mostly stands
// still on unchanged floors, so the last answer is kept for its grid and
// spot (a change of either asks again).
bool off_hull_floor(Unit& u, const Floors& floors, std::size_t i) {
  const Vec2 p = u.crew_members[i].pos;
  if (u.floor_tests.size() < u.crew_members.size()) u.floor_tests.resize(u.crew_members.size());
  FloorTest& t = u.floor_tests[i];
  const auto bits = [](double x) { return std::bit_cast<std::uint64_t>(x); };
  if (t.grid != floors.hull || bits(t.pos.x) != bits(p.x) || bits(t.pos.y) != bits(p.y))
    t = FloorTest{floors.hull, p, floors.hull->nearest_floor(p, 0.08) == nav::NO_CELL};
  return t.off;
}

// The walk of member i gone stale: pushed off the floor, planned around a
// turret that has turned since, or stuck short of the goal for a second.
void check_walk(Unit& u, const CrewLayout& layout, const Floors& floors, std::size_t i) {
  CrewMember& m = u.crew_members[i];
  bool replanned = false;
  if (!m.aboard && off_hull_floor(u, floors, i) &&
      layout.hull.nearest_floor(m.pos, 0.08) != nav::NO_CELL) {
    const std::size_t c = floors.hull->nearest_floor(m.pos, 0.5);
    if (c != nav::NO_CELL) {
      m.pos = floors.hull->centre(c);
      u.replan(layout, &floors, i, m.goal);
      replanned = true;
    }
  }
  if (!replanned && !m.planned.empty()) {
    for (const TurretFloor& f : layout.floors) {
      if (!f.crewed || f.mount >= m.planned.size()) continue;
      const double now = f.mount < u.mounts.size() ? u.mounts[f.mount].angle : 0.0;
      if (std::abs(mount::wrap(now - m.planned[f.mount])) > 0.1) {
        u.replan(layout, &floors, i, m.goal);
        break;
      }
    }
  }
  CrewMember& n = u.crew_members[i];
  if (n.goal && n.path.empty() && n.legs.empty() && n.climbing <= 0.0 && !u.goal_met_by(n, *n.goal, 1e-9)) {
    n.stuck += crew::tick;
    if (n.stuck >= 1.0) {
      n.stuck = 0.0;
      u.replan(layout, &floors, i, n.goal);
    }
  } else {
    n.stuck = 0.0;
  }
}

// ---- Member states ----

MemberState state_of(const Unit& u, const CrewMember& m) {
  if (m.health <= 0.0) return MemberState::dead;
  const bool walks = m.walking() || (m.goal && !u.goal_met_by(m, *m.goal, 1e-9));
  if (walks) {
    if (m.casualty) return MemberState::carrying_casualty;
    if (m.carrying) return MemberState::carrying;
    return MemberState::walking;
  }
  // A damaged bin is work for the member mending it, not scrap for the
  // others: they wait until there is scrap to work with.
  const bool scrap = u.available_scrap() > 0.0;
  return std::visit(
      [&](const auto& t) -> MemberState {
        using T = std::decay_t<decltype(t)>;
        if constexpr (std::is_same_v<T, Task::Idle>) return MemberState::at_station;
        else if constexpr (std::is_same_v<T, Task::FightFire>) return MemberState::fighting_fire;
        else if constexpr (std::is_same_v<T, Task::Drive>) return MemberState::driving;
        else if constexpr (std::is_same_v<T, Task::Lay>) return MemberState::laying;
        else if constexpr (std::is_same_v<T, Task::Load>) {
          const auto* near = m.goal ? std::get_if<crew::Goal::Near>(&m.goal->value) : nullptr;
          const bool at_source = near && (std::holds_alternative<Thing::Rack>(near->thing.value) ||
                                          std::holds_alternative<Thing::RailStop>(near->thing.value));
          return m.busy > 0.0 || at_source ? MemberState::taking_rounds : MemberState::loading;
        } else if constexpr (std::is_same_v<T, Task::Repair>) {
          return scrap || std::holds_alternative<Part::ScrapBin>(t.part.value) ? MemberState::repairing : MemberState::waiting;
        } else if constexpr (std::is_same_v<T, Task::Mend>) {
          return scrap ? MemberState::mending : MemberState::waiting;
        } else if constexpr (std::is_same_v<T, Task::Treat>) return MemberState::being_treated;
        else if constexpr (std::is_same_v<T, Task::Attend>) return MemberState::attending;
        else return m.casualty ? MemberState::carrying_casualty : MemberState::walking;
      },
      m.task.value);
}

// Crew floats are stored, and a stored float must be a number: what the
// crew write from outside figures (turret angles, a peer's positions) stays
// finite.
void keep_finite(CrewMember& m) {
  const auto fix = [](double& v, double to) {
    if (!std::isfinite(v)) v = to;
  };
  if (!std::isfinite(m.health)) m.health = m.health > 0.0 ? 1.0 : 0.0;
  fix(m.busy, 0.0);
  fix(m.recovery, 0.0);
  fix(m.climbing, 0.0);
  fix(m.stuck, 0.0);
  if (!std::isfinite(m.pos.x) || !std::isfinite(m.pos.y)) m.pos = {};
}

}  // namespace

// ---- Floors and the joint ------------------------------------------------------

double Unit::floor_angle(std::size_t m) const {
  const double a = m < mounts.size() ? mounts[m].angle : m < vehicle.mounts.size() ? vehicle.mounts[m].traverse.centre : 0.0;
  return std::isfinite(a) ? a : 0.0;
}

std::vector<std::uint64_t> Unit::floor_key(const CrewLayout& layout) const {
  std::vector<std::uint64_t> key;
  for (const TurretFloor& f : layout.floors)
    if (f.crewed) key.push_back(f.mount < mounts.size() ? std::bit_cast<std::uint64_t>(floor_angle(f.mount)) : 0);
  return key;
}

std::vector<std::uint64_t> Unit::joint_key(const CrewLayout& layout) const {
  std::vector<std::uint64_t> key = floor_key(layout);
  const std::vector<bool> blocked = blocked_doors(0, vehicle.doors.size());
  for (std::size_t d = 0; d < blocked.size(); ++d)
    if (blocked[d]) key.push_back((std::uint64_t{1} << 40) + d);
  return key;
}

std::shared_ptr<const Floors> Unit::floors_now(const CrewLayout& layout) const {
  const std::vector<std::uint64_t> key = floor_key(layout);
  if (auto cached = crew_nav.floors_for(key)) return cached;
  std::vector<double> angles(vehicle.mounts.size());
  for (std::size_t m = 0; m < angles.size(); ++m) angles[m] = floor_angle(m);
  std::shared_ptr<const NavGrid> hull = crew_nav.hull_for(key);
  if (!hull) hull = crew_nav.recalled_hull(key);
  std::shared_ptr<const Floors> made;
  if (hull) {
    made = std::make_shared<const Floors>(nav::floors_from(nav::turret_poses(layout.floors, vehicle, angles), hull));
  } else {
    // From the floors of the last angles when there are some: the same
    // floors, made where the turrets' masks moved, asking again only about
    // the cells whose clearance class the turn may have changed.
    nav::MaskScratch* scratch = nullptr;
    const std::unique_lock held = crew_nav.take_scratch(scratch);
    made = std::make_shared<const Floors>(
        crew_nav.floors
            ? nav::floors_after(*crew_nav.floors->second, layout.hull, layout.floors, vehicle, angles, scratch)
            : nav::floors(layout.hull, layout.floors, vehicle, angles));
    crew_nav.recall_hull(key, made->hull);
  }
  crew_nav.recall_floors(key, made);
  return made;
}

std::shared_ptr<const Joint> Unit::joint_now(const CrewLayout& layout) const {
  if (!walkable_floor(layout)) return nullptr;
  const std::vector<std::uint64_t> key = joint_key(layout);
  if (crew_nav.joint && std::equal(crew_nav.joint->first.begin(), crew_nav.joint->first.end(), key.begin(), key.end()))
    return crew_nav.joint->second;
  if (auto recalled = crew_nav.recalled_joint(key)) return recalled;
  const std::shared_ptr<const Floors> floors = floors_now(layout);
  const std::vector<bool> blocked = blocked_doors(0, vehicle.doors.size());
  std::optional<std::span<const bool>> passed;
  std::unique_ptr<bool[]> bools;
  if (std::any_of(blocked.begin(), blocked.end(), [](bool b) { return b; })) {
    bools = std::make_unique<bool[]>(blocked.size());
    for (std::size_t d = 0; d < blocked.size(); ++d) bools[d] = blocked[d];
    passed = std::span<const bool>(bools.get(), blocked.size());
  }
  // The joint of the last angles stands for these when the floors' labels
  // and joins are the same, as after most small turns (the doors alike);
  // when the floors were made from the joint's own, only the reach of the
  // things at the cells numbered anew is looked up again.
  std::shared_ptr<const Joint> joint;
  const std::size_t angles = floor_key(layout).size();
  if (crew_nav.joint && crew_nav.joint->first.size() == key.size() &&
      std::equal(crew_nav.joint->first.begin() + static_cast<std::ptrdiff_t>(angles), crew_nav.joint->first.end(),
                 key.begin() + static_cast<std::ptrdiff_t>(angles))) {
    const Joint& last = *crew_nav.joint->second;
    auto again = last.again_near(layout.floors, vehicle, *floors, layout.reach_cells.get());
    if (!again) again = last.again_for(*floors);
    if (again) joint = std::make_shared<const Joint>(std::move(*again));
  }
  if (!joint)
    joint = std::make_shared<const Joint>(Joint::build(layout.floors, vehicle, *floors, passed, layout.reach_cells.get()));
  crew_nav.recall_joint(key, joint);
  return joint;
}

// ---- Drive demotion and tasks ------------------------------------------------------

std::optional<std::string_view> Unit::drive_demotion() const { return demotion(*this, driver_stays); }

std::vector<Task> Unit::choose_tasks(const CrewLayout& layout) const {
  // Both assignments ask the same floors, members and goals.
  crew::ReachTests reach(*this, layout);
  crew::Assignment first = crew::assign(*this, layout, {}, reach);
  const std::vector<std::size_t> starved = starved_in(first.tasks, first.unfilled);
  if (starved.empty()) return std::move(first.tasks);
  return crew::assign(*this, layout, starved, reach).tasks;
}

// ---- The tick ------------------------------------------------------------------------

std::vector<std::string> Unit::crew_tick() {
  std::vector<std::string> log;
  // 1.
  const CrewLayout& layout = crew::layout(vehicle);
  const bool turrets = walkable_floor(layout);
  // 2.
  gun_service.resize(vehicle.guns.size());
  // 3.
  ride_turrets(*this);
  // 4. The unit's own cache entries follow the present angles.
  if (turrets) {
    const std::vector<std::uint64_t> key = floor_key(layout);
    if (!crew_nav.floors || !std::equal(crew_nav.floors->first.begin(), crew_nav.floors->first.end(), key.begin(), key.end())) {
      std::shared_ptr<const Floors> fresh = floors_now(layout);
      crew_nav.hull = std::pair{key, fresh->hull};
      crew_nav.floors = std::pair{key, std::move(fresh)};
    }
    std::shared_ptr<const Joint> joint = joint_now(layout);
    if (joint) crew_nav.joint = std::pair{joint_key(layout), std::move(joint)};
    else crew_nav.joint.reset();
  }
  // 5.
  if (match_crew(*this, layout)) ride_turrets(*this);
  // 6.
  update_idle(*this, layout);
  // 7. Whether the driver stays is judged as if he did.
  driver_stays = !is_knocked_out() && !vehicle.tracks.empty() && !ai::tracks_ready(*this) &&
                 std::any_of(threat_flags.begin(), threat_flags.end(), [](std::uint8_t f) { return f != 0; }) &&
                 !demotion(*this, true);
  // 8.
  const std::vector<Task> tasks = choose_tasks(layout);
  for (std::size_t i = 0; i < crew_members.size() && i < tasks.size(); ++i) {
    CrewMember& m = crew_members[i];
    if (m.task == tasks[i]) continue;
    drop_carried(*this, m);
    m.task = tasks[i];
    m.busy = 0.0;
    const auto* rescue = std::get_if<Task::Rescue>(&m.task.value);
    if (!(rescue && m.casualty == rescue->patient)) m.casualty.reset();
  }
  // 9.
  const std::shared_ptr<const Floors> floors = turrets ? floors_now(layout) : nullptr;
  // 10.
  std::vector<Pose> poses(vehicle.mounts.size());
  for (std::size_t m = 0; m < poses.size(); ++m) poses[m] = crew::mount_pose(*this, m);
  // 11.
  for (std::size_t i = 0; i < crew_members.size(); ++i) {
    if (!able(crew_members[i])) continue;
    const std::optional<crew::Goal> goal = goal_for(*this, layout, i);
    if (goal != crew_members[i].goal) {
      replan(layout, floors.get(), i, goal);
      crew_members[i].goal = goal;
      crew_members[i].busy = 0.0;
    } else if (floors) {
      check_walk(*this, layout, *floors, i);
    }
    crew::walk(*this, layout, floors.get(), poses, i);
  }
  // 12.
  crew::Work work;
  work.fire_effort.assign(stores.fires.size(), 0.0);
  for (std::size_t i = 0; i < crew_members.size(); ++i) {
    const CrewMember m = crew_members[i];
    if (!at_post(m)) continue;
    if (const auto* load = std::get_if<Task::Load>(&m.task.value)) crew::load_work(*this, i, load->gun);
    else crew::gather(*this, m, work);
  }
  // 13-16.
  crew::put_out_fires(*this, work, log);
  crew::update_work_goals(*this);
  crew::apply_repairs(*this, work, log);
  crew::apply_mending(*this, work);
  // 17.
  medbays.resize(vehicle.medbays.size());
  // 18.
  crew::tend_wounded(*this, log);
  // 19.
  for (CrewMember& m : crew_members) {
    keep_finite(m);
    m.state = state_of(*this, m);
  }
  // 20.
  return log;
}

}  // namespace sim
