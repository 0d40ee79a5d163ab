// The range of motion section: the fields' range, limiting it to what is
// free, and clearing the path, driven without a window.
#include <gtest/gtest.h>

#include <numbers>

#include "client/editor/clear_plan.hpp"
#include "client/editor/editor_state.hpp"
#include "client/editor/samples.hpp"
#include "client/windows/motion.hpp"
#include "client/workplace/tools.hpp"
#include "sim/core/angles.hpp"

using namespace client;
namespace window_motion = client::windows::motion;

namespace motion_window_test {

TEST(MotionWindow, TheFieldsMakeTheRange) {
  const double pi = std::numbers::pi;
  EXPECT_EQ(window_motion::range_of(200, 160, false), (MotionRange{pi, pi}));  // 360° in all
  EXPECT_EQ(window_motion::range_of(10, 20, true), (MotionRange{pi, pi}));
  const MotionRange r = window_motion::range_of(10, 0, false);
  EXPECT_EQ(r.cw, 0.0);
  EXPECT_DOUBLE_EQ(r.ccw, 10 * sim::degree);
  // The flag cleared beside the 180° each way a full circle shows: less
  // than a full circle, alike each way.
  const MotionRange unticked = window_motion::range_of(180, 180, false, true);
  EXPECT_DOUBLE_EQ(unticked.cw, 179 * sim::degree);
  EXPECT_DOUBLE_EQ(unticked.ccw, 179 * sim::degree);
  EXPECT_EQ(window_motion::range_of(180, 180, true, true), (MotionRange{pi, pi}));  // still ticked
}

// What a cut saves reads as the designer's other masses and prices do: in
// tonnes from 2 t, whole kilograms below, both with thousands separated.
TEST(MotionWindow, TheCutSavesAMassAndAPriceInTheirOwnTexts) {
  struct Case {
    double kg, cr;
    const char* line;
  };
  const Case cases[] = {
      {121199.4, 121199.4, "Cuts away 3.20 m² of hull armour: 121.20 t and 121,199 cr less."},
      {850.4, 1250.0, "Cuts away 3.20 m² of hull armour: 850 kg and 1,250 cr less."},
      // Below 2 t the kilograms are grouped as the credits beside them are.
      {1141.0, 1141.0, "Cuts away 3.20 m² of hull armour: 1,141 kg and 1,141 cr less."},
  };
  for (const Case& c : cases) {
    ClearPlan plan;
    plan.cut_area = 3.2;
    plan.mass_saved = c.kg;
    plan.price_saved = c.cr;
    plan.clears = true;
    EXPECT_EQ(window_motion::plan_view(plan).cut_line, c.line);
  }
}

TEST(MotionWindow, ClearingThePathCutsInOneStepThatUndoTakesBack) {
  EditorState e(blueprint(Sample::CasemateTank));
  workplace::Tools tools;
  ASSERT_FALSE(e.compiled.vehicle.mounts.empty());
  const sim::Traverse free = e.compiled.vehicle.mounts[0].traverse;
  ASSERT_FALSE(free.full_circle);
  // The compiled arc is shown until a range is wanted.
  EXPECT_EQ(window_motion::shown_range(e, 0), (MotionRange{free.room_neg, free.room_pos}));
  EXPECT_FALSE(window_motion::shown_range(e, 5));
  // A range well inside what the armour allows touches nothing.
  tools.clearing_path = 0;
  EXPECT_TRUE(window_motion::limit_to_free(e, tools, 0)->starts_with("Range of motion: "));
  EXPECT_FALSE(tools.clearing_path);
  EXPECT_EQ(e.motion_drag, (MotionDrag{0, MotionRange{free.room_neg, free.room_pos}}));
  window_motion::set_range(e, 0, MotionRange{free.room_neg / 2, free.room_pos / 2});
  ASSERT_TRUE(e.clear_path_plan(0));
  auto v = window_motion::plan_view(*e.clear_path_plan(0));
  EXPECT_FALSE(v.cuts);
  EXPECT_EQ(v.cut_line, "No hull armour is in the way of this range.");
  // Wider than the armour allows: it cuts.
  window_motion::set_range(e, 0, MotionRange{free.room_neg + 0.35, free.room_pos + 0.35});
  // Apply takes only a plan worked out already.
  tools.clearing_path = 0;
  EXPECT_FALSE(window_motion::apply_plan(e, tools, 0));
  ASSERT_TRUE(e.clear_path_plan(0));
  v = window_motion::plan_view(*e.clear_path_plan(0));
  ASSERT_TRUE(v.cuts);
  EXPECT_TRUE(v.cut_line.starts_with("Cuts away ")) << v.cut_line;
  const sim::Blueprint before = e.design;
  const std::size_t steps = e.undo_stack.size();
  tools.clearing_path = 0;
  const auto status = window_motion::apply_plan(e, tools, 0);
  ASSERT_TRUE(status);
  EXPECT_TRUE(status->starts_with("Path cleared: ")) << *status;
  EXPECT_FALSE(tools.clearing_path);
  EXPECT_EQ(e.undo_stack.size(), steps + 1);
  EXPECT_GT(e.compiled.vehicle.mounts[0].traverse.room_pos, free.room_pos);
  e.undo();
  EXPECT_EQ(e.design.lines, before.lines);
  EXPECT_EQ(e.design.arcs, before.arcs);
}

}  // namespace motion_window_test
