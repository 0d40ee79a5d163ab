/*
 * Checks the editing operations on a Blueprint and the geometry behind them against small
 * hand-worked cases: painting faces, placing and moving contents between hull and turrets,
 * sweeping a turret, and building the samples. Each test builds its own designs, so no state
 * passes between tests and they can run in any order. The tests of contents and of clear paths
 * start from turret_design, whose single mount stands off the origin so that turret and hull
 * coordinates cannot be confused. Many expectations compare doubles exactly, so a change in the
 * order of the arithmetic can fail them even where the geometry is the same.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "sim/design/clear_path.hpp"
#include "sim/design/design.hpp"
#include "sim/design/samples.hpp"
#include "sim/fittings/loader.hpp"
#include "sim/fittings/rack.hpp"
#include "sim/fittings/stores.hpp"
#include "sim/fittings/wheel.hpp"
#include "tests/sim/numbers.hpp"

namespace sim {
namespace {

// An arc is centre, radius, start angle and sweep, in radians. Inside the sweep the distance is
// the gap between the point's radius and the arc's; outside it, the nearer end decides.
TEST(Outline, ArcDistance) {
  const StructArc quarter{{0.0, 0.0}, 1.0, 0.0, pi / 2.0, 0};
  EXPECT_DOUBLE_EQ(quarter.distance_to({2.0, 0.0}), 1.0);
  // The ends are (1, 0) and (0, 1), at distances sqrt(1 + 4) and 3 from this point, so the first
  // one wins.
  EXPECT_DOUBLE_EQ(quarter.distance_to({0.0, -2.0}), std::sqrt(5.0));  // outside the span: the nearer end
  EXPECT_DOUBLE_EQ(quarter.distance_to({0.0, 0.0}), 1.0);               // the centre
  // A sweep of 10 radians is more than a full turn, so no direction falls outside it: the point is
  // 3 from the centre, less the radius 2, which gives 1.
  const StructArc circle{{1.0, 1.0}, 2.0, 0.3, 10.0, 0};
  EXPECT_DOUBLE_EQ(circle.distance_to({1.0, -2.0}), 1.0);
}

TEST(Outline, PaintRegionReplacesTheMarksOfOneFace) {
  Blueprint d("t");
  d.add_rect(-1.0, -2.0, 3.0, 4.0);
  ASSERT_EQ(d.lines.size(), 4u);
  // The rectangle is drawn from its low corner counter-clockwise, and the last line ends exactly
  // on the first point, which closes the face.
  EXPECT_EQ(d.lines[0].a, (Vec2{-1.0, -2.0}));
  EXPECT_EQ(d.lines[1].a, (Vec2{3.0, -2.0}));
  EXPECT_EQ(d.lines[2].a, (Vec2{3.0, 4.0}));
  EXPECT_EQ(d.lines[3].a, (Vec2{-1.0, 4.0}));
  EXPECT_EQ(d.lines[3].b, (Vec2{-1.0, -2.0}));
  for (const StructLine& l : d.lines) EXPECT_EQ(l.id, 0u);

  // The marks at (0, 0), (1, 1) and (2, 2) share the rectangle's face; (10, 10) lies outside it.
  std::vector<PaintMark> marks = {{{0, 0}, 1}, {{1, 1}, 2}, {{10, 10}, 3}, {{2, 2}, 4}};
  // A point in no face is refused, and the marks must come back untouched.
  EXPECT_FALSE(blueprint::paint_region(d.lines, d.arcs, marks, {20.0, 0.0}, 5));
  EXPECT_EQ(marks.size(), 4u);
  EXPECT_TRUE(blueprint::paint_region(d.lines, d.arcs, marks, {0.5, 0.5}, 5));
  ASSERT_EQ(marks.size(), 2u);  // the outside mark stays; three in the face become one
  // Survivors keep their order and the new mark goes last, so material 3 comes first and 5 second.
  EXPECT_EQ(marks[0].material, MaterialId{3});
  EXPECT_EQ(marks[1].material, MaterialId{5});
  EXPECT_TRUE(blueprint::paint_region(d.lines, d.arcs, marks, {0.5, 0.5}, 0));
  EXPECT_EQ(marks.size(), 1u);  // material 0 clears the face
}

TEST(Outline, PruneKeepsTheLastMarkOfEachFace) {
  Blueprint d = samples::box_hull(4.0, 2.0, 0.1);
  // Materials 1 and 3 both sit in the left wall, 2 sits in the space inside and 4 lies outside the
  // hull. The wall keeps 3 because it comes later in the list, and the mark in no face is dropped.
  std::vector<PaintMark> marks = {{{-1.95, 0}, 1}, {{0, 0}, 2}, {{-1.95, 0.5}, 3}, {{9, 9}, 4}};
  blueprint::prune_marks(d.lines, d.arcs, marks);
  ASSERT_EQ(marks.size(), 2u);
  EXPECT_EQ(marks[0].material, MaterialId{2});
  EXPECT_EQ(marks[1].material, MaterialId{3});
}

TEST(Outline, NewDesignAndMountTurret) {
  const Blueprint d("anything");
  EXPECT_EQ(d.version, 16u);
  EXPECT_EQ(d.crew, 4u);
  EXPECT_EQ(d.scrap, 200.0);
  EXPECT_EQ(d.materials.materials.size(), 6u);
  EXPECT_TRUE(d.lines.empty() && d.turrets.empty() && d.shell_notes.empty() && d.sketch.empty());
  Blueprint copy = d;
  EXPECT_EQ(copy, d);
  copy.load_notes.push_back("x");
  EXPECT_NE(copy, d);
  copy = d;
  // Flipping one bit of one colour is enough, so equality has to reach inside the material table.
  copy.materials.materials[3].color[1] ^= 1;
  EXPECT_NE(copy, d);
  copy = d;
  // Equality goes by value and not by bytes: -0.0 equals 0.0, while a NaN coordinate makes a
  // design differ even from its own copy.
  copy.scrap = -0.0;
  Blueprint zero = d;
  zero.scrap = 0.0;
  EXPECT_EQ(copy, zero);
  copy.lines.push_back({{std::numeric_limits<double>::quiet_NaN(), 0.0}, {1.0, 0.0}, 0});
  EXPECT_NE(copy, Blueprint(copy));

  Blueprint two("t");
  // With two turrets already there and no mounts, the new mount is number 0 but its turret is
  // number 2, which shows that the two indices are separate.
  two.turrets.resize(2);
  two.mount_turret("m", 1.5, Turret{});
  ASSERT_EQ(two.mounts.size(), 1u);
  EXPECT_EQ(two.mounts[0].turret, 2u);
  EXPECT_EQ(two.mounts[0].pivot, (Vec2{1.5, 0.0}));
  EXPECT_FALSE(two.mounts[0].mirrored);
  EXPECT_EQ(two.mounts[0].mode, MountMode::Player);
}

// A design with one mount at (2, 0) carrying a 2 m square turret drawing.
Blueprint turret_design(double rest_angle) {
  Blueprint d("t");
  Turret t;
  // Two nested squares, at 1 m and 0.9 m from the pivot, leave a ring 0.1 m thick. The paint mark
  // at x = 0.95 lies in that ring, so the ring is armour and the middle stays open.
  t.lines = {{{-1, -1}, {1, -1}, 0}, {{1, -1}, {1, 1}, 0}, {{1, 1}, {-1, 1}, 0}, {{-1, 1}, {-1, -1}, 0},
             {{-0.9, -0.9}, {0.9, -0.9}, 0}, {{0.9, -0.9}, {0.9, 0.9}, 0}, {{0.9, 0.9}, {-0.9, 0.9}, 0},
             {{-0.9, 0.9}, {-0.9, -0.9}, 0}};
  t.paints = {{{0.95, 0.0}, 1}};
  d.mount_turret("m", 2.0, t);
  d.mounts[0].rest_angle = rest_angle;
  return d;
}

TEST(Contents, FramesAtRestPlacingAndOwners) {
  Blueprint d = turret_design(0.0);
  d.stations.push_back(CrewStation{CrewRole{CrewRole::Driver{}}, {0.5, 0.25}, 0u});
  EXPECT_TRUE(d.has_contents());
  const auto rest = d.at_rest(Content::station(0));
  ASSERT_TRUE(rest);
  // The pivot (2, 0) plus the station's own (0.5, 0.25), with no rest angle to turn it.
  EXPECT_EQ(rest->pos, (Vec2{2.5, 0.25}));
  EXPECT_EQ(d.describe(Content::station(0)), "crew station 1");
  // There is no rack 4, so the description falls back to a general phrase; the pose of a missing
  // item is empty instead.
  EXPECT_EQ(d.describe(Content::rack(4)), "a rack");
  EXPECT_FALSE(d.at_rest(Content::rack(0)));

  Blueprint turned = turret_design(-0.5);
  AmmoRack rack;
  rack.name = "rack";
  rack.length = 0.2;
  rack.width = 0.2;
  turned.racks.push_back(rack);
  // The pose is given in the hull's frame with the turret at rest, so the stored angle is 3.0 -
  // (-0.5) = 3.5, which is then wrapped to about -2.78.
  ASSERT_TRUE(turned.place_in(Content::rack(0), 0u, Pose{{2.0, 0.0}, 3.0}));
  EXPECT_EQ(turned.racks[0].angle, 3.5 - 2.0 * pi);  // wrapped into [-pi, pi)
  ASSERT_TRUE(turned.set_owner(Content::rack(0), std::nullopt));
  // Handing the rack to the hull adds the rest angle back, giving about -3.28. That is below -pi
  // and is kept so, unlike the angle place_in stores.
  EXPECT_EQ(turned.racks[0].angle, (3.5 - 2.0 * pi) + -0.5);  // at-rest pose, unwrapped
  const AmmoRack before = turned.racks[0];
  // Setting the owner it already has succeeds and must change nothing, not even by rounding.
  EXPECT_TRUE(turned.set_owner(Content::rack(0), std::nullopt));
  EXPECT_EQ(turned.racks[0], before);
  EXPECT_FALSE(turned.place_in(Content::rack(0), 3u, Pose{}));
  EXPECT_FALSE(turned.set_owner(Content::rack(7), std::nullopt));
}

TEST(Contents, CopyMirrorDrop) {
  Blueprint d = turret_design(0.0);
  d.mount_turret("n", -2.0, d.turrets[0]);
  d.mount_turret("o", 0.0, d.turrets[0]);
  AmmoRack rack;
  rack.name = "rack 2";
  rack.pos = {0.1, 0.3};
  rack.angle = 0.2;
  rack.mount = 0;
  d.racks.push_back(rack);
  rack.name = "rack 3";
  rack.mount = std::nullopt;
  d.racks.push_back(rack);
  d.stations.push_back(CrewStation{CrewRole{CrewRole::Gunner{0}}, {0.2, 0.4}, 0u});
  // The bin rides on the last mount so that removing a lower one has an index to shift.
  d.scrap_bins.push_back(ScrapBin{"bin", {0, 0}, 0.0, 2u, 0.2, 0.2});

  const Blueprint original = d;
  d.mirror_contents(0);
  EXPECT_EQ(d.racks[0].pos, (Vec2{0.1, -0.3}));
  // Mirroring only flips signs, so doing it twice restores the design exactly.
  d.mirror_contents(0);
  EXPECT_EQ(d, original);

  const auto made = d.copy_contents(0, 1, true);
  ASSERT_EQ(made.size(), 2u);
  // The new items are reported with stations before racks, each by its index in the design after
  // the copy.
  EXPECT_EQ(made[0], Content::station(1));
  EXPECT_EQ(made[1], Content::rack(2));
  // The copy of "rack 2" cannot be "rack 3", as the hull's rack has that name, so it takes the
  // next free number.
  EXPECT_EQ(d.racks[2].name, "rack 4");
  EXPECT_EQ(d.racks[2].pos, (Vec2{0.1, -0.3}));
  EXPECT_EQ(d.racks[2].angle, -0.2);
  // The gunner's role names a mount as well, and it has to follow the copy to mount 1 or the new
  // gunner would still serve the old turret.
  EXPECT_EQ(std::get<CrewRole::Gunner>(d.stations[1].role.value).mount, 1u);
  EXPECT_TRUE(d.copy_contents(1, 0, false).size() == 2u);

  Blueprint e = original;
  const DroppedContents dropped = e.drop_contents_of_mount(1);
  EXPECT_TRUE(dropped.racks.empty());
  // Mount 1 carried nothing, but the bin's owner moves from 2 to 1, or it would point past the end
  // of the mounts.
  EXPECT_EQ(e.scrap_bins[0].mount, 1u);  // the mount above is renumbered
  const DroppedContents first = e.drop_contents_of_mount(0);
  EXPECT_EQ(first.racks, (std::vector<std::size_t>{0}));
  EXPECT_EQ(first.stations, (std::vector<std::size_t>{0}));
  EXPECT_EQ(e.racks.size(), 1u);
  EXPECT_EQ(e.racks[0].name, "rack 3");
}

TEST(Contents, WhichTurretHoldsAFootprint) {
  const Blueprint d = turret_design(0.0);
  // The drawing has eight lines, yet the outline is only the outer square's four corners.
  EXPECT_EQ(d.turret_outline(0).size(), 4u);
  EXPECT_TRUE(d.turret_outline(5).empty());
  const std::vector<Vec2> inside = {{1.8, -0.2}, {2.2, -0.2}, {2.2, 0.2}, {1.8, 0.2}};
  ASSERT_TRUE(d.turret_for(inside));
  // The result has two layers: an error when the footprint is refused, otherwise an optional mount
  // that is empty when the footprint belongs to the hull.
  EXPECT_EQ(*d.turret_for(inside), std::optional<std::size_t>(0));
  // The turret's edge stands at x = 2 + 1 = 3, and this footprint runs from 2.8 to 3.2.
  const std::vector<Vec2> straddling = {{2.8, -0.2}, {3.2, -0.2}, {3.2, 0.2}, {2.8, 0.2}};
  const auto refused = d.turret_for(straddling);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(),
            "it would straddle the edge of turret 'm': put it wholly inside the turret or wholly outside");
  const std::vector<Vec2> outside = {{5, 5}, {6, 5}, {6, 6}};
  // This asks only whether the footprint was accepted; the next check looks at the empty mount
  // inside.
  ASSERT_TRUE(d.turret_for(outside));
  EXPECT_EQ(*d.turret_for(outside), std::optional<std::size_t>());
}

TEST(ClearPath, GrowHullAndSweep) {
  const std::vector<Vec2> square = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  const auto grown = blueprint::inflated(square);
  ASSERT_EQ(grown.size(), 4u);
  EXPECT_NEAR(grown[0].x, -0.0005, 1e-15);
  EXPECT_NEAR(grown[2].y, 1.0005, 1e-15);
  const std::vector<Vec2> clockwise = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  // The winding is worked out first, so a clockwise polygon also grows outwards.
  EXPECT_NEAR(clear_path::grow(clockwise, 0.01)[0].x, -0.01, 1e-15);
  const std::vector<Vec2> repeated = {{0, 0}, {1, 0}, {1, 0}, {1, 1}, {0, 1}};
  const auto g = clear_path::grow(repeated, 0.1);
  // A mitred corner would be at (1.1, -0.1). After a zero-length edge there is no earlier
  // direction to mitre with, so the point moves along the next edge's normal only. The repeated
  // corner keeps its place, so indices still match the input.
  EXPECT_EQ(g[2], (Vec2{1.1, -0.0}));  // the plain offset start after a zero-length edge

  const std::vector<Vec2> cloud = {{0, 0}, {2, 0}, {1, 0}, {2, 2}, {0, 2}, {1, 1}};
  const auto hull = clear_path::convex_hull(cloud);
  // The point (1, 0) on an edge and (1, 1) inside are both left out.
  EXPECT_EQ(hull, (std::vector<Vec2>{{0, 0}, {2, 0}, {2, 2}, {0, 2}}));

  // No room: each shape is its rotor polygon's hull at rest, grown by the margin.
  const Blueprint d = turret_design(0.0);
  const auto rotor = clear_path::mount_rotor(d, 0);
  ASSERT_FALSE(rotor.empty());
  const auto shapes = clear_path::sweep_shapes(d, 0, 0.0, 0.0, 0.01);
  EXPECT_EQ(shapes.size(), rotor.size());
  const auto full = clear_path::sweep_shapes(d, 0, pi, pi, 0.0);
  // A full turn is covered by many small steps, each adding shapes for every rotor polygon.
  EXPECT_GT(full.size(), 100 * rotor.size());
  EXPECT_TRUE(clear_path::sweep_shapes(d, 3, 1.0, 1.0, 0.0).empty());

  std::vector<clear_path::Blocking> found;
  // Clear of the turret at rest, within the reach of its corners as it turns.
  const std::vector<Vec2> engine = {{3.2, 0.5}, {3.8, 0.5}, {3.8, 1.1}, {3.2, 1.1}};
  // At rest the grown turret ends at x = 3.01, short of the engine at 3.2. The engine's nearest
  // corner is sqrt(1.2² + 0.5²) = 1.3 from the pivot, within the 1.414 reach of the turret's
  // corners.
  clear_path::blocking_test(shapes, found, 3, 0, "engine", engine);
  EXPECT_TRUE(found.empty());
  clear_path::blocking_test(full, found, 3, 0, "engine", engine);
  // Many of the swept shapes overlap the engine, but it is reported once, at its own centre.
  ASSERT_EQ(found.size(), 1u);
  EXPECT_DOUBLE_EQ(found[0].centre.x, 3.5);
  EXPECT_DOUBLE_EQ(found[0].centre.y, 0.8);
  EXPECT_EQ(found[0].name, "engine");
}

TEST(Samples, BuiltTheSameEveryTime) {
  EXPECT_EQ(samples::casemate_tank(), samples::casemate_tank());
  EXPECT_EQ(samples::rail_casemate(), samples::rail_casemate());
  EXPECT_EQ(samples::light_turret(), samples::light_turret());
  const Blueprint c = samples::casemate_tank();
  EXPECT_EQ(c.turrets.size(), 1u);
  EXPECT_EQ(c.mounts[0].pivot, (Vec2{2.6, 0.0}));
  EXPECT_EQ(c.racks.size(), 2u);
  EXPECT_EQ(c.scrap_bins[0].name, "left scrap bin");
  EXPECT_EQ(c.scrap_bins[0].length, 0.28);
  EXPECT_EQ(c.turrets[0].guns[0].gun.barrel_length, 0.075 * 48.0);
  const Blueprint r = samples::rail_casemate();
  EXPECT_EQ(r.racks.size(), 1u);
  EXPECT_EQ(r.stations, c.stations);
  EXPECT_EQ(r.tanks, c.tanks);
  EXPECT_EQ(r.arms.size(), 2u);
  EXPECT_NE(r.lines.size(), c.lines.size());  // the loading port was cut
  const Turret t = samples::light_turret();
  // These are exact doubles, one step from the rounded decimal here, so regrouping the
  // multiplication behind them can fail the test.
  EXPECT_EQ(t.guns[0].gun.barrel_length, 1.7759999999999998);
  EXPECT_EQ(t.guns[0].gun.breech_length, 0.22199999999999998);
  EXPECT_EQ(t.guns[0].gun.recoil_length, 0.16649999999999998);
  // Every piece of both shields is painted: each mark lies in an armoured face.
  const Hull shield = blueprint::compile_shape(t.lines, t.arcs, t.paints, MaterialTable::standard().materials);
  for (const PaintMark& m : t.paints) EXPECT_EQ(shield.material_at(m.at), MaterialId{1});
}

// Two copies are one design whatever each is called; any other field
// told apart, with or without a rename beside it.
TEST(Design, SameButTheName) {
  // This sample has lines, arms and a loaded rack, which the changes below index without checking.
  const Blueprint base = samples::rail_casemate();
  Blueprint renamed = base;
  renamed.name = "rail casemate, renamed";
  EXPECT_TRUE(renamed.same_but_name(base));
  EXPECT_TRUE(base.same_but_name(renamed));
  EXPECT_NE(renamed, base);

  struct Case {
    const char* what;
    void (*change)(Blueprint&);
  };
  // Each change must really alter the sample: setting a field to the value it already has would
  // leave the designs equal and fail the check.
  const Case cases[] = {
      {"scrap", [](Blueprint& d) { d.scrap += 1.0; }},
      {"crew", [](Blueprint& d) { d.crew += 1; }},
      {"a line's end", [](Blueprint& d) { d.lines[0].b.x += 0.01; }},
      {"a rack's load", [](Blueprint& d) { d.racks[0].load[0].count += 1; }},
      {"an arm's reach", [](Blueprint& d) { d.arms[0].reach += 0.1; }},
      {"the version", [](Blueprint& d) { d.version -= 1; }},
      {"the steering", [](Blueprint& d) { d.steering = SteeringKind::Steered; }},
      {"a reading note", [](Blueprint& d) { d.load_notes.push_back("upgraded"); }},
      {"a shell note", [](Blueprint& d) { d.shell_notes.push_back("renamed a round"); }},
  };
  for (const Case& c : cases) {
    Blueprint changed = base;
    c.change(changed);
    EXPECT_FALSE(changed.same_but_name(base)) << c.what;
    changed.name = "another name";
    EXPECT_FALSE(changed.same_but_name(base)) << c.what << ", renamed too";
  }
}

TEST(Samples, ScrapBins) {
  Blueprint d("t");
  samples::stow_scrap(d, 0.0, 0.0, 0.3);
  EXPECT_EQ(d.scrap_bins[0].length, 0.56);
  d.scrap = -5.0;
  samples::stow_scrap(d, 0.0, 0.0, 0.3);
  // A negative amount of scrap still gives a bin with a positive length.
  EXPECT_EQ(d.scrap_bins[1].length, 0.05);
  Blueprint p("t");
  samples::stow_scrap_pair(p, 1.0, 2.0, 0.3, 0.0);
  ASSERT_EQ(p.scrap_bins.size(), 2u);
  EXPECT_EQ(p.scrap_bins[1].pos, (Vec2{1.0, -2.0}));
  // The mirrored angle is 0.0 negated. Since -0.0 equals 0.0, only the sign bit can show it.
  EXPECT_TRUE(std::signbit(p.scrap_bins[1].angle));
  EXPECT_EQ(p.scrap_bins[1].name, "right scrap bin");
}

TEST(Fittings, TheDesignsOwnRoundsComeFirst) {
  Blueprint d = samples::casemate_tank();
  EXPECT_TRUE(d.resolve_design("75 MM AP"));  // stock rounds in any letter case
  EXPECT_FALSE(d.resolve_shell("no such round"));
  // A stock round under a new name, so any difference found later comes from the lookup and not
  // from the shell's data.
  ShellDesign own = *shell_model::stock_round("75 mm HE");
  own.name = "mine";
  d.shells.push_back(own);
  EXPECT_EQ(d.resolve_design("mine"), own);
  EXPECT_FALSE(d.resolve_design("MINE"));  // the design's own must match exactly
  const auto fired = d.resolve_shell("mine");
  ASSERT_TRUE(fired);
  EXPECT_EQ(fired->diameter, 0.075);
  // Entries for the same round are added up, 3 + 2 = 5, and an entry with a count of zero is
  // dropped.
  EXPECT_TRUE(d.set_rack_load(0, {{"mine", 3}, {"mine", 2}, {"75 mm AP", 0}}));
  EXPECT_EQ(d.racks[0].load, (std::vector<RackLoad>{{"mine", 5}}));
  EXPECT_FALSE(d.set_rack_load(9, {}));
  Wheel w;
  w.pos = {1.0, 0.8};
  w.angle = 0.1;
  // The returned index is that of the wheel passed in; its mirror image follows directly after it,
  // with y and the angle negated.
  EXPECT_EQ(d.add_wheel_pair(w), 0u);
  ASSERT_EQ(d.wheels.size(), 2u);
  EXPECT_EQ(d.wheels[1].pos, (Vec2{1.0, -0.8}));
  EXPECT_EQ(d.wheels[1].angle, -0.1);
}

}  // namespace
}  // namespace sim
