// What stands on the walls a re-solve moved follows them: the designs are
// built by hand, the re-solve's result written in (a 4 x 2 m hull grown to
// 6 x 2 m about its centre, a circle grown from 1 to 1.5 m), and every
// place worked out by hand.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "client/selection/follow.hpp"
#include "sim/design/design.hpp"
#include "sim/fittings/door.hpp"
#include "sim/fittings/drivetrain.hpp"
#include "sim/fittings/rack.hpp"
#include "sim/fittings/wheel.hpp"
#include "tests/client/sketch/sketch_fixtures.hpp"

namespace client {
namespace {

using sim::Blueprint;
using sim::Vec2;
using namespace sketch::test;
using K = SelPart::Kind;

constexpr double tol = 1e-12;

void expect_near(Vec2 got, Vec2 want, const char* what) {
  EXPECT_NEAR(got.x, want.x, tol) << what;
  EXPECT_NEAR(got.y, want.y, tol) << what;
}

// The hull 4 x 2 m about the origin, its walls held by the sketch; the
// same hull grown to 6 m long: the ends moved 1 m out, the sides drawn
// 1.5 times as long about the middle.
Blueprint hull_of(double half_length) {
  Blueprint d("hull");
  rectangle(d.lines, d.sketch, -half_length, -1.0, half_length, 1.0, 1);
  return d;
}

Blueprint grown(const Blueprint& before) {
  Blueprint after = before;
  const Blueprint wide = hull_of(3.0);
  for (std::size_t i = 0; i < 4; ++i) after.lines[i] = wide.lines[i];
  return after;
}

sim::Turret small_turret() {
  sim::Turret t;
  t.name = "small";
  rectangle(t.lines, t.sketch, -0.4, -0.4, 0.4, 0.4, 1);
  return t;
}

TEST(FollowWalls, PartsOnAMovedWallGoWithItAndFittingsAgainstItStay) {
  Blueprint before = hull_of(2.0);
  before.add_door(sim::Door("in the rear wall", {-2.0, 0.3}, std::numbers::pi / 2.0, 0.6));
  before.add_door(sim::Door("in the side", {1.0, 1.0}, 0.0, 0.6));
  // 2.5 cm off the lower side, as the samples set their running gear.
  before.tracks.push_back(sim::Track{{-1.8, -1.25}, {1.8, -1.25}, 0.45});
  sim::Wheel wheel;
  wheel.pos = {1.0, 1.17};
  wheel.diameter = 0.8;
  wheel.width = 0.3;
  before.wheels.push_back(wheel);
  before.turrets.push_back(small_turret());
  before.mounts.push_back({"on the front", {2.0, 0.0}, 0.0, 0, false, sim::MountMode::Player});
  // 1.442 m long: its rear 2.9 cm off the rear wall; a rack alone in the middle.
  before.engines.push_back(sim::Engine{"diesel", {-1.25, 0.0}, 0.0, 150000.0});
  before.racks.push_back(sim::AmmoRack{});
  before.racks.back().name = "middle";
  before.racks.back().length = before.racks.back().width = 0.4;
  before.paints.push_back({{0.0, 0.0}, sim::MaterialId{1}});
  Blueprint after = grown(before);

  const follow::Followed f = follow::walls(after, before, Scope::hull());
  EXPECT_EQ(f.parts, (std::vector<SelPart>{{K::Track, 0}, {K::Mount, 0}, {K::Door, 0}, {K::Door, 1}, {K::Wheel, 0}}));
  EXPECT_EQ(f.left, (std::vector<SelPart>{{K::Engine, 0}}));
  EXPECT_EQ(f.ends, 0u);
  EXPECT_EQ(f.marks_dropped, 0u);

  // An end wall moves out whole; a side is drawn 1.5 times as long, its
  // parts keeping their share of it and their distance off it.
  expect_near(after.doors[0].pos, {-3.0, 0.3}, "the rear door");
  EXPECT_EQ(after.doors[0].angle, before.doors[0].angle);
  expect_near(after.doors[1].pos, {1.5, 1.0}, "the side door");
  expect_near(after.tracks[0].a, {-2.7, -1.25}, "the track's rear");
  expect_near(after.tracks[0].b, {2.7, -1.25}, "the track's front");
  EXPECT_EQ(after.tracks[0].width, 0.45);
  // A wheel is scaled as the selection's scale takes it: its length along the side too.
  expect_near(after.wheels[0].pos, {1.5, 1.17}, "the wheel");
  EXPECT_NEAR(after.wheels[0].diameter, 1.2, tol);
  EXPECT_NEAR(after.wheels[0].width, 0.3, tol);
  expect_near(after.mounts[0].pivot, {3.0, 0.0}, "the mount");
  expect_near(after.engines[0].pos, {-1.25, 0.0}, "the engine");
  EXPECT_EQ(after.racks, before.racks);
  ASSERT_EQ(after.paints.size(), 1u);
  EXPECT_LT(std::abs(after.paints[0].at.x), 3.0);
  EXPECT_LT(std::abs(after.paints[0].at.y), 1.0);
}

TEST(FollowWalls, AFittingAMovedWallComesOntoStaysAndIsCounted) {
  Blueprint before = hull_of(2.0);
  // A rack 0.4 m square whose front is 0.2 m behind the front wall, and a
  // door 0.3 m behind it: the wall comes 0.2 m in.
  before.racks.push_back(sim::AmmoRack{});
  before.racks.back().pos = {1.6, 0.0};
  before.racks.back().length = before.racks.back().width = 0.4;
  before.add_door(sim::Door("inside", {1.7, 0.5}, std::numbers::pi / 2.0, 0.6));
  Blueprint after = before;
  const Blueprint narrow = hull_of(1.8);
  for (std::size_t i = 0; i < 4; ++i) after.lines[i] = narrow.lines[i];
  const follow::Followed f = follow::walls(after, before, Scope::hull());
  EXPECT_EQ(f.left, (std::vector<SelPart>{{K::Rack, 0}}));
  EXPECT_TRUE(f.parts.empty());
  EXPECT_EQ(after.racks, before.racks);
  EXPECT_EQ(after.doors, before.doors);
}

TEST(FollowWalls, FreeLinesFollowOnlyWhereTheWallLeftTheirEnds) {
  Blueprint before = hull_of(2.0);
  struct Case {
    Vec2 a, b;          // a free line, as a cut leaves it
    Vec2 a_to, b_to;    // where its ends go
    std::size_t ends;   // of them moved
    const char* why;
  };
  const Case cases[] = {
      {{1.9, 0.3}, {2.0003, 0.3}, {1.9, 0.3}, {3.0003, 0.3}, 1, "0.3 mm past the front wall, which moves 1 m out"},
      {{1.9, -0.3}, {2.0015, -0.3}, {1.9, -0.3}, {2.0015, -0.3}, 0, "1.5 mm past it: not on the wall"},
      {{0.5, 0.5}, {0.5, 1.0}, {0.5, 0.5}, {0.5, 1.0}, 0, "on the side, which still passes there"},
      {{-2.0, 0.5}, {2.0, 0.5}, {-3.0, 0.5}, {3.0, 0.5}, 2, "from the rear wall to the front one"},
  };
  for (const Case& c : cases) before.lines.push_back(line(c.a, c.b, 0));
  Blueprint after = grown(before);
  const follow::Followed f = follow::walls(after, before, Scope::hull());
  std::size_t ends = 0;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    expect_near(after.lines[4 + i].a, cases[i].a_to, cases[i].why);
    expect_near(after.lines[4 + i].b, cases[i].b_to, cases[i].why);
    ends += cases[i].ends;
  }
  EXPECT_EQ(f.ends, ends);
  EXPECT_TRUE(f.parts.empty());
}

TEST(FollowWalls, TheRimOfAWellGoesWithItsWheelAndTheLinesJoinedToItKeepTheirCorners) {
  Blueprint before = hull_of(2.0);
  // A wheel across the side wall, 0.6 to 1.4 m along it, and the rim of its
  // well as a cut leaves it: 0.5 mm off the wheel's ends, 0.3 mm past the
  // wall; a free line joined to the rear side's foot, and one far off.
  sim::Wheel wheel;
  wheel.pos = {1.0, 1.05};
  wheel.diameter = 0.8;
  wheel.width = 0.3;
  before.wheels.push_back(wheel);
  before.lines.push_back(line({0.5995, 0.95}, {0.5995, 1.0003}, 0));
  before.lines.push_back(line({1.4005, 1.0003}, {1.4005, 0.95}, 0));
  before.lines.push_back(line({0.2, 0.95}, {0.5995, 0.95}, 0));
  before.lines.push_back(line({-0.5, 0.5}, {-0.5, 0.7}, 0));
  Blueprint after = grown(before);
  const follow::Followed f = follow::walls(after, before, Scope::hull());
  EXPECT_EQ(f.parts, (std::vector<SelPart>{{K::Wheel, 0}}));
  EXPECT_EQ(f.cuts, 2u);
  EXPECT_EQ(f.ends, 1u);
  // The side drawn 1.5 times as long about the middle: the rim by the wheel's own map.
  expect_near(after.wheels[0].pos, {1.5, 1.05}, "the wheel");
  expect_near(after.lines[4].a, {0.89925, 0.95}, "the rear side's foot");
  expect_near(after.lines[4].b, {0.89925, 1.0003}, "the rear side past the wall");
  expect_near(after.lines[5].a, {2.10075, 1.0003}, "the front side past the wall");
  expect_near(after.lines[5].b, {2.10075, 0.95}, "the front side's foot");
  expect_near(after.lines[6].a, {0.2, 0.95}, "the joined line's far end stays");
  expect_near(after.lines[6].b, {0.89925, 0.95}, "its corner on the rim goes with it");
  expect_near(after.lines[7].a, {-0.5, 0.5}, "the line far off");
  expect_near(after.lines[7].b, {-0.5, 0.7}, "the line far off");
  EXPECT_EQ(follow::words(f), "1 wheel, 2 cut lines and 1 line end follow the walls");
}

TEST(FollowWalls, AroundAnArcThePartKeepsItsAngleAndItsDistanceOffTheCircle) {
  Blueprint before("round");
  before.arcs.push_back(arc({0.0, 0.0}, 1.0, 0.0, 2.0 * std::numbers::pi, 1));
  before.sketch.dimensions.push_back(dimension({Measure::Radius{1}}, "1"));
  before.add_door(sim::Door("north", {0.0, 1.02}, 0.0, 0.5));
  before.lines.push_back(line({0.5, 0.0}, {1.0002, 0.0}, 2));
  Blueprint after = before;
  after.arcs[0].radius = 1.5;
  const follow::Followed f = follow::walls(after, before, Scope::hull());
  EXPECT_EQ(f.parts, (std::vector<SelPart>{{K::Door, 0}}));
  EXPECT_EQ(f.ends, 1u);
  expect_near(after.doors[0].pos, {0.0, 1.52}, "2 cm outside the circle at 90 degrees");
  expect_near(after.lines[0].b, {1.5002, 0.0}, "the free line's end at 0 degrees");
  expect_near(after.lines[0].a, {0.5, 0.0}, "its other end, off the circle");
}

TEST(FollowWalls, AGunThroughATurretsWallFollowsIt) {
  Blueprint before("turreted");
  sim::Turret t = small_turret();
  t.guns.push_back(sim::GunSlot{sim::Gun{}, {0.3, 0.0}, 0.0});
  t.guns.back().gun.caliber = 0.075;
  t.guns.back().gun.barrel_length = 2.0;
  before.turrets.push_back(t);
  Blueprint after = before;
  // The turret's front wall 0.1 m further out.
  after.turrets[0].lines[1].a.x = after.turrets[0].lines[1].b.x = 0.5;
  after.turrets[0].lines[0].b.x = after.turrets[0].lines[2].a.x = 0.5;
  const follow::Followed f = follow::walls(after, before, Scope::of_turret(0));
  ASSERT_EQ(f.parts, (std::vector<SelPart>{{K::Gun, 0}}));
  expect_near(after.turrets[0].guns[0].offset, {0.4, 0.0}, "the gun");
  EXPECT_TRUE(follow::walls(after, before, Scope::of_turret(3)).parts.empty());
}

TEST(FollowWalls, MarksAreCarriedFromTheDesignBeforeAndThoseNoFaceKeepsAreCounted) {
  Blueprint before = hull_of(2.0);
  before.paints = {{{1.0, 0.5}, sim::MaterialId{1}}, {{5.0, 5.0}, sim::MaterialId{1}}};  // the second paints nothing
  Blueprint after = grown(before);
  after.paints.clear();  // as the re-solve may have left them
  const follow::Followed f = follow::walls(after, before, Scope::hull());
  EXPECT_EQ(f.marks_dropped, 1u);
  ASSERT_EQ(after.paints.size(), 1u);
  EXPECT_EQ(after.paints[0].material, sim::MaterialId{1});

  // Nothing moved: nothing follows and nothing is written.
  Blueprint same = before;
  EXPECT_EQ(follow::walls(same, before, Scope::hull()), follow::Followed{});
  EXPECT_EQ(same, before);
}

TEST(FollowWalls, TheStatusSaysWhatFollowedStayedAndWasDropped) {
  struct Case {
    follow::Followed f;
    const char* words;
  };
  const Case cases[] = {
      {{}, ""},
      {{{{K::Door, 0}}, {}, 0, 0}, "1 door follows the walls"},
      {{{}, {}, 1, 0}, "1 line end follows the walls"},
      {{{{K::Track, 0}, {K::Door, 0}, {K::Track, 1}}, {}, 4, 0}, "2 tracks, 1 door and 4 line ends follow the walls"},
      {{{}, {{K::Engine, 0}}, 0, 0}, "1 engine stays where it stood"},
      {{{}, {{K::Engine, 0}, {K::Rack, 2}}, 0, 2}, "1 engine and 1 rack stay where they stood; 2 paint marks dropped"},
      {{{{K::Mount, 1}}, {}, 0, 1}, "1 mount follows the walls; 1 paint mark dropped"},
      {{{{K::Wheel, 0}, {K::Wheel, 1}}, {}, 0, 0, 4}, "2 wheels and 4 cut lines follow the walls"},
      {{{}, {}, 0, 0, 1}, "1 cut line follows the walls"},
  };
  for (const Case& c : cases) EXPECT_EQ(follow::words(c.f), c.words);
  EXPECT_EQ(follow::status("p1 = 7", ""), "p1 = 7");
  EXPECT_EQ(follow::status("p1 = 7", "1 door follows the walls"), "p1 = 7: 1 door follows the walls");
}

}  // namespace
}  // namespace client
