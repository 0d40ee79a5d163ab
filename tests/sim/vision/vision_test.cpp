// Fog of war: what a team sees by hearing, by a shot's flash and along clear
// lines to three points on a unit, what it remembers, which teams are
// refreshed on which tick, and the polygon an eye sees round the obstacles.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "sim/obstacles/obstacle.hpp"
#include "sim/vision/occluders.hpp"
#include "tests/sim/world/world_fixtures.hpp"

namespace sim {
namespace {

constexpr MaterialId concrete{3};

// An eye of team 0 at the origin and a target of team 1 at p, heading along
// the heading given; both light tanks.
World pair_at(Vec2 p, double heading = 0.0) {
  World w = test::square();
  w.half_size = 400.0;
  w.add_unit(Unit("eye", 0, Brain{Brain::Dummy{}}, test::light_tank(), Pose{{0, 0}, 0}));
  w.add_unit(Unit("target", 1, Brain{Brain::Dummy{}}, test::light_tank(), Pose{p, heading}));
  return w;
}

// Moves the target so that its body centre lies at p.
void centre_at(World& w, Vec2 p) { w.units[1].pose.pos = w.units[1].pose.pos + (p - w.units[1].com()); }

bool seen(World& w) {
  w.look(true);
  return w.vision->team(0)->sees(1);
}

TEST(Vision, WithoutFogEverythingIsSeen) {
  World w = pair_at({100, 0});
  for (std::size_t j : {0u, 1u, 7u, 1000u}) EXPECT_TRUE(w.sees(0, j)) << j;
  w.enable_fog(FogSettings{});
  EXPECT_FALSE(w.sees(0, 7));
  EXPECT_TRUE(w.sees(0, 0));  // its own
  ASSERT_EQ(w.vision->teams.size(), 2u);
  EXPECT_EQ(w.vision->teams[0].team, 0);
  EXPECT_EQ(w.vision->teams[1].team, 1);
}

TEST(Vision, BehindAWallAUnitIsHeardCloseByOrSeenByItsShot) {
  World w = pair_at({20, 0});
  w.obstacles.push_back(Obstacle::block({10, 0}, 1.0, 30.0, 0.0, concrete));
  w.enable_fog(FogSettings{});
  centre_at(w, w.units[0].com() + Vec2{20, 0});
  EXPECT_TRUE(seen(w));
  centre_at(w, w.units[0].com() + Vec2{30, 0});
  EXPECT_FALSE(seen(w));
  EXPECT_FALSE(w.sees(0, 1));
  // A shot it fired 2 s ago reveals it within 400 m; one 2.01 s ago does not.
  w.time = 10.0;
  Shot shot;
  shot.shooter = 1;
  shot.time = 8.0;
  w.shots.push_back(shot);
  EXPECT_TRUE(seen(w));
  w.shots.back().time = 7.99;
  EXPECT_FALSE(seen(w));
  // A shell still in flight counts from its firing time.
  Flying f;
  f.shooter = 1;
  f.fired_at = 9.5;
  w.flying.push_back(f);
  EXPECT_TRUE(seen(w));
}

// The eyes are asked in an order of their own (hearing first, then lines of
// sight from the nearest): whichever eye sees the unit, it is seen.
TEST(Vision, AUnitIsSeenWhenAnyEyeSeesIt) {
  World w = pair_at({20, 0});
  w.obstacles.push_back(Obstacle::block({10, 0}, 1.0, 30.0, 0.0, concrete));
  w.add_unit(Unit("far eye", 0, Brain{Brain::Dummy{}}, test::light_tank(), Pose{{30, 150}, 0}));
  w.enable_fog(FogSettings{});
  centre_at(w, w.units[0].com() + Vec2{30, 0});
  // The near eye is walled off and too far to hear it; the far one sees it.
  EXPECT_TRUE(seen(w));
  // A wall across the far eye's lines as well: no eye sees it.
  w.obstacles.push_back(Obstacle::block({30, 75}, 30.0, 1.0, 0.0, concrete));
  EXPECT_FALSE(seen(w));
  // A third eye, last in the list and behind a wall of its own, hears it
  // within 25 m and not beyond.
  const Vec2 target = w.units[1].com();
  w.obstacles.push_back(Obstacle::block(target + Vec2{0, -11}, 30.0, 1.0, 0.0, concrete));
  w.add_unit(Unit("ear", 0, Brain{Brain::Dummy{}}, test::light_tank(), Pose{target + Vec2{0, -22}, 0}));
  EXPECT_TRUE(seen(w));
  w.units[3].pose.pos = w.units[3].pose.pos + Vec2{0, -8};
  EXPECT_FALSE(seen(w));
}

TEST(Vision, OnlySamplePointsWithinTheViewRangeCount) {
  // Side on, the hull's ends lie off the line of sight: at a centre 251 m
  // away all three points are beyond 250 m although the 255 m pre-test passes.
  World w = pair_at({251, 0}, std::numbers::pi / 2);
  w.enable_fog(FogSettings{});
  centre_at(w, w.units[0].com() + Vec2{251, 0});
  EXPECT_FALSE(seen(w));
  // End on, the near end comes within 250 m.
  w.units[1].pose.angle = 0.0;
  centre_at(w, w.units[0].com() + Vec2{251, 0});
  EXPECT_TRUE(seen(w));
  centre_at(w, w.units[0].com() + Vec2{249.9, 0});
  w.units[1].pose.angle = std::numbers::pi / 2;
  EXPECT_TRUE(seen(w));
}

TEST(Vision, ALongHullShowsItsEndPastAWall) {
  World w = pair_at({0, 100});
  const Vec2 eye = w.units[0].com();
  centre_at(w, eye + Vec2{0, 100});
  // A short wall across the line to its centre only.
  w.obstacles.push_back(Obstacle::block(eye + Vec2{0, 50}, 1.0, 0.5, 0.0, concrete));
  w.enable_fog(FogSettings{});
  EXPECT_TRUE(w.sight_blocked(eye, w.units[1].com()));
  EXPECT_TRUE(seen(w));
  // A wider wall hides the ends too.
  w.obstacles.back() = Obstacle::block(eye + Vec2{0, 50}, 8.0, 0.5, 0.0, concrete);
  EXPECT_FALSE(seen(w));
}

TEST(Vision, ALostUnitIsRememberedForThirtySeconds) {
  World w = pair_at({100, 0});
  w.obstacles.push_back(Obstacle::block({150, 0}, 2.0, 40.0, 0.0, concrete));
  w.enable_fog(FogSettings{});
  ASSERT_TRUE(w.vision->team(0)->sees(1));
  const Pose there = w.units[1].pose;
  w.units[1].pose.pos = {200, 0};  // behind the wall
  w.time = 5.0;
  EXPECT_FALSE(seen(w));
  const TeamVision& team = *w.vision->team(0);
  ASSERT_EQ(team.last_seen.size(), 1u);
  EXPECT_EQ(team.last_seen[0].unit, 1u);
  EXPECT_EQ(team.last_seen[0].pose, (Pose{{200, 0}, there.angle}));
  EXPECT_EQ(team.last_seen[0].time, 5.0);
  w.time = 35.0;
  w.look(true);
  EXPECT_EQ(w.vision->team(0)->last_seen.size(), 1u);
  w.time = 35.001;
  w.look(true);
  EXPECT_TRUE(w.vision->team(0)->last_seen.empty());

  // Seen again, or knocked out: forgotten at once.
  w.units[1].pose = there;
  w.look(true);
  w.units[1].pose.pos = {200, 0};
  w.look(true);
  ASSERT_EQ(w.vision->team(0)->last_seen.size(), 1u);
  w.units[1].pose = there;
  w.look(true);
  EXPECT_TRUE(w.vision->team(0)->last_seen.empty());
  w.units[1].pose.pos = {200, 0};
  w.look(true);
  w.units[1].stores.burnt_out = true;
  w.look(true);
  EXPECT_TRUE(w.vision->team(0)->last_seen.empty());
}

TEST(Vision, WrecksAndStrandedUnitsAreVisibleToAllButNeverListed) {
  World w = pair_at({300, 300});
  w.enable_fog(FogSettings{});
  EXPECT_FALSE(w.sees(0, 1));
  w.units[1].stores.burnt_out = true;
  w.look(true);
  EXPECT_TRUE(w.sees(0, 1));
  EXPECT_TRUE(w.vision->team(0)->seen.empty());
  // Stranded: every engine broken and no way to mend one within a minute.
  w.units[1].stores.burnt_out = false;
  w.units[1].engines.assign(w.units[1].engines.size(), Component{0.0, true});
  w.units[1].crew = 0;
  w.units[1].stores.casualties = 0;
  ASSERT_TRUE(w.units[1].stuck_for_good());
  EXPECT_TRUE(w.sees(0, 1));
  w.units[1].pose.pos = {20, 0};  // even close by
  w.look(true);
  EXPECT_TRUE(w.vision->team(0)->seen.empty());
}

TEST(Vision, TeamsAreRefreshedInTurnEveryFourthTick) {
  World w = test::square();
  for (std::uint8_t t = 0; t < 3; ++t)
    w.add_unit(Unit("u", t, Brain{Brain::Dummy{}}, test::light_tank(), Pose{{10.0 * t, 0}, 0}));
  w.enable_fog(FogSettings{});
  ASSERT_EQ(w.vision->teams.size(), 3u);
  for (std::uint64_t tick = 0; tick < 8; ++tick) {
    for (TeamVision& t : w.vision->teams) t.seen.clear();
    w.tick = tick;
    w.look(false);
    for (std::size_t i = 0; i < 3; ++i)
      EXPECT_EQ(!w.vision->teams[i].seen.empty(), (tick + i) % 4 == 0) << "tick " << tick << " entry " << i;
  }
  // A team of a unit added later gets its entry at its place in the order.
  w.add_unit(Unit("late", 1, Brain{Brain::Dummy{}}, test::light_tank(), Pose{{5, 5}, 0}));
  w.units.back().team = 9;
  w.units[1].team = 5;
  w.look(false);
  std::vector<int> teams;
  for (const TeamVision& t : w.vision->teams) teams.push_back(t.team);
  EXPECT_EQ(teams, (std::vector<int>{0, 1, 2, 5, 9}));
}

TEST(Vision, TheStepLooksEveryTickAndTheThreatsFollow) {
  World w = pair_at({100, 0});
  w.enable_fog(FogSettings{});
  w.units[1].pose.pos = {-300, 0};
  for (int i = 0; i < 4; ++i) w.step();  // both teams' turns have come
  EXPECT_FALSE(w.vision->team(0)->sees(1));
  EXPECT_FALSE(w.vision->team(0)->last_seen.empty());
}

// ---- The polygon seen round the obstacles ----

TEST(Occluders, AnEyeInsideABlockSeesNothing) {
  const std::vector<Obstacle> obstacles = {Obstacle::block({0, 0}, 4, 4, 0, concrete)};
  const Occluders o = Occluders::build(obstacles);
  EXPECT_EQ(o.edges.size(), 4u);
  EXPECT_TRUE(o.view({0.5, 0.5}, 50).points.empty());
  EXPECT_TRUE(o.view({std::nan(""), 0}, 50).points.empty());
  EXPECT_TRUE(o.view({10, 0}, 0).points.empty());
  // In the open the polygon follows the range circle.
  const ViewPolygon open = o.view({100, 100}, 20);
  EXPECT_EQ(open.points.size(), 128u);
  for (std::size_t i = 0; i < open.points.size(); ++i) {
    EXPECT_NEAR(geom::length(open.points[i] - Vec2{100, 100}), 20.0, 1e-9);
    EXPECT_FALSE(open.blocked[i]);
  }
}

TEST(Occluders, OnABlocksSideRaysIntoItHaveNoLength) {
  const std::vector<Obstacle> obstacles = {Obstacle::block({0, 0}, 4, 4, 0, concrete)};
  const Occluders o = Occluders::build(obstacles);
  const Vec2 eye{2, 0};  // on the block's +x side
  const ViewPolygon v = o.view(eye, 10);
  ASSERT_FALSE(v.points.empty());
  std::size_t at_eye = 0;
  for (std::size_t i = 0; i < v.points.size(); ++i) {
    if (geom::length(v.points[i] - eye) < 1e-9) ++at_eye;
    // Nothing is seen inside the block.
    EXPECT_GE(v.points[i].x, 2.0 - 1e-9);
  }
  EXPECT_EQ(at_eye, 1u);  // the rays into the block collapse to one point
}

TEST(Occluders, ARayThroughACornerIsCastToEitherSide) {
  const std::vector<Obstacle> obstacles = {Obstacle::block({10, 0}, 2, 2, 0, concrete)};
  const Occluders o = Occluders::build(obstacles);
  const Vec2 eye{0, 0};
  const ViewPolygon v = o.view(eye, 30);
  // Towards the corner (9, 1): one point on the corner, one far behind it.
  const Vec2 corner{9, 1};
  bool on_corner = false, behind = false;
  for (std::size_t i = 0; i < v.points.size(); ++i) {
    const Vec2 p = v.points[i];
    const Vec2 d = p * (1.0 / geom::length(p));
    const double off = std::abs(d.x * corner.y - d.y * corner.x) / geom::length(corner);
    if (off > 1e-4) continue;
    if (geom::length(p - corner) < 1e-3 && v.blocked[i]) on_corner = true;
    if (std::abs(geom::length(p) - 30.0) < 1e-9 && !v.blocked[i]) behind = true;
  }
  EXPECT_TRUE(on_corner);
  EXPECT_TRUE(behind);
  // The block's shadow: a ray straight at it stops on its near side.
  for (std::size_t i = 0; i < v.points.size(); ++i)
    if (std::abs(v.points[i].y) < 0.5 && v.points[i].x > 0.0) {
      EXPECT_NEAR(v.points[i].x, 9.0, 1e-6);
      EXPECT_TRUE(v.blocked[i]);
    }
  // Points come round the eye in order.
  for (std::size_t i = 1; i < v.points.size(); ++i)
    EXPECT_LE(vision::pseudo_angle(v.points[i - 1] - eye), vision::pseudo_angle(v.points[i] - eye) + 1e-12);
}

TEST(Occluders, CrossingOutlinesAreFound) {
  const std::vector<Obstacle> obstacles = {Obstacle::block({0, 0}, 4, 4, 0, concrete),
                                           Obstacle::block({2, 2}, 4, 4, 0, concrete)};
  const Occluders o = Occluders::build(obstacles);
  ASSERT_EQ(o.crossings.size(), 2u);
  for (const Vec2& p : o.crossings) EXPECT_TRUE(geom::length(p - Vec2{2, 0}) < 1e-9 || geom::length(p - Vec2{0, 2}) < 1e-9);
  Obstacle water = obstacles[0];
  water.water = true;
  EXPECT_TRUE(Occluders::build(std::vector<Obstacle>{water}).edges.empty());
}

}  // namespace
}  // namespace sim
