// The gunnery queries: the enemies in sight, the target pick, ready guns,
// leading a moving target, the preferred round and the line of fire.

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <numbers>

#include "sim/compiler/compiler.hpp"
#include "sim/unit/aim.hpp"
#include "sim/ai/cover.hpp"
#include "sim/ai/gunnery.hpp"
#include "sim/ai/nav_graph.hpp"
#include "sim/ai/primitives.hpp"
#include "sim/core/angles.hpp"
#include "tests/sim/ai/ai_fixtures.hpp"

namespace sim {
namespace {

using test::light_tank;

using test::gun_of;

World with_units(std::initializer_list<std::pair<std::uint8_t, Vec2>> units) {
  World w = test::square();
  for (const auto& [team, at] : units) w.add_unit(Unit("u", team, Brain{}, light_tank(), Pose{at, 0.0}));
  return w;
}

TEST(Gunnery, VisibleEnemiesAreOtherTeamsThatCanFightNearestFirst) {
  World w = with_units({{0, {0, 0}}, {1, {0, 40}}, {1, {0, -40}}, {0, {10, 0}}, {1, {30, 0}}, {2, {0, 60}}});
  w.add_unit(Unit("empty", 1, Brain{}, compiler::empty_vehicle(), Pose{{5, 5}, 0.0}));  // neither gun nor engine
  // Units 1 and 2 are equally far from unit 0's centre: by index.
  const Vec2 from = w.units[0].com();
  std::vector<std::size_t> order;
  for (const ai::Candidate& c : ai::visible_enemies(w, 0, from)) order.push_back(c.unit);
  EXPECT_EQ(order, (std::vector<std::size_t>{4, 1, 2, 5}));
  w.units[4].stores.burnt_out = true;
  order.clear();
  for (const ai::Candidate& c : ai::visible_enemies(w, 0, from)) order.push_back(c.unit);
  EXPECT_EQ(order, (std::vector<std::size_t>{1, 2, 5}));
  // Without fog every index counts as seen, even one that names no unit:
  // callers check a stored index themselves.
  EXPECT_TRUE(w.sees(0, 999));
  // With fog of war, only what the team's list holds, its own units and
  // wrecks; an index in the list that names no unit is not seen.
  w.vision = Vision{};
  w.vision->teams.push_back(TeamVision{0, {2, 999}, {}});
  order.clear();
  for (const ai::Candidate& c : ai::visible_enemies(w, 0, from)) order.push_back(c.unit);
  EXPECT_EQ(order, (std::vector<std::size_t>{2}));
  EXPECT_TRUE(w.sees(0, 0));
  EXPECT_TRUE(w.sees(0, 4)) << "a wreck";
  EXPECT_FALSE(w.sees(0, 1));
  EXPECT_FALSE(w.sees(0, 999));
}

TEST(Gunnery, PickTargetWeighsHiddenAndKeptTargets) {
  World w = with_units({{0, {0, 0}}, {1, {100, 0}}, {1, {0, 100}}, {1, {-110, 0}}});
  w.obstacles.push_back(test::wall({50, 0}, 2, 10));
  w.step();
  const Vec2 from = w.units[0].com();
  const std::vector<ai::Candidate> list{{100.0, 1}, {100.0, 2}, {110.0, 3}};
  // Unit 1 behind the wall scores 160; unit 3, the current target in the open, 88.
  const auto kept = ai::pick_target(w, from, list, 3);
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->unit, 3u);
  EXPECT_EQ(kept->score, 110.0 * 0.8);
  EXPECT_TRUE(kept->visible);
  const auto hidden = ai::pick_target(w, from, std::vector<ai::Candidate>{{100.0, 1}}, std::nullopt);
  EXPECT_EQ(hidden->score, 160.0);
  EXPECT_FALSE(hidden->visible);
  const auto hidden_kept = ai::pick_target(w, from, std::vector<ai::Candidate>{{100.0, 1}}, 1);
  EXPECT_EQ(hidden_kept->score, 100.0 * 1.6 * 0.8);
  // Equal scores go to the lower index.
  const std::vector<ai::Candidate> twice{{100.0, 2}, {100.0, 2}};
  EXPECT_EQ(ai::pick_target(w, from, twice, std::nullopt)->unit, 2u);
  const auto tie = ai::pick_target(w, from, std::vector<ai::Candidate>{{88.0, 3}, {88.0, 2}}, std::nullopt);
  EXPECT_EQ(tie->unit, 2u);
  EXPECT_FALSE(ai::pick_target(w, from, {}, std::nullopt));
}

TEST(Gunnery, ReadyGunsLeaveOutTheLesserGunsUnlessAllMayFire) {
  const struct {
    double second;
    std::size_t ready_without_lesser;
  } cases[] = {{0.040, 1}, {0.045, 2}};
  for (const auto& c : cases) {
    Vehicle v = light_tank();
    const std::size_t big = gun_of(v, 0.037);
    const std::size_t small = gun_of(v, 0.00792);
    ASSERT_EQ(v.guns[big].mount, v.guns[small].mount);
    v.guns[big].gun.caliber = 0.075;
    v.guns[small].gun.caliber = c.second;
    Unit u("u", 0, Brain{}, v, Pose{});
    u.shells[big] = v.guns[big].rounds.front();
    u.shells[small] = v.guns[small].rounds.front();
    const std::size_t m = v.guns[big].mount;
    const auto ready = ai::ready_guns(u, m, false);
    EXPECT_EQ(ready.size(), c.ready_without_lesser) << c.second;
    EXPECT_EQ(std::count(ready.begin(), ready.end(), big), 1);
    EXPECT_EQ(ai::ready_guns(u, m, true).size(), 2u);
    // Reloading, broken or without a round: never ready.
    Unit reloading = u;
    reloading.reload[big] = 0.01;
    Unit broken = u;
    broken.guns[big].broken = true;
    Unit empty = u;
    empty.shells[big].reset();
    for (const Unit* x : {&reloading, &broken, &empty}) {
      const auto ready = ai::ready_guns(*x, m, true);
      EXPECT_EQ(std::count(ready.begin(), ready.end(), big), 0);
    }
  }
}

TEST(Gunnery, LeadPointFollowsTheTargetByTheFlightOfTheFastestMainRound) {
  World w = with_units({{0, {0, 0}}, {1, {100, 0}}});
  Unit& shooter = w.units[0];
  Unit& target = w.units[1];
  const Vec2 offset{0.5, -0.25};
  EXPECT_EQ(ai::lead_point_at(shooter, target, 1.0, offset), target.com() + offset);
  target.velocity = {0, 10};
  EXPECT_EQ(ai::lead_point_at(shooter, target, 0.0, offset), target.com() + offset);
  // Only the secondary gun loaded: the round is taken to fly at 100 m/s.
  for (std::size_t g = 0; g < shooter.shells.size(); ++g)
    if (shooter.vehicle.guns[g].main) shooter.shells[g].reset();
  const Vec2 s = shooter.com();
  const Vec2 p = target.com();
  const double t1 = geom::length(s - p) / 100.0;
  const double t2 = geom::length(s - (p + Vec2{0, 10} * t1)) / 100.0;
  const Vec2 led = ai::lead_point_at(shooter, target, 1.0, {});
  EXPECT_EQ(led, (p + Vec2{0, 10} * t2));
  EXPECT_GT(led.y - p.y, 10.0);
}

Shell round(std::string name, Warhead warhead, double kg, double speed, bool timed = false) {
  Shell s;
  s.name = std::move(name);
  s.warhead = std::move(warhead);
  s.mass = kg;
  s.muzzle_velocity = speed;
  s.penetrator_quality = 1.0;
  if (timed) s.fuse.value = Fuse::Timed{};
  return s;
}

TEST(Gunnery, PreferredShellRanksSolidShotFirstAndTimedFusesLast) {
  const std::vector<Shell> rounds{round("HE", Warhead{Warhead::Explosive{}}, 10, 700),
                                  round("timed AP", Warhead{Warhead::Solid{}}, 5, 800, true),
                                  round("AP", Warhead{Warhead::Solid{}}, 6, 750)};
  EXPECT_EQ(ai::preferred_shell(rounds)->name, "AP");
  const std::vector<Shell> two_ap{round("light AP", Warhead{Warhead::Solid{}}, 5, 750),
                                  round("heavy AP", Warhead{Warhead::Solid{}}, 6, 750),
                                  round("heavy AP again", Warhead{Warhead::Solid{}}, 6, 750)};
  EXPECT_EQ(ai::preferred_shell(two_ap)->name, "heavy AP");
  EXPECT_FALSE(ai::preferred_shell({}));
}

TEST(Gunnery, LineOfFireMeetsObstaclesFriendsAndTheOwnHull) {
  World w = with_units({{0, {0, 0}}, {0, {40, 20}}, {1, {80, 0}}});
  const Unit& me = w.units[0];
  const std::size_t g = gun_of(me.vehicle, 0.037);
  const auto muzzle = me.vehicle.muzzle(g, me.pose, me.mounts[me.vehicle.guns[g].mount].angle);
  ASSERT_TRUE(muzzle);
  const double range = geom::length(w.units[2].com() - me.com());
  EXPECT_EQ(ai::line_of_fire_from(w, 0, g, muzzle->first, muzzle->second, range), ai::FireLine::Clear);
  // An obstacle counts up to 2 m short of the target, no farther.
  w.obstacles.push_back(test::wall({w.units[2].com().x - 1.0, 0}, 0.2, 4));
  w.step();
  EXPECT_EQ(ai::line_of_fire_from(w, 0, g, muzzle->first, muzzle->second, range), ai::FireLine::Clear);
  w.obstacles.push_back(test::wall({40, 0}, 1, 4));
  w.step();
  EXPECT_EQ(ai::line_of_fire_from(w, 0, g, muzzle->first, muzzle->second, range), ai::FireLine::Blocked);
  w.obstacles.clear();
  w.step();
  // A friend across the line; a muzzle inside a friend's grown box, pointing away.
  w.units[1].pose.pos = {40, 0};
  EXPECT_EQ(ai::line_of_fire_from(w, 0, g, muzzle->first, muzzle->second, range), ai::FireLine::Friend);
  w.units[1].pose.pos = muzzle->first + Vec2{0.5, 0};
  EXPECT_EQ(ai::line_of_fire_from(w, 0, g, muzzle->first, -muzzle->second, range), ai::FireLine::Friend);
  w.units[1].stores.burnt_out = true;
  EXPECT_EQ(ai::line_of_fire_from(w, 0, g, muzzle->first, -muzzle->second, range), ai::FireLine::Blocked)
      << "back along the barrel into its own turret";
}

// Friends far from the line are ruled out before their rectangle is
// placed: for a friend all round the line, at every heading, the answer
// must be the rectangle's own (inside it, or the line crossing it).
TEST(Gunnery, LineOfFireFindsAFriendWhereverItsRectangleMeetsTheLine) {
  World w = with_units({{0, {0, 0}}, {0, {40, 20}}, {1, {80, 0}}});
  const Unit& me = w.units[0];
  const std::size_t g = gun_of(me.vehicle, 0.037);
  const auto muzzle = me.vehicle.muzzle(g, me.pose, me.mounts[me.vehicle.guns[g].mount].angle);
  ASSERT_TRUE(muzzle);
  const double range = geom::length(w.units[2].com() - me.com());
  const double margin = 0.6 + 0.004 * range;
  const Vec2 beyond = muzzle->first + muzzle->second * (range + 30.0);
  int friends = 0;
  for (const double along : {-6.0, 10.0, 40.0, 105.0, 113.0})
    for (const double across : {-7.0, -4.5, -3.2, -1.0, 0.0, 2.1, 3.6, 5.0})
      for (const double heading : {0.0, 0.5, sim::half_pi, 2.4, -0.9}) {
        w.units[1].pose = Pose{muzzle->first + muzzle->second * along + Vec2{-muzzle->second.y, muzzle->second.x} * across,
                               heading};
        const ConvexPiece rect = ai::outline_rect(w.units[1], margin);
        const bool meets = nav_graph::inside(rect, muzzle->first) || rect.crosses(muzzle->first, beyond);
        friends += meets ? 1 : 0;
        EXPECT_EQ(ai::line_of_fire_from(w, 0, g, muzzle->first, muzzle->second, range) == ai::FireLine::Friend, meets)
            << along << " " << across << " " << heading;
      }
  EXPECT_GT(friends, 20);
  EXPECT_LT(friends, 150);
}

TEST(Gunnery, EnemyIndicesKeepTheCandidatesOrder) {
  const std::vector<ai::Candidate> list{{10.0, 4}, {12.0, 1}, {12.0, 3}};
  EXPECT_EQ(ai::enemy_indices(list), (std::vector<std::size_t>{4, 1, 3}));
  EXPECT_TRUE(ai::enemy_indices({}).empty());
}

TEST(Aim, ShownWidthIsTheSpreadOfTheCornersAcrossTheLineOfSight) {
  // A 2 m by 1 m box turned a quarter turn, seen along x: 2 m wide across y.
  const std::vector<Vec2> box{{-1, -0.5}, {1, -0.5}, {1, 0.5}, {-1, 0.5}};
  const Pose pose{{10, 3}, std::numbers::pi / 2};
  const std::vector<double> across = aim::shown_width(box, pose, {0, 1});
  ASSERT_EQ(across.size(), 4u);
  EXPECT_NEAR(aim::width_of(across), 2.0, 1e-12);
  EXPECT_NEAR(*std::min_element(across.begin(), across.end()), 2.0, 1e-12);
  EXPECT_NEAR(aim::width_of(aim::shown_width(box, pose, {1, 0})), 1.0, 1e-12);
  EXPECT_EQ(aim::width_of({}), -std::numeric_limits<double>::infinity());
  const double with_nan[] = {1.0, std::numeric_limits<double>::quiet_NaN(), 4.0};
  EXPECT_EQ(aim::width_of(with_nan), 3.0);
}

TEST(Cover, ThreatPointsAreTheEnemiesWithinThreeHundredAndNinetySixMetres) {
  World w = with_units({{0, {0, 0}}, {1, {395, 0}}, {1, {397, 0}}, {1, {0, -100}}});
  const Vec2 from = w.units[0].com();
  const std::vector<std::size_t> enemies{3, 2, 1};
  const std::vector<Vec2> points = cover::threat_points(w, enemies, from);
  ASSERT_EQ(points.size(), 2u);
  EXPECT_EQ(points[0], w.units[3].com());
  EXPECT_EQ(points[1], w.units[1].com());
}

}  // namespace
}  // namespace sim
