// Test plates on the line of fire, what counts as getting through one, and
// the search for the thickest plate a round gets through, first against
// scripted answers and then with the shot simulator.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "sim/benchmark/plate_shots.hpp"
#include "sim/benchmark/stand.hpp"
#include "sim/design/mount.hpp"
#include "sim/shell/shell_model.hpp"
#include "tests/sim/benchmark/munition_rounds.hpp"

namespace sim::benchmark::munition {
namespace plate_shots_test {

using namespace munition_fixtures;

using std::numbers::pi;


Event event_at(ProjectileKind kind, Vec2 pos, std::size_t target, EventKind what) {
  Event e;
  e.kind = kind;
  e.pos = pos;
  e.target = target;
  e.event = std::move(what);
  return e;
}

// A test of a plate that gets through up to `limit` m, counting its tries.
struct Scripted {
  double limit;
  std::vector<double> tried;
  bool operator()(double t) {
    tried.push_back(t);
    return t <= limit;
  }
};

}  // namespace plate_shots_test

using namespace plate_shots_test;

TEST(PlateShots, PlatesAreLaidAlongTheLineOfFire) {
  const PlateDescription descriptions[] = {
      {0.05, 0.0, steel}, {0.02, pi / 2.0, steel}, {0.01, pi / 3.0, MaterialId{3}}};
  const std::vector<LaidPlate> laid = lay_plates(descriptions);
  ASSERT_EQ(laid.size(), 3u);
  EXPECT_DOUBLE_EQ(laid[0].width, 8.2);
  EXPECT_DOUBLE_EQ(laid[0].plate.centre.x, 0.025);
  EXPECT_DOUBLE_EQ(laid[0].plate.centre.y, 0.0);
  // At 90° the cosine is floored at 0.05: 8 + 80 t wide, 20 t + 0.5 m to the next plate.
  EXPECT_DOUBLE_EQ(laid[1].width, 8.0 + 80.0 * 0.02);
  EXPECT_NEAR(laid[1].plate.centre.x, 0.55, 1e-12);
  EXPECT_NEAR(laid[1].plate.centre.y, 0.01, 1e-12);
  EXPECT_DOUBLE_EQ(laid[1].plate.angle, pi / 2.0);
  EXPECT_NEAR(laid[2].plate.centre.x, 0.55 + 20.0 * 0.02 + 0.5 + 0.25 * 0.01, 1e-12);
  EXPECT_DOUBLE_EQ(laid[2].thickness, 0.01);
  EXPECT_TRUE(laid[2].plate.shape.arrangement.bounds);
}

TEST(PlateShots, WhatCountsAsGettingThrough) {
  const LaidPlate p = test_plate(0.0, 0.02, 0.0, steel, 8.0);
  const EventKind through{EventKind::Perforation{0.02, 300.0}};
  struct Case {
    const char* what;
    ShotResult shot;
    bool expected;
  };
  std::vector<Case> cases;
  cases.push_back({"the round past the middle", {}, true});
  cases.back().shot.events.push_back(event_at(ProjectileKind::Shell, {0.02, 0.0}, 0, through));
  cases.push_back({"its jet", {}, true});
  cases.back().shot.events.push_back(event_at(ProjectileKind::Jet, {0.015, 0.3}, 0, through));
  cases.push_back({"a submunition", {}, true});
  cases.back().shot.events.push_back(event_at(ProjectileKind::Submunition, {0.02, -1.0}, 0, through));
  cases.push_back({"spall and fragments only", {}, false});
  cases.back().shot.events.push_back(event_at(ProjectileKind::Spall, {0.02, 0.0}, 0, through));
  cases.back().shot.events.push_back(event_at(ProjectileKind::Fragment, {0.02, 0.0}, 0, through));
  cases.push_back({"the round before the middle", {}, false});
  cases.back().shot.events.push_back(event_at(ProjectileKind::Shell, {0.005, 0.0}, 0, through));
  cases.push_back({"another plate", {}, false});
  cases.back().shot.events.push_back(event_at(ProjectileKind::Shell, {0.02, 0.0}, 1, through));
  cases.push_back({"a stop", {}, false});
  cases.back().shot.events.push_back(
      event_at(ProjectileKind::Shell, {0.02, 0.0}, 0, EventKind{EventKind::Stopped{0.019}}));
  cases.push_back({"a crater to the back face", {}, true});
  cases.back().shot.craters.push_back(Crater{0, {-0.01, 0.0}, 0.02 - 1e-7, 0.0, 0});
  cases.push_back({"a crater short of it", {}, false});
  cases.back().shot.craters.push_back(Crater{0, {-0.01, 0.0}, 0.0199, 0.0, 0});
  for (const Case& c : cases) EXPECT_EQ(got_through(c.shot, p, 0), c.expected) << c.what;

  // Past the middle of a tilted plate is along its own thickness.
  const LaidPlate tilted = test_plate(0.0, 0.02, pi / 4.0, steel, 8.0);
  ShotResult along;
  along.events.push_back(event_at(ProjectileKind::Shell, tilted.plate.centre + Vec2{0.006, 0.006}, 0, through));
  EXPECT_TRUE(got_through(along, tilted, 0));
  along.events[0].pos = tilted.plate.centre + Vec2{0.006, -0.007};
  EXPECT_FALSE(got_through(along, tilted, 0));
}

TEST(PlateShots, TheThicknessSearch) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double limit;  // what the plate test gets through
    double guess;
    double first;  // the first thickness tried after 0.5 mm
  };
  const Case cases[] = {
      {0.104, 0.104, 0.104}, {0.104, 0.0, 0.002}, {0.104, 50.0, 20.0}, {0.104, nan, 1.0}, {0.3, 0.01, 0.01},
      {0.0012, 0.02, 0.02},  {0.0012, 0.002, 0.002}, {5.0, 1.0, 1.0}, {0.0509, 0.0509, 0.0509},
  };
  for (const Case& c : cases) {
    Scripted test{c.limit, {}};
    const double found = limit(test, c.guess);
    ASSERT_GE(test.tried.size(), 2u);
    EXPECT_EQ(test.tried[0], 0.0005);
    EXPECT_EQ(test.tried[1], c.first) << c.limit << " from " << c.guess;
    EXPECT_LE(test.tried.size(), 52u);
    EXPECT_LE(found, c.limit);
    EXPECT_GE(found, c.limit - std::max(0.005 * found, 0.0005) - 1e-12) << c.limit << " from " << c.guess;
  }

  // Not even 0.5 mm: one try.
  Scripted none{0.0003, {}};
  EXPECT_EQ(limit(none, 0.1), 0.0);
  EXPECT_EQ(none.tried.size(), 1u);

  // Through everything: the last thickness below the 20 m cap, no halving.
  Scripted all{std::numeric_limits<double>::infinity(), {}};
  const double top = limit(all, 1.0);
  EXPECT_LE(top, 20.0);
  EXPECT_GT(top * 1.6, 20.0);
  EXPECT_EQ(all.tried.back(), top);

  // Through 0.5 mm but not 2 mm: no shrinking below the 2 mm start.
  Scripted thin{0.0012, {}};
  limit(thin, 0.002);
  for (double t : thin.tried) EXPECT_TRUE(t == 0.0005 || t == 0.002 || (t > 0.0005 && t < 0.002)) << t;
}

