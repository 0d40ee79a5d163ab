// Spread profiles across a target, what they expect and where they aim, and
// the aim memory that learns from the shooter's own hits.

#include <gtest/gtest.h>

#include "sim/unit/aim.hpp"
#include "sim/ai/spread.hpp"
#include "tests/sim/ai/ai_fixtures.hpp"

namespace sim {
namespace {

// A light tank whose outline box is `width` metres across, seen from far off
// along the x axis.
Unit box_of_width(double width) {
  Vehicle v = test::light_tank();
  v.outline = {Vec2{-2.5, -width / 2}, Vec2{2.5, -width / 2}, Vec2{2.5, width / 2}, Vec2{-2.5, width / 2}};
  return Unit("t", 0, Brain{}, v, Pose{});
}

aim::Profile hand_made(std::vector<double> firm, std::vector<double> soft, double start, double step) {
  aim::Profile p;
  p.firm = std::move(firm);
  p.soft = std::move(soft);
  p.start = start;
  p.step = step;
  return p;
}

TEST(Spread, BinsSpanTheShownWidthAndAMarginOnEitherSide) {
  const Shell round = test::stock_round("37 mm AP");
  for (const auto& [width, step, bins] : {std::tuple{2.4, 0.2, 16u}, {0.6, 0.12, 11u}}) {
    const Unit u = box_of_width(width);
    const Vec2 from = u.com() + Vec2{200, 0};
    const aim::Profile p = aim::profile_rays_gear(u, 0, from, round, 200, 0.5, false, nullptr, 16);
    EXPECT_NEAR(p.step, step, 1e-12) << width;
    EXPECT_EQ(p.firm.size(), bins) << width;
    EXPECT_EQ(p.soft.size(), bins);
    EXPECT_NEAR(p.half_width, width / 2, 1e-12);
    EXPECT_NEAR(p.start, u.com().y - width / 2 - 0.3, 1e-9);
    EXPECT_EQ(p.centre, u.com());
  }
}

TEST(Spread, ExpectedWithoutSpreadIsTheBinUnderTheOffset) {
  const aim::Profile p = hand_made({1, 2, 3}, {4, 5, 6}, 0.0, 1.0);
  for (const auto& [offset, firm, soft] :
       {std::tuple{1.2, 2.0, 5.0}, {-0.49, 1.0, 4.0}, {-0.5, 0.0, 0.0}, {2.6, 0.0, 0.0}, {2.49, 3.0, 6.0}}) {
    EXPECT_EQ(p.expected(offset, 0.0), (std::pair{firm, soft})) << offset;
  }
  // With a spread the bins share the shot; far off to one side nothing is hit.
  const auto [f, s] = p.expected(1.0, 0.5);
  EXPECT_GT(f, 1.5);
  EXPECT_LT(f, 2.5);
  EXPECT_GT(s, 4.5);
  EXPECT_NEAR(p.expected(40.0, 0.5).first, 0.0, 1e-9);
  EXPECT_EQ(aim::Profile{}.expected(0.0, 1.0), (std::pair{0.0, 0.0}));
}

TEST(Spread, BestPrefersTheBinNearestTheCentreLineAmongThoseWithinThreePercent) {
  const aim::Profile p = hand_made({1.0, 0.98, 0.5}, {1.0, 1.0, 1.0}, -2.0, 1.0);
  const aim::Profile::Best b = p.best(0.0);
  EXPECT_EQ(b.offset, -1.0);
  EXPECT_EQ(b.value, 0.98);
  EXPECT_EQ(b.half_width, 1.0);  // both bins of 0.85 of it or more
  // Nothing worth aiming at: the best soft value instead, half width 0.3 to 1.
  aim::Profile weak = hand_made({0.01, 0.005}, {0.6, 0.2}, -1.0, 1.0);
  weak.half_width = 2.0;
  const aim::Profile::Best w = weak.best(0.0);
  EXPECT_EQ(w.offset, -1.0);
  EXPECT_EQ(w.value, 0.01);
  EXPECT_EQ(w.half_width, 1.0);
  EXPECT_EQ(w.soft, 0.6);
  weak.half_width = 0.1;
  EXPECT_EQ(weak.best(0.0).half_width, 0.3);
  const aim::Profile::Best none = aim::Profile{}.best(1.0);
  EXPECT_EQ(none.value, 0.0);
  EXPECT_EQ(none.half_width, 0.3);
}

TEST(Spread, RemembersSpotsWeighTheRaysNearThem) {
  World w = test::square();
  w.add_unit(Unit("me", 0, Brain{}, test::light_tank(), Pose{{-100, 0}, 0.0}));
  w.add_unit(Unit("it", 1, Brain{}, test::light_tank(), Pose{{0, 0}, std::numbers::pi / 2}));
  const Unit& t = w.units[1];
  const Shell round = test::stock_round("37 mm AP");
  const Vec2 from = w.units[0].com();
  const aim::Profile plain = aim::profile_rays_gear(t, 1, from, round, 100, 0.2, true, nullptr, 24);
  // Mark the spot at the target's centre: once as pierced, once as failed twice.
  for (const auto& [failed, pierced, firm_factor, soft_factor] :
       {std::tuple{1, true, 1.5, 1.0}, {2, false, 0.2, 0.2}}) {
    AimMemory m;
    m.spots.push_back(ai::Spot{1, t.pose.to_local(t.com()), static_cast<std::uint8_t>(failed), pierced, 99.0});
    const aim::Profile marked = aim::profile_rays_gear(t, 1, from, round, 100, 0.2, true, &m, 24);
    ASSERT_EQ(marked.firm.size(), plain.firm.size());
    int near = 0;
    for (std::size_t k = 0; k < plain.firm.size(); ++k) {
      const double at = marked.start + static_cast<double>(k) * marked.step;
      const bool close = std::fabs(at) < 0.8;
      near += close ? 1 : 0;
      EXPECT_DOUBLE_EQ(marked.firm[k], plain.firm[k] * (close ? firm_factor : 1.0)) << k;
      EXPECT_DOUBLE_EQ(marked.soft[k], plain.soft[k] * (close ? soft_factor : 1.0)) << k;
    }
    EXPECT_GT(near, 0);
    // A spot on another unit changes nothing.
    m.spots[0].target = 0;
    EXPECT_EQ(aim::profile_rays_gear(t, 1, from, round, 100, 0.2, true, &m, 24).firm, plain.firm);
  }
  EXPECT_EQ(aim::worth_of(w.units, aim::ShotPlan{round, 0, from, 0.001, 0.006, AiSkill::Normal}, 2), 0.0);
  EXPECT_GE(aim::worth_of(w.units, aim::ShotPlan{round, 0, from, 0.001, 0.006, AiSkill::Normal}, 1), 0.0);
}

TEST(Spread, TheMemoryKeepsEightSpotsForTwentySecondsAfterTheirLastHit) {
  AimMemory m;
  for (int k = 0; k < 8; ++k) m.note(1, Vec2{2.0 * k, 0}, std::nullopt, false, false, std::nullopt, 0.0);
  ASSERT_EQ(m.spots.size(), 8u);
  EXPECT_EQ(m.spots.front().until, 20.0);
  m.note(1, Vec2{100, 0}, std::nullopt, false, false, std::nullopt, 1.0);
  ASSERT_EQ(m.spots.size(), 8u);
  EXPECT_EQ(m.spots.front().at, (Vec2{2, 0})) << "the ninth pushed out the oldest";
  // A spot hit again 19 s later lives for 20 s more; a second failure in a
  // row is a lesson, and so is the first round that gets through.
  const std::uint32_t lessons = m.lessons;
  m.note(1, Vec2{2.3, 0}, std::nullopt, false, false, std::nullopt, 19.0);
  EXPECT_EQ(m.spots.front().until, 39.0);
  EXPECT_EQ(m.spots.front().failed, 2);
  EXPECT_EQ(m.lessons, lessons + 1);
  m.note(1, Vec2{2, 0}, std::nullopt, true, true, std::nullopt, 20.0);
  EXPECT_EQ(m.spots.front().failed, 0);
  EXPECT_TRUE(m.spots.front().pierced);
  EXPECT_EQ(m.lessons, lessons + 2);
  // A hit near the aim point is booked on it.
  AimMemory on_aim;
  AimChoice choice;
  choice.target = 1;
  choice.local = Vec2{0.5, 0.5};
  on_aim.note(1, Vec2{1.0, 1.9}, Vec2{0, 1}, false, false, choice, 0.0);
  EXPECT_EQ(on_aim.spots.at(0).at, choice.local);
}

TEST(Spread, AHitSharesASpotOnlyWhenNearerThanEightTenths) {
  // A hit 0.8 m from a spot is a spot of its own, so no two spots of one
  // target lie nearer than that; a hit a hair nearer shares the spot.
  AimMemory m;
  m.note(1, Vec2{0, 0}, std::nullopt, false, false, std::nullopt, 0.0);
  m.note(1, Vec2{0.8, 0}, std::nullopt, false, false, std::nullopt, 0.0);
  ASSERT_EQ(m.spots.size(), 2u);
  EXPECT_EQ(m.spots[0].failed, 1);
  EXPECT_EQ(m.spots[1].failed, 1);
  m.note(1, Vec2{0.799, 0}, std::nullopt, false, false, std::nullopt, 0.0);
  ASSERT_EQ(m.spots.size(), 2u);
  EXPECT_EQ(m.spots[0].failed, 2);
}

// A shot of unit 0 that struck unit 1's hull plate of 100 mm along the path
// and stopped that deep in it.
Shot stopped_shot(const World& w, double depth) {
  Shot s;
  s.time = 1.0;
  s.shooter = 0;
  s.mount = 0;
  s.origin = w.units[0].com();
  s.owners = {Owner{Owner::Unit{1, Part{}}}};
  s.unit_poses = {w.units[0].pose, w.units[1].pose};
  Event impact;
  impact.pos = w.units[1].com();
  impact.target = 0;
  impact.event = EventKind{EventKind::Impact{MaterialId{1}, 0.0, 0.1, 0.1}};
  Event stop = impact;
  stop.event = EventKind{EventKind::Stopped{depth}};
  s.result.events = {impact, stop};
  return s;
}

TEST(Spread, AShellThatStoppedHalfWayThroughThePlateIsNoFailure) {
  World w = test::square();
  w.add_unit(Unit("me", 0, Brain{}, test::light_tank(), Pose{{-100, 0}, 0.0}));
  w.add_unit(Unit("it", 1, Brain{}, test::light_tank(), Pose{{0, 0}, 0.0}));
  w.time = 2.0;
  for (const auto& [depth, spots] : {std::pair{0.06, 0u}, {0.04, 1u}}) {
    w.shots = {stopped_shot(w, depth)};
    AimMemory m;
    m.observe(w, 0, std::nullopt, std::nullopt);
    EXPECT_EQ(m.spots.size(), spots) << depth;
    EXPECT_EQ(m.read, 1.0);
    // Each shot is learnt from once; another gun's shots are not this gunner's.
    m.observe(w, 0, std::nullopt, std::nullopt);
    EXPECT_EQ(m.spots.size(), spots);
    AimMemory other;
    const std::vector<std::size_t> guns{5};
    other.observe(w, 0, guns, std::nullopt);
    EXPECT_TRUE(other.spots.empty());
  }
  // The spot is forgotten once its time is up.
  AimMemory m;
  m.observe(w, 0, std::nullopt, std::nullopt);
  ASSERT_EQ(m.spots.size(), 1u);
  w.time = 21.9;
  m.observe(w, 0, std::nullopt, std::nullopt);
  EXPECT_EQ(m.spots.size(), 1u);
  w.time = 22.0;
  m.observe(w, 0, std::nullopt, std::nullopt);
  EXPECT_TRUE(m.spots.empty());
}

}  // namespace
}  // namespace sim
