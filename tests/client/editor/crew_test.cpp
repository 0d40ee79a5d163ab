// Crew stations: the roles a station can take, the mirror twin's role,
// loaders renumbered after a gun goes, and moving stations with twins.

#include "client/editor/crew.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "client/editor/samples.hpp"
#include "sim/design/design.hpp"
#include "sim/design/samples.hpp"
#include "tests/client/editor/editor_fixtures.hpp"

namespace client {
namespace {

namespace samples = sim::samples;

// The choices are built from the compiled vehicle and have a fixed frame: the driver first, the
// commander and the spare last, and the roles that depend on the guns in between.
TEST(Crew, RoleChoicesFollowTheGuns) {
  const EditorState e(blueprint(Sample::TwinGunCarrier));
  const std::vector<RoleChoice> choices = crew::role_choices(e.compiled.vehicle);
  // Stops the test here if the list is too short. Otherwise size() - 2 below could wrap round and
  // index far outside it.
  ASSERT_GE(choices.size(), 4u);
  EXPECT_EQ(choices.front().role, samples::driver());
  EXPECT_EQ(choices[choices.size() - 2].role, samples::commander());
  EXPECT_EQ(choices.back().role, sim::CrewRole{sim::CrewRole::Spare{}});
  const auto gunners = std::ranges::count_if(
      choices, [](const RoleChoice& c) { return std::holds_alternative<sim::CrewRole::Gunner>(c.role.value); });
  std::size_t armed = 0;
  // A mount without guns needs no gunner, so the armed mounts are counted and not all of them.
  for (const auto& m : e.compiled.vehicle.mounts) armed += m.guns.empty() ? 0 : 1;
  EXPECT_EQ(static_cast<std::size_t>(gunners), armed);
  for (const RoleChoice& c : choices) EXPECT_FALSE(c.description.empty());
}

TEST(Crew, TwinsRolesAndForgottenGuns) {
  sim::Blueprint d = test::with_mount({0.0, 1.0}, false, 2);
  // The second mount carries the same turret 0 on the other side, mirrored, which makes the two
  // mounts twins.
  d.mounts.push_back({"mount 2", {0.0, -1.0}, 0.0, 0, true, sim::MountMode::Player});
  d.stations = {samples::station(samples::loader(0, 0), {1.0, 1.0}),
                samples::station(samples::loader(0, 1), {1.0, 1.5}),
                samples::station(samples::loader(1, 1), {1.0, -1.5})};
  EXPECT_EQ(crew::mirror_role(samples::gunner(0), d.mounts), samples::gunner(1));
  // The mount changes to its twin and the gun's index stays: loader of mount 1, gun 1 becomes
  // loader of mount 0, gun 1.
  EXPECT_EQ(crew::mirror_role(samples::loader(1, 1), d.mounts), samples::loader(0, 1));
  // A driver belongs to no mount and mount 7 does not exist, so neither has a mirrored role.
  EXPECT_FALSE(crew::mirror_role(samples::driver(), d.mounts));
  EXPECT_FALSE(crew::mirror_role(samples::gunner(7), d.mounts));
  // Both mounts share the turret, so the gun is gone from both. The loader of gun 0 has nothing
  // left to load and becomes a spare, and the loaders of gun 1 move down to gun 0 on their own
  // mounts.
  crew::forget_gun(d, 0, 0);
  EXPECT_EQ(d.stations[0].role, sim::CrewRole{sim::CrewRole::Spare{}});
  EXPECT_EQ(d.stations[1].role, samples::loader(0, 0));
  EXPECT_EQ(d.stations[2].role, samples::loader(1, 0));
}

// With symmetry on, a station drags its twin of the mirrored role along;
// one of the crew who only stands mirrored stays, and so does the twin of a
// station dragged onto the axis.
TEST(Crew, StationsMovedWithTheirTwins) {
  // Two spares at mirrored places are twins. The driver and the commander also stand mirrored, but
  // their roles do not match.
  sim::Blueprint d = test::open_box();
  d.stations = {samples::station(sim::CrewRole{sim::CrewRole::Spare{}}, {1.0, 1.0}),
                samples::station(sim::CrewRole{sim::CrewRole::Spare{}}, {1.0, -1.0}),
                samples::station(samples::driver(), {-1.0, 1.0}), samples::station(samples::commander(), {-1.0, -1.0})};
  EditorState e(d);
  e.symmetry = true;
  const std::size_t steps = e.undo_stack.size();
  ASSERT_TRUE(e.move_station(0, {0.5, 2.0}));
  EXPECT_EQ(e.design.stations[0].pos, (sim::Vec2{0.5, 2.0}));
  EXPECT_EQ(e.design.stations[1].pos, (sim::Vec2{0.5, -2.0}));
  // The station and its twin move in one undo step.
  EXPECT_EQ(e.undo_stack.size(), steps + 1);
  ASSERT_TRUE(e.move_station(2, {-1.2, 1.0}));
  EXPECT_EQ(e.design.stations[3].pos, (sim::Vec2{-1.0, -1.0}));
  // On the axis the mirrored place is the same spot, so the twin would end up on top of the
  // station. It is left at y = -2.
  ASSERT_TRUE(e.move_station(0, {0.5, 0.0}));
  EXPECT_EQ(e.design.stations[1].pos, (sim::Vec2{0.5, -2.0}));
  EXPECT_FALSE(e.move_station(4, {0.0, 0.0}));
  // The point is 0.1 m to the side of station 1. Taking a station also selects it, as the next
  // line checks.
  EXPECT_EQ(e.take_station_at({0.6, -2.0}, 0.1), std::optional<std::size_t>(1));
  EXPECT_EQ(e.selected_station(), std::optional<std::size_t>(1));
  // The nearest station, the driver's at (-1.2, 1.0), is about 1.3 m away, so nothing is taken.
  EXPECT_FALSE(e.take_station_at({-2.0, 0.0}, 0.1));
}

}  // namespace
}  // namespace client
