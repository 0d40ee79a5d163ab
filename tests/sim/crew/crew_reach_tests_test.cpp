// The reach tests one task choice shares: each goal's part worked out once
// and kept for every member asked about it, each member's answer and reach
// of a thing kept for when he is asked again. Every answer must be the one
// Unit::can_reach gives afresh, and every distance the bits
// Unit::goal_distance_of gives, on hull floors with and without rooms cut
// apart by a shut door and across the floors of crewed turrets, with the
// members at their posts, moved about, at the seats beneath the turrets,
// aboard, off the floor and lost, the turrets turned and the doors shut;
// and the task choice that uses them must hand out what the assignment
// alone hands out.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <thread>

#include "sim/core/rng.hpp"
#include "sim/crew/reach_tests.hpp"
#include "sim/crew/sample_vehicles.hpp"
#include "sim/core/angles.hpp"
#include "tests/sim/crew/crew_fixtures.hpp"

// A namespace of its own: test files are compiled together in batches.
namespace sim::crew_reach_tests_test {
namespace {

using crew::Goal;

const Vehicle& doored(bool crewed) {
  static const auto make = [](bool with_crew) {
    Blueprint d = samples::light_tank();
    d.doors.push_back(Door("rear door", {-2.485, 0.0}, sim::half_pi, 0.6));
    if (with_crew) d = contents::crewed_turrets(std::move(d), true);
    return d.compile_vehicle();
  };
  static const Vehicle hull_crew = make(false), turret_crew = make(true);
  return crewed ? turret_crew : hull_crew;
}

struct Vehicles {
  const char* what;
  const Vehicle& (*vehicle)();
};

const Vehicles vehicles[] = {
    {"casemate", []() -> const Vehicle& { return test::casemate(); }},
    {"casemate with a med bay", []() -> const Vehicle& { return test::casemate_with_bay(); }},
    {"shield-crewed casemate", []() -> const Vehicle& { return test::shield_crewed(); }},
    {"light tank with a rear door", []() -> const Vehicle& { return doored(false); }},
    {"light tank crewed in its turret, with a rear door", []() -> const Vehicle& { return doored(true); }},
};

// Every goal a choice may ask: each station's spot, the driver's and the
// gunners' goals, every fixed thing, the members' own spots (a rescue's),
// spots on each turret floor, and a few with the same figures in other
// bits (-0) or none at all.
std::vector<Goal> goals_of(const Unit& u, const CrewLayout& layout) {
  std::vector<Goal> out;
  for (const LayoutStation& s : layout.stations) {
    out.push_back(Goal{Goal::Point{s.pos}});
    if (s.turret) out.push_back(Goal{Aboard{*s.turret, s.local}});
  }
  if (layout.driver_spot) out.push_back(Goal{Goal::Point{*layout.driver_spot}});
  for (const auto& g : layout.gunner_goals)
    if (g) out.push_back(*g);
  for (const Thing& t : crew::fixed_things(u.vehicle)) out.push_back(Goal{Goal::Near{t}});
  out.push_back(Goal{Goal::Near{Thing{Thing::Wound{{0.1, 0.2}, {0.3, 0.2}}}}});
  for (const CrewMember& m : u.crew_members) out.push_back(Goal{Goal::Point{m.pos}});
  for (const TurretFloor& f : layout.floors)
    for (std::size_t c = 0; c < f.grid.size(); c += 97)
      if (f.grid.is_floor(c)) {
        out.push_back(Goal{Aboard{f.mount, f.grid.centre(c)}});
        out.push_back(Goal{Aboard{f.mount + 1, f.grid.centre(c)}});  // the same spot on another mount
      }
  out.push_back(Goal{Goal::Point{{-0.0, 0.0}}});
  out.push_back(Goal{Goal::Point{{0.0, -0.0}}});
  out.push_back(Goal{Goal::Point{{std::numeric_limits<double>::quiet_NaN(), 0.0}}});
  out.push_back(Goal{Aboard{7, {0.0, 0.0}}});
  return out;
}

struct Change {
  const char* what;
  void (*apply)(Unit&, SplitMix64&);
};

const Change changes[] = {
    {"at their posts", [](Unit&, SplitMix64&) {}},
    {"moved about the hull", [](Unit& u, SplitMix64& rng) {
       const auto& box = u.vehicle.outline;
       for (CrewMember& m : u.crew_members) {
         if (m.aboard) continue;
         m.pos = {box[0].x + (box[2].x - box[0].x) * rng.unit(), box[0].y + (box[2].y - box[0].y) * rng.unit()};
       }
     }},
    {"turrets turned", [](Unit& u, SplitMix64&) {
       for (MountState& m : u.mounts) m.angle += 0.7;
     }},
    {"turrets turned a little and the members at the seats beneath them", [](Unit& u, SplitMix64&) {
       for (MountState& m : u.mounts) m.angle += 0.3;
       test::crew_steps(u, 1);  // the hull floor of these angles is made
       const CrewLayout& layout = crew::layout(u.vehicle);
       const auto hull = u.crew_nav.hull_for(u.floor_key(layout));
       if (!hull) return;
       std::size_t k = 0;
       for (const LayoutStation& s : layout.stations)
         for (; k < u.crew_members.size(); ++k) {
           CrewMember& m = u.crew_members[k];
           if (m.aboard) continue;
           m.pos = crew::seat_on(*hull, s.pos);
           ++k;
           break;
         }
     }},
    {"the first member aboard a turret", [](Unit& u, SplitMix64&) {
       const CrewLayout& layout = crew::layout(u.vehicle);
       for (const TurretFloor& f : layout.floors)
         if (f.crewed && !u.crew_members.empty())
           for (std::size_t c = 0; c < f.grid.size(); ++c)
             if (f.grid.is_floor(c)) {
               u.crew_members[0].aboard = Aboard{f.mount, f.grid.centre(c)};
               return;
             }
     }},
    {"doors shut", [](Unit& u, SplitMix64&) {
       for (DoorState& d : u.doors) {
         d.open = 0.0;
         d.mode = DoorMode::KeepClosed;
       }
     }},
    {"a member off every floor and one lost", [](Unit& u, SplitMix64&) {
       if (u.crew_members.size() < 2) return;
       u.crew_members[0].aboard.reset();
       u.crew_members[0].pos = {40.0, -3.0};
       u.crew_members[1].aboard.reset();
       u.crew_members[1].pos = {std::numeric_limits<double>::quiet_NaN(), 0.0};
     }},
    {"doors open again", [](Unit& u, SplitMix64&) {
       for (DoorState& d : u.doors) {
         d.open = 1.0;
         d.mode = DoorMode::Auto;
       }
     }},
};

TEST(CrewReachTests, KeptGoalsGiveTheFreshAnswer) {
  SplitMix64 rng{99};
  bool joined = false, rooms = false;
  std::size_t at_seat = 0;
  for (const Vehicles& v : vehicles) {
    Unit u = test::unit_of(v.vehicle());
    test::crew_steps(u, 2);
    const CrewLayout& layout = crew::layout(u.vehicle);
    std::size_t reached = 0, not_reached = 0;
    for (const Change& c : changes) {
      c.apply(u, rng);
      const std::vector<Goal> goals = goals_of(u, layout);
      crew::ReachTests reach(u, layout);
      joined = joined || u.joint_now(layout) != nullptr;
      rooms = rooms || u.room_groups(layout).has_value();
      const std::vector<std::optional<std::uint32_t>> components = u.member_components(layout);
      ASSERT_EQ(reach.components(), components) << v.what << ", " << c.what;
      // Every member asks every goal twice, the goals in turn, so the kept
      // part of each was worked out for another member first.
      for (int pass = 0; pass < 2; ++pass)
        for (std::size_t g = 0; g < goals.size(); ++g)
          for (std::size_t k = 0; k <= u.crew_members.size(); ++k) {
            const std::size_t i = (k + g + static_cast<std::size_t>(pass)) % (u.crew_members.size() + 1);
            const std::optional<std::uint32_t> component = i < components.size() ? components[i] : std::nullopt;
            const bool fresh = u.can_reach(layout, i, component, goals[g]);
            ASSERT_EQ(reach.reaches(i, goals[g]), fresh)
                << v.what << ", " << c.what << ": member " << i << ", goal " << g;
            ASSERT_EQ(std::bit_cast<std::uint64_t>(reach.distance(i, goals[g])),
                      std::bit_cast<std::uint64_t>(u.goal_distance_of(i, goals[g])))
                << v.what << ", " << c.what << ": member " << i << ", goal " << g;
            (fresh ? reached : not_reached) += 1;
            // Met at a seat the floor moved off the goal's point.
            if (const auto* p = std::get_if<Goal::Point>(&goals[g].value); p && i < u.crew_members.size())
              if (const CrewMember& m = u.crew_members[i];
                  u.goal_met_by(m, goals[g], 0.0) && !(geom::length(m.pos - p->at) <= 0.05))
                at_seat += pass == 0 ? 1 : 0;
          }
      // Components found member by member as the tests need them come out
      // as those found all at once.
      crew::ReachTests late(u, layout);
      for (std::size_t g = 0; g < goals.size(); g += 3) late.reaches(g % (u.crew_members.size() + 1), goals[g]);
      ASSERT_EQ(late.components(), components) << v.what << ", " << c.what;
      // The task choice, sharing its reach tests between its passes, hands
      // out what the assignment of each pass hands out on its own.
      const crew::Assignment first = u.assign(layout, {});
      const std::vector<std::size_t> starved = u.starved_in(first.tasks, first.unfilled);
      const std::vector<Task> alone = starved.empty() ? first.tasks : u.assign(layout, starved).tasks;
      EXPECT_EQ(u.choose_tasks(layout), alone) << v.what << ", " << c.what;
    }
    // Both answers came up, so the comparison above proved something.
    EXPECT_GT(reached, 0u) << v.what;
    EXPECT_GT(not_reached, 0u) << v.what;
  }
  // The floors of crewed turrets and rooms cut apart were both met, and
  // members stood at seats beneath a turret away from their goals' points.
  EXPECT_TRUE(joined);
  EXPECT_TRUE(rooms);
  EXPECT_GT(at_seat, 0u);
}

// The choice keeps its working lists for the thread between choices (the
// assignment's, its wants and its reach tests' goals, slots and
// components): a choice made after others, of units with other crews,
// vehicles and wants (a med bay's released members among them), in either
// order, hands out what the same choice hands out on a thread of its own.
TEST(CrewReachTests, ChoicesInTurnHandOutWhatAFreshThreadDoes) {
  SplitMix64 rng{7};
  std::vector<Unit> units;
  for (const Vehicles& v : vehicles) {
    Unit u = test::unit_of(v.vehicle());
    test::crew_steps(u, 2);
    for (const Change& c : changes) {
      c.apply(u, rng);
      // Each state as it is; with the trigger held, so that the guns' seats
      // are wanted; with every mount's gunner away as well (his seat no
      // longer wanted, he may take another); and so with each member down
      // in turn, whose seat the others must fill.
      units.push_back(u);
      Unit firing = u;
      firing.controls.fire = true;
      units.push_back(firing);
      firing.gun_idle.resize(firing.vehicle.mounts.size());
      for (GunIdle& g : firing.gun_idle) g.away = priorities::Idle::NoTarget;
      units.push_back(firing);
      for (std::size_t k = 0; k < firing.crew_members.size(); ++k) {
        Unit down = firing;
        down.crew_members[k].health = 0.0;
        units.push_back(std::move(down));
      }
    }
  }
  std::vector<std::vector<Task>> alone(units.size());
  for (std::size_t i = 0; i < units.size(); ++i)
    std::thread([&, i] { alone[i] = units[i].choose_tasks(crew::layout(units[i].vehicle)); }).join();
  std::size_t given = 0;
  for (int pass = 0; pass < 2; ++pass)
    for (std::size_t k = 0; k < units.size(); ++k) {
      const std::size_t i = pass == 0 ? k : units.size() - 1 - k;
      EXPECT_EQ(units[i].choose_tasks(crew::layout(units[i].vehicle)), alone[i]) << "unit " << i << ", pass " << pass;
      for (const Task& t : alone[i]) given += std::holds_alternative<Task::Idle>(t.value) ? 0 : 1;
    }
  EXPECT_GT(given, 0u);
}

}  // namespace
}  // namespace sim::crew_reach_tests_test
