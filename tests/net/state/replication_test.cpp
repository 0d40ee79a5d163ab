#include <gtest/gtest.h>

#include <string>

#include "net/state/delta.hpp"
#include "net/state/replication.hpp"
#include "net/state/wire_shot.hpp"
#include "sim/design/samples.hpp"
#include "sim/fittings/drivetrain.hpp"
#include "sim/maps/builtin.hpp"
#include "sim/state/checksums.hpp"

namespace net::state {
namespace {

using sim::json::Object;
using sim::json::Value;

const sim::Vehicle& tank() {
  static const sim::Vehicle v = sim::samples::casemate_tank().compile_vehicle();
  return v;
}

// A world on Crossroads with three tanks, stepped a little so that its
// state is not the starting one.
struct Battle {
  sim::Map map = *sim::maps::by_name("Crossroads");
  sim::World world = sim::World::from_map(map, 5);
  Battle() {
    for (int i = 0; i < 3; ++i)
      world.add_unit(sim::Unit("Tank " + std::to_string(i), static_cast<std::uint8_t>(i % 2), sim::Brain{},
                               tank(), sim::Pose{{-40.0 + 30.0 * i, 10.0}, 0.0}));
    world.units[0].controls.throttle = 1.0;
    for (int i = 0; i < 10; ++i) world.step();
  }
};

// A replica fed as a match start is applied: world, designs, then for each
// unit its design and its object.
Replica replica_of(const Battle& b, const Encoder& e) {
  Replica r = Replica::make(b.map, b.world.seed);
  EXPECT_TRUE(r.apply_world(e.world_object).has_value());
  r.vehicles.emplace(0, tank());
  for (std::size_t i = 0; i < e.unit_objects.size(); ++i) {
    EXPECT_TRUE(r.set_unit_design(i, 0).has_value());
    auto applied = r.apply_unit(i, e.unit_objects[i]);
    EXPECT_TRUE(applied.has_value()) << applied.error();
  }
  return r;
}

TEST(Encoder, TheFirstDeltaCarriesEverythingAndAnUnchangedWorldNothing) {
  Battle b;
  Encoder e;
  const Encoder::Delta first = e.delta(b.world);
  EXPECT_EQ(first.world, world_object(b.world));
  EXPECT_FALSE(first.world.contains("units") || first.world.contains("shots") || first.world.contains("log"));
  ASSERT_EQ(first.units.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(first.units[i].second, unit_object(b.world.units[i]));
  EXPECT_EQ(b.world.units.size(), 3u);  // set aside for the walk, and back

  const Encoder::Delta again = e.delta(b.world);
  EXPECT_TRUE(again.world.empty());
  EXPECT_TRUE(again.units.empty());

  b.world.units[2].scrap = 7.0;
  const Encoder::Delta one = e.delta(b.world);
  ASSERT_EQ(one.units.size(), 1u);
  EXPECT_EQ(one.units[0].first, 2u);
  EXPECT_EQ(one.units[0].second.size(), 1u);
  EXPECT_TRUE(one.units[0].second.contains("scrap"));
}

TEST(Replica, FollowsTheServerUnitForUnitAndKeepsVehiclesWhileUpgradesStay) {
  Battle b;
  Encoder e;
  e.delta(b.world);
  Replica r = replica_of(b, e);
  for (int tick = 0; tick < 30; ++tick) {
    b.world.step();
    const Encoder::Delta d = e.delta(b.world);
    ASSERT_TRUE(r.apply_world(d.world).has_value());
    for (const auto& [i, delta] : d.units) ASSERT_TRUE(r.apply_unit(i, delta).has_value());
  }
  const auto server = sim::state::world_checksums(b.world);
  const auto copy = sim::state::world_checksums(r.world);
  EXPECT_EQ(copy.units, server.units);
  EXPECT_EQ(r.world.time, b.world.time);
  EXPECT_EQ(r.world.obstacles.size(), b.world.obstacles.size());

  // The vehicle stays the same object while the upgrades do.
  r.world.units[1].vehicle.engines.at(0).power = 12345.0;
  b.world.units[1].scrap = 3.0;
  for (const auto& [i, delta] : e.delta(b.world).units) ASSERT_TRUE(r.apply_unit(i, delta).has_value());
  EXPECT_EQ(r.world.units[1].vehicle.engines.at(0).power, 12345.0);

  // Tuning 2: 1.2 times the design's power, from the design's vehicle.
  b.world.units[1].upgrades.tuning = 2;
  for (const auto& [i, delta] : e.delta(b.world).units) ASSERT_TRUE(r.apply_unit(i, delta).has_value());
  EXPECT_EQ(r.world.units[1].vehicle.engines.at(0).power, tank().engines.at(0).power * 1.2);
  EXPECT_EQ(r.world.units[1].upgrades.tuning, 2);
}

TEST(Encoder, ADrivingUnitSendsItsChangedRecordsWhole) {
  Battle b;
  Encoder e;
  e.delta(b.world);
  Replica r = replica_of(b, e);
  b.world.step();
  const Encoder::Delta d = e.delta(b.world);
  ASSERT_FALSE(d.units.empty());
  ASSERT_EQ(d.units[0].first, 0u);
  const Object whole = unit_object(b.world.units[0]);
  const Object& sent = d.units[0].second;
  // The stores change as the fuel drains: the whole record travels, as a
  // peer of this protocol takes it.
  ASSERT_TRUE(sent.contains("stores"));
  EXPECT_EQ(sim::json::to_string(sent.at("stores")), sim::json::to_string(whole.at("stores")));
  // Merged, the copy is the server's unit again.
  for (const auto& [i, delta] : d.units) ASSERT_TRUE(r.apply_unit(i, delta).has_value());
  EXPECT_EQ(sim::state::world_checksums(r.world).units, sim::state::world_checksums(b.world).units);
}

TEST(Replica, AKeyGoneOnTheServerIsRemovedAndReadsAsItsDefault) {
  Battle b;
  b.world.units[0].clears_at = 99.0;
  Encoder e;
  e.delta(b.world);
  Replica r = replica_of(b, e);
  ASSERT_EQ(r.world.units[0].clears_at, 99.0);
  b.world.units[0].clears_at.reset();
  const Encoder::Delta d = e.delta(b.world);
  ASSERT_EQ(d.units.size(), 1u);
  EXPECT_TRUE(d.units[0].second.at("clears_at").is_null());
  ASSERT_TRUE(r.apply_unit(0, d.units[0].second).has_value());
  EXPECT_FALSE(r.unit_objects[0].contains("clears_at"));
  EXPECT_EQ(r.world.units[0].clears_at, std::nullopt);
}

TEST(Replica, UnitsArriveInOrderAndOnlyWithADesign) {
  Battle b;
  Encoder e;
  e.delta(b.world);
  Replica r = Replica::make(b.map, 5);
  ASSERT_TRUE(r.apply_world(e.world_object).has_value());
  // No design given, none arrived.
  EXPECT_EQ(r.apply_unit(0, e.unit_objects[0]).error(), "unit 0 has no design");
  EXPECT_EQ(r.unit_objects.size(), 1u);  // merged all the same
  EXPECT_TRUE(r.world.units.empty());
  EXPECT_EQ(r.set_unit_design(0, 3).error(), "unit 0 uses design 3, which never arrived");
  r.vehicles.emplace(3, tank());
  // A design for a unit that has not arrived yet is only recorded...
  ASSERT_TRUE(r.set_unit_design(1, 3).has_value());
  ASSERT_TRUE(r.set_unit_design(0, 3).has_value());
  ASSERT_TRUE(r.apply_unit(0, {}).has_value());
  ASSERT_TRUE(r.apply_unit(1, e.unit_objects[1]).has_value());
  EXPECT_EQ(r.world.units.size(), 2u);
  EXPECT_EQ(r.world.units[1].name, "Tank 1");
  // ...and a unit past the next one is refused before anything changes.
  EXPECT_EQ(r.apply_unit(3, e.unit_objects[2]).error(), "unit 3 arrived before unit 2");
  EXPECT_EQ(r.unit_objects.size(), 2u);
  // A design for a unit further on is recorded for it; one past the most
  // units a match holds grows nothing.
  ASSERT_TRUE(r.set_unit_design(5, 3).has_value());
  EXPECT_EQ(r.unit_designs.size(), 6u);
  EXPECT_EQ(r.unit_designs[5], 3u);
  EXPECT_EQ(r.set_unit_design(4096, 3).error(), "unit 4096 is past the 4096 units a match can hold");
  EXPECT_EQ(r.set_unit_design(18446744073709551615ull, 3).error(),
            "unit 18446744073709551615 is past the 4096 units a match can hold");
  EXPECT_EQ(r.unit_designs.size(), 6u);
  // Replacing the design of a unit on the field gives it the new vehicle.
  sim::Vehicle marked = tank();
  marked.engines.at(0).power = 1.0;
  r.vehicles.insert_or_assign(4, marked);
  ASSERT_TRUE(r.set_unit_design(1, 4).has_value());
  EXPECT_EQ(r.world.units[1].vehicle.engines.at(0).power, 1.0);
}

TEST(Replica, TheWorldKeepsItsListsAndRefusesWhatDoesNotRead) {
  Battle b;
  Encoder e;
  e.delta(b.world);
  Replica r = replica_of(b, e);
  r.world.log.push_back(sim::LogEntry{1.0, "kept"});
  const double time = r.world.time;
  ASSERT_TRUE(r.apply_world({}).has_value());
  EXPECT_EQ(r.world.time, time);

  Object later;
  later.insert_or_assign("time", Value(50.0));
  ASSERT_TRUE(r.apply_world(later).has_value());
  EXPECT_EQ(r.world.time, 50.0);
  EXPECT_EQ(r.world.units.size(), 3u);
  EXPECT_EQ(r.world.log.size(), 1u);
  EXPECT_EQ(r.world.obstacles.size(), b.world.obstacles.size());

  Object broken;
  broken.insert_or_assign("tick", Value("soon"));
  const auto refused = r.apply_world(broken);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().rfind("unreadable world state: ", 0), 0u) << refused.error();
  EXPECT_EQ(r.world.time, 50.0);
  EXPECT_TRUE(r.world_object.at("tick").as_string().has_value());  // merged all the same

  Object bad_unit;
  bad_unit.insert_or_assign("crew", Value(-1));
  const auto unit_refused = r.apply_unit(1, bad_unit);
  ASSERT_FALSE(unit_refused.has_value());
  EXPECT_EQ(unit_refused.error().rfind("unreadable state of unit 1: ", 0), 0u) << unit_refused.error();
  EXPECT_EQ(r.world.units[1].crew, b.world.units[1].crew);
}

TEST(WireShot, AWholeShotKeepsTheKeptTargetsAndTheUnitsOfKeptEntries) {
  sim::Shot shot;
  shot.shooter = 3;
  shot.shell_name = "AP";
  for (std::size_t i = 0; i < 12; ++i) {
    shot.owners.push_back(sim::Owner{sim::Owner::Obstacle{i}});
    shot.poses.push_back(sim::Pose{{static_cast<double>(i), 0.0}, 0.0});
  }
  shot.result.holes.resize(2);
  shot.result.holes[0].target = 9;
  shot.result.holes[1].target = 4;
  shot.result.segments.resize(4000);
  for (std::size_t i = 0; i < 10; ++i) shot.segment_units.push_back(i);
  shot.unit_poses.resize(5);
  const sim::Shot w = wire_shot(shot);
  EXPECT_EQ(w.owners, (std::vector<sim::Owner>{shot.owners[4], shot.owners[9]}));
  EXPECT_EQ(w.poses, (std::vector<sim::Pose>{shot.poses[4], shot.poses[9]}));
  EXPECT_EQ(w.result.holes[0].target, 1u);
  EXPECT_EQ(w.result.holes[1].target, 0u);
  EXPECT_EQ(w.result.segments.size(), 2000u);
  EXPECT_EQ(w.segment_units, (std::vector<std::optional<std::uint64_t>>{0, 2, 4, 6, 8}));
  EXPECT_EQ(w.unit_poses.size(), 5u);
  EXPECT_EQ(w.shooter, 3u);
  EXPECT_EQ(shot.owners.size(), 12u);  // the world's own shot is untouched

  sim::Shot plain;
  plain.owners.resize(3);
  plain.poses.resize(3);
  EXPECT_TRUE(wire_shot(plain).owners.empty());
  EXPECT_TRUE(wire_shot(plain).poses.empty());
}

}  // namespace
}  // namespace net::state
