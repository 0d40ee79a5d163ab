// The gun's side of loading: reload cycles, the ram that waits for a loader,
// shots and their rounds, choosing and switching rounds, and the mounts
// starved of rounds.

#include <gtest/gtest.h>

#include "sim/aboard/helpers.hpp"
#include "tests/sim/crew/crew_fixtures.hpp"

namespace sim {
namespace {

using test::casemate;
using test::unit_of;

// Every member idle at his station, so only the members a test sets up act.
void stand_down(Unit& u) {
  for (CrewMember& m : u.crew_members) m.task = Task{};
}

TEST(GunCycle, ClipIntervalAndReloadFromTheLoadTime) {
  Vehicle v = casemate();
  v.guns[0].gun.feed = Feed{Feed::Clip{5}};
  Unit u = unit_of(v);
  Shell round = *u.shells[0];
  round.round.stowed.mass = 10.0;
  round.round.stowed.hand_loading_time = 4.0;
  u.shells[0] = round;
  u.stores.ammo_limited = false;
  GunCycle c = u.cycle(0);
  EXPECT_EQ(c.interval, 1.0);
  EXPECT_EQ(c.time, 9.6);
  EXPECT_EQ(c.rounds, 5u);
  // With the racks counted, the crew's fetching takes a tenth of a hand gun's cycle.
  u.stores.ammo_limited = true;
  EXPECT_EQ(u.cycle(0).time, 9.6 * 0.9);
  v.guns[0].gun.feed = Feed{Feed::Clip{80}};
  EXPECT_EQ(unit_of(v).cycle(0).rounds, 60u);
  v.guns[0].gun.feed = Feed{Feed::Clip{0}};
  EXPECT_EQ(unit_of(v).cycle(0).rounds, 1u);
  v.guns[0].gun.feed = Feed{Feed::Autoloader{}};
  Unit a = unit_of(v);
  a.stores.ammo_limited = false;
  round.round.stowed.hand_loading_time = 0.1;
  a.shells[0] = round;
  EXPECT_EQ(a.cycle(0).time, 0.1);
}

TEST(GunService, HeavyHandGunRamsOnlyWithALoaderAtTheBreech) {
  Unit u = unit_of(casemate());
  stand_down(u);
  ASSERT_TRUE(u.heavy_hand(0));
  GunService& s = u.gun_service[0];
  s.breech = Breech{Breech::Empty{}};
  s.staged = 2;
  s.staged_from = std::pair<std::uint64_t, std::uint64_t>{0, 0};
  u.restart_reload(0);
  const double total = u.reload[0];
  EXPECT_EQ(s.ram, 0.9 * total);
  for (int i = 0; i < 100000 && u.reload[0] > s.ram + 1e-12; ++i) u.serve_guns(1.0);
  const double waiting = u.reload[0];
  EXPECT_NEAR(waiting / total, 0.9, 1.0 / 60.0 / total);
  for (int i = 0; i < 120; ++i) u.serve_guns(1.0);
  EXPECT_EQ(u.reload[0], waiting);

  // A loader just beyond reach does not ram; one within 0.600000001 m does.
  CrewMember& loader = u.crew_members[2];
  loader.task = Task{Task::Load{0}};
  loader.path.clear();
  loader.goal.reset();
  const Thing breech{Thing::Breech{0}};
  loader.pos = test::at_reach(u.vehicle, breech, 0.6000001, {-2.0, 0.0});
  u.serve_guns(1.0);
  EXPECT_EQ(u.reload[0], waiting);
  loader.pos = test::at_reach(u.vehicle, breech, 0.6000000005, {-2.0, 0.0});
  u.serve_guns(1.0);
  EXPECT_LT(u.reload[0], waiting);
  // Once ready, a staged round goes into the breech.
  for (int i = 0; i < 100000 && u.reload[0] > 0.0; ++i) u.serve_guns(1.0);
  EXPECT_EQ(s.breech, (Breech{Breech::Round{0, 0}}));
  EXPECT_EQ(s.staged, 1u);
  EXPECT_EQ(s.ram, 0.0);
}

TEST(GunService, ShotsChargeRoundsAndEmptyTheBreech) {
  Unit u = unit_of(casemate());
  ASSERT_TRUE(u.crew_served(0));
  const auto source = u.round_source(0);
  ASSERT_TRUE(source);
  const std::uint32_t before = u.stores.rounds[source->rack][source->entry];
  u.gun_fired(0);
  EXPECT_EQ(u.stores.rounds[source->rack][source->entry], before - 1);
  EXPECT_EQ(u.gun_service[0].breech, Breech{Breech::Empty{}});
  // The ram is nine tenths of the reload the shot started, however slowed.
  EXPECT_EQ(u.gun_service[0].ram, 0.9 * u.reload[0]);
  u.guns[0].health = 0.5;
  u.gun_service[0].breech = Breech{Breech::Round{source->rack, source->entry}};
  u.gun_fired(0);
  EXPECT_EQ(u.stores.rounds[source->rack][source->entry], before - 1);  // the breech round was counted out already
  EXPECT_EQ(u.reload[0], u.cycle(0).time / 0.75);
  EXPECT_EQ(u.gun_service[0].ram, 0.9 * u.reload[0]);

  // A clip keeps its breech until its last round.
  Vehicle v = casemate();
  v.guns[0].gun.feed = Feed{Feed::Clip{5}};
  Unit c = unit_of(v);
  c.gun_service[0].breech = Breech{Breech::Round{0, 0}};
  c.clip[0] = 5;
  c.gun_fired(0);
  EXPECT_EQ(c.clip[0], 4u);
  EXPECT_EQ(c.reload[0], c.cycle(0).interval);
  EXPECT_EQ(c.gun_service[0].breech, (Breech{Breech::Round{0, 0}}));
  c.clip[0] = 1;
  c.gun_fired(0);
  EXPECT_EQ(c.clip[0], 5u);
  EXPECT_EQ(c.reload[0], c.cycle(0).time);
  EXPECT_EQ(c.gun_service[0].breech, Breech{Breech::Empty{}});
}

TEST(GunService, TheLastRoundInTheBreechCanBeFired) {
  Unit u = unit_of(casemate());
  for (auto& rack : u.stores.rounds)
    for (auto& n : rack) n = 0;
  u.gun_service[0].breech = Breech{Breech::Round{0, 0}};
  EXPECT_FALSE(u.round_source(0));
  EXPECT_TRUE(u.has_round(0));
  u.gun_service[0].breech = Breech{Breech::Empty{}};
  EXPECT_FALSE(u.has_round(0));
}

TEST(GunService, ChoosingRounds) {
  Unit u = unit_of(casemate());
  Shell wrong = *u.shells[0];
  wrong.diameter = 0.075;
  Vehicle v = casemate();
  v.guns[0].gun.caliber = 0.0762;
  Unit w = unit_of(v);
  EXPECT_EQ(w.select_shell(0, wrong).error(), "a 76.2 mm gun cannot fire a 75 mm shell");
  EXPECT_EQ(u.select_shell(7, wrong).error(), "there is no such gun");
  Shell missing = *u.shells[0];
  missing.name = "75 mm smoke";
  EXPECT_EQ(u.select_shell(0, missing).error(), "no 75 mm smoke rounds left within reach");
}

TEST(GunService, SwitchingUnloadsAndSwitchingBackPutsTheRoundBack) {
  Unit u = unit_of(casemate());
  stand_down(u);
  const std::vector<Shell> choices = u.shell_choices(0);
  ASSERT_GE(choices.size(), 2u);
  const Shell& first = choices[0];
  const Shell& second = choices[1];
  ASSERT_EQ(u.shells[0]->name, first.name);
  const auto entry_of = [&](const Shell& s) {
    for (std::size_t e = 0; e < u.vehicle.racks[0].rounds.size(); ++e)
      if (u.vehicle.racks[0].rounds[e].first.name == s.name) return e;
    return std::size_t{99};
  };
  GunService& s = u.gun_service[0];
  s.breech = Breech{Breech::Round{0, entry_of(first)}};
  s.staged = 2;
  s.staged_from = std::pair<std::uint64_t, std::uint64_t>{0, entry_of(first)};
  s.back = {{0, entry_of(second), 1}};
  ASSERT_TRUE(u.select_shell(0, second).has_value());
  EXPECT_EQ(u.shells[0]->name, second.name);
  // The staged rounds of the old kind wait to go back; the waiting round of the new kind is staged.
  EXPECT_EQ(s.staged, 1u);
  EXPECT_EQ(s.staged_from, (std::pair<std::uint64_t, std::uint64_t>{0, entry_of(second)}));
  ASSERT_EQ(s.back.size(), 1u);
  EXPECT_EQ(s.back[0], (std::tuple<std::uint64_t, std::uint64_t, std::uint32_t>{0, entry_of(first), 2}));
  const double full = world::round_load_time(first) * 0.45;
  EXPECT_EQ(s.unload, full);
  EXPECT_EQ(u.reload[0], 0.0);
  EXPECT_FALSE(u.has_round(0));
  // An unload waits for a loader; back to the first round it is cancelled.
  u.serve_guns(1.0);
  EXPECT_EQ(s.unload, full);
  s.unload = full - 0.5;
  ASSERT_TRUE(u.select_shell(0, first).has_value());
  EXPECT_EQ(s.unload, 0.0);
  EXPECT_EQ(u.reload[0], geom::max_num(full - (full - 0.5), 0.0));
  EXPECT_EQ(s.ram, u.reload[0]);
}

TEST(GunService, StarvedMountsAreThoseLaidWithAGunWaiting) {
  Unit u = unit_of(casemate());
  const std::vector<Task> laid = {Task{}, Task{Task::Lay{0}}, Task{}, Task{}};
  const std::vector<crew::Seat> unmet = {crew::Seat{crew::Seat::Reload, 0}};
  u.gun_service[0].breech = Breech{Breech::Empty{}};
  EXPECT_EQ(u.starved_in(laid, unmet), std::vector<std::size_t>{0});
  EXPECT_TRUE(u.starved_in(laid, {}).empty());
  EXPECT_TRUE(u.starved_in(std::vector<Task>(4), unmet).empty());
  u.gun_service[0].breech = Breech{Breech::Round{0, 0}};
  u.gun_service[0].ram = 0.0;
  EXPECT_TRUE(u.starved_in(laid, unmet).empty());
}

}  // namespace
}  // namespace sim
