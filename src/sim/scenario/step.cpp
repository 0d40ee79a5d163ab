// One step of a battle's rules: the bookkeeping of every unit, stranded and
// dry raiders abandoned, departures and their return times, the zone and
// the holder's scrap, the computer commanders' goals, then the rule set in
// force, the single-life check and the respawn requests. Also the unit
// operations the rules share with the match layer: abandoning a vehicle,
// resupplying it between waves and the ammunition test.

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <utility>
#include <numbers>

#include <fmt/format.h>

#include "sim/fittings/rack.hpp"
#include "sim/fittings/stores.hpp"
#include "sim/scenario/returns.hpp"
#include "sim/world/nav_cache.hpp"
#include "sim/ai/nav_graph.hpp"
#include "sim/ai/orders.hpp"
#include "sim/ai/primitives.hpp"
#include "sim/ai/turrets.hpp"
#include "sim/core/format.hpp"
#include "sim/core/minmax.hpp"
#include "sim/roster/table.hpp"
#include "sim/rules/boss.hpp"
#include "sim/rules/scenario.hpp"
#include "sim/vision/vision.hpp"
#include "sim/world/world.hpp"

namespace sim {

namespace {

constexpr double step_length = 0.1;            // s of battle one scenario step covers
constexpr double stranded_after = 90.0;        // s unable to move, or standing within 5 m far out
constexpr double still_within = 5.0;           // m
constexpr double far_from_zone = 80.0;         // m beyond the zone's radius
constexpr double dry_after = 10.0;             // s without a round
constexpr double holder_scrap = 0.05 * step_length;  // kg per step for each holder's vehicle in the zone
constexpr double respawn_delay = 5.0;          // s
constexpr double retake_window = 20.0;         // s the defenders have to take the zone back
constexpr double breather = 12.5;              // s between a beaten wave and the next
constexpr double settle = 3.0;                 // s after a release before the wave is watched
constexpr double locate_after = 45.0;          // s without progress before the last raiders are shown
constexpr double reveal_every = 15.0;          // s
constexpr double withdraw_after = 180.0;       // s without progress
constexpr double last_wave_minutes = 6.0;      // the last wave's time, min
constexpr double next_wave_anyway = 240.0;     // s after a release
constexpr double overtime = 60.0;              // s past the time limit
constexpr double boss_never_came = 5.0;        // s
constexpr double silenced_after = 60.0;        // s
constexpr double short_handed_after = 30.0;    // s
constexpr double asked_back_for = 10.0;        // s before an asked-back defender counts as gone
constexpr double flank_distance = 75.0;        // m
constexpr double golden_angle = 2.399963229728653;
constexpr std::array<double, 8> flank_degrees{150.0, -150.0, 110.0, -110.0, 180.0, 130.0, -130.0, 95.0};

bool computer_driven(const Unit& u) { return u.brain.is<Brain::Hunter>(); }
bool player_driven(const Unit& u) { return u.brain.is<Brain::Player>(); }

std::string plural(std::uint32_t n) { return n == 1 ? "" : "s"; }

// "m:ss" of the seconds since `since`, rounded up.
std::string elapsed(double now, double since) {
  const double up = std::ceil(geom::max_num(now - since, 0.0));
  const std::uint64_t e = up >= 18446744073709551616.0 ? std::numeric_limits<std::uint64_t>::max()
                                                       : static_cast<std::uint64_t>(up);
  return fmt::format("{}:{:02}", e / 60, e % 60);
}

// The largest distance from the vehicle's empty centre of mass to a corner
// of its outline, along its length (x) or its width (y).
double half_extent(const Vehicle& v, bool along_x) {
  double h = 0.0;
  for (const Vec2& c : v.outline)
    h = geom::max_num(h, std::fabs(along_x ? c.x - v.empty_mass.centre.x : c.y - v.empty_mass.centre.y));
  return h;
}

// The fixed rules' reading of a rule record: which branch runs.
enum class Kind { Wave, Attack, Boss };

Kind kind_of(const Rules& r) {
  if (r.wave_defence()) return Kind::Wave;
  if (r.attack_defence()) return Kind::Attack;
  return Kind::Boss;
}

// Every known defender is gone for good, and there is at least one.
bool defenders_all_gone(const std::vector<Tracked>& units, double now) {
  bool any = false;
  for (const Tracked& t : units) {
    if (!t.known || t.team != 0) continue;
    any = true;
    if (!scenario::gone_for_good(t, now)) return false;
  }
  return any;
}

// Shows team 0 every raider in play that it does not see now, at its
// present pose: the last raiders of a wave are hunted down.
void reveal_raiders(World& world, double now) {
  if (!world.vision) return;
  for (TeamVision& tv : world.vision->teams) {
    if (tv.team != 0) continue;
    for (std::size_t i = 0; i < world.units.size(); ++i) {
      const Unit& u = world.units[i];
      if (u.team != 1 || !vision::in_fight(u)) continue;
      const auto j = static_cast<std::uint32_t>(i);
      if (tv.sees(j)) continue;
      const Sighting s{j, u.pose, now};
      auto at = std::lower_bound(tv.last_seen.begin(), tv.last_seen.end(), j,
                                 [](const Sighting& a, std::uint32_t k) { return a.unit < k; });
      if (at != tv.last_seen.end() && at->unit == j) *at = s;
      else tv.last_seen.insert(at, s);
    }
  }
}

}  // namespace

// ---- Routes to many points --------------------------------------------------------

// A route search from `from` finds the point when the straight way is open
// or a node it reaches sees the point; the nodes it reaches are those of
// the linked groups it sees a live node of from `from`. The groups and what
// `from` sees of them are worked out once for all the points, and a point
// is then a few sight tests. A start or a point that is not a finite
// position gets the search itself.
std::vector<std::uint8_t> scenario::reachable(const NavGraph& g, Vec2 from, std::span<const Vec2> points) {
  std::vector<std::uint8_t> out(points.size(), 0);
  if (!std::isfinite(from.x) || !std::isfinite(from.y)) {
    for (std::size_t k = 0; k < points.size(); ++k) out[k] = g.route(from, points[k]).has_value();
    return out;
  }
  const Vec2 start[] = {from};
  const NavSkips skips = g.skips_for(start);
  const std::size_t n = g.nodes.size();
  // The nodes fall into groups joined by links (a link stands at both of
  // its ends); the search from `from` reaches every node of each group one
  // of whose live nodes it sees. Nodes are tried nearest first, and a group
  // once seen is not tried again, so a battlefield of one great group costs
  // a few sight tests and the small enclosed ones a test a node.
  constexpr std::size_t none = std::numeric_limits<std::size_t>::max();
  std::vector<std::size_t> group(n, none);
  std::size_t groups = 0;
  std::vector<std::size_t> stack;
  for (std::size_t k = 0; k < n; ++k) {
    if (group[k] != none) continue;
    group[k] = groups;
    stack.push_back(k);
    while (!stack.empty()) {
      const std::size_t u = stack.back();
      stack.pop_back();
      for (const NavLink& link : g.links[u])
        if (group[link.to] == none) {
          group[link.to] = groups;
          stack.push_back(link.to);
        }
    }
    ++groups;
  }
  std::vector<std::pair<double, std::size_t>> order;
  order.reserve(n);
  for (std::size_t k = 0; k < n; ++k)
    if (g.alive[k]) order.push_back({geom::length(g.nodes[k] - from), k});
  std::sort(order.begin(), order.end());
  std::vector<std::uint8_t> group_seen(groups, 0);
  for (const auto& [d, k] : order)
    if (!group_seen[group[k]] && g.open(from, g.nodes[k], skips)) group_seen[group[k]] = 1;
  // Per point: a point inside a grown piece passes over that piece too, so
  // from `from` it may see groups more (never fewer); the nodes near the
  // point are the likeliest to see it and are tried first.
  std::vector<std::pair<double, std::size_t>> by_distance;
  by_distance.reserve(n);
  for (std::size_t k = 0; k < points.size(); ++k) {
    const Vec2 p = points[k];
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) {
      out[k] = g.route(from, p).has_value();
      continue;
    }
    const Vec2 end[] = {p};
    const NavSkips own = g.skips_for(end);
    const bool plain = own.pieces.empty() && own.extra.empty();
    const Vec2 ends[] = {from, p};
    const NavSkips both = plain ? skips : g.skips_for(ends);
    std::vector<std::uint8_t> seen = group_seen;
    if (!plain)
      for (const auto& [d, m] : order)
        if (!seen[group[m]] && g.open(from, g.nodes[m], both)) seen[group[m]] = 1;
    bool found = g.open(from, p, both);
    if (!found) {
      by_distance.clear();
      for (std::size_t m = 0; m < n; ++m)
        if (g.alive[m] && seen[group[m]]) by_distance.push_back({geom::length(g.nodes[m] - p), m});
      std::sort(by_distance.begin(), by_distance.end());
      for (std::size_t r = 0; r < by_distance.size() && !found; ++r)
        found = g.open(g.nodes[by_distance[r].second], p, both);
    }
    out[k] = found;
  }
  return out;
}

