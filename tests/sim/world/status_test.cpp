// The repair and scrap accounting of a unit: what needs repair, the work and
// scrap it takes, when a broken engine runs again, where scrap goes and how
// much power the engines give; the wheels as the player is shown them.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <optional>

#include "sim/fittings/drivetrain.hpp"
#include "sim/fittings/rack.hpp"
#include "sim/fittings/stores.hpp"
#include "sim/vehicle/running.hpp"
#include "sim/world/unit_status.hpp"
#include "tests/sim/world/world_fixtures.hpp"

namespace sim {
namespace {

// A light tank keeping its scrap loose, without bins.
Unit tank() {
  Unit u("t", 0, Brain{}, test::light_tank(), Pose{});
  u.vehicle.scrap_bins.clear();
  u.stores.scrap.clear();
  u.stores.scrap_bins.clear();
  return u;
}

void expect_bins(const Unit& u, std::vector<double> kg) {
  ASSERT_EQ(u.stores.scrap.size(), kg.size());
  for (std::size_t i = 0; i < kg.size(); ++i) EXPECT_NEAR(u.stores.scrap[i], kg[i], 1e-9) << i;
}

// A unit whose vehicle keeps its scrap in two bins of 60 kg (0.25 × 0.2 m).
Unit with_two_bins() {
  Unit u("c", 0, Brain{}, test::casemate(), Pose{});
  EXPECT_EQ(u.vehicle.scrap_bins.size(), 2u);
  for (ScrapBin& b : u.vehicle.scrap_bins) {
    b.length = 0.25;
    b.width = 0.2;
  }
  u.stores.scrap.assign(2, 0.0);
  u.stores.scrap_bins.assign(2, Component{});
  u.scrap = 0.0;
  return u;
}

TEST(UnitStatus, BrokenPartsComeBeforeDamagedOnes) {
  Unit u = tank();
  ASSERT_FALSE(u.guns.empty());
  ASSERT_FALSE(u.tracks.empty());
  u.tracks[0] = Component{0.3, true};
  u.guns[0].health = 0.5;
  const Part track{Part::Track{0}};
  const Part gun{Part::Gun{0}};
  using Listed = std::vector<std::pair<Part, bool>>;
  EXPECT_EQ(u.broken_or_damaged(), (Listed{{track, true}}));
  u.tracks[0].broken = false;
  EXPECT_EQ(u.broken_or_damaged(), (Listed{{gun, false}, {track, false}}));
  // Damage x (80 work, 40 kg) for the gun and x (40 work, 30 kg) for the track.
  EXPECT_DOUBLE_EQ(u.repair_work_left(), 0.5 * 80.0 + 0.7 * 40.0);
  EXPECT_DOUBLE_EQ(u.repair_scrap_needed(), 0.5 * 40.0 + 0.7 * 30.0);
}

TEST(UnitStatus, WorkAndScrapPerKindOfPart) {
  Unit u = tank();
  u.guns[0].health = 0.5;
  EXPECT_DOUBLE_EQ(u.repair_work_left(), 40.0);
  EXPECT_DOUBLE_EQ(u.repair_scrap_needed(), 20.0);
  // A scrap bin needs work and no scrap.
  Unit c = with_two_bins();
  c.stores.scrap_bins[1].health = 0.0;
  EXPECT_DOUBLE_EQ(c.repair_work_left(), 20.0);
  EXPECT_DOUBLE_EQ(c.repair_scrap_needed(), 0.0);
  // A part the unit has no state for counts for nothing.
  EXPECT_EQ(c.part_state(Part{Part::Arm{0}}), nullptr);
  EXPECT_EQ(c.part_state(Part{Part::ScrapBin{1}}), &c.stores.scrap_bins[1]);
}

TEST(UnitStatus, ABrokenEngineRunsAgainWhenScrapAndCrewAllow) {
  Unit u = tank();
  ASSERT_EQ(u.engines.size(), 1u);
  ASSERT_TRUE(u.vehicle.scrap_bins.empty());
  u.crew = 2;
  u.scrap = 50.0;
  EXPECT_FALSE(u.engine_back_in());  // every engine runs
  u.engines[0] = Component{0.25, true};
  ASSERT_TRUE(u.engine_back_in());
  EXPECT_DOUBLE_EQ(*u.engine_back_in(), 37.5);
  u.scrap = 40.0;  // 45 kg needed
  EXPECT_FALSE(u.engine_back_in());
  u.scrap = 45.0;
  EXPECT_TRUE(u.engine_back_in());
  u.crew = 0;
  EXPECT_FALSE(u.engine_back_in());
  u.crew = 2;
  u.stores.fuel.assign(u.stores.fuel.size(), 0.0);
  EXPECT_FALSE(u.engine_back_in());  // no fuel to run on
}

TEST(UnitStatus, ScrapFillsTheUnbrokenBinsInOrder) {
  Unit u = with_two_bins();
  EXPECT_NEAR(u.scrap_capacity(), 120.0, 1e-9);
  u.add_scrap(100.0);
  expect_bins(u, {60.0, 40.0});
  EXPECT_NEAR(u.available_scrap(), 100.0, 1e-9);
  u.add_scrap(100.0);  // 20 kg fit, the rest is lost
  expect_bins(u, {60.0, 60.0});
  u.add_scrap(-5.0);
  expect_bins(u, {60.0, 60.0});

  Unit b = with_two_bins();
  b.stores.scrap_bins[0].broken = true;
  EXPECT_NEAR(b.scrap_capacity(), 60.0, 1e-9);
  b.add_scrap(100.0);
  expect_bins(b, {0.0, 60.0});
  // Setting fills the bins in order, broken ones included.
  b.set_scrap(100.0);
  expect_bins(b, {60.0, 40.0});
  EXPECT_NEAR(b.available_scrap(), 40.0, 1e-9);
  b.set_scrap(-3.0);
  expect_bins(b, {0.0, 0.0});
}

TEST(UnitStatus, LooseScrapUpToTheDesignsAmount) {
  Unit u = tank();
  u.vehicle.scrap = 30.0;
  u.scrap = 10.0;
  EXPECT_DOUBLE_EQ(u.scrap_capacity(), 30.0);
  u.add_scrap(50.0);
  EXPECT_DOUBLE_EQ(u.scrap, 30.0);
  u.set_scrap(80.0);  // set outright, past the cap
  EXPECT_DOUBLE_EQ(u.scrap, 80.0);
  u.add_scrap(5.0);  // already beyond the cap: nothing added, nothing taken
  EXPECT_DOUBLE_EQ(u.scrap, 80.0);
  u.stores.scrap_limited = true;
  u.scrap = 0.0;
  EXPECT_DOUBLE_EQ(u.scrap_capacity(), 0.0);
  u.add_scrap(50.0);
  EXPECT_DOUBLE_EQ(u.scrap, 0.0);
}

TEST(UnitStatus, EnginePowerFallsWithWearAndHoles) {
  Unit u = tank();
  ASSERT_EQ(u.vehicle.engines.size(), 1u);
  u.vehicle.engines[0].power = 200.0;
  EXPECT_DOUBLE_EQ(u.power_generated(), 200.0);
  u.engines[0].health = 0.5;  // (2 - h) h = 0.75
  EXPECT_DOUBLE_EQ(u.power_generated(), 150.0);

  // One round hole opening the given share of the engine's area.
  const Part engine{Part::Engine{0}};
  std::size_t k = 0;
  while (!(u.vehicle.parts[k] == engine)) ++k;
  const auto hole = [&](double share) {
    const double r = std::sqrt(share * u.vehicle.part_area(engine) / std::numbers::pi);
    u.wounds[k] = {Wound{{0.0, 0.0}, {0.0, 0.0}, r}};
    u.wound_litres[k] = {1000.0 * 4.0 / 3.0 * std::numbers::pi * r * r * r};
  };
  hole(0.1);
  EXPECT_NEAR(u.volume_lost(engine), 0.1, 1e-12);
  EXPECT_NEAR(u.power_generated(), 90.0, 1e-9);
  hole(0.3);  // the holes never take more than four fifths
  EXPECT_NEAR(u.power_generated(), 200.0 * 0.75 * 0.2, 1e-9);
  u.engines[0].broken = true;
  EXPECT_DOUBLE_EQ(u.power_generated(), 0.0);
  u.engines[0].broken = false;
  u.stores.fuel.assign(u.stores.fuel.size(), 0.0);
  EXPECT_DOUBLE_EQ(u.power_generated(), 0.0);
}

// The index of a part in the vehicle's part list.
std::size_t part_index(const Unit& u, const Part& part) {
  std::size_t k = 0;
  while (k < u.vehicle.parts.size() && !(u.vehicle.parts[k] == part)) ++k;
  return k;
}

TEST(UnitStatus, HolesNoteSaysWhatTheMendingWaitsFor) {
  Unit u = tank();
  const Part engine{Part::Engine{0}};
  const std::size_t k = part_index(u, engine);
  ASSERT_LT(k, u.vehicle.parts.size());
  EXPECT_FALSE(u.holes_note(engine));
  u.wounds[k] = {Wound{{0, 0}, {0.1, 0}, 0.02}};
  u.wound_litres[k] = {1e-10};  // all but mended
  EXPECT_FALSE(u.holes_note(engine));
  u.wound_litres[k] = {0.5};
  u.scrap = 0.0;
  EXPECT_EQ(u.holes_note(engine), "no scrap");
  u.scrap = 5.0;
  EXPECT_EQ(u.holes_note(engine), "waiting");
  u.crew = 0;
  EXPECT_EQ(u.holes_note(engine), "no crew");
  u.crew = u.vehicle.crew;
  u.crew_members[0].task = Task{Task::Mend{k, Thing{Thing::Engine{0}}}};
  EXPECT_EQ(u.holes_note(engine), "mending");

  // 0.5 L in an engine: 20 s of work and 2 kg of scrap.
  const std::optional<MendStatus> m = u.mend_status();
  ASSERT_TRUE(m);
  EXPECT_EQ(m->litres, 0.5);
  EXPECT_EQ(m->holes, 1u);
  EXPECT_DOUBLE_EQ(m->scrap_needed, 2.0);
  EXPECT_FALSE(m->short_of_scrap);
  u.wound_litres[k] = {0.0};
  EXPECT_FALSE(u.mend_status());
}

TEST(UnitStatus, RepairStatusNeedsCrewScrapAndSomethingToRepair) {
  Unit u = tank();
  u.scrap = 20.0;
  EXPECT_FALSE(u.repair_status());  // nothing to repair
  u.guns[0].health = 0.5;
  const std::optional<RepairStatus> r = u.repair_status();
  ASSERT_TRUE(r);
  EXPECT_EQ(r->parts, 1u);
  EXPECT_FALSE(r->broken);
  EXPECT_EQ(r->progress, 0.0);
  u.repair_goal = 80.0;
  EXPECT_DOUBLE_EQ(u.repair_status()->progress, 0.5);
  u.scrap = 0.0;
  EXPECT_FALSE(u.repair_status());
  u.scrap = 20.0;
  u.crew = 0;
  EXPECT_FALSE(u.repair_status());
}

// Why a part may wait: no able member can get to it, or it needs scrap
// and there is none (a scrap bin needs none). The first bin stowed behind
// the casemate's hull is out of every member's reach. The account lists the
// damaged gun, then the bin, each with who is on it and what stops it.
TEST(UnitStatus, TheRepairAccountSaysWhatKeepsTheCrewFromEachPart) {
  static const Vehicle stowed_behind = [] {
    Blueprint d = samples::casemate_tank();
    d.scrap_bins[0].pos.x = -4.5;
    return d.compile_vehicle();
  }();
  using H = RepairHold;
  struct Case {
    const char* what;
    const Vehicle* vehicle;
    double scrap;       // kg in the bins
    bool thrown_clear;  // every member far outside the hull
    H gun, bin;
  };
  const Case cases[] = {
      {"scrap and the crew at hand", &test::casemate(), 20.0, false, H::None, H::None},
      {"no scrap: the bin is worked, the gun waits", &test::casemate(), 0.0, false, H::NoScrap, H::None},
      {"no scrap, the bin behind the hull", &stowed_behind, 0.0, false, H::NoScrap, H::OutOfReach},
      {"scrap, the bin behind the hull", &stowed_behind, 20.0, false, H::None, H::OutOfReach},
      {"the crew thrown clear", &test::casemate(), 0.0, true, H::OutOfReach, H::OutOfReach},
  };
  for (const Case& c : cases) {
    Unit u("c", 0, Brain{}, *c.vehicle, Pose{});
    u.scrap = 0.0;
    u.stores.scrap.assign(u.stores.scrap.size(), 0.0);
    u.stores.scrap[1] = c.scrap;
    u.stores.scrap_bins[0].health = 0.5;
    u.guns[0].health = 0.5;
    if (c.thrown_clear)
      for (CrewMember& m : u.crew_members) m.pos = {40, 40};
    const std::optional<RepairStatus> r = u.repair_status();
    ASSERT_TRUE(r) << c.what;
    EXPECT_EQ(r->parts, 2u) << c.what;
    const RepairAccount a = u.repair_account();
    ASSERT_EQ(a.jobs.size(), 2u) << c.what;
    EXPECT_EQ(a.status, r) << c.what;
    EXPECT_EQ(a.jobs[0].part, (Part{Part::Gun{0}})) << c.what;
    EXPECT_EQ(a.jobs[1].part, (Part{Part::ScrapBin{0}})) << c.what;
    EXPECT_EQ(a.jobs[0].hold, c.gun) << c.what;
    EXPECT_EQ(a.jobs[1].hold, c.bin) << c.what;
    // 0.5 of a gun is 40 s of work and 20 kg; half a bin 10 s and nothing.
    EXPECT_DOUBLE_EQ(a.jobs[0].work_left, 40.0) << c.what;
    EXPECT_DOUBLE_EQ(a.jobs[0].scrap_needed, 20.0) << c.what;
    EXPECT_DOUBLE_EQ(a.jobs[1].work_left, 10.0) << c.what;
    EXPECT_EQ(a.jobs[1].scrap_needed, 0.0) << c.what;
    for (const RepairJobStatus& j : a.jobs) EXPECT_EQ(j.workers > 0, j.hold == H::None) << c.what;
  }
}

// A wheel is changed only while the vehicle all but stands: the members on
// it wait while it moves faster than 1 m/s, and the account says so.
TEST(UnitStatus, AWheelTheCrewWorkOnWaitsForTheVehicleToSlow) {
  struct Case {
    const char* what;
    double speed;  // m/s
    RepairHold hold;
  };
  const Case cases[] = {{"standing", 0.0, RepairHold::None},
                        {"at 1 m/s", 1.0, RepairHold::None},
                        {"at 5 m/s", 5.0, RepairHold::UntilStill}};
  for (const Case& c : cases) {
    Unit u("car", 0, Brain{}, test::armoured_car(), Pose{});
    ASSERT_FALSE(u.wheels.empty());
    u.wheels[0].part = Component{0.5, false};
    u.crew_tick();
    u.velocity = {c.speed, 0.0};
    const RepairAccount a = u.repair_account();
    const RepairJobStatus* wheel = a.job(Part{Part::Wheel{0}});
    ASSERT_NE(wheel, nullptr) << c.what;
    EXPECT_GT(wheel->workers, 0u) << c.what;
    EXPECT_EQ(wheel->hold, c.hold) << c.what;
    EXPECT_EQ(a.under_way(), c.hold == RepairHold::None ? 1u : 0u) << c.what;
  }
}

// A fire goes out at the pace of the members at it, as the crew tick works
// them (able, not walking, at their goal), each at his fitness; one nobody
// is at never does, so there is no time to the last while one burns
// unfought.
TEST(UnitStatus, FireStatusTimesTheLongestFireByTheMembersAtIt) {
  Unit u = tank();
  ASSERT_GE(u.crew_members.size(), 2u);
  const Store rack{Store::Rack{0}}, fuel{Store::Tank{0}};
  u.stores.fires = {Fire{rack, {}, 0.4}, Fire{fuel, {}, 0.3}};
  EXPECT_FALSE(Unit(u.name, 0, Brain{}, u.vehicle, Pose{}).fire_status());
  enum class How { At, Walking, Short, Dead };
  struct Member {
    std::optional<Store> fights;  // none: at his post
    How how = How::At;
    double health = 1.0;
  };
  struct Case {
    const char* what;
    Member first, second;
    std::uint32_t fought, approached;
    double eta;
  };
  const double inf = std::numeric_limits<double>::infinity();
  const Case cases[] = {
      {"one at each", {rack}, {fuel}, 2, 0, 0.4 / 0.02},
      {"the hurt one is slower", {rack}, {fuel, How::At, 0.5}, 2, 0, 0.3 / (0.02 * 0.7)},
      {"both at the rack", {rack}, {rack}, 1, 0, inf},
      {"one walking to the tank", {rack}, {fuel, How::Walking}, 1, 1, inf},
      {"one stopped short of the tank", {rack}, {fuel, How::Short}, 1, 1, inf},
      {"the one at the tank is down", {rack}, {fuel, How::Dead, 0.0}, 1, 0, inf},
      {"a fire that has gone out", {Store{Store::Tank{5}}}, {}, 0, 0, inf},
  };
  for (const Case& c : cases) {
    for (std::size_t i = 0; i < u.crew_members.size(); ++i) {
      CrewMember& m = u.crew_members[i];
      const Member want = i == 0 ? c.first : i == 1 ? c.second : Member{};
      m.task = want.fights ? Task{Task::FightFire{*want.fights}} : Task{};
      m.health = want.health;
      m.goal.reset();
      m.path.clear();
      if (want.how == How::Walking) m.path = {m.pos + Vec2{1.0, 0.0}};
      if (want.how == How::Short) m.goal = crew::Goal{crew::Goal::Point{m.pos + Vec2{1.0, 0.0}}};
    }
    const std::optional<FireStatus> s = u.fire_status();
    ASSERT_TRUE(s) << c.what;
    EXPECT_EQ(s->fires, 2u) << c.what;
    EXPECT_EQ(s->fought, c.fought) << c.what;
    EXPECT_EQ(s->approached, c.approached) << c.what;
    EXPECT_DOUBLE_EQ(s->eta, c.eta) << c.what;
  }
}

TEST(UnitStatus, StoreStatusCountsFuelRoundsAndRacks) {
  Unit u = tank();
  StoreStatus s = u.store_status();
  ASSERT_EQ(s.tanks.size(), u.vehicle.tanks.size());
  ASSERT_EQ(s.racks.size(), u.vehicle.racks.size());
  EXPECT_TRUE(std::isinf(s.minutes_left));  // not burning, leaking or driving
  EXPECT_DOUBLE_EQ(s.fraction, 1.0);
  for (const RoundCount& c : s.rounds) EXPECT_EQ(c.total, c.usable);
  u.stores.burn_rate = 0.5;
  s = u.store_status();
  EXPECT_DOUBLE_EQ(s.minutes_left, s.fuel / 0.5 / 60.0);
  // A broken rack's rounds are counted but not usable.
  ASSERT_FALSE(u.stores.racks.empty());
  u.stores.racks[0].broken = true;
  s = u.store_status();
  for (const RoundCount& c : s.racks[0].loads) EXPECT_EQ(c.usable, 0u);
  EXPECT_TRUE(s.racks[0].broken);
  // Without tanks the fuel is not limited and nothing runs out.
  Unit bare = tank();
  bare.stores.fuel_limited = false;
  bare.stores.burn_rate = 1.0;
  EXPECT_TRUE(std::isinf(bare.store_status().minutes_left));
}

TEST(UnitStatus, AWheelsStatusTakesItsLoadTheCompressorAndItsRepairersFromTheUnit) {
  Unit u = test::manned("car", 0, Brain{}, test::armoured_car(), Pose{});
  ASSERT_GE(u.wheels.size(), 2u);
  ASSERT_FALSE(u.crew_members.empty());
  const std::vector<double> loads = running::wheel_loads_kg(u.vehicle, u.body(), u.wheels);
  EXPECT_GT(loads[0], 0.0);
  EXPECT_EQ(u.wheel_status(0)->load_kg, loads[0]);
  EXPECT_FALSE(u.wheel_status(u.wheels.size()));
  EXPECT_EQ(u.wheel_statuses().size(), u.wheels.size());

  // A repaired tyre refills while the engines run, and not once they stop.
  u.wheels[0].pressure = 0.5;
  EXPECT_EQ(u.wheel_status(0)->condition, WheelCondition::Inflating);
  EXPECT_TRUE(u.wheel_status(0)->fill_time);
  for (Component& e : u.engines) e.broken = true;
  EXPECT_EQ(u.wheel_status(0)->condition, WheelCondition::Unpowered);

  // A flat tyre counts the able crew repairing it.
  u.wheels[1].holes = 0.001;
  u.wheels[1].pressure = 0.1;
  u.crew_members[0].task = Task{Task::Repair{Part{Part::Wheel{1}}}};
  EXPECT_EQ(u.wheel_status(1)->workers, 1u);
  EXPECT_TRUE(u.wheel_status(1)->text.ends_with("flat: on the rim, being repaired")) << u.wheel_status(1)->text;
  u.crew_members[0].health = 0.0;
  EXPECT_EQ(u.wheel_status(1)->workers, 0u);
}

}  // namespace
}  // namespace sim
