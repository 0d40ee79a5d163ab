// The armour and firepower roses of a design, their keys, the process-wide
// caches they live in (on threads, and when a build fails), and the
// fighting distance built on the same profiles.

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <numbers>
#include <stdexcept>
#include <thread>

#include "sim/ai/facing.hpp"
#include "sim/ai/matchup.hpp"
#include "sim/ai/rose.hpp"
#include "sim/ai/rose_cache.hpp"
#include "sim/fittings/drivetrain.hpp"
#include "tests/sim/ai/ai_fixtures.hpp"
#include "tests/wait_until.hpp"

namespace sim {
namespace {

using std::numbers::pi;

rose::ArmourRose numbered() {
  rose::ArmourRose r;
  for (std::size_t k = 0; k < 24; ++k)
    for (std::size_t j = 0; j < 3; ++j) r.values[k][j] = 100.0 * static_cast<double>(k) + static_cast<double>(j);
  return r;
}

TEST(Rose, ArmourRoseReadsBetweenSectorsAndBands) {
  const rose::ArmourRose r = numbered();
  for (const auto& [bearing, range, value] : {
           std::tuple{0.0, 40.0, 0.0},
           {0.0, 60.0, 0.0},
           {0.0, 105.0, 0.5},
           {0.0, 150.0, 1.0},
           {0.0, 250.0, 1.5},
           {0.0, 350.0, 2.0},
           {0.0, 900.0, 2.0},
           {-pi, 60.0, 1200.0},
           {pi, 60.0, 1200.0},
           {pi / 12.0, 60.0, 100.0},
           {-7.5 * pi / 180.0, 60.0, 1150.0},  // the mean of sectors 23 and 0
       }) {
    EXPECT_NEAR(r.at(bearing, range), value, 1e-9) << bearing << " at " << range;
  }
}

TEST(Rose, SpreadsAreKeyedInStepsOfAHalfMilliradian) {
  for (const auto& [spread, key] :
       {std::pair{0.0001, 0.0005}, {0.00024, 0.0005}, {0.0, 0.0005}, {0.00124, 0.001}, {0.00126, 0.0015}, {0.0071, 0.007}}) {
    EXPECT_EQ(rose::spread_key(spread), key) << spread;
  }
  EXPECT_EQ(rose::spread_key(std::numeric_limits<double>::quiet_NaN()), 0.0005);
}

TEST(Rose, TheFingerprintLeavesOutWhatTheRosesDoNotDependOn) {
  const Vehicle& v = test::light_tank();
  Vehicle moved = v;
  moved.tracks[0].a.x += 0.5;  // track length and place are left out
  moved.tracks[0].width += 0.1;
  EXPECT_EQ(rose::design_fingerprint(moved), rose::design_fingerprint(v));
  Vehicle bigger = v;
  bigger.guns[0].gun.caliber += 0.001;
  EXPECT_NE(rose::design_fingerprint(bigger), rose::design_fingerprint(v));
  Vehicle renamed = v;
  renamed.name += " II";
  EXPECT_NE(rose::design_fingerprint(renamed), rose::design_fingerprint(v));

  const Shell ap = test::stock_round("37 mm AP");
  Shell heavier = ap;
  heavier.mass *= 1.5;  // mass is no part of a round's key
  EXPECT_EQ(rose::round_fingerprint(heavier), rose::round_fingerprint(ap));
  Shell faster = ap;
  faster.muzzle_velocity += 1.0;
  EXPECT_NE(rose::round_fingerprint(faster), rose::round_fingerprint(ap));
}

// A battle being set up builds the roses its facing decisions will look up:
// the firepower rose of each commander that decides its facing and its
// armour rose against each enemy's round, whichever of the two came first;
// a unit that decides no facing brings none. Each case has designs of its
// own, so no other test built their roses.
TEST(Rose, ABattleSetUpHoldsTheRosesItsFacingDecisionsLookUp) {
  struct Case {
    const char* name;
    AiSkill skill;
    Mind mind;
    bool decides;
  };
  const Case cases[] = {
      {"hard, newer behaviours", AiSkill::Hard, Mind{1, 0}, true},
      {"normal, newer behaviours", AiSkill::Normal, Mind{1, 0}, true},
      {"easy", AiSkill::Easy, Mind{1, 0}, false},
      {"first generation", AiSkill::Hard, Mind{0, 0}, false},
      {"facing off", AiSkill::Hard, Mind{1, Mind::off_facing}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Vehicle mine = test::light_tank();
    mine.name = std::string("rose probe, ") + c.name;
    Vehicle theirs = test::armoured_car();
    theirs.name = std::string("rose enemy, ") + c.name;
    for (const bool commander_first : {true, false}) {
      SCOPED_TRACE(commander_first ? "commander first" : "enemy first");
      if (!commander_first) mine.name += " again";
      Unit commander = test::hunter("commander", 0, c.skill, mine, Pose{{-50, 0}, 0.0});
      commander.ai.mind = c.mind;
      const Unit enemy("enemy", 1, Brain{Brain::Player{}}, theirs, Pose{{50, 0}, 3.0});
      World w = test::square();
      const std::size_t fire_before = rose::fire_cache().builds();
      const std::size_t armour_before = rose::armour_cache().builds();
      if (commander_first) {
        w.add_unit(commander);
        w.add_unit(enemy);
      } else {
        w.add_unit(enemy);
        w.add_unit(commander);
      }
      const std::size_t i = commander_first ? 0 : 1;
      const std::size_t fire_built = rose::fire_cache().builds();
      const std::size_t armour_built = rose::armour_cache().builds();
      if (!c.decides) {
        EXPECT_EQ(fire_built, fire_before);
        EXPECT_EQ(armour_built, armour_before);
        continue;
      }
      EXPECT_EQ(fire_built, fire_before + 1);
      EXPECT_EQ(armour_built, armour_before + 1);
      // The decision's own look-ups build nothing more.
      const auto fire = rose::firepower_rose(w.units[i].vehicle);
      const auto gun = facing::their_gun(w.units[1 - i], c.skill);
      ASSERT_TRUE(gun);
      (void)rose::armour_rose(w.units[i].vehicle, gun->round, gun->spread);
      (void)facing::threats(w, i, c.skill, std::nullopt, *fire);
      EXPECT_EQ(rose::fire_cache().builds(), fire_built);
      EXPECT_EQ(rose::armour_cache().builds(), armour_built);
    }
  }
}

TEST(Rose, UnitsOfOneDesignShareOneRoseOfEachKind) {
  const Unit a("a", 0, Brain{}, test::light_tank(), Pose{});
  const Unit b("b", 1, Brain{}, test::light_tank(), Pose{{50, 0}, 1.0});
  const auto fire = rose::firepower_rose(a.vehicle);
  const std::size_t builds = rose::fire_cache().builds();
  EXPECT_EQ(rose::firepower_rose(b.vehicle), fire);
  EXPECT_EQ(rose::fire_cache().builds(), builds);

  const Shell ap = test::stock_round("37 mm AP");
  Shell heavier = ap;
  heavier.mass *= 1.5;
  const auto armour = rose::armour_rose(a.vehicle, ap, 0.0071);
  EXPECT_EQ(rose::armour_rose(b.vehicle, heavier, 0.0069), armour) << "same round key, same spread key";
  EXPECT_NE(rose::armour_rose(b.vehicle, ap, 0.0081), armour);

  // The light tank turns on its tracks; its one turret fights with the 37 mm.
  EXPECT_GT(fire->turn_rate, 0.3);
  EXPECT_LT(fire->turn_rate, 5.0);
  ASSERT_EQ(fire->entries.size(), 1u);
  EXPECT_EQ(fire->entries[0].gun, test::gun_of(a.vehicle, 0.037));
  EXPECT_GT(fire->entries[0].rate, 0.0);
  // Its rear is more exposed than its front.
  EXPECT_GT(armour->at(pi, 60.0), armour->at(0.0, 60.0));
}

TEST(Rose, AMountFightsWithItsLargestGunOfNineteenAndAHalfMillimetres) {
  Vehicle v = test::light_tank();
  const std::size_t main = test::gun_of(v, 0.037);
  const std::size_t mg = test::gun_of(v, 0.00792);
  v.guns[main].gun.caliber = 0.0127;
  v.guns[mg].gun.caliber = 0.0127;
  EXPECT_TRUE(rose::build_firepower_rose(v).entries.empty()) << "12.7 mm machine guns only";
  v.guns[main].gun.caliber = 0.037;
  v.guns[mg].gun.caliber = 0.037;
  const rose::FirepowerRose two = rose::build_firepower_rose(v);
  ASSERT_EQ(two.entries.size(), 1u);
  EXPECT_EQ(two.entries[0].gun, std::min(main, mg));
}

TEST(Rose, ASteeredDesignTurnsAtOneAndAHalfOverItsRadius) {
  Vehicle v = test::armoured_car();
  ASSERT_FALSE(v.turning.pivots);
  for (const auto& [radius, rate] : {std::pair{10.0, 0.15}, {0.5, 1.5}, {std::numeric_limits<double>::infinity(), 0.0}}) {
    v.turning.min_radius = radius;
    EXPECT_NEAR(rose::turn_rate(v), rate, 1e-12) << radius;
  }
  v.turning.min_radius = 10.0;
  v.top_speed = 0.09;
  EXPECT_EQ(rose::turn_rate(v), 0.0) << "slower than 0.1 m/s";
  Vehicle stuck = test::light_tank();
  for (Engine& e : stuck.engines) e.power = 0.0;
  EXPECT_EQ(rose::turn_rate(stuck), 0.0);
}

// ---- The shared cache ---------------------------------------------------------

TEST(Rose, ConcurrentFirstCallersWaitForTheOneBuilder) {
  rose::SharedCache cache;
  std::atomic<int> builds{0};
  constexpr int callers = 8;
  std::array<std::atomic<pid_t>, callers> ids{};
  // The one builder goes on once every other caller waits for it.
  const auto build = [&]() -> rose::SharedCache::Value {
    ++builds;
    const pid_t me = waiting::this_thread_id();
    (void)waiting::wait_until([&] {
      int others = 0;
      for (const auto& id : ids) others += id != 0 && id != me && waiting::blocked(id) ? 1 : 0;
      return others == callers - 1;
    });
    return std::make_shared<const int>(7);
  };
  std::vector<rose::SharedCache::Value> got(callers);
  std::vector<std::thread> threads;
  for (int k = 0; k < callers; ++k)
    threads.emplace_back([&, k] {
      ids[k] = waiting::this_thread_id();
      got[k] = cache.get({1, 2, 3}, build);
    });
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(builds.load(), 1);
  for (const auto& v : got) EXPECT_EQ(v, got[0]);
  EXPECT_EQ(*std::static_pointer_cast<const int>(got[0]), 7);
  EXPECT_EQ(cache.size(), 1u);
  // Another key is built apart; the first is still found.
  EXPECT_NE(cache.get({1, 2, 4}, build), got[0]);
  EXPECT_EQ(cache.get({1, 2, 3}, build), got[0]);
  EXPECT_EQ(builds.load(), 2);
}

TEST(Rose, ABuildThatFailsMarksItsKeyAndIsNotKept) {
  rose::SharedCache cache;
  std::atomic<int> builds{0};
  std::atomic<bool> started{false};
  const pid_t second = waiting::this_thread_id();
  std::thread first([&] {
    EXPECT_THROW(cache.get({9, 9, 9},
                           [&]() -> rose::SharedCache::Value {
                             ++builds;
                             started = true;
                             // Fails once the second caller waits for it.
                             (void)waiting::wait_until([&] { return waiting::blocked(second); });
                             throw std::runtime_error("broken design");
                           }),
                 std::runtime_error);
  });
  while (!started) std::this_thread::yield();
  // A caller that came while it built is woken and builds for itself.
  const auto own = [&]() -> rose::SharedCache::Value {
    ++builds;
    return std::make_shared<const int>(1);
  };
  const auto waited = cache.get({9, 9, 9}, own);
  first.join();
  ASSERT_TRUE(waited);
  EXPECT_EQ(cache.failed(), 1u);
  EXPECT_EQ(cache.size(), 0u);
  const auto again = cache.get({9, 9, 9}, own);
  EXPECT_NE(again, waited) << "a failed key keeps nothing";
  EXPECT_EQ(builds.load(), 3);
}

TEST(Rose, RosesBuiltOnManyThreadsAtOnceAreOneRose) {
  // A design no other test builds, asked for by several threads at once.
  Vehicle v = test::casemate();
  v.name = "casemate on threads";
  const Shell round = test::stock_round("75 mm AP");
  std::vector<std::shared_ptr<const rose::ArmourRose>> armour(4);
  std::vector<std::shared_ptr<const rose::FirepowerRose>> fire(4);
  std::vector<std::thread> threads;
  for (std::size_t k = 0; k < 4; ++k)
    threads.emplace_back([&, k] {
      fire[k] = rose::firepower_rose(v);
      armour[k] = rose::armour_rose(v, round, 0.004);
    });
  for (std::thread& t : threads) t.join();
  for (std::size_t k = 1; k < 4; ++k) {
    EXPECT_EQ(fire[k], fire[0]);
    EXPECT_EQ(armour[k], armour[0]);
  }
  const rose::ArmourRose alone = rose::build_armour_rose(v, round, 0.004);
  EXPECT_EQ(alone.values, armour[0]->values);
}

// ---- Fighting distance --------------------------------------------------------

TEST(Rose, TheFightingDistanceWeighsGivenAgainstTakenDamage) {
  World w = test::square();
  w.add_unit(Unit("me", 0, Brain{}, test::casemate(), Pose{{-60, 0}, 0.0}));
  w.add_unit(Unit("it", 1, Brain{}, test::light_tank(), Pose{{60, 0}, pi}));
  EXPECT_FALSE(matchup::fighting_distance(w.units, 0, 2, AiSkill::Normal));
  EXPECT_FALSE(matchup::fighting_distance(w.units, 2, 0, AiSkill::Normal));
  const auto fight = matchup::fighting_distance(w.units, 0, 1, AiSkill::Hard);
  ASSERT_TRUE(fight);
  EXPECT_GE(fight->first, 30.0);
  EXPECT_LE(fight->first, 350.0);

  // An enemy without rounds takes nothing away: the score is our damage alone.
  for (auto& s : w.units[1].shells) s.reset();
  const auto unanswered = matchup::fighting_distance(w.units, 0, 1, AiSkill::Hard);
  ASSERT_TRUE(unanswered);
  EXPECT_GE(unanswered->second, 0.0);
  // Nothing to gain at any range: the shortest of the equal ranges.
  for (Component& t : w.units[1].tracks) t.broken = true;
  for (auto& s : w.units[0].shells)
    if (s) s->penetrator_quality = 0.0;
  const auto nothing = matchup::fighting_distance(w.units, 0, 1, AiSkill::Hard);
  ASSERT_TRUE(nothing);
  EXPECT_EQ(nothing->first, 30.0);
  EXPECT_EQ(nothing->second, 0.0);
  // Without a round of our own there is no distance to fight at.
  for (auto& s : w.units[0].shells) s.reset();
  EXPECT_FALSE(matchup::fighting_distance(w.units, 0, 1, AiSkill::Hard));
}

}  // namespace
}  // namespace sim
