#pragma once
// Battles the computer commanders' tests build on: an open field, Hunters of
// the sample designs with their crews at their posts, walls, and the
// pinned battle of two teams of four on a square with obstacles.

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <numbers>

#include "sim/core/result.hpp"
#include "sim/world/world.hpp"
#include "tests/sim/world/world_fixtures.hpp"

namespace sim::test {

inline Brain hunter_brain(AiSkill s) { return Brain{Brain::Hunter{s}}; }

inline Unit hunter(std::string name, std::uint8_t team, AiSkill skill, const Vehicle& v, Pose pose) {
  return manned(std::move(name), team, hunter_brain(skill), v, pose);
}

// The first gun of that calibre (m) on the vehicle; a fixture without one is
// broken.
inline std::size_t gun_of(const Vehicle& v, double calibre) {
  for (std::size_t g = 0; g < v.guns.size(); ++g)
    if (std::fabs(v.guns[g].gun.caliber - calibre) < 1e-6) return g;
  panic("the fixture has no gun of " + std::to_string(calibre) + " m");
}

// A stock round by name; a fixture naming none is broken.
inline Shell stock_round(std::string_view name) {
  for (Shell& s : Shell::presets())
    if (s.name == name) return s;
  panic("no stock round " + std::string(name));
}

inline Obstacle wall(Vec2 at, double length, double width, double angle = 0.0) {
  return Obstacle::block(at, length, width, angle, MaterialId{3});
}

// A 300 m square with a long wall in the middle, four shorter ones and a
// row of blocks between the two sides.
inline World obstacle_square() {
  World w = square();
  w.obstacles.push_back(wall({0, 0}, 4, 30));
  w.obstacles.push_back(wall({-35, 40}, 12, 3, 0.4));
  w.obstacles.push_back(wall({35, -40}, 12, 3, 0.4));
  w.obstacles.push_back(wall({-20, -55}, 3, 18));
  w.obstacles.push_back(wall({20, 55}, 3, 18));
  for (const double y : {-75.0, -45.0, 45.0, 75.0}) w.obstacles.push_back(wall({0, y}, 3, 3));
  return w;
}

// Two teams of four Hunters of the sample designs facing each other across
// the obstacle square, Normal in the west and Hard in the east, with every
// behaviour of the newer commanders on: the first two of each team aim with
// spread profiles and learn from their hits, the other two aim at weak spots.
inline World pinned_battle() {
  World w = obstacle_square();
  const Vehicle* designs[4] = {&light_tank(), &armoured_car(), &casemate(), &light_tank()};
  for (int side = 0; side < 2; ++side) {
    for (int k = 0; k < 4; ++k) {
      const double x = side == 0 ? -90.0 : 90.0;
      const double y = -45.0 + 30.0 * k;
      const double heading = side == 0 ? 0.0 : std::numbers::pi;
      const AiSkill skill = side == 0 ? AiSkill::Normal : AiSkill::Hard;
      Unit u = hunter((side == 0 ? "west " : "east ") + std::to_string(k + 1), static_cast<std::uint8_t>(side), skill,
                      *designs[(k + side) % 4], Pose{{x, y}, heading});
      u.ai.mind = Mind{1, k < 2 ? 0u : 2u};
      w.add_unit(std::move(u));
    }
  }
  return w;
}

// Whether at most one team still has a unit that is not knocked out.
inline bool decided(const World& w) {
  std::optional<std::uint8_t> seen;
  for (const Unit& u : w.units) {
    if (u.is_knocked_out()) continue;
    if (seen && *seen != u.team) return false;
    seen = u.team;
  }
  return true;
}

// Steps the battle to a result or until that many ticks have passed.
inline void fight(World& w, std::uint64_t ticks) {
  while (w.tick < ticks && !decided(w)) w.step();
}

// How long the pinned battle runs at most. A battle's limit is 7200 ticks
// (two minutes), far too long to fight on every test run in the sanitizer
// build, where Hard commanders think the most. 1200 ticks (twenty seconds)
// take the Hunters through preparation, route planning round the walls,
// closing in, target choice, the aim choices, facing, the first rounds
// fired and the first unit knocked out, which is what the checksums hold.
inline constexpr std::uint64_t pinned_ticks = 1200;

}  // namespace sim::test
