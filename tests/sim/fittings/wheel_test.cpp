/*
 * Checks the wheel rules from size limits to labels, mirrored pairs, JSON and the stiffness that
 * follows from a wheel's state. Wheels are built by one helper that leaves angle, driven, steered
 * and lock at their defaults, so each test changes just what it is about. Labels and pairs depend
 * on the whole list, so those tests compare results by position. Positive x is towards the front
 * and positive y is to the left.
 */
#include "sim/fittings/wheel.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <numbers>

#include "sim/core/json.hpp"
#include "sim/core/angles.hpp"
#include "tests/sim/numbers.hpp"

namespace sim {
namespace {

Wheel wheel_at(double x, double y, std::string name = {}) {
  Wheel w;
  w.name = std::move(name);
  w.pos = {x, y};
  w.diameter = 0.9;
  w.width = 0.3;
  return w;
}

// The rules have an order: a wheel 0.19999 across and 0 wide breaks two of them and gets the
// sentence about its diameter. An empty sentence stands for a wheel that passes. The limits
// themselves are allowed, as 0.2 by 0.05 and 3.0 by 1.5 show. The lock's range matters only when
// the wheel is steered, but a NaN lock fails on any wheel. The upper limit has a small tolerance:
// pi / 3 + 1e-9 passes and about 2e-9 over does not.
TEST(WheelValidate, FirstBrokenRule) {
  const auto with = [](auto change) {
    Wheel w = wheel_at(0, 0);
    change(w);
    return w;
  };
  const std::pair<Wheel, std::string> cases[] = {
      {with([](Wheel& w) { w.diameter = 0.2; w.width = 0.05; }), ""},
      {with([](Wheel& w) { w.diameter = 3.0; w.width = 1.5; }), ""},
      {with([](Wheel& w) { w.diameter = 0.19999; w.width = 0.0; }), "a wheel must be 0.2 m to 3 m across"},
      {with([](Wheel& w) { w.diameter = 3.00001; }), "a wheel must be 0.2 m to 3 m across"},
      {with([](Wheel& w) { w.width = 1.6; }), "a tyre must be 50 mm to 1.5 m wide"},
      {with([](Wheel& w) { w.lock = 0.0; }), ""},
      {with([](Wheel& w) { w.lock = sim::half_pi; }), ""},
      {with([](Wheel& w) { w.lock = 0.0; w.steered = true; }),
       "a steered wheel's lock must be more than 0 and at most 60 degrees"},
      {with([](Wheel& w) { w.lock = std::numbers::pi / 3.0; w.steered = true; }), ""},
      {with([](Wheel& w) { w.lock = std::numbers::pi / 3.0 + 1e-9; w.steered = true; }), ""},
      {with([](Wheel& w) { w.lock = 1.0471975531965977; w.steered = true; }),
       "a steered wheel's lock must be more than 0 and at most 60 degrees"},
      {with([](Wheel& w) { w.lock = nan; }), "wheel geometry is not a number"},
  };
  for (const auto& [w, sentence] : cases) {
    const auto r = w.validate();
    EXPECT_EQ(r ? std::string() : r.error(), sentence) << json::to_text(w);
  }
}

TEST(WheelOutline, SteeredWheelsSweepBothLocks) {
  Wheel w = wheel_at(1.0, 0.5);
  EXPECT_EQ(w.swept_outlines().size(), 1u);
  w.steered = true;
  const auto swept = w.swept_outlines();
  ASSERT_EQ(swept.size(), 3u);
  // The order is straight ahead, then the positive lock, then the negative one.
  EXPECT_EQ(swept[0], w.outline(0.0));
  EXPECT_EQ(swept[1], w.outline(w.lock));
  EXPECT_EQ(swept[2], w.outline(-w.lock));
  const auto rest = w.outline(0.0);
  // Half of 0.9 by 0.3 is 0.45 by 0.15, so about (1.0, 0.5) the lowest corner is (0.55, 0.35) and
  // the opposite one, two places on, is (1.45, 0.65).
  EXPECT_EQ(rest[0], (Vec2{0.55, 0.35}));
  EXPECT_EQ(rest[2], (Vec2{1.45, 0.65}));
}

// Each side is ranked by itself from the largest x down, and labels come back in input order. A
// lone wheel gets no place, two are front and rear, three add a middle, and four are numbered from
// the front.
TEST(WheelLabels, SideAndPlaceFrontToRear) {
  std::vector<Wheel> four{wheel_at(2, 1), wheel_at(-2, 1), wheel_at(2, -1), wheel_at(-2, -1), wheel_at(0, 0)};
  EXPECT_EQ(wheels::wheel_labels(four), (std::vector<std::string>{"left front wheel", "left rear wheel",
                                                                   "right front wheel", "right rear wheel",
                                                                   "centre wheel"}));
  std::vector<Wheel> row{wheel_at(0, 1), wheel_at(3, 1), wheel_at(-1.5, 1), wheel_at(1.5, 1)};
  EXPECT_EQ(wheels::wheel_labels(row), (std::vector<std::string>{"left number 3 wheel", "left number 1 wheel",
                                                                  "left number 4 wheel", "left number 2 wheel"}));
  // Up to 0.05 m either side of the axis counts as centre, so 0.05 is centre and 0.0501 is left.
  std::vector<Wheel> three{wheel_at(1, 0.05), wheel_at(0, 0.0501), wheel_at(-1, -0.05), wheel_at(0, 0.0)};
  EXPECT_EQ(wheels::wheel_labels(three),
            (std::vector<std::string>{"centre front wheel", "left wheel", "centre rear wheel", "centre middle wheel"}));
  // A named wheel keeps its name and still takes its place in the ranking.
  std::vector<Wheel> named{wheel_at(2, 1, "spare"), wheel_at(1, 1), wheel_at(1, 1)};
  EXPECT_EQ(wheels::wheel_labels(named),
            (std::vector<std::string>{"spare", "left middle wheel", "left rear wheel"}));
}

TEST(WheelPair, MirrorAcrossTheLongAxis) {
  std::vector<Wheel> list{wheel_at(0, 0)};
  Wheel w = wheel_at(1.2, 0.8);
  w.angle = 0.1;
  // The result is the index of the first wheel added, 1 here as the list held one. The mirrored
  // wheel follows it, with y and angle negated.
  EXPECT_EQ(wheels::add_wheel_pair(list, w), 1u);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[1], w);
  EXPECT_EQ(list[2].pos, (Vec2{1.2, -0.8}));
  EXPECT_EQ(list[2].angle, -0.1);
  EXPECT_EQ(list[2].diameter, w.diameter);
}

TEST(WheelJson, DefaultsAndOmittedName) {
  auto w = json::from_str<Wheel>(R"({"pos":{"x":1,"y":2},"diameter":0.9,"width":0.3})");
  ASSERT_TRUE(w) << w.error();
  EXPECT_EQ(w->angle, 0.0);
  EXPECT_TRUE(w->driven);
  EXPECT_FALSE(w->steered);
  EXPECT_EQ(w->lock, 0.6108652381980153);
  EXPECT_TRUE(w->name.empty());
  EXPECT_EQ(json::to_string(*w),
            R"({"pos":{"x":1.0,"y":2.0},"angle":0.0,"diameter":0.9,"width":0.3,"driven":true,"steered":false,)"
            R"("lock":0.6108652381980153})");
  // An array may stop after the width, its fifth element, and the rest take defaults. Three
  // elements are too few, since diameter and width have none.
  auto arr = json::from_str<Wheel>(R"(["w",{"x":1,"y":2},0.5,0.9,0.3])");
  ASSERT_TRUE(arr) << arr.error();
  EXPECT_EQ(arr->name, "w");
  EXPECT_EQ(json::to_string(*arr).substr(0, 11), R"({"name":"w")");
  EXPECT_NE(json::from_str<Wheel>(R"(["w",{"x":1,"y":2},0.5])").error().find("struct Wheel with 8 elements"),
            std::string::npos);
  EXPECT_NE(json::from_str<Wheel>("7").error().find("expected struct Wheel"), std::string::npos);

  EXPECT_EQ(json::to_string(SteeringKind::Steered), R"("steered")");
  EXPECT_NE(json::from_str<SteeringKind>(R"("skid")").error().find("unknown variant `skid`, expected `differential` or `steered`"), std::string::npos);
}

TEST(WheelState, StiffnessAndStoredForm) {
  WheelState s;
  EXPECT_EQ(s.stiffness(), 1.0);
  s.pressure = 0.5;
  // Stiffness runs from 0.3 flat to 1 at full pressure: 0.3 + 0.7 * 0.5 = 0.65. Pressure above 1
  // adds nothing, and a broken wheel gets 0.3 whatever its pressure.
  EXPECT_DOUBLE_EQ(s.stiffness(), 0.65);
  s.pressure = 0.0;
  EXPECT_EQ(s.stiffness(), 0.3);
  s.pressure = 1.0;
  s.part.broken = true;
  EXPECT_EQ(s.stiffness(), 0.3);
  s.pressure = 2.0;
  s.part.broken = false;
  EXPECT_EQ(s.stiffness(), 1.0);

  const WheelState w{{0.5, false}, 0.25, 0.01, 2, -0.1};
  EXPECT_EQ(json::to_string(w),
            R"({"part":{"health":0.5,"broken":false},"pressure":0.25,"holes":0.01,"punctures":2,"steer":-0.1})");
  EXPECT_EQ(json::from_str<WheelState>(json::to_string(w)), w);
  EXPECT_EQ(json::from_str<WheelState>(R"([{"health":0.5,"broken":false},0.25,0.01,2,-0.1])"), w);
  // Unlike a wheel's optional fields, steer must be present in a stored state; an unknown field
  // such as spin is passed over.
  EXPECT_NE(json::from_str<WheelState>(R"({"part":{"health":1,"broken":false},"pressure":1,"holes":0,"punctures":0})")
                .error()
                .find("missing field `steer`"),
            std::string::npos);
  auto extra = json::from_str<WheelState>(
      R"({"part":{"health":1,"broken":false},"pressure":1,"holes":0,"punctures":0,"steer":0,"spin":3})");
  EXPECT_TRUE(extra);
}

}  // namespace
}  // namespace sim
