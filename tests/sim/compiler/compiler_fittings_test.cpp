// Doors, stores, wheels, med bays, arms, stations and the fittings blocks as
// the compiler checks and keeps them.

#include <gtest/gtest.h>

#include <numbers>
#include <regex>

#include <fmt/format.h>

#include "sim/design/samples.hpp"
#include "sim/fittings/door.hpp"
#include "sim/fittings/drivetrain.hpp"
#include "sim/fittings/issue.hpp"
#include "sim/fittings/loader.hpp"
#include "sim/fittings/medbay.hpp"
#include "sim/fittings/rack.hpp"
#include "sim/fittings/stores.hpp"
#include "sim/fittings/wheel.hpp"
#include "tests/sim/compiler/compiler_fixtures.hpp"

namespace sim {
namespace {

using test::bare_design;
using test::add_steel_square;
using test::count_kind;

// Picks the texts of one kind in the order the compiler reported them and gives an empty list when
// there are none. Comparing whole lists lets a test catch a missing, repeated or reordered message
// in one check. It serves both issues and warnings, which share the same type.
std::vector<std::string> texts(const std::vector<Issue>& list, std::uint8_t kind) {
  std::vector<std::string> out;
  for (const Issue& i : list)
    if (i.kind == kind) out.push_back(i.text);
  return out;
}

// The box is 4 m by 2 m with walls of 0.1 m, so the top wall runs from y = 0.9 to 1.0 and its
// middle is 0.95. One door lies along that wall, one stands on open floor, and one is turned a
// quarter so that its thickness is measured along the wall: the full 4 m, hence the 4000 mm in the
// message.
TEST(CompilerDoors, ChecksAndTheCompiledDoor) {
  Blueprint d = samples::box_hull(4.0, 2.0, 0.1);
  d.doors.push_back(Door{"hatch", {0.0, 0.95}, 0.0, 0.6});            // in the top wall, outer hull
  d.doors.push_back(Door{"floor", {0.0, 0.0}, 0.0, 0.6});             // not on a wall
  d.doors.push_back(Door{"across", {1.0, 0.95}, std::numbers::pi / 2, 0.6});  // across the wall
  const Vehicle v = d.compile_vehicle();
  EXPECT_EQ(texts(v.issues, 46), (std::vector<std::string>{
                                     "the door is not on a wall: place it in painted armour",
                                     "the door must lie along a wall: across it here it would be 4000 mm thick"}));
  // Refused doors raise an issue and are left out of the compiled vehicle. The index of the one
  // that remains points back into the design's list.
  ASSERT_EQ(v.doors.size(), 1u);
  const CompiledDoor& door = v.doors[0];
  EXPECT_EQ(door.index, 0u);
  EXPECT_NEAR(door.thickness, 0.1, 1e-9);
  EXPECT_TRUE(door.outer);
  EXPECT_TRUE(door.crew_fit);
  EXPECT_FALSE(door.faces.empty());
  // The faces under the door carry material 0 instead of the wall's steel; the steel is counted in
  // the mass of the door.
  for (const FaceId f : door.faces) EXPECT_EQ(v.hull.face_material[f].value, 0);
  // 0.6 m × 0.1 m of steel, 2 m high.
  EXPECT_NEAR(door.mass, 2.0 * 0.06 * 7850.0, 1e-6);
  EXPECT_EQ(texts(v.warnings, 49),
            (std::vector<std::string>{
                "door 'hatch' is in the outer hull: nobody goes outside yet, so for now it is only a weak spot"}));
  // A door doesn't join the spaces on its two sides. The point at y = 1.5 is beyond the top wall,
  // straight through the hatch, and still counts as a separate compartment.
  EXPECT_TRUE(compiler::same_compartment(v, {0.0, 0.0}, {1.0, 0.5}));
  EXPECT_FALSE(compiler::same_compartment(v, {0.0, 0.0}, {0.0, 1.5}));  // through the doorway
  EXPECT_FALSE(compiler::same_compartment(v, {0.0, 0.0}, {1.5, 1.5}));  // through the wall
}

// The limit of 50 mm is inclusive: exactly 0.05 passes, while 0.0499 on a single side is enough to
// be refused.
TEST(CompilerStores, SizesAndOverlaps) {
  Blueprint d = samples::box_hull(6.0, 3.0, 0.05);
  d.tanks.push_back(FuelTank{"small", {-2.0, 0.0}, 0.0, 0.05, 0.05});
  d.tanks.push_back(FuelTank{"too small", {-2.0, 1.0}, 0.0, 0.0499, 0.05});
  AmmoRack a;
  a.name = "A";
  a.pos = {0.0, 0.0};
  a.length = 0.5;
  a.width = 0.5;
  AmmoRack b = a;
  b.name = "B";
  // Rack A reaches to x = 0.25 and rack B starts at 0.499 - 0.25 = 0.249, so they share a strip of
  // one millimetre. Its middle, 0.2495, is where the issue is placed.
  b.pos = {0.499, 0.0};
  d.racks = {a, b};
  const Vehicle v = d.compile_vehicle();
  EXPECT_EQ(texts(v.issues, 12), (std::vector<std::string>{"a fuel tank must be at least 50 mm on each side"}));
  EXPECT_EQ(v.tanks.size(), 1u);
  // An overlap of two racks is reported from both sides, A's message naming B and B's naming A, so
  // either rack can be marked as the subject.
  EXPECT_EQ(texts(v.issues, 13), (std::vector<std::string>{"the rack overlaps rack 'B'", "the rack overlaps rack 'A'"}));
  const Issue* on_a = test::find_kind(v.issues, 13);
  EXPECT_EQ(on_a->subject, (Subject{Subject::Rack{0}}));
  EXPECT_NEAR(on_a->at->x, 0.2495, 1e-12);
}

// The first wheel covers x from 0.5 to 1.5 and the second from -0.3 to 0.7, with the engine
// between them, so all three collide. Positive y is the left side and larger x is further forward,
// which gives the names in the messages.
TEST(CompilerWheels, ChecksAndLabels) {
  Blueprint d = bare_design();
  const auto wheel = [](Vec2 p) {
    Wheel w;
    w.pos = p;
    w.diameter = 1.0;
    w.width = 0.3;
    return w;
  };
  d.wheels = {wheel({1.0, 1.0}), wheel({0.2, 1.0}), wheel({0.0, -1.0})};
  // A diameter of 3.2 m is over the limit of 3 m. The wheel is dropped, and the labels are then
  // given to the two that remain.
  d.wheels[2].diameter = 3.2;
  d.engines.push_back(Engine{"e", {0.3, 1.0}, 0.0, 1000.0});
  const Vehicle v = d.compile_vehicle();
  // A pair of wheels is reported once, by the earlier one, while two overlapping racks are
  // reported twice. The engine is named before the other wheel.
  EXPECT_EQ(texts(v.issues, 35), (std::vector<std::string>{"the left front wheel overlaps engine 'e'",
                                                            "the left front wheel overlaps the left rear wheel",
                                                            "the left rear wheel overlaps engine 'e'"}));
  EXPECT_EQ(texts(v.issues, 36), (std::vector<std::string>{"a wheel must be 0.2 m to 3 m across"}));
  EXPECT_EQ(v.wheels.size(), 2u);
  EXPECT_EQ(v.wheel_labels, (std::vector<std::string>{"left front wheel", "left rear wheel"}));
  EXPECT_GT(v.top_speed, 0.0);
}

TEST(CompilerRunningGear, TracksAndWheelsApartFromTheHullAreWarnedOf) {
  // A 3 m square of steel, its sides at y = ±1.5; running gear laid beside
  // it at gaps from none to a mirror twin's 2.2 m.
  struct Case {
    double gap;  // from the hull's side to the gear's near edge, m
    bool apart;
  };
  const Case cases[] = {{0.025, false}, {0.24, false}, {0.26, true}, {2.2, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.gap);
    Blueprint d = bare_design();
    add_steel_square(d.lines, d.paints, {0.0, 0.0}, 3.0);
    // A track is placed by its centre line, so half its width of 0.4 m is added to bring the near
    // edge to exactly the gap. The wheel below uses 0.15 for the same reason, half of its 0.3 m.
    d.tracks.push_back(Track{{-1.2, 1.5 + c.gap + 0.2}, {1.2, 1.5 + c.gap + 0.2}, 0.4});
    Wheel w;
    w.pos = {0.0, -1.5 - c.gap - 0.15};
    w.diameter = 0.8;
    w.width = 0.3;
    d.wheels.push_back(w);
    const Vehicle v = d.compile_vehicle();
    // The tolerance lies between 0.24 m and 0.26 m. Past it the track and the wheel are warned of
    // separately, which makes two.
    EXPECT_EQ(count_kind(v.warnings, issue::apart_from_hull), c.apart ? 2u : 0u);
    EXPECT_EQ(count_kind(v.issues, issue::apart_from_hull), 0u) << "a warning: the design still drives";
    if (!c.apart) continue;
    EXPECT_EQ(texts(v.warnings, issue::apart_from_hull),
              (std::vector<std::string>{
                  "the track touches no hull armour: it stands apart from the vehicle; set it beside the hull",
                  "the right wheel touches no hull armour: it stands apart from the vehicle; set it beside the hull"}));
  }
}

// The design asks for steered drive but marks none of its four wheels as steered. Having no turn
// is expressed as a curvature of 0 together with an infinite radius, so code that uses the radius
// must be ready for infinity.
TEST(CompilerWheels, SteeringDriveThatCannotTurn) {
  Blueprint d = bare_design();
  d.steering = SteeringKind::Steered;
  for (const double x : {1.5, -1.5})
    for (const double y : {1.0, -1.0}) {
      Wheel w;
      w.pos = {x, y};
      w.diameter = 1.0;
      w.width = 0.3;
      d.wheels.push_back(w);
    }
  const Vehicle v = d.compile_vehicle();
  EXPECT_EQ(texts(v.issues, 39),
            (std::vector<std::string>{"steering drive needs a steered wheel away from the fixed axle; this design cannot turn"}));
  EXPECT_EQ(v.turning.curvature, 0.0);
  EXPECT_TRUE(std::isinf(v.turning.min_radius));
  EXPECT_FALSE(v.turning.pivots);
}

// Bay "one" covers x from -0.5 to 0.5 and "two" from 0 to 1, so they overlap, and the later bay
// alone reports it. The one in the middle is 10 mm too short and is dropped.
TEST(CompilerMedBays, SizesAndOverlaps) {
  Blueprint d = bare_design();
  d.medbays.push_back(MedBay{"one", {0.0, 0.0}, 0.0, 1.0, 0.5});
  d.medbays.push_back(MedBay{"small", {3.0, 0.0}, 0.0, 0.29, 0.5});
  d.medbays.push_back(MedBay{"two", {0.5, 0.0}, 0.0, 1.0, 0.5});
  const Vehicle v = d.compile_vehicle();
  EXPECT_EQ(texts(v.issues, 53), (std::vector<std::string>{"a med bay must be at least 300 mm on each side"}));
  EXPECT_EQ(texts(v.issues, 51), (std::vector<std::string>{"the med bay overlaps med bay 'one'"}));
  // Subjects refer to the place in the design: this is bay 2 there, although it is the second of
  // only two in the compiled vehicle.
  EXPECT_EQ(test::find_kind(v.issues, 51)->subject, (Subject{Subject::MedBay{2}}));
  EXPECT_EQ(v.medbays.size(), 2u);
  EXPECT_EQ(v.medbay_shapes.size(), 2u);
}

// Engine and rack stand on either side of an arm at the origin, near enough for its pedestal to
// touch both, and the engine is reported first.
TEST(CompilerArms, PedestalOverlapsInNamedOrder) {
  Blueprint d = bare_design();
  d.engines.push_back(Engine{"e", {0.6, 0.0}, 0.0, 100000.0});
  AmmoRack r;
  r.name = "R";
  r.pos = {-0.4, 0.0};
  r.length = 0.4;
  r.width = 0.4;
  d.racks.push_back(r);
  LoaderArm arm;
  arm.name = "lift";
  arm.reach = 1.0;
  arm.class_ = ArmClass::crane;
  d.arms.push_back(arm);
  // A copy in the same spot that differs by its reach alone. It is refused for that and left out
  // before overlaps are looked at, so the pedestals of the two arms raise no issue against each
  // other.
  LoaderArm bad = arm;
  bad.reach = 3.5;
  d.arms.push_back(bad);
  const Vehicle v = d.compile_vehicle();
  EXPECT_EQ(texts(v.issues, 25), (std::vector<std::string>{"the arm's pedestal overlaps engine 'e'",
                                                            "the arm's pedestal overlaps rack 'R'"}));
  EXPECT_EQ(test::count_kind(v.issues, 26), 1u);
  EXPECT_EQ(v.arms.size(), 1u);
  ASSERT_EQ(v.arm_shapes.size(), 1u);
}

TEST(CompilerStations, BadStationsAreLeftOutWithAWarning) {
  Blueprint d = bare_design();
  Turret t;
  t.guns.push_back(GunSlot{test::gun_of(0.05), {}, 0.0});
  Gun broken = test::gun_of(0.05);
  // A gun with no calibre does not count as a gun, so the loader assigned to gun 1 below has
  // nothing to serve.
  broken.caliber = 0.0;
  t.guns.push_back(GunSlot{broken, {0.0, 0.5}, 0.0});
  d.turrets.push_back(t);
  d.mounts.push_back(Mount{"A", {0.0, 0.0}, 0.0, 0, false, MountMode::Player});
  // The first and last stations are sound. The second serves the broken gun, and the third has a
  // position that is not a number; both are dropped with the same wording.
  d.stations = {CrewStation{CrewRole{CrewRole::Driver{}}, {1.0, 0.0}, std::nullopt},
                CrewStation{CrewRole{CrewRole::Loader{0, 1}}, {0.0, 0.0}, std::nullopt},
                CrewStation{CrewRole{CrewRole::Gunner{0}}, {NAN, 0.0}, std::nullopt},
                CrewStation{CrewRole{CrewRole::Loader{0, 0}}, {0.5, 0.0}, std::nullopt}};
  const Vehicle v = d.compile_vehicle();
  ASSERT_EQ(v.stations.size(), 2u);
  // The first part of an entry is the station's place in the design, so it jumps from 0 to 3 over
  // the dropped ones. The messages count from 1, which is why they speak of stations 2 and 3.
  EXPECT_EQ(v.stations[0].first, 0u);
  EXPECT_EQ(v.stations[1].first, 3u);
  EXPECT_EQ(texts(v.warnings, 22),
            (std::vector<std::string>{"crew station 2 is for a mount or gun that does not exist; it is left out",
                                      "crew station 3 is for a mount or gun that does not exist; it is left out"}));
  for (const Issue& w : v.warnings)
    if (w.kind == 22) {
      EXPECT_EQ(w.subject, Subject{});
    }
}

// The rack belongs to mount 0, so its position is relative to the turret: its front reaches 0.3 +
// 0.3 = 0.6 m ahead of the turret's centre, past the wall. The issue is placed in hull
// coordinates, 2.0 + 0.3 = 2.3.
TEST(CompilerStations, TurretRackPokingOutIsReportedOnce) {
  Blueprint d = bare_design();
  d.turrets.push_back(test::square_turret(1.0));
  d.mounts.push_back(Mount{"A", {2.0, 0.0}, 0.0, 0, false, MountMode::Player});
  AmmoRack r;
  r.name = "R";
  r.pos = {0.3, 0.0};
  r.length = 0.6;
  r.width = 0.6;
  r.mount = 0;
  d.racks.push_back(r);
  const Vehicle v = d.compile_vehicle();
  EXPECT_EQ(texts(v.issues, 58), (std::vector<std::string>{
                                     "rack 'R' belongs to turret 'A' but is not wholly inside it: move it back in, or "
                                     "hand it to the hull"}));
  EXPECT_NEAR(test::find_kind(v.issues, 58)->at->x, 2.3, 1e-12);
}

TEST(CompilerBlocks, OneBlockPerFitting) {
  Blueprint d = bare_design();
  d.engines.push_back(Engine{"e", {}, 0.0, 500000.0});
  // The first two points coincide, giving a segment of no length. The rail still has to compile
  // into a single usable block.
  d.rails.push_back(Rail{"r", {{0.0, 0.0}, {0.0, 0.0}, {1.0, 0.0}}, {}});
  Wheel w;
  w.pos = {3.0, 3.0};
  w.diameter = 0.8;
  w.width = 0.3;
  d.wheels.push_back(w);
  const Vehicle v = d.compile_vehicle();
  ASSERT_EQ(v.engine_shapes.size(), 1u);
  double area = 0.0;
  // Sums the faces of the engine's own material, starting at face 1 so that face 0 stays out of
  // the total.
  for (FaceId f = 1; f < v.engine_shapes[0].arrangement.faces.size(); ++f)
    if (v.engine_shapes[0].face_material[f].value == 2) area += v.engine_shapes[0].arrangement.faces[f].area;
  EXPECT_NEAR(area, 3.4, 1e-3);  // corners sit on the 0.1 mm grid
  ASSERT_EQ(v.wheel_shapes.size(), 1u);
  // Blocks are described in the fitting's own frame: the wheel stands at (3, 3), yet its centre is
  // looked up at the origin. With a radius of 0.4 m, a point 0.35 m out is already in the tyre.
  EXPECT_EQ(v.wheel_shapes[0].material_at({0.0, 0.0}).value, 8);   // rim
  EXPECT_EQ(v.wheel_shapes[0].material_at({0.35, 0.0}).value, 7);  // tyre
  ASSERT_EQ(v.rail_shapes.size(), 1u);
  EXPECT_EQ(v.rail_shapes[0].material_at({0.5, 0.0}).value, 2);
  EXPECT_TRUE(v.track_shapes.empty());
}

}  // namespace
}  // namespace sim

