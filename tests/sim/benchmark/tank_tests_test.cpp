// The single tests of a tank benchmark run: resistance shots and
// hits-survived runs, the fire tests' spread, a drive test and the
// damage-control jobs.

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

#include "sim/benchmark/drive_tests.hpp"
#include "sim/benchmark/fire_tests.hpp"
#include "sim/benchmark/prepare.hpp"
#include "sim/benchmark/repair_tests.hpp"
#include "sim/benchmark/resist_tests.hpp"
#include "sim/design/design.hpp"
#include "sim/fittings/rack.hpp"
#include "sim/roster/designs.hpp"
#include "sim/shell/shell_model.hpp"
#include "sim/vehicle/vehicle.hpp"
#include "sim/world/world.hpp"

namespace sim::benchmark {
namespace tank_tests_test {

const Prepared& tests_casemate() {
  static const Prepared p =
      *Prepared::make(roster::blueprint(StockDesign::CasemateTank).compile_vehicle(), Level::Quick, 21);
  return p;
}

std::uint32_t strip_of(const Try& t, std::uint32_t strips) {
  return static_cast<std::uint32_t>(std::floor((t.across + 1.0) * strips / 2.0));
}

}  // namespace tank_tests_test

using namespace tank_tests_test;

TEST(BenchmarkTankTests, GunSpread) {
  // 48 calibres at 750 m/s: both factors 1.
  EXPECT_NEAR(gun_spread(0.075, 0.075 * 48.0, 750.0) * 3.92, 0.01195, 1e-5);  // the group width per metre
  EXPECT_GT(gun_spread(0.075, 0.075 * 24.0, 750.0), gun_spread(0.075, 0.075 * 48.0, 750.0));
}

TEST(BenchmarkTankTests, ResistanceShotsRepeatAndVisitEveryStrip) {
  const Prepared& p = tests_casemate();
  const std::size_t b = 2, g = 0, r = 2;
  const std::uint32_t S = p.strips[b];
  std::vector<Try> first;
  for (std::uint32_t k = 0; k <= S; ++k) {
    const Cancellable<Replayed> shot = resist_shot(p, b, g, r, k);
    ASSERT_TRUE(shot);
    first.push_back(shot->shot);
  }
  // The same shot on another thread is the same shot.
  Try again;
  std::thread other([&] { again = resist_shot(p, b, g, r, 3)->shot; });
  other.join();
  EXPECT_EQ(again, first[3]);

  std::set<std::uint32_t> strips;
  for (std::uint32_t k = 0; k < S; ++k) strips.insert(strip_of(first[k], S));
  EXPECT_EQ(strips.size(), S);
  EXPECT_EQ(strip_of(first[0], S), p.strip_order[b][0]);
  EXPECT_EQ(strip_of(first[S], S), strip_of(first[0], S));
  EXPECT_NE(first[S].across, first[0].across);  // a new draw within the strip
}

TEST(BenchmarkTankTests, HitsSurvivedRunsRepeat) {
  const Prepared& p = tests_casemate();
  const auto a = survival_run(p, 6, 1, 0, Halt{});  // 152 mm HE from the side
  const auto b = survival_run(p, 6, 1, 0, Halt{});
  ASSERT_TRUE(a);
  ASSERT_TRUE(b);
  EXPECT_EQ(*a, *b);
  if (a->first) {
    EXPECT_LT(*a->first, p.shots_per_run);
  }
  const auto light = survival_run(p, 0, 0, 0, Halt{});  // 20 mm AP from the front
  ASSERT_TRUE(light);
  EXPECT_FALSE(light->first);  // it survives every shot of the run
}

TEST(BenchmarkTankTests, ForwardDriveFillsItsFigures) {
  const Prepared& p = tests_casemate();
  const Cancellable<Mobility> m = drive_test(*p.vehicle, 1, DriveTest::Forward, Halt{});
  ASSERT_TRUE(m);
  EXPECT_GT(m->top_speed, 5.0);
  EXPECT_TRUE(m->to_90);
  EXPECT_TRUE(m->stopping);
  EXPECT_TRUE(m->fuel_litres);
  EXPECT_TRUE(m->endurance_s);
  EXPECT_EQ(m->reverse_speed, 0.0);  // another test's figure
  const Cancellable<Mobility> pivot = drive_test(*p.vehicle, 1, DriveTest::Pivot, Halt{});
  ASSERT_TRUE(pivot);
  EXPECT_TRUE(pivot->pivot_turn);
  EXPECT_EQ(pivot->top_speed, 0.0);
}

TEST(BenchmarkTankTests, DamageControlJobs) {
  const Prepared& p = tests_casemate();
  const Cancellable<std::optional<Repair>> track = repair_test(*p.vehicle, p.jobs[0], p.repair_limit_s, 1, Halt{});
  ASSERT_TRUE(track);
  ASSERT_TRUE(*track);
  EXPECT_EQ((*track)->job, "Broken track");
  EXPECT_TRUE((*track)->done);
  EXPECT_TRUE((*track)->seconds);
  EXPECT_GT((*track)->scrap, 0.0);
  EXPECT_EQ((*track)->note, "");

  // A job whose damage cannot be made is not timed.
  const RepairJob impossible{"Nothing to break", [](Unit&) -> std::optional<JobProgress> { return std::nullopt; }};
  const Cancellable<std::optional<Repair>> none = repair_test(*p.vehicle, impossible, 10.0, 1, Halt{});
  ASSERT_TRUE(none);
  EXPECT_FALSE(*none);

  // A job nobody works at.
  const RepairJob ignored{"Paint the hull", [](Unit&) -> std::optional<JobProgress> {
                            return JobProgress([](const Unit&) { return 0.0; });
                          }};
  const Cancellable<std::optional<Repair>> idle = repair_test(*p.vehicle, ignored, 5.0, 1, Halt{});
  ASSERT_TRUE(idle);
  ASSERT_TRUE(*idle);
  EXPECT_FALSE((*idle)->done);
  EXPECT_EQ((*idle)->note, "nobody got to it: the crew cannot reach it, or other work came first");
}

// The mount fire test fires the round the racks hold: racks that stow the
// player's own copy of a stock round, in one rack or in all, beside the
// stock rounds, fire the copy; racks of stock rounds only, the stock round.
TEST(BenchmarkTankTests, TheMountFireTestFiresTheRoundTheRacksHold) {
  struct Case {
    const char* what;
    std::size_t racks_edited;  // of the first rows that stow the stock round
    const char* fired;
  };
  const Case cases[] = {
      {"the stock racks", 0, "75 mm AP"},
      {"one rack of the copy", 1, "75 mm AP (edited)"},
      {"every rack of the copy", 2, "75 mm AP (edited)"},
  };
  for (const Case& c : cases) {
    Blueprint b = roster::blueprint(StockDesign::CasemateTank);
    ShellDesign edited = *shell_model::stock_round("75 mm AP");
    edited.name = "75 mm AP (edited)";
    edited.length_calibres += 0.3;
    b.shells.push_back(edited);
    ASSERT_GE(b.racks.size(), c.racks_edited);
    for (std::size_t r = 0; r < c.racks_edited; ++r)
      for (RackLoad& l : b.racks[r].load)
        if (l.shell == "75 mm AP") l.shell = edited.name;
    const Vehicle v = b.compile_vehicle();
    ASSERT_TRUE(v.issues.empty()) << c.what << ": " << v.issues.front().text;
    const Cancellable<std::vector<live::GunCount>> counts = mount_fire_test(v, 0, 1.0, 5, Halt{});
    ASSERT_TRUE(counts);
    ASSERT_FALSE(counts->empty());
    EXPECT_EQ(counts->front().round, c.fired) << c.what;
  }
}

}  // namespace sim::benchmark
