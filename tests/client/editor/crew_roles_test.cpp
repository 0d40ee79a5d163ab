// Roles held twice: the warnings' notes, making spares in one step, and
// giving a station a role another holds (the two swap).

#include "client/editor/crew_roles.hpp"

#include <gtest/gtest.h>

#include "sim/design/design.hpp"
#include "sim/design/samples.hpp"
#include "tests/client/editor/editor_fixtures.hpp"

namespace client {
namespace {

namespace samples = sim::samples;

// Seven stations in a mixed order: drivers at 0, 2 and 3, commanders at 1 and 4, spares at 5 and
// 6. The tests below depend on these indices.
sim::Blueprint crowded() {
  sim::Blueprint d = test::open_box();
  d.stations = {samples::station(samples::driver(), {1.0, 1.0}), samples::station(samples::commander(), {0.0, 1.0}),
                samples::station(samples::driver(), {1.0, -1.0}), samples::station(samples::driver(), {-1.0, 1.0}),
                samples::station(samples::commander(), {0.0, -1.0}),
                samples::station(sim::CrewRole{sim::CrewRole::Spare{}}, {-1.0, -1.0}),
                samples::station(sim::CrewRole{sim::CrewRole::Spare{}}, {-2.0, -1.0})};
  return d;
}

TEST(CrewRoles, DoubledRolesAndTheirNotes) {
  const sim::Blueprint d = crowded();
  const auto doubled = crew_roles::doubled_roles(d.stations);
  ASSERT_EQ(doubled.size(), 2u);  // spares are never doubled
  // Groups come in the order in which their role first appears, and each lists its stations in
  // design order, counted from 0.
  EXPECT_EQ(doubled[0].stations, (std::vector<std::size_t>{0, 2, 3}));
  EXPECT_EQ(doubled[1].stations, (std::vector<std::size_t>{1, 4}));
  const EditorState e(d);
  const std::vector<std::string> notes = e.doubled_role_notes();
  ASSERT_EQ(notes.size(), 2u);
  // The notes count from 1 for the reader: indices 0, 2 and 3 become stations 1, 3 and 4. The
  // wording also changes between two holders (both) and more (all).
  EXPECT_TRUE(notes[0].starts_with("Stations 1, 3 and 4 are all the ")) << notes[0];
  EXPECT_TRUE(notes[0].ends_with(": only one can drive, the others only stand by (Fix makes them spares)"));
  EXPECT_TRUE(notes[1].starts_with("Stations 2 and 5 are both the ")) << notes[1];
  EXPECT_TRUE(notes[1].ends_with(": there is one commander, the other only stands by (Fix makes it a spare)"));
  EXPECT_EQ(crew_roles::spares_text(1), "1 crew station made spare");
  EXPECT_EQ(crew_roles::spares_text(3), "3 crew stations made spares");
}

TEST(CrewRoles, SparesInOneStep) {
  EditorState e(crowded());
  const std::size_t steps = e.undo_stack.size();
  // The first holder of each role keeps it. Two drivers and one commander are made spares, which
  // makes three.
  EXPECT_EQ(e.make_spares(), 3u);
  EXPECT_EQ(e.undo_stack.size(), steps + 1);
  EXPECT_TRUE(e.doubled_role_notes().empty());
  EXPECT_EQ(e.design.stations[0].role, samples::driver());
  EXPECT_EQ(e.design.stations[1].role, samples::commander());
  // With no role held twice there is nothing to change, so no empty undo step is added either.
  EXPECT_EQ(e.make_spares(), 0u);
  EXPECT_EQ(e.undo_stack.size(), steps + 1);
}

// A swap keeps each role held once: the former holder takes over what the station had before, and
// both changes are undone together.
TEST(CrewRoles, AssignedRolesSwap) {
  sim::Blueprint d = test::open_box();
  d.stations = {samples::station(samples::driver(), {1.0, 1.0}), samples::station(samples::commander(), {0.0, 1.0})};
  EditorState e(d);
  const std::size_t steps = e.undo_stack.size();
  // Station 1, the commander, asks for the driver's role, so station 0 has to become commander.
  const auto swapped = e.assign_role(1, samples::driver());
  ASSERT_TRUE(swapped);
  // The message counts stations from 1, so index 1 is station 2.
  EXPECT_TRUE(swapped->starts_with("Station 2 is now the ")) << *swapped;
  EXPECT_NE(swapped->find(" and station 1 the "), std::string::npos) << *swapped;
  EXPECT_EQ(e.design.stations[0].role, samples::commander());
  EXPECT_EQ(e.design.stations[1].role, samples::driver());
  EXPECT_EQ(e.undo_stack.size(), steps + 1);
  EXPECT_FALSE(e.assign_role(1, samples::driver()));  // already
  // There are two stations, so index 5 names none. Neither refused call adds an undo step, as the
  // count at the end shows.
  EXPECT_FALSE(e.assign_role(5, samples::driver()));
  // Becoming a spare is no swap. Station 0 gives up the commander's role, nobody takes it over,
  // and station 1 stays the driver.
  const auto spare = e.assign_role(0, sim::CrewRole{sim::CrewRole::Spare{}});
  ASSERT_TRUE(spare);
  EXPECT_EQ(e.design.stations[1].role, samples::driver());
  EXPECT_EQ(e.undo_stack.size(), steps + 2);
}

}  // namespace
}  // namespace client