// ---- Unit operations ----------------------------------------------------------

Vec2 scenario::body_point(const Unit& unit) { return unit.com(); }

void scenario::abandon(Unit& u) {
  u.brain = Brain{Brain::Dummy{}};
  u.controls = Controls{};
  u.set_scrap(0.0);
  for (Component& e : u.engines) e = Component{0.0, true};
}

void scenario::resupply(Unit& u) {
  const Vehicle& v = u.vehicle;
  UnitStores& st = u.stores;
  if (!v.scrap_bins.empty()) {
    double room = 0.0;
    for (std::size_t b = 0; b < v.scrap_bins.size() && b < st.scrap_bins.size(); ++b)
      if (!st.scrap_bins[b].broken) room += v.scrap_bins[b].scrap_capacity();
    u.add_scrap(room);
  } else {
    u.add_scrap(st.scrap_limited ? 0.0 : geom::max_num(v.scrap, 0.0));
  }
  for (std::size_t r = 0; r < v.racks.size() && r < st.racks.size() && r < st.rounds.size(); ++r) {
    if (st.racks[r].broken) continue;
    std::vector<std::uint32_t>& counts = st.rounds[r];
    const std::vector<RackRound>& load = v.racks[r].rounds;
    for (std::size_t k = 0; k < load.size() && k < counts.size(); ++k) counts[k] = std::max(counts[k], load[k].second);
  }
  for (std::size_t t = 0; t < v.tanks.size() && t < st.tanks.size() && t < st.fuel.size(); ++t) {
    if (st.tanks[t].broken || (t < st.holes.size() && st.holes[t] > 0.0)) continue;
    st.fuel[t] = geom::max_num(st.fuel[t], v.tanks[t].fuel_capacity());
  }
}

