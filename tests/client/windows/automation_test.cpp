// The automation window's lines and requests, without a window.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "client/editor/editor_state.hpp"
#include "client/editor/samples.hpp"
#include "client/windows/automation.hpp"
#include "sim/automation/automation.hpp"
#include "sim/automation/build.hpp"

using namespace client;
namespace aw = client::windows::automation_window;

namespace automation_window_test {

// Each expected line is compared whole, so a change to the rounding, the thousands comma or the
// wording fails here as well as a change to an arm's figures.
TEST(AutomationWindow, ArmLinesOfEachClassAndReach) {
  struct Case {
    sim::ArmClass arm_class;
    double reach;
    const char* line;
  };
  // The swing follows from the hand's speed over the reach: the light arm's 143°/s at 1 m is about
  // 2.5 m/s, which at 0.5 m would give 286°/s, so the limit of 201°/s shows instead.
  const Case cases[] = {
      {sim::ArmClass::light, 1.0, "90 kg, swings 143°/s empty, 2 kW while it moves"},
      {sim::ArmClass::light, 0.5, "75 kg, swings 201°/s empty, 2 kW while it moves"},  // held at its top swing
      {sim::ArmClass::crane, 1.0, "3,400 kg, swings 29°/s empty, 40 kW while it moves"},
      {sim::ArmClass::heavy, -1.0, "350 kg, swings 69°/s empty, 12 kW while it moves"},
  };
  for (const Case& c : cases) EXPECT_EQ(aw::arm_line(c.arm_class, c.reach), c.line) << c.reach;
  EXPECT_EQ(aw::class_line(sim::ArmClass::medium),
            "medium: lifts 50 kg (up to about 105 mm), hand 1.8 m/s, picks up in 0.6 s, 140 kg + 70 kg a metre, 5 kW "
            "while moving");
}

TEST(AutomationWindow, RailLinesAndTheStopsAddPuts) {
  sim::Rail rail;
  rail.name = "r";
  // 1.125 is exact in binary, a true tie at two decimals, and the line gives it as 1.12, not 1.13.
  // The two ends count as stops even while the rail's own list is empty.
  rail.points = {{0, 0}, {1.125, 0}};
  EXPECT_EQ(aw::rail_line(rail), "1.12 m, 1.5 s end to end, 2 stops; 68 kg with its cart");
  rail.points = {{0, 0}, {3, 0}};
  EXPECT_EQ(aw::rail_line(rail), "3.00 m, 2.8 s end to end, 2 stops; 115 kg with its cart");
  EXPECT_EQ(aw::next_stop(rail), 1.5);  // half way
  rail.stops = {1.5};
  EXPECT_EQ(aw::next_stop(rail), 0.75);  // the first of two equal gaps
  // Stops need not be in order along the rail: with 0.75 and 1.5 taken, the gaps are 0.75, 0.75
  // and 1.5 m, and the middle of the widest is 2.25.
  rail.stops = {1.5, 0.75};
  EXPECT_EQ(aw::next_stop(rail), 2.25);
  // Half way along 1.5 mm is 0.75 mm from either end, so there is no stop to offer.
  rail.points = {{0, 0}, {0.0015, 0}};
  rail.stops.clear();
  EXPECT_FALSE(aw::next_stop(rail));  // within 1 mm of an end
}

TEST(AutomationWindow, SwingClassAndNamesFollowTheirRules) {
  EditorState e(blueprint(Sample::BoxHull));
  sim::Blueprint d = e.design;
  // The first two arms mirror each other across the x axis; the last two stand 0.4 mm either side
  // of it.
  for (const sim::Vec2 at : {sim::Vec2{1, 0.3}, sim::Vec2{1, -0.3}, sim::Vec2{-1, 0.0004}, sim::Vec2{-1, -0.0004}}) {
    sim::LoaderArm arm;
    arm.name = "arm " + std::to_string(d.arms.size() + 1);
    arm.pos = at;
    arm.reach = 1.0;
    d.arms.push_back(arm);
  }
  e.commit(d);
  e.symmetry = true;
  // Ticking "within an arc" starts at half a circle about the facing.
  aw::set_swing(e, 0, true, 0.0, 360.0);
  EXPECT_DOUBLE_EQ(e.design.arms[0].arc, std::numbers::pi);
  // Only arm 0 was set: with symmetry on, its twin takes the same arc.
  EXPECT_DOUBLE_EQ(e.design.arms[1].arc, std::numbers::pi);
  aw::set_swing(e, 0, true, 180.0, 359.0);
  EXPECT_LT(e.design.arms[0].arc, 2 * std::numbers::pi);  // 359° stays an arc
  // A facing of 180° is stored as minus pi, the lower end of the range.
  EXPECT_DOUBLE_EQ(e.design.arms[0].facing, -std::numbers::pi);
  // Closes the swing edit before the steps are counted, so the count below measures only what
  // follows.
  e.end_interaction();
  const std::size_t steps = e.undo_stack.size();
  EXPECT_EQ(e.set_arm_class(2, sim::ArmClass::heavy), "Arm 'arm 3' is now heavy");
  EXPECT_EQ(e.design.arms[3].class_, sim::ArmClass::light);  // too near the axis for a twin
  EXPECT_EQ(e.undo_stack.size(), steps + 1);
  // Names another arm has, or blanks, change nothing and add no step.
  aw::rename_arm(e, 0, "arm 2");
  aw::rename_arm(e, 0, "   ");
  // Ends the renaming too, so that a step held back until then would show in the count.
  e.end_interaction();
  EXPECT_EQ(e.design.arms[0].name, "arm 1");
  EXPECT_EQ(e.undo_stack.size(), steps + 1);
}

TEST(AutomationWindow, TheRailFedCasematesSupplyAndReach) {
  EditorState e(blueprint(Sample::RailCasemate));
  const sim::AutomationLayout& layout = sim::automation::layout(e.compiled.vehicle);
  const auto rows = aw::supply_rows(e.compiled.vehicle, layout);
  ASSERT_FALSE(rows.empty());
  EXPECT_TRUE(rows[0].machine_fed);
  ASSERT_FALSE(rows[0].chain_lines.empty());
  // The quickest chain first, any that cannot carry the round after every timed one.
  bool untimed = false;
  // Once one line cannot carry the round, a timed line after it fails; a row without such lines
  // passes.
  for (const std::string& line : rows[0].chain_lines) {
    if (line.ends_with("cannot carry it")) untimed = true;
    else EXPECT_FALSE(untimed) << line;
  }
  ASSERT_FALSE(e.design.arms.empty());
  const aw::ReachList fresh = aw::reach_list(e, &layout, 0);
  EXPECT_FALSE(fresh.live);
  EXPECT_FALSE(fresh.names.empty());
  // Without a layout to read, the list is still made but marked live.
  const aw::ReachList live = aw::reach_list(e, nullptr, 0);
  EXPECT_TRUE(live.live);
  ASSERT_FALSE(e.design.rails.empty());
  const auto stops = aw::stop_labels(e, layout, 0);
  EXPECT_FALSE(stops.empty());
}

}  // namespace automation_window_test
