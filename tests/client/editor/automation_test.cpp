// Loader arms and rails: their edits with mirror twins, what an arm
// reaches, a rail's words and the machinery's mass and power.

#include "client/editor/automation.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <variant>

#include "client/selection/part_kind.hpp"
#include "sim/automation/automation.hpp"
#include "sim/design/design.hpp"
#include "sim/core/angles.hpp"
#include "tests/client/editor/editor_fixtures.hpp"

namespace client {
namespace {

using sim::Vec2;

TEST(Machinery, MassPowerAndARailsWords) {
  sim::Blueprint d = test::open_box();
  d.arms.push_back({"arm 1", {0.0, 0.0}, 1.5, sim::ArmClass::medium, 0.0, two_pi});
  d.rails.push_back({"rail 1", {{-1.0, 1.5}, {1.0, 1.5}}, {}});
  const EditorState e(d);
  ASSERT_EQ(e.compiled.vehicle.arms.size(), 1u);
  ASSERT_EQ(e.compiled.vehicle.rails.size(), 1u);
  const auto totals = automation::machinery_totals(e.compiled.vehicle);
  EXPECT_NEAR(totals.first, 335.0, 1e-9);
  EXPECT_NEAR(totals.second, 7000.0, 1e-9);
  EXPECT_EQ(automation::machinery_words(totals), "Arms and rails: 335 kg, up to 7 kW while they move");

  const sim::Rail short_rail{"r", {{0.0, 0.0}, {0.5, 0.0}}, {}};
  EXPECT_EQ(automation::rail_words(short_rail), "0.50 m, 1.0 s end to end, 2 stops");
  const sim::Rail long_rail{"r", {{0.0, 0.0}, {3.0, 0.0}}, {1.5}};
  EXPECT_EQ(automation::rail_words(long_rail), "3.00 m, 2.8 s end to end, 3 stops");
  EXPECT_EQ(automation::cart_time(0.0), 0.0);
}

TEST(Arms, AddedWithTheirTwinsAndEditedTogether) {
  EditorState e(test::open_box());
  e.symmetry = true;
  const std::size_t steps = e.undo_stack.size();
  const std::size_t i = e.add_arm({0.5, 1.0});
  ASSERT_EQ(e.design.arms.size(), 2u);
  EXPECT_EQ(i, 0u);
  EXPECT_EQ(e.design.arms[0].name, "arm 1");
  EXPECT_EQ(e.design.arms[1].name, "arm 2");
  EXPECT_EQ(e.design.arms[1].pos, (Vec2{0.5, -1.0}));
  EXPECT_EQ(e.undo_stack.size(), steps + 1);

  e.set_arm_reach(0, 9.0);  // held to 3 m
  EXPECT_EQ(e.design.arms[0].reach, 3.0);
  EXPECT_EQ(e.design.arms[1].reach, 3.0);
  EXPECT_EQ(e.set_arm_class(1, sim::ArmClass::heavy), "Arm 'arm 2' is now heavy");
  EXPECT_EQ(e.design.arms[0].class_, sim::ArmClass::heavy);
  EXPECT_FALSE(e.set_arm_class(1, sim::ArmClass::heavy));
  e.set_arm_arc(0, 90.0, true, 120.0);
  // A full circle made limited becomes a half circle; the twin faces the mirror way.
  EXPECT_NEAR(e.design.arms[0].arc, pi, 1e-12);
  EXPECT_NEAR(e.design.arms[0].facing, pi / 2, 1e-12);
  EXPECT_NEAR(e.design.arms[1].facing, -pi / 2, 1e-12);
  e.set_arm_arc(0, 90.0, true, 120.0);
  EXPECT_NEAR(e.design.arms[0].arc, 120.0 * pi / 180.0, 1e-12);
  e.move_arm(0, {1.0, 2.0});
  EXPECT_EQ(e.design.arms[1].pos, (Vec2{1.0, -2.0}));
  EXPECT_EQ(e.undo_stack.size(), steps + 6);

  // A taken name or a blank one changes nothing.
  const sim::Blueprint before = e.design;
  e.rename_arm(0, "arm 2");
  e.rename_arm(0, "   ");
  e.move_arm(7, {0.0, 0.0});
  EXPECT_EQ(e.design, before);
  EXPECT_EQ(e.undo_stack.size(), steps + 6);
  e.rename_arm(0, "  loader  ");
  EXPECT_EQ(e.design.arms[0].name, "loader");
  EXPECT_EQ(automation::fresh_arm_name(e.design.arms, e.design.arms.size()), "arm 3");
}

TEST(Rails, StopsAndPointsWithTheMirrorTwin) {
  sim::Blueprint d = test::open_box();
  d.rails.push_back({"rail 1", {{0.0, 1.0}, {2.0, 1.0}}, {}});
  d.rails.push_back({"rail 2", {{2.0, -1.0}, {0.0, -1.0}}, {}});  // the mirror, run the other way
  EditorState e(d);
  e.symmetry = true;
  const std::vector<double> stops{0.5};
  ASSERT_TRUE(e.set_rail_stops(0, stops));
  EXPECT_EQ(e.design.rails[1].stops, std::vector<double>{1.5});
  const auto [changed, at] = e.insert_rail_point(0, {1.0, 1.2});
  ASSERT_TRUE(changed);
  EXPECT_EQ(at, 1u);
  EXPECT_EQ(e.design.rails[0].points[1], (Vec2{1.0, 1.0}));
  ASSERT_EQ(e.design.rails[1].points.size(), 3u);
  EXPECT_EQ(e.design.rails[1].points[1], (Vec2{1.0, -1.0}));
  // Past the far end the point extends the rail.
  EXPECT_EQ(e.insert_rail_point(0, {2.5, 1.0}), (std::pair{true, std::size_t{3}}));
  EXPECT_EQ(e.design.rails[0].points.back(), (Vec2{2.5, 1.0}));
  EXPECT_EQ(e.design.rails[1].points.front(), (Vec2{2.5, -1.0}));
  EXPECT_FALSE(e.set_rail_stops(5, stops));
  EXPECT_EQ(automation::fresh_rail_name(e.design.rails, 2), "rail 3");
}

TEST(Touches, WhatAnArmReachesAsTheDesignStands) {
  sim::Blueprint d = test::open_box();
  d.arms.push_back({"arm 1", {0.0, 0.0}, 1.5, sim::ArmClass::medium, 0.0, two_pi});
  d.arms.push_back({"arm 2", {1.2, 0.0}, 1.0, sim::ArmClass::light, 0.0, two_pi});
  d.rails.push_back({"rail 1", {{-1.0, 1.0}, {1.0, 1.0}}, {}});
  sim::AmmoRack rack;
  rack.name = "near";
  rack.pos = {-1.0, -0.6};
  rack.length = 0.6;
  rack.width = 0.4;
  d.racks.push_back(rack);
  rack.name = "far";
  rack.pos = {-2.3, -2.3};
  d.racks.push_back(rack);
  const EditorState e(d);
  const sim::Vehicle& v = e.compiled.vehicle;
  ASSERT_EQ(v.arms.size(), 2u);
  const std::vector<automation::Touch> touches = automation::live_touches(v, 0);
  std::vector<std::string> names;
  for (const automation::Touch& t : touches) {
    names.push_back(automation::spot_name(t.spot, v));
    EXPECT_LE(sim::geom::length(t.point - d.arms[0].pos), 1.5 + 1e-9) << names.back();
  }
  EXPECT_NE(std::ranges::find(names, "rack 'near'"), names.end());
  EXPECT_EQ(std::ranges::find(names, "rack 'far'"), names.end());
  EXPECT_NE(std::ranges::find(names, "arm 'arm 2', hand to hand"), names.end());
  EXPECT_TRUE(std::ranges::any_of(touches, [](const automation::Touch& t) {
    return std::holds_alternative<sim::Spot::Stop>(t.spot.value);
  }));
  EXPECT_TRUE(automation::live_touches(v, 9).empty());
}

}  // namespace
}  // namespace client
