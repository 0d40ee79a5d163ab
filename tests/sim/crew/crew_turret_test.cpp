// Crew on turret floors: seating, adoption of old stations, sweeps, the
// climbing warning and loading walks across floors, on the casemate tank
// whose gun shield has a floor.

#include <gtest/gtest.h>

#include "sim/crew/layout.hpp"
#include "sim/crew/turret_seats.hpp"
#include "sim/design/samples.hpp"
#include "sim/roster/designs.hpp"
#include "sim/vehicle/vehicle.hpp"

namespace sim {
namespace {

// Positions pass through the vehicle frame and back, so they agree to rounding.
void expect_near(Vec2 a, Vec2 b) {
  EXPECT_NEAR(a.x, b.x, 1e-12);
  EXPECT_NEAR(a.y, b.y, 1e-12);
}

const CrewWarning* find(const CrewLayout& l, std::uint8_t kind) {
  for (const CrewWarning& w : l.warnings)
    if (w.issue.kind == kind) return &w;
  return nullptr;
}

TEST(CrewTurret, CrewedTurretsSeatsTheGunnerAndLoaderOnTheShieldFloor) {
  const Blueprint plain = samples::casemate_tank();
  // The shield turns less than half a turn: only the every-turret flag lets it qualify.
  EXPECT_EQ(contents::crewed_turrets(plain, false).stations, plain.stations);
  const Blueprint d = contents::crewed_turrets(plain, true);
  ASSERT_EQ(d.stations.size(), 4u);
  EXPECT_FALSE(d.stations[0].mount);  // driver
  EXPECT_EQ(d.stations[1].mount, 0u);  // gunner
  EXPECT_EQ(d.stations[2].mount, 0u);  // loader
  EXPECT_FALSE(d.stations[3].mount);  // commander
  EXPECT_GE(geom::length(d.stations[1].pos - d.stations[2].pos), 0.45);

  const Vehicle v = d.compile_vehicle();
  const CrewLayout& l = crew::layout(v);
  ASSERT_EQ(l.floors.size(), 1u);
  EXPECT_TRUE(l.floors[0].crewed);
  EXPECT_EQ(l.stations[1].turret, 0u);
  EXPECT_TRUE(l.stations[1].on_floor);
  expect_near(l.stations[1].local, d.stations[1].pos);
  // The loader's own spot on the shield floor is the loader spot, turned to rest.
  ASSERT_TRUE(l.breech_floors[0]);
  const auto* aboard = std::get_if<Aboard>(&l.breech_floors[0]->value);
  ASSERT_NE(aboard, nullptr);
  expect_near(aboard->at, d.stations[2].pos);
  expect_near(*l.loader_spots[0], d.stations[2].pos + v.mounts[0].pivot);
  const CrewWarning* climb = find(l, 23);
  ASSERT_NE(climb, nullptr);
  EXPECT_EQ(climb->issue.text,
            "the crew of turret 'main gun' have to climb in and out at any angle (6 s each way): its floor never lies "
            "over the crew's floor in the hull, so fetching rounds and relieving them is slow");
  EXPECT_EQ(climb->issue.at, v.mounts[0].pivot);
  ASSERT_TRUE(l.estimates[0]);
  EXPECT_GT(l.estimates[0]->walk, 0.0);
  EXPECT_GT(l.estimates[0]->fetching, 0.0);
  EXPECT_EQ(l.estimates[0]->total, l.estimates[0]->handling + l.estimates[0]->fetching);
}

TEST(CrewTurret, SweptHullStationMovesBeside) {
  Blueprint d = contents::crewed_turrets(samples::casemate_tank(), true);
  d.stations[3].pos = {2.3, 0.6};  // the commander under the shield's floor
  const Vehicle v = d.compile_vehicle();
  const CrewLayout& l = crew::layout(v);
  EXPECT_TRUE(l.swept_by_turret(v, {2.3, 0.6}));
  EXPECT_FALSE(l.swept_by_turret(v, {-2.0, 0.0}));
  EXPECT_FALSE(l.swept_by_turret(v, l.stations[3].pos));
  EXPECT_LE(geom::length(l.stations[3].pos - Vec2{2.3, 0.6}), 3.0);
  bool told = false;
  for (const CrewWarning& w : l.warnings)
    told |= w.station == 3u &&
            w.issue.text == "the commander's station is where a turret turns over the hull's floor: he sits beside it instead";
  EXPECT_TRUE(told);
}

TEST(CrewTurret, AdoptingOldStations) {
  const Blueprint seated = contents::crewed_turrets(samples::casemate_tank(), true);
  Blueprint again = seated;
  EXPECT_EQ(contents::adopt_old_turret_stations(again), 0u);  // some station has a mount already

  // The same stations written in the hull frame, as an older file kept them.
  Blueprint old = seated;
  for (CrewStation& s : old.stations)
    if (s.mount) {
      s.pos = s.pos + old.mounts[0].pivot;
      s.mount.reset();
    }
  EXPECT_EQ(contents::adopt_old_turret_stations(old), 2u);
  EXPECT_EQ(old.stations[1].mount, 0u);
  EXPECT_NEAR(old.stations[1].pos.x, seated.stations[1].pos.x, 1e-12);
  EXPECT_NEAR(old.stations[1].pos.y, seated.stations[1].pos.y, 1e-12);
}

TEST(CrewTurret, TurretForAPointWantsAFloorCellWithTheVehicle) {
  const Blueprint d = samples::casemate_tank();
  const Vehicle v = d.compile_vehicle();
  const Vec2 on_floor = d.stations.empty() ? Vec2{} : contents::crewed_turrets(d, true).stations[1].pos + d.mounts[0].pivot;
  const Vec2 pts[1] = {on_floor};
  auto with = contents::turret_for(d, pts, &v);
  ASSERT_TRUE(with);
  EXPECT_EQ(*with, std::optional<std::size_t>(0));
  // The pivot lies inside the shield's outline but is no floor cell's.
  const auto outline = d.turret_outline(0);
  const Vec2 behind_breech[1] = {d.mounts[0].pivot + Vec2{0.3, 0.0}};
  auto without = contents::turret_for(d, behind_breech, nullptr);
  auto given = contents::turret_for(d, behind_breech, &v);
  ASSERT_TRUE(without);
  ASSERT_TRUE(given);
  if (*without) {
    EXPECT_NE(*given, *without);
  }
  const Vec2 far[1] = {{-2.0, 0.0}};
  EXPECT_EQ(*contents::turret_for(d, far, &v), std::nullopt);
}

TEST(CrewTurret, SeatsNeedAFloorAndAGun) {
  const Blueprint d = samples::casemate_tank();
  EXPECT_FALSE(contents::turret_seat(d, 5, 1));
  EXPECT_FALSE(contents::turret_seat(d, 0, 9));
  auto seat = contents::turret_seat(d, 0, 1);
  ASSERT_TRUE(seat);
  EXPECT_EQ(*seat, contents::crewed_turrets(d, true).stations[1].pos);
}

// A crewed turret's barrel at rest that leaves a sliver of floor beside a
// seat cuts nobody off: on the stock multi-turret tank and the Leviathan
// every hull station walks to every other and to what it tends, and none
// is told the barrel cuts the floor round it in two.
TEST(CrewTurret, ABarrelAtRestCutsOffOnlyWhatAStationNeeds) {
  for (const StockDesign which : {StockDesign::MultiTurret, StockDesign::Tavrosel}) {
    const Vehicle v = roster::blueprint(which).compile_vehicle();
    const CrewLayout& l = crew::layout(v);
    for (const CrewWarning& w : l.warnings)
      EXPECT_EQ(w.issue.text.find("cuts the floor round it in two"), std::string::npos)
          << names_of(which)[static_cast<std::size_t>(which)] << ": " << w.issue.text;
  }
}

}  // namespace
}  // namespace sim
