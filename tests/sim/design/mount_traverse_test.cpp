#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "sim/core/result.hpp"
#include "sim/design/mount.hpp"
#include "tests/sim/numbers.hpp"

namespace sim {
namespace {

const Traverse arc{0.0, 0.5, 1.0, false, false};  // -0.5 to 1 about 0
const Traverse circle{0.0, pi, pi, true, false};

TEST(Traverse, ClampKeepsAnglesOnTheArcAndTakesTheNearerEndOffIt) {
  const std::pair<double, double> cases[] = {
      {0.7, 0.7},
      {2.0, 1.0},
      {-2.0, -0.5},  // nearer to -0.5 than to 1 round the circle
      {pi, 1.0},     // |wrap(π + 0.5)| ≈ 2.64, |wrap(π - 1)| ≈ 2.14
      {0.7 + 2 * pi, 0.7},
  };
  for (const auto& [angle, clamped] : cases) EXPECT_NEAR(arc.clamp(angle), clamped, 1e-12) << angle;

  // Both ends equally far round the circle: the counter-clockwise end wins.
  const Traverse even{0.0, 1.0, 1.0, false, false};
  EXPECT_EQ(even.clamp(-pi), 1.0);
  // The result is the centre plus the offset, not wrapped.
  const Traverse far{3.0, 0.0, 0.5, false, false};
  EXPECT_NEAR(far.clamp(3.4), 3.4, 1e-12);
}

TEST(Traverse, Contains) {
  EXPECT_TRUE(arc.contains(0.9999999999));
  EXPECT_TRUE(arc.contains(-0.5));
  EXPECT_FALSE(arc.contains(1.001));
  EXPECT_FALSE(arc.contains(-0.6));
  for (const double a : {0.0, 3.0, -3.1, 100.0}) EXPECT_TRUE(circle.contains(a)) << a;
}

TEST(Traverse, StepGoesTheShortWayOnACircleAndNeverThroughTheBackOfAnArc) {
  // From 3 to -3 through π: +0.283..., not back through 0.
  EXPECT_NEAR(circle.step(3.0, -3.0, 1.0), 3.0 + (2 * pi - 6.0), 1e-12);
  EXPECT_NEAR(arc.step(0.9, -0.4, 0.2), 0.7, 1e-12);
  EXPECT_EQ(arc.step(0.2, 0.9, std::nan("")), 0.2);   // a NaN step moves nothing
  EXPECT_EQ(arc.step(0.2, 0.9, -1.0), 0.2);
  EXPECT_NEAR(arc.step(0.2, 5.0, 10.0), -0.5, 1e-12);  // 5 rad lies nearest the clockwise end
}

TEST(Traverse, DriveAcceleratesBrakesAndStopsOnTheTarget) {
  const Traverse wide{0.0, 2.0, 2.0, false, false};
  auto [angle, velocity] = wide.drive(0.0, 0.0, 1.0, 2.0, 10.0, 1.0 / 60.0);
  EXPECT_DOUBLE_EQ(velocity, 1.0 / 6.0);
  EXPECT_DOUBLE_EQ(angle, 1.0 / 360.0);
  double fastest = velocity;
  int ticks = 1;
  while ((angle != 1.0 || velocity != 0.0) && ticks < 600) {
    std::tie(angle, velocity) = wide.drive(angle, velocity, 1.0, 2.0, 10.0, 1.0 / 60.0);
    fastest = std::max(fastest, velocity);
    ++ticks;
  }
  EXPECT_EQ(angle, 1.0);
  EXPECT_EQ(velocity, 0.0);
  EXPECT_LE(fastest, 2.0);
  EXPECT_LT(ticks, 120);
}

TEST(Traverse, DriveStopsAtTheEndsAndRefusesToMoveWithoutPower) {
  EXPECT_EQ(arc.drive(0.3, 1.0, 0.9, 2.0, 0.0, 1.0 / 60.0), (std::pair{0.3, 0.0}));
  EXPECT_EQ(arc.drive(0.3, 1.0, 0.9, 0.0, 10.0, 1.0 / 60.0), (std::pair{0.3, 0.0}));
  EXPECT_EQ(arc.drive(0.3, 1.0, 0.9, 2.0, 10.0, 0.0), (std::pair{0.3, 0.0}));
  // Driving fast at the end: held there, the outward speed dropped.
  const auto [angle, velocity] = arc.drive(0.999, 2.0, 5.0 - 2 * pi, 2.0, 10.0, 1.0 / 60.0);
  EXPECT_EQ(angle, 1.0);
  EXPECT_LE(velocity, 0.0);
}

TEST(Traverse, ACorruptArcStopsTheThread) {
  const Traverse corrupt{0.0, -1.0, 0.5, false, false};  // room_pos below -room_neg
  EXPECT_THROW(corrupt.step(0.0, 0.1, 0.1), Panic);
  EXPECT_THROW(corrupt.drive(0.0, 0.0, 0.1, 1.0, 1.0, 0.1), Panic);
}

double polygon_area(const std::vector<Vec2>& p) {
  double s = 0.0;
  for (std::size_t i = 0; i < p.size(); ++i) s += geom::cross(p[i], p[(i + 1) % p.size()]);
  return std::fabs(s * 0.5);
}

geom::Box box_between(Vec2 lo, Vec2 hi) { return {lo, Vec2{hi.x, lo.y}, hi, Vec2{lo.x, hi.y}}; }

TEST(Rotor, TrimsHalfAMillimetreOffTheChosenEdges) {
  const Rotor r = Rotor::whole(box_between({-0.5, -0.5}, {0.5, 0.5}));
  ASSERT_TRUE(r.inner);
  EXPECT_NEAR(polygon_area(*r.inner), 0.999 * 0.999, 1e-12);
  EXPECT_EQ(r.near, 0.0);
  EXPECT_NEAR(r.far, std::sqrt(0.5), 1e-15);

  EXPECT_FALSE(Rotor::whole(box_between({0, 0}, {0.0008, 0.0008})).inner);

  // Only the bottom edge trimmed; the same for the clockwise corner order.
  const std::array<bool, 1> bottom{true};
  const Rotor one = Rotor::make(box_between({1, 0}, {2, 1}), bottom);
  ASSERT_TRUE(one.inner);
  EXPECT_NEAR(polygon_area(*one.inner), 0.9995, 1e-12);
  EXPECT_NEAR(one.near, 1.0, 1e-15);
  const geom::Box clockwise{Vec2{1, 0}, Vec2{1, 1}, Vec2{2, 1}, Vec2{2, 0}};
  EXPECT_NEAR(polygon_area(*Rotor::make(clockwise, bottom).inner), 0.9995, 1e-12);

  const std::array<bool, 5> fifth{false, false, false, false, true};
  EXPECT_THROW(Rotor::make(clockwise, fifth), Panic);
}

// A bar 0.9 m long from near the pivot, 0.1 m wide.
const geom::Box bar = box_between({0.1, -0.05}, {1.0, 0.05});

TEST(Sweep, RoomBeforeContact) {
  const std::vector<Rotor> rotors{Rotor::whole(bar)};
  // Nothing to meet: a full circle at once.
  Sweep empty = Sweep::build(rotors, {}, {}, {});
  EXPECT_EQ(empty.room(0.0, 1.0), std::nullopt);

  // A block 0.5 rad round the circle, 0.8 m out.
  const Vec2 c = Vec2::from_angle(0.5) * 0.8;
  const geom::Box block = box_between(c - Vec2{0.05, 0.05}, c + Vec2{0.05, 0.05});
  Sweep sweep = Sweep::build(rotors, {}, std::span(&block, 1), {});
  ASSERT_EQ(sweep.pairs.size(), 1u);
  const auto room = sweep.room(0.0, 1.0);
  ASSERT_TRUE(room);
  EXPECT_GT(*room, 0.3);
  EXPECT_LT(*room, 0.5);
  EXPECT_LE(sweep.clearance(*room, false).gap, 2e-6);
  EXPECT_GT(sweep.clearance(*room - 0.01, false).gap, 0.001);
  // The other way round it meets the block from behind.
  const auto back = sweep.room(0.0, -1.0);
  ASSERT_TRUE(back);
  EXPECT_GT(*back, 2 * pi - 0.8);
  EXPECT_LT(*back, 2 * pi - 0.5);
  EXPECT_LT(sweep.tests, 2000u);  // far from everything the steps are large

  // A block out of the bar's reach is never paired.
  const geom::Box far = box_between({3, 3}, {4, 4});
  EXPECT_TRUE(Sweep::build(rotors, {}, std::span(&far, 1), {}).pairs.empty());
}

TEST(Sweep, ArmourSharedAlongAnEdgeDoesNotStopTheTurn) {
  // The fixed plate lies against the bar's lower edge; turning up leaves it.
  const std::vector<Rotor> rotors{Rotor::whole(bar)};
  const geom::Box plate = box_between({0.1, -0.15}, {1.0, -0.05});
  Sweep sweep = Sweep::build(rotors, {}, std::span(&plate, 1), {});
  EXPECT_LE(sweep.clearance(0.0, false).gap, 2e-6);
  EXPECT_GT(sweep.clearance(0.0, true).gap, 2e-6);
  const auto room = sweep.room(0.0, 1.0);
  ASSERT_TRUE(room);
  EXPECT_GT(*room, pi);  // round nearly the whole circle, onto the plate's far side
}

TEST(Sweep, RoundObstacles) {
  const std::vector<Rotor> rotors{Rotor::whole(bar)};
  const std::pair<Vec2, double> post{Vec2{0.0, 0.6}, 0.05};
  Sweep sweep = Sweep::build(rotors, {}, {}, std::span(&post, 1));
  ASSERT_EQ(sweep.circles.size(), 1u);
  const auto room = sweep.room(0.0, 1.0);
  ASSERT_TRUE(room);
  EXPECT_GT(*room, 1.3);
  EXPECT_LT(*room, pi / 2);
}

TEST(Sweep, TheTestBudgetBoundsEveryCallOnTheSweep) {
  // Fifty thousand obstacles in one spot: every clearance costs about as many
  // tests, so the budget runs out while the bar is still closing in.
  const std::vector<Rotor> rotors{Rotor::whole(bar)};
  const Vec2 c = Vec2::from_angle(2.0) * 0.6;
  const std::vector<geom::Box> pile(50000, box_between(c - Vec2{0.01, 0.01}, c + Vec2{0.01, 0.01}));
  Sweep sweep = Sweep::build(rotors, {}, pile, {});
  const auto room = sweep.room(0.0, 1.0);
  ASSERT_TRUE(room);
  EXPECT_GT(*room, 0.0);
  EXPECT_LT(*room, 2.0);
  EXPECT_GE(sweep.tests, Sweep::budget);
  // At most one clearance's worth over the budget.
  EXPECT_LE(sweep.tests, Sweep::budget + pile.size() + pile.size() / 16);
  // The budget is the sweep's: the next call gets nothing.
  const std::uint64_t spent = sweep.tests;
  EXPECT_EQ(sweep.room(0.0, -1.0), 0.0);
  EXPECT_EQ(sweep.tests, spent);
}

// The wrap's short cut for angles within a turn of zero must give what the
// platform's remainder gives, to the bit, on both sides of every edge.
TEST(Traverse, WrapEqualsTheRemainderFormToTheBit) {
  const auto by_remainder = [](double x) {
    double r = std::fmod(x + pi, 2.0 * pi);
    if (r < 0.0) r += 2.0 * pi;
    return r - pi;
  };
  std::vector<double> xs = {0.0, -0.0, 1e-300, -1e-300, 1e308, -1e308, std::nan(""), INFINITY, -INFINITY};
  for (const double edge : {pi, -pi, 3.0 * pi, -3.0 * pi, 2.0 * pi, -2.0 * pi, 0.5, -2.5})
    for (double x = edge, k = 0; k < 4; ++k, x = std::nextafter(x, INFINITY)) {
      xs.push_back(x);
      xs.push_back(std::nextafter(edge, -INFINITY) - k * 1e-16);
    }
  for (int k = -2000; k <= 2000; ++k) xs.push_back(k * 0.00731 + 1e-17 * k);
  for (const double x : xs) {
    const double want = by_remainder(x);
    const double got = mount::wrap(x);
    if (std::isnan(want)) EXPECT_TRUE(std::isnan(got)) << x;
    else EXPECT_EQ(std::bit_cast<std::uint64_t>(got), std::bit_cast<std::uint64_t>(want)) << x;
  }
}

}  // namespace
}  // namespace sim
