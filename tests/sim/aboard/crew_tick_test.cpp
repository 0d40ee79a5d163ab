// The crew tick at work: the crew keep their number, idle mounts are noted,
// fires are put out, parts repaired, casualties revived, and the task
// assignment spreads hands as it should.

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "sim/core/checksum.hpp"
#include "sim/core/json.hpp"
#include "sim/core/maths.hpp"
#include "sim/aboard/helpers.hpp"
#include "sim/aboard/steps.hpp"
#include "tests/sim/crew/crew_fixtures.hpp"

namespace sim {
namespace {

using priorities::Job;
using test::casemate;
using test::crew_steps;
using test::unit_of;

CrewPriorities first(Job job) {
  std::vector<Job> order{job};
  for (Job j : CrewPriorities{}.jobs)
    if (j != job) order.push_back(j);
  return *CrewPriorities::from_list(order);
}

// How many steps until the check holds, at most `limit`.
template <class Check>
int steps_until(Unit& u, int limit, Check check) {
  for (int i = 1; i <= limit; ++i) {
    u.crew_tick();
    if (check()) return i;
  }
  return -1;
}

TEST(CrewCount, MembersComeAndGoWithTheCrewCount) {
  Unit u = unit_of(casemate());
  const CrewLayout& layout = crew::layout(u.vehicle);
  ASSERT_EQ(u.crew_members.size(), 4u);
  u.crew_members.clear();
  u.crew = 6;
  u.crew_tick();
  ASSERT_EQ(u.crew_members.size(), 6u);
  for (std::uint32_t k = 0; k < 6; ++k) EXPECT_EQ(u.crew_members[k].id, k);
  EXPECT_EQ(u.crew_members[0].station, layout.order[0]);
  EXPECT_TRUE(std::holds_alternative<CrewRole::Spare>(u.crew_members[4].role.value));
  EXPECT_FALSE(u.crew_members[4].station);
  ASSERT_FALSE(layout.spare_spots.empty());
  EXPECT_EQ(u.crew_members[5].pos, layout.spare_spots[5 % layout.spare_spots.size()]);

  // Lowering the count sends the last able member away, his rounds back to the rack.
  u.crew_members[5].health = 0.0;
  u.crew_members[4].carrying = Carried{0, 0, 0, 3, false};
  const std::uint32_t racked = u.stores.rounds[0][0];
  u.crew = 4;
  u.crew_tick();
  ASSERT_EQ(u.crew_members.size(), 5u);
  EXPECT_EQ(u.crew_members.back().id, 5u);  // the downed member stays
  EXPECT_EQ(u.stores.rounds[0][0], racked + 3);
  u.crew = 5;
  u.crew_tick();
  EXPECT_EQ(u.crew_members.back().id, 6u);  // ids go on after the largest
}

TEST(CrewIdle, ACauseIsNotedAfter180StepsAndDroppedAfter30) {
  Unit u = unit_of(casemate());
  EXPECT_EQ(steps_until(u, 400, [&] { return u.gun_idle[0].away.has_value(); }), 180);
  EXPECT_EQ(u.gun_idle[0].away, priorities::Idle::NoTarget);
  u.controls.fire = true;
  EXPECT_EQ(steps_until(u, 400, [&] { return !u.gun_idle[0].away.has_value(); }), 30);
  EXPECT_EQ(u.gun_idle[0].timer, 0.0);
  // All at rest again: the unit's stored form leaves the list out.
  EXPECT_EQ(json::to_string(u).find("\"gun_idle\""), std::string::npos);
  EXPECT_EQ(json::to_string(u).find("\"crew_priorities\""), std::string::npos);
  u.gun_idle[0].timer = 0.5;
  EXPECT_NE(json::to_string(u).find(R"("gun_idle":[{"timer":0.5}])"), std::string::npos);
}

// What the mount's guns have at hand decides why it stands idle: no cause
// while every gun is lost, no ammunition while none has a round anywhere,
// else no target; a round in the breech, staged beside it or in the racks
// each arms a gun.
TEST(CrewIdle, TheCauseFollowsTheRoundsAtHand) {
  using priorities::Idle;
  struct Case {
    const char* what;
    bool limited;
    bool racks_empty;
    bool breech_round;
    std::uint32_t staged;
    bool guns_lost;
    std::optional<Idle> away;
  };
  const Case cases[] = {
      {"rounds not limited", false, true, false, 0, false, Idle::NoTarget},
      {"racks full", true, false, false, 0, false, Idle::NoTarget},
      {"racks empty, breech empty", true, true, false, 0, false, Idle::NoAmmunition},
      {"racks empty, a round in the breech", true, true, true, 0, false, Idle::NoTarget},
      {"racks empty, rounds staged", true, true, false, 2, false, Idle::NoTarget},
      {"every gun lost", true, true, false, 0, true, std::nullopt},
      {"every gun lost, racks full", true, false, false, 0, true, std::nullopt},
  };
  for (const Case& c : cases) {
    Unit u = unit_of(casemate());
    ASSERT_FALSE(u.vehicle.mounts.empty());
    u.stores.ammo_limited = c.limited;
    if (c.racks_empty)
      for (auto& rack : u.stores.rounds) std::fill(rack.begin(), rack.end(), 0u);
    u.gun_service.resize(u.vehicle.guns.size());
    for (std::size_t g : u.vehicle.mounts[0].guns) {
      GunService& s = u.gun_service[g];
      s.breech = c.breech_round ? Breech{Breech::Round{0, 0}} : Breech{Breech::Empty{}};
      s.staged = c.staged;
      if (c.staged > 0) s.staged_from = std::pair<std::uint64_t, std::uint64_t>{0, 0};
      if (c.guns_lost) u.guns[g] = Component{0.0, true};
    }
    crew_steps(u, 200);
    ASSERT_FALSE(u.gun_idle.empty()) << c.what;
    EXPECT_EQ(u.gun_idle[0].away, c.away) << c.what;
  }
}

TEST(CrewWork, TwoCrewPutOutAFireInAQuarterMinute) {
  Unit u = unit_of(casemate());
  u.crew = 2;
  u.crew_priorities = first(Job::FightFire);
  const Vec2 beside = test::at_reach(u.vehicle, Thing{Thing::Rack{0}}, 0.3, {0.2, 0.0});
  Fire fire;
  fire.source = Store{Store::Rack{0}};
  fire.strength = 1.0;
  u.stores.fires.push_back(fire);
  u.crew_tick();  // the crew count falls to two
  for (CrewMember& m : u.crew_members) {
    m.pos = beside;
    m.path.clear();
    m.goal.reset();
  }
  std::vector<std::string> said;
  int steps = 0;
  while (!u.stores.fires.empty() && steps < 3000) {
    for (std::string& line : u.crew_tick()) said.push_back(line);
    ++steps;
  }
  EXPECT_EQ(steps, 1500);
  EXPECT_EQ(said, std::vector<std::string>{"fire in rack 'left rack' put out"});
}

// The casemate's one crew member, a mechanic, at the reach of its broken
// engine.
Unit mechanic_at_broken_engine() {
  Unit u = unit_of(casemate());
  u.crew = 1;
  u.crew_priorities = first(Job::Repair);
  u.engines[0] = Component{0.0, true};
  u.crew_tick();
  u.crew_members[0].pos = test::at_reach(u.vehicle, Thing{Thing::Engine{0}}, 0.3, {-0.5, 0.0});
  u.crew_members[0].path.clear();
  return u;
}

TEST(CrewWork, AnEngineIsRepairedIn6000StepsFor60KgOfScrap) {
  Unit u = mechanic_at_broken_engine();
  const double scrap = u.available_scrap();
  ASSERT_GE(scrap, 60.0);
  std::vector<std::string> said;
  int steps = 0;
  while (u.engines[0].broken && steps < 7000) {
    for (std::string& line : u.crew_tick()) said.push_back(line);
    ++steps;
  }
  EXPECT_EQ(steps, 6000);
  EXPECT_EQ(u.engines[0].health, 1.0);
  EXPECT_NEAR(scrap - u.available_scrap(), 60.0, 1e-9);
  EXPECT_EQ(said, std::vector<std::string>{"engine 'diesel' repaired"});
}

// A mechanic whose last scrap went into the engine waits for more, even
// while a scrap bin stands damaged: a bin to mend is work for a member
// repairing that bin, not scrap for the engine.
TEST(CrewWork, AMechanicWithoutScrapWaitsWhileABinIsDamaged) {
  Unit u = mechanic_at_broken_engine();
  ASSERT_EQ(u.stores.scrap_bins.size(), 2u);
  u.scrap = 0.0;
  u.stores.scrap = {0.001, 0.0};
  u.stores.scrap_bins[1].health = 0.5;
  u.crew_tick();
  ASSERT_EQ(u.crew_members[0].task, (Task{Task::Repair{Part{Part::Engine{0}}}}));
  EXPECT_EQ(u.available_scrap(), 0.0);
  EXPECT_EQ(u.crew_members[0].state, MemberState::waiting);
}

TEST(CrewWork, RevivalTakesAMinuteAndLessWithMedicine) {
  for (const auto& [medicine, expected] : {std::pair{0, 3600}, std::pair{2, 3000}}) {
    Unit u = unit_of(test::casemate_with_bay());
    u.upgrades.medicine = static_cast<std::uint8_t>(medicine);
    u.crew_priorities = first(Job::Heal);
    const Thing bay{Thing::MedBay{0}};
    CrewMember& down = u.crew_members[1];
    down.health = 0.0;
    down.state = MemberState::dead;
    down.task = Task{};
    down.goal.reset();
    down.aboard.reset();
    down.pos = test::at_reach(u.vehicle, bay, 0.2, {-0.9, 0.8});
    u.crew = 3;
    u.crew_members[3].pos = test::at_reach(u.vehicle, bay, 0.2, {-0.9, -0.8});
    std::vector<std::string> said;
    int steps = 0;
    while (u.crew_members[1].health <= 0.0 && steps < 4000) {
      for (std::string& line : u.crew_tick()) said.push_back(line);
      ++steps;
    }
    EXPECT_EQ(steps, expected) << medicine;
    EXPECT_EQ(u.crew, 4u);
    EXPECT_EQ(said, std::vector<std::string>{"the " + crew::describe(u.crew_members[1].role, u.vehicle) +
                                             " is back on his feet"});
    EXPECT_FALSE(u.medbays[0].patient);
  }
}

TEST(CrewAssignment, HandsAreSpreadOverFiresAndRepairs) {
  Unit u = unit_of(casemate());
  u.crew = 3;
  u.crew_priorities = first(Job::FightFire);
  u.crew_tick();
  Fire fire;
  fire.source = Store{Store::Tank{0}};
  fire.strength = 1.0;
  u.stores.fires.push_back(fire);
  const CrewLayout& layout = crew::layout(u.vehicle);
  crew::Assignment a = u.assign(layout, {});
  EXPECT_EQ(std::count(a.tasks.begin(), a.tasks.end(), Task{Task::FightFire{fire.source}}), 3);

  Unit r = unit_of(casemate());
  r.crew = 5;
  r.crew_priorities = first(Job::Repair);
  r.crew_tick();
  ASSERT_EQ(r.crew_members.size(), 5u);
  r.engines[0].health = 0.5;
  r.guns[0].health = 0.5;
  for (std::size_t i = 0; i < 4; ++i) r.crew_members[i].task = Task{Task::Repair{Part{Part::Engine{0}}}};
  a = r.assign(crew::layout(r.vehicle), {});
  EXPECT_EQ(std::count(a.tasks.begin(), a.tasks.end(), Task{Task::Repair{Part{Part::Engine{0}}}}), 3);
  EXPECT_EQ(std::count(a.tasks.begin(), a.tasks.end(), Task{Task::Repair{Part{Part::Gun{0}}}}), 2);
  EXPECT_EQ(a.tasks[3], Task{Task::Repair{Part{Part::Gun{0}}}});
}

// A seat goes to the first member of least (class, task changed, distance)
// among those who can walk to it: with the driver at his post he keeps his
// seat; with him off every floor, on the move, the spare nearest the
// driver's spot takes it (the spares stand nearer it the later they come);
// with that one lost too, the next in the same order.
TEST(CrewAssignment, ASeatGoesToTheFirstOfLeastKeyWhoCanWalkThere) {
  struct Case {
    const char* what;
    int lost;  // members taken off the floors, in the order they would be chosen
  };
  const Case cases[] = {{"the driver at his post", 0}, {"the driver off every floor", 1}, {"his stand-in lost too", 2}};
  for (const Case& c : cases) {
    Unit u = unit_of(casemate());
    u.crew = 7;
    u.crew_tick();
    u.controls.throttle = 1.0;
    const CrewLayout& layout = crew::layout(u.vehicle);
    ASSERT_TRUE(layout.driver_spot);
    const Vec2 spot = *layout.driver_spot;
    // The order the seat is offered in: the driver, then the spares by
    // distance (the first of equals), then the commander.
    std::vector<std::size_t> order, spares;
    std::optional<std::size_t> commander;
    for (std::size_t i = 0; i < u.crew_members.size(); ++i) {
      const auto& role = u.crew_members[i].role.value;
      if (std::holds_alternative<CrewRole::Driver>(role)) order.insert(order.begin(), i);
      if (std::holds_alternative<CrewRole::Spare>(role)) spares.push_back(i);
      if (std::holds_alternative<CrewRole::Commander>(role)) commander = i;
    }
    std::stable_sort(spares.begin(), spares.end(), [&](std::size_t a, std::size_t b) {
      return geom::length(u.crew_members[a].pos - spot) < geom::length(u.crew_members[b].pos - spot);
    });
    order.insert(order.end(), spares.begin(), spares.end());
    if (commander) order.push_back(*commander);
    ASSERT_GT(order.size(), static_cast<std::size_t>(c.lost)) << c.what;
    for (int k = 0; k < c.lost; ++k) {
      u.crew_members[order[k]].aboard.reset();
      u.crew_members[order[k]].pos = k == 0 ? Vec2{40.0, -3.0} : Vec2{std::numeric_limits<double>::quiet_NaN(), 0.0};
    }
    const crew::Assignment a = u.assign(layout, {});
    const auto driving = std::find(a.tasks.begin(), a.tasks.end(), Task{Task::Drive{}});
    ASSERT_NE(driving, a.tasks.end()) << c.what;
    EXPECT_EQ(static_cast<std::size_t>(driving - a.tasks.begin()), order[c.lost]) << c.what;
    EXPECT_EQ(a.tasks, u.choose_tasks(layout)) << c.what;
  }
}

// A loader's station is wanted while someone lays its gun. With the gunner
// down, the gun goes to a spare or the commander first, else to its own
// loader, who lays it while it is loaded and loads it when it is empty (the
// second pass, the mount starved of rounds); without anyone to lay it he does
// not load it either, and is free for other work. Nobody wanting the gun, he
// loads it as before.
TEST(CrewAssignment, ALoaderLaysTheGunNobodyElseCanAndLoadsItByHand) {
  enum Role { Driver, Gunner, Loader, Commander, Nobody };
  struct Case {
    const char* what;
    std::vector<Role> down;
    bool aimed, loaded, loader_lost;
    Role lays, loads;                // in the first pass
    Role lays_then, loads_then;      // as the tasks are chosen (both passes)
    bool reload_unfilled;            // the first pass lists the gun's loading as unfilled
  };
  const Case cases[] = {
      {"the gunner at his post", {}, true, false, false, Gunner, Loader, Gunner, Loader, false},
      {"the gunner down, the commander takes the gun", {Gunner}, true, false, false, Commander, Loader, Commander,
       Loader, false},
      {"two left, the gun empty", {Gunner, Commander}, true, false, false, Loader, Nobody, Nobody, Loader, true},
      {"two left, the gun loaded", {Gunner, Commander}, true, true, false, Loader, Nobody, Loader, Nobody, true},
      {"two left, the loader out of reach of both", {Gunner, Commander}, true, false, true, Nobody, Nobody, Nobody,
       Nobody, false},
      {"two left, nobody wants the gun", {Gunner, Commander}, false, false, false, Nobody, Loader, Nobody, Loader,
       false},
  };
  for (const Case& c : cases) {
    Unit u = unit_of(casemate());
    u.crew_tick();
    ASSERT_EQ(u.crew_members.size(), 4u);
    const auto who = [&](std::size_t i) -> Role {
      const auto& role = u.crew_members[i].role.value;
      if (std::holds_alternative<CrewRole::Driver>(role)) return Driver;
      if (std::holds_alternative<CrewRole::Gunner>(role)) return Gunner;
      if (std::holds_alternative<CrewRole::Loader>(role)) return Loader;
      if (std::holds_alternative<CrewRole::Commander>(role)) return Commander;
      return Nobody;
    };
    for (std::size_t i = 0; i < u.crew_members.size(); ++i) {
      if (std::find(c.down.begin(), c.down.end(), who(i)) != c.down.end()) u.hurt_member(i, 2.0);
      if (c.loader_lost && who(i) == Loader) {
        u.crew_members[i].aboard.reset();
        u.crew_members[i].pos = {std::numeric_limits<double>::quiet_NaN(), 0.0};
      }
    }
    if (c.aimed) u.controls.aim = Vec2{50.0, 0.0};
    u.gun_service[0].breech = c.loaded ? Breech{Breech::Round{0, 0}} : Breech{Breech::Empty{}};
    const CrewLayout& layout = crew::layout(u.vehicle);
    const auto holder = [&](const std::vector<Task>& tasks, const Task& t) {
      const auto at = std::find(tasks.begin(), tasks.end(), t);
      return at == tasks.end() ? Nobody : who(static_cast<std::size_t>(at - tasks.begin()));
    };
    const Task lay{Task::Lay{0}}, load{Task::Load{0}};
    const crew::Assignment a = u.assign(layout, {});
    EXPECT_EQ(holder(a.tasks, lay), c.lays) << c.what;
    EXPECT_EQ(holder(a.tasks, load), c.loads) << c.what;
    const crew::Seat reload{crew::Seat::Reload, 0};
    EXPECT_EQ(std::find(a.unfilled.begin(), a.unfilled.end(), reload) != a.unfilled.end(), c.reload_unfilled)
        << c.what;
    const std::vector<Task> chosen = u.choose_tasks(layout);
    EXPECT_EQ(holder(chosen, lay), c.lays_then) << c.what;
    EXPECT_EQ(holder(chosen, load), c.loads_then) << c.what;
  }
}

TEST(CrewWants, OrderAndDemotions) {
  Unit u = unit_of(casemate());
  u.controls.aim = Vec2{50.0, 0.0};
  u.gun_service[0].breech = Breech{Breech::Empty{}};
  const std::vector<crew::Wanted> w = u.wants({});
  std::vector<crew::Want::Kind> kinds;
  for (const crew::Wanted& x : w) kinds.push_back(x.want.kind);
  using K = crew::Want::Kind;
  ASSERT_GE(w.size(), 4u);
  EXPECT_EQ(w[0].want.seat.kind, crew::Seat::Drive);
  EXPECT_EQ(w[1].want.seat, (crew::Seat{crew::Seat::Gun, 0}));
  EXPECT_EQ(w[2].want.seat, (crew::Seat{crew::Seat::Reload, 0}));
  EXPECT_EQ(kinds[3], K::Repair);
  EXPECT_EQ(kinds.back(), K::Mend);
  // With no engine running the reload is demoted behind everything else.
  u.engines[0].broken = true;
  const std::vector<crew::Wanted> d = u.wants({});
  EXPECT_TRUE(d.back().demoted);
  EXPECT_EQ(u.drive_demotion(), "no engine running");
  // A knocked-out unit with a fire wants it fought and nothing else.
  Unit k = unit_of(casemate());
  k.stores.casualties = 4;
  k.crew = 0;
  k.stores.fires.push_back(Fire{});
  ASSERT_TRUE(k.is_knocked_out());
  ASSERT_EQ(k.wants({}).size(), 1u);
  EXPECT_EQ(k.wants({})[0].want.kind, K::FightFire);
  EXPECT_TRUE(k.job_demotions().empty());
}

TEST(CrewWalk, LoadAndFitnessSetThePace) {
  Unit u = unit_of(casemate());
  const CrewLayout& layout = crew::layout(u.vehicle);
  CrewMember& m = u.crew_members[3];
  const Vec2 from = m.pos;
  m.path = {from + Vec2{0.0, -5.0}};
  const Shell* round = crew::entry_shell(u.vehicle, 0, 0);
  ASSERT_NE(round, nullptr);
  const double each = world::round_mass(*round);
  m.carrying = Carried{0, 0, 0, 1, false};
  crew::walk(u, layout, nullptr, {}, 3);
  EXPECT_NEAR(from.y - u.crew_members[3].pos.y, crew::carry_speed(each) / 60.0, 1e-12);
  u.crew_members[3].pos = from;
  u.crew_members[3].carrying.reset();
  u.crew_members[3].health = 0.5;
  crew::walk(u, layout, nullptr, {}, 3);
  EXPECT_NEAR(from.y - u.crew_members[3].pos.y, 0.7 / 60.0, 1e-12);
  EXPECT_EQ(crew::carry_speed(0.0), 1.0);
  EXPECT_EQ(crew::carry_speed(30.0), 0.5);
  EXPECT_EQ(crew::carry_speed(120.0), 0.2);
  EXPECT_EQ(crew::carry_speed(1920.0), 0.1);
  EXPECT_EQ(crew::carry_speed(1e12), 0.05);
}

TEST(CrewFetching, TripSizes) {
  Vehicle v = casemate();
  const std::pair<double, std::uint32_t> by_mass[] = {{5.0, 1}, {4.0, 3}, {0.1, 150}, {0.02, 250}, {0.0, 1}};
  for (const auto& [kg, n] : by_mass) EXPECT_EQ(crew::trip_size(v.guns, 0, kg, 0.0), n) << kg;
  EXPECT_EQ(crew::trip_size(v.guns, 0, 0.0, 4.0), 3u);
  EXPECT_EQ(crew::trip_size(v.guns, 9, 0.1, 0.0), 1u);
  v.guns[0].gun.feed = Feed{Feed::Clip{0}};
  EXPECT_EQ(crew::trip_size(v.guns, 0, 0.1, 0.0), 1u);
  v.guns[0].gun.feed = Feed{Feed::Clip{100}};
  EXPECT_EQ(crew::trip_size(v.guns, 0, 0.1, 0.0), 60u);
}

TEST(CrewFetching, RoundsGoBackWhole) {
  Unit u = unit_of(casemate());
  const std::uint32_t cap = u.vehicle.racks[0].rounds[0].second;
  u.stores.rounds[0][0] = cap - 5;
  u.stores.rounds[1][0] = u.vehicle.racks[1].rounds[0].second - 6;
  u.gun_service[0].back = {{0, 0, 6}};
  const auto job = u.back_job(0);
  ASSERT_TRUE(job);
  // The own slot has room for 5 only: the 6 go to the other rack's entry of that round.
  EXPECT_EQ(std::get<1>(*job), 1u);
  u.stores.rounds[1][0] = u.vehicle.racks[1].rounds[0].second;
  EXPECT_FALSE(u.back_job(0));
  u.doors.clear();
  EXPECT_EQ(u.blocked_doors(0, 2), (std::vector<bool>{true, true}));
}

TEST(CrewTick, StatesAndTheStoredFormStayReadable) {
  Unit u = unit_of(casemate());
  u.controls.aim = Vec2{50.0, 0.0};
  u.controls.fire = true;
  crew_steps(u, 240);
  for (const CrewMember& m : u.crew_members) EXPECT_NE(m.state, MemberState::dead);
  const std::string text = json::to_string(u.crew_members);
  const auto back = json::from_str<std::vector<CrewMember>>(text);
  ASSERT_TRUE(back.has_value()) << back.error();
  EXPECT_EQ(*back, u.crew_members);
}

}  // namespace
}  // namespace sim