TEST(PlateShots, ShotsWithTheSimulator) {
  const Shell ap = *arriving(stock_shell("75 mm AP"), 100.0);
  EXPECT_TRUE(through_plates(ap, {0.05, 0.0, steel}, 1));
  EXPECT_FALSE(through_plates(ap, {0.3, 0.0, steel}, 1));
  EXPECT_TRUE(glances_off(ap, 0.05, 1, 89.0));
  EXPECT_FALSE(glances_off(ap, 0.05, 1, 0.0));
  EXPECT_TRUE(spaced_through(ap, 1, 0.05));
  EXPECT_FALSE(spaced_through(ap, 1, 0.3));
  const double found = limit([&](double t) { return through_plates(ap, {t, 0.0, steel}, 7); }, 0.1);
  EXPECT_GT(found, 0.08);
  EXPECT_LT(found, 0.13);

  // A plate tilted back reaches behind x = 0: the shot starts 0.6 m before its edge.
  const PlateDescription tilted{0.05, pi / 3.0, steel};
  const LaidPlate laid = lay_plates(std::span(&tilted, 1))[0];
  const double standoff = std::sin(pi / 3.0) * laid.width / 2.0 - laid.plate.centre.x;
  ASSERT_GT(standoff, 0.0);
  const ShotResult shot = plate_shot(ap, tilted, 3);
  ASSERT_FALSE(shot.segments.empty());
  EXPECT_NEAR(shot.segments[0].a.x, -(0.6 + standoff), 1e-9);
}

}  // namespace sim::benchmark::munition
