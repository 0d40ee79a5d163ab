// The Inspector's arc by numbers and the typed position of a single corner.
#include "client/windows/inspector.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>

#include <fmt/format.h>

#include "client/editor/editor_state.hpp"
#include "sim/armour/blueprint.hpp"
#include "sim/design/samples.hpp"
#include "tests/client/app/app_fixtures.hpp"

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

// The numbers of a drawn arc describe it again: "Add" would give the same arc.
TEST(InspectorModel, ADrawnArcsNumbersDescribeIt) {
  constexpr double pi = std::numbers::pi;
  const sim::StructArc arcs[] = {
      {{0.5, -0.25}, 0.8, 0.0, 2.0 * pi, 0},            // a full circle
      {{0.0, 0.0}, 1.0, 0.0, pi / 2.0, 0},              // a quarter from +x
      {{1.0, 2.0}, 0.3, -3.0, 1.0, 0},                  // from just past -180°
      {{-1.0, 0.0}, 2.0, 3.0, 5.0, 0},                  // running past the turn
      {{0.0, 0.0}, 0.001, 1.0, 2.0 * pi - 1e-6, 0},     // all but a sliver
  };
  for (const sim::StructArc& a : arcs) {
    const ArcNumbers n = numbers_of(a);
    const std::optional<sim::StructArc> back = arc_of(n);
    ASSERT_TRUE(back) << a.start;
    EXPECT_EQ(back->center, a.center);
    EXPECT_EQ(back->radius, a.radius);
    EXPECT_NEAR(back->sweep, a.sweep, 1e-9) << a.start;
    if (!n.full) {
      EXPECT_NEAR(std::remainder(back->start - a.start, 2.0 * pi), 0.0, 1e-12) << a.start;
    }
    EXPECT_TRUE(n.full || (n.from > -360.0 && n.to < 360.0)) << n.from << " " << n.to;
  }
}

// Three clicks of the Arc tool leave their arc in the Inspector's numbers.
TEST(InspectorModel, TheArcToolLeavesTheLastArcInTheNumbers) {
  app_test::AppFrames f;
  f.app->new_design();
  f.frame();
  // Click k: the pointer there in pass 3k, pressed and let go in the next.
  const auto click = [](int k, double x, double y) {
    return fmt::format("{} at {} {}\n{} press\n{} release\n{} mods\n", 3 * k, x, y, 3 * k + 1, 3 * k + 1, 3 * k + 2);
  };
  f.run("0 tool Arc\n" + click(0, 0.0, 0.0) + click(1, 1.0, 0.0) + click(2, 0.0, 1.0));
  ASSERT_EQ(f.app->editor.design.arcs.size(), 1u) << f.app->status;
  const ArcNumbers& n = f.app->designer.inspector.arc;
  EXPECT_NEAR(n.x, 0.0, 1e-9);
  EXPECT_NEAR(n.y, 0.0, 1e-9);
  EXPECT_NEAR(n.radius, 1.0, 1e-9);
  EXPECT_FALSE(n.full);
  EXPECT_NEAR(n.from, 0.0, 1e-6);
  EXPECT_NEAR(n.to, 90.0, 1e-6);
  EXPECT_EQ(add_typed_arc(f.app->editor, n), "Arc not added: it is already there or too small");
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
