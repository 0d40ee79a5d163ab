// Design fixes: armour cut from under misplaced parts, carried items moved
// back into their turret or handed to the hull, crew seated in turrets.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "sim/crew/turret_seats.hpp"
#include "sim/fittings/drivetrain.hpp"
#include "sim/fittings/rack.hpp"
#include "sim/intake/design_fixes.hpp"
#include "sim/design/samples.hpp"
#include "sim/vehicle/vehicle.hpp"
#include "tests/sim/compiler/compiler_fixtures.hpp"

namespace sim {
namespace {

Issue issue_of(std::uint8_t kind, Subject subject) { return Issue{"", subject, std::nullopt, kind}; }

// A 5 × 2.6 m box with an engine and a rack, each at x = 2.0 (inside) or 2.5 (across the front wall).
Blueprint box_with(double engine_x, double rack_x) {
  Blueprint d = samples::box_hull(5.0, 2.6, 0.05);
  d.engines.push_back(Engine{"engine", {engine_x, 0.0}, 0.0, 100000.0});
  AmmoRack r;
  r.name = "rack";
  r.pos = {rack_x, 0.9};
  r.length = 0.3;
  r.width = 0.3;
  d.racks.push_back(r);
  return d;
}

TEST(DesignFixes, ArmourIsCutFromUnderAPartAcrossAWall) {
  Blueprint d = box_with(2.4, 2.45);
  const Vehicle v = d.compile_vehicle();
  const Issue* engine = test::find_kind(v.issues, 7);
  ASSERT_NE(engine, nullptr);
  EXPECT_TRUE(blueprint::can_fix(d, *engine));
  ASSERT_TRUE(blueprint::fix(d, *engine));
  EXPECT_EQ(test::find_kind(d.compile_vehicle().issues, 7), nullptr);

  const Issue* rack = test::find_kind(v.issues, 13);
  ASSERT_NE(rack, nullptr);
  ASSERT_TRUE(blueprint::fix(d, *rack));
  EXPECT_EQ(test::find_kind(d.compile_vehicle().issues, 13), nullptr);
}

TEST(DesignFixes, RefusalsLeaveTheDesignAsItWas) {
  const Blueprint d = box_with(0.0, 0.0);
  struct Case {
    Issue issue;
    const char* why;
  } cases[] = {
      {issue_of(7, Subject{Subject::Engine{0}}), "the engine stands on open floor: nothing to cut"},
      {issue_of(7, Subject{Subject::Track{0}}), "a subject of the wrong kind"},
      {issue_of(7, Subject{Subject::Engine{4}}), "an index past the engines"},
      {issue_of(11, Subject{Subject::ScrapBin{0}}), "a scrap bin in armour has no fix"},
      {issue_of(2, Subject{Subject::Mount{0}}), "a kind without a fix"},
      {issue_of(58, Subject{Subject::Rack{0}}), "a hull rack cannot be moved back into a turret"},
  };
  for (const Case& c : cases) {
    Blueprint copy = d;
    EXPECT_FALSE(blueprint::can_fix(copy, c.issue)) << c.why;
    EXPECT_FALSE(blueprint::fix(copy, c.issue)) << c.why;
    EXPECT_EQ(copy.to_json(), d.to_json()) << c.why;
  }
}

TEST(DesignFixes, ARackRidingInATurretGetsNoCut) {
  // The rack's rectangle is in the turret's frame: cutting the hull with it
  // would cut the wrong armour.
  Blueprint d = samples::casemate_tank();
  d.racks[0].mount = 0u;
  d.racks[0].pos = {-2.6 - 0.4, 1.5 - 0.1};  // as if the hull-frame wall point were a turret-frame one
  const std::string before = d.to_json();
  EXPECT_FALSE(blueprint::fix(d, issue_of(13, Subject{Subject::Rack{0}})));
  EXPECT_EQ(d.to_json(), before);
}

TEST(DesignFixes, CarriedItemsMoveInsideOrToTheHull) {
  Blueprint d = contents::crewed_turrets(samples::casemate_tank(), true);
  ASSERT_EQ(d.stations[1].mount, 0u);
  d.stations[1].pos = {3.0, 0.0};  // far outside the shield's outline
  const Issue out = issue_of(58, Subject{Subject::Station{1}});
  EXPECT_EQ(contents::content_fixes(d, out),
            (std::vector<contents::ContentFix>{contents::ContentFix::MoveInside, contents::ContentFix::HandToHull}));
  Blueprint moved = d;
  ASSERT_TRUE(blueprint::fix(moved, out));
  const auto outline = moved.turret_outline(0);
  EXPECT_TRUE(geom::point_in_outline(moved.stations[1].pos, outline));
  EXPECT_NEAR(moved.stations[1].pos.y, 0.0, 1e-9);  // straight towards the outline's mean, near the x axis here
  Blueprint handed = d;
  ASSERT_TRUE(contents::fix_content(handed, out, contents::ContentFix::HandToHull));
  EXPECT_FALSE(handed.stations[1].mount);
  EXPECT_FALSE(contents::fix_content(handed, out, contents::ContentFix::HandToHull));
  EXPECT_STREQ(contents::label(contents::ContentFix::IntoTurret), "Move into the turret");
}

TEST(DesignFixes, HullGunnerIsSeatedInTheTurret) {
  Blueprint d = samples::casemate_tank();
  const Issue hint = issue_of(59, Subject{Subject::Station{1}});
  EXPECT_EQ(contents::content_fixes(d, hint), (std::vector<contents::ContentFix>{contents::ContentFix::IntoTurret}));
  ASSERT_TRUE(blueprint::fix(d, hint));
  EXPECT_EQ(d.stations[1].mount, 0u);
  EXPECT_TRUE(contents::content_fixes(d, issue_of(59, Subject{Subject::Station{0}})).empty());  // the driver
}

// Every offered fix applied until nothing is left, but the held mount's
// move (kind 68) unless asked for.
void fix_all(Blueprint& d, bool move_held) {
  for (int round = 0; round < 64; ++round) {
    const Vehicle v = d.compile_vehicle();
    const auto fixable = std::find_if(v.issues.begin(), v.issues.end(), [&](const Issue& i) {
      return (move_held || i.kind != sim::issue::hardly_turns) && blueprint::can_fix(d, i);
    });
    if (fixable == v.issues.end() || !blueprint::fix(d, *fixable)) break;
  }
}

// A blank design as a player starts one: a box hull, a new mount in its
// middle and the designer's first gun (75 mm, a 3.6 m barrel reaching over
// the front wall), with the fixes applied.
Blueprint fixed_up(Vec2 pivot, bool move_held = false) {
  Blueprint d = samples::box_hull(6.0, 3.0, 0.05);
  Turret t;
  t.name = "turret 1";
  t.guns.push_back(GunSlot{Gun{0.075, 3.6, 0.45, 0.3375, Feed{}}, {0.0, 0.0}, 0.0});
  d.mount_turret("mount 1", pivot.x, t);
  d.mounts[0].pivot = pivot;
  fix_all(d, move_held);
  return d;
}

TEST(DesignFixes, AMountCutFreeOnlyAtRestIsAProblemAndItsFixMovesItClear) {
  // The rest fix cuts a slot for the barrel as it lies at rest: the mount is
  // free there, but the barrel turns only within its slot, a problem.
  Blueprint d = fixed_up({0.0, 0.0});
  const Vehicle v = d.compile_vehicle();
  ASSERT_EQ(v.issues.size(), 1u);
  const Traverse& t = v.mounts[0].traverse;
  EXPECT_FALSE(t.blocked);
  EXPECT_LT(t.room_neg + t.room_pos, 0.001);
  EXPECT_EQ(test::find_kind(v.warnings, sim::issue::hardly_turns), nullptr);
  const Issue* held = test::find_kind(v.issues, sim::issue::hardly_turns);
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(held->text,
            "'mount 1' can hardly turn (0.02 degrees in all): a turret turns only where the hull is cut away round "
            "it, and here the hull's armour or a part holds its turret or guns, so they fire only where the hull "
            "points them. Clear the path for this range… in Mounts and guns cuts the armour away; or move the "
            "mount");
  EXPECT_EQ(held->subject, (Subject{Subject::Mount{0}}));
  EXPECT_EQ(held->at, (Vec2{0.0, 0.0}));

  // Its fix moves the mount forward along its gun, nothing cut, to a whole
  // centimetre from which the compiler finds it turning a quarter turn
  // either way; two centimetres short it does not (the fix keeps a few
  // millimetres clear).
  ASSERT_TRUE(blueprint::can_fix(d, *held));
  Blueprint moved = d;
  ASSERT_TRUE(blueprint::fix(moved, *held));
  EXPECT_EQ(moved.lines, d.lines);
  EXPECT_EQ(moved.paints, d.paints);
  const Vec2 pivot = moved.mounts[0].pivot;
  EXPECT_EQ(pivot.y, 0.0);
  EXPECT_NEAR(pivot.x * 100.0, std::round(pivot.x * 100.0), 1e-6);
  // The recoil run, 0.79 m behind the pivot, must clear the front wall at 3 m.
  EXPECT_GT(pivot.x - 0.7875, 3.0);
  const auto quarter_either_way = [](const Blueprint& b) {
    const Vehicle c = b.compile_vehicle();
    const Traverse& r = c.mounts[0].traverse;
    return c.issues.empty() && (r.full_circle || (r.room_neg >= std::numbers::pi / 2 && r.room_pos >= std::numbers::pi / 2));
  };
  EXPECT_TRUE(quarter_either_way(moved));
  Blueprint short_of = moved;
  short_of.mounts[0].pivot.x -= 0.02;
  EXPECT_FALSE(quarter_either_way(short_of));
  // Fix all, the move with the rest, ends with nothing left to fix.
  EXPECT_TRUE(fixed_up({0.0, 0.0}, true).compile_vehicle().issues.empty());

  // Mounted ahead of the hull the gun turns until its barrel meets the front
  // wall, and nothing is said; nor of a mount that turns all round.
  for (const Vec2 pivot : {Vec2{3.9, 0.0}, Vec2{7.0, 0.0}}) {
    const Vehicle clear = fixed_up(pivot).compile_vehicle();
    EXPECT_GT(clear.mounts[0].traverse.room_neg + clear.mounts[0].traverse.room_pos, 1.0) << pivot.x;
    EXPECT_EQ(test::find_kind(clear.warnings, sim::issue::hardly_turns), nullptr) << pivot.x;
    EXPECT_EQ(test::find_kind(clear.issues, sim::issue::hardly_turns), nullptr) << pivot.x;
  }
}

// A turret ring drawn as two circles on a hull painted solid, as a new
// player draws one, with the first gun across the front: every offered fix
// applied but the held mount's move. The rest fix cuts the ring and the
// gun's slot out of the hull along their rim alone: the mount is free at
// rest (it hardly turns, its barrel in a slot of its own size: the problem
// left), every line the fix drew has armour on
// one side and the opening on the other, and the ring's opening is one
// region, however many trapezoids the ring's armour is made of.
TEST(DesignFixes, TheRestFixOfARingOnASolidHullLeavesOneClearOpening) {
  Blueprint d("slab");
  d.add_rect(-3.0, -1.975, 3.0, 1.975);
  d.paints.push_back({{-2.9, 0.0}, MaterialId{1}});
  Turret t;
  t.name = "turret 1";
  for (const double r : {0.8, 0.9}) t.arcs.push_back({{0.0, 0.0}, r, 0.0, 2.0 * std::numbers::pi, 0});
  t.paints.push_back({{0.85, 0.0}, MaterialId{1}});
  t.guns.push_back(GunSlot{Gun{0.075, 3.6, 0.45, 0.3375, Feed{}}, {0.0, 0.0}, 0.0});
  d.mount_turret("mount 1", 0.0, t);
  const std::size_t drawn = d.lines.size();
  fix_all(d, false);
  const Vehicle v = d.compile_vehicle();
  EXPECT_EQ(v.issues.size(), 1u);
  EXPECT_FALSE(v.mounts[0].traverse.blocked);
  EXPECT_NE(test::find_kind(v.issues, sim::issue::hardly_turns), nullptr);
  const Hull hull = blueprint::compile_shape(d.lines, d.arcs, d.paints, d.materials.materials);
  ASSERT_GT(d.lines.size(), drawn);
  for (std::size_t k = drawn; k < d.lines.size(); ++k) {
    const StructLine& l = d.lines[k];
    const Vec2 along = l.b - l.a;
    const Vec2 n = Vec2{-along.y, along.x} * (0.0004 / geom::length(along));
    const Vec2 mid = (l.a + l.b) * 0.5;
    EXPECT_NE(hull.material_at(mid + n).value == 0, hull.material_at(mid - n).value == 0) << k;
  }
  // The hull round it, the disc inside the ring, and the ring's opening
  // with the slots of the barrel and the breech (which join it): nothing
  // else but crumbs of the 0.1 mm grid along the rim.
  std::size_t regions = 0;
  for (std::size_t f = 1; f < hull.arrangement.faces.size(); ++f)
    if (hull.arrangement.faces[f].net_area > 1e-6) ++regions;
  EXPECT_LE(regions, 4u);
  for (int k = 0; k < 360; ++k) {
    const Vec2 u{std::cos(k * std::numbers::pi / 180.0), std::sin(k * std::numbers::pi / 180.0)};
    EXPECT_EQ(hull.material_at(u * 0.85).value, 0) << k;
  }
}

}  // namespace
}  // namespace sim
