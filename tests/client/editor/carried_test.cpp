// What the turrets carry: the compiled index of a rack or bin, the names
// of a turret's contents and the angles turrets are shown at.

#include "client/editor/carried.hpp"

#include <gtest/gtest.h>

#include "client/editor/names.hpp"
#include "sim/design/design.hpp"
#include "sim/design/samples.hpp"
#include "tests/client/editor/editor_fixtures.hpp"

namespace client {
namespace {

TEST(Carried, CompiledIndexSkipsWhatTheCompilerLeavesOut) {
  sim::Blueprint d = test::open_box();
  sim::AmmoRack rack;
  rack.length = 0.7;
  rack.width = 0.6;
  for (const double width : {0.6, 0.04, 0.6}) {
    rack.name = "rack " + std::to_string(d.racks.size() + 1);
    rack.pos = {-2.0 + static_cast<double>(d.racks.size()), 0.0};
    rack.width = width;
    d.racks.push_back(rack);
  }
  EXPECT_EQ(carried::compiled_index(d, StoreKind::Rack, 0), std::optional<std::size_t>(0));
  EXPECT_FALSE(carried::compiled_index(d, StoreKind::Rack, 1));  // under 0.05 m wide
  EXPECT_EQ(carried::compiled_index(d, StoreKind::Rack, 2), std::optional<std::size_t>(1));
  EXPECT_FALSE(carried::compiled_index(d, StoreKind::Rack, 3));
  const EditorState e(d);
  ASSERT_EQ(e.compiled.vehicle.racks.size(), 2u);
  EXPECT_EQ(e.compiled.vehicle.racks[1].rack.name, "rack 3");
}

TEST(Carried, TurretContentsAndShownAngles) {
  sim::Blueprint d = test::with_big_turret({0.0, 0.0}, 1.0);
  d.mounts[0].rest_angle = 0.5;
  d.stations = {sim::samples::station(sim::samples::driver(), {0.2, 0.2})};
  d.stations[0].mount = 0;
  EditorState e(d);
  const auto contents = e.turret_contents(0);
  ASSERT_EQ(contents.size(), 1u);
  EXPECT_EQ(contents[0].first, sim::Content::station(0));
  EXPECT_TRUE(contents[0].second.ends_with("(station 1)")) << contents[0].second;
  EXPECT_TRUE(e.turret_contents(4).empty());
  ASSERT_FALSE(e.mount_states.empty());
  e.mount_states[0].angle = 1.25;
  EXPECT_EQ(e.shown_angles(false, Tool::Select), std::vector<double>{0.5});
  EXPECT_EQ(e.shown_angles(false, Tool::Traverse), std::vector<double>{1.25});
  EXPECT_EQ(e.shown_angles(true, Tool::Select), std::vector<double>{1.25});
}

TEST(Names, TheFirstFreeNumberFromTheCount) {
  std::vector<sim::AmmoRack> racks(2);
  racks[0].name = "rack 3";
  racks[1].name = "rack 4";
  EXPECT_EQ(names::fresh_in<sim::AmmoRack>(racks, "rack"), "rack 5");
  racks[1].name = "Rack 4";  // compared exactly
  EXPECT_EQ(names::fresh_in<sim::AmmoRack>(racks, "rack"), "rack 4");
  EXPECT_EQ(names::fresh("med bay", 1, [](const std::string&) { return false; }), "med bay 1");
}

}  // namespace
}  // namespace client
