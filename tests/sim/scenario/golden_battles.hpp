#pragma once
// The pinned whole battles: a wave defence on Crossroads stepped for two
// minutes, and three battles run to their outcome (a wave defence whose one
// wave is a boss wave, an attack and defence, a free-for-all). Their end
// checksums are pinned in the determinism program, whose table is the one
// place to pin them anew.

#include <cstdint>
#include <numbers>
#include <optional>
#include <string>

#include "tests/sim/scenario/battle_fixture.hpp"

namespace sim::test {

// A small square for short battles: 200 m across, three walls, the zone of
// 15 m at the centre, two spawns a side and four for a free-for-all.
inline Map arena() {
  constexpr double pi = std::numbers::pi;
  Map m;
  m.name = "Arena";
  m.description = "A small square for short battles.";
  m.half_size = 100;
  m.obstacles.push_back(Obstacle::block({-30, 20}, 3, 14, 0.3, MaterialId{3}));
  m.obstacles.push_back(Obstacle::block({30, -20}, 3, 14, 0.3, MaterialId{3}));
  m.obstacles.push_back(Obstacle::block({0, 45}, 16, 3, 0, MaterialId{3}));
  m.team_spawns[0] = {{{-75, 10}, 0.0}, {{-75, -10}, 0.0}};
  m.team_spawns[1] = {{{75, 10}, pi}, {{75, -10}, pi}};
  m.ffa_spawns = {{{0, 75}, -pi / 2}, {{0, -75}, pi / 2}, {{-75, 10}, 0.0}, {{75, -10}, pi}};
  m.objectives.push_back({{0, 0}, 15});
  return m;
}

// Two Normal computer-driven defenders (a medium and a light tank) against
// three waves on Normal on Crossroads, seed 5.
inline Battle crossroads_wave_defence() {
  const StockDesign defenders[] = {StockDesign::MediumTank, StockDesign::LightTank};
  return wave_defence(maps::crossroads(), {3, Difficulty::Normal, 0}, defenders, AiSkill::Normal, 5);
}
inline constexpr std::uint64_t crossroads_ticks = 7200;

// One wave on Hard, the last and so a boss wave, against a scout car.
inline Battle golden_wave_defence() {
  const StockDesign defenders[] = {StockDesign::ScoutCar};
  return wave_defence(arena(), {1, Difficulty::Hard, 0}, defenders, AiSkill::Normal, 9);
}

// Two attackers of team 1 against one defender on Steppe, 30 s to take the zone.
inline Battle golden_attack_defence() {
  const Map m = maps::steppe();
  Battle b;
  b.world = World::from_map(m, 11);
  Scenario s;
  s.zone.pos = m.objectives[0].centre;
  s.zone.radius = m.objectives[0].radius;
  s.rules.value = Rules::AttackDefence{AttackDefence{{1, 30, 30, 10}, false}};
  b.world.scenario = std::move(s);
  const Brain normal{Brain::Hunter{AiSkill::Normal}};
  const StockDesign attackers[] = {StockDesign::LightTank, StockDesign::Jackal};
  for (std::size_t k = 0; k < 2; ++k) {
    const maps::Spawn& at = m.team_spawns[1][k];
    b.add("Attacker " + std::to_string(k + 1), 1, normal, attackers[k], Pose{at.pos, at.facing});
  }
  const StockDesign defenders[] = {StockDesign::GunCarrier};
  b.add_defenders(m, defenders, AiSkill::Normal);
  return b;
}

// Three vehicles each on a team of its own on the arena; the last one in
// play wins, or the time limit ends it.
inline Battle golden_free_for_all() {
  const Map m = arena();
  Battle b;
  b.world = World::from_map(m, 3);
  const StockDesign designs[] = {StockDesign::LightTank, StockDesign::ScoutCar, StockDesign::Jackal};
  for (std::size_t i = 0; i < 3; ++i)
    b.add("Player " + std::to_string(i + 1), static_cast<std::uint8_t>(i), Brain{Brain::Hunter{AiSkill::Normal}},
          designs[i], Pose{m.ffa_spawns[i].pos, m.ffa_spawns[i].facing});
  return b;
}
inline constexpr double free_for_all_limit = 40.0;  // s

// Runs a golden battle to its outcome: the rules' decision, or for a
// battle without rules the last team with a vehicle in play, or its time
// limit. Gives the outcome's text; none when `most_ticks` passed first.
inline std::optional<std::string> run_golden(Battle& b, std::uint64_t most_ticks = 30000) {
  while (b.world.tick < most_ticks) {
    if (b.world.scenario) {
      if (b.world.scenario->outcome) return b.world.scenario->outcome->summary;
    } else {
      std::optional<std::uint8_t> team;
      bool several = false;
      for (const Unit& u : b.world.units) {
        if (!vision::in_fight(u)) continue;
        several = several || (team && *team != u.team);
        team = u.team;
      }
      if (!several) return team ? "team " + std::to_string(*team) + " won" : "nobody is left";
      if (b.world.time >= free_for_all_limit - 1e-9) return "time limit reached";
    }
    b.step();
  }
  return std::nullopt;
}

}  // namespace sim::test
