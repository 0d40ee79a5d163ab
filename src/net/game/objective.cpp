/*
 * Runs the objective modes' bookkeeping after a tick's shots: it scores hits on the boss,
 * remembers who last hit each raider, credits knock-outs, then serves the scenario's requests for
 * vehicles. Raiders live in slots without a player id, which is how their shots are left out of
 * the scoring. Knock-outs are settled before requests because a request may reuse a knocked-out
 * raider's unit and overwrite its slot and name. Respawn times are copied from the scenario last,
 * after requests have put waiting players back.
 */
#include "net/game/game.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <fmt/format.h>

#include "net/admission/admission.hpp"
#include "net/game/stock.hpp"
#include "net/ops/ops.hpp"
#include "net/replay/recorder.hpp"
#include "sim/hit_report/report.hpp"
#include "sim/world/world.hpp"

namespace net {

namespace {

// A hole or event names its target by an index into the shot's owners; an index out of range, or
// an owner that is not a unit, counts as no match.
bool owned_by(const sim::Shot& shot, std::size_t target, std::uint64_t unit) {
  if (target >= shot.owners.size()) return false;
  const auto* u = std::get_if<sim::Owner::Unit>(&shot.owners[target].value);
  return u && u->unit == unit;
}

std::uint32_t broken_parts(const sim::Unit& u) {
  std::uint32_t n = 0;
  for (const auto* list : {&u.guns, &u.engines, &u.tracks, &u.stores.tanks, &u.stores.racks})
    for (const sim::Component& c : *list) n += c.broken ? 1 : 0;
  return n;
}

}  // namespace

void Game::objective_step(const TickStart& start, std::size_t first_shot) {
  const double now = world->time;
  auto shooter_player = [&](const sim::Shot& shot) -> std::optional<std::uint32_t> {
    if (shot.shooter >= slots.size()) return std::nullopt;
    return slots[shot.shooter].player;
  };

  // What the players' shots did to the boss.
  if (objective.boss) {
    const std::uint64_t boss = *objective.boss;
    // Points into boss_scores. An emplace_back below may move the entries, but the same pass then
    // sets this pointer again, so it stays valid.
    std::pair<std::uint32_t, BossScore>* last = nullptr;
    for (std::size_t s = first_shot; s < world->shots.size(); ++s) {
      const sim::Shot& shot = world->shots[s];
      const auto player = shooter_player(shot);
      if (!player) continue;
      bool hit = false;
      double litres = 0.0;
      for (const sim::Hole& h : shot.result.holes)
        if (owned_by(shot, h.target, boss)) {
          hit = true;
          const double length = sim::geom::length(sim::Vec2{h.exit.x - h.entry.x, h.exit.y - h.entry.y});
          // Volume of a cylinder in cubic metres, times 1000 for litres: a hole 0.5 m long and 0.1
          // m wide gives about 3.9.
          litres += length * std::numbers::pi * h.diameter * h.diameter / 4.0 * 1000.0;
        }
      // An event on the boss makes the shot a hit even without a hole; it then adds no litres.
      for (const sim::Event& e : shot.result.events) hit = hit || (e.target && owned_by(shot, *e.target, boss));
      if (!hit) continue;
      auto entry = std::find_if(objective.boss_scores.begin(), objective.boss_scores.end(),
                                [&](const auto& b) { return b.first == *player; });
      if (entry == objective.boss_scores.end()) {
        objective.boss_scores.emplace_back(*player, BossScore{});
        entry = objective.boss_scores.end() - 1;
      }
      entry->second.hits += 1;
      entry->second.litres += litres;
      outputs.scores_changed = true;
      last = &*entry;
    }
    const std::uint32_t count = boss < world->units.size() ? broken_parts(world->units[boss]) : 0;
    // Newly broken parts all go to the player whose shot hit the boss last in this step: from 2
    // broken to 5 gives that player 3.
    if (last && count > objective.boss_parts) last->second.parts += count - objective.boss_parts;
    // Follows the count down as well as up, so a part that is mended and broken again is credited
    // again.
    objective.boss_parts = count;
  }

  // The last player shot that touched each raider.
  for (std::size_t s = first_shot; s < world->shots.size(); ++s) {
    const sim::Shot& shot = world->shots[s];
    const auto player = shooter_player(shot);
    if (!player) continue;
    std::vector<std::uint64_t> hit;
    auto add = [&](std::size_t target) {
      if (target >= shot.owners.size()) return;
      const auto* u = std::get_if<sim::Owner::Unit>(&shot.owners[target].value);
      // Leaves out the shooter's own unit, and lists a unit once however many holes the shot made
      // in it.
      if (!u || u->unit == shot.shooter || std::find(hit.begin(), hit.end(), u->unit) != hit.end()) return;
      hit.push_back(u->unit);
    };
    for (const sim::Hole& h : shot.result.holes) add(h.target);
    for (const sim::Event& e : shot.result.events)
      if (e.target) add(*e.target);
    for (std::uint64_t u : hit) {
      if (std::find(objective.raiders.begin(), objective.raiders.end(), u) == objective.raiders.end()) continue;
      // Keeps one record per raider, so a later hit by another player takes over the credit.
      std::erase_if(objective.raider_hits, [&](const Objective::RaiderHit& r) { return r.unit == u; });
      objective.raider_hits.push_back(Objective::RaiderHit{u, *player, now});
    }
  }

  // Raiders knocked out in this tick.
  for (const std::uint64_t u : std::vector<std::uint64_t>(objective.raiders)) {
    // Passes on only raiders that were present and still fighting when the tick began, so that a
    // knock-out is counted once.
    if (u >= start.units || start.out[u] || !out_of_fight(u)) continue;
    (void)apply(Op{Op::Wreck{u}});
    ++objective.raiders_out;
    std::optional<std::uint32_t> credited;
    for (const auto& r : objective.raider_hits)
      if (r.unit == u && now - r.time <= 30.0) credited = r.player;
    // Dropped because the unit number may soon belong to a new raider, who must not inherit old
    // hits.
    std::erase_if(objective.raider_hits, [&](const Objective::RaiderHit& r) { return r.unit == u; });
    const std::string name = u < slots.size() ? slots[u].name : std::string();
    GameEvent::Kill kill;
    kill.victim = no_player;
    GamePlayer* p = credited ? player_by_id(*credited) : nullptr;
    if (p) {
      ++p->kills;
      kill.killer = p->id;
      kill.text = fmt::format("{} knocked out {}", p->name, name);
    } else {
      kill.text = fmt::format("{} is out of the fight", name);
    }
    outputs.events.push_back(GameEvent{kill});
    outputs.scores_changed = true;
    say(kill.text);
  }

  handle_requests();
  sync_respawns();
}

void Game::handle_requests() {
  if (!world->scenario) return;
  // Takes the whole list before anything else, so once the match is decided pending requests are
  // dropped and do not pile up.
  std::vector<sim::Request> requests = std::move(world->scenario->requests);
  world->scenario->requests.clear();
  if (decided) return;
  for (const sim::Request& request : requests) {
    if (const auto* r = std::get_if<sim::Request::Respawn>(&request.value)) {
      // Respawns the connected player who holds the unit and is waiting; with no such player the
      // request lapses.
      for (std::size_t i = 0; i < players.size(); ++i)
        if (players[i].connected && players[i].unit == r->unit && players[i].respawn_at) {
          spawn(i);
          break;
        }
      continue;
    }
    const sim::BotSpawn& b = std::get<sim::Request::Spawn>(request.value).spawn;
    std::optional<std::uint64_t> design;
    // The boss's design is looked for in order: the ready-made one, the one in the settings if it
    // passes the check, then the stock design named in the request, as for an ordinary raider.
    if (b.boss && boss_design) {
      design = register_design(*boss_design);
    } else if (b.boss && settings.boss_design) {
      if (auto accepted = check_design(*settings.boss_design)) design = register_design(std::move(*accepted));
    }
    if (!design) {
      // Stock designs already registered are found by name here, which spares a roster lookup for
      // every raider.
      for (const auto& [kind, id] : objective.stock_designs)
        if (kind == b.design) design = id;
      if (!design) {
        const AcceptedDesign* stock = roster_design(b.design);
        if (!stock) continue;
        design = register_design(*stock);
        objective.stock_designs.emplace_back(b.design, *design);
      }
    }
    // A new unit at the end unless a knocked-out raider's can be taken over, which keeps the slots
    // from growing with every wave.
    std::uint64_t unit = slots.size();
    for (std::uint64_t r : objective.raiders)
      if (r < world->units.size() && world->units[r].is_knocked_out()) {
        unit = r;
        break;
      }
    // On failure nothing below has been touched, so slots and raiders still match the world.
    if (!apply(Op{Op::Spawn{unit, b.name, b.team, sim::Brain{sim::Brain::Hunter{b.skill}}, *design, b.pose}})) continue;
    if (b.boss) {
      objective.boss = unit;
      objective.boss_parts = 0;
    }
    const SlotInfo slot{std::nullopt, b.name, true, *design};
    // A reused unit is already in raiders; adding it again would list it twice.
    if (unit == slots.size()) {
      slots.push_back(slot);
      objective.raiders.push_back(unit);
    } else {
      slots[unit] = slot;
    }
    outputs.changed_units.push_back(unit);
  }
}

void Game::sync_respawns() {
  if (!world->scenario) return;
  const double now = world->time;
  for (GamePlayer& p : players) {
    if (!p.connected || !p.respawn_at || !p.unit) continue;
    // Stands for no known time: far ahead, and moving on with the clock.
    double target = now + 1e6;
    if (*p.unit < world->scenario->units.size()) {
      const sim::Tracked& t = world->scenario->units[*p.unit];
      if (!t.in_fight && !t.waiting && t.respawn_at) target = *t.respawn_at;
    }
    if (std::fabs(*p.respawn_at - target) > 0.5 && !(*p.respawn_at > 5e5 && target > 5e5)) {
      p.respawn_at = target;
      outputs.scores_changed = true;
    }
  }
}

}  // namespace net
