// The pinned battle of four Normal Hunters against four Hard ones: whole
// battles give the same end checksum however many worlds are stepped on
// threads at once, while the roses the commanders share are built by
// whichever world asks first and waited for by the others. Hunters in the
// fog of a stored map go looking for their enemy.

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "sim/ai/nav_graph.hpp"
#include "sim/ai/primitives.hpp"
#include "sim/core/checksum.hpp"
#include "sim/maps/builtin.hpp"
#include "tests/sim/ai/ai_fixtures.hpp"

namespace sim {
namespace {

TEST(Battle, WorldsSteppedOnSeveralThreadsAtOnceEndAlike) {
  const World start = test::pinned_battle();
  World alone = start;
  test::fight(alone, test::pinned_ticks);
  const std::uint64_t expected = checksum::hash_of(alone);

  // Four copies of the start, each stepped on a thread of its own while the
  // others run; the vehicles' shared layouts are built by whichever asks first.
  constexpr int copies = 4;
  std::vector<std::uint64_t> sums(copies, 0);
  std::vector<std::thread> threads;
  for (int k = 0; k < copies; ++k)
    threads.emplace_back([&, k] {
      World w = start;
      test::fight(w, test::pinned_ticks);
      sums[k] = checksum::hash_of(w);
    });
  for (std::thread& t : threads) t.join();
  for (int k = 0; k < copies; ++k) EXPECT_EQ(sums[k], expected) << "thread " << k;
}

TEST(Battle, TheHuntersCloseInAndEngage) {
  World w = test::pinned_battle();
  test::fight(w, 600);
  int engaged = 0;
  double nearest = 1e9;
  for (const Unit& u : w.units) {
    if (u.ai.target) ++engaged;
    for (const Unit& o : w.units)
      if (o.team != u.team) nearest = std::min(nearest, geom::length(o.com() - u.com()));
  }
  EXPECT_EQ(engaged, 8) << "every Hunter has chosen a target";
  EXPECT_LT(nearest, 180.0) << "they started 180 m apart";
}

// Crossroads in the fog: a unit standing at the west spawn, out of sight of
// two Normal Hunters at the east spawns that face the map.
World hunters_in_the_fog() {
  const Map map = maps::crossroads();
  World w = World::from_map(map, 7);
  w.enable_fog(FogSettings{});
  const auto pose = [](const maps::Spawn& s) { return Pose{s.pos, s.facing}; };
  w.add_unit(test::manned("still", 0, Brain{Brain::Dummy{}}, test::light_tank(), pose(map.team_spawns[0][0])));
  for (std::size_t k = 0; k < 2; ++k)
    w.add_unit(test::hunter("hunter", 1, AiSkill::Normal, test::light_tank(), pose(map.team_spawns[1][k])));
  return w;
}

// With no enemy in sight and none seen, the Hunters go looking for one; the
// first spots of their patrol round the middle lie inside the fort, which no
// route enters.
TEST(Battle, HuntersWithNothingInSightInTheFogLeaveTheirSpawn) {
  World w = hunters_in_the_fog();
  std::vector<Vec2> start;
  for (const Unit& u : w.units) start.push_back(u.com());
  for (int tick = 0; tick < 60 * 60; ++tick) w.step();
  for (std::size_t i = 1; i < w.units.size(); ++i)
    EXPECT_GT(geom::length(w.units[i].com() - start[i]), 50.0) << "hunter " << i;
}

// The same Hunters, told by their team that the enemy was last seen in the
// middle of the fort, where no route for a tank goes: they look for it as
// far as they can get and patrol on, rather than stand at their spawn until
// the sighting is forgotten (30 s) or a newer one comes.
TEST(Battle, HuntersPassASightingNoRouteReaches) {
  World w = hunters_in_the_fog();
  w.step();
  const auto team_1 = [&]() -> TeamVision& {
    for (TeamVision& t : w.vision->teams)
      if (t.team == 1) return t;
    ADD_FAILURE() << "team 1 keeps no vision";
    return w.vision->teams.front();
  };
  ASSERT_TRUE(w.vision);
  ASSERT_TRUE(team_1().seen.empty());
  const double seen_at = w.time;
  team_1().last_seen = {Sighting{0, Pose{{0.0, 0.0}, 0.0}, seen_at}};
  const NavGraph& graph = w.nav.graph(w, ai::clearance(test::light_tank()));
  std::vector<Vec2> start;
  for (const Unit& u : w.units) {
    start.push_back(u.com());
    ASSERT_FALSE(graph.route(u.com(), Vec2{0.0, 0.0})) << "the fort's middle is out of every route";
  }
  for (int tick = 0; tick < 20 * 60; ++tick) w.step();
  for (std::size_t i = 1; i < w.units.size(); ++i) {
    EXPECT_GT(geom::length(w.units[i].com() - start[i]), 30.0) << "hunter " << i;
    EXPECT_GE(w.units[i].ai.searched, seen_at) << "hunter " << i;
  }
}

}  // namespace
}  // namespace sim