bool career::is_dry(const Unit& u) {
  if (!u.stores.ammo_limited) return false;
  const std::vector<std::size_t> guns = turrets::fighting_guns(u);
  if (guns.empty()) return false;
  for (std::size_t g : guns)
    if (u.has_round(g) || !u.shell_choices(g).empty()) return false;
  return true;
}

// ---- The step -------------------------------------------------------------------

namespace {

// What the steps of one scenario step share: the battle time, the number of
// units in the world when it began, the fixed rules' branch, each unit's
// body centre (nothing in the step moves a unit, so each is taken once);
// from step 3 on which units are in play, and from step 4 on how many teams
// stood in the zone and which team completed its capture.
struct StepState {
  double now = 0.0;
  std::size_t n = 0;
  Kind kind = Kind::Wave;
  std::vector<Vec2> centre;
  std::vector<std::uint8_t> playing;
  std::size_t teams_present = 0;
  std::optional<std::uint8_t> captured;
};

// 1. Start: the last step's requests dropped, an entry for every unit.
StepState start_step(Scenario& sc, const World& world) {
  StepState s;
  s.now = world.time;
  sc.requests.clear();
  s.n = world.units.size();
  if (sc.units.size() < s.n) sc.units.resize(s.n);
  s.kind = kind_of(sc.rules);
  s.centre.resize(s.n);
  for (std::size_t i = 0; i < s.n; ++i) s.centre[i] = scenario::body_point(world.units[i]);
  return s;
}

// A wave's raider that has been unable to move, or has stood within a few
// metres far out of the zone, for long enough. Outside a wave defence (and
// for a raider that fights all round) nothing counts as stranded.
bool stranded_for_long(const Scenario& sc, const Unit& u, Tracked& t, Vec2 c, const StepState& s) {
  if (!(s.kind == Kind::Wave && u.team == 1 && !u.ai.all_round)) {
    t.stranded_since.reset();
    return false;
  }
  const double now = s.now;
  bool stuck = false;
  if (ai::can_move(u)) {
    t.stranded_since.reset();
  } else {
    if (!t.stranded_since) t.stranded_since = now;
    stuck = now - *t.stranded_since >= stranded_after;
  }
  if (!t.still_since || !(geom::length(t.still_since->second - c) < still_within)) t.still_since = {{now, c}};
  return stuck || (now - t.still_since->first >= stranded_after &&
                   geom::length(c - sc.zone.pos) > sc.zone.radius + far_from_zone);
}

// A unit whose fighting guns have had no round for long enough.
bool dry_for_long(const Unit& u, Tracked& t, double now) {
  if (!career::is_dry(u)) {
    t.dry_since.reset();
    return false;
  }
  if (!t.dry_since) t.dry_since = now;
  return now - *t.dry_since >= dry_after;
}

// 2. Stranded and dry computer-driven units are abandoned by their crews.
void abandon_stranded_and_dry(Scenario& sc, World& world, const StepState& s) {
  for (std::size_t i = 0; i < s.n; ++i) {
    Unit& u = world.units[i];
    Tracked& t = sc.units[i];
    if (!computer_driven(u) || u.team > 1 || !vision::in_fight(u)) {
      t.dry_since.reset();
      t.stranded_since.reset();
      t.still_since.reset();
      continue;
    }
    const bool stuck = stranded_for_long(sc, u, t, s.centre[i], s);
    const bool dry = dry_for_long(u, t, s.now);
    if (!stuck && !dry) continue;
    t.dry_since.reset();
    t.stranded_since.reset();
    t.still_since.reset();
    scenario::abandon(u);
    world.log.push_back({s.now, fmt::format("{}: {}, abandoned by its crew", u.name,
                                            dry ? "out of ammunition" : "stranded")});
  }
}

// When a unit that has just left the fight may come back, by the rule set
// in force: a defender of a wave defence after a while (a player's only
// with lives left, else once the wave is beaten), an attacker with the
// next attack wave, a boss battle's defender while lives last.
void set_return_time(Scenario& sc, Tracked& t, double now) {
  const scenario::Return r = scenario::on_leaving(sc, t, now);
  if (r.spends_life) {
    if (WaveDefence* w = sc.rules.wave_defence()) --w->lives;
    else if (BossBattle* b = sc.rules.boss_battle()) --b->lives;
  }
  if (r.when == scenario::Return::When::At) t.respawn_at = r.at;
  else if (r.when == scenario::Return::When::AfterWave) t.waiting = true;
}

// 3. Who entered the fight and who left it, and when each may come back.
void track_arrivals_and_departures(Scenario& sc, const World& world, StepState& s) {
  s.playing.assign(s.n, 0);
  for (std::size_t i = 0; i < s.n; ++i) {
    const Unit& u = world.units[i];
    Tracked& t = sc.units[i];
    s.playing[i] = vision::in_fight(u);
    if (s.playing[i]) {
      if (!t.in_fight) {
        t = Tracked{};
        t.known = true;
        t.in_fight = true;
      }
      t.human = t.human || player_driven(u);
      t.team = u.team;
      continue;
    }
    if (!t.in_fight) continue;
    t.in_fight = false;
    t.asked = false;
    t.respawn_at.reset();
    t.waiting = false;
    set_return_time(sc, t, s.now);
  }
}

// 4. The zone, with the teams in play now standing in it.
void advance_the_zone(Scenario& sc, const World& world, StepState& s) {
  std::vector<std::pair<std::uint8_t, std::uint32_t>> present;
  for (std::size_t i = 0; i < s.n; ++i) {
    if (!s.playing[i] || !(geom::length(s.centre[i] - sc.zone.pos) <= sc.zone.radius)) continue;
    const std::uint8_t team = world.units[i].team;
    auto at = std::lower_bound(present.begin(), present.end(), team,
                               [](const auto& p, std::uint8_t k) { return p.first < k; });
    if (at != present.end() && at->first == team) ++at->second;
    else present.insert(at, {team, 1});
  }
  s.teams_present = present.size();
  s.captured = scenario::advance_zone(sc.zone, std::move(present));
}

// 5. Scrap for the vehicles of the team holding the zone, while nobody contests it.
void pay_the_holder(const Scenario& sc, World& world, const StepState& s) {
  const Zone& zone = sc.zone;
  if (s.n > 0 && s.teams_present < 2 && zone.owner) {
    for (std::size_t i = 0; i < s.n; ++i)
      if (world.units[i].team == *zone.owner && s.playing[i] && geom::length(s.centre[i] - zone.pos) <= zone.radius)
        world.units[i].add_scrap(holder_scrap);
  }
}

// A spot in the zone the vehicle fits at and can drive to from `from`,
// spread over the zone by the unit's index; the zone's centre when there
// is none.
Vec2 reachable_spot(const Zone& zone, World& world, const Unit& u, std::size_t i, Vec2 from) {
  const double room = geom::max_num(half_extent(u.vehicle, true) - 1.5, 4.5);
  const std::vector<Vec2> spots = orders::spots_room(world, zone.pos, 0.8 * zone.radius, 0, room);
  std::vector<Vec2> reachable;
  if (!spots.empty()) {
    const NavGraph& graph = world.nav.graph(world, ai::clearance(u.vehicle));
    const std::vector<std::uint8_t> routes = scenario::reachable(graph, from, spots);
    for (std::size_t k = 0; k < spots.size(); ++k)
      if (routes[k]) reachable.push_back(spots[k]);
  }
  return reachable.empty() ? zone.pos : reachable[(7 * i) % reachable.size()];
}

// 6. Goals of the computer commanders: the zone, a spot in it they can
// reach, and while the boss is in play a flank on it for the defenders.
void set_commander_goals(const Scenario& sc, World& world, const StepState& s) {
  const Zone& zone = sc.zone;
  const BossBattle* boss_rules = sc.rules.boss_battle();
  const bool boss_alive = boss_rules && boss_rules->boss && *boss_rules->boss < s.n &&
                          vision::in_fight(world.units[*boss_rules->boss]);
  const WaveDefence* wave_rules = sc.rules.wave_defence();
  const bool hunting = wave_rules && wave_rules->hunting;
  std::size_t flanked = 0;
  for (std::size_t i = 0; i < s.n; ++i) {
    Unit& u = world.units[i];
    if (!computer_driven(u) || u.team > 1) continue;
    std::optional<orders::Flank> flank;
    if (boss_alive && u.team == 0) {
      const double degrees = flank_degrees[flanked++ % flank_degrees.size()];
      flank = orders::Flank{*boss_rules->boss, degrees * std::numbers::pi / 180.0, flank_distance};
    }
    const bool hunt = u.team == 0 && (s.kind == Kind::Boss || hunting);
    const bool press = u.team == 1 && hunting;
    std::optional<orders::Goal>& goal = u.ai.goal;
    if (goal && goal->pos == zone.pos && goal->radius == zone.radius) {
      goal->flank = flank;
      goal->hunt = hunt;
      goal->press = press;
      continue;
    }
    const Vec2 spot = reachable_spot(zone, world, u, i, s.centre[i]);
    goal = orders::Goal{zone.pos, zone.radius, spot, hunt, press, flank};
  }
}

// ---- 8. The rule set in force: a wave defence ----

// The news of the zone taken by the raiders, when the defenders' time to
// retake it starts, or taken back by the defenders.
void report_zone_capture(World& world, WaveDefence& w, std::optional<std::uint8_t> captured, double now) {
  if (captured == std::optional<std::uint8_t>{1}) {
    w.lost_at = now;
    world.log.push_back({now, fmt::format("The raiders have taken the zone: retake it within {} s!",
                                          shortest(retake_window))});
  } else if (captured) {
    w.lost_at.reset();
    world.log.push_back({now, "The zone is ours again"});
  }
}

// A fresh hit on a unit by a shot of the last step.
bool fresh_hit(const World& world, double now) {
  bool progress = false;
  for (const Shot& s : world.shots) {
    if (!(s.time > now - step_length - 1e-9)) continue;
    const auto hit_unit = [&](std::size_t owner) {
      return owner < s.owners.size() && std::holds_alternative<Owner::Unit>(s.owners[owner].value);
    };
    for (const Hole& h : s.result.holes) progress = progress || hit_unit(h.target);
    for (const Crater& c : s.result.craters) progress = progress || hit_unit(c.target);
    if (progress) break;
  }
  return progress;
}

// Progress in the wave: a fresh hit on something, a raider more or fewer,
// or the zone moving. Gives how long the wave has gone without.
double time_without_progress(const Zone& zone, const World& world, WaveDefence& w, std::uint32_t left, double now) {
  bool progress = fresh_hit(world, now);
  const double rounded = std::round(zone.progress * 1000.0) / 1000.0;
  progress = progress || left != w.seen_left || zone.owner != w.seen_zone.first || rounded != w.seen_zone.second;
  if (progress) {
    w.last_progress = now;
    w.seen_left = left;
    w.seen_zone = {zone.owner, rounded};
  }
  return now - w.last_progress;
}

// The last few raiders of a quiet wave are located, and shown to the
// defenders again every little while until the wave ends.
void hunt_the_last_raiders(World& world, WaveDefence& w, std::uint32_t left, double quiet, double now) {
  if (left > 0 && left <= std::max<std::uint32_t>(2, w.wave_size / 4) && quiet >= locate_after && !w.hunting) {
    w.hunting = true;
    w.revealed_at = -std::numeric_limits<double>::infinity();
    world.log.push_back({now, WaveDefence::hunt_text(left) + "!"});
  }
  if (w.hunting && now - w.revealed_at >= reveal_every) {
    w.revealed_at = now;
    reveal_raiders(world, now);
  }
}

// The raiders left withdraw from a wave where nothing has happened for
// long, or from the last wave once its time is up.
void withdraw_stalled_raiders(World& world, const WaveDefence& w, std::uint32_t left, double quiet, double started_at,
                              double now) {
  std::string reason;
  if (quiet >= withdraw_after) {
    reason = fmt::format("nothing has happened for {} s", shortest(withdraw_after));
  } else if (w.settings.waves != 0 && w.wave >= w.settings.waves && now - started_at >= last_wave_minutes * 60.0) {
    reason = fmt::format("the last wave has had its {} minutes", shortest(last_wave_minutes));
  }
  if (!reason.empty() && left > 0) {
    for (Unit& u : world.units)
      if (u.team == 1 && vision::in_fight(u)) scenario::abandon(u);
    world.log.push_back({now, fmt::format("Wave {}: the last raiders withdraw ({})", w.wave, reason)});
  }
}

// A wave with no raider left is beaten: the defence has held after the
// last one, else a breather, the defenders in the fight resupplied and the
// waiting ones asked back.
void wave_beaten(Scenario& sc, World& world, WaveDefence& w, double now) {
  w.hunting = false;
  w.beaten = w.wave;
  if (w.settings.waves != 0 && w.wave >= w.settings.waves) {
    sc.end(world, 0, fmt::format("The defence held: all {} waves beaten", w.wave), "the last wave was beaten",
           w.beaten);
    return;
  }
  w.phase.value = WavePhase::Breather{now + breather};
  world.log.push_back({now, fmt::format("Wave {} beaten! The next comes in {} s", w.wave, shortest(breather))});
  for (std::size_t i = 0; i < sc.units.size(); ++i) {
    Tracked& t = sc.units[i];
    if (!t.known || t.team != 0) continue;
    if (t.in_fight) {
      scenario::resupply(world.units[i]);
    } else if (t.waiting) {
      t.waiting = false;
      t.asked = false;
      t.respawn_at = now + 1.0;
    }
  }
}

// A wave under way, once it has settled: its progress watched, the last
// raiders hunted or withdrawn, then the wave beaten or, after long enough,
// the next one sent anyway.
void watch_the_wave(Scenario& sc, World& world, WaveDefence& w, double started_at, double now) {
  std::uint32_t left = 0;
  for (const Tracked& t : sc.units) left += t.team == 1 && t.in_fight;
  const double quiet = time_without_progress(sc.zone, world, w, left, now);
  hunt_the_last_raiders(world, w, left, quiet, now);
  withdraw_stalled_raiders(world, w, left, quiet, started_at, now);

  std::uint32_t raiders_left = 0;
  for (const Unit& u : world.units) raiders_left += u.team == 1 && vision::in_fight(u);
  if (raiders_left == 0) {
    wave_beaten(sc, world, w, now);
  } else if (now - started_at >= next_wave_anyway && (w.settings.waves == 0 || w.wave < w.settings.waves)) {
    // Said before the next wave's own line: a wave that comes while raiders
    // of the last are still about needs its reason.
    world.log.push_back({now, fmt::format("Wave {} not beaten within {} s: the next wave joins it", w.wave,
                                          shortest(next_wave_anyway))});
    sc.release(world, w);
  }
}

// With more than one life, a wave under way is lost once every defender
// is gone for good.
void lose_without_defenders(Scenario& sc, World& world, const WaveDefence& w, double now) {
  if (sc.outcome || sc.single_life || !std::holds_alternative<WavePhase::Wave>(w.phase.value)) return;
  if (!defenders_all_gone(sc.units, now)) return;
  sc.end(world, 1, fmt::format("Every defender is out of the fight: {} wave{} beaten", w.beaten, plural(w.beaten)),
         "no defenders left", w.beaten);
}

// A wave defence: the zone held by the raiders too long loses it; a wave
// under way is watched; a build-up or a breather ends with the next wave.
void run_wave_defence(Scenario& sc, World& world, WaveDefence& w, const StepState& s) {
  const double now = s.now;
  report_zone_capture(world, w, s.captured, now);
  if (w.lost_at && now - *w.lost_at >= retake_window - 1e-9) {
    sc.end(world, 1, fmt::format("The raiders held the zone: {} wave{} beaten", w.beaten, plural(w.beaten)),
           "the zone was lost", w.beaten);
  } else if (const auto* wave = std::get_if<WavePhase::Wave>(&w.phase.value)) {
    const double started_at = wave->started;
    if (now - started_at >= settle) watch_the_wave(sc, world, w, started_at, now);
    lose_without_defenders(sc, world, w, now);
  } else {
    const double until = std::holds_alternative<WavePhase::BuildUp>(w.phase.value)
                             ? std::get<WavePhase::BuildUp>(w.phase.value).until
                             : std::get<WavePhase::Breather>(w.phase.value).until;
    if (now >= until - 1e-9) sc.release(world, w);
  }
}

// ---- 8. The rule set in force: an attack and defence ----

// The attackers win by taking the zone; at the time limit the defenders
// win, unless the attackers are capturing it then: overtime, up to a limit.
void run_attack_defence(Scenario& sc, World& world, AttackDefence& a, double now) {
  const std::uint8_t attackers = a.settings.attackers;
  const auto defenders = static_cast<std::uint8_t>(attackers == 0 ? 1 : 0);
  const double limit = sc.started + a.settings.time_limit;
  if (sc.zone.owner == attackers) {
    sc.end(world, attackers, "The attackers took the zone", "the zone was taken", 0);
  } else if (now >= limit - 1e-9) {
    bool inside = false;
    for (const auto& [team, count] : sc.zone.present) inside = inside || (team == attackers && count > 0);
    if (sc.zone.capturing == attackers && sc.zone.progress > 0.0 && inside && now < limit + overtime) {
      if (!a.overtime) {
        a.overtime = true;
        world.log.push_back({now, "Overtime: the attackers are in the zone"});
      }
    } else {
      sc.end(world, defenders, "The defenders held the zone", "time ran out", 0);
    }
  }
}

// ---- 8. The rule set in force: a boss battle ----

// The build-up is over: the boss and its escorts are asked for at the
// entry chosen for them, and the fight begins.
void bring_on_the_boss(Scenario& sc, World& world, BossBattle& b, double now) {
  const BossSettings& s = b.settings;
  if (!b.options.empty()) b.entry = scenario::boss::choose_entry(world, b.options, sc.zone.pos);
  b.escort_entries = scenario::boss::escort_poses(world, b.entry, s.escorts.size());
  sc.requests.push_back({Request::Spawn{BotSpawn{1, s.name, StockDesign::Battleship, s.skill, b.entry, true}}});
  const std::size_t escorts = std::min(b.escort_entries.size(), s.escorts.size());
  for (std::size_t k = 0; k < escorts; ++k) {
    const StockDesign d = s.escorts[k];
    sc.requests.push_back({Request::Spawn{BotSpawn{
        1, fmt::format("Escort {} ({})", k + 1, roster::entry(d).class_name), d, s.skill, b.escort_entries[k], false}}});
  }
  b.phase.value = BossPhase::Fight{now};
  const std::string with = b.escort_entries.empty()
                               ? std::string()
                               : fmt::format(" with {} escort{}", escorts, plural(static_cast<std::uint32_t>(escorts)));
  world.log.push_back({now, fmt::format("The {} is coming{}!", s.name, with)});
}

// Silenced: none of the boss's fighting guns has a round or a round to
// switch to; its crew abandon it after a while so.
void abandon_silenced_boss(BossBattle& b, World& world, Unit& boss, double now) {
  const std::vector<std::size_t> guns = turrets::fighting_guns(boss);
  bool armed = guns.empty();
  for (std::size_t g : guns)
    if (g < boss.guns.size() && !boss.guns[g].broken && (boss.has_round(g) || !boss.shell_choices(g).empty()))
      armed = true;
  if (armed) {
    b.silent_since.reset();
  } else if (vision::in_fight(boss)) {
    if (!b.silent_since) b.silent_since = now;
    if (now - *b.silent_since >= silenced_after) {
      scenario::abandon(boss);
      world.log.push_back({now, fmt::format("{}: silenced, abandoned by its crew", boss.name)});
    }
  }
}

// Short-handed: too few of the boss's crew left to fight it, for a while.
void abandon_short_handed_boss(BossBattle& b, World& world, Unit& boss, double now) {
  const std::uint32_t able = boss.crew;
  const std::uint32_t carried = boss.vehicle.crew;
  if (able > std::max<std::uint32_t>(2, carried / 4) || !vision::in_fight(boss)) {
    b.short_handed_since.reset();
    return;
  }
  if (!b.short_handed_since) b.short_handed_since = now;
  if (now - *b.short_handed_since >= short_handed_after) {
    scenario::abandon(boss);
    boss.crew = 0;
    world.log.push_back({now, fmt::format("{}: only {} of its crew left, abandoned", boss.name, able)});
  }
}

// The fight: the boss found once it is in play (the battle has no boss if
// it never comes), abandoned when silenced or short-handed, its status
// kept while the defenders see it; the battle is won once it is out of
// the fight and lost when it holds out for the time limit.
void watch_the_boss(Scenario& sc, World& world, BossBattle& b, std::size_t n, double now) {
  const BossSettings& s = b.settings;
  const double fight_started = std::get<BossPhase::Fight>(b.phase.value).started;
  if (!b.boss) {
    for (std::size_t i = 0; i < n && !b.boss; ++i)
      if (world.units[i].team == 1 && world.units[i].name == s.name && vision::in_fight(world.units[i])) b.boss = i;
    if (!b.boss && now - fight_started > boss_never_came)
      sc.end(world, std::nullopt, "The boss never came", "no boss", 0);
  }
  if (!b.boss || *b.boss >= n) return;
  Unit& boss = world.units[*b.boss];
  abandon_silenced_boss(b, world, boss, now);
  abandon_short_handed_boss(b, world, boss, now);
  const bool in_play = vision::in_fight(boss);
  if (!world.vision || world.sees(0, *b.boss) || !in_play) b.status = scenario::boss::status_of(boss, now);
  if (!in_play) {
    b.took = now - fight_started;
    sc.end(world, 0, fmt::format("The {} is out of the fight after {}", s.name, elapsed(now, fight_started)),
           "the boss is out of the fight", 0);
  } else if (s.time_limit > 0.0 && now - fight_started >= s.time_limit - 1e-9) {
    sc.end(world, 1, fmt::format("The {} held out for {}", s.name, elapsed(now, fight_started)), "time ran out", 0);
  }
}

// A boss battle: lost once every defender is gone for good (with more than
// one life); the boss comes at the end of the build-up, then is watched.
void run_boss_battle(Scenario& sc, World& world, BossBattle& b, const StepState& st) {
  const double now = st.now;
  const BossSettings& s = b.settings;
  if (!sc.single_life && defenders_all_gone(sc.units, now)) {
    const auto* fight = std::get_if<BossPhase::Fight>(&b.phase.value);
    sc.end(world, 1,
           fmt::format("Every vehicle was lost: the {} won{}", s.name,
                       fight ? " after " + elapsed(now, fight->started) : std::string()),
           "no lives left", 0);
  } else if (const auto* build = std::get_if<BossPhase::BuildUp>(&b.phase.value)) {
    if (now >= build->until - 1e-9) bring_on_the_boss(sc, world, b, now);
  } else {
    watch_the_boss(sc, world, b, st.n, now);
  }
}

// ---- 9 and 10 ----

// 9. Single life: the battle is lost once every such vehicle is out.
void lose_single_lives(Scenario& sc, World& world, Kind kind) {
  if (sc.outcome || !sc.single_life) return;
  const Tracked* first = nullptr;
  bool any_in = false;
  for (const Tracked& t : sc.units) {
    if (!t.known || !(t.human || (kind == Kind::Boss && t.team == 0))) continue;
    if (!first) first = &t;
    any_in = any_in || t.in_fight;
  }
  if (first && !any_in) {
    const WaveDefence* w = sc.rules.wave_defence();
    sc.end(world, static_cast<std::uint8_t>(first->team == 0 ? 1 : 0), "Every vehicle was lost",
           "every vehicle was lost", w ? w->beaten : 0);
  }
}

// 10. Units whose time to come back has come.
void ask_for_returns(Scenario& sc, double now) {
  if (sc.outcome) return;
  for (std::size_t i = 0; i < sc.units.size(); ++i) {
    Tracked& t = sc.units[i];
    if (t.in_fight || t.asked || !t.respawn_at || !(*t.respawn_at - 1e-9 <= now)) continue;
    t.asked = true;
    sc.requests.push_back({Request::Respawn{i}});
  }
}

}  // namespace

