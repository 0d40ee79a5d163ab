// The doors and hatches window's rows and requests, without a window.
#include <gtest/gtest.h>

#include "client/editor/editor_state.hpp"
#include "client/editor/samples.hpp"
#include "client/windows/doors.hpp"
#include "sim/fittings/door.hpp"

using namespace client;
namespace doors_window = client::windows::doors_window;

namespace doors_window_test {

// The compartmented casemate: a crew door and a rail hatch in its bulkhead.
EditorState casemate() { return EditorState(blueprint(Sample::CompartmentedCasemate)); }

// Three doors give three kinds of row: wide enough for the crew, a hatch for machines, and no fit
// at all. The widths are changed on a copy of the design, and commit() puts it in the editor
// before the rows are read.
TEST(DoorsWindow, RowsTellDoorsFromHatchesAndWhatDoesNotFit) {
  EditorState e = casemate();
  ASSERT_EQ(e.design.doors.size(), 2u);
  sim::Blueprint d = e.design;
  d.doors[0].width = 0.45;   // the crew fit exactly
  // One centimetre under the crew's 0.45 m is enough to change the kind, so together the two
  // widths pin the limit as inclusive.
  d.doors[1].width = 0.44;   // a hatch
  d.add_door(sim::Door("lost", {0.0, 0.0}, 0.0, 0.6));  // in the open: no wall
  e.commit(d);
  e.select_picked(Picked::of(Picked::Kind::Door, 0));
  const auto rows = doors_window::door_rows(e);
  ASSERT_EQ(rows.size(), 3u);
  // rfind with a start of 0 can match only at the beginning, so this is a prefix test; the
  // compartment names that follow are left open.
  EXPECT_EQ(rows[0].text.rfind("bulkhead door  0.45 m door in ", 0), 0u) << rows[0].text;
  EXPECT_TRUE(rows[0].selected);
  EXPECT_EQ(rows[1].text.rfind("rail hatch  0.44 m hatch for machines in ", 0), 0u) << rows[1].text;
  EXPECT_EQ(rows[2].text, "lost  0.60 m: does not fit");
  EXPECT_TRUE(rows[2].faulty);
  const auto door = doors_window::door_facts(e, 0), hatch = doors_window::door_facts(e, 1);
  ASSERT_TRUE(door && hatch);
  EXPECT_EQ(door->fit, "Crew fit");
  EXPECT_TRUE(door->crew);
  EXPECT_EQ(hatch->fit, "Hatch for machines only: the crew need 0.45 m");
  EXPECT_EQ(door->compartments.rfind("Joins ", 0), 0u) << door->compartments;
  EXPECT_FALSE(door->outer);
  // A door that does not fit still has its row, but its facts come back empty, so callers must
  // test the result before reading it.
  EXPECT_FALSE(doors_window::door_facts(e, 2));
  // The door that does not fit has its problem listed in red.
  const auto issues = doors_window::door_issues(e.compiled.vehicle);
  // front() on an empty list is undefined, so the test stops here if there is no issue.
  ASSERT_FALSE(issues.empty());
  EXPECT_FALSE(issues.front().note);
}

TEST(DoorsWindow, AnOuterWallsDoorLeadsOutside) {
  EditorState e(blueprint(Sample::BoxHull));
  sim::Blueprint d = e.design;
  d.add_door(sim::Door("side hatch", {0.0, 1.475}, 0.0, 0.6));
  e.commit(d);
  const auto rows = doors_window::door_rows(e);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_NE(rows[0].text.find("outer hatch"), std::string::npos) << rows[0].text;
  const auto facts = doors_window::door_facts(e, 0);
  ASSERT_TRUE(facts);
  EXPECT_TRUE(facts->outer);
  EXPECT_EQ(facts->compartments.rfind("Leads outside from ", 0), 0u) << facts->compartments;
}

TEST(DoorsWindow, EditsReachTheTwinAndNamesStayUnique) {
  EditorState e(blueprint(Sample::BoxHull));
  sim::Blueprint d = e.design;
  d.add_door(sim::Door("a", {1.0, 1.2}, 0.0, 0.6));
  d.add_door(sim::Door("b", {1.0, -1.2}, 0.0, 0.6));
  // Doors c and d mirror each other exactly, 0.4 mm either side of the axis, so a missing twin can
  // only come from their nearness to it.
  d.add_door(sim::Door("c", {-1.0, 0.0004}, 0.0, 0.6));
  d.add_door(sim::Door("d", {-1.0, -0.0004}, 0.0, 0.6));
  e.commit(d);
  e.symmetry = true;
  EXPECT_EQ(doors_window::door_twin(e.design, 0, true), 1u);
  EXPECT_FALSE(doors_window::door_twin(e.design, 2, true));  // too near the axis
  EXPECT_FALSE(doors_window::door_twin(e.design, 0, false));

  const std::size_t steps = e.undo_stack.size();
  // The width is held to 0.25 to 2.0 m: 9.0 becomes 2.0 here, on the twin too, and 0.1 becomes
  // 0.25 below.
  EXPECT_TRUE(doors_window::set_door_width(e, 0, 9.0));
  EXPECT_EQ(e.design.doors[0].width, 2.0);
  EXPECT_EQ(e.design.doors[1].width, 2.0);
  EXPECT_TRUE(doors_window::set_door_width(e, 2, 0.1));
  EXPECT_EQ(e.design.doors[2].width, 0.25);
  // Door 2 has no twin, so door 3 keeps its 0.6 m.
  EXPECT_EQ(e.design.doors[3].width, 0.6);
  // A renaming to another door's name, or to blanks, is refused.
  EXPECT_FALSE(doors_window::rename_door(e, 0, " b "));
  EXPECT_FALSE(doors_window::rename_door(e, 0, "   "));
  // The blanks around a name are trimmed before it is stored, and unlike the width it is not
  // passed on to the twin.
  EXPECT_TRUE(doors_window::rename_door(e, 0, "  front  "));
  EXPECT_EQ(e.design.doors[0].name, "front");
  EXPECT_EQ(e.design.doors[1].name, "b");
  e.end_interaction();  // the field edits are one step
  EXPECT_EQ(e.undo_stack.size(), steps + 1);

  // A mode change is committed at once as its own undo step, and the twin's change shares that
  // step.
  EXPECT_EQ(doors_window::set_door_mode(e, 0, sim::DoorMode::KeepClosed), "'front' is now keep closed in battle");
  EXPECT_EQ(e.design.doors[1].mode, sim::DoorMode::KeepClosed);
  EXPECT_EQ(e.undo_stack.size(), steps + 2);
  EXPECT_FALSE(doors_window::set_door_mode(e, 0, sim::DoorMode::KeepClosed));  // unchanged: no step
  EXPECT_EQ(e.undo_stack.size(), steps + 2);
  EXPECT_EQ(doors_window::mode_words(sim::DoorMode::KeepOpen),
            "Open from the start of the battle and never shut: quicker, but no armour in the way");
}

}  // namespace doors_window_test