namespace sim {
namespace {

// Two axles at x = 0.8 and -0.8 with a wheel on either side, around an engine in the middle. Wheel
// 0 is the left front one. Diameter and width are left open because together they set the load the
// wheels are rated for.
Blueprint four_wheels(double diameter, double width) {
  Blueprint d = test::bare_design();
  for (const double x : {0.8, -0.8})
    for (const double y : {0.7, -0.7}) {
      Wheel w;
      w.pos = {x, y};
      w.diameter = diameter;
      w.width = width;
      d.wheels.push_back(w);
    }
  d.engines.push_back(Engine{"e", {0.0, 0.0}, 0.0, 300000.0});
  return d;
}

TEST(CompilerWheelsFinish, OverloadedWheelsAndSteeredMarks) {
  // The rating is 8000 x diameter x width in kilograms: 8000 x 0.5 x 0.1 = 400 per wheel, or 1.60
  // t for the four.
  Blueprint d = four_wheels(0.5, 0.1);  // rated 400 kg each, the engine alone weighs 1550 kg
  d.wheels[0].steered = true;
  const Vehicle v = d.compile_vehicle();
  const Issue* over = test::find_kind(v.issues, 37);
  ASSERT_NE(over, nullptr);
  // Both in tonnes to the designer's two decimals, never a double's own digits.
  std::smatch m;
  const std::regex sentence(R"(the wheels carry 1\.60 t; the vehicle weighs (\d+\.\d\d) t)");
  ASSERT_TRUE(std::regex_match(over->text, m, sentence)) << over->text;
  // The allowance is half of the last printed digit, so the text must be the properly rounded
  // mass.
  EXPECT_NEAR(std::stod(m[1].str()), v.full_mass.mass / 1000.0, 0.005);
  EXPECT_EQ(over->subject, Subject{});
  EXPECT_EQ(test::count_kind(v.warnings, 40), 0u);  // not with kind 37
  EXPECT_EQ(texts(v.warnings, 42), (std::vector<std::string>{"some wheels are marked steered but the design uses "
                                                               "differential drive: they stay straight"}));
  EXPECT_TRUE(v.turning.pivots);
}

// Wheels rated within a few kilograms of what the vehicle weighs: two
// decimals would write both alike, so both go to the kilogram.
TEST(CompilerWheelsFinish, AnOverloadByAFewKilogramsReadsToTheKilogram) {
  Blueprint d = four_wheels(0.5, 0.1);
  double mass = d.compile_vehicle().full_mass.mass;
  // Searches for the width at which the wheels carry 3 kg less than the vehicle weighs. The width
  // changes the mass, which changes the width needed, so the two are worked out in turn until they
  // settle. At 1600 kg and a diameter of 0.5 m the width would be 1597 / 16000, about 0.0998 m.
  for (int i = 0; i < 6; ++i) {  // the wheels' own mass follows their width
    for (Wheel& w : d.wheels) w.width = (mass - 3.0) / (4.0 * 8000.0 * w.diameter);
    mass = d.compile_vehicle().full_mass.mass;
  }
  const Vehicle v = d.compile_vehicle();
  const Issue* over = test::find_kind(v.issues, 37);
  ASSERT_NE(over, nullptr);
  std::smatch m;
  const std::regex sentence(R"(the wheels carry (\d+\.\d{3}) t; the vehicle weighs (\d+\.\d{3}) t)");
  ASSERT_TRUE(std::regex_match(over->text, m, sentence)) << over->text;
  // The two figures must differ as printed, or the message would claim an overload between equal
  // weights.
  EXPECT_NE(m[1].str(), m[2].str());
  EXPECT_NEAR(std::stod(m[2].str()), v.full_mass.mass / 1000.0, 0.0005);
}

// These wheels are rated 8000 x 1.0 x 0.4 = 3200 kg apiece, 12.8 t together, far more than the
// vehicle needs.
TEST(CompilerWheelsFinish, AmplyRatedWheelsRaiseNothing) {
  const Vehicle v = four_wheels(1.0, 0.4).compile_vehicle();
  EXPECT_EQ(test::count_kind(v.issues, 37), 0u);
  EXPECT_EQ(test::count_kind(v.warnings, 41), 0u);
  EXPECT_GT(v.top_speed, 0.0);
  EXPECT_EQ(v.wheel_labels.size(), 4u);
}

// The casemate tank on engines too weak to roll it off from a standstill:
// a note with the power it takes, its rolling resistance at rest over
// 1 m/s (worked out by hand from its weight on its tracks) rounded up to
// the kilowatt, and the power it has. On its own engine, none.
TEST(CompilerWheelsFinish, ATankTooHeavyForItsEnginesToMoveOffHasANote) {
  EXPECT_EQ(test::count_kind(samples::casemate_tank().compile_vehicle().warnings, 44), 0u);
  Blueprint d = samples::casemate_tank();
  d.engines[0].power = 9000.0;
  const Vehicle v = d.compile_vehicle();
  // Ground area under the tracks, taken from the compiled vehicle: width times length, summed over
  // the tracks.
  double area = 0.0;
  for (const Track& t : v.tracks) area += t.width * geom::length(t.b - t.a);
  const double weight = v.full_mass.mass * 9.81;
  // Rolling resistance is 4 % of the weight at very low ground pressure and grows with the
  // pressure, doubling at 80000 Pa. At 1 m/s the force in newtons equals the power in watts, so it
  // can be compared with the engine's 9000 directly.
  const double resistance = weight * 0.04 * (1.0 + weight / area / 80000.0);
  // Confirms that the case is really one of too little power; a lighter sample tank would
  // otherwise make the expected note wrong.
  ASSERT_GT(resistance, 9000.0);
  EXPECT_EQ(texts(v.warnings, 44),
            (std::vector<std::string>{fmt::format("too heavy for its engines to move off: rolling it from a standstill "
                                                  "takes {} kW and they give 9 kW; make it lighter, add power or "
                                                  "spread its weight over more track or tyre",
                                                  std::ceil(resistance / 1000.0))}));
  EXPECT_EQ(test::find_kind(v.warnings, 44)->subject, Subject{});
}

// A part in the armour is told how far in it is: wholly inside (in one
// painted face or across several) or only partly, with a wall under it.
TEST(CompilerArmour, APartWhollyInsideSolidArmourIsInsideNotPartly) {
  struct Case {
    const char* what;
    bool solid;    // the inside of the box painted too
    bool split;    // the inside cut in two faces by a line under the part
    Vec2 at;       // where the engine and the rack stand
    const char* engine;
    const char* rack;
  };
  const Case cases[] = {
      {"in solid steel", true, false, {0.0, 0.0}, "the engine is inside armour; it needs open floor space",
       "the rack is inside armour; it needs open floor space"},
      {"across two painted faces", true, true, {0.0, 0.0}, "the engine is inside armour; it needs open floor space",
       "the rack is inside armour; it needs open floor space"},
      {"over the hollow box's wall", false, false, {-2.95, 0.0},
       "the engine is partly inside armour; it needs open floor space",
       "the rack is partly inside armour; it needs open floor space"},
      {"half out of solid steel", true, false, {-3.0, 0.0},
       "the engine is partly inside armour; it needs open floor space",
       "the rack is partly inside armour; it needs open floor space"},
  };
  for (const Case& c : cases) {
    Blueprint d = samples::box_hull(6.0, 3.0, 0.05);
    // The walls are 0.05 m thick, so the inside runs from y = -1.45 to 1.45. The line spans
    // exactly that and cuts the inside into two closed faces; a shorter one would leave them
    // connected.
    if (c.split) d.lines.push_back(StructLine{{0.0, -1.45}, {0.0, 1.45}, 0});
    if (c.solid) {
      // One mark on either side of x = 0. With the line present they paint one face each, and
      // without it both fall in the same face. In both cases the whole inside is solid.
      d.paints.push_back({{-1.0, 0.0}, d.paints.front().material});
      d.paints.push_back({{1.0, 0.0}, d.paints.front().material});
    }
    d.engines.push_back(Engine{"e", c.at, 0.0, 100000.0});
    const Vehicle with_engine = d.compile_vehicle();
    EXPECT_EQ(texts(with_engine.issues, 7), (std::vector<std::string>{c.engine})) << c.what;
    // The engine is removed before the rack goes to the same spot, so the rack's only complaint is
    // about the armour and not about overlapping the engine.
    d.engines.clear();
    d.racks.push_back(samples::rack("r", c.at, 0.5, 0.5, {}));
    const Vehicle with_rack = d.compile_vehicle();
    EXPECT_EQ(texts(with_rack.issues, 13), (std::vector<std::string>{c.rack})) << c.what;
  }
}

}  // namespace
}  // namespace sim
