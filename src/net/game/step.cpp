/*
 * Advances the match by one tick and keeps its score. Game::step hands the humans' controls to the
 * world, notes which units are already out of the fight, steps the world and copies the tick's
 * records to the outputs. Shots are gone through before deaths, because death() credits a kill
 * from the last_hit they leave on the victim. After that come respawns or the objective's own
 * rules, then the tests for the end of the match. Changes to units go through apply() as
 * operations.
 */
#include "net/game/game.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "net/admission/admission.hpp"
#include "net/ops/ops.hpp"
#include "net/replay/recorder.hpp"
#include "sim/career/missions.hpp"
#include "sim/hit_report/report.hpp"
#include "sim/world/world.hpp"

namespace net {

namespace {

// The units other than the shooter that a shot's holes and events name.
std::vector<std::uint64_t> touched(const sim::Shot& shot) {
  std::vector<std::uint64_t> units;
  // Keeps each unit once, in the order first named. Targets beyond the owner list, or owned by
  // something other than a unit, are passed over.
  auto add = [&](std::size_t target) {
    if (target >= shot.owners.size()) return;
    if (const auto* u = std::get_if<sim::Owner::Unit>(&shot.owners[target].value); u && u->unit != shot.shooter)
      if (std::find(units.begin(), units.end(), u->unit) == units.end()) units.push_back(u->unit);
  };
  for (const sim::Hole& h : shot.result.holes) add(h.target);
  for (const sim::Event& e : shot.result.events)
    if (e.target) add(*e.target);
  return units;
}

}  // namespace

// Tells whether a unit can still take part: it is out when knocked out, or when it is stuck
// without a working engine or fuel for too long. A vehicle designed without engines is not judged
// by its mobility.
bool Game::out_of_fight(std::uint64_t index) const {
  const sim::Unit& u = world->units[index];
  if (u.is_knocked_out()) return true;
  if (u.vehicle.engines.empty()) return false;
  bool all_broken = true;
  for (const auto& e : u.engines) all_broken = all_broken && e.broken;
  double fuel = 0.0;
  for (double f : u.stores.fuel) fuel += f;
  // Goes on only if every engine is broken or a limited fuel supply is empty; one working engine
  // with fuel keeps the unit in.
  if (!all_broken && !(u.stores.fuel_limited && fuel <= 0.0)) return false;
  // An engine back in 45 seconds keeps the unit in the fight; one that needs 61, or does not come
  // back, puts it out.
  const auto back = u.engine_back_in();
  return !back || *back > 60.0;
}

// Issues an operation only when something differs from what the unit already has. step() calls
// this every tick for each human, so held controls cost no further operations.
void Game::set_unit_controls(std::uint64_t unit, const sim::Controls& c) {
  if (unit >= world->units.size()) return;
  const sim::Controls& now = world->units[unit].controls;
  // Aims match when both are absent or both coordinates are exactly equal; there is no tolerance.
  const bool same_aim = (!now.aim && !c.aim) || (now.aim && c.aim && now.aim->x == c.aim->x && now.aim->y == c.aim->y);
  if (now.throttle == c.throttle && now.steer == c.steer && now.fire == c.fire &&
      now.fire_secondary == c.fire_secondary && same_aim)
    return;
  (void)apply(Op{Op::Controls{unit, c}});
}

// Settles the loss of a player's vehicle: credit, respawn time, what becomes of the unit, scores
// and announcement. `abandoned` changes only the wording.
void Game::death(std::size_t index, bool abandoned) {
  GamePlayer& p = players[index];
  const double now = world->time;
  std::optional<std::uint32_t> attacker;
  // A hit counts for 30 seconds: one at time 100 earns the kill up to 130. Hits by the player
  // itself do not. The record is cleared below, so it cannot count against the next vehicle.
  if (p.last_hit && now - p.last_hit->second <= 30.0 && p.last_hit->first != p.id) attacker = p.last_hit->first;
  ++p.deaths;
  // respawn_at also marks the player as out: while it is set, step() forwards no controls and
  // looks for no further death.
  p.respawn_at = now + respawn_delay_s(settings.mode);
  p.last_hit.reset();
  if (p.unit) {
    const std::uint64_t u = *p.unit;
    if (objective_mode()) {
      (void)apply(Op{Op::Wreck{u}});
      // A million seconds ahead is more than eleven days, in effect no respawn by the clock.
      p.respawn_at = now + 1e6;
    } else {
      if (u < world->units.size() && !world->units[u].brain.is<sim::Brain::Dummy>())
        (void)apply(Op{Op::Brain{u, sim::Brain{sim::Brain::Dummy{}}}});
      // step() stops forwarding for this player, so without this the unit would keep the last
      // controls it was given.
      set_unit_controls(u, sim::Controls{});
    }
  }
  if (career_mission()) {
    const auto m = mission();
    const bool destroy = m && std::holds_alternative<sim::MissionKind::Destroy>(m->kind.value);
    // In a career mission a human does not come back; in a destroy mission played as Teams,
    // neither do bots.
    if (!p.bot || (destroy && settings.mode == Mode::Teams)) {
      p.respawn_at = now + 1e6;
      if (p.unit && (*p.unit >= world->units.size() || !world->units[*p.unit].is_knocked_out()))
        (void)apply(Op{Op::Wreck{*p.unit}});
      if (!p.bot) {
        // Looks for another connected human still driving, since only then is there something left
        // to watch.
        bool others = false;
        for (const GamePlayer& o : players)
          others = others || (&o != &p && !o.bot && o.connected && o.unit && !o.respawn_at);
        say(others ? fmt::format("{}'s vehicle is lost: {} watches the rest of the mission", p.name, p.name)
                   : fmt::format("{}'s vehicle is lost", p.name));
      }
    }
  }
  GameEvent::Kill kill;
  kill.victim = p.id;
  // The attacker may have left since the hit; then nobody is credited and the text names no
  // killer.
  GamePlayer* credited = attacker ? player_by_id(*attacker) : nullptr;
  if (credited) {
    kill.killer = credited->id;
    // Team numbers mean nothing in a free-for-all, so no kill there is a team kill.
    if (settings.mode != Mode::FreeForAll && credited->team == p.team) {
      ++credited->team_kills;
      kill.team_kill = true;
      kill.text = fmt::format("{} knocked out team-mate {}", credited->name, p.name);
    } else {
      ++credited->kills;
      kill.text = abandoned ? fmt::format("{} bailed out under fire from {}", p.name, credited->name)
                            : fmt::format("{} knocked out {}", credited->name, p.name);
    }
  } else {
    kill.text = abandoned ? fmt::format("{} abandoned their vehicle", p.name) : fmt::format("{} is out of the fight", p.name);
  }
  outputs.events.push_back(GameEvent{kill});
  outputs.scores_changed = true;
  say(kill.text);
}

void Game::step() {
  if (closed) return;
  for (const GamePlayer& p : players)
    if (p.connected && p.unit && !p.respawn_at && !p.bot) set_unit_controls(*p.unit, p.controls);

  // Taken before the world moves, so that only units going out during this tick count as deaths,
  // and those already out are not counted again.
  TickStart start;
  start.time = world->time;
  start.units = world->units.size();
  start.out.resize(start.units);
  for (std::size_t i = 0; i < start.units; ++i) start.out[i] = out_of_fight(i);

  world->step();
  if (world->tick % replay::check_every == 0 && recorder) recorder->check(*world);

  const double now = world->time;
  // The world keeps its recent records; those of this tick are the ones
  // stamped at or after its start.
  std::size_t new_shots = world->shots.size();
  while (new_shots > 0 && world->shots[new_shots - 1].time >= start.time) --new_shots;
  for (std::size_t s = new_shots; s < world->shots.size(); ++s) {
    const sim::Shot& shot = world->shots[s];
    outputs.shots.push_back(shot);
    // A shot from a unit without a player is still sent out but earns no credit. Later shots
    // overwrite last_hit, so the most recent shooter gets the kill.
    if (shot.shooter >= slots.size() || !slots[shot.shooter].player) continue;
    const std::uint32_t shooter = *slots[shot.shooter].player;
    for (std::uint64_t u : touched(shot))
      if (u < slots.size() && slots[u].player)
        if (GamePlayer* victim = connected_player(*slots[u].player)) victim->last_hit = std::pair{shooter, now};
  }
  for (const sim::LogEntry& l : world->log)
    if (l.time >= start.time) outputs.log.push_back(l);
  for (const auto& h : world->reports)
    if (h.time >= start.time) outputs.hits.push_back(h);

  for (std::size_t i = 0; i < slots.size(); ++i) {
    if (!slots[i].player) continue;
    GamePlayer* p = connected_player(*slots[i].player);
    // A vehicle the player no longer drives keeps its slot; its loss must not kill the player a
    // second time.
    if (!p || !p->unit || *p->unit != i || p->respawn_at) continue;
    if (i >= start.units || start.out[i]) continue;
    if (out_of_fight(i)) death(static_cast<std::size_t>(p - players.data()), false);
  }

  if (objective_mode()) {
    objective_step(start, new_shots);
  } else if (!decided) {
    for (std::size_t i = 0; i < players.size(); ++i)
      if (players[i].connected && players[i].respawn_at && *players[i].respawn_at <= now) spawn(i);
    sandbox_step();
  }

  if (!decided) {
    const auto m = mission();
    // The first test that applies ends the chain: a destroy mission in Teams, then the scenario's
    // outcome, the time limit and the score limit. A destroy mission is thus not ended here by
    // time or score.
    const bool destroy = m && std::holds_alternative<sim::MissionKind::Destroy>(m->kind.value) && settings.mode == Mode::Teams;
    if (destroy) {
      career_step();
    } else if (objective_mode() && world->scenario && world->scenario->outcome) {
      decide(world->scenario->outcome->reason);
    } else if (time_limit && now >= *time_limit - 1e-9) {
      decide("time limit reached");
    } else if (const std::optional<std::uint32_t> score_limit = match_score_limit(settings)) {
      const Scoreboard b = scoreboard();
      const auto limit = static_cast<std::int64_t>(*score_limit);
      bool reached = false;
      if (settings.mode == Mode::FreeForAll)
        for (const ScoreRow& r : b.rows) reached = reached || r.score >= limit;
      else
        reached = b.team_scores[0] >= limit || b.team_scores[1] >= limit;
      if (reached) decide("score limit reached");
    }
  }

  // Play goes on for 180 ticks after the decision: one made at tick 1000 closes the match at 1180.
  // close() is given the tick of the decision, not the current one.
  if (decided && world->tick >= decided_tick + 180) {
    Results r = std::move(*decided);
    decided.reset();
    close(std::move(r), true, decided_tick);
  }
  if (recorder) recorder->score(world->tick, scoreboard());
}

}  // namespace net
