/*
 * Checks the vehicle model from its JSON forms up to its derived figures: part poses, gun names,
 * matching rounds, areas, masses, ground pressure and top speed. Many of the tests read one
 * fixture, small_vehicle, and change a copy when they need a variant. Copies of a vehicle share
 * its lazily built caches, so the cache tests count builds and compare addresses instead of
 * contents. Indices past the end of a list are tried throughout, because the queries tested with
 * them answer with a neutral value and do not throw.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "sim/automation/automation.hpp"
#include "sim/compiler/compiler.hpp"
#include "sim/core/json.hpp"
#include "sim/fittings/drivetrain.hpp"
#include "sim/fittings/fittings.hpp"
#include "sim/fittings/issue.hpp"
#include "sim/fittings/rack.hpp"
#include "sim/fittings/wheel.hpp"
#include "sim/shell/shell.hpp"
#include "sim/shell/shell_model.hpp"
#include "sim/vehicle/part.hpp"
#include "sim/vehicle/vehicle.hpp"
#include "tests/sim/numbers.hpp"

// A namespace of its own: test files are compiled together in batches.
namespace sim::vehicle_test {
namespace {

// ---- Part and MountState ---------------------------------------------------------

TEST(PartJson, HullIsABareNameEveryOtherKindAnObjectWithItsIndex) {
  EXPECT_EQ(json::to_string(Part{}), R"("Hull")");
  EXPECT_EQ(json::to_string(Part{Part::Gun{2}}), R"({"Gun":2})");
  EXPECT_EQ(json::to_string(Part{Part::MedBay{0}}), R"({"MedBay":0})");
  EXPECT_EQ(json::to_string(json::to_value(Part{Part::Wheel{5}})), R"({"Wheel":5})");
  EXPECT_EQ(json::to_string(json::to_value(Part{})), R"("Hull")");

  // Hull may also be read as an object holding null, though it is written as the bare name. The
  // largest u32 index must survive the round trip unchanged.
  const std::pair<std::string, Part> reads[] = {
      {R"("Hull")", Part{}},
      {R"({"Hull":null})", Part{}},
      {R"({"Gun":2})", Part{Part::Gun{2}}},
      {R"({"ScrapBin":4294967295})", Part{Part::ScrapBin{4294967295u}}},
  };
  for (const auto& [text, part] : reads) {
    const auto r = json::from_str<Part>(text);
    ASSERT_TRUE(r) << text << ": " << r.error();
    EXPECT_EQ(*r, part) << text;
    EXPECT_EQ(json::from_value<Part>(json::to_value(part)), part);
  }
  EXPECT_EQ(Part{Part::Gun{2}}.index(), 2u);
  EXPECT_EQ(Part{}.index(), std::nullopt);
  EXPECT_NE(Part{Part::Gun{2}}, Part{Part::Rack{2}});
}

TEST(PartJson, Refusals) {
  // Each sentence is compared only with the start of the error, since the message may go on, for
  // example with the position in the text.
  const std::pair<std::string, std::string> cases[] = {
      {R"({"Gun":-1})", "invalid value: integer `-1`, expected u32"},
      {R"({"Gun":1.5})", "invalid type: floating point `1.5`, expected u32"},
      {R"("Gun")", "invalid type: unit variant, expected newtype variant"},
      {R"({"Turret":0})",
       "unknown variant `Turret`, expected one of `Hull`, `MountArmour`, `Gun`, `Engine`, `Track`, `Tank`, "
       "`Rack`, `Arm`, `Rail`, `Wheel`, `Door`, `MedBay`, `ScrapBin`"},
  };
  for (const auto& [text, sentence] : cases) {
    const auto r = json::from_str<Part>(text);
    ASSERT_FALSE(r) << text;
    EXPECT_EQ(r.error().substr(0, sentence.size()), sentence) << r.error();
  }
  // An object must hold exactly one kind, Hull takes no index even if it is 0, and a bare number
  // names no kind.
  EXPECT_FALSE(json::from_str<Part>(R"({"Gun":1,"Rack":2})"));
  EXPECT_FALSE(json::from_str<Part>(R"({"Hull":0})"));
  EXPECT_FALSE(json::from_str<Part>(R"(3)"));
}

TEST(MountStateJson, BothKeysRequiredInAnyOrderOrAsAnArray) {
  EXPECT_EQ(json::to_string(MountState{1.5, -0.25}), R"({"angle":1.5,"velocity":-0.25})");
  const auto a = json::from_str<MountState>(R"({"velocity":0,"angle":1})");
  // The unknown key spin is passed over, and whole and decimal numbers read alike, so all three
  // forms give the same state.
  const auto b = json::from_str<MountState>(R"({"angle":1.0,"velocity":0.0,"spin":true})");
  const auto c = json::from_str<MountState>(R"([1,0])");
  ASSERT_TRUE(a && b && c);
  EXPECT_EQ(*a, *b);
  EXPECT_EQ(*a, *c);
  EXPECT_EQ(*a, (MountState{1.0, 0.0}));

  const auto missing = json::from_str<MountState>(R"({"angle":1})");
  ASSERT_FALSE(missing);
  // The missing key is noticed only at the closing brace, which is the eleventh character of the
  // text.
  EXPECT_EQ(missing.error(), "missing field `velocity` at line 1 column 11");
  const auto twice = json::from_str<MountState>(R"({"angle":1,"angle":2,"velocity":0})");
  ASSERT_FALSE(twice);
  EXPECT_EQ(twice.error().substr(0, 23), "duplicate field `angle`");
  EXPECT_FALSE(json::from_str<MountState>(R"([1])"));
}

// ---- Default vehicle and caches -----------------------------------------------------

TEST(DefaultVehicle, HoldsNothingButItsEmptyHull) {
  const Vehicle v = compiler::empty_vehicle();
  EXPECT_EQ(v.name, "");
  EXPECT_TRUE(v.mounts.empty());
  EXPECT_TRUE(v.guns.empty());
  EXPECT_TRUE(v.engines.empty() && v.tracks.empty() && v.racks.empty() && v.doors.empty() && v.wheels.empty());
  EXPECT_EQ(v.parts, std::vector<Part>{Part{}});
  EXPECT_EQ(v.rated_top_speed(), 0.0);
  EXPECT_EQ(v.tracked_ground_pressure(), inf);
  EXPECT_EQ(v.hull.arrangement.faces.size(), 1u);
  EXPECT_EQ(v.hull.table, MaterialTable::standard());
  EXPECT_TRUE(v.turning.pivots);
  // Crew and scrap start above zero even with nothing fitted, so code that builds on the empty
  // vehicle inherits these figures.
  EXPECT_EQ(v.crew, 4u);
  EXPECT_EQ(v.scrap, 200.0);
  // Every call hands out a copy of the one default, sharing its caches.
  EXPECT_EQ(compiler::empty_vehicle().crew_layout_cache, v.crew_layout_cache);
}

using Walls = std::vector<std::vector<WallSegment>>;

// The cache belongs to a whole family of copies: whichever member asks first builds it, and the
// others get a reference to that same object. The copies are made before any build, so they must
// share the cache itself and not merely a finished result.
TEST(VehicleCaches, CopiesShareOneBuildANewCompilationStartsEmpty) {
  Vehicle original;
  const Vehicle copy = original;
  const Vehicle copy_of_copy = copy;
  int builds = 0;
  const auto build = [&] {
    ++builds;
    return Walls{{WallSegment{{0, 0}, {1, 0}}}};
  };
  const Walls& through_copy = copy.boom_walls_cache->get(build);
  const Walls& through_original = original.boom_walls_cache->get(build);
  const Walls& through_third = copy_of_copy.boom_walls_cache->get(build);
  EXPECT_EQ(builds, 1);
  EXPECT_EQ(&through_copy, &through_original);
  EXPECT_EQ(&through_copy, &through_third);

  // A vehicle constructed anew, not copied, has a cache of its own, so the same builder runs a
  // second time.
  const Vehicle fresh;
  fresh.boom_walls_cache->get(build);
  EXPECT_EQ(builds, 2);
}

TEST(VehicleCaches, TheAutomationLayoutIsBuiltFromTheVehicleOnce) {
  Vehicle v;
  v.arms.resize(2);
  const Vehicle copy = v;
  int builds = 0;
  // The builder is handed the vehicle it is asked through. Both vehicles here have two arms, so it
  // makes no difference which of them triggers the one build.
  const auto build = [&](const Vehicle& from) {
    ++builds;
    AutomationLayout layout;
    layout.reach.resize(from.arms.size());
    return layout;
  };
  EXPECT_EQ(copy.automation(build).reach.size(), 2u);
  EXPECT_EQ(&v.automation(build), &copy.automation(build));
  EXPECT_EQ(builds, 1);
}

TEST(VehicleCaches, ThreadsAskingAtOnceSeeOneBuild) {
  const Vehicle v;
  std::atomic<int> builds = 0;
  // Sized before the threads start, so that each thread writes its own element and the vector
  // never reallocates under them.
  std::vector<const Walls*> seen(8);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < seen.size(); ++i) {
    // Each thread owns a copy of the vehicle, taken on the starting thread. The addresses it
    // stores stay valid after that copy is gone because v still holds the shared cache.
    threads.emplace_back([&, i, copy = v] {
      seen[i] = &copy.boom_walls_cache->get([&] {
        ++builds;
        return Walls(3);
      });
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(builds.load(), 1);
  for (const Walls* w : seen) EXPECT_EQ(w, seen[0]);
}

// An exception from the builder passes through to the caller and must not mark the cache as built;
// the next call runs its own builder and gets two walls.
TEST(VehicleCaches, AFailedBuildLeavesTheCacheUnbuilt) {
  const Vehicle v;
  EXPECT_THROW(v.boom_walls_cache->get([]() -> Walls { throw Panic("no walls"); }), Panic);
  EXPECT_EQ(v.boom_walls_cache->get([] { return Walls(2); }).size(), 2u);
}

// ---- A small vehicle --------------------------------------------------------------------

Hull block(double l, double w, MaterialId material) {
  // The corners run round a rectangle centred on the origin, with l along x and w along y,
  // starting at the corner where both are negative.
  const std::array<Vec2, 4> c{Vec2{-l / 2, -w / 2}, Vec2{l / 2, -w / 2}, Vec2{l / 2, w / 2}, Vec2{-l / 2, w / 2}};
  return drivetrain::block_hull(c, material);
}

// Only name and diameter are set, the two properties by which the tests below tell rounds apart;
// the rest stay at their defaults.
Shell round_of(double diameter, std::string name) {
  Shell s;
  s.name = std::move(name);
  s.diameter = diameter;
  return s;
}

// One turret at (1, 0) resting at 0.5 rad with two 75 mm guns and a rack,
// a second turret with one gun, a hull rack, a zero-length track, an engine.
Vehicle small_vehicle() {
  Vehicle v;
  v.name = "Test";
  CompiledMount main;
  main.name = "Main";
  main.pivot = {1.0, 0.0};
  main.traverse = Traverse{0.5, 1.0, 1.0, false, false};
  main.guns = {0, 1};
  main.hull = block(1.0, 1.0, 4);
  // Starts as a copy of the first mount and so keeps its hull block; name, pivot, traverse and
  // guns are replaced.
  CompiledMount small = main;
  small.name = "Small";
  small.pivot = {-1.0, 0.0};
  small.traverse = Traverse{0.0, pi, pi, true, false};
  small.guns = {2};
  v.mounts = {main, small};
  for (int i = 0; i < 3; ++i) {
    CompiledGun g;
    g.gun = Gun{i == 2 ? 0.0375 : 0.075, 3.0, 0.45, 0.3, {}};
    g.mount = i == 2 ? 1 : 0;
    g.offset = {0.0, i == 1 ? 0.3 : 0.0};
    g.hull = block(2.0, 1.0, 4);
    g.rounds = {round_of(g.gun.caliber, "AP"), round_of(g.gun.caliber, "HE")};
    v.guns.push_back(g);
  }
  CompiledRack turret_rack;
  turret_rack.rack.pos = {1.5, 0.0};
  turret_rack.rack.length = 0.4;
  turret_rack.rack.width = 0.2;
  // The first value is the index of the carrying mount, the second the rack's pose in that mount's
  // frame, 0.5 m ahead of the pivot. The hull rack below leaves this unset and therefore stays put
  // when a turret turns.
  turret_rack.mount_pose = std::pair{std::size_t{0}, Pose{{0.5, 0.0}, 0.0}};
  // The counts 10, 7 and 3, with 5 in the other rack, are chosen to differ so that a sum shows
  // which entries were taken: 15 can only be 10 and 5.
  turret_rack.rounds = {{round_of(0.075, "AP"), 10}, {round_of(0.0755, "odd"), 7}, {round_of(0.0375, "small"), 3}};
  CompiledRack hull_rack;
  hull_rack.rack.pos = {-2.0, 1.0};
  hull_rack.rack.angle = 0.25;
  hull_rack.rack.length = 0.6;
  hull_rack.rack.width = 0.3;
  hull_rack.rounds = {{round_of(0.0749, "HE"), 5}};
  v.racks = {turret_rack, hull_rack};
  v.tracks = {Track{{1.0, 0.0}, {1.0, 0.0}, 0.5}};
  v.engines = {Engine{"E", {-1.5, 0.0}, 0.1, 300000.0}};
  v.engine_shapes = {block(1.0, 0.5, 2)};
  // The part list is made from the fittings, so this call has to follow the last of them. A
  // fitting added later would be missing from v.parts.
  v.list_parts();
  return v;
}

TEST(VehicleParts, ListedInTheFixedOrder) {
  const Vehicle v = small_vehicle();
  // Guns follow the armour of the mount that carries them and are not grouped by kind, so gun 2
  // comes after mount 1. Engines, tracks and racks then follow in turn.
  const std::vector<Part> expected{Part{},
                                   Part{Part::MountArmour{0}},
                                   Part{Part::Gun{0}},
                                   Part{Part::Gun{1}},
                                   Part{Part::MountArmour{1}},
                                   Part{Part::Gun{2}},
                                   Part{Part::Engine{0}},
                                   Part{Part::Track{0}},
                                   Part{Part::Rack{0}},
                                   Part{Part::Rack{1}}};
  EXPECT_EQ(v.parts, expected);
}

TEST(VehiclePoses, NeutralPartsAndBadIndicesStandAtTheVehiclePose) {
  const Vehicle v = small_vehicle();
  const Pose p{{10.0, -3.0}, 0.7};
  // Apart from the hull, which has no index, each of these points past the end of its list: there
  // are three guns, two mounts, two racks and one engine, and no rails, doors, wheels or bins.
  for (const Part& part : {Part{}, Part{Part::Rail{0}}, Part{Part::Door{3}}, Part{Part::Gun{3}},
                           Part{Part::MountArmour{2}}, Part{Part::Rack{9}}, Part{Part::Engine{1}},
                           Part{Part::ScrapBin{0}}, Part{Part::Wheel{0}}})
    EXPECT_EQ(v.part_pose(part, p, {}), p) << json::to_string(part);
}

TEST(VehiclePoses, MountsGunsRacksAndTracks) {
  const Vehicle v = small_vehicle();
  const std::vector<double> rest = v.rest_angles();
  EXPECT_EQ(rest, (std::vector<double>{0.5, 0.0}));
  const Pose p{{2.0, 1.0}, 0.3};
  // No angle given: the mount stands at rest.
  EXPECT_EQ(v.part_pose(Part{Part::Gun{1}}, p, {}), v.part_pose(Part{Part::Gun{1}}, p, rest));
  // The given angle 0 replaces the resting 0.5 rad, so the gun stands at the pivot (1, 0) plus its
  // unturned offset (0, 0.3).
  const Pose gun = v.part_pose(Part{Part::Gun{1}}, Pose{}, std::vector<double>{0.0});
  EXPECT_EQ(gun.pos, (Vec2{1.0, 0.3}));

  // The turret's rack turns with it about the pivot; the hull's stays.
  const std::vector<double> quarter{0.5 + pi / 2};
  const auto at_rest = v.rack_outline(0, rest);
  const auto turned = v.rack_outline(0, quarter);
  for (std::size_t i = 0; i < 4; ++i) {
    // Mount angles are absolute, not measured from rest. Going from 0.5 to 0.5 + pi/2 is therefore
    // a turn of exactly pi/2 about the pivot (1, 0).
    const Vec2 r = (at_rest[i] - Vec2{1.0, 0.0}).rotated(pi / 2) + Vec2{1.0, 0.0};
    EXPECT_NEAR(turned[i].x, r.x, 1e-12);
    EXPECT_NEAR(turned[i].y, r.y, 1e-12);
  }
  EXPECT_EQ(v.rack_outline(1, rest), v.rack_outline(1, quarter));
  // There are only two racks, so index 2 gives four corners at the origin.
  EXPECT_EQ(v.rack_outline(2, rest), (std::array<Vec2, 4>{}));
  const auto hull_rack = v.rack_outline(1, {});
  // The first corner is half the length and half the width back from the centre, (-0.3, -0.15),
  // turned by the rack's own 0.25 rad and then moved to its position.
  EXPECT_NEAR(hull_rack[0].x, -2.0 + (Vec2{-0.3, -0.15}).rotated(0.25).x, 1e-12);

  // A track of no length stands at its end with angle 0.
  EXPECT_EQ(v.part_pose(Part{Part::Track{0}}, Pose{}, {}), (Pose{{1.0, 0.0}, 0.0}));
  EXPECT_EQ(v.part_pose(Part{Part::Engine{0}}, Pose{}, {}), (Pose{{-1.5, 0.0}, 0.1}));
}

TEST(VehicleMuzzle, OneMillimetreBeyondTheBarrel) {
  Vehicle v = small_vehicle();
  // With the pivot at the origin and gun 0 at no offset, the muzzle distance is just the barrel's
  // 3.0 m plus the millimetre.
  v.mounts[0].pivot = {};
  const auto m = v.muzzle(0, Pose{}, 0.0);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->first, (Vec2{3.001, 0.0}));
  EXPECT_EQ(m->second, (Vec2{1.0, 0.0}));
  EXPECT_EQ(v.muzzle(3, Pose{}, 0.0), std::nullopt);
  // Turned a quarter by the vehicle: the barrel points along y.
  const auto up = v.muzzle(0, Pose{{1.0, 1.0}, pi / 2}, 0.0);
  ASSERT_TRUE(up);
  // The vehicle stands at (1, 1), so the 3.001 m now run upwards from y = 1 and end at 4.001.
  EXPECT_NEAR(up->first.x, 1.0, 1e-12);
  EXPECT_NEAR(up->first.y, 4.001, 1e-12);
}

TEST(VehicleNames, GunNamesAndRounds) {
  const Vehicle v = small_vehicle();
  // Every gun by its own calibre, numbered in its mount only beside another
  // of the same calibre there.
  EXPECT_EQ(v.gun_name(0), "75 mm gun 1 of 'Main'");
  EXPECT_EQ(v.gun_name(1), "75 mm gun 2 of 'Main'");
  EXPECT_EQ(v.gun_name(2), "37.5 mm gun of 'Small'");
  // A mount with several guns is named as a whole, while one with a single gun goes by that gun's
  // name.
  EXPECT_EQ(v.barrels_name(0), "mount 'Main' with its guns");
  EXPECT_EQ(v.barrels_name(1), "37.5 mm gun of 'Small'");
  EXPECT_EQ(v.gun_name(3), "gun");
  Vehicle two = v;
  // The same gun listed twice is not a second gun of its calibre, so the name stays without a
  // number.
  two.mounts[1].guns = {2, 2};
  EXPECT_EQ(two.gun_name(2), "37.5 mm gun of 'Small'");

  ASSERT_NE(v.round_for(1, "HE"), nullptr);
  EXPECT_EQ(v.round_for(1, "HE")->name, "HE");
  // Names are matched with regard to case, and a gun that does not exist has no rounds; both give
  // a null pointer.
  EXPECT_EQ(v.round_for(1, "he"), nullptr);
  EXPECT_EQ(v.round_for(5, "HE"), nullptr);

  // 10 of 75 mm and 5 of 74.9 mm; 75.5 mm is half a millimetre off.
  EXPECT_EQ(v.rounds_for_gun(0), 15u);
  EXPECT_EQ(v.rounds_for_gun(2), 3u);
  EXPECT_EQ(v.rounds_for_gun(3), 0u);
  Vehicle full = v;
  // The two matching entries now add up to 8,000,000,000, more than a u32 can hold. The total must
  // stop at the largest value and not wrap round to a small one.
  full.racks[0].rounds[0].second = 4000000000u;
  full.racks[1].rounds[0].second = 4000000000u;
  EXPECT_EQ(full.rounds_for_gun(0), 4294967295u);
}

TEST(RoundsForGun, OwnDesignsFirstAndShadowingStockRoundsOfTheirName) {
  const Gun gun{0.075, 3.6, 0.45, 0.3, {}};
  std::vector<ShellDesign> stock = shell_model::stock_rounds();
  // Takes the name of a stock round but changes the calibre, so that the diameter reveals which of
  // the two was returned.
  ShellDesign own = *shell_model::stock_round("75 mm AP");
  own.caliber = 0.0754;  // within half a millimetre
  ShellDesign off = own;
  off.name = "too wide";
  off.caliber = 0.0756;
  // The design that does not fit stands first, so finding the other at the front of the result
  // shows that the first was skipped.
  const std::vector<ShellDesign> designs{off, own};
  const std::vector<Shell> rounds = rounds_for_gun(designs, gun);
  ASSERT_FALSE(rounds.empty());
  EXPECT_EQ(rounds[0].name, "75 mm AP");
  EXPECT_EQ(rounds[0].diameter, 0.0754);
  std::vector<std::string> names;
  for (const Shell& s : rounds) names.push_back(s.name);
  // One entry means the stock round of the same name was held back; stock rounds with other names,
  // such as the HE below, still come through.
  EXPECT_EQ(std::count(names.begin(), names.end(), "75 mm AP"), 1);
  EXPECT_EQ(std::count(names.begin(), names.end(), "too wide"), 0);
  EXPECT_EQ(std::count(names.begin(), names.end(), "75 mm HE"), 1);
  EXPECT_EQ(std::count(names.begin(), names.end(), "88 mm APHE"), 0);

  // A gun of no calibre fires nothing.
  EXPECT_TRUE(rounds_for_gun(designs, Gun{0.0, 3.6, 0.45, 0.3, {}}).empty());
}

TEST(VehicleAreas, ArmouredFacesOfAPartsShape) {
  const Vehicle v = small_vehicle();
  // The gun's block measures 2.0 by 1.0 m and the engine's 1.0 by 0.5 m, which gives 2.0 and 0.5
  // square metres.
  EXPECT_NEAR(v.part_area(Part{Part::Gun{0}}), 2.0, 1e-9);
  EXPECT_NEAR(v.part_area(Part{Part::Engine{0}}), 0.5, 1e-9);
  EXPECT_EQ(v.part_area(Part{Part::Engine{1}}), 0.0);
  EXPECT_EQ(v.part_area(Part{Part::Track{0}}), 0.0);  // no shape listed
  EXPECT_EQ(v.part_area(Part{}), 0.0);                // no armour at all

  const auto quads = solid_quads(v.guns[0].hull);
  ASSERT_FALSE(quads.empty());
  for (const auto& [quad, material] : quads) EXPECT_EQ(material, MaterialId{4});
  EXPECT_TRUE(solid_quads(block(1.0, 1.0, 0)).empty());  // material 0 is no armour
}

TEST(MassRecords, PointMassesAboutTheirCentreOrThePivot) {
  // The third point has no mass but an inertia of its own: it must not pull the centre towards y =
  // 3, yet its 1.0 still counts in the sum.
  const std::vector<PointMass> points{{{1.0, 0.0}, 2.0, 0.5}, {{-1.0, 0.0}, 2.0, 0.5}, {{0.0, 3.0}, 0.0, 1.0}};
  const MassRecord c = MassRecord::about_centre(points);
  EXPECT_EQ(c.mass, 4.0);
  EXPECT_EQ(c.centre, (Vec2{0.0, 0.0}));
  EXPECT_EQ(c.inertia, 2.0 + 0.5 + 2.0 + 0.5 + 1.0);
  const std::vector<PointMass> offset{{{2.0, 0.0}, 1.0, 0.0}, {{4.0, 0.0}, 1.0, 0.0}};
  // The centre lies at x = 3, one metre from either point, so the inertia is 1 + 1 = 2. About the
  // pivot at the origin it is 2 squared plus 4 squared, which is 20.
  EXPECT_EQ(MassRecord::about_centre(offset).inertia, 2.0);
  EXPECT_EQ(MassRecord::about_pivot(offset).inertia, 20.0);
  EXPECT_EQ(MassRecord::about_pivot(offset).centre, (Vec2{3.0, 0.0}));
  // A total mass that is not positive gives the empty record, and the point's inertia of 5 is
  // dropped with it.
  EXPECT_EQ(MassRecord::about_centre(std::vector<PointMass>{{{1, 1}, -1.0, 5.0}}), MassRecord{});
}

TEST(MountFigures, TraverseSpeedAndAccelerationFromMassAndPower) {
  const MassRecord body{{}, 1000.0, 4000.0};  // radius of gyration 2 m
  const auto [speed, accel] = CompiledMount::traverse_figures(body, {}, 10000.0);
  // The divisor is 1000 x 0.3 x 9.81 x 2 = 5886, so the speed is about 1.7 rad/s and stays below
  // the cap of 2 that would otherwise hide the formula.
  EXPECT_DOUBLE_EQ(speed, 10000.0 / (1000.0 * 0.3 * 9.81 * 2.0));
  EXPECT_DOUBLE_EQ(accel, 0.5 * 10000.0 / 4000.0);
  // A carried load slows it.
  const auto loaded = CompiledMount::traverse_figures(body, MassRecord{{}, 1000.0, 4000.0}, 10000.0);
  EXPECT_LT(loaded.first, speed);
  // Capped at 2 rad/s; no or bad power stops it.
  EXPECT_EQ(CompiledMount::traverse_figures(MassRecord{}, {}, 1e9).first, 2.0);
  EXPECT_EQ(CompiledMount::traverse_figures(body, {}, std::nan("")), (std::pair{0.0, 0.0}));
  EXPECT_EQ(CompiledMount::traverse_figures(body, {}, -5.0), (std::pair{0.0, 0.0}));
}

// ---- Ground pressure and top speed ------------------------------------------------------

TEST(RunningGear, TrackedPressureAndTopSpeed) {
  Vehicle v;
  v.full_mass.mass = 20000.0;
  v.tracks = {Track{{-2.0, 1.0}, {2.0, 1.0}, 0.5}, Track{{-2.0, -1.0}, {2.0, -1.0}, 0.5}};
  v.engines = {Engine{"E", {}, 0.0, 300000.0}};
  EXPECT_EQ(v.tracked_ground_pressure(), 49050.0);  // 20 t on 4 m²
  // Drag is 0.04 of the weight, raised by the ground pressure over 80000: 196200 x 0.04 = 7848 N,
  // times 1.613, makes about 12660 N. Top speed is engine power divided by this force.
  const double resistance = 9.81 * 20000.0 * 0.04 * (1.0 + 49050.0 / 80000.0);
  EXPECT_NEAR(resistance, 12660.0, 1.0);
  EXPECT_DOUBLE_EQ(v.rated_top_speed(), 300000.0 / resistance);
  EXPECT_NEAR(v.rated_top_speed(), 23.7, 0.01);

  Vehicle bare;
  bare.full_mass.mass = 5000.0;
  EXPECT_EQ(bare.tracked_ground_pressure(), inf);
  EXPECT_EQ(bare.rated_top_speed(), 0.0);

  // Tracks of no width: the whole weight drags.
  Vehicle narrow = v;
  for (Track& t : narrow.tracks) t.width = -1.0;
  EXPECT_EQ(narrow.tracked_ground_pressure(), inf);
  // Infinite pressure would make the drag infinite and the speed zero. The drag stops at the full
  // weight of 196200 N instead, leaving about 1.5 m/s.
  EXPECT_DOUBLE_EQ(narrow.rated_top_speed(), 300000.0 / (9.81 * 20000.0));

  // A wheeled vehicle keeps its stored figure whatever its tracks.
  Vehicle wheeled = v;
  wheeled.wheels.push_back(Wheel{});
  wheeled.top_speed = 17.5;
  EXPECT_EQ(wheeled.rated_top_speed(), 17.5);
}

// ---- Design problems ----------------------------------------------------------------------

TEST(Issues, SortedBySubjectKeepingTheOrderRaised) {
  // Raised out of order on purpose, with two issues on rack 1 that differ only in when they came.
  // The sort has to be stable to keep "rack first" ahead of "rack second".
  std::vector<Issue> issues{
      {"design wide", Subject{Subject::Design{}}, std::nullopt, 1},
      {"rack first", Subject{Subject::Rack{1}}, Vec2{1, 1}, 2},
      {"station", Subject{Subject::Station{0}}, std::nullopt, 3},
      {"mount", Subject{Subject::Mount{0}}, std::nullopt, 4},
      {"rack second", Subject{Subject::Rack{1}}, std::nullopt, 5},
      {"rack zero", Subject{Subject::Rack{0}}, std::nullopt, 6},
  };
  issue::sort(issues);
  std::vector<std::string> order;
  for (const Issue& i : issues) order.push_back(i.text);
  EXPECT_EQ(order, (std::vector<std::string>{"mount", "rack zero", "rack first", "rack second", "station",
                                              "design wide"}));
  // The kind of subject is compared before the index, so even bin 100 comes ahead of station 0.
  EXPECT_LT(Subject{Subject::ScrapBin{100}}, Subject{Subject::Station{0}});
  EXPECT_EQ(Subject{Subject::Wheel{3}}.index(), 3u);
}

}  // namespace
}  // namespace sim::vehicle_test
