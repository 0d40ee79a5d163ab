/*
 * Checks how a vehicle answers for its doors and mounts: which leaves a pie sector or a straight
 * path meets, where each leaf stands for a given opening, and how boom walls turn with a mount.
 * The door cases share one vehicle with two leaves on the x axis, built by small helpers, and the
 * boom case builds its own.
 */
#include <gtest/gtest.h>

#include "sim/fittings/door.hpp"
#include "sim/fittings/drivetrain.hpp"
#include "sim/vehicle/vehicle.hpp"
#include "tests/sim/numbers.hpp"

namespace sim {
namespace {

// The hull is made from the quad's corners, so the quad has to be filled first for the two shapes
// to agree.
CompiledDoor door_at(Vec2 pos, double width) {
  CompiledDoor d;
  d.pos = pos;
  d.dir = {1.0, 0.0};
  d.width = width;
  d.thickness = 0.1;
  d.quad = CompiledDoor::leaf_quad(pos, d.dir, width, 0.1);
  const Vec2 c[] = {d.quad[0], d.quad[1], d.quad[2], d.quad[3]};
  d.hull = drivetrain::block_hull(c, 4);
  return d;
}

Vehicle with_doors() {
  Vehicle v;
  // The leaves cover x from -0.5 to 0.5 and from 2.75 to 3.25, with faces at y = -0.05 and 0.05.
  v.doors = {door_at({0.0, 0.0}, 1.0), door_at({3.0, 0.0}, 0.5)};
  return v;
}

TEST(DoorPassages, DoorsInAPieAndAcrossAPath) {
  const Vehicle v = with_doors();
  EXPECT_EQ(v.doors_in_pie({0.0, -1.0}, 1.2, 0.0, pi), (std::vector<std::size_t>{0}));
  EXPECT_EQ(v.doors_in_pie({1.5, -1.0}, 5.0, 0.0, pi), (std::vector<std::size_t>{0, 1}));
  EXPECT_TRUE(v.doors_in_pie({0.0, -1.0}, 1.2, pi, pi / 2).empty());  // the sector points away

  EXPECT_EQ(v.doors_across({0.0, -1.0}, {0.0, 1.0}), (std::vector<std::size_t>{0}));
  EXPECT_EQ(v.doors_across({-1.0, 0.0}, {4.0, 0.0}), (std::vector<std::size_t>{0, 1}));
  // The near face is at y = -0.05, so these three paths end 0.5 mm before it, 0.5 mm past it and 2
  // mm past it.
  EXPECT_TRUE(v.doors_across({0.0, -1.0}, {0.0, -0.0505}).empty());   // stops short of the leaf
  EXPECT_TRUE(v.doors_across({0.0, -1.0}, {0.0, -0.0495}).empty());   // inside for 0.5 mm only
  EXPECT_EQ(v.doors_across({0.0, -1.0}, {0.0, -0.048}), (std::vector<std::size_t>{0}));  // 2 mm
}

TEST(DoorPassages, TargetPosesSlideWithTheOpening) {
  const Vehicle v = with_doors();
  const Pose pose{{10.0, 5.0}, pi / 2};
  const auto shut = v.door_target_poses(pose, {});
  ASSERT_EQ(shut.size(), 2u);
  EXPECT_EQ(shut[0].hull, &v.doors[0].hull);
  EXPECT_EQ(shut[0].pose, pose);

  // An opening this close to 1 counts as fully open, so that door yields the empty hull at the
  // vehicle's own pose.
  const std::vector<double> openings{0.5, 0.999999999};
  const auto moved = v.door_target_poses(pose, openings);
  EXPECT_EQ(moved[0].hull, &v.doors[0].hull);
  EXPECT_NEAR(moved[0].pose.pos.x, 10.0, 1e-12);  // half of 1 m along dir, turned with the vehicle
  EXPECT_NEAR(moved[0].pose.pos.y, 5.5, 1e-12);
  EXPECT_EQ(moved[1].hull, &door::empty_hull());
  EXPECT_EQ(moved[1].pose, pose);
  // Openings outside 0 to 1 act as the nearer end: -3 is shut and 7 is open.
  EXPECT_EQ(v.door_target_poses(pose, std::vector<double>{-3.0, 7.0})[0].pose, pose);
  EXPECT_EQ(v.door_target_poses(pose, std::vector<double>{-3.0, 7.0})[1].hull, &door::empty_hull());
}

TEST(DoorPassages, BoomWallsTurnWithTheMounts) {
  Vehicle v;
  const Vec2 square[] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  v.hull = drivetrain::block_hull(square, 4);
  CompiledMount m;
  const Vec2 bar[] = {{0.5, -0.1}, {1.0, -0.1}, {1.0, 0.1}, {0.5, 0.1}};
  m.hull = drivetrain::block_hull(bar, 4);
  m.pivot = {2.0, 0.0};
  m.traverse.centre = pi / 2;
  v.mounts = {m};
  const Vehicle copy = v;

  const auto rest = v.boom_walls({});
  // Four walls come from the vehicle's hull and four from the mount's bar.
  ASSERT_EQ(rest.size(), 8u);
  // The mount's walls at its rest angle: the bar points along +y from the pivot.
  bool found = false;
  for (const auto& [a, b] : rest)
    for (const Vec2 p : {a, b})
      if (std::abs(p.x - 1.9) < 1e-12 && std::abs(p.y - 1.0) < 1e-12) found = true;
  EXPECT_TRUE(found);
  // At angle 0 the bar corner (1.0, 0.1) is only shifted by the pivot, to (3.0, 0.1); the second
  // angle has no mount to turn.
  const auto turned = copy.boom_walls(std::vector<double>{0.0, 5.0});
  found = false;
  for (const auto& [a, b] : turned)
    for (const Vec2 p : {a, b})
      if (std::abs(p.x - 3.0) < 1e-12 && std::abs(p.y - 0.1) < 1e-12) found = true;
  EXPECT_TRUE(found);
  EXPECT_EQ(v.boom_walls_cache, copy.boom_walls_cache);  // the copy shares the one cache
}

}  // namespace
}  // namespace sim
