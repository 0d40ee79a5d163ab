#pragma once
// Two sample light tanks on the proving ground's field, 50 m apart on open
// ground south of its blocks, each a Gunner that shoots the other: "west"
// facing east, "east" facing west. Rounds are not counted, so the guns
// fire whenever their crews have reloaded them; the crews also fight fires
// and mend what breaks, so a result takes a minute or two.

#include <cstdint>
#include <numbers>

#include "tests/sim/world/world_fixtures.hpp"

namespace sim::test {

inline World duel(std::uint64_t seed) {
  World ground = World::proving_ground(light_tank(), seed);
  World w;
  w.half_size = ground.half_size;
  w.seed = seed;
  w.obstacles = std::move(ground.obstacles);
  w.add_unit(manned("west", 0, Brain{Brain::Gunner{}}, light_tank(), Pose{{-60.0, -40.0}, 0.0}));
  w.add_unit(manned("east", 1, Brain{Brain::Gunner{}}, light_tank(), Pose{{-10.0, -40.0}, std::numbers::pi}));
  for (Unit& u : w.units) u.stores.ammo_limited = false;
  return w;
}

// Steps the duel until a tank is knocked out or `limit` steps have passed;
// the number of steps taken.
inline int fight(World& w, int limit = 7200) {
  int n = 0;
  while (n < limit && !w.units[0].is_knocked_out() && !w.units[1].is_knocked_out()) {
    w.step();
    ++n;
  }
  return n;
}

}  // namespace sim::test
