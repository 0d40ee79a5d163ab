// Turret floors: the build and its choices, reach, recoil zones and the
// clearance questions about turret parts.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "sim/core/maths.hpp"
#include "sim/fittings/rack.hpp"
#include "sim/nav/turret_floor.hpp"
#include "sim/vehicle/vehicle.hpp"
#include "tests/sim/nav/nav_fixtures.hpp"

namespace sim {
namespace {

// A turret of armour between squares of half-sides 1.0 and 0.8 round an
// empty room, at pivot (2, 0), with one gun whose breech points into the room.
Vehicle ring_turret(double rest_angle = 0.0) {
  Vehicle v;
  test::add_ring_turret(v, {.pivot = {2.0, 0.0}, .rest_angle = rest_angle});
  return v;
}

TEST(TurretFloor, EnclosedRoom) {
  const Vehicle v = ring_turret();
  const auto f = TurretFloor::build(v, 0);
  ASSERT_TRUE(f);
  EXPECT_TRUE(f->enclosed);
  EXPECT_TRUE(f->open_cells.empty());
  EXPECT_EQ(f->grid.piece_count, 1u);
  ASSERT_EQ(f->anchors.size(), 1u);
  EXPECT_LT(geom::length(f->grid.centre(f->anchors[0])), 0.2);
  EXPECT_FALSE(f->usable(f->grid.cell_at({0.0, 0.0})));  // under the recoil zone
  ASSERT_EQ(f->reach.size(), 1u);
  EXPECT_EQ(f->reach[0].first, Thing{Thing::Breech{0}});
  EXPECT_EQ(f->reaching(Thing{Thing::Breech{0}}), (std::vector<std::uint32_t>{0}));
  EXPECT_TRUE(f->reaching(Thing{Thing::Rack{0}}).empty());
  // Shapes: breech, barrel, recoil, then the armour quads; the radius reaches the muzzle.
  EXPECT_GE(f->shapes.size(), 4u);
  EXPECT_EQ(f->radius, std::sqrt(2.5 * 2.5 + 0.08 * 0.08));  // the barrel's muzzle corner
  EXPECT_EQ(f->outline.size(), 4u);
}

TEST(TurretFloor, NoFloor) {
  Vehicle v = ring_turret();
  EXPECT_FALSE(TurretFloor::build(v, 1));
  v.mounts[0].guns.push_back(5);  // a gun index past the vehicle's guns
  EXPECT_FALSE(TurretFloor::build(v, 0));
  Vehicle bare;
  bare.mounts.push_back(CompiledMount{});
  EXPECT_FALSE(TurretFloor::build(bare, 0));  // no armour, no guns: no outline
}

TEST(TurretFloor, RecoilZones) {
  Vehicle v = ring_turret(std::numbers::pi / 2);
  const auto local = TurretFloor::recoil_local(v.guns, 0);
  ASSERT_TRUE(local);
  const Vec2 want[4] = {{-0.2, -0.15}, {0.1, -0.15}, {0.1, 0.15}, {-0.2, 0.15}};
  for (int k = 0; k < 4; ++k) {
    EXPECT_NEAR((*local)[k].x, want[k].x, 1e-12);
    EXPECT_NEAR((*local)[k].y, want[k].y, 1e-12);
  }
  EXPECT_FALSE(TurretFloor::recoil_local(v.guns, 1));
  v.mounts[0].pivot = {1.0, 0.0};
  const auto hull = nav::recoil_path(v, 0);
  ASSERT_TRUE(hull);
  const Vec2 want_hull[4] = {{1.15, -0.2}, {1.15, 0.1}, {0.85, 0.1}, {0.85, -0.2}};
  for (int k = 0; k < 4; ++k) {
    EXPECT_NEAR((*hull)[k].x, want_hull[k].x, 1e-12);
    EXPECT_NEAR((*hull)[k].y, want_hull[k].y, 1e-12);
  }
}

TEST(TurretFloor, Clearance) {
  const auto f = TurretFloor::build(ring_turret(), 0);
  ASSERT_TRUE(f);
  // Deep inside the breech: 0, class blocked.
  EXPECT_EQ(f->room_at({0.3, 0.0}), 0.0);
  EXPECT_EQ(f->room_class_in(f->raster(), {0.3, 0.0}), 0.0);
  // Far from every shape box: +inf exactly, clear class.
  EXPECT_EQ(f->room_at({9.0, 9.0}), std::numeric_limits<double>::infinity());
  EXPECT_EQ(f->room_class_in(f->raster(), {9.0, 9.0}), 0.155);
  // Sampled over the turret, the fast class always equals the exact one.
  const auto cls = [](double d) { return (d >= 0.08) + (d >= nav::CLOSE_FROM) + (d >= 0.155); };
  for (double x = -1.2; x <= 1.2; x += 0.013)
    for (double y = -1.2; y <= 1.2; y += 0.017) ASSERT_EQ(cls(f->room_class_in(f->raster(), {x, y})), cls(f->room_at({x, y}))) << x << " " << y;
}

// The class with a margin has the exact class, and so has every point
// within the margin of it (checked on a ring of points just inside it),
// wherever the class was decided: the raster's node, the point's own
// distance from it, or the exact measure (a clear point near a shape
// measured on up to where no shape is listed).
TEST(TurretFloor, EveryPointWithinAClassMarginHasThatClass) {
  const auto f = TurretFloor::build(ring_turret(), 0);
  ASSERT_TRUE(f);
  const auto cls = [](double d) { return (d >= 0.08) + (d >= nav::CLOSE_FROM) + (d >= 0.155); };
  const RoomRaster& raster = f->raster();
  std::size_t kept[4] = {0, 0, 0, 0};
  for (double x = -1.3; x <= 1.3; x += 0.0131)
    for (double y = -1.3; y <= 1.3; y += 0.0173) {
      const Vec2 p{x, y};
      const TurretFloor::RoomClass c = f->room_class_margin(raster, p);
      ASSERT_EQ(c.room, cls(f->room_at(p))) << x << " " << y;
      if (!(c.margin > 1e-6)) continue;
      ++kept[c.room];
      for (int k = 0; k < 8; ++k) {
        const double a = k * std::numbers::pi / 4;
        const Vec2 q = p + Vec2{maths::cos(a), maths::sin(a)} * (c.margin * (1.0 - 1e-6));
        ASSERT_EQ(cls(f->room_at(q)), c.room) << x << " " << y << " " << k;
      }
    }
  // Every class keeps a margin somewhere.
  for (const std::size_t n : kept) EXPECT_GT(n, 20u);
}

TEST(TurretFloor, ClaimsAndReach) {
  Vehicle v = ring_turret();
  auto f = TurretFloor::build(v, 0);
  ASSERT_TRUE(f);
  EXPECT_TRUE(f->claims(v.mounts, {2.0 + 0.5, 0.5}));
  EXPECT_FALSE(f->claims(v.mounts, {5.0, 0.0}));
  EXPECT_FALSE(f->claims({}, {2.0, 0.0}));
  // A rack on the turret: out of reach from the hull while the floor is crewed.
  CompiledRack rack;
  rack.rack.pos = {2.0, 0.6};
  rack.rack.length = 0.4;
  rack.rack.width = 0.2;
  rack.mount_pose = std::pair{std::size_t{0}, Pose{{0.0, 0.6}, 0.0}};
  v.racks.push_back(rack);
  f = TurretFloor::build(v, 0);
  ASSERT_TRUE(f);
  const Thing t{Thing::Rack{0}};
  const double inf = std::numeric_limits<double>::infinity();
  std::vector<TurretFloor> floors{*f};
  EXPECT_EQ(nav::reach_distance(floors, v, std::nullopt, {4.0, 0.0}, t), 0.5);  // uncrewed: the hull distance to the swing circle
  floors[0].crewed = true;
  EXPECT_EQ(nav::reach_distance(floors, v, std::nullopt, {4.0, 0.0}, t), inf);
  EXPECT_EQ(nav::reach_distance(floors, v, Aboard{0, {0.0, 0.6}}, {}, t), 0.19999999999999996);
  EXPECT_EQ(nav::reach_distance(floors, v, Aboard{0, {}}, {}, Thing{Thing::Mount{0}}), 0.0);
  EXPECT_EQ(nav::reach_distance(floors, v, Aboard{0, {}}, {}, Thing{Thing::Mount{1}}), inf);
}

}  // namespace
}  // namespace sim