namespace sim {
namespace {

// The gun shield's loader rides the shield's floor and fetches rounds from
// the hull racks: he steps off the turning floor and back onto it.
TEST(CrewWalk, TheShieldLoaderWalksBetweenTheTurretAndTheHull) {
  Unit u = unit_of(test::shield_crewed());
  u.controls.fire = true;
  std::optional<std::size_t> loader;
  for (std::size_t i = 0; i < u.crew_members.size(); ++i)
    if (std::holds_alternative<CrewRole::Loader>(u.crew_members[i].role.value) && u.crew_members[i].aboard) loader = i;
  ASSERT_TRUE(loader);
  bool left = false, back = false, planned_across = false;
  for (int i = 0; i < 3600 && !back; ++i) {
    u.controls.aim = Vec2{40.0 * maths::cos(0.2 * i / 60.0), 40.0 * maths::sin(0.2 * i / 60.0)};
    if (u.reload[0] <= 0.0 && u.has_round(0) && u.round_in_breech(0)) u.gun_fired(0);
    u.advance();
    const CrewMember& m = u.crew_members[*loader];
    planned_across = planned_across || !m.planned.empty();
    if (!m.aboard) left = true;
    else if (left) back = true;
  }
  EXPECT_TRUE(left);
  EXPECT_TRUE(back);
  EXPECT_TRUE(planned_across);
}

// A walk planned across a turret floor is planned anew only once the turret
// has turned more than 0.1 rad from the angle it was planned at.
TEST(CrewWalk, AWalkAcrossATurretIsReplannedPastATenthOfARadian) {
  Unit u = unit_of(test::shield_crewed());
  u.controls.fire = true;
  std::optional<std::size_t> walker;
  for (int i = 0; i < 3600 && !walker; ++i) {
    if (u.reload[0] <= 0.0 && u.has_round(0) && u.round_in_breech(0)) u.gun_fired(0);
    u.crew_tick();
    for (std::size_t k = 0; k < u.crew_members.size(); ++k) {
      const CrewMember& m = u.crew_members[k];
      if (!m.planned.empty() && !m.legs.empty() && m.path.size() >= 2) walker = k;
    }
  }
  ASSERT_TRUE(walker);
  const std::vector<double> planned = u.crew_members[*walker].planned;
  const std::size_t mount = crew::layout(u.vehicle).floors.front().mount;
  ASSERT_LT(mount, planned.size());
  // Towards the middle of the traverse, so that the turret could turn so.
  const double step = planned[mount] < u.vehicle.mounts[mount].traverse.centre ? 0.06 : -0.06;
  u.mounts[mount].angle = planned[mount] + step;
  u.crew_tick();
  EXPECT_EQ(u.crew_members[*walker].planned, planned);
  u.mounts[mount].angle = planned[mount] + 2.0 * step;
  u.crew_tick();
  EXPECT_NE(u.crew_members[*walker].planned, planned);
}

}  // namespace
}  // namespace sim

