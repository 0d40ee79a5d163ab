// The boss's operations: where it enters, where its escorts stand, and its
// condition as the players see it.

#include <gtest/gtest.h>

#include <numbers>

#include "sim/world/nav_cache.hpp"
#include "sim/rules/boss.hpp"
#include "tests/sim/scenario/battle_fixture.hpp"

namespace sim {
namespace {

using std::numbers::pi;

TEST(BossOps, TheFirstEntryWithARouteWins) {
  World w = World::make(200, 1).value();
  // The goal sits in a closed box; options inside it have a route.
  for (const auto& [c, l, wd] : {std::tuple{Vec2{0, 30}, 64.0, 4.0}, std::tuple{Vec2{0, -30}, 64.0, 4.0},
                                 std::tuple{Vec2{30, 0}, 4.0, 64.0}, std::tuple{Vec2{-30, 0}, 4.0, 64.0}})
    w.obstacles.push_back(Obstacle::block(c, l, wd, 0, MaterialId{3}));
  const Pose out1{{150, 0}, 1.0}, out2{{-150, 0}, 2.0}, in{{10, 10}, 3.0};
  EXPECT_EQ(scenario::boss::choose_entry(w, std::vector<Pose>{out1, out2, in}, {0, 0}), in);
  EXPECT_EQ(scenario::boss::choose_entry(w, std::vector<Pose>{out1, out2}, {0, 0}), out1) << "none: the first";
  EXPECT_EQ(scenario::boss::choose_entry(w, std::vector<Pose>{in, out1}, {0, 0}), in);
  ASSERT_EQ(w.nav.graphs.size(), 1u) << "the 4 m graph stays in the world's cache";
}

TEST(BossOps, EscortsStandRoundTheBoss) {
  World w = World::make(200, 1).value();
  const Pose boss{{0, 0}, 0.0};
  EXPECT_TRUE(scenario::boss::escort_poses(w, boss, 0).empty());
  const std::vector<Pose> all = scenario::boss::escort_poses(w, boss, 12);
  ASSERT_EQ(all.size(), 9u);
  EXPECT_EQ(all[0].pos, (Vec2{-4, 12}));
  for (const Pose& p : all) EXPECT_EQ(p.angle, 0.0);
  // A quarter turn: spot 1 lies at (-12, -4).
  const std::vector<Pose> turned = scenario::boss::escort_poses(w, Pose{{0, 0}, pi / 2}, 1);
  ASSERT_EQ(turned.size(), 1u);
  EXPECT_NEAR(turned[0].pos.x, -12, 1e-12);
  EXPECT_NEAR(turned[0].pos.y, -4, 1e-12);
  EXPECT_EQ(turned[0].angle, pi / 2);
  // Spot 2 blocked: spots 1 and 3.
  w.obstacles.push_back(Obstacle::block({-4, -12}, 3, 3, 0, MaterialId{3}));
  const std::vector<Pose> two = scenario::boss::escort_poses(w, boss, 2);
  ASSERT_EQ(two.size(), 2u);
  EXPECT_EQ(two[1].pos, (Vec2{-20, 6}));
  w.obstacles.push_back(Obstacle::block({0, 0}, 100, 100, 0, MaterialId{3}));
  EXPECT_TRUE(scenario::boss::escort_poses(w, boss, 9).empty());
}

TEST(BossOps, StatusOfTheBoss) {
  Unit boss("Behemoth", 1, Brain{Brain::Hunter{AiSkill::Hard}}, test::stock_vehicle(StockDesign::Battleship), Pose{});
  const BossStatus fresh = scenario::boss::status_of(boss, 12.5);
  EXPECT_EQ(fresh.seen_at, 12.5);
  EXPECT_EQ(fresh.mounts.size(), 10u);
  EXPECT_EQ(fresh.engines, (std::vector<Flag>{true, true}));
  EXPECT_EQ(fresh.tracks.size(), 4u);
  EXPECT_EQ(fresh.crew, (std::pair<std::uint32_t, std::uint32_t>{26, 26}));
  EXPECT_TRUE(fresh.moving);
  EXPECT_FALSE(fresh.out);

  // A mount whose guns are all broken is listed as not working; a weak
  // engine that is not broken still counts.
  for (std::size_t g : boss.vehicle.mounts[0].guns) boss.guns[g].broken = true;
  boss.engines[0].health = 0.1;
  const BossStatus hurt = scenario::boss::status_of(boss, 13);
  EXPECT_EQ(hurt.mounts[0], (std::pair<std::string, bool>{boss.vehicle.mounts[0].name, false}));
  EXPECT_TRUE(hurt.engines[0]);

  // Every engine broken: out unless a repair the scrap allows takes 60 s or less.
  for (Component& e : boss.engines) e = Component{0.5, true};
  const double mend = 50.0 / boss.crew;  // 100 × 0.5 / crew
  EXPECT_EQ(scenario::boss::status_of(boss, 14).out, !(mend <= 60.0));
  boss.crew = 1;  // 50 s
  EXPECT_FALSE(scenario::boss::status_of(boss, 14).out);
  for (Component& e : boss.engines) e = Component{0.4, true};  // 60 s
  EXPECT_FALSE(scenario::boss::status_of(boss, 14).out);
  for (Component& e : boss.engines) e = Component{0.39, true};  // 61 s
  EXPECT_TRUE(scenario::boss::status_of(boss, 14).out);
  // An intact engine with limited fuel and dry tanks is out; with unlimited fuel it is not.
  boss.engines[0] = Component{};
  for (double& f : boss.stores.fuel) f = 0;
  EXPECT_TRUE(scenario::boss::status_of(boss, 15).out);
  boss.stores.fuel_limited = false;
  EXPECT_FALSE(scenario::boss::status_of(boss, 15).out);
}

}  // namespace
}  // namespace sim
