// The scenario records' stored forms and the rule-set accessors.

#include "sim/rules/scenario.hpp"

#include <cmath>

#include <fmt/format.h>

#include "sim/core/json.hpp"
#include "sim/core/maths.hpp"
#include "sim/core/minmax.hpp"
#include "sim/maps/map.hpp"
#include "sim/world/world.hpp"

namespace sim {

// Null when another rule set is in force, so callers such as kind_of and Scenario::step choose
// their branch by testing the pointer. It points into value, and assigning value anew invalidates
// it.
WaveDefence* Rules::wave_defence() {
  auto* r = std::get_if<Rules::WaveDefence>(&value);
  return r ? &r->rules : nullptr;
}
const WaveDefence* Rules::wave_defence() const {
  const auto* r = std::get_if<Rules::WaveDefence>(&value);
  return r ? &r->rules : nullptr;
}
AttackDefence* Rules::attack_defence() {
  auto* r = std::get_if<Rules::AttackDefence>(&value);
  return r ? &r->rules : nullptr;
}
const AttackDefence* Rules::attack_defence() const {
  const auto* r = std::get_if<Rules::AttackDefence>(&value);
  return r ? &r->rules : nullptr;
}
BossBattle* Rules::boss_battle() {
  auto* r = std::get_if<Rules::BossBattle>(&value);
  return r ? &r->rules : nullptr;
}
const BossBattle* Rules::boss_battle() const {
  const auto* r = std::get_if<Rules::BossBattle>(&value);
  return r ? &r->rules : nullptr;
}

// ---- Set-up and zone texts ----------------------------------------------------------

namespace {

constexpr double default_zone_radius = 20.0;
constexpr double build_up = 20.0;           // s before the first wave
constexpr double entry_from_team0 = 60.0;   // m an entry keeps from every spawn of team 0

}  // namespace

// Each spawn is compared with the points already kept, so the first of a close pair wins and team
// 0's spawns come first. With spawns at 0, 0.6 and 1.2 m on a line, the second is dropped and the
// third kept.
std::vector<Vec2> scenario::all_spawn_points(const Map& map) {
  std::vector<Vec2> out;
  const auto add = [&](const std::vector<maps::Spawn>& list) {
    for (const maps::Spawn& s : list) {
      bool near = false;
      for (const Vec2& p : out) near = near || geom::length(s.pos - p) < 1.0;
      if (!near) out.push_back(s.pos);
    }
  };
  add(map.team_spawns[0]);
  add(map.team_spawns[1]);
  add(map.ffa_spawns);
  return out;
}

Scenario Scenario::wave_defence(const Map& map, const WaveSettings& settings, double now) {
  Scenario s;
  if (!map.objectives.empty()) {
    s.zone.pos = map.objectives.front().centre;
    s.zone.radius = map.objectives.front().radius;
  } else {
    s.zone.radius = default_zone_radius;
  }
  s.zone.owner = 0;

  WaveDefence w;
  w.settings = settings;
  w.phase.value = WavePhase::BuildUp{now + build_up};
  w.lives = settings.lives;
  w.last_progress = now;
  // Matches the owner set above, so that time_without_progress does not take the starting state
  // for a change.
  w.seen_zone = {std::uint8_t{0}, 0.0};
  // Raiders enter far from the zone and out of the defenders' spawns.
  const double from_zone = geom::min_num(0.55 * map.half_size, 100.0) + s.zone.radius;
  // With a half size of 100 m and a zone radius of 20 m, an entry must be at least 55 + 20 = 75 m
  // from the zone's centre. The list may end up empty, and release then places no raiders.
  for (const Vec2& p : scenario::all_spawn_points(map)) {
    if (!(geom::length(p - s.zone.pos) >= from_zone)) continue;
    bool clear = true;
    for (const maps::Spawn& d : map.team_spawns[0]) clear = clear && geom::length(p - d.pos) >= entry_from_team0;
    if (!clear) continue;
    w.entries.push_back({p, maths::atan2(s.zone.pos.y - p.y, s.zone.pos.x - p.x)});
  }
  // The entries must be complete by now, as w is moved from here.
  s.rules.value = Rules::WaveDefence{std::move(w)};
  s.started = now;
  return s;
}

// The order of the tests matters: a contest hides a capture, and a capture hides the owner. The
// number goes with the text: 0 free, 1 good for the team, 2 contested, 3 bad for it.
std::pair<std::string, std::uint8_t> Scenario::zone_line(std::uint8_t team) const {
  if (zone.present.size() > 1) return {"Zone contested", 2};
  if (zone.capturing && zone.progress > 0.0) {
    // Rounded down, so a capture still running shows 99% at most.
    const auto percent = static_cast<long long>(std::floor(zone.progress * 100.0));
    if (*zone.capturing == team) return {fmt::format("Taking the zone: {}%", percent), 1};
    return {fmt::format("Enemy taking the zone: {}%", percent), 3};
  }
  if (zone.owner) return *zone.owner == team ? std::pair<std::string, std::uint8_t>{"Zone held", 1}
                                             : std::pair<std::string, std::uint8_t>{"Zone held by the enemy", 3};
  return {"Zone free", 0};
}

// ---- The zone and the end of a battle ---------------------------------------------

std::optional<std::uint8_t> scenario::advance_zone(Zone& zone,
                                                   std::vector<std::pair<std::uint8_t, std::uint32_t>> present) {
  // Seconds per call; it has to agree with step_length in the scenario step.
  constexpr double step = 0.1;
  std::optional<std::uint8_t> captured;
  // With two or more teams present neither branch below runs, and progress stands still.
  zone.present = std::move(present);
  if (zone.present.empty()) {
    zone.progress = geom::max_num(zone.progress - step / geom::max_num(zone.decay_time, 0.1), 0.0);
  } else if (zone.present.size() == 1) {
    const auto [team, count] = zone.present.front();
    // With a capture time of 10 s, one vehicle adds 0.01 a step, two 0.015, three or more 0.02.
    // The floor of 0.1 s keeps a zero time from dividing by zero.
    const double rate =
        step / geom::max_num(zone.capture_time, 0.1) * (count == 1 ? 1.0 : count == 2 ? 1.5 : 2.0);
    // The owner, or a team finding another's capture begun, first works the progress down to 0.
    // Its own capture can start only on a later step.
    if (zone.owner == team || (zone.capturing && *zone.capturing != team && zone.progress > 0.0)) {
      zone.progress = geom::max_num(zone.progress - rate, 0.0);
    } else {
      zone.capturing = team;
      zone.progress += rate;
      // Just under 1, because repeated additions can stop short: 0.1 added ten times gives
      // 0.9999999999999999.
      if (zone.progress >= 0.999999999) {
        zone.owner = team;
        zone.capturing.reset();
        zone.progress = 0.0;
        captured = team;
      }
    }
  }
  // At 0 nobody is capturing any more, which frees the zone for the other team's attempt.
  if (!captured && zone.progress <= 0.0) zone.capturing.reset();
  return captured;
}

// The summary is copied to the log before it is moved into the outcome. A second call would
// replace the result, so later checks in the same step test outcome first.
void Scenario::end(World& world, std::optional<std::uint8_t> winner, std::string summary, std::string_view reason,
                   std::uint32_t waves_beaten) {
  world.log.push_back({world.time, summary});
  outcome = Outcome{winner, std::move(summary), std::string(reason), waves_beaten};
}

TAVROSEL_JSON_DEFINE(Zone);
TAVROSEL_JSON_DEFINE(Tracked);
TAVROSEL_JSON_DEFINE(Entry);
TAVROSEL_JSON_DEFINE(Outcome);
TAVROSEL_JSON_DEFINE(WaveSettings);
TAVROSEL_JSON_DEFINE(WavePhase);
TAVROSEL_JSON_DEFINE(WaveDefence);
TAVROSEL_JSON_DEFINE(AttackSettings);
TAVROSEL_JSON_DEFINE(AttackDefence);
TAVROSEL_JSON_DEFINE(Rules);
TAVROSEL_JSON_DEFINE(Scenario);

}  // namespace sim
