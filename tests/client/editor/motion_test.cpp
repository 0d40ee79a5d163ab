// Ranges of motion: the range a mount has, dragging its ends in whole
// degrees, the clear path's plan shared per revision, and cutting it.

#include "client/editor/motion.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "client/editor/clear_plan.hpp"
#include "client/selection/part_kind.hpp"
#include "sim/design/design.hpp"
#include "sim/core/angles.hpp"
#include "tests/client/editor/editor_fixtures.hpp"

namespace client {
namespace {

using sim::Vec2;

constexpr double motion_degree = pi / 180.0;

// A turret in the middle of a 10 m hull, with a steel pillar at (0, 1.45)
// that its gun meets turning left.
sim::Blueprint pillar_design() {
  sim::Blueprint d = test::open_box(5.0, 0.2);
  d.turrets.push_back(test::small_turret("turret 1", 1));
  d.mounts.push_back({"mount 1", {0.0, 0.0}, 0.0, 0, false, sim::MountMode::Player});
  d.add_rect(-0.2, 1.3, 0.2, 1.6);
  d.paints.push_back({{0.0, 1.45}, test::steel});
  return d;
}

Vec2 at_bearing(double degrees) {
  return Vec2{std::cos(degrees * motion_degree), std::sin(degrees * motion_degree)} * 2.0;
}

TEST(MotionRange, FromTheTraverseAndDraggedInWholeDegrees) {
  EditorState e(pillar_design());
  const sim::Blueprint start = e.design;
  const auto range = e.motion_range(0);
  ASSERT_TRUE(range);
  EXPECT_GT(range->ccw, 0.0);
  EXPECT_LT(range->ccw, pi / 2);  // the pillar stops it
  EXPECT_LT(range->cw + range->ccw, two_pi);
  EXPECT_FALSE(e.motion_range(3));

  e.drag_motion_end(0, true, at_bearing(30.4));
  EXPECT_NEAR(e.motion_range(0)->ccw, 30 * motion_degree, 1e-12);
  e.drag_motion_end(0, false, at_bearing(-45.6));
  EXPECT_NEAR(e.motion_range(0)->cw, 46 * motion_degree, 1e-12);
  EXPECT_NEAR(e.motion_range(0)->ccw, 30 * motion_degree, 1e-12);
  // Ends that meet make a whole turn.
  e.drag_motion_end(0, false, at_bearing(170.0));
  e.drag_motion_end(0, true, at_bearing(179.6));
  EXPECT_EQ(e.motion_range(0), (MotionRange{pi, pi}));
  // The range is the editor's: the design does not change.
  EXPECT_EQ(e.design, start);
  e.drag_motion_end(4, true, at_bearing(10.0));  // no such mount: nothing
  EXPECT_EQ(e.motion_range(0), (MotionRange{pi, pi}));
}

TEST(ClearPath, ThePlanCutsThePillarAndIsShared) {
  sim::Blueprint d = pillar_design();
  sim::AmmoRack rack;
  rack.name = "in the way";
  rack.pos = {0.0, -1.5};
  rack.length = 0.6;
  rack.width = 0.4;
  d.racks.push_back(rack);
  EditorState e(d);
  e.drag_motion_end(0, false, at_bearing(-170.0));
  e.drag_motion_end(0, true, at_bearing(179.6));
  const auto plan = e.clear_path_plan(0);
  ASSERT_TRUE(plan);
  EXPECT_EQ(e.clear_path_plan(0), plan);  // the same plan, not worked out again
  EXPECT_NEAR(plan->cut_area, 0.4 * 0.3, 1e-9);
  double sum = 0.0;
  for (const auto& q : plan->cut) {
    double twice = 0.0;
    for (std::size_t i = 0; i < 4; ++i) twice += sim::geom::cross(q[i], q[(i + 1) % 4]);
    sum += std::fabs(twice) / 2.0;
  }
  EXPECT_NEAR(sum, plan->cut_area, 1e-12);
  // The rack stands in the way and is never moved: the gun still meets it.
  ASSERT_EQ(plan->blocking.size(), 1u);
  EXPECT_EQ(plan->blocking[0].part, Picked::of(Picked::Kind::Rack, 0));
  EXPECT_EQ(plan->blocking[0].label, "rack 'in the way'");
  EXPECT_EQ(plan->design.racks, e.design.racks);
  EXPECT_EQ(plan->design.mounts, e.design.mounts);

  const std::size_t steps = e.undo_stack.size();
  ASSERT_TRUE(e.clear_motion_path(0));
  EXPECT_EQ(e.undo_stack.size(), steps + 1);
  EXPECT_EQ(e.compiled.vehicle.hull.material_at({0.0, 1.45}).value, 0u);
  EXPECT_NE(e.compiled.vehicle.hull.material_at({4.9, 0.0}).value, 0u);  // the walls stay
  const auto after = e.clear_path_plan(0);
  ASSERT_TRUE(after);
  EXPECT_NE(after, plan);
  EXPECT_EQ(after->cut_area, 0.0);
  EXPECT_TRUE(after->cut.empty());
  e.pending_note.reset();
  EXPECT_FALSE(e.clear_motion_path(0));
  EXPECT_EQ(e.undo_stack.size(), steps + 1);
  EXPECT_EQ(e.pending_note, "Nothing cut: no hull armour stands in the path");
  EXPECT_FALSE(e.clear_path_plan(5));
  EXPECT_FALSE(e.clear_motion_path(5));
}

TEST(ClearPath, ARangeThatMeetsNothingClears) {
  EditorState e(pillar_design());
  e.drag_motion_end(0, true, at_bearing(20.0));
  e.drag_motion_end(0, false, at_bearing(-20.0));
  const auto plan = e.clear_path_plan(0);
  ASSERT_TRUE(plan);
  EXPECT_TRUE(plan->clears);
  EXPECT_EQ(plan->cut_area, 0.0);
  EXPECT_TRUE(plan->blocking.empty());
  EXPECT_EQ(plan->design, e.design);
}

}  // namespace
}  // namespace client