void Scenario::step(World& world) {
  // 1. Start.
  StepState s = start_step(*this, world);
  // 2. Stranded and dry computer-driven units are abandoned by their crews.
  abandon_stranded_and_dry(*this, world, s);
  // 3. Who entered the fight and who left it, and when each may come back.
  track_arrivals_and_departures(*this, world, s);
  // 4. The zone.
  advance_the_zone(*this, world, s);
  // 5. Scrap for the holder's vehicles.
  pay_the_holder(*this, world, s);
  // 6. Goals of the computer commanders.
  set_commander_goals(*this, world, s);
  // 7. A decided battle keeps its bookkeeping and decides nothing more.
  if (outcome) return;
  // 8. The rule set in force.
  if (WaveDefence* w = rules.wave_defence()) run_wave_defence(*this, world, *w, s);
  else if (AttackDefence* a = rules.attack_defence()) run_attack_defence(*this, world, *a, s.now);
  else if (BossBattle* b = rules.boss_battle()) run_boss_battle(*this, world, *b, s);
  // 9. Single life: the battle is lost once every such vehicle is out.
  lose_single_lives(*this, world, s.kind);
  // 10. Units whose time to come back has come.
  ask_for_returns(*this, s.now);
}

scenario::Return scenario::on_leaving(const Scenario& sc, const Tracked& t, double now) {
  using When = Return::When;
  const bool one_life = t.human && sc.single_life;
  if (const WaveDefence* w = sc.rules.wave_defence()) {
    if (t.team != 0) return {};
    if (std::holds_alternative<WavePhase::Wave>(w->phase.value)) {
      if (one_life) return {};
      if (t.human && w->lives > 0) return {.when = When::At, .at = now + respawn_delay, .spends_life = true};
      return {.when = When::AfterWave};
    }
    if (one_life) return {};
    return {.when = When::At, .at = now + respawn_delay};
  }
  if (const AttackDefence* a = sc.rules.attack_defence()) {
    if (one_life) return {};
    const std::uint8_t attackers = a->settings.attackers;
    if (t.team == attackers) {
      const double p = a->settings.attack_wave_every > 1.0 ? a->settings.attack_wave_every : 1.0;
      return {.when = When::At, .at = sc.started + p * std::ceil((now + respawn_delay - sc.started) / p),
              .attack_wave = true};
    }
    if (attackers <= 1 && t.team == 1 - attackers)
      return {.when = When::At, .at = now + a->settings.defender_delay};
    return {};
  }
  if (const BossBattle* b = sc.rules.boss_battle()) {
    if (t.team != 0 || b->lives == 0 || one_life) return {};
    return {.when = When::At, .at = now + respawn_delay, .spends_life = true};
  }
  return {};
}

std::optional<scenario::Return> scenario::awaited(const Tracked& t) {
  using When = Return::When;
  // A unit the battle has not yet seen in the fight has no record to read.
  if (t.in_fight || !t.known) return std::nullopt;
  if (t.respawn_at) return Return{.when = When::At, .at = *t.respawn_at};
  if (t.waiting) return Return{.when = When::AfterWave};
  return Return{};
}

bool scenario::gone_for_good(const Tracked& t, double now) {
  if (t.in_fight) return false;
  if (!t.respawn_at) return true;
  return t.asked && now - *t.respawn_at >= asked_back_for;
}

bool scenario::only_defender_left(std::span<const Tracked> units, std::size_t unit, double now) {
  for (std::size_t i = 0; i < units.size(); ++i)
    if (i != unit && units[i].known && units[i].team == 0 && !gone_for_good(units[i], now)) return false;
  return true;
}

}  // namespace sim
