/*
 * Runs the extra rules of a career mission once per step. It first times how long each enemy bot
 * has been unable to move or out of ammunition and removes those over the limit, then looks at who
 * is still fighting and decides the match if one side is done or time is up. The timers live in
 * the career state between steps and name players by their index in the player list, not by id.
 */
#include "net/game/game.hpp"

#include <fmt/format.h>

#include "net/admission/admission.hpp"
#include "net/ops/ops.hpp"
#include "net/replay/recorder.hpp"
#include "sim/ai/primitives.hpp"
#include "sim/hit_report/report.hpp"
#include "sim/rules/scenario.hpp"
#include "sim/world/world.hpp"

namespace net {

namespace {

// Keeps the list of players stuck since a time: added when they start, gone
// when they stop; true when one has been stuck for `limit` seconds (it is
// then taken off the list).
bool track(std::vector<CareerState::Since>& list, std::size_t player, bool stuck, double now, double limit) {
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (list[i].player != player) continue;
    // A player stuck since 100 s with a limit of 90 is reported at 190 s. One that recovers
    // earlier is removed with false, and its next spell starts from zero.
    if (!stuck || now - list[i].since >= limit) {
      const bool abandoned = stuck;
      // The last entry fills the gap, so the list has no fixed order; returning at once keeps the
      // loop from running on over the changed list.
      list[i] = list.back();
      list.pop_back();
      return abandoned;
    }
    return false;
  }
  if (stuck) list.push_back(CareerState::Since{player, now});
  return false;
}

}  // namespace

bool Game::career_step() {
  const double now = world->time;
  std::vector<std::size_t> abandoned;
  for (std::size_t i = 0; i < players.size(); ++i) {
    const GamePlayer& p = players[i];
    const bool enemy = p.bot && p.team == 1 && p.connected && p.unit;
    // Anyone who is not an enemy with a vehicle keeps both flags false, and the calls below then
    // clear any timer still held for that index.
    bool stranded = false, dry = false;
    if (enemy && !p.respawn_at && *p.unit < world->units.size()) {
      const sim::Unit& u = world->units[*p.unit];
      stranded = !sim::ai::can_move(u);
      dry = sim::career::is_dry(u);
    }
    bool gone = track(career.stranded, i, stranded, now, 90.0);
    // The call stands before the || so that it runs even when gone is already true; the other way
    // round the ammunition timer would miss that step.
    gone = track(career.dry, i, dry, now, 10.0) || gone;
    if (gone && std::find(abandoned.begin(), abandoned.end(), i) == abandoned.end()) abandoned.push_back(i);
  }
  for (std::size_t i : abandoned) {
    say(fmt::format("{}: stranded or out of ammunition, abandoned by its crew", players[i].name));
    death(i, true);
  }

  // Reads the players after the removals above. A player waiting for a new vehicle does not count
  // as fighting.
  bool enemy_alive = false, human_fighting = false;
  for (const GamePlayer& p : players) {
    if (!p.connected || !p.unit || p.respawn_at) continue;
    if (p.bot && p.team == 1) enemy_alive = true;
    if (!p.bot) human_fighting = true;
  }
  // The flag is true for a failed mission. The order matters: destroying the last enemy on the
  // step when time runs out is still a success, and if both sides are gone the mission also
  // succeeds. The small tolerance accepts a time that rounding left just short of the limit.
  std::optional<std::pair<bool, std::string>> verdict;
  if (players.empty()) verdict = std::pair{false, std::string("the enemy force was destroyed")};
  else if (human_fighting && !enemy_alive) verdict = std::pair{false, std::string("the enemy force was destroyed")};
  else if (human_fighting && time_limit && now >= *time_limit - 1e-9) verdict = std::pair{true, std::string("time ran out")};
  else if (!human_fighting && enemy_alive) verdict = std::pair{true, std::string("every vehicle was lost")};
  else if (!human_fighting) verdict = std::pair{false, std::string("the enemy force was destroyed")};
  if (!verdict) return false;
  career.outcome = verdict;
  decide(verdict->second);
  return true;
}

}  // namespace net
