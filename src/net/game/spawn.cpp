/*
 * Chooses where a player's vehicle comes in and puts it there. spawn rates the map's spawn points
 * by their distance to other units and to threats, and searches a grid round them when all are
 * crowded. In modes where a side starts round the zone, defender_place may then replace that
 * choice. The vehicle is created first, and crew priorities and upgrades are applied to it
 * afterwards. Slot and player state change only once the spawn has succeeded.
 */
#include "net/game/game.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "net/admission/admission.hpp"
#include "net/ops/ops.hpp"
#include "net/replay/recorder.hpp"
#include "sim/core/maths.hpp"
#include "sim/core/minmax.hpp"
#include "sim/hit_report/report.hpp"
#include "sim/scenario/defenders.hpp"
#include "sim/world/world.hpp"

namespace net {

namespace {

constexpr double clear_distance = 10.0;
// Stands for no threat at all; two such places tie, and the one found first is kept.
constexpr double threat_cap = 1e9;
// A later candidate must be better by more than this, so rounding noise does not change the
// choice.
constexpr double tie = 1e-9;
// Metres along the spawn's facing, negative being behind it; left counts lanes of 8 m to the side.
// Together they give 8 x 7 = 56 spots per spawn, tried from the spawn itself outwards to the sides
// in each row.
constexpr std::array<double, 8> along = {0, -8, -16, 8, -24, -32, -40, -48};
constexpr std::array<double, 7> left = {0, 1, -1, 2, -2, 3, -3};

// Whether a unit can threaten a newcomer of the team.
bool threat(const sim::Unit& u, std::uint8_t team) {
  if (u.team == team || u.is_knocked_out()) return false;
  // A design without engines counts as a threat while it is not knocked out; the engine tests
  // below would pass it over.
  if (u.vehicle.engines.empty()) return true;
  bool runs = false;
  for (const auto& e : u.engines) runs = runs || !e.broken;
  if (runs) {
    double fuel = 0.0;
    for (double f : u.stores.fuel) fuel += f;
    // A running engine needs fuel to count, unless fuel is unlimited. With dry tanks the unit
    // falls through to the repair test.
    if (!u.stores.fuel_limited || fuel > 0.0) return true;
  }
  const auto back = u.engine_back_in();
  // An engine due back in 45 s makes the unit a threat, one due in 90 s does not.
  return back && *back <= 60.0;
}

struct Score {
  double nearest = std::numeric_limits<double>::infinity();
  double threat = threat_cap;
};

bool inside_map(const sim::Map& m, sim::Vec2 p) {
  // The map is a square centred on the origin, less a margin of 1 m: with a half size of 100, x
  // and y must stay within 99.
  return std::fabs(p.x) < m.half_size - 1.0 && std::fabs(p.y) < m.half_size - 1.0;
}

bool in_obstacle(const sim::Map& m, sim::Vec2 p) {
  for (const sim::Obstacle& o : m.obstacles)
    if (o.contains(p)) return true;
  return false;
}

sim::Vec2 placed(sim::Vec2 local, sim::Vec2 at, double angle) {
  // Turns the local point by the angle first, then shifts it to its place.
  const double c = sim::maths::cos(angle), s = sim::maths::sin(angle);
  return {at.x + local.x * c - local.y * s, at.y + local.x * s + local.y * c};
}

// The grown outline box of the vehicle, standing at q facing the angle, lies
// inside the map and clear of every obstacle.
bool footprint_free(const sim::Map& m, const sim::Vehicle& v, sim::Vec2 q, double angle) {
  const auto& o = v.outline;
  // Corners 0 and 2 are taken as opposite ones, so their midpoint is the centre of the box.
  const sim::Vec2 centre{(o[0].x + o[2].x) / 2, (o[0].y + o[2].y) / 2};
  std::array<sim::Vec2, 4> grown = o;
  for (sim::Vec2& c : grown) {
    const double dx = c.x - centre.x, dy = c.y - centre.y, d = sim::geom::length(sim::Vec2{dx, dy});
    // Pushes each corner half a metre outwards from the centre; a corner on the centre stays, as
    // it has no direction.
    if (d >= 1e-12) c = {c.x + dx / d * 0.5, c.y + dy / d * 0.5};
  }
  for (std::size_t i = 0; i < 4; ++i) {
    const sim::Vec2 a = grown[i], b = grown[(i + 1) % 4];
    // Samples each side at steps of at most half a metre: a side of 6.2 m is cut into 13. At least
    // one step keeps the division below valid for a side of no length.
    const std::size_t n = std::max<std::size_t>(1, static_cast<std::size_t>(std::ceil(2.0 * sim::geom::length(sim::Vec2{b.x - a.x, b.y - a.y}))));
    for (std::size_t k = 0; k <= n; ++k) {
      const double t = static_cast<double>(k) / static_cast<double>(n);
      const sim::Vec2 p = placed({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}, q, angle);
      if (!inside_map(m, p) || in_obstacle(m, p)) return false;
    }
  }
  // Catches a small obstacle under the middle of the vehicle, which touches none of the sides.
  return !in_obstacle(m, placed(centre, q, angle));
}

}  // namespace

void Game::spawn(std::size_t index) {
  GamePlayer& p = players[index];
  // The unit is read without a test just below, so a player without one must be turned away here.
  if (next_vehicle(p.unit.has_value(), career_mission(), p.bot, p.deaths, decided.has_value()) != NextVehicle::Comes)
    return;
  const std::uint64_t place = *p.unit;

  const bool ffa = settings.mode == Mode::FreeForAll;
  // Gives free-for-all players teams from 2 to 251, so others count as foes in threat. Player 0
  // gets 2, player 249 gets 251, and player 250 shares 2 again.
  const std::uint8_t team = ffa ? static_cast<std::uint8_t>(index % 250 + 2) : p.team;
  const std::vector<sim::maps::Spawn>& spawns = ffa ? map.ffa_spawns : map.team_spawns[team == 0 ? 0 : 1];

  // Distances from a point to every other unit still on the field.
  auto score_at = [&](sim::Vec2 at) {
    Score s;
    for (std::size_t i = 0; i < world->units.size(); ++i) {
      const sim::Unit& u = world->units[i];
      // The player's own old vehicle is skipped, since the new one takes its place in the same
      // unit.
      if (i == place || u.cleared) continue;
      const sim::Vec2 c = u.com();
      const double d = sim::geom::length(sim::Vec2{c.x - at.x, c.y - at.y});
      // Wrecks and team-mates count here because they take up room; threat below counts foes able
      // to fight.
      s.nearest = sim::geom::min_num(s.nearest, d);
      if (threat(u, team)) s.threat = sim::geom::min_num(s.threat, d);
    }
    s.threat = sim::geom::min_num(s.threat, threat_cap);
    return s;
  };

  // Used as it stands when the map has no spawns for this side.
  sim::Pose pose{{0.0, 0.0}, 0.0};
  if (!spawns.empty()) {
    std::size_t chosen = 0;
    Score best = score_at(spawns[0].pos);
    for (std::size_t i = 1; i < spawns.size(); ++i) {
      const Score s = score_at(spawns[i].pos);
      const bool clear = s.nearest >= clear_distance, best_clear = best.nearest >= clear_distance;
      // Room comes before safety: a spawn 15 m from the nearest unit and 50 m from a threat beats
      // one with 4 m and 200 m. Between two equally clear ones the farther threat decides.
      if ((clear && !best_clear) || (clear == best_clear && s.threat > best.threat + tie)) {
        chosen = i;
        best = s;
      }
    }
    pose = sim::Pose{spawns[chosen].pos, spawns[chosen].facing};
    // If the best spawn is crowded then all are, because a clear one would have won.
    if (best.nearest < clear_distance && p.design < designs.size()) {
      const sim::Vehicle& v = designs[p.design].vehicle;
      // Room for two vehicles of this reach and half a metre between: a reach of 4 m needs 8.5 m.
      const double needed = 2.0 * sim::scenario::defenders::reach_of(v) + 0.5;
      std::optional<std::pair<sim::Pose, Score>> open, clear;
      for (const sim::maps::Spawn& s : spawns) {
        const double c = sim::maths::cos(s.facing), sn = sim::maths::sin(s.facing);
        for (std::size_t k = 0; k < 56; ++k) {
          const double a = along[k / 7], b = 8.0 * left[k % 7];
          const sim::Vec2 q{s.pos.x + a * c - b * sn, s.pos.y + a * sn + b * c};
          // A spot must be in sight of its spawn, which keeps the vehicle from landing behind
          // something that blocks the view.
          if (world->sight_blocked(s.pos, q) || !footprint_free(map, v, q, s.facing)) continue;
          const Score sc = score_at(q);
          const sim::Pose at{q, s.facing};
          if (!open || sc.nearest > open->second.nearest + tie) open = {at, sc};
          // Among spots with enough room the farthest from threats wins. If there are none, the
          // roomiest free spot is used, and failing that the crowded spawn itself.
          if (sc.nearest >= needed && (!clear || sc.threat > clear->second.threat + tie)) clear = {at, sc};
        }
      }
      if (clear) pose = clear->first;
      else if (open) pose = open->first;
    }
  }
  if (auto defender = defender_place(index, team)) pose = *defender;

  const sim::Brain brain = p.bot ? sim::Brain{sim::Brain::Hunter{settings.bot_skill}} : sim::Brain{sim::Brain::Player{}};
  // When refused, respawn_at is still set, so the player goes on waiting.
  if (!apply(Op{Op::Spawn{place, p.name, team, brain, p.design, pose}})) return;
  // These ops address the unit by its place, so they must follow the spawn.
  if (p.priorities && !p.priorities->is_default())
    (void)apply(Op{Op::CrewPriorities{place, std::vector<sim::priorities::Job>(p.priorities->jobs.begin(),
                                                                               p.priorities->jobs.end())}});
  if (career_mission())
    for (const auto& [id, research] : career.careers)
      if (id == p.id) {
        if (!research.upgrades.is_none()) (void)apply(Op{Op::Upgrade{place, research.upgrades}});
        break;
      }
  if (place >= slots.size()) slots.resize(place + 1);
  slots[place] = SlotInfo{p.id, p.name, p.bot, p.design};
  outputs.changed_units.push_back(place);
  outputs.scores_changed = true;
  // Ends the waiting state that handle_requests, sync_respawns and scoreboard test for.
  p.respawn_at.reset();
  p.spawned_at = world->time;
  p.last_hit.reset();
  p.controls = sim::Controls{};
  outputs.events.push_back(GameEvent{GameEvent::Respawn{p.id, place}});
}

std::optional<sim::Pose> Game::defender_place(std::size_t index, std::uint8_t team) {
  if (!world->scenario) return std::nullopt;
  const sim::AttackDefence* attack = world->scenario->rules.attack_defence();
  // No result here means that the place chosen by spawn stands.
  if (settings.mode == Mode::AttackDefence && !attack) return std::nullopt;
  // The side that holds the zone in attack and defence starts round it too:
  // from the far spawns the attackers, as near the zone as they, took it
  // before a defender came in sight.
  if (!starts_round_zone(settings.mode, attack ? attack->settings.attackers : 0, team)) return std::nullopt;
  const bool waves = settings.mode == Mode::WaveDefence;
  const GamePlayer& p = players[index];
  if (p.design >= designs.size() || !p.unit) return std::nullopt;
  namespace defenders = sim::scenario::defenders;
  const double reach = defenders::reach_of(designs[p.design].vehicle);
  // At the start each defender takes its share of the ring; one coming back
  // takes the free place farthest from the raiders. In attack and defence
  // the share is among the defending side, and one coming back comes from
  // the side's spawns.
  if (world->time <= 0.0 && p.deaths == 0) {
    const std::vector<sim::Vec2> ways_in = defenders::ways_in(*world, map);
    if (waves) {
      // The number of shares is at least index + 1, so a late entrant's share still lies within
      // the ring.
      const std::size_t n = std::max(objective.entrants_at_start, index + 1);
      return defenders::defender_start(*world, world->scenario->zone, index, n, reach, ways_in);
    }
    std::size_t i = 0;
    // Counts earlier players of the same team: with teams 1, 0, 0, 1, 0 the last player is number
    // 2 of team 0, counting from 0.
    for (std::size_t k = 0; k < index; ++k) i += players[k].team == team ? 1 : 0;
    const std::size_t n = std::max(objective.defenders_at_start, i + 1);
    return defenders::defender_start(*world, world->scenario->zone, i, n, reach, ways_in);
  }
  if (!waves) return std::nullopt;
  return defenders::defender_return(*world, world->scenario->zone, *p.unit, reach);
}

}  // namespace net
