// What the designer derives from the design, and the sample designs.

#include <gtest/gtest.h>

#include <cmath>
#include <fmt/format.h>

#include "client/editor/compiled.hpp"
#include "client/editor/editor_state.hpp"
#include "client/editor/samples.hpp"
#include "client/sketch/settling.hpp"
#include "sim/roster/designs.hpp"
#include "sim/roster/table.hpp"
#include "sim/vehicle/vehicle.hpp"
#include "tests/client/editor/editor_fixtures.hpp"

namespace client {
namespace {

using sim::Blueprint;

// A design of no lines must come through the build without dividing by zero: what cannot be worked
// out is an empty optional, and the top speed is a plain 0.
TEST(Compiled, EmptyDesignHasNothing) {
  const Compiled c = Compiled::build(Blueprint("empty"));
  EXPECT_EQ(c.face_count, 0u);
  EXPECT_EQ(c.painted_faces, 0u);
  EXPECT_FALSE(c.centre);
  EXPECT_FALSE(c.ground_pressure);
  EXPECT_EQ(c.top_speed_kmh, 0.0);
  // Power per tonne divides by the mass, so it has no value at zero mass. The check is conditional
  // because this test does not itself claim that an empty design weighs nothing.
  if (c.mass == 0.0) {
    EXPECT_FALSE(c.power_per_tonne);
  }
  EXPECT_TRUE(c.hull_fills.empty());
  EXPECT_TRUE(c.hull_snaps.empty());
  // The editor's bounds are optional too: with nothing drawn there is no box to give, rather than
  // one of zero size.
  EditorState e(Blueprint("empty"));
  EXPECT_FALSE(e.bounds());
}

TEST(Compiled, ThePlateIsOneSteelFace) {
  // The steel may be cut into several quads, so the test does not count them. It adds up their
  // areas and takes their common extent, and both must give the same 0.1 by 2.0 plate.
  const Compiled c = Compiled::build(blueprint(Sample::Plate));
  EXPECT_EQ(c.face_count, 1u);
  ASSERT_EQ(c.painted_faces, 1u);
  ASSERT_FALSE(c.hull_fills.empty());
  double area = 0.0;
  // The box starts inside out, so the first corner met replaces both ends. Starting from zero
  // would wrongly take the origin in.
  sim::Vec2 lo{1e9, 1e9}, hi{-1e9, -1e9};
  for (const Fill& f : c.hull_fills) {
    EXPECT_EQ(f.material, sim::MaterialId{1});
    for (const sim::Vec2& p : f.quad) {
      lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
      hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    }
    const auto& q = f.quad;
    // The shoelace formula: the cross products of neighbouring corners add up to twice the area.
    // The absolute value makes the winding of a quad irrelevant.
    area += std::fabs((q[0].x * q[1].y - q[1].x * q[0].y) + (q[1].x * q[2].y - q[2].x * q[1].y) +
                      (q[2].x * q[3].y - q[3].x * q[2].y) + (q[3].x * q[0].y - q[0].x * q[3].y)) / 2.0;
  }
  EXPECT_NEAR(hi.x - lo.x, 0.1, 1e-9);
  EXPECT_NEAR(hi.y - lo.y, 2.0, 1e-9);
  // 0.1 × 2.0 = 0.2. Together with the extent above, this catches fills that overlap (too much
  // area) or leave a gap (too little).
  EXPECT_NEAR(area, 0.2, 1e-9);
  ASSERT_TRUE(c.centre);
  EXPECT_NEAR(c.centre->x, 0.0, 1e-9);
  EXPECT_NEAR(c.centre->y, 0.0, 1e-9);
  EXPECT_EQ(c.line_count, 4u);
  // Without arcs every vertex is a snap point: the plate's four corners.
  EXPECT_EQ(c.hull_snaps.size(), 4u);
}

// The speed at which the power is spent on the track's rolling resistance;
// none for a vehicle whose power, pushing as though at 1 m/s from a
// standstill, does not beat that resistance: it never starts to roll.
TEST(Compiled, TopSpeedFromTheTracksRollingResistance) {
  // The design is the same both times and only the power differs by a factor of ten, so the
  // resistance is the same in both passes.
  for (const double watts : {1.0e6, 1.0e5}) {
    Blueprint d = test::square();
    d.engines.push_back({"engine 1", {0.0, 0.0}, 0.0, watts});
    d.tracks.push_back({{-0.8, 0.8}, {0.8, 0.8}, 0.3});
    const Compiled c = Compiled::build(d);
    ASSERT_GT(c.mass, 0.0);
    // The track runs from x = -0.8 to 0.8 and is 0.3 wide, which gives 0.48 m² on the ground.
    const double m = c.mass, area = 1.6 * 0.3;
    // The weight times 0.04, raised by the ground pressure over 80000. For a mass of 40000 kg the
    // pressure is 817500 Pa, the factor 11.22 and the resistance about 176 kN.
    const double resistance = m * 9.81 * 0.04 * (1.0 + 9.81 * m / area / 80000.0);
    // Power over force is a speed. At that 176 kN, 1 MW gives about 5.7 m/s, or 20.4 km/h, while
    // 100 kW gives 0.57 m/s and so counts as standing still.
    const double rolling = watts / resistance;
    // Guards the test itself: if the fixture's mass changed enough to put both powers on the same
    // side of 1 m/s, one branch below would go unchecked.
    ASSERT_EQ(rolling > 1.0, watts == 1.0e6) << "the two cases stand either side of 1 m/s";
    EXPECT_NEAR(c.top_speed_kmh, rolling > 1.0 ? rolling * 3.6 : 0.0, 1e-6) << watts;
    EXPECT_NEAR(c.power_kw, watts / 1000.0, 1e-9);
    ASSERT_TRUE(c.power_per_tonne);
    // Kilowatts over tonnes, hence both divisions by 1000.
    EXPECT_NEAR(*c.power_per_tonne, watts / 1000.0 / (c.mass / 1000.0), 1e-9);
    EXPECT_TRUE(c.ground_pressure);
    EXPECT_EQ(c.track_count, 1u);
    EXPECT_EQ(c.engine_count, 1u);
  }
}

// Outlines and snap points are kept once per turret design, carried or not, while fills are kept
// once per mount. Code that indexes one list with the other's index goes wrong as soon as two
// mounts share a turret, as here.
TEST(Compiled, TurretShapesPerDesignAndFillsPerMount) {
  Blueprint d = test::square(3.0);
  d.turrets.push_back(test::small_turret("shared", 0));
  d.turrets.back().paints.push_back({{0.0, 0.0}, test::steel});
  d.turrets.push_back(test::small_turret("unused", 0));
  // A mark naming no row of the table paints nothing.
  d.turrets.back().paints.push_back({{0.0, 0.0}, sim::MaterialId{200}});
  // Both mounts name turret 0, the second one mirrored. Turret 1 is carried by none.
  d.mounts.push_back({"a", {1.0, 1.5}, 0.0, 0, false, sim::MountMode::Player});
  d.mounts.push_back({"b", {1.0, -1.5}, 0.0, 0, true, sim::MountMode::Player});
  const Compiled c = Compiled::build(d);
  ASSERT_EQ(c.turret_hulls.size(), 2u);
  ASSERT_EQ(c.turret_snaps.size(), 2u);
  // The unused turret still gets its snap points, one for each corner of its outline.
  EXPECT_EQ(c.turret_snaps[1].size(), 4u);
  // The second value counts the painted faces: one for the steel mark, none for the mark whose
  // material is not in the table.
  EXPECT_EQ(fills_of(c.turret_hulls[0]).second, 1u);
  EXPECT_EQ(fills_of(c.turret_hulls[1]).second, 0u);
  EXPECT_EQ(c.mount_fills.size(), 2u);
}

// Loads the samples one after another into the same editor, so each replaces the one before, then
// undoes the whole chain back to the first design.
TEST(Samples, EveryPlainSampleCompilesAndUndoes) {
  EditorState e(test::square());
  const Blueprint start = e.design;
  for (const Sample s : plain_samples) {
    SCOPED_TRACE(std::string(label(s)));
    EXPECT_EQ(blueprint(s), blueprint(s));  // the same on every call
    e.load_sample(s);
    EXPECT_GT(e.compiled.face_count, 0u);
    EXPECT_FALSE(label(s).empty());
  }
  // The call in the condition does the work. It returns false once there is nothing left to undo,
  // which ends the loop.
  while (e.undo()) {
  }
  EXPECT_EQ(e.design.lines, start.lines);
}

// A gun held within a degree of where it rests is a problem: no ready-made
// design the menu offers has one, and those with guns turn them further.
TEST(Samples, NoSampleOrStockDesignHasAGunThatCannotTurn) {
  for (const Sample s : menu_samples()) {
    SCOPED_TRACE(std::string(label(s)));
    // Compiled directly from the blueprint, without an editor, so the issues are the simulation's
    // own.
    const sim::Vehicle v = blueprint(s).compile_vehicle();
    for (const sim::Issue& i : v.issues) EXPECT_NE(i.kind, sim::issue::hardly_turns) << i.text;
    // Mounts without guns are passed over, as their traverse says nothing about a gun.
    for (const sim::CompiledMount& m : v.mounts)
      if (!m.guns.empty()) {
        // A full circle passes outright. Otherwise the room to both sides is added up, so 0.2 one
        // way and 0.4 the other is enough, even though neither side reaches 0.5 alone.
        EXPECT_TRUE(m.traverse.full_circle || m.traverse.room_neg + m.traverse.room_pos >= 0.5) << m.name;
      }
  }
}

TEST(Samples, TheStockDesignsFollowThePlainOnes) {
  const std::vector<Sample> menu = menu_samples();
  // Twelve plain samples come first, then eleven stock designs. Adding a design of either kind
  // means changing this count, and for a plain one the offset of 12 below as well.
  ASSERT_EQ(menu.size(), 12u + 11u);
  EXPECT_EQ(menu[0], Sample(Sample::Plate));
  for (std::size_t i = 12; i < menu.size(); ++i) {
    // The stock designs keep the roster's order, so menu entry 12 is roster entry 0 and entry 22
    // is roster entry 10.
    const auto& entry = sim::roster::ENTRIES[i - 12];
    EXPECT_EQ(menu[i], Sample(entry.design));
    EXPECT_EQ(label(menu[i]), fmt::format("Enemy: {} (tier {})", entry.name, entry.tier));
  }
  EditorState e(test::square());
  e.load_sample(menu[12]);
  // Loading normalizes the lines of the design, so the roster's blueprint has to be normalized too
  // before the two can be compared whole.
  EXPECT_EQ(e.design, [&] {
    sim::Blueprint d = sim::roster::blueprint(sim::roster::ENTRIES[0].design);
    client::sketching::normalize(d);
    return d;
  }());
  // The normalizing is part of the load and adds no undo step of its own.
  EXPECT_EQ(e.undo_stack.size(), 1u);
}

TEST(Samples, NamesAndParts) {
  EXPECT_EQ(blueprint(Sample::Plate).name, "plate");
  EXPECT_EQ(blueprint(Sample::ArmLoadedCasemate).name, "arm-loaded casemate");
  EXPECT_EQ(blueprint(Sample::ArmLoadedCasemate).arms.size(), 1u);
  const Blueprint comp = blueprint(Sample::CompartmentedCasemate);
  EXPECT_EQ(comp.doors.size(), 2u);
  // Compared with the rail casemate rather than with a fixed number, so that a change to that hull
  // does not break this test. The two additional lines go with the two doors.
  EXPECT_EQ(comp.lines.size(), blueprint(Sample::RailCasemate).lines.size() + 2);
  EXPECT_EQ(blueprint(Sample::CasemateWithMedBay).medbays.size(), 1u);

  const Blueprint carrier = blueprint(Sample::WheeledCarrier);
  EXPECT_EQ(carrier.name, "wheeled carrier");
  EXPECT_EQ(carrier.wheels.size(), 8u);
  EXPECT_EQ(carrier.tanks.size(), 2u);
  EXPECT_EQ(carrier.racks.size(), 4u);
  EXPECT_EQ(carrier.stations.size(), 4u);
  ASSERT_EQ(carrier.mounts.size(), 2u);
  // One turret design serves both mounts, and the second carries it mirrored.
  EXPECT_EQ(carrier.mounts[0].turret, carrier.mounts[1].turret);
  EXPECT_TRUE(carrier.mounts[1].mirrored);

  const Blueprint half = blueprint(Sample::HalfTrack);
  EXPECT_EQ(half.crew, 3u);
  EXPECT_EQ(half.steering, sim::SteeringKind::Steered);
  ASSERT_EQ(half.scrap_bins.size(), 1u);
  const double length = half.scrap_bins[0].length;
  EXPECT_GE(length, 0.05);
  // The length must be a whole number of centimetres: 0.56 × 100 = 56, with nothing left after
  // rounding.
  EXPECT_NEAR(length * 100.0, std::round(length * 100.0), 1e-9);
  EXPECT_NEAR(length, 0.56, 1e-12);  // 200 kg of scrap
}

}  // namespace
}  // namespace client
