// The plates task: the shot seeds, the penetration formula, and the plate
// measurements of a stock round, of a round that does not reach the far
// range and of one that perforates nothing.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <memory>
#include <numbers>

#include "sim/armour/material.hpp"
#include "sim/benchmark/munition_prepare.hpp"
#include "sim/benchmark/plates.hpp"
#include "sim/core/rng.hpp"
#include "sim/shell/shell_model.hpp"

namespace sim::benchmark::munition {
namespace plates_test {

// The name must be one of the stock rounds, since the lookup and the preparation are both
// dereferenced unchecked. The gun follows from the round's own caliber.
Prepared quick_entry(std::string_view name) {
  const ShellDesign d = *shell_model::stock_round(name);
  return *Prepared::make(d, Gun::standard(d.caliber), Level::Quick, 1, std::make_shared<const Panel>());
}

}  // namespace plates_test

using namespace plates_test;

TEST(Plates, SeedsAndThePenetrationFormula) {
  // The expected seed is written out by hand, so a change to the mixing, which would shift every
  // seeded result, shows here. The products wrap as unsigned 64-bit numbers. With j = 0 the second
  // product is 0 and only k alters the seed.
  const std::uint64_t g = 0x9e3779b97f4a7c15ULL, h = 0xd1b54a32d192ed03ULL;
  for (std::uint64_t k : {10u, 50u, 1043u})
    for (std::uint64_t j : {0u, 1u, 4u})
      EXPECT_EQ(shot_seed(1, k, j), SplitMix64::mix(((1 ^ (k * g)) ^ (j * h)) + g)) << k << " " << j;
  EXPECT_NE(shot_seed(1, 10, 0), shot_seed(1, 11, 0));
  EXPECT_NE(shot_seed(1, 10, 0), shot_seed(1, 10, 1));

  const MaterialTable table = MaterialTable::standard();
  const Material& steel_m = table.materials[1];
  Shell s;
  s.diameter = 0.075;
  s.mass = 6.8;
  s.muzzle_velocity = 780.0;
  s.penetrator_quality = 1.0;
  // Energy over cross-section times 4.5e9: 2.07 MJ over 0.00442 m² gives about 0.104 m.
  EXPECT_DOUBLE_EQ(nominal_penetration(s, steel_m),
                   0.5 * 6.8 * 780.0 * 780.0 / ((std::numbers::pi * 0.075 * 0.075 / 4.0) * 4.5e9));
  // Entry 0 of the table yields infinity, so a nominal figure is not finite for every material.
  EXPECT_TRUE(std::isinf(nominal_penetration(s, table.materials[0])));
  // A shaped charge goes by diameter alone: 4 x 0.075 = 0.3 m. Dropping the speed from 780 to 200
  // m/s must leave the very same number, hence the exact comparison below.
  s.warhead = Warhead{Warhead::ShapedCharge{4.0}};
  const double jet = nominal_penetration(s, steel_m);
  EXPECT_DOUBLE_EQ(jet, 4.0 * 0.075);
  s.muzzle_velocity = 200.0;
  EXPECT_EQ(nominal_penetration(s, steel_m), jet);
}

TEST(Plates, MeasurementsOfAStockRound) {
  const Prepared entry = quick_entry("75 mm AP");
  const Cancellable<Plates> plates = measure_plates(entry, {});
  ASSERT_TRUE(plates);
  const Plates& p = *plates;
  ASSERT_EQ(p.range_pen.size(), 5u);
  for (const RangePen& row : p.range_pen) {
    EXPECT_EQ(row.real.n, 2u);
    EXPECT_TRUE(row.speed);
    // Being out of reach does not stop the measurement: a row at 600 m or more still needs its
    // speed and both results here.
    EXPECT_EQ(row.in_reach, row.range < 600.0);
    EXPECT_GT(row.real.mean, 0.05);
    EXPECT_NEAR(row.real.mean, row.nominal, 0.2 * row.nominal) << row.range;
  }
  // Compared exactly, because the bare figure is the second range row's mean itself and not a new
  // measurement.
  EXPECT_EQ(p.bare, p.range_pen[1].real.mean);
  EXPECT_EQ(p.ricochet_plate, 0.5 * p.bare);
  ASSERT_EQ(p.angle_pen.size(), 5u);
  for (const AnglePen& row : p.angle_pen) {
    EXPECT_EQ(row.real.n, 2u);
    // Thickness over the cosine of the tilt: 0.05 m at 60° is 0.1 m along the path. The floor of
    // 1e-6 keeps the divisor from vanishing near 90°.
    EXPECT_EQ(row.along_path, row.real.mean / std::max(std::cos(row.angle_deg * std::numbers::pi / 180.0), 1e-6));
  }
  EXPECT_GT(p.angle_pen[0].real.mean, p.angle_pen[4].real.mean);
  ASSERT_EQ(p.ricochet.size(), 2u);  // a steel shot glances off its half limit before 89°
  for (double a : p.ricochet) {
    EXPECT_GT(a, 30.0);
    EXPECT_LT(a, 89.0);
  }
  ASSERT_EQ(p.materials.size(), 5u);
  const char* const names[] = {"steel", "hardened steel", "aluminium", "composite", "wood"};
  for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(p.materials[i].material, names[i]);
  EXPECT_LT(p.materials[1].real.mean, p.materials[0].real.mean);
  EXPECT_EQ(p.spaced.n, 2u);
  EXPECT_LT(p.spaced.mean, p.bare);
  EXPECT_EQ(p.behind.size(), 3u);
  EXPECT_FALSE(p.blast);
  EXPECT_GT(p.fired, 100u);

  // The flag is up before the call, so the result is empty, not a partly filled set of plates.
  auto flag = std::make_shared<std::atomic<bool>>(true);
  EXPECT_FALSE(measure_plates(entry, Halt{flag}));
}

TEST(Plates, RoundsThatFallShortOrStopInEveryPlate) {
  Prepared entry = quick_entry("75 mm AP");
  // Too slow to reach 1000 m, and too weak for 0.5 mm of steel.
  entry.shell.muzzle_velocity = 60.0;
  // With these values the formula gives 90 J over 0.000314 m² x 4.5e9, about 0.06 mm, far below
  // the 0.5 mm plate.
  entry.shell.mass = 0.05;
  entry.shell.diameter = 0.02;
  const Cancellable<Plates> plates = measure_plates(entry, {});
  ASSERT_TRUE(plates);
  const RangePen& far = plates->range_pen.back();
  // A range the round never reaches has no speed and n = 0. The near row below was measured and
  // found nothing, so it has n = 2 and a mean of 0.
  EXPECT_FALSE(far.speed);
  EXPECT_EQ(far.nominal, 0.0);
  EXPECT_EQ(far.real.n, 0u);
  const RangePen& near = plates->range_pen.front();
  ASSERT_TRUE(near.speed);
  EXPECT_EQ(near.real.n, 2u);
  EXPECT_EQ(near.real.mean, 0.0);
  EXPECT_EQ(plates->bare, 0.0);
  // Half of a bare figure of 0 would be no plate at all, so the ricochet plate has a floor of 2
  // mm.
  EXPECT_EQ(plates->ricochet_plate, 0.002);
  for (const AnglePen& a : plates->angle_pen) EXPECT_EQ(a.real.mean, 0.0);
  for (const MaterialPen& m : plates->materials) {
    EXPECT_EQ(m.real.n, 2u);
    if (m.material != "wood") {
      EXPECT_EQ(m.real.mean, 0.0) << m.material;
    }
  }
}

}  // namespace sim::benchmark::munition
