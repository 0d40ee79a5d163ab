// Contacts between units and with obstacles, and the map boundary.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>
#include <numbers>

#include <fmt/format.h>

#include "sim/core/rng.hpp"
#include "sim/core/angles.hpp"
#include "tests/sim/world/world_fixtures.hpp"

namespace sim {
namespace {

using test::light_tank;

// Two light tanks side by side along x, `gap` metres between their hulls.
World pair(double gap) {
  World w = test::square();
  const Vehicle& v = light_tank();
  const double length = v.outline[1].x - v.outline[0].x;
  w.add_unit(Unit("a", 0, Brain{}, v, Pose{{0, 0}, 0}));
  w.add_unit(Unit("b", 1, Brain{}, v, Pose{{length + gap, 0}, 0}));
  return w;
}

TEST(Collisions, SlowApproachGetsNoBounceAFastOneSeparates) {
  const struct {
    double speed;
    double separation;
  } cases[] = {{0.5, 0.0}, {1.0, 0.0}, {2.0, 0.2}};
  for (const auto& c : cases) {
    World w = pair(-0.005);
    w.units[0].velocity = {c.speed / 2.0, 0.0};
    w.units[1].velocity = {-c.speed / 2.0, 0.0};
    w.resolve_collisions();
    const double parting = w.units[1].velocity.x - w.units[0].velocity.x;
    EXPECT_NEAR(parting, c.separation, 1e-3) << c.speed;
    EXPECT_TRUE(w.units[0].shoved && w.units[1].shoved);
  }
}

TEST(Collisions, AWreckTakesTwentyTimesTheVelocityChange) {
  World w = pair(-0.005);
  w.units[1].stores.burnt_out = true;
  w.units[0].velocity = {1.0, 0.0};
  w.resolve_collisions();
  const double live = 1.0 - w.units[0].velocity.x;
  const double wreck = w.units[1].velocity.x;
  ASSERT_GT(live, 0.0);
  EXPECT_NEAR(wreck / live, 20.0, 1e-6);
  // Pushing a wreck does not count as a shove.
  EXPECT_FALSE(w.units[0].shoved);
  EXPECT_FALSE(w.units[1].shoved);
}

TEST(Collisions, TwoWrecksNeverCollide) {
  World w = pair(-0.3);
  w.units[0].stores.burnt_out = true;
  w.units[1].stores.burnt_out = true;
  w.units[0].velocity = {1.0, 0.0};
  const Pose a = w.units[0].pose, b = w.units[1].pose;
  w.resolve_collisions();
  EXPECT_EQ(w.units[0].velocity, (Vec2{1.0, 0.0}));
  EXPECT_EQ(w.units[0].pose, a);
  EXPECT_EQ(w.units[1].pose, b);
}

TEST(Collisions, DeepOverlapsAreMovedApartShallowOnesLeft) {
  World shallow = pair(-0.008);
  const Pose a = shallow.units[0].pose;
  shallow.resolve_collisions();
  EXPECT_EQ(shallow.units[0].pose, a);

  World deep = pair(-0.3);
  deep.resolve_collisions();
  const Vehicle& v = light_tank();
  const double length = v.outline[1].x - v.outline[0].x;
  const double gap = deep.units[1].pose.pos.x - deep.units[0].pose.pos.x - length;
  EXPECT_GT(gap, -0.3);
  EXPECT_LE(gap, -0.0099);
}

TEST(Collisions, ClearedUnitsTakeNoPart) {
  World w = pair(-0.3);
  w.units[1].cleared = true;
  w.units[0].velocity = {1.0, 0.0};
  w.resolve_collisions();
  EXPECT_EQ(w.units[0].velocity, (Vec2{1.0, 0.0}));
}

TEST(Collisions, ObstaclesPushUnitsOut) {
  World w = test::square();
  w.add_unit(Unit("a", 0, Brain{}, light_tank(), Pose{{0, 0}, 0}));
  const double front = light_tank().outline[1].x;
  w.obstacles.push_back(Obstacle::block({front + 1.0 - 0.2, 0.0}, 2.0, 6.0, 0.0, MaterialId{3}));
  w.units[0].velocity = {2.0, 0.0};
  w.rebuild_obstacle_index();
  w.resolve_collisions();
  EXPECT_LT(w.units[0].velocity.x, 0.01);
  EXPECT_LT(w.units[0].pose.pos.x, 0.0);
}

TEST(Collisions, TheMapEdgeKeepsTheVelocityAlongIt) {
  World w = test::square();
  w.half_size = 10.0;
  w.add_unit(Unit("a", 0, Brain{}, light_tank(), Pose{{30, 2}, 0}));
  w.units[0].velocity = {3.0, 1.5};
  w.resolve_collisions();
  const Vec2 c = w.units[0].com();
  EXPECT_NEAR(c.x, 10.0, 1e-9);
  EXPECT_EQ(w.units[0].velocity, (Vec2{0.0, 1.5}));
  // Moving back inside, the velocity stays whole.
  w.units[0].pose.pos.x -= 5.0;
  w.units[0].velocity = {-3.0, 1.5};
  w.resolve_collisions();
  EXPECT_EQ(w.units[0].velocity, (Vec2{-3.0, 1.5}));
}

// Every bit of the units' places and motions after a few rounds of
// contacts and corrections.
std::uint64_t hash_units(const World& w, std::size_t count = SIZE_MAX) {
  std::uint64_t h = 0xcbf29ce484222325ULL;
  const auto mix = [&](double v) { h = (h ^ std::bit_cast<std::uint64_t>(v)) * 0x100000001b3ULL; };
  for (std::size_t i = 0; i < w.units.size() && i < count; ++i) {
    const Unit& u = w.units[i];
    mix(u.pose.pos.x);
    mix(u.pose.pos.y);
    mix(u.pose.angle);
    mix(u.velocity.x);
    mix(u.velocity.y);
    mix(u.angular_velocity);
    h = (h ^ static_cast<std::uint64_t>(u.shoved)) * 0x100000001b3ULL;
  }
  return h;
}

// Crowds pressed together and against obstacles, convex and not, a wreck
// among them: the pairs and obstacles that stand still through the passes
// of the corrections, and those pushed again and again, end where the
// corrections worked out pass by pass, without passing over any pair, put
// them (the values are those of the plain passes).
TEST(Collisions, PileUpsEndWhereThePlainPassesPutThem) {
  const Vehicle& v = light_tank();
  const double length = v.outline[1].x - v.outline[0].x;
  const double width = v.outline[2].y - v.outline[1].y;
  const auto ring = [&] {
    World w = test::square();
    for (int k = 0; k < 6; ++k) {
      const double a = k * (std::numbers::pi / 3.0);
      w.add_unit(Unit(fmt::format("r{}", k), static_cast<std::uint8_t>(k % 2), Brain{}, v,
                      Pose{Vec2::from_angle(a) * (0.45 * length), a + 0.3}));
      w.units.back().velocity = Vec2::from_angle(a + 3.14159) * 0.8;
    }
    return w;
  };
  const auto row_at_wall = [&] {
    World w = test::square();
    for (int k = 0; k < 4; ++k) {
      w.add_unit(Unit(fmt::format("w{}", k), 0, Brain{}, v, Pose{{k * (length - 0.25), 0.1 * k}, 0.02 * k}));
      w.units.back().velocity = {1.5, 0.0};
    }
    w.obstacles.push_back(Obstacle::block({4.0 * length - 0.6, 0.0}, 2.0, 12.0, 0.1, MaterialId{3}));
    w.rebuild_obstacle_index();
    return w;
  };
  const auto corner = [&] {
    World w = test::square();
    w.obstacles.push_back(Obstacle::polygon(
        std::vector<Vec2>{{-10, -10}, {10, -10}, {10, -8}, {-8, -8}, {-8, 10}, {-10, 10}}, MaterialId{4}));
    w.add_unit(Unit("c", 0, Brain{}, v, Pose{{-8.0 + 0.5 * length - 0.3, -8.0 + 0.5 * width - 0.2}, 0.4}));
    w.add_unit(Unit("d", 1, Brain{}, v, Pose{{-8.0 + 1.2 * length, -8.0 + 0.5 * width}, -0.2}));
    w.add_unit(Unit("e", 1, Brain{}, v, Pose{{30.0, 30.0}, 0.0}));  // far from everything
    w.units[0].velocity = {-0.5, -0.5};
    w.units[1].velocity = {-1.0, 0.0};
    w.rebuild_obstacle_index();
    return w;
  };
  const auto wreck_among = [&] {
    World w = ring();
    w.units[2].stores.burnt_out = true;
    w.units[4].cleared = true;
    return w;
  };
  // A wreck sunk deep into a live tank is pushed out by about the depth,
  // into a third unit that stood clear of both beyond the corrections'
  // usual reach.
  const auto shoved_into_a_third = [&] {
    World w = test::square();
    double reach = 0.0;
    for (const Vec2& c : v.outline) reach = std::max(reach, std::hypot(c.x, c.y));
    w.add_unit(Unit("live", 0, Brain{}, v, Pose{{0.0, 0.0}, 0.0}));
    w.add_unit(Unit("wreck", 1, Brain{}, v, Pose{{length - 3.0, 0.05}, 0.0}));
    w.add_unit(Unit("third", 1, Brain{}, v, Pose{{length - 3.0 + 2.0 * reach + 1.1, 0.1}, 3.1}));
    w.units[1].stores.burnt_out = true;
    return w;
  };
  const struct {
    const char* name;
    World world;
    std::uint64_t hash;
  } cases[] = {{"shoved into a third", shoved_into_a_third(), 0x39c65c059fda4fd7ULL},{"ring", ring(), 0x227a6b1e0383b4b5ULL},
               {"row at a wall", row_at_wall(), 0x2959c22dac6959b3ULL},
               {"corner", corner(), 0x9b71e49fe4e14452ULL},
               {"wreck among", wreck_among(), 0xe2ef869374e44753ULL}};
  for (const auto& c : cases) {
    World w = c.world;
    const World before = w;
    for (int round = 0; round < 6; ++round) w.resolve_collisions();
    EXPECT_NE(hash_units(w), hash_units(before)) << c.name;
    EXPECT_EQ(hash_units(w), c.hash) << c.name << std::hex << " 0x" << hash_units(w);
  }
}

// The pairs that can touch are met along x; a unit whose place is not a
// number has no place along x, and with one in the world every pair is
// scanned. Such a unit meets nothing (no distance to it is a number), so the
// other units must end as they do without it, whichever way the pairs were
// found: crowds added in no order of x, with units level in x, wrecks, a
// cleared unit, and one spread wider than the corrections' room.
TEST(Collisions, PairsMetAlongXAreThePairsOfTheFullScan) {
  const Vehicle& v = light_tank();
  const double length = v.outline[1].x - v.outline[0].x;
  const auto crowd = [&](std::uint64_t seed, double side, bool with_wrecks) {
    World w = test::square();
    sim::SplitMix64 draw{seed};
    for (int k = 0; k < 14; ++k) {
      // Every fourth unit level in x with the one before it.
      const double x = (k % 4 == 3) ? w.units.back().pose.pos.x : (draw.unit() - 0.5) * side;
      const double y = (draw.unit() - 0.5) * side;
      w.add_unit(Unit(fmt::format("u{}", k), static_cast<std::uint8_t>(k % 2), Brain{}, v,
                      Pose{{x, y}, draw.unit() * sim::two_pi}));
      w.units.back().velocity = Vec2{draw.unit() - 0.5, draw.unit() - 0.5} * 3.0;
      if (with_wrecks && k % 5 == 1) w.units.back().stores.burnt_out = true;
      if (with_wrecks && k == 7) w.units.back().cleared = true;
    }
    return w;
  };
  const struct {
    const char* name;
    World world;
  } cases[] = {{"packed", crowd(11, 2.0 * length, false)},
               {"packed with wrecks", crowd(12, 2.0 * length, true)},
               {"loose", crowd(13, 5.0 * length, true)},
               {"spread past the room", crowd(14, 12.0 * length, false)}};
  for (const auto& c : cases) {
    World along = c.world;
    World scanned = c.world;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    scanned.add_unit(Unit("nowhere", 0, Brain{}, v, Pose{{nan, 0.0}, 0.0}));
    const std::size_t n = along.units.size();
    for (int round = 0; round < 4; ++round) {
      along.resolve_collisions();
      scanned.resolve_collisions();
    }
    EXPECT_NE(hash_units(along), hash_units(c.world)) << c.name;
    EXPECT_EQ(hash_units(scanned, n), hash_units(along)) << c.name;
  }
}

}  // namespace
}  // namespace sim
