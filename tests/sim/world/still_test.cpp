// What a world step holds through its fog of war, brains, automatic turrets
// and threat flags: a held centre is the unit's fresh centre after each change that
// moves it once taken again, a build with assertions refuses one left stale,
// copies and the end of the hold let go; the obstacles' fingerprint and
// index are held for their own world only; and battles stepped with the hold
// end where the same phases run without it end.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "sim/core/checksum.hpp"
#include "sim/core/result.hpp"
#include "sim/obstacles/obstacle_index.hpp"
#include "sim/world/still.hpp"
#include "tests/sim/ai/ai_fixtures.hpp"
#include "tests/sim/world/world_fixtures.hpp"

namespace sim::still_test {
namespace {

// The centre worked out afresh: a copy holds nothing.
Vec2 fresh_centre(const Unit& u) {
  const Unit copy = u;
  EXPECT_FALSE(copy.centre_pin.at);
  return copy.com();
}

bool same_bits(Vec2 a, Vec2 b) {
  return std::bit_cast<std::uint64_t>(a.x) == std::bit_cast<std::uint64_t>(b.x) &&
         std::bit_cast<std::uint64_t>(a.y) == std::bit_cast<std::uint64_t>(b.y);
}

struct Change {
  std::string name;
  std::function<void(Unit&)> apply;
};

// Every input of the loaded mass and of its place in the world.
std::vector<Change> changes() {
  return {
      {"fuel burnt", [](Unit& u) { u.stores.fuel.at(0) *= 0.25; }},
      {"racked rounds taken", [](Unit& u) {
         for (auto& rack : u.stores.rounds)
           for (auto& n : rack) n = 0;
       }},
      {"a member carries rounds", [](Unit& u) {
         u.crew_members.at(0).carrying = Carried{0, 0, 0, 3, false};
         u.crew_members.at(0).pos = u.crew_members.at(0).pos + Vec2{0.6, -0.4};
       }},
      {"rounds staged at a gun", [](Unit& u) {
         u.gun_service.at(0).staged += 4;
         u.gun_service.at(0).staged_from = std::pair<std::uint64_t, std::uint64_t>{0, 0};
       }},
      {"a racked round in the breech", [](Unit& u) {
         u.gun_service.at(0).breech = Breech{Breech::Round{0, 0}};
       }},
      {"the hull driven on", [](Unit& u) { u.pose.pos = u.pose.pos + Vec2{2.5, -1.0}; }},
      {"the hull turned", [](Unit& u) { u.pose.angle += 0.4; }},
  };
}

TEST(CentrePin, RenewedAfterEachChangeTheHeldCentreIsTheFreshOne) {
  for (const Change& change : changes()) {
    SCOPED_TRACE(change.name);
    World w = test::four_unit_square();
    const centre_pin::Hold held(w.units);
    Unit& u = w.units[0];
    ASSERT_TRUE(u.centre_pin.at);
    const Vec2 before = u.com();
    EXPECT_TRUE(same_bits(before, fresh_centre(u)));
    change.apply(u);
    const Vec2 after = fresh_centre(u);
    ASSERT_FALSE(same_bits(before, after)) << "the change must move the centre";
#ifndef NDEBUG
    // Left stale, the held centre is refused.
    EXPECT_THROW((void)u.com(), Panic);
#endif
    centre_pin::renew(u);
    EXPECT_TRUE(same_bits(u.com(), after));
    // The other units keep theirs.
    for (std::size_t j = 1; j < w.units.size(); ++j) EXPECT_TRUE(same_bits(w.units[j].com(), fresh_centre(w.units[j])));
  }
}

TEST(CentrePin, CopiesAndTheHoldsEndLetGo) {
  World w = test::four_unit_square();
  Unit copy;
  {
    const centre_pin::Hold held(w.units);
    for (const Unit& u : w.units) EXPECT_TRUE(u.centre_pin.at);
    copy = w.units[0];
    EXPECT_FALSE(copy.centre_pin.at);
    Unit moved = std::move(w.units[1]);
    EXPECT_FALSE(moved.centre_pin.at);
    w.units[1] = moved;
  }
  for (const Unit& u : w.units) EXPECT_FALSE(u.centre_pin.at);
  // Changed after the hold, a unit gives its new centre.
  w.units[0].pose.pos = w.units[0].pose.pos + Vec2{5.0, 0.0};
  EXPECT_TRUE(same_bits(w.units[0].com(), w.units[0].pose.to_world(w.units[0].body().centre)));
  // Renewing a unit not held holds nothing.
  centre_pin::renew(w.units[0]);
  EXPECT_FALSE(w.units[0].centre_pin.at);
}

// The obstacles' fingerprint and the current index, held for one world at a
// time on a thread (a world stepped inside another's phases holds its own),
// give the sight tests the answers of the unheld world.
TEST(Still, HoldsTheObstacleKeyAndIndexOfItsWorldAlone) {
  World w = test::obstacle_square();
  w.rebuild_obstacle_index();
  World other = test::obstacle_square();
  other.obstacles.pop_back();
  other.rebuild_obstacle_index();
  const auto lines = [] {
    std::vector<std::pair<Vec2, Vec2>> out;
    for (int k = 0; k < 40; ++k) {
      const double a = 0.157 * k;
      out.push_back({{-120.0 + 3.0 * k, -90.0 + 4.5 * k}, {100.0 * std::cos(a), 80.0 * std::sin(a)}});
    }
    return out;
  }();
  std::vector<std::uint8_t> unheld;
  for (const auto& [a, b] : lines) unheld.push_back(w.sight_blocked(a, b));
  EXPECT_FALSE(world::Still::obstacle_key(w));
  {
    const world::Still still(w);
    EXPECT_EQ(world::Still::obstacle_key(w), broadphase::obstacle_key(w.obstacles, w.half_size));
    EXPECT_EQ(world::Still::index(w), &*w.obstacle_index);
    EXPECT_FALSE(world::Still::obstacle_key(other));
    {
      const world::Still inner(other);
      EXPECT_EQ(world::Still::obstacle_key(other), broadphase::obstacle_key(other.obstacles, other.half_size));
      EXPECT_EQ(world::Still::index(w), &*w.obstacle_index);
    }
    EXPECT_FALSE(world::Still::obstacle_key(other));
    for (std::size_t k = 0; k < lines.size(); ++k)
      EXPECT_EQ(w.sight_blocked(lines[k].first, lines[k].second), unheld[k] != 0) << k;
  }
  EXPECT_FALSE(world::Still::obstacle_key(w));
  // An index gone stale before the hold is not held: the sight test builds
  // its own as it does unheld.
  w.obstacles.push_back(test::wall({60, 0}, 3, 40));
  {
    const world::Still still(w);
    EXPECT_EQ(world::Still::index(w), nullptr);
    EXPECT_TRUE(w.sight_blocked({40, 0}, {80, 0}));
#ifndef NDEBUG
    // Obstacles changed under the hold are refused.
    w.obstacles.pop_back();
    EXPECT_THROW((void)world::Still::obstacle_key(w), Panic);
#endif
  }
}

// The step's phases one by one, without holding any centre.
void step_unheld(World& w) {
  w.rebuild_obstacle_index();
  w.run_scenario();
  w.look(false);
  w.run_brains();
  w.update_auto_turrets();
  w.update_threat_flags();
  w.advance_units();
  w.burn();
  w.clear_wrecks();
  w.resolve_collisions();
  w.fly_shells();
  w.fire_guns();
  w.advance_clock();
}

TEST(CentrePin, BattlesEndAsTheyDoWithoutTheHold) {
  struct Case {
    std::string name;
    std::function<World()> make;
    std::uint64_t ticks;
  };
  const std::vector<Case> cases = {
      {"hunters on the obstacle square", [] { return test::pinned_battle(); }, 420},
      {"hunters under the fog of war",
       [] {
         World w = test::pinned_battle();
         w.enable_fog(FogSettings{});
         return w;
       },
       240},
      {"players driving on the square", [] { return test::four_unit_square(); }, 300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World held = c.make();
    World unheld = c.make();
    for (std::uint64_t t = 0; t < c.ticks; ++t) {
      held.step();
      step_unheld(unheld);
    }
    EXPECT_EQ(checksum::hash_of(held), checksum::hash_of(unheld));
  }
}

}  // namespace
}  // namespace sim::still_test
