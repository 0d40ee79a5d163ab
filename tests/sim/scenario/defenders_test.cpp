// Defenders' places: the rings round the zone, the free test, the start
// and the return.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "sim/career/starter.hpp"
#include "tests/sim/scenario/battle_fixture.hpp"

namespace sim {
namespace {

using std::numbers::pi;
namespace def = scenario::defenders;

Zone zone_of(double radius) {
  Zone z;
  z.radius = radius;
  return z;
}

TEST(Defenders, ReachOfAVehicle) {
  const Vehicle& v = test::stock_vehicle(StockDesign::LightTank);
  double r = 0;
  for (const Vec2& c : v.outline) r = std::max(r, geom::length(c));
  EXPECT_EQ(def::reach_of(v), r);
  EXPECT_EQ(def::reach_of(Vehicle{}), 0.0);
}

TEST(Defenders, StartPlacesShareTheCircle) {
  World w = World::make(200, 0).value();
  // Seed 0, one defender of reach 4 in a clear 40 m zone: ring 0.45 (18 m), angle 0, facing out.
  const std::optional<Pose> one = def::defender_start(w, zone_of(40), 0, 1, 4, {});
  ASSERT_TRUE(one);
  EXPECT_NEAR(one->pos.x, 18, 1e-12);
  EXPECT_NEAR(one->pos.y, 0, 1e-12);
  EXPECT_EQ(one->angle, 0.0);
  // The second of two stands opposite.
  const std::optional<Pose> two = def::defender_start(w, zone_of(40), 1, 2, 4, {});
  ASSERT_TRUE(two);
  EXPECT_NEAR(two->pos.x, -18, 1e-9);
  EXPECT_NEAR(std::abs(two->angle), pi, 1e-9);
  // The seed turns the whole layout by 24ths of a turn.
  w.seed = 6;
  const std::optional<Pose> turned = def::defender_start(w, zone_of(40), 0, 1, 4, {});
  EXPECT_NEAR(turned->pos.x, 0, 1e-9);
  EXPECT_NEAR(turned->pos.y, 18, 1e-9);
  // A vehicle as wide as the zone: the inner rings shrink to the centre,
  // so it stands there, facing its share of the circle.
  w.seed = 0;
  const std::optional<Pose> big = def::defender_start(w, zone_of(5), 0, 1, 5, {});
  ASSERT_TRUE(big);
  EXPECT_EQ(big->pos, (Vec2{0, 0}));
  // A unit in the way pushes the next to another place.
  w.add_unit(Unit("there", 0, Brain{Brain::Player{}}, test::stock_vehicle(StockDesign::LightTank), Pose{{18, 0}, 0}));
  const std::optional<Pose> moved = def::defender_start(w, zone_of(40), 0, 1, 4, {});
  ASSERT_TRUE(moved);
  EXPECT_GE(geom::length(moved->pos - scenario::body_point(w.units[0])), def::reach_of(w.units[0].vehicle) + 4 + 1.5);
}

TEST(Defenders, FreeNeedsRoomFromObstaclesAndVehicles) {
  World w = World::make(200, 0).value();
  // An obstacle 3.3 m away: clear of circles of 1.5 m and 3 m, not of 3.5 m.
  w.obstacles.push_back(Obstacle::block({4.3, 0}, 2, 2, 0, MaterialId{3}));
  EXPECT_TRUE(orders::spot_is_clear(w, {0, 0}, 3));
  EXPECT_FALSE(def::free(w, {0, 0}, 3, std::nullopt));
  w.obstacles.clear();
  // Two vehicles of reach r and R need their body points r + R + 1.5 apart.
  w.add_unit(Unit("a", 0, Brain{Brain::Player{}}, test::stock_vehicle(StockDesign::LightTank), Pose{{0, 0}, 0}));
  const double reach = def::reach_of(w.units[0].vehicle);
  const Vec2 body = scenario::body_point(w.units[0]);
  EXPECT_FALSE(def::free(w, body + Vec2{reach + 3 + 1.5 - 0.01, 0}, 3, std::nullopt));
  EXPECT_TRUE(def::free(w, body + Vec2{reach + 3 + 1.5 + 0.01, 0}, 3, std::nullopt));
  EXPECT_TRUE(def::free(w, body, 3, std::size_t{0})) << "the ignored unit";
  w.units[0].cleared = true;
  EXPECT_TRUE(def::free(w, body, 3, std::nullopt)) << "a cleared wreck";
}

TEST(Defenders, ReturnFarFromTheEnemyFacingIt) {
  World w = World::make(200, 0).value();
  const Vehicle& v = test::stock_vehicle(StockDesign::LightTank);
  w.add_unit(Unit("me", 0, Brain{Brain::Player{}}, v, Pose{{0, 0}, 0}));
  // No enemy: the first free candidate, the centre itself, heading 0 (the unit itself is ignored).
  const std::optional<Pose> home = def::defender_return(w, zone_of(40), 0, def::reach_of(v));
  ASSERT_TRUE(home);
  EXPECT_EQ(*home, (Pose{{0, 0}, 0.0}));
  // An enemy to the east: the place farthest from it, facing it.
  w.add_unit(Unit("enemy", 1, Brain{Brain::Player{}}, v, Pose{{150, 0}, pi}));
  const std::optional<Pose> back = def::defender_return(w, zone_of(40), 0, def::reach_of(v));
  ASSERT_TRUE(back);
  EXPECT_LT(back->pos.x, -30);
  const Vec2 enemy = scenario::body_point(w.units[1]);
  EXPECT_NEAR(back->angle, std::atan2(enemy.y - back->pos.y, enemy.x - back->pos.x), 1e-12);
  // A zone walled in everywhere: nothing.
  w.obstacles.push_back(Obstacle::block({0, 0}, 200, 200, 0, MaterialId{3}));
  EXPECT_FALSE(def::defender_return(w, zone_of(40), 0, def::reach_of(v)));
  EXPECT_FALSE(def::defender_start(w, zone_of(40), 0, 1, def::reach_of(v), {}));
}


// A defender at the start faces the nearest way the attackers come in by,
// not outwards from the zone's centre: an attack driven in from 50 degrees
// off the outward heading strikes its front plate, which facing outwards
// turned to the side.
TEST(Defenders, AStartingDefenderMeetsTheAttackFront) {
  // The Recruit: a 5.0 m x 2.6 m box, its 30 mm front across x = 2.5 m,
  // its 20 mm sides along y = +-1.3 m.
  const Vehicle v = starter::recruit().compile_vehicle();
  const double reach = def::reach_of(v);
  World w = World::make(200, 0).value();
  // Seed 0, one defender: the first ring's place due east of the centre.
  const Pose outwards = def::defender_start(w, zone_of(40), 0, 1, reach, {}).value();
  ASSERT_NEAR(outwards.angle, 0.0, 1e-12);
  const double off = 50.0 * pi / 180.0;
  const Vec2 way_in = outwards.pos + Vec2{std::cos(off), std::sin(off)} * 70.0;
  // A second way in, farther from the place: the nearer one is faced.
  const Vec2 farther = outwards.pos + Vec2{std::cos(-off), std::sin(-off)} * 120.0;
  const Vec2 ways[] = {farther, way_in};
  const Pose at = def::defender_start(w, zone_of(40), 0, 1, reach, ways).value();
  EXPECT_EQ(at.pos, outwards.pos);
  EXPECT_NEAR(at.angle, off, 1e-9) << "towards the nearer way in";

  // The attack, stepped: the defender stands; an attacker from the way in
  // closes and fires. Where its first hits strike the defender.
  const auto hits = [&](const Pose& defender) {
    World b = w;
    b.add_unit(Unit("defender", 0, Brain{Brain::Player{}}, v, defender));
    const double towards = std::atan2(defender.pos.y - way_in.y, defender.pos.x - way_in.x);
    b.add_unit(Unit("attacker", 1, Brain{Brain::Hunter{AiSkill::Easy}}, test::stock_vehicle(StockDesign::LightTank),
                    Pose{way_in, towards}));
    std::vector<Vec2> struck;
    double done = -1.0;  // the world keeps the shots of the last 8 s: each is read once, by its time
    for (int tick = 0; tick < 1800 && struck.size() < 5; ++tick) {
      b.step();
      const double before = done;
      for (const Shot& shot : b.shots) {
        if (shot.shooter != 1 || !(shot.time > before)) continue;
        done = std::max(done, shot.time);
        for (std::size_t k = 0; k < shot.result.events.size() && k < shot.event_units.size(); ++k)
          if (shot.event_units[k] == 0u && std::holds_alternative<EventKind::Impact>(shot.result.events[k].event.value)) {
            struck.push_back(b.units[0].pose.to_local(shot.result.events[k].pos));
            break;
          }
      }
    }
    return struck;
  };
  const auto on_front = [](Vec2 h) { return h.x > 2.45 && h.x < 2.55; };
  const std::vector<Vec2> faced = hits(at);
  ASSERT_EQ(faced.size(), 5u) << "the attacker hit fewer than five times";
  for (const Vec2& h : faced) EXPECT_TRUE(on_front(h)) << "struck at (" << h.x << ", " << h.y << ")";
  // Facing outwards, the same attack went in by the side and the tracks.
  const std::vector<Vec2> outward = hits(outwards);
  EXPECT_FALSE(std::all_of(outward.begin(), outward.end(), on_front));
}

}  // namespace
}  // namespace sim
