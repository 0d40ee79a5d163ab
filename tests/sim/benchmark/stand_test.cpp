// The test stand and its shots: bearing names, plates, rounds flown without
// a world, and the reported shot's aim, flight and measures.

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <numbers>

#include "sim/armour/material.hpp"
#include "sim/benchmark/prepare.hpp"
#include "sim/benchmark/reported_shot.hpp"
#include "sim/benchmark/stand.hpp"
#include "sim/core/rng.hpp"
#include "sim/roster/designs.hpp"
#include "sim/vehicle/vehicle.hpp"
#include "sim/world/world.hpp"

namespace sim::benchmark {
namespace stand_test {

// Compiled once, on first use, and shared by the tests. They must not change it, so each test that
// shoots or breaks something works on a copy of the world or unit.
const Vehicle& stand_casemate() {
  static const Vehicle v = roster::blueprint(StockDesign::CasemateTank).compile_vehicle();
  return v;
}

// The list is static, so the returned reference stays valid. ADD_FAILURE does not end the test, so
// an unknown name still needs a round to return; the first one serves, which requires a panel that
// is not empty.
const Shell& panel_round(std::string_view name) {
  static const std::vector<Shell> rounds = panel_rounds();
  for (const Shell& s : rounds)
    if (s.name == name) return s;
  ADD_FAILURE() << name << " is not on the panel";
  return rounds.front();
}

}  // namespace stand_test

using namespace stand_test;

TEST(BenchmarkStand, BearingNames) {
  struct Case {
    double bearing;
    const char* name;
  };
  // Eight sectors of 45 degrees, positive to the left. An edge belongs to the sector below it:
  // 22.5 is still front and 67.5 still left front. Bearings outside 0 to 360 wrap, so -90 is 270
  // and 720 is 0.
  const Case cases[] = {{22.5, "front"},      {22.6, "left front"}, {67.5, "left front"}, {-90.0, "right side"},
                        {350.0, "front"},     {720.0, "front"},     {180.0, "rear"},      {135.0, "left rear"},
                        {-45.0, "right front"}, {247.5, "right rear"}};
  for (const Case& c : cases) EXPECT_EQ(bearing_name(c.bearing), c.name) << c.bearing;
}

TEST(BenchmarkStand, PlatesAndRoundsWithoutAWorld) {
  const MaterialId steel{1};  // "steel" in the standard table
  // The first argument is the near edge, not the centre: 5.0 + 2.0 / 2 = 6.0.
  const Plate p = plate(5.0, 2.0, 0.0, steel, 0.05);
  EXPECT_EQ(p.centre, (Vec2{6.0, 0.0}));
  EXPECT_EQ(p.width, 2.0);

  Shell round = panel_round("75 mm AP");
  const std::optional<Shell> here = arriving(round, 0.0);
  ASSERT_TRUE(here);
  EXPECT_EQ(here->muzzle_velocity, round.muzzle_velocity);
  const std::optional<Shell> far = arriving(round, 300.0);
  ASSERT_TRUE(far);
  EXPECT_LT(far->muzzle_velocity, round.muzzle_velocity);

  // A timed fuse not set by aim keeps its time at range 0, but never 0.
  round.fuse.value = Fuse::Timed{.time_s = 0.0, .set_by_aim = false};
  const std::optional<Shell> timed = arriving(round, 0.0);
  ASSERT_TRUE(timed);
  EXPECT_EQ(std::get<Fuse::Timed>(timed->fuse.value).time_s, 0.000001);

  Shell slow = round;
  slow.muzzle_velocity = 50.0;
  // A round too slow to cover the range gives an empty result, not a very slow shell.
  EXPECT_FALSE(fly(slow, 10.0));
  EXPECT_FALSE(arriving(slow, 10.0));
  EXPECT_TRUE(fly(slow, 0.5));  // shorter than its first step: no step is taken
}

TEST(BenchmarkReportedShot, ZeroSpreadFliesAlongTheLineAndDrawsFive) {
  const Stand stand(stand_casemate(), 11);
  World world = *stand.world;
  std::uint64_t rng = 1234;
  const Cancellable<Reported> r = shoot_reported(world, stand.reach, panel_round("20 mm AP"), {150.0, 0.0},
                                                 {0.0, 0.0}, 0.0, rng, 60.0, Halt{});
  ASSERT_TRUE(r);
  EXPECT_EQ(r->struck.direction, (Vec2{-1.0, 0.0}));
  // Each SplitMix64 draw adds gamma to the state, so this counts the draws. Five are taken even
  // with zero spread, and also for the spent round in the next test, so a later shot from the same
  // state does not depend on how this one went.
  EXPECT_EQ(rng, 1234 + 5 * SplitMix64::gamma);
  EXPECT_TRUE(r->struck.hit);
  EXPECT_TRUE(r->report.has_value());
  EXPECT_TRUE(world.flying.empty());
  // A small round on the front armour: no fire, so no aftermath.
  EXPECT_EQ(r->struck.fires, 0u);
  EXPECT_FALSE(r->struck.aftermath);
  EXPECT_FALSE(r->struck.out);
  EXPECT_EQ(r->struck.killed, 0u);
}

TEST(BenchmarkReportedShot, ASpentRoundNeverArrives) {
  const Stand stand(stand_casemate(), 11);
  World world = *stand.world;
  Shell slow = panel_round("75 mm AP");
  slow.muzzle_velocity = 50.0;
  std::uint64_t rng = 0;
  const Cancellable<Reported> r =
      shoot_reported(world, stand.reach, slow, {300.0, 0.0}, {0.0, 0.0}, 0.01, rng, 60.0, Halt{});
  // A miss is still a result; an empty Cancellable stands for a halted run, as in the next test.
  ASSERT_TRUE(r);
  EXPECT_FALSE(r->struck.hit);
  EXPECT_FALSE(r->report);
  EXPECT_EQ(world.tick, 0u);  // not stepped
  EXPECT_EQ(rng, 5 * SplitMix64::gamma);
}

TEST(BenchmarkReportedShot, AHaltStopsTheFlight) {
  const Stand stand(stand_casemate(), 11);
  World world = *stand.world;
  std::uint64_t rng = 0;
  const Halt halt{std::make_shared<std::atomic<bool>>(true)};
  EXPECT_FALSE(shoot_reported(world, stand.reach, panel_round("75 mm AP"), {300.0, 0.0}, {0.0, 0.0}, 0.0, rng, 60.0,
                              halt));
}

TEST(BenchmarkReportedShot, SilencedAndPhase) {
  const Stand stand(stand_casemate(), 3);
  Unit unit = stand.world->units.at(0);
  ASSERT_FALSE(unit.vehicle.guns.empty());
  EXPECT_FALSE(silenced(unit));
  // unit.guns and unit.vehicle.guns run in parallel, one index for both. Breaking the main guns is
  // enough to silence the unit, whatever other guns it has.
  for (std::size_t g = 0; g < unit.guns.size(); ++g)
    if (unit.vehicle.guns[g].main) unit.guns[g].broken = true;
  EXPECT_TRUE(silenced(unit));
  // Must be read before the health is changed below, because phase measures harm as the loss
  // against these values.
  const std::vector<double> before = crew_healths(unit);
  ASSERT_FALSE(before.empty());
  unit.crew_members[0].health = 0.0;
  const Phase p = phase(unit, before);
  EXPECT_EQ(p.killed, 1u);
  EXPECT_EQ(p.harm, before[0]);
  EXPECT_TRUE(p.silenced);

  // The broken entries in bare.guns remain, but a vehicle without guns has none to lose and is not
  // silenced.
  Unit bare = unit;
  bare.vehicle.guns.clear();
  EXPECT_FALSE(silenced(bare));
}

}  // namespace sim::benchmark
