#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "sim/automation/automation.hpp"
#include "sim/automation/cycle.hpp"
#include "sim/fittings/rack.hpp"
#include "sim/shell/shell.hpp"
#include "sim/vehicle/vehicle.hpp"
#include "tests/sim/numbers.hpp"

// A namespace of its own: test files are compiled together in batches.
namespace sim::automation_cycle_test {
namespace {

Shell round_of(double stowed_mass, double hand_time) {
  Shell s;
  s.name = "AP";
  s.diameter = 0.075;
  s.mass = 6.0;
  s.round.stowed.mass = stowed_mass;
  s.round.stowed.hand_loading_time = hand_time;
  return s;
}

LoaderArm light(double reach) {
  LoaderArm a;
  a.name = "L";
  a.reach = reach;
  return a;
}

// One manual 75 mm gun, one rack of its rounds, two light arms and a 2 m rail.
struct Fixture {
  Vehicle v;
  AutomationLayout layout;
  Shell round = round_of(10.0, 2.0);

  Fixture() {
    CompiledGun g;
    g.gun.caliber = 0.075;
    g.rounds = {round};
    v.guns = {g};
    CompiledRack r;
    r.rack.name = "rear rack";
    r.rounds = {{round, 12}};
    v.racks = {r};
    v.arms = {light(1.0), light(1.0)};
    v.arms[1].name = "M";
    v.rails = {CompiledRail::of(Rail{"R", {{0, 0}, {2, 0}}, {}})};
    layout.reach.resize(2);
    layout.reach[0].touches = {{Spot::rack(0), 0.0, 0.5}, {Spot::stop(0, 0), pi, 0.5}};
    layout.reach[0].breeches = {BreechCover{0, 0, 0, pi / 2, 0.5, true, true}};
    layout.reach[1].touches = {{Spot::stop(0, 1), 0.0, 0.5}};
    layout.reach[1].breeches = {BreechCover{0, 0, 0, pi / 2, 0.5, true, true}};
    layout.chains = {{}};
    layout.hand_times = {{{"AP", 4.0}}};
    layout.rail_doors = {{}};
  }
};

Candidate direct() { return {Chain{0, 0, {Link{Link::Arm{0, Spot::rack(0), Spot::breech(0)}}}}, 0.0}; }

Candidate by_rail(std::vector<Link> tail, double carry = 0.0) {
  std::vector<Link> links{Link{Link::Arm{0, Spot::rack(0), Spot::stop(0, 0)}}, Link{Link::Rail{0, 0, 1}}};
  links.insert(links.end(), tail.begin(), tail.end());
  return {Chain{0, 0, links}, carry};
}

TEST(ChainCycle, WorkedFigures) {
  const Fixture f;
  // pick 0.6667, loaded swing 0.8378, back 0.6283, put 0.6667.
  auto [cycle, times] = automation::chain_cycle(f.layout, f.v, direct(), f.round);
  ASSERT_EQ(times.size(), 1u);
  EXPECT_NEAR(times[0], 2.0 / 3.0 + 2.0 / 3.0 + (pi / 2) / 1.875 + (pi / 2) / 2.5, 1e-12);
  EXPECT_NEAR(times[0], 2.7994, 1e-4);
  EXPECT_EQ(cycle, times[0]);

  // The cart over 2 m between two light arms: 2.0833 each way plus 2/3 to load and unload.
  std::tie(cycle, times) = automation::chain_cycle(
      f.layout, f.v, by_rail({Link{Link::Arm{1, Spot::stop(0, 1), Spot::breech(0)}}}), f.round);
  ASSERT_EQ(times.size(), 3u);
  EXPECT_NEAR(times[1], 2.0 * (2.0 / 1.5 + 0.75) + 4.0 / 3.0, 1e-12);
  EXPECT_EQ(cycle, times[1]);

  // The loader carrying 3 m at 0.75 m/s: 1.8 + (4 + 3.6 - 0.18).
  std::tie(cycle, times) = automation::chain_cycle(f.layout, f.v, by_rail({Link{Link::Hands{Spot::stop(0, 1)}}}, 3.0),
                                                   f.round);
  ASSERT_EQ(times.size(), 3u);
  EXPECT_NEAR(times[2], 9.22, 1e-12);
  EXPECT_NEAR(times[1], 2.0 * (2.0 / 1.5 + 0.75) + 2.0 / 3.0 + 0.6, 1e-12);

  // An arm with no bearing for a place, or an arm the vehicle lacks, makes the chain unusable.
  Candidate lost{Chain{0, 0, {Link{Link::Arm{1, Spot::rack(0), Spot::breech(0)}}}}, 0.0};
  EXPECT_EQ(automation::chain_cycle(f.layout, f.v, lost, f.round).first, INFINITY);
  lost.chain.links = {Link{Link::Arm{5, Spot::rack(0), Spot::breech(0)}}};
  EXPECT_TRUE(automation::chain_cycle(f.layout, f.v, lost, f.round).second.empty());
}

TEST(ChainCycle, HandOverPickAndBreechFloor) {
  Fixture f;
  // A hand-over as the first link costs nothing to pick; the breech floor is put + 0.09 t.
  f.layout.reach[0].touches.push_back({Spot::arm(1), pi / 2, 0.5});
  const Candidate handed{Chain{0, 0, {Link{Link::Arm{0, Spot::arm(1), Spot::breech(0)}}}}, 0.0};
  const auto [cycle, times] = automation::chain_cycle(f.layout, f.v, handed, f.round);
  ASSERT_EQ(times.size(), 1u);
  EXPECT_NEAR(times[0], 2.0 / 3.0 + 0.18, 1e-12);  // no swing, no pick: the floor holds
}

TEST(ChainCycle, GunLoadOfClipsAndUnstowedRounds) {
  Gun clip0, clip99, auto_;
  clip0.feed.value = Feed::Clip{0};
  clip99.feed.value = Feed::Clip{99};
  auto_.feed.value = Feed::Autoloader{};
  const Shell r = round_of(10.0, 2.0);
  EXPECT_EQ(automation::gun_load(clip0, r).time, 2.0);
  EXPECT_EQ(automation::gun_load(clip0, r).mass, 10.0);
  EXPECT_NEAR(automation::gun_load(clip99, r).time, 2.0 * (1 + 0.35 * 59), 1e-12);
  EXPECT_EQ(automation::gun_load(clip99, r).mass, 600.0);
  EXPECT_NEAR(automation::gun_load(auto_, r).time, 1.2, 1e-12);
  const Shell bare = round_of(0.0, 2.0);
  EXPECT_EQ(automation::gun_load(Gun{}, bare).mass, 6.0);
  EXPECT_EQ(automation::gun_load(Gun{}, bare).time, mount::loading_time(0.075, 6.0));
}

TEST(SupplyEstimate, ChoosesBetweenAutoloaderChainAndHands) {
  Fixture f;
  f.layout.chains = {{by_rail({Link{Link::Hands{Spot::stop(0, 1)}}}, 3.0), direct()}};
  const automation::CrewEstimator crew = [](std::size_t, const Shell&) {
    return std::optional<automation::CrewEstimate>({0, 3.5, "about 3.5 s a round"});
  };
  // The direct arm (2.8 s) beats the hand time of 4 s.
  auto e = automation::estimate(f.layout, f.v, 0, crew);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->text, "rear rack \u2192 arm 'L' \u2192 breech: about 2.8 s a round (by hand 4.0 s)");
  ASSERT_TRUE(e->chain);
  EXPECT_EQ(*e->chain, direct().chain);
  EXPECT_EQ(e->hand_time, 4.0);

