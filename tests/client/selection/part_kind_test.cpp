// Part kinds behind one set of operations, the design's bounds and the axis test.

#include <gtest/gtest.h>

#include "client/editor/editor_state.hpp"
#include "client/selection/part_kind.hpp"
#include "tests/client/editor/editor_fixtures.hpp"
#include "sim/core/angles.hpp"

namespace client {
namespace {

using sim::Blueprint;
using sim::Vec2;

// The range is [-π, π): the upper end is left out, so 3π and -π both give -π. An angle already
// inside, such as 0.5, must come back unchanged to the last bit.
TEST(WrapAngle, IntoAHalfOpenTurn) {
  EXPECT_NEAR(wrap_angle(3.0 * pi), -pi, 1e-12);
  EXPECT_NEAR(wrap_angle(-pi), -pi, 1e-12);
  EXPECT_NEAR(wrap_angle(190.0 * pi / 180.0), -170.0 * pi / 180.0, 1e-12);
  EXPECT_EQ(wrap_angle(0.5), 0.5);
}

TEST(PartKind, AnchorsAnglesAndBoxPoints) {
  Blueprint d = test::with_mount({1.0, 0.0});
  // A rail without points still has an anchor, the origin, but gives no box points, so an anchor
  // alone doesn't prove there is geometry.
  d.rails.push_back({"empty", {}, {}});
  sim::LoaderArm arm;
  // An arm that sweeps the full circle has no angle. One 2e-9 short of it already reports its
  // facing, 0.4, so any tolerance in that test must stay below 2e-9.
  arm.arc = two_pi;
  d.arms.push_back(arm);
  arm.arc = two_pi - 2e-9;
  arm.facing = 0.4;
  d.arms.push_back(arm);
  d.doors.push_back(sim::Door("door", {0.0, 3.0}, 0.7, 0.6));
  // A gun in the hull scope has nothing.
  EXPECT_FALSE(part_kind::anchor(PartKind::Gun, d, Scope::hull(), 0));
  EXPECT_TRUE(part_kind::box_points(PartKind::Gun, d, Scope::hull(), 0).empty());
  EXPECT_EQ(part_kind::anchor(PartKind::Gun, d, Scope::of_turret(0), 0), (Vec2{0.0, 0.0}));
  EXPECT_EQ(part_kind::anchor(PartKind::Rail, d, Scope::hull(), 0), (Vec2{0.0, 0.0}));
  EXPECT_TRUE(part_kind::box_points(PartKind::Rail, d, Scope::hull(), 0).empty());
  EXPECT_FALSE(part_kind::angle(PartKind::Arm, d, Scope::hull(), 0));
  EXPECT_EQ(part_kind::angle(PartKind::Arm, d, Scope::hull(), 1), 0.4);
  EXPECT_FALSE(part_kind::angle(PartKind::Door, d, Scope::hull(), 0));
  // Index 9 is past the end of these lists; the answer is an empty optional, not a read out of
  // range.
  for (const PartKind k : {PartKind::Engine, PartKind::Track, PartKind::Tank, PartKind::Rack, PartKind::Wheel}) {
    EXPECT_FALSE(part_kind::anchor(k, d, Scope::hull(), 9));
    EXPECT_FALSE(part_kind::size_box(k, d, 9));
  }
  // A turn still turns a door's stored angle, wrapped.
  part_kind::move_by(PartKind::Door, d, Scope::hull(), 0, Affine::turn_about({0, 0}, 3.0));
  // 0.7 + 3.0 = 3.7 is past π, so about 3.7 - 6.283 = -2.583 is stored.
  EXPECT_NEAR(d.doors[0].angle, wrap_angle(3.7), 1e-12);
}

TEST(PartKind, AReflectionTwiceRestoresAMount) {
  Blueprint d = test::with_mount({1.0, 0.5});
  sim::AmmoRack r = sim::samples::rack("ready", {0.2, 0.1}, 0.2, 0.2, {});
  r.angle = 0.3;
  r.mount = 0;
  d.racks.push_back(r);
  const Blueprint start = d;
  // Keeps x and negates y. Negation is exact in floating point, so two flips can be compared with
  // == instead of a tolerance.
  const Affine flip{{1.0, 0.0}, {0.0, -1.0}, {0.0, 0.0}};
  ASSERT_TRUE(flip.reflects());
  part_kind::move_by(PartKind::Mount, d, Scope::hull(), 0, flip);
  EXPECT_TRUE(d.mounts[0].mirrored);
  // The rack's position is in its mount's frame, so flipping the mount has to mirror what it
  // carries there too.
  EXPECT_EQ(d.racks[0].pos, (Vec2{0.2, -0.1}));
  part_kind::move_by(PartKind::Mount, d, Scope::hull(), 0, flip);
  EXPECT_EQ(d.mounts[0].mirrored, start.mounts[0].mirrored);
  EXPECT_EQ(d.racks, start.racks);
  EXPECT_EQ(d.mounts[0].pivot, start.mounts[0].pivot);
}

TEST(PartKind, SizeBoxesWrittenBack) {
  Blueprint d = test::with_mount({1.0, 0.0});
  d.mounts[0].rest_angle = 0.5;
  d.tanks.push_back({"fuel tank 1", {0.0, 0.0}, 0.3, 0.9, 0.3});
  // The box comes with the angle 1.0, but the tank keeps its own 0.3: only centre and size are
  // written back.
  part_kind::set_size_box(PartKind::Tank, d, 0, SizeBox{{1.0, 1.0}, 1.0, 1.2, 0.4});
  EXPECT_EQ(d.tanks[0].pos, (Vec2{1.0, 1.0}));
  EXPECT_EQ(d.tanks[0].angle, 0.3);
  EXPECT_EQ(d.tanks[0].length, 1.2);

  sim::AmmoRack r = sim::samples::rack("ready", {0.2, 0.1}, 0.2, 0.2, {});
  r.angle = 0.25;
  r.mount = 0;
  d.racks.push_back(r);
  const auto box = part_kind::size_box(PartKind::Rack, d, 0);
  ASSERT_TRUE(box);
  // The box is in the hull's frame, the rack's position in that of a mount turned by 0.5. Writing
  // back must convert the centre and leave the rack on its mount with its own angle, or the 0.1
  // shift would come out in another direction.
  part_kind::set_size_box(PartKind::Rack, d, 0, SizeBox{box->centre + Vec2{0.1, 0.0}, box->angle, 0.3, 0.25});
  EXPECT_EQ(d.racks[0].mount, std::optional<std::size_t>(0));
  EXPECT_EQ(d.racks[0].angle, 0.25);
  EXPECT_EQ(d.racks[0].length, 0.3);
  const auto moved = part_kind::anchor(PartKind::Rack, d, Scope::hull(), 0);
  ASSERT_TRUE(moved);
  EXPECT_NEAR(moved->x, box->centre.x + 0.1, 1e-12);
  EXPECT_NEAR(moved->y, box->centre.y, 1e-12);

  // A translation of a carried rack moves it in its mount's frame.
  const Vec2 before = d.racks[0].pos;
  part_kind::move_by(PartKind::Rack, d, Scope::hull(), 0, Affine::translation({1.0, 0.0}));
  // The hull's step is turned back by the mount's rest angle to get the step in the mount's frame.
  const Vec2 turned = Vec2{1.0, 0.0}.rotated(-0.5);
  EXPECT_NEAR(d.racks[0].pos.x, before.x + turned.x, 1e-12);
  EXPECT_NEAR(d.racks[0].pos.y, before.y + turned.y, 1e-12);
  EXPECT_EQ(d.mounts[0].pivot, (Vec2{1.0, 0.0}));

  // A track's box turns by π when its ends are exchanged; writing it back exchanges the ends.
  d.tracks.push_back({{0.0, 0.0}, {2.0, 0.0}, 0.3});
  d.tracks.push_back({{2.0, 0.0}, {0.0, 0.0}, 0.3});
  const auto a = part_kind::size_box(PartKind::Track, d, 0), b = part_kind::size_box(PartKind::Track, d, 1);
  ASSERT_TRUE(a && b);
  EXPECT_NEAR(std::fabs(b->angle - a->angle), pi, 1e-12);
  EXPECT_EQ(a->centre, b->centre);
  // Unlike a tank, a track follows the box's angle, since its two ends define its direction. The
  // centre stays at (1, 0), so end a goes from x = 0 to x = 2.
  part_kind::set_size_box(PartKind::Track, d, 0, *b);
  EXPECT_NEAR(d.tracks[0].a.x, 2.0, 1e-12);
  EXPECT_NEAR(d.tracks[0].b.x, 0.0, 1e-12);
}

TEST(Bounds, WhatWidensThem) {
  EditorState empty(Blueprint("empty"));
  EXPECT_FALSE(empty.bounds());

  // The square alone spans -1 to 1. The wheel at (9, 9) and the door at (-9, 0) lie far outside
  // and must not widen that.
  Blueprint d = test::square();
  d.wheels.push_back({});
  d.wheels.back().pos = {9.0, 9.0};
  d.wheels.back().diameter = 1.0;
  d.wheels.back().width = 0.3;
  d.doors.push_back(sim::Door("far door", {-9.0, 0.0}, 0.0, 0.6));
  EditorState e(d);
  const auto b = e.bounds();
  ASSERT_TRUE(b);
  EXPECT_EQ(b->first, (Vec2{-1.0, -1.0}));
  EXPECT_EQ(b->second, (Vec2{1.0, 1.0}));

  // A mount's ring and its barrel's muzzle at rest.
  EditorState m(test::with_mount({0.0, 0.0}));
  const auto mb = m.bounds();
  ASSERT_TRUE(mb);
  const double ring = m.compiled.vehicle.mounts[0].radius;
  // Only a lower limit is checked: the bounds must reach the farther of the two, and other parts
  // may reach further.
  EXPECT_GE(mb->second.x, std::max(ring, 3.6) - 1e-9);
}

TEST(Axis, PartsOnTheCentreLine) {
  Blueprint d = test::square(3.0);
  d.turrets.push_back(test::small_turret("t", 0));
  d.mounts.push_back({"a", {1.0, 0.0004}, 0.0, 0, false, sim::MountMode::Player});
  // The two mounts enclose the tolerance: 0.0004 off the line still counts as on it, 0.0005 no
  // longer does.
  d.mounts.push_back({"b", {1.0, 0.0005}, 0.0, 0, false, sim::MountMode::Player});
  d.tracks.push_back({{0, 0}, {2, 0.0001}, 0.3});
  d.tracks.push_back({{0, 0}, {2, 1}, 0.3});
  EditorState e(d);
  EXPECT_TRUE(e.part_on_axis(Picked::of(Picked::Kind::Mount, 0)));
  EXPECT_FALSE(e.part_on_axis(Picked::of(Picked::Kind::Mount, 1)));
  EXPECT_TRUE(e.part_on_axis(Picked::of(Picked::Kind::Track, 0)));
  // One end at y = 1 is enough to take a track off the axis, though its other end is on it.
  EXPECT_FALSE(e.part_on_axis(Picked::of(Picked::Kind::Track, 1)));
  // A pick that names no existing part, here track 7 or a gun of turret 9, is answered with false.
  EXPECT_FALSE(e.part_on_axis(Picked::of(Picked::Kind::Track, 7)));
  EXPECT_FALSE(e.part_on_axis(Picked::gun(9, 0)));
}

}  // namespace
}  // namespace client
