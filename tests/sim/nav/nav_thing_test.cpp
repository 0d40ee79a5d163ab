// Tended things: their stored form, shapes, the fixed list, tagged solids and gun queries.

#include <gtest/gtest.h>

#include <cmath>

#include "sim/core/json.hpp"
#include "sim/fittings/loader.hpp"
#include "sim/fittings/rack.hpp"
#include "sim/shell/shell.hpp"
#include "sim/vehicle/thing.hpp"
#include "sim/vehicle/vehicle.hpp"

namespace sim {
namespace {

using crew::SolidKind;

// One mount at (1, 0) resting at angle 0 with two guns, one rail with an inner stop.
Vehicle two_gun_vehicle() {
  Vehicle v;
  CompiledMount m;
  m.pivot = {1.0, 0.0};
  m.radius = 0.8;
  // The link is kept both ways: these indexes must match the order in which the loop adds the
  // guns, and each gun names mount 0 in return.
  m.guns = {0, 1};
  v.mounts.push_back(m);
  for (int i = 0; i < 2; ++i) {
    CompiledGun g;
    g.mount = 0;
    g.offset = {0.1, 0.2 * i};
    // The two calibres fall on either side of the limit for needing a loader, so changing one can
    // undo the loader test below.
    g.gun.caliber = i == 0 ? 0.02 : 0.022;
    g.gun.breech_length = 0.3;
    g.gun.recoil_length = 0.2;
    g.gun.barrel_length = 1.5;
    v.guns.push_back(g);
  }
  // The rail is 2 long with a bend at (1, 0). Compiled, it has three stops: its start, the inner
  // one at 0.5 and its end.
  Rail rail{"r", {{0, 0}, {1, 0}, {1, 1}}, {0.5}};
  v.rails.push_back(CompiledRail::of(rail));
  return v;
}

TEST(Thing, StoredForm) {
  const Thing rack{Thing::Rack{2}};
  EXPECT_EQ(json::to_string(rack), R"({"Rack":2})");
  const Thing wound{Thing::Wound{{0, 1}, {2, 3}}};
  EXPECT_EQ(json::to_string(wound), R"({"Wound":{"a":{"x":0.0,"y":1.0},"b":{"x":2.0,"y":3.0}}})");
  const Thing stop{Thing::RailStop{1, 2}};
  EXPECT_EQ(json::to_string(stop), R"({"RailStop":{"rail":1,"stop":2}})");
  for (const Thing& t : {rack, wound, stop}) EXPECT_EQ(json::from_str<Thing>(json::to_string(t)).value(), t);
  // An unknown tag gives no value rather than some default thing.
  EXPECT_FALSE(json::from_str<Thing>(R"({"Hatch":1})").has_value());
}

// Breeches come first, then mounts, then the rail and its stops from start to end. The comparison
// is of whole lists, so a change of order fails too.
TEST(Thing, FixedThingsInOrder) {
  const Vehicle v = two_gun_vehicle();
  const std::vector<Thing> want = {Thing{Thing::Breech{0}},        Thing{Thing::Breech{1}},
                                   Thing{Thing::Mount{0}},         Thing{Thing::Rail{0}},
                                   Thing{Thing::RailStop{0, 0}},   Thing{Thing::RailStop{0, 1}},
                                   Thing{Thing::RailStop{0, 2}}};
  EXPECT_EQ(crew::fixed_things(v), want);
}

TEST(Thing, Shapes) {
  Vehicle v = two_gun_vehicle();
  // A breech has its mount's swing circle.
  const auto breech = crew::shape(v, Thing{Thing::Breech{1}});
  ASSERT_TRUE(breech);
  // The gun's own offset of (0.1, 0.2) plays no part: centre and radius are those of the mount.
  EXPECT_EQ(*breech, (Shape{Shape::Circle{0.8, {1.0, 0.0}}}));
  EXPECT_FALSE(crew::shape(v, Thing{Thing::Breech{2}}));
  EXPECT_EQ(crew::distance_to(v, Thing{Thing::Tank{0}}, {0, 0}), std::numeric_limits<double>::infinity());
  // A hull rack: its outline with a margin of 0.6 - 0.4 in double precision.
  CompiledRack r;
  r.rack.pos = {-2, 0};
  r.rack.length = 1.0;
  r.rack.width = 0.5;
  v.racks.push_back(r);
  const Thing rack{Thing::Rack{0}};
  // The point is the rack's centre, inside the outline, so only the margin is left. The comparison
  // is exact, so 0.2 written plainly would fail.
  EXPECT_EQ(crew::distance_to(v, rack, {-2, 0}), 0.19999999999999996);
  // Stops: the inner one half a metre along, a negative one at the first point.
  EXPECT_EQ(crew::shape(v, Thing{Thing::RailStop{0, 1}}), (Shape{Shape::Circle{0.0, {0.5, 0.0}}}));
  v.rails[0].stop_distances[0] = -1.0;
  EXPECT_EQ(crew::shape(v, Thing{Thing::RailStop{0, 0}}), (Shape{Shape::Circle{0.0, {0.0, 0.0}}}));
  // A distance past the rail's end is held to its last point, here 99 on a rail of length 2.
  v.rails[0].stop_distances[2] = 99.0;
  EXPECT_EQ(crew::shape(v, Thing{Thing::RailStop{0, 2}}), (Shape{Shape::Circle{0.0, {1.0, 1.0}}}));
  // Distances of the plain shapes.
  EXPECT_EQ((Shape{Shape::Polyline{{{1, 1}}}}).distance({1, 1}), std::numeric_limits<double>::infinity());
  // A point inside a polygon is at the polygon's margin, not at 0, while one inside a circle is at
  // 0.
  EXPECT_EQ((Shape{Shape::Polygon{0.3, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}}}).distance({0.5, 0.5}), 0.3);
  // A segment of no length is measured as a point, giving the 3-4-5 distance.
  EXPECT_EQ((Shape{Shape::Segment{{0, 0}, {0, 0}}}).distance({3, 4}), 5.0);
  EXPECT_EQ((Shape{Shape::Circle{1.0, {0, 0}}}).distance({0.5, 0}), 0.0);
  EXPECT_EQ((Shape{Shape::Circle{1.0, {0, 0}}}).bounds(), (std::pair<Vec2, Vec2>{{-1, -1}, {1, 1}}));
}

TEST(Thing, LoadersAndBreechOutlines) {
  Vehicle v = two_gun_vehicle();
  EXPECT_FALSE(crew::needs_loader(v, 0));  // 20 mm: 0.3 s by hand
  EXPECT_TRUE(crew::needs_loader(v, 1));   // 22 mm: just over 0.5 s
  v.guns[1].gun.feed.value = Feed::Autoloader{};
  EXPECT_FALSE(crew::needs_loader(v, 1));
  // A gun index past the end answers no.
  EXPECT_FALSE(crew::needs_loader(v, 7));
  const auto o = crew::breech_outline(v, 0);
  ASSERT_TRUE(o);
  // The 1.1 is the pivot's x of 1.0 plus the gun's offset of 0.1, unturned because the mount rests
  // at angle 0.
  EXPECT_NEAR((*o)[0].x, 1.1 - 0.5, 1e-12);
  EXPECT_NEAR((*o)[0].y, -0.03, 1e-12);
  EXPECT_NEAR((*o)[2].x, 1.1, 1e-12);
  EXPECT_FALSE(crew::breech_outline(v, 2));
}

TEST(Thing, TaggedSolidsOfCrewedAndUncrewedTurrets) {
  const Vehicle v = two_gun_vehicle();
  const auto kinds = [](const auto& solids) {
    std::vector<SolidKind> k;
    for (const auto& s : solids) k.push_back(s.second);
    return k;
  };
  // One flag for each mount, and this vehicle has one mount.
  const bool none[] = {false};
  EXPECT_EQ(kinds(crew::tagged_solids(v, none)),
            (std::vector<SolidKind>{SolidKind::Solid, SolidKind::Recoil, SolidKind::Barrel, SolidKind::Solid,
                                    SolidKind::Recoil, SolidKind::Barrel}));
  const bool crewed[] = {true};
  // Crewing swaps the six solids, three for each gun, for four that share one tag, and
  // floor_solids then leaves out all four.
  EXPECT_EQ(kinds(crew::tagged_solids(v, crewed)), std::vector<SolidKind>(4, SolidKind::CrewedTurret));
  EXPECT_EQ(crew::floor_solids(v, none).size(), 4u);
  EXPECT_TRUE(crew::floor_solids(v, crewed).empty());
}

}  // namespace
}  // namespace sim
