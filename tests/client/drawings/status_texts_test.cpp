// The stores, door, engine and wheel texts of a running unit.
#include "sim/fittings/rack.hpp"
#include "sim/fittings/stores.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "client/drawings/doors_ui.hpp"
#include "client/drawings/scrap_ui.hpp"
#include "client/drawings/stores_ui.hpp"
#include "client/drawings/wheels_ui.hpp"
#include "sim/vehicle/running.hpp"
#include "tests/client/drawings/drawings_fixtures.hpp"

namespace client::status_texts_test {
namespace {

using namespace client::drawings_test;
using stores_ui::Alarm;
using stores_ui::AlarmLevel;

sim::Fire fire_in(sim::Store where, double strength) {
  sim::Fire f;
  f.source = where;
  f.strength = strength;
  return f;
}

// The time is the last fire's, each fire put out at the pace of the
// members at it (0.02 of strength a second at full health, 0.4 + 0.6 x
// health hurt); crew at their posts or on their way put nothing out, and a
// fire nobody is at has no time to its end.
TEST(FireReport, SaysHowSoonTheCrewFightingThemPutTheFiresOut) {
  sim::Unit u = unit_of(casemate());
  EXPECT_FALSE(stores_ui::fire_report(u));
  const sim::Store rack{sim::Store::Rack{0}}, tank{sim::Store::Tank{1}}, lost{sim::Store::Rack{9}};
  u.stores.fires = {fire_in(rack, 0.4), fire_in(tank, 0.42), fire_in(lost, 0.4)};
  ASSERT_GE(u.crew_members.size(), 3u);
  const sim::Task post = u.crew_members[0].task;
  const sim::Task at_rack{sim::Task::FightFire{rack}}, at_tank{sim::Task::FightFire{tank}};
  const sim::Task at_lost{sim::Task::FightFire{lost}};
  const sim::Task gone_out{sim::Task::FightFire{sim::Store{sim::Store::Tank{0}}}};
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    std::vector<sim::Task> tasks;  // of the first members, the others at their posts
    double health;                 // of the first member
    bool walking;                  // the first member is still on his way
    double out_in;
    std::string text;
  };
  for (const Case& c : {Case{{at_rack, at_tank, at_lost}, 1.0, false, 0.42 / 0.02, "crew fighting 3 fires: out in about 21 s"},
                        Case{{at_rack, at_tank, at_lost}, 0.5, false, 0.4 / (0.7 * 0.02),
                             "crew fighting 3 fires: out in about 29 s"},
                        Case{{at_rack, at_rack, at_tank}, 1.0, false, inf, "crew fighting 2 of 3 fires"},
                        Case{{at_tank, at_rack, at_lost}, 0.0, false, inf, "crew fighting 2 of 3 fires"},
                        Case{{at_rack}, 1.0, true, inf, "crew on the way to 1 of 3 fires"},
                        Case{{post, gone_out}, 1.0, false, inf, "nobody fighting 3 fires"}}) {
    for (std::size_t k = 0; k < u.crew_members.size(); ++k) {
      u.crew_members[k].task = k < c.tasks.size() ? c.tasks[k] : post;
      u.crew_members[k].health = k == 0 ? c.health : 1.0;
      u.crew_members[k].path.clear();
    }
    if (c.walking) u.crew_members[0].path = {u.crew_members[0].pos + sim::Vec2{0.5, 0.0}};
    u.crew = 3;
    const auto report = stores_ui::fire_report(u);
    ASSERT_TRUE(report);
    EXPECT_EQ(report->places, (std::vector<std::string>{"rack 'left rack'", "fuel tank '" + u.vehicle.tanks[1].name + "'",
                                                        "rack '?'"}));
    EXPECT_EQ(report->count, 3u);
    EXPECT_DOUBLE_EQ(report->peak, 0.42);
    EXPECT_DOUBLE_EQ(report->out_in, c.out_in) << c.text;
    EXPECT_EQ(report->crew_text(), c.text);
  }

