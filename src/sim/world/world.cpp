// The world step and the phases that have no module of their own: the
// obstacle index, the threat flags, the units' advance, wreck clearing, the
// clock and the pruning of old records. The brains (phase 4) and a unit's
// coming into the world, which prepares its computer commander, are the
// AI's (ai/brains.cpp).

#include "sim/world/world.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "sim/maps/map.hpp"
#include "sim/world/still.hpp"
#include "sim/core/format.hpp"
#include "sim/core/json.hpp"
#include "sim/core/maths.hpp"
#include "sim/core/angles.hpp"

namespace sim {

namespace {

constexpr double remembered_for = 10.0;  // s an enemy last seen still counts as a threat
constexpr double aim_slack = 5.0;        // m off an enemy's hull at which a player's aim is still on it
constexpr double wreck_delay = 60.0;     // s from knock-out to clearing

Controls zero_controls() { return Controls{}; }

// Where a team sees a unit: its pose and the point it counts as a threat
// at (its centre of mass while in sight, the pose's position remembered).
struct Seen {
  Pose pose;
  Vec2 point;
};

// The point lies on the vehicle's hull at that pose, or within the aim's
// slack of it.
bool near_hull(const Vehicle& v, const Pose& pose, Vec2 p) {
  // The outline runs from its least corner (0) to its greatest (2).
  const Vec2 local = pose.to_local(p);
  const Vec2 low = v.outline[0], high = v.outline[2];
  const double dx = geom::max_num(geom::max_num(low.x - local.x, local.x - high.x), 0.0);
  const double dy = geom::max_num(geom::max_num(low.y - local.y, local.y - high.y), 0.0);
  return dx * dx + dy * dy <= aim_slack * aim_slack;
}

std::string half_size_refused(double h) {
  return "a battlefield's half size must be a number of metres of at least 0, not " + shortest(h);
}

}  // namespace

Result<World> World::make(double half_size, std::uint64_t seed) {
  if (!(half_size >= 0.0) || !std::isfinite(half_size))
    return std::unexpected(half_size_refused(half_size));
  World w;
  w.half_size = half_size;
  w.seed = seed;
  return w;
}

void World::step() {
  rebuild_obstacle_index();  // 1
  run_scenario();            // 2
  {
    const world::Still still(*this);
    look(false);             // 3
    run_brains();            // 4
    update_auto_turrets();   // 5
    update_threat_flags();   // 6
  }
  advance_units();           // 7
  burn();                    // 8
  clear_wrecks();            // 9
  resolve_collisions();      // 10
  fly_shells();              // 11
  fire_guns();               // 12
  advance_clock();           // 13
}

// ---- 1. Obstacle index ----------------------------------------------------------

namespace world {

namespace {

thread_local const Still* innermost = nullptr;

}  // namespace

Still::Still(World& world)
    : world_(world), centres_(world.units), key_(broadphase::obstacle_key(world.obstacles, world.half_size)),
      outer_(innermost) {
  const ObstacleIndex* index = world.obstacle_index ? &*world.obstacle_index : nullptr;
  if (index && index->outline_grid && index->key == key_) index_ = index;
  innermost = this;
}

Still::~Still() { innermost = outer_; }

const Still* Still::holding(const World& world) {
  for (const Still* s = innermost; s; s = s->outer_)
    if (&s->world_ == &world) {
#ifndef NDEBUG
      if (broadphase::obstacle_key(world.obstacles, world.half_size) != s->key_)
        panic("world::Still: the obstacles changed while they were held");
#endif
      return s;
    }
  return nullptr;
}

std::optional<std::uint64_t> Still::obstacle_key(const World& world) {
  if (const Still* s = holding(world)) return s->key_;
  return std::nullopt;
}

const ObstacleIndex* Still::index(const World& world) {
  const Still* s = holding(world);
  return s ? s->index_ : nullptr;
}

}  // namespace world

const ObstacleIndex* World::current_index() const {
  if (!obstacle_index || obstacle_index->key != broadphase::obstacle_key(obstacles, half_size)) return nullptr;
  return &*obstacle_index;
}

void World::rebuild_obstacle_index() {
  const std::uint64_t key = broadphase::obstacle_key(obstacles, half_size);
  if (!obstacle_index || obstacle_index->key != key) obstacle_index = ObstacleIndex::build(obstacles, half_size);
}

bool World::sight_blocked(Vec2 a, Vec2 b) const {
  if (obstacles.empty()) return false;
  // The test the index's current key would lead to, without the key worked
  // out again for every line.
  if (const ObstacleIndex* held = world::Still::index(*this)) return broadphase::blocks_sight(*held, a, b);
  static const ObstacleIndex none;
  return broadphase::sight_blocked(obstacles, half_size, obstacle_index ? *obstacle_index : none, a, b);
}

bool World::sees(std::uint8_t team, std::size_t j) const {
  if (!vision) return true;
  if (j >= units.size()) return false;
  const Unit& u = units[j];
  if (u.team == team || u.is_knocked_out() || u.stuck_for_good()) return true;
  const TeamVision* sight = vision->team(team);
  return sight && sight->sees(static_cast<std::uint32_t>(j));
}

// ---- 2. Scenario rules ------------------------------------------------------------

// Every sixth tick, tick 0 included, so the rules advance in steps of 0.1 s.
// The scenario is taken out of the world while it holds the world writable,
// and whatever the rules left in the field meanwhile is replaced.
void World::run_scenario() {
  if (tick % 6 != 0 || !scenario) return;
  Scenario rules = std::move(*scenario);
  scenario.reset();
  rules.step(*this);
  scenario = std::move(rules);
}

// ---- 6. Threat flags --------------------------------------------------------------

void World::update_threat_flags() {
  const std::size_t n = units.size();
  // A threat is another team's unit in the fight and able to move (or to
  // move again within a minute), where the team sees or remembers it.
  // A player may aim at one that cannot drive: it still shoots.
  std::vector<Vec2> coms(n);
  std::vector<std::uint8_t> fighting(n), live(n);
  for (std::size_t j = 0; j < n; ++j) {
    const Unit& o = units[j];
    fighting[j] = !o.cleared && !o.is_knocked_out();
    live[j] = fighting[j] && !o.stuck_for_good();
    if (fighting[j]) coms[j] = o.com();
  }
  // Where a team sees another team's unit j: now (by the rule the display
  // shows units by, so a unit stuck for good, which no team's sight lists
  // and every team sees, counts as seen), or where it last saw it within
  // the time a sighting is remembered; none when it does neither.
  const auto sighted = [&](std::uint8_t team, const TeamVision* sight, std::size_t j) -> std::optional<Seen> {
    if (sees(team, j)) return Seen{units[j].pose, coms[j]};
    for (const Sighting& s : sight->last_seen)
      if (s.unit == j && time - s.time <= remembered_for) return Seen{s.pose, s.pose.pos};
    return std::nullopt;
  };
  const auto team_sight = [&](std::uint8_t team) -> const TeamVision* { return vision ? vision->team(team) : nullptr; };
  // The threats' points depend on the team alone (a unit is never another
  // team's threat to itself), so each team's are gathered once.
  std::vector<std::pair<std::uint8_t, std::vector<Vec2>>> by_team;
  const auto points_of = [&](std::uint8_t team) -> const std::vector<Vec2>& {
    for (const auto& [t, list] : by_team)
      if (t == team) return list;
    std::vector<Vec2> points;
    const TeamVision* sight = team_sight(team);
    if (!vision || sight) {
      for (std::size_t j = 0; j < n; ++j) {
        if (!live[j] || units[j].team == team) continue;
        if (const std::optional<Seen> s = sighted(team, sight, j)) points.push_back(s->point);
      }
    }
    return by_team.emplace_back(team, std::move(points)).second;
  };
  // The enemy a player aims at: the first other team's unit in the fight
  // that the team sees or remembers, with the aim point on its hull or
  // within a few metres of it where the team saw it. Its point, as the
  // threats' are taken.
  const auto aimed_at = [&](const Unit& u) -> std::optional<Vec2> {
    if (!u.brain.is<Brain::Player>() || !u.controls.aim) return std::nullopt;
    const TeamVision* sight = team_sight(u.team);
    if (vision && !sight) return std::nullopt;
    for (std::size_t j = 0; j < n; ++j) {
      if (!fighting[j] || units[j].team == u.team) continue;
      const std::optional<Seen> s = sighted(u.team, sight, j);
      if (s && near_hull(units[j].vehicle, s->pose, *u.controls.aim)) return s->point;
    }
    return std::nullopt;
  };
  for (std::size_t i = 0; i < n; ++i) {
    Unit& u = units[i];
    u.threat_flags.clear();
    if (u.cleared || u.vehicle.mounts.empty()) continue;
    const std::vector<Vec2>& points = points_of(u.team);
    const std::optional<Vec2> aimed = aimed_at(u);
    u.threat_flags.assign(u.vehicle.mounts.size(), 0);
    if (points.empty() && !aimed) continue;
    // mount_world and bearing_from_mount, the pose's sine and cosine taken
    // once for the unit.
    const geom::ToWorld out_of(u.pose);
    const geom::ToLocal into(u.pose);
    for (std::size_t m = 0; m < u.vehicle.mounts.size(); ++m) {
      const CompiledMount& mount = u.vehicle.mounts[m];
      bool main = false;
      for (std::size_t g : mount.guns) main = main || (g < u.vehicle.guns.size() && u.vehicle.guns[g].main);
      const double reach = main ? 420.0 : 105.0;
      const Vec2 pivot = out_of(mount.pivot);
      const double rest = mount.traverse.centre;
      // Within 30 degrees of the mount's arc, or inside it.
      const auto bears = [&](Vec2 p) {
        if (mount.traverse.full_circle) return true;
        const Vec2 local = into(p);
        const double b = maths::atan2(local.y - mount.pivot.y, local.x - mount.pivot.x);
        const double c = world::arc_clamp(mount.traverse, mount::wrap(b - rest));
        return std::abs(mount::wrap(b - (c + rest))) <= std::numbers::pi / 6;
      };
      // The enemy the player aims at is wanted however far it stands: the
      // player has chosen it.
      if (aimed && bears(*aimed)) {
        u.threat_flags[m] = 1;
        continue;
      }
      for (const Vec2& p : points) {
        if (geom::length(p - pivot) > reach) continue;
        if (bears(p)) {
          u.threat_flags[m] = 1;
          break;
        }
      }
    }
  }
}

// ---- 7. Units advance --------------------------------------------------------------

void World::advance_units() {
  for (Unit& u : units) {
    if (u.cleared) continue;
    const bool was_out = u.is_knocked_out();
    for (std::string& text : u.advance()) log.push_back({time, u.name + ": " + text});
    if (!was_out && u.is_knocked_out()) log.push_back({time, u.name + " is knocked out"});
  }
}

// ---- 9. Wreck clearing -------------------------------------------------------------

void World::clear_wrecks() {
  for (Unit& u : units) {
    if (u.cleared) continue;
    if (!u.is_knocked_out()) {
      u.clears_at.reset();
    } else if (!u.clears_at) {
      u.clears_at = time + wreck_delay;
    } else if (time >= *u.clears_at - 1e-9) {
      u.cleared = true;
      u.controls = zero_controls();
      u.stores.fires.clear();
      u.stores.cook_offs.clear();
      u.velocity = {};
      u.angular_velocity = 0.0;
    }
  }
}

// ---- 13. Clock ---------------------------------------------------------------------

void World::advance_clock() {
  time += world::dt;
  ++tick;
  std::erase_if(shots, [&](const Shot& s) { return !(time - s.time <= 8.0); });
  std::erase_if(log, [&](const LogEntry& e) { return !(time - e.time <= 12.0); });
  std::erase_if(reports, [&](const HitReport& r) { return !(time - r.time <= 1.0); });
}

namespace world {

double arc_clamp(const Traverse& t, double d) {
  if (t.full_circle) return d;
  const double left = t.room_neg;
  const double right = t.room_pos;

  if (d >= -left && d <= right) return d;
  if (d + two_pi >= -left && d + two_pi <= right) return d + two_pi;
  if (d - two_pi >= -left && d - two_pi <= right) return d - two_pi;
  return std::abs(mount::wrap(d + left)) >= std::abs(mount::wrap(d - right)) ? right : -left;
}

}  // namespace world

TAVROSEL_SPECIAL_MEMBERS_DEFINE(World);
TAVROSEL_JSON_DEFINE(World);

// ---- Worlds on maps -----------------------------------------------------------------

World World::from_map(const Map& map, std::uint64_t seed) {
  World w;
  w.obstacles = map.obstacles;
  w.half_size = map.half_size;
  w.seed = seed;
  return w;
}

}  // namespace sim