  // Into the breech a chain may be up to 5 % slower than by hand; otherwise
  // the crew's estimate stands.
  f.layout.hand_times = {{{"AP", 2.7}}};
  e = automation::estimate(f.layout, f.v, 0, crew);
  ASSERT_TRUE(e && e->chain);
  f.layout.hand_times = {{{"AP", 2.6}}};
  e = automation::estimate(f.layout, f.v, 0, crew);
  ASSERT_TRUE(e);
  EXPECT_FALSE(e->chain);
  EXPECT_EQ(e->text, "rear rack \u2192 loader \u2192 breech: about 3.5 s a round");
  EXPECT_EQ(e->cycle, 3.5);
  EXPECT_FALSE(automation::estimate(f.layout, f.v, 0, {}));

  // An autoloader needs nothing else.
  f.v.guns[0].gun.feed.value = Feed::Autoloader{};
  e = automation::estimate(f.layout, f.v, 0, {});
  ASSERT_TRUE(e);
  EXPECT_EQ(e->text, "autoloader: about 1.2 s a round");
  EXPECT_FALSE(e->hand_time);
  EXPECT_FALSE(automation::estimate(f.layout, f.v, 1, {}));

  // A load heavier than any arm lifts keeps every chain off.
  Fixture heavy;
  heavy.round = round_of(16000.0, 2.0);
  heavy.v.guns[0].rounds = {heavy.round};
  heavy.v.racks[0].rounds = {{heavy.round, 1}};
  heavy.layout.chains = {{direct()}};
  e = automation::estimate(heavy.layout, heavy.v, 0, crew);
  ASSERT_TRUE(e);
  EXPECT_FALSE(e->chain);
}

}  // namespace
}  // namespace sim::automation_cycle_test
