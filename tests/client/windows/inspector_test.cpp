// The Inspector's arc by numbers and the typed position of a single corner.
#include "client/windows/inspector.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "client/editor/editor_state.hpp"
#include "sim/design/blueprint.hpp"
#include "sim/design/samples.hpp"

using namespace client;
using namespace client::windows;

namespace inspector_window_test {

TEST(InspectorModel, ArcsByNumbers) {
  ArcNumbers n;
  n.full = false;
  n.from = n.to = 30.0;
  ASSERT_TRUE(arc_of(n));
  EXPECT_DOUBLE_EQ(arc_of(n)->sweep, 2.0 * std::numbers::pi);  // equal ends: a full circle
  n.from = 350.0;
  n.to = 10.0;
  EXPECT_NEAR(arc_of(n)->start, 350.0 * std::numbers::pi / 180.0, 1e-12);
  EXPECT_NEAR(arc_of(n)->sweep, 20.0 * std::numbers::pi / 180.0, 1e-9);
  n.full = true;
  n.to = std::numeric_limits<double>::quiet_NaN();
  EXPECT_FALSE(arc_numbers_valid(n));  // From and To are tested even for a full circle
  n.to = 10.0;
  n.radius = 0.0005;
  EXPECT_FALSE(arc_numbers_valid(n));
  EditorState e(sim::Blueprint("arcs"));
  EXPECT_EQ(add_typed_arc(e, n), "No arc: the radius must be a positive number");
  n.radius = 0.5;
  EXPECT_EQ(add_typed_arc(e, n), "Arc added (radius 500 mm)");
  EXPECT_EQ(e.design.arcs.size(), 1u);
  EXPECT_EQ(add_typed_arc(e, n), "Arc not added: it is already there or too small");

  EXPECT_EQ(radius_text(0.9994), "999 mm");
  EXPECT_EQ(radius_text(0.9995), "1.000 m");
  EXPECT_EQ(radius_text(100.0), "100 m");
  EXPECT_EQ(arc_step_text(0), "Click 1: the centre.");
  EXPECT_EQ(arc_step_text(3), "Click 3: where the arc ends. Click the start again for a full circle.");
}

TEST(InspectorModel, ATypedCornerMovesWithTheDrag) {
  EditorState e(sim::samples::box_hull(4.0, 2.0, 0.05));
  const sim::Vec2 corner = e.design.lines.front().a;
  e.click_armour(ArmourPick{ArmourPick::Kind::Node, corner, 0}, false);
  ASSERT_EQ(single_corner(e), std::optional<sim::Vec2>(corner));
  const std::size_t steps = e.undo_stack.size();
  ASSERT_TRUE(move_corner(e, {corner.x - 0.25, corner.y}));
  EXPECT_TRUE(e.drag_start.has_value());  // part of the interaction until it ends
  ASSERT_TRUE(single_corner(e));
  EXPECT_NEAR(single_corner(e)->x, corner.x - 0.25, 1e-9);
  EXPECT_FALSE(move_corner(e, {std::numeric_limits<double>::infinity(), 0.0}));
  e.end_interaction();
  EXPECT_EQ(e.undo_stack.size(), steps + 1);
}

}  // namespace inspector_window_test
