// What a shot can hit and how hard a vehicle presses on the ground: the two
// queries that need the doors and the running gear.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "sim/fittings/door.hpp"
#include "sim/fittings/drivetrain.hpp"
#include "sim/fittings/loader.hpp"
#include "sim/fittings/stores.hpp"
#include "sim/fittings/wheel.hpp"
#include "sim/shell/shell.hpp"
#include "sim/vehicle/part.hpp"
#include "sim/vehicle/vehicle.hpp"

// A namespace of its own: test files are compiled together in batches.
namespace sim::vehicle_targets_test {
namespace {

Hull block(double l, double w, MaterialId material) {
  const std::array<Vec2, 4> c{Vec2{-l / 2, -w / 2}, Vec2{l / 2, -w / 2}, Vec2{l / 2, w / 2}, Vec2{-l / 2, w / 2}};
  return drivetrain::block_hull(c, material);
}

// A mount with two guns, an engine, a rail, a door and a scrap bin in the turret.
Vehicle fitted() {
  Vehicle v;
  CompiledMount m;
  m.name = "Main";
  m.pivot = {1.0, 0.0};
  m.traverse = Traverse{0.25, 1.0, 1.0, false, false};
  m.guns = {0, 1};
  m.hull = block(1.0, 1.0, 4);
  v.mounts = {m};
  for (int i = 0; i < 2; ++i) {
    CompiledGun g;
    g.mount = 0;
    g.offset = {0.5, i == 0 ? 0.2 : -0.2};
    g.angle = 0.1 * i;
    g.hull = block(2.0, 0.1, 4);
    v.guns.push_back(g);
  }
  v.engines = {Engine{"E", {-2.0, 0.0}, 0.0, 1e5}};
  v.engine_shapes = {block(1.0, 1.0, 2)};
  v.rails = {CompiledRail{}};
  v.rail_shapes = {block(1.0, 0.12, 4)};
  CompiledDoor door;
  door.dir = {1.0, 0.0};
  door.width = 0.8;
  door.hull = block(0.8, 0.05, 4);
  v.doors = {door};
  v.scrap_bins = {ScrapBin{}};
  v.scrap_bin_shapes = {block(0.5, 0.5, 10)};
  v.scrap_bin_mounts = {std::pair{std::size_t{0}, Pose{{-0.3, 0.0}, 0.0}}};
  v.list_parts();
  return v;
}

TEST(VehicleTargets, OnePerPartInPartOrder) {
  const Vehicle v = fitted();
  const Pose p{{5.0, 5.0}, 0.5};
  const std::vector<Target> targets = v.targets_with_doors(p, {}, {});
  ASSERT_EQ(targets.size(), v.parts.size());
  const std::vector<double> rest = v.rest_angles();
  const std::vector<const Hull*> hulls{&v.hull,           &v.mounts[0].hull, &v.guns[0].hull, &v.guns[1].hull,
                                       &v.engine_shapes[0], &v.rail_shapes[0], &v.doors[0].hull,
                                       &v.scrap_bin_shapes[0]};
  for (std::size_t i = 0; i < targets.size(); ++i) {
    EXPECT_EQ(targets[i].hull, hulls[i]) << i;
    if (i != 6) {  // the door is posed by its slide
      EXPECT_EQ(targets[i].pose, v.part_pose(v.parts[i], p, rest)) << i;
    }
  }
  EXPECT_EQ(targets[6].pose, p);  // shut

  // Door 0 fully open: the empty hull at the vehicle pose, and as many targets.
  const std::vector<double> open{1.0};
  const std::vector<Target> opened = v.targets_with_doors(p, {}, open);
  ASSERT_EQ(opened.size(), v.parts.size());
  EXPECT_NE(opened[6].hull, &v.doors[0].hull);
  EXPECT_EQ(opened[6].hull->arrangement.faces.size(), 1u);
  EXPECT_EQ(opened[6].pose, p);
}

TEST(VehicleTargets, TurnedMountsCarryTheirGunsAndBins) {
  const Vehicle v = fitted();
  const std::vector<double> turned{1.0};
  const std::vector<Target> t = v.targets_with_doors(Pose{}, turned, {});
  EXPECT_EQ(t[1].pose, (Pose{{1.0, 0.0}, 1.0}));
  EXPECT_EQ(t[3].pose, (Pose{{1.0, 0.0}, 1.0}).then(Pose{{0.5, -0.2}, 0.1}));
  EXPECT_EQ(t.back().pose, (Pose{{1.0, 0.0}, 1.0}).then(Pose{{-0.3, 0.0}, 0.0}));
}

TEST(VehicleTargets, AMountNamingAMissingGunIsCorrupt) {
  Vehicle v = fitted();
  v.mounts[0].guns.push_back(7);
  EXPECT_THROW(v.targets_with_doors(Pose{}, {}, {}), Panic);
}

TEST(GroundPressure, TrackedIsTheAverageWheeledTheMostLoadedContact) {
  Vehicle tracked;
  tracked.full_mass.mass = 20000.0;
  tracked.tracks = {Track{{-2.0, 1.0}, {2.0, 1.0}, 0.5}, Track{{-2.0, -1.0}, {2.0, -1.0}, 0.5}};
  EXPECT_EQ(tracked.ground_pressure(), 49050.0);

  Vehicle none;
  none.full_mass.mass = 1000.0;
  EXPECT_EQ(none.ground_pressure(), std::numeric_limits<double>::infinity());

  // Four tyres 1 m by 0.25 m under 4 t, centred: 9810 N on 0.05 m² each.
  Vehicle wheeled;
  wheeled.full_mass.mass = 4000.0;
  for (const Vec2 at : {Vec2{1.0, 0.8}, Vec2{1.0, -0.8}, Vec2{-1.0, 0.8}, Vec2{-1.0, -0.8}}) {
    Wheel w;
    w.pos = at;
    w.diameter = 1.0;
    w.width = 0.25;
    wheeled.wheels.push_back(w);
  }
  EXPECT_NEAR(wheeled.ground_pressure(), 4000.0 * 9.81 / 4.0 / 0.05, 1.0);
  // Moving the weight forward loads the front tyres more.
  Vehicle nose_heavy = wheeled;
  nose_heavy.full_mass.centre = {0.5, 0.0};
  EXPECT_GT(nose_heavy.ground_pressure(), wheeled.ground_pressure());
}

}  // namespace
}  // namespace sim::vehicle_targets_test
