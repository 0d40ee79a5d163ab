// The Design summary's "Centre of mass" row through the player's clicks:
// doors cut into a wall leave the vehicle's mass where it was, and the row
// is the point the wheels' loads balance about.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <fmt/format.h>

#include "client/app/app.hpp"
#include "client/editor/units.hpp"
#include "client/windows/summary.hpp"
#include "sim/core/format.hpp"
#include "sim/vehicle/running.hpp"
#include "tests/client/app/app_fixtures.hpp"

using namespace client;

namespace centre_of_mass_test {

std::string centre_row(const app::TavroselApp& a) {
  const windows::SummaryView view = windows::summary_view(a.editor, std::nullopt, std::nullopt);
  for (const windows::SummaryRow& r : view.tail)
    if (r.label == "Centre of mass") return r.value;
  ADD_FAILURE() << "no Centre of mass row";
  return {};
}

// The point about which the loads the running gear shares out balance
// (fresh tyres, the vehicle ready for battle), as the row writes it.
std::string where_the_wheels_balance(const sim::Vehicle& v) {
  const std::vector<double> ones(v.wheels.size(), 1.0);
  const sim::RunningLoads loads = sim::running::running_loads(v, v.full_mass, ones);
  EXPECT_EQ(loads.on_wheels.size(), v.wheels.size());
  sim::Vec2 moment;
  double total = 0.0;
  for (std::size_t j = 0; j < loads.on_wheels.size(); ++j) {
    EXPECT_GT(loads.on_wheels[j], 0.0) << "wheel " << j << " lifts: the balance below would not hold";
    moment += v.wheels[j].pos * loads.on_wheels[j];
    total += loads.on_wheels[j];
  }
  const sim::Vec2 c = moment * (1.0 / total);
  return fmt::format("{}, {} m", sim::fixed(c.x, 2), sim::fixed(c.y, 2));
}

TEST(CentreOfMass, DoorsInTheRearWallLeaveTheRowWhereTheWheelsLoadsPutIt) {
  app_test::AppFrames f;
  app::TavroselApp& a = *f.app;
  a.load_sample(Sample::WheeledCarrier);
  f.frame();
  f.frame();
  ASSERT_FALSE(a.editor.compiled.vehicle.wheels.empty());
  ASSERT_TRUE(a.editor.design.doors.empty());
  const std::string before = centre_row(a);
  const std::string mass = units::mass_text(a.editor.compiled.mass);
  EXPECT_EQ(before, where_the_wheels_balance(a.editor.compiled.vehicle));
  const sim::Vec2 full = a.editor.compiled.vehicle.full_mass.centre;
  EXPECT_EQ(before, fmt::format("{}, {} m", sim::fixed(full.x, 2), sim::fixed(full.y, 2)));

  // Two doors of 0.6 m clicked into the rear wall (x from -3 to -2.975),
  // their pockets apart: each leaf is cut out of the wall's painted face,
  // which moves the centre of the painted faces alone forward.
  a.editor.symmetry = false;
  a.designer.fitting_tools.door_width = 0.6;
  f.run("0 tool Door\n0 at -2.9875 1.0\n1 press\n2 release\n3 mods\n");
  f.run("0 at -2.9875 -1.0\n1 press\n2 release\n3 mods\n");
  ASSERT_EQ(a.editor.design.doors.size(), 2u) << a.status;
  for (const sim::Door& d : a.editor.design.doors) EXPECT_NEAR(d.width, 0.6, 1e-9);
  for (const sim::Issue& i : a.editor.compiled.vehicle.issues) ADD_FAILURE() << i.text;
  ASSERT_EQ(a.editor.compiled.vehicle.doors.size(), 2u);
  const std::string with_doors = centre_row(a);
  EXPECT_EQ(units::mass_text(a.editor.compiled.mass), mass);
  EXPECT_EQ(with_doors, before);
  EXPECT_EQ(with_doors, where_the_wheels_balance(a.editor.compiled.vehicle));

  // Undo takes the doors away and Redo brings them back: the row stays.
  f.run("0 tool Select\n0 at 0 0\n1 key Z ctrl\n2 mods\n");
  ASSERT_TRUE(a.editor.design.doors.size() < 2u);
  f.run("0 key Z ctrl\n1 mods\n");
  ASSERT_TRUE(a.editor.design.doors.empty());
  EXPECT_EQ(centre_row(a), before);
  f.run("0 key Z ctrl shift\n1 mods\n2 key Z ctrl shift\n3 mods\n");
  ASSERT_EQ(a.editor.design.doors.size(), 2u);
  EXPECT_EQ(centre_row(a), with_doors);
  EXPECT_EQ(centre_row(a), where_the_wheels_balance(a.editor.compiled.vehicle));
}

// With no armour painted there is no centre to show, whatever the parts
// weigh; painted, the row reads the whole vehicle, not the armour alone.
TEST(CentreOfMass, TheRowReadsTheWholeVehicleAndNothingWithoutArmour) {
  app_test::AppFrames f;
  app::TavroselApp& a = *f.app;
  a.load_sample(Sample::WheeledCarrier);
  f.frame();
  sim::Blueprint bare = a.editor.design;
  bare.paints.clear();
  ASSERT_TRUE(a.editor.commit(bare));
  f.frame();
  ASSERT_GT(a.editor.compiled.mass, 0.0);
  EXPECT_EQ(a.editor.compiled.painted_faces, 0u);
  EXPECT_EQ(centre_row(a), "-");
  EXPECT_FALSE(a.editor.compiled.centre);

  // The engine moved forward, the armour as it was: the centre goes with it.
  ASSERT_TRUE(a.editor.undo());
  const sim::Vec2 at = *a.editor.compiled.centre;
  sim::Blueprint forward = a.editor.design;
  ASSERT_FALSE(forward.engines.empty());
  forward.engines[0].pos.x += 3.0;
  ASSERT_TRUE(a.editor.commit(forward));
  ASSERT_TRUE(a.editor.compiled.centre);
  EXPECT_GT(a.editor.compiled.centre->x, at.x + 0.05);
  EXPECT_EQ(centre_row(a), where_the_wheels_balance(a.editor.compiled.vehicle));
}

}  // namespace centre_of_mass_test
