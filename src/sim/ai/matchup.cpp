/*
 * Tries eight ranges along the present line between two units and returns the one with the best
 * balance of worth dealt over worth taken per second.
 */
#include "sim/ai/matchup.hpp"

#include <cmath>

#include "sim/ai/facing.hpp"
#include "sim/ai/spread.hpp"
#include "sim/ai/weak_spot.hpp"
#include "sim/unit/unit.hpp"

namespace sim::matchup {

std::optional<std::pair<double, double>> fighting_distance(std::span<const Unit> units, std::size_t me,
                                                           std::size_t enemy, AiSkill skill) {
  if (me >= units.size() || enemy >= units.size()) return std::nullopt;
  const Unit& us = units[me];
  const Unit& them = units[enemy];
  const auto ours = aim::main_gun(us);
  if (!ours) return std::nullopt;
  const auto& [g, round] = *ours;

  const GunCycle cycle = us.cycle(g);
  const double n = cycle.rounds == 0 ? 1.0 : static_cast<double>(cycle.rounds);
  // A cycle of n rounds lasts n - 1 intervals plus the cycle time: three rounds, 2 s apart, with a
  // time of 6 s take 10 s, which is 0.3 rounds per second.
  const double our_rate = (n * 60.0 / ((n - 1.0) * cycle.interval + cycle.time)) / 60.0;
  const std::optional<facing::TheirGun> theirs = facing::their_gun(them, skill);

  const Gun& gun = us.vehicle.guns[g].gun;
  const double sigma = facing::gun_scatter(gun.caliber, gun.barrel_length, round.muzzle_velocity);
  // Independent errors add as squares; the aim error is 0.0015 rad on Hard and 0.006 rad
  // otherwise.
  const double spread = std::sqrt(sigma * sigma + (skill == AiSkill::Hard ? 2.25e-6 : 3.6e-5));

  const Vec2 off = us.com() - them.com();
  const double l = geom::length(off);
  const Vec2 d = l < 1e-12 ? Vec2{} : Vec2{off.x / l, off.y / l};

  std::optional<std::pair<double, double>> best;
  for (const double r : {30.0, 45.0, 65.0, 90.0, 130.0, 180.0, 250.0, 350.0}) {
    const double given = aim::worth_at(them, enemy, d, r, round, spread, skill == AiSkill::Hard) * our_rate;
    const double taken =
        theirs ? aim::worth_at(us, me, -d, r, theirs->round, theirs->spread, true) * theirs->rate : 0.0;
    const double score = given - taken;
    // The list ascends, so the margin leaves ties with the shorter range.
    if (!best || score > best->second + 1e-9) best = std::pair{r, score};
  }
  return best;
}

}  // namespace sim::matchup