  u.stores.fires.resize(1);
  u.crew_members[0].task = at_rack;
  u.crew_members[0].path = {u.crew_members[0].pos + sim::Vec2{0.5, 0.0}};
  EXPECT_EQ(stores_ui::fire_report(u)->crew_text(), "crew on the way to the fire");
  u.crew = 0;
  u.stores.fire_seconds = 90.0;
  const auto alone = stores_ui::fire_report(u);
  EXPECT_EQ(alone->crew_text(), "nobody aboard to fight the fire");
  EXPECT_EQ(alone->burn, 1.0);
  EXPECT_EQ(alone->out_in, inf);
}

TEST(GunRounds, CountsTheRoundsOfTheGunsCalibreInWholeRacks) {
  sim::Unit u = unit_of(light_tank());
  u.stores.ammo_limited = false;
  EXPECT_FALSE(stores_ui::gun_rounds(u, 0));  // rounds are not counted
  u.stores.ammo_limited = true;
  EXPECT_FALSE(stores_ui::gun_rounds(u, 2));  // no such gun
  const auto rounds = stores_ui::gun_rounds(u, 0);
  ASSERT_TRUE(rounds);
  EXPECT_EQ(rounds->name, "37 mm AP");
  EXPECT_EQ(rounds->of_calibre, 60u);
  EXPECT_EQ(rounds->of_name, u.count_rounds("37 mm AP", false));
  u.stores.racks[0].broken = true;
  EXPECT_EQ(stores_ui::gun_rounds(u, 0)->of_calibre, 0u);
  u.shells[0].reset();
  EXPECT_EQ(stores_ui::gun_rounds(u, 0)->name, "-");
}

TEST(LogColour, FireFirstAndCaseDoesNotMatter) {
  const painter::Rgba orange{255, 130, 40, 255}, green{110, 220, 130, 255}, amber{255, 200, 80, 255};
  const std::vector<std::pair<std::string, std::optional<painter::Rgba>>> cases = {
      {"RACK 'LEFT' IS COOKING OFF", orange},  // names a rack, but fire wins
      {"Fuel tank 'rear' is on fire", orange},
      {"the fire in rack 'left' is put out", green},
      {"fuel tank 'rear' holed", amber},
      {"out of fuel", amber},
      {"the gun of 'turret' is repaired", std::nullopt},
  };
  for (const auto& [line, colour] : cases) EXPECT_EQ(stores_ui::log_color(line), colour) << line;
}

TEST(DoorWords, JoinCapitalAndDistinctCrewWords) {
  EXPECT_EQ(doors_ui::join(std::vector<std::string>{}), "");
  EXPECT_EQ(doors_ui::join(std::vector<std::string>{"a"}), "a");
  EXPECT_EQ(doors_ui::join(std::vector<std::string>{"a", "b"}), "a and b");
  EXPECT_EQ(doors_ui::join(std::vector<std::string>{"a", "b", "c"}), "a, b and c");
  EXPECT_EQ(doors_ui::capital("hatch"), "Hatch");
  EXPECT_EQ(doors_ui::capital("élan"), "Élan");
  EXPECT_EQ(doors_ui::capital(""), "");

  // Two gunners on one side give "a gunner" once; the dead count for nothing.
  sim::Unit u = unit_of(twin_gun_carrier());
  u.crew_members[2].health = 0.0;  // the driver
  const auto everywhere = [](sim::Vec2) { return true; };
  EXPECT_EQ(doors_ui::crew_words(u.crew_members, everywhere), (std::vector<std::string>{"a gunner", "a loader"}));
  const auto ahead = [](sim::Vec2 p) { return p.x > 3.0; };
  EXPECT_EQ(doors_ui::things_words(u.vehicle, [](sim::Vec2 p) { return p.x < -1.0; }),
            (std::vector<std::string>{"'diesel'", "'left tank'", "'right tank'"}));
  EXPECT_TRUE(doors_ui::things_words(u.vehicle, ahead).empty());
}

TEST(DoorAlarms, AJammedBulkheadCutsCrewOffOrLeavesStoresOutOfReach) {
  sim::Unit u = unit_of(behemoth());
  EXPECT_TRUE(doors_ui::door_alarms(u).empty());
  u.doors[0].part.broken = true;  // "bulkhead door 1", shut
  EXPECT_EQ(doors_ui::door_alarms(u),
            (std::vector<Alarm>{{"DOOR 'BULKHEAD DOOR 1' JAMMED SHUT",
                                 "a gunner, a loader, the commander and a spare cut off from a gunner, the driver, a "
                                 "loader and a spare",
                                 AlarmLevel::Critical}}));
  // Broken but standing open, it blocks nothing.
  u.doors[0].open = 0.5;
  EXPECT_TRUE(doors_ui::door_alarms(u).empty());
  u.doors[0].open = 0.0;
  // With only the commander alive, the bow's stores are out of his reach.
  for (sim::CrewMember& m : u.crew_members)
    if (!std::holds_alternative<sim::CrewRole::Commander>(m.role.value)) m.health = 0.0;
  EXPECT_EQ(doors_ui::door_alarms(u),
            (std::vector<Alarm>{{"DOOR 'BULKHEAD DOOR 1' JAMMED SHUT",
                                 "the crew cannot reach 'bow ready rack', 'left belt box', 'right belt box', 'left "
                                 "cheek ready rack' and 'right cheek ready rack'",
                                 AlarmLevel::Critical}}));
}

TEST(DoorAlarms, AJammedHatchOnTheRailLeavesTheGunToBeLoadedByHand) {
  // Without its ready rack the bow gun is fed from the magazine, along the
  // rail through the rail hatch.
  static const sim::Vehicle fed = [] {
    sim::Blueprint d = sim::roster::boss::battleship();
    d.racks.erase(d.racks.begin());
    return d.compile_vehicle();
  }();
  EXPECT_EQ(doors_ui::guns_fed_through(fed, 5), (std::vector<std::size_t>{0}));
  EXPECT_TRUE(doors_ui::guns_fed_through(fed, 0).empty());
  EXPECT_TRUE(doors_ui::guns_fed_through(behemoth(), 5).empty());  // its ready rack's arm passes no door
  sim::Unit u = unit_of(fed);
  u.doors[5].part.broken = true;
  EXPECT_EQ(doors_ui::door_alarms(u), (std::vector<Alarm>{{"Hatch 'rail hatch' jammed shut",
                                                           "the machines cannot pass it: the 152 mm gun of 'bow gun' is "
                                                           "loaded by hand",
                                                           AlarmLevel::Notice}}));
}

// The crew pass a door that stands fully open or that opens for them (whole
// and not kept shut); a door without a state yet passes nobody. Bulkhead
// door 1 stands between two rooms, and bulkhead door 2 is the only other way
// out of the one behind it.
TEST(DoorAlarms, OnlyDoorsTheCrewCanPassJoinTheRooms) {
  sim::Unit u = unit_of(behemoth());
  u.doors[0].part.broken = true;  // "bulkhead door 1", shut, between rooms 6 and 7
  const std::vector<Alarm> joined{{"DOOR 'BULKHEAD DOOR 1' JAMMED SHUT",
                                   "a gunner, a loader, the commander and a spare cut off from a gunner, the driver, "
                                   "a loader and a spare",
                                   AlarmLevel::Critical}};
  const std::vector<Alarm> alone{{"DOOR 'BULKHEAD DOOR 1' JAMMED SHUT",
                                  "a gunner, the driver, a loader and a spare cut off from a spare",
                                  AlarmLevel::Critical}};
  EXPECT_EQ(doors_ui::door_alarms(u), joined);
  // Kept shut, bulkhead door 2 leaves the room behind door 1 on its own...
  u.doors[1].mode = sim::DoorMode::KeepClosed;
  EXPECT_EQ(doors_ui::door_alarms(u), alone);
  // ...unless it stands fully open.
  u.doors[1].open = 1.0;
  EXPECT_EQ(doors_ui::door_alarms(u), joined);
  // A door the unit has no state for yet joins nothing.
  sim::Unit fresh = unit_of(behemoth());
  fresh.doors[0].part.broken = true;
  fresh.doors.resize(1);
  EXPECT_EQ(doors_ui::door_alarms(fresh), alone);
}

// A knocked-out unit's doors raise nothing.
TEST(DoorAlarms, NoneForAKnockedOutUnit) {
  sim::Unit u = unit_of(behemoth());
  u.doors[0].part.broken = true;
  ASSERT_FALSE(doors_ui::door_alarms(u).empty());
  u.stores.burnt_out = true;
  ASSERT_TRUE(u.is_knocked_out());
  EXPECT_TRUE(doors_ui::door_alarms(u).empty());
}

// Two guns in the bow turret, both fed along the rail through the rail
// hatch (the second gun stands where the first does; the design's problems
// with that play no part here): the jammed hatch is one notice, naming the
// first of them.
TEST(DoorAlarms, OneNoticePerDoorNamingItsFirstGun) {
  static const sim::Vehicle twin = [] {
    sim::Blueprint d = sim::roster::boss::battleship();
    d.racks.erase(d.racks.begin());
    sim::Turret& bow = d.turrets[d.mounts[0].turret];
    bow.guns.push_back(bow.guns.front());
    return d.compile_vehicle();
  }();
  ASSERT_EQ(doors_ui::guns_fed_through(twin, 5), (std::vector<std::size_t>{0, 1}));
  sim::Unit u = unit_of(twin);
  u.doors[5].part.broken = true;
  EXPECT_EQ(doors_ui::door_alarms(u),
            (std::vector<Alarm>{{"Hatch 'rail hatch' jammed shut",
                                 "the machines cannot pass it: the " + twin.gun_name(0) + " is loaded by hand",
                                 AlarmLevel::Notice}}));
}

TEST(EngineOut, OnlyWhileTheEngineIsBackWithinAMinute) {
  sim::Unit u = unit_of(light_tank());
  EXPECT_FALSE(scrap_ui::engine_out_alarm(u));  // it runs
  // One member left, on the engine.
  for (std::size_t k = 1; k < u.crew_members.size(); ++k) u.hurt_member(k, 2.0);
  ASSERT_EQ(u.crew, 1u);
  u.crew_members[0].task = sim::Task{sim::Task::Repair{sim::Part{sim::Part::Engine{0}}}};
  u.set_scrap(100.0);
  u.engines[0].broken = true;
  u.engines[0].health = 0.408;  // 0.592 of damage for one man: 59.2 s
  EXPECT_EQ(scrap_ui::engine_out_alarm(u),
            (Alarm{"ENGINE OUT", "1 crew repairing, about 60 s", AlarmLevel::Critical}));
  u.engines[0].health = 0.39;  // 61 s
  EXPECT_FALSE(scrap_ui::engine_out_alarm(u));
}

// The time counts the hands on the engine at their pace, and with nobody on
// it says why it waits: 0.5 of damage is 50 s of one fit member's work.
TEST(EngineOut, TheTimeCountsTheHandsOnTheEngine) {
  const sim::Task on_engine{sim::Task::Repair{sim::Part{sim::Part::Engine{0}}}};
  const sim::Task at_fire{sim::Task::FightFire{sim::Store{sim::Store::Tank{0}}}};
  struct Case {
    const char* what;
    std::vector<sim::Task> tasks;  // of the members in order, the rest as they are
    std::size_t dead;              // members killed, from the last
    std::string text;
  };
  const std::vector<Case> cases = {
      {"two of four on it", {on_engine, on_engine}, 0, "2 crew repairing, about 25 s"},
      {"one not on it killed", {on_engine, on_engine}, 1, "2 crew repairing, about 25 s"},
      {"one on it", {on_engine}, 0, "1 crew repairing, about 50 s"},
      {"both survivors at the fire", {at_fire, at_fire}, 2, "2 crew left: about 25 s once the fire is out"},
      {"nobody on it, no fire", {}, 0, "4 crew left: about 13 s once the crew are free"},
  };
  for (const Case& c : cases) {
    sim::Unit u = unit_of(light_tank());
    ASSERT_EQ(u.crew_members.size(), 4u);
    for (std::size_t k = 0; k < c.tasks.size(); ++k) u.crew_members[k].task = c.tasks[k];
    for (std::size_t k = 0; k < c.dead; ++k) u.hurt_member(u.crew_members.size() - 1 - k, 2.0);
    u.set_scrap(100.0);
    u.engines[0].broken = true;
    u.engines[0].health = 0.5;
    const std::optional<Alarm> alarm = scrap_ui::engine_out_alarm(u);
    ASSERT_TRUE(alarm) << c.what;
    EXPECT_EQ(alarm->text, c.text) << c.what;
  }
}

TEST(Wheels, TyreBarsAndTheSpeedLeft) {
  static const sim::Vehicle car = sim::samples::armoured_car().compile_vehicle();
  sim::Unit u = unit_of(car);
  EXPECT_FALSE(wheels_ui::speed_limit_kmh(u));  // sound wheels
  std::vector<stores_ui::StoreBar> bars = wheels_ui::part_bars(u);
  ASSERT_EQ(bars.size(), 4u);
  EXPECT_EQ(bars[0], (stores_ui::StoreBar{"left front tyre", 1.0, 1.0, 0.0, false, 5}));

  // A slow puncture still leaves 97 % of the speed: no limit.
  u.wheels[1].holes = 0.001;
  u.wheels[1].pressure = 0.98;
  EXPECT_FALSE(wheels_ui::speed_limit_kmh(u));
  EXPECT_DOUBLE_EQ(wheels_ui::part_bars(u)[1].fill, 0.98);
  // Every tyre flat: the limit is well below the top speed.
  for (sim::WheelState& w : u.wheels) {
    w.holes = 0.01;
    w.pressure = 0.0;
  }
  const auto limit = wheels_ui::speed_limit_kmh(u);
  ASSERT_TRUE(limit);
  EXPECT_GT(*limit, 0.0);
  EXPECT_LT(*limit, 0.97 * car.top_speed * 3.6);
  u.wheels[0].part.broken = true;
  EXPECT_TRUE(wheels_ui::part_bars(u)[0].broken);
  // The wheel gone is named as the alarm names it.
  const std::vector<sim::WheelStatus> live = wheels_ui::live_statuses(u);
  ASSERT_EQ(live[0].condition, sim::WheelCondition::Destroyed);
  EXPECT_EQ(wheels_ui::part_bars(u)[0].label, "left front wheel");
  EXPECT_EQ(live[0].text.find(wheels_ui::part_bars(u)[0].label), 0u) << live[0].text;
}

}  // namespace
}  // namespace client::status_texts_test