namespace sim {
namespace {

// The crew tick keeps each member's last test of standing off the walking
// floor. A unit that keeps them steps exactly as one that asks afresh every
// step, through turning turrets, walks across floors, members put down at
// spots of the hull floor the turret may cover, and members removed.
TEST(CrewWalk, TheKeptFloorTestsStepAsFreshOnes) {
  struct Case {
    const char* what;
    int every;         // steps between two changes
    bool put_down;     // a member is put at a hull floor cell
    bool remove;       // the first able member is removed
    double slew;       // rad the aim point turns a second
  };
  const Case cases[] = {
      {"the aim still", 1000, false, false, 0.0},
      {"the aim turning", 1000, false, false, 0.6},
      {"members put down, the aim still", 23, true, false, 0.0},
      {"members put down, the aim turning", 17, true, false, 0.9},
      {"a member removed, the aim turning", 150, false, true, 0.6},
  };
  const CrewLayout& layout = crew::layout(test::shield_crewed());
  std::vector<std::size_t> cells;
  for (std::size_t c = 0; c < layout.hull.size(); ++c)
    if (layout.hull.is_floor(c)) cells.push_back(c);
  ASSERT_FALSE(cells.empty());
  for (const Case& c : cases) {
    Unit kept = unit_of(test::shield_crewed());
    kept.controls.fire = true;
    std::size_t spot = 0;
    for (int i = 0; i < 600; ++i) {
      kept.controls.aim = Vec2{40.0 * maths::cos(c.slew * i / 60.0), 40.0 * maths::sin(c.slew * i / 60.0)};
      if (i % c.every == c.every - 1 && !kept.crew_members.empty()) {
        if (c.put_down) {
          CrewMember& m = kept.crew_members[static_cast<std::size_t>(i) % kept.crew_members.size()];
          if (!m.aboard) m.pos = layout.hull.centre(cells[(spot += 37) % cells.size()]);
        }
        if (c.remove && kept.crew > 1) {
          kept.crew_members.erase(kept.crew_members.begin());
          kept.crew -= 1;
        }
      }
      if (kept.reload[0] <= 0.0 && kept.has_round(0) && kept.round_in_breech(0)) kept.gun_fired(0);
      Unit fresh = kept;
      fresh.floor_tests.clear();
      kept.advance();
      fresh.advance();
      ASSERT_EQ(json::to_string(kept), json::to_string(fresh)) << c.what << ", step " << i;
    }
  }
}

}  // namespace
}  // namespace sim
