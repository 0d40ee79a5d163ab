// The computer driver's small operations: moving at all, heading for a
// point, steering and shuffling, clear views, noise, clear spots, friends
// in the way and mounts bearing after a turn.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <utility>
#include <numbers>
#include <optional>
#include <vector>

#include "sim/ai/orders.hpp"
#include "sim/ai/primitives.hpp"
#include "sim/core/maths.hpp"
#include "sim/core/angles.hpp"
#include "sim/fittings/drivetrain.hpp"
#include "tests/sim/ai/ai_fixtures.hpp"
#include "tests/sim/numbers.hpp"

namespace sim {
namespace {

using test::armoured_car;
using test::light_tank;

// The light tank with a track added at that lateral offset from its centre.
Vehicle with_track_at(const Vehicle& base, double offset) {
  Vehicle v = base;
  const double y = v.full_mass.centre.y + offset;
  v.tracks.push_back(Track{{-2.0, y}, {2.0, y}, 0.3});
  return v;
}

bool ready_with(const Vehicle& v, std::initializer_list<std::size_t> broken) {
  Unit u("t", 0, Brain{}, v, Pose{});
  for (std::size_t k : broken) u.tracks[k].broken = true;
  return ai::tracks_ready(u);
}

TEST(Primitives, TracksLetTheUnitMoveWhileEachSideKeepsOneAndTheCentreTrackHolds) {
  // Tracks 0 and 2 on the left, 1 and 3 on the right.
  const Vehicle four = with_track_at(with_track_at(light_tank(), 1.0), -1.0);
  EXPECT_TRUE(ready_with(four, {}));
  EXPECT_TRUE(ready_with(four, {0, 1}));
  EXPECT_FALSE(ready_with(four, {0, 2}));
  EXPECT_FALSE(ready_with(four, {1, 3}));
  // A broken track along the centre line stops it, both sides whole or not.
  const Vehicle centred = with_track_at(light_tank(), 0.04);
  EXPECT_TRUE(ready_with(centred, {}));
  EXPECT_FALSE(ready_with(centred, {2}));
  EXPECT_TRUE(ready_with(with_track_at(light_tank(), 0.06), {2}));
}

TEST(Primitives, AWheeledUnitThatCouldMendItsWheelsReportsItCannotMove) {
  Unit u("car", 0, Brain{}, armoured_car(), Pose{});
  ASSERT_FALSE(u.wheels.empty());
  ASSERT_GT(u.crew, 0u);
  for (double& kg : u.stores.scrap) kg = 0.0;
  EXPECT_TRUE(ai::can_move(u));
  u.wheels[0].pressure = 0.0;
  u.wheels[0].holes = 0.01;
  EXPECT_TRUE(ai::can_move(u)) << "no scrap and full bins: the holed wheel is not looked at";
  u.stores.scrap[0] = 10.0;
  EXPECT_FALSE(ai::can_move(u)) << "with scrap it stands still to mend";
  u.wheels[0] = WheelState{};
  u.wheels[1].pressure = 0.4;
  EXPECT_FALSE(ai::can_move(u));
}

TEST(Primitives, NothingToDriveWithMeansNoMoving) {
  Unit u("t", 0, Brain{}, light_tank(), Pose{});
  EXPECT_TRUE(ai::can_move(u));
  for (Component& e : u.engines) e.broken = true;
  EXPECT_FALSE(ai::can_move(u));
  Unit dry("t", 0, Brain{}, light_tank(), Pose{});
  dry.stores.fuel_limited = true;
  for (double& f : dry.stores.fuel) f = 0.0;
  EXPECT_FALSE(ai::can_move(dry));
  EXPECT_FALSE(ai::can_move(Unit{}));
}

TEST(Primitives, HeadForStopsWithinSixMetresAndReplansForAMovedTarget) {
  World w = test::square();
  w.add_unit(Unit("t", 0, Brain{}, light_tank(), Pose{}));
  const Vec2 c = w.units[0].com();
  AiState s;
  s.path = {{50, 50}};
  ai::head_for(w, 0, s, c + Vec2{5.9, 0});
  EXPECT_FALSE(s.moving);
  EXPECT_TRUE(s.path.empty());
  ai::head_for(w, 0, s, c + Vec2{6.0, 0});
  EXPECT_TRUE(s.moving);
  EXPECT_EQ(s.path, (std::vector<Vec2>{c + Vec2{6.0, 0}}));
  EXPECT_EQ(s.replan_at, 3.0);
  // A target moved by no more than 6 m keeps the route until replan time.
  ai::head_for(w, 0, s, c + Vec2{6.0, 5.9});
  EXPECT_EQ(s.path_goal, (c + Vec2{6.0, 0}));
  ai::head_for(w, 0, s, c + Vec2{6.0, 6.1});
  EXPECT_EQ(s.path_goal, (c + Vec2{6.0, 6.1}));
  EXPECT_EQ(s.path, (std::vector<Vec2>{c + Vec2{6.0, 6.1}}));
}

// A route searched for this step is taken where head_for would plan, and
// only there: a kept route stays, and a search that found none stops the
// unit as a failed plan does.
TEST(Primitives, HeadForTakesTheRouteSearchedForOnlyWhereItWouldPlan) {
  World w = test::square();
  w.add_unit(Unit("t", 0, Brain{}, light_tank(), Pose{}));
  const Vec2 c = w.units[0].com();
  const Vec2 target = c + Vec2{30, 0};
  const std::vector<Vec2> roundabout{c + Vec2{15, 15}, target};  // not what the open square's search gives
  struct Case {
    const char* what;
    std::vector<Vec2> path;  // the route the unit drives before
    std::optional<std::vector<Vec2>> searched;
    std::vector<Vec2> after;
    bool moving;
  };
  const Case cases[] = {
      {"no route yet", {}, roundabout, roundabout, true},
      {"none found", {}, std::nullopt, {}, false},
      {"a route to the same goal kept", {target}, roundabout, {target}, true},
  };
  for (const Case& k : cases) {
    AiState s;
    s.path = k.path;
    s.path_goal = target;
    s.replan_at = 1.0;
    ai::head_for(w, 0, s, target, k.searched);
    EXPECT_EQ(s.path, k.after) << k.what;
    EXPECT_EQ(s.moving, k.moving) << k.what;
    EXPECT_EQ(s.path_goal, target) << k.what;
  }
}

TEST(Primitives, SteerTowardsHasADeadBandOnlyWhenNearlyStill) {
  EXPECT_EQ(ai::steer_towards(0.0, 0.049, 0.019), 0.0);
  EXPECT_EQ(ai::steer_towards(0.0, 0.05, 0.019), 2.5 * mount::wrap(0.019) - 0.6 * 0.05);
  EXPECT_EQ(ai::steer_towards(0.0, 0.0, 2.0), 1.0);
  EXPECT_EQ(ai::steer_towards(0.0, 0.0, -2.0), -1.0);
  // Wrapped: a heading just short of +π wanted from just past -π is a small left turn.
  EXPECT_GT(ai::steer_towards(-3.1, 0.0, 3.1), -1.0);
  EXPECT_LT(ai::steer_towards(-3.1, 0.0, 3.1), 0.0);
}

TEST(Primitives, ShuffleKeepsItsDirectionForTwoAndAHalfSecondsUnlessStalled) {
  Unit u("car", 0, Brain{}, armoured_car(), Pose{});
  AiState s;
  Controls c;
  ai::shuffle_towards(u, s, 10.0, 1.0, c);
  EXPECT_TRUE(s.shuffle_forward);
  EXPECT_EQ(s.shuffle_until, 12.5);
  EXPECT_GT(c.throttle, 0.0);
  EXPECT_EQ(c.steer, 1.0);
  // Under way after 1 s: no flip.
  u.velocity = {1.0, 0.0};
  ai::shuffle_towards(u, s, 11.0, 1.0, c);
  EXPECT_TRUE(s.shuffle_forward);
  // Standing after more than 0.8 s: it flips to backing at opposite lock.
  u.velocity = {};
  ai::shuffle_towards(u, s, 11.0, 1.0, c);
  EXPECT_FALSE(s.shuffle_forward);
  EXPECT_EQ(s.shuffle_until, 13.5);
  EXPECT_LT(c.throttle, 0.0);
  EXPECT_EQ(c.steer, -1.0);
  // Within 0.08 rad it stops shuffling and leaves the controls alone.
  Controls untouched{0.25, 0.5, std::nullopt, false, false};
  ai::shuffle_towards(u, s, 12.0, 0.07, untouched);
  EXPECT_EQ(s.shuffle_until, 0.0);
  EXPECT_EQ(untouched.throttle, 0.25);
  EXPECT_EQ(untouched.steer, 0.5);
}

TEST(Primitives, ClearViewLooksPastBothSidesOfTheVehicle) {
  World w = test::square();
  w.add_unit(Unit("t", 0, Brain{}, light_tank(), Pose{}));
  const Vec2 c = w.units[0].com();
  EXPECT_TRUE(ai::clear_view(w, w.units[0], c + Vec2{50, 0}));
  // A post 20 m ahead, just off the middle line: it hides the point from one side.
  w.obstacles.push_back(test::wall(c + Vec2{20, 1.0}, 0.5, 0.5));
  w.step();
  EXPECT_FALSE(w.sight_blocked(c, c + Vec2{50, 0}));
  EXPECT_FALSE(ai::clear_view(w, w.units[0], c + Vec2{50, 0}));
}

TEST(Primitives, NoiseIsABellInMinusThreeToThree) {
  double sum = 0.0;
  for (std::uint64_t k = 0; k < 2000; ++k) {
    const double n = ai::noise(42, 3, k);
    EXPECT_GT(n, -3.0);
    EXPECT_LT(n, 3.0);
    sum += n;
  }
  EXPECT_LT(std::fabs(sum / 2000.0), 0.1);
  EXPECT_EQ(ai::noise(42, 3, 7), ai::noise(42, 3, 7));
  EXPECT_NE(ai::noise(42, 3, 7), ai::noise(42, 4, 7));
  EXPECT_NE(ai::noise(42, 3, 7), ai::noise(43, 3, 7));
}

TEST(Orders, SpotIsClearKeepsToTheMarginAndTestsNinePoints) {
  World w = World::make(100.0, 1).value();
  EXPECT_FALSE(orders::spot_is_clear(w, {94.6, 0}, 4.5));
  EXPECT_TRUE(orders::spot_is_clear(w, {94.5, 0}, 4.5));
  EXPECT_FALSE(orders::spot_is_clear(w, {0, -94.51}, 4.5));
  // A small block inside the circle, between two of its probe points.
  w.obstacles.push_back(test::wall(Vec2{0.8 * 4.5 * std::cos(22.5 * deg), 0.8 * 4.5 * std::sin(22.5 * deg)}, 0.5, 0.5));
  EXPECT_TRUE(orders::spot_is_clear(w, {0, 0}, 4.5));
  EXPECT_FALSE(orders::spot_is_clear(w, {0.8 * 4.5 * std::cos(22.5 * deg), 0.8 * 4.5 * std::sin(22.5 * deg)}, 4.5));
  EXPECT_FALSE(orders::spot_is_clear(w, {-4.5 + 0.8 * 4.5 * std::cos(22.5 * deg), 0.8 * 4.5 * std::sin(22.5 * deg)}, 4.5));
}

// The answer of testing every probe against every obstacle's outline by the
// even-odd rule, with no obstacle passed over.
bool clear_by_every_obstacle(const World& w, Vec2 p, double radius) {
  const double limit = w.half_size - radius - 1.0;
  if (std::fabs(p.x) > limit || std::fabs(p.y) > limit) return false;
  std::vector<Vec2> probes{p};
  for (int k = 0; k < 8; ++k) {
    const double a = static_cast<double>(k) * std::numbers::pi / 4.0;
    probes.push_back({p.x + radius * maths::cos(a), p.y + radius * maths::sin(a)});
  }
  for (const Obstacle& o : w.obstacles) {
    const std::vector<Vec2> outline = o.outline();
    for (const Vec2& q : probes) {
      bool inside = false;
      for (std::size_t i = 0; i < outline.size(); ++i) {
        const Vec2 a = outline[(i + outline.size() - 1) % outline.size()];
        const Vec2 b = outline[i];
        if ((q.y < a.y) != (q.y < b.y) && q.x < (a.x - b.x) * (q.y - b.y) / (a.y - b.y) + b.x) inside = !inside;
      }
      if (inside) return false;
    }
  }
  return true;
}

TEST(Orders, SpotIsClearPassesOverOnlyObstaclesNoProbeCanBeIn) {
  World w = World::make(400.0, 1).value();
  w.obstacles.push_back(test::wall({0, 0}, 4, 30));
  w.obstacles.push_back(test::wall({-35, 40}, 12, 3, 0.4));
  w.obstacles.push_back(test::wall({60.25, -20.5}, 0.2, 9, -2.7));
  const std::vector<Vec2> notch = {{30, 30}, {50, 30}, {50, 50}, {42, 50}, {42, 36}, {38, 36}, {38, 50}, {30, 50}};
  w.obstacles.push_back(Obstacle::polygon(notch, MaterialId{3}));
  const std::vector<Vec2> far = {{350, 350}, {352, 350}, {351, 353}};
  w.obstacles.push_back(Obstacle::polygon(far, MaterialId{3}));
  // Spots on a fine grid over and round every obstacle, and along their
  // corners and edges, where a probe lies on the outline or just off it.
  std::vector<Vec2> spots;
  for (double x = -60.0; x <= 80.0; x += 0.7)
    for (double y = -45.0; y <= 65.0; y += 0.9) spots.push_back({x, y});
  for (const Obstacle& o : w.obstacles)
    for (const Vec2& c : o.outline())
      for (const double d : {0.0, 1e-12, -1e-12, 1e-9, 0.5, 4.5, 4.5 + 1e-9, 4.5 - 1e-9})
        for (const Vec2& dir : {Vec2{1, 0}, Vec2{0, 1}, Vec2{-1, 0}, Vec2{0, -1}, Vec2{0.6, 0.8}}) spots.push_back(c + dir * d);
  std::size_t clear = 0;
  std::size_t blocked = 0;
  for (const double radius : {0.0, 0.5, 4.5, 11.0})
    for (const Vec2& p : spots) {
      const bool expected = clear_by_every_obstacle(w, p, radius);
      ASSERT_EQ(orders::spot_is_clear(w, p, radius), expected) << p.x << ", " << p.y << " radius " << radius;
      (expected ? clear : blocked) += 1;
    }
  EXPECT_GT(clear, 1000u);
  EXPECT_GT(blocked, 1000u);
}

TEST(Orders, SpotsRoomIsASunflowerStartingAtTheGivenSpot) {
  World w = World::make(200.0, 1).value();
  const Vec2 centre{10, -5};
  const auto spots = orders::spots_room(w, centre, 20.0, 0, 4.5);
  ASSERT_EQ(spots.size(), 24u);
  EXPECT_EQ(spots[0], (Vec2{10 + 20.0 * std::sqrt(0.5 / 24.0), -5}));
  const auto turned = orders::spots_room(w, centre, 20.0, 5, 4.5);
  EXPECT_EQ(turned[0], spots[5]);
  EXPECT_EQ(turned[19], spots[0]);
  EXPECT_EQ(orders::spots_room(w, centre, 20.0, 29, 4.5), turned);
  for (const Vec2& p : spots) EXPECT_LE(geom::length(p - centre), 20.0);
  // Spots on an obstacle are left out; the list may be empty.
  w.obstacles.push_back(test::wall(centre, 60, 60));
  EXPECT_TRUE(orders::spots_room(w, centre, 20.0, 0, 4.5).empty());
}

TEST(Primitives, NearestFriendAheadWithinSixMetresOfTheLine) {
  World w = test::square();
  const auto add = [&](std::uint8_t team, Vec2 at) { w.add_unit(Unit("u", team, Brain{}, light_tank(), Pose{at, 0.0})); };
  add(0, {0, 0});
  add(0, {20, 2});     // ahead, left
  add(0, {24, -1.5});  // ahead, right, nearest the line
  add(0, {-10, 0});    // behind
  add(0, {15, 7});     // too far aside
  add(1, {10, 0.5});   // an enemy
  const Unit& me = w.units[0];
  const Vec2 c = me.com();
  const auto side = ai::nearest_friend_ahead(w.units, 0, me, c, {1, 0}, c, {0, 1});
  ASSERT_TRUE(side);
  EXPECT_NEAR(*side, w.units[2].com().y - c.y, 1e-12);
  w.units[2].stores.burnt_out = true;
  EXPECT_NEAR(*ai::nearest_friend_ahead(w.units, 0, me, c, {1, 0}, c, {0, 1}), w.units[1].com().y - c.y, 1e-12);
  EXPECT_TRUE(ai::nearest_friend_ahead(w.units, 0, me, c, {-1, 0}, c, {0, 1}).has_value());
  EXPECT_FALSE(ai::nearest_friend_ahead(w.units, 0, me, c, {0, -1}, c, {1, 0}));
}

TEST(Primitives, AMountBearsAfterATurnWhenThePointStaysInsideItsArc) {
  Vehicle v = light_tank();
  v.mounts[0].traverse = Traverse{0.0, 0.5, 0.5, false, false};
  const Unit u("t", 0, Brain{}, v, Pose{{0, 0}, 0.0});
  const std::vector<std::size_t> mounts{0};
  const Vec2 pivot = u.mount_world(0);
  const Vec2 p = pivot + Vec2::from_angle(0.3) * 50.0;
  EXPECT_TRUE(ai::can_bear_after_turn(u, mounts, p, 0.0, 0.03));
  EXPECT_TRUE(ai::can_bear_after_turn(u, mounts, p, 0.3, 0.03));
  EXPECT_FALSE(ai::can_bear_after_turn(u, mounts, p, -0.3, 0.03));
  // The margin is at most a quarter of the arc.
  EXPECT_TRUE(ai::can_bear_after_turn(u, mounts, pivot + Vec2::from_angle(0.24) * 50.0, 0.0, 10.0));
  EXPECT_FALSE(ai::can_bear_after_turn(u, mounts, pivot + Vec2::from_angle(0.26) * 50.0, 0.0, 10.0));
  Vehicle round = v;
  round.mounts[0].traverse.full_circle = true;
  EXPECT_TRUE(ai::can_bear_after_turn(Unit("r", 0, Brain{}, round, Pose{}), mounts, pivot - Vec2{50, 0}, 0.0, 0.03));
  EXPECT_FALSE(ai::can_bear_after_turn(u, {}, p, 0.0, 0.03));
}

TEST(Primitives, ClearanceIsTheHalfWidthPlusAMetreAndHalfAMoreForSteeredDesigns) {
  const Vehicle& tank = light_tank();
  double half = 0.0;
  for (const Vec2& c : tank.outline) half = std::max(half, std::fabs(c.y - tank.empty_mass.centre.y));
  EXPECT_EQ(ai::clearance(tank), half + 1.0);
  EXPECT_TRUE(ai::turns_on_spot(tank));
  const Vehicle& car = armoured_car();
  EXPECT_FALSE(ai::turns_on_spot(car));
  double car_half = 0.0;
  for (const Vec2& c : car.outline) car_half = std::max(car_half, std::fabs(c.y - car.empty_mass.centre.y));
  EXPECT_EQ(ai::clearance(car), car_half + 1.0 + 0.5);
}

TEST(Primitives, TheOutlineRectanglesBoxIsTheRectanglesOwn) {
  const struct {
    Pose pose;
    double margin;
  } cases[] = {{{{0, 0}, 0.0}, 0.0},          {{{12.5, -3.25}, 0.7}, 0.6},   {{{-140, 88}, -2.9}, 1.96},
               {{{3, 4}, std::numbers::pi}, 0.6}, {{{0.1, 0.2}, -sim::half_pi}, 0.0}, {{{55, -70}, 1e-9}, 2.5},
               {{{-0.0, 0.0}, 7.0}, 0.75},    {{{1e3, -1e3}, -31.4}, 0.6}};
  for (const Vehicle* v : {&light_tank(), &armoured_car()}) {
    for (const auto& c : cases) {
      const Unit u("u", 0, Brain{}, *v, c.pose);
      const ConvexPiece rect = ai::outline_rect(u, c.margin);
      const Aabb box = ai::outline_rect_box(u, c.margin);
      const auto bits = [](Vec2 p) { return std::pair{std::bit_cast<std::uint64_t>(p.x), std::bit_cast<std::uint64_t>(p.y)}; };
      EXPECT_TRUE(bits(box.min) == bits(rect.min) && bits(box.max) == bits(rect.max))
          << c.pose.pos.x << ", " << c.pose.pos.y << " at " << c.pose.angle;
    }
  }
}

}  // namespace
}  // namespace sim
