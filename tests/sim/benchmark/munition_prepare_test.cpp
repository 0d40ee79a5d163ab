// Preparing a munition entry: the level's counts, the gun's scatter and its
// bounds, the aiming errors of the hit chances, the flight table, the
// loader arm that lifts a round, and a halt seen before preparing.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <numbers>

#include "sim/benchmark/munition_prepare.hpp"
#include "sim/shell/shell_model.hpp"
#include "tests/sim/benchmark/munition_rounds.hpp"

namespace sim::benchmark::munition {
namespace munition_prepare_test {

using namespace munition_fixtures;


// A panel with nothing set, for entries whose tests look at the preparation alone.
std::shared_ptr<const Panel> no_panel() { return std::make_shared<const Panel>(); }

}  // namespace munition_prepare_test

using namespace munition_prepare_test;

TEST(MunitionPrepare, AQuickEntry) {
  const ShellDesign d = stock("75 mm AP");
  const Gun gun = Gun::standard(d.caliber);
  const Cancellable<Prepared> p = Prepared::make(d, gun, Level::Quick, 1, no_panel());
  ASSERT_TRUE(p);
  EXPECT_EQ(p->angles, (std::vector<double>{0.0, 30.0, 45.0, 60.0, 75.0}));
  EXPECT_EQ(p->shots, 2u);
  EXPECT_EQ(p->behind_shots, 4u);
  EXPECT_EQ(p->blast_shots, 3u);
  EXPECT_EQ(p->runs, 3u);
  EXPECT_EQ(p->run_shots, 8u);
  EXPECT_EQ(p->seed, 1u);
  EXPECT_EQ(*p->design, d);
  // The shell is built for the velocity this gun gives the design, not for a fixed one.
  EXPECT_EQ(p->shell, d.to_shell_at(d.velocity(gun)));

  const Handling& h = p->handling;
  ASSERT_EQ(h.ranges.size(), 5u);
  const double ranges[] = {50.0, 100.0, 250.0, 500.0, 1000.0};
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(h.ranges[i].range, ranges[i]);
    // Out of reach is only a mark: the 1000 m row still has its time, speed and hit chance, as the
    // next check shows.
    EXPECT_EQ(h.ranges[i].in_reach, i < 4);
    EXPECT_TRUE(h.ranges[i].time && h.ranges[i].speed);
    if (i > 0) {
      // The chance may stay level from one range to the next but not rise.
      EXPECT_LE(h.ranges[i].hit_chance, h.ranges[i - 1].hit_chance);
    }
  }
  EXPECT_EQ(h.muzzle_velocity, p->shell.muzzle_velocity);
  // Half m v squared, divided by 1000 for kilojoules. The comparison is exact, so the terms stand
  // in an order that rounds the same way as the code's.
  EXPECT_EQ(h.muzzle_energy_kj, 0.5 * h.mass * h.muzzle_velocity * h.muzzle_velocity / 1000.0);
  EXPECT_EQ(h.round_mass, p->shell.round.stowed.mass);
  EXPECT_EQ(h.hand_load, p->shell.round.stowed.hand_loading_time);
  EXPECT_EQ(h.rounds_per_minute, 60.0 / h.hand_load);
  EXPECT_EQ(h.arm_load->first, "light");
  EXPECT_GT(h.per_rack, 0u);
  EXPECT_GT(h.price, 0.0);

  // Full and Thorough are the same.
  const Prepared full = *Prepared::make(d, gun, Level::Full, 1, no_panel());
  const Prepared thorough = *Prepared::make(d, gun, Level::Thorough, 1, no_panel());
  EXPECT_EQ(full.angles, (std::vector<double>{0, 10, 20, 30, 40, 50, 60, 70, 75}));
  EXPECT_EQ(full.angles, thorough.angles);
  EXPECT_EQ(full.handling, thorough.handling);
  // The level changes the angles and the counts of shots and runs. The handling figures do not
  // depend on it.
  EXPECT_EQ(full.handling, h);
  EXPECT_EQ(std::tuple(full.shots, full.behind_shots, full.blast_shots, full.runs, full.run_shots),
            std::tuple(5u, 16u, 10u, 12u, 15u));
  EXPECT_EQ(std::tuple(thorough.shots, thorough.behind_shots, thorough.blast_shots, thorough.runs,
                       thorough.run_shots),
            std::tuple(5u, 16u, 10u, 12u, 15u));

  // The flag is already raised when the call starts, so no entry comes back at all.
  auto flag = std::make_shared<std::atomic<bool>>(true);
  EXPECT_FALSE(Prepared::make(d, gun, Level::Quick, 1, no_panel(), Halt{flag}));
}

TEST(MunitionPrepare, ScatterAndItsBounds) {
  // The base for 75 mm is 0.016 / 8.66 + 0.0012, about 0.00305. This takes the calibre in
  // millimetres, while the gun itself is given in metres.
  const auto expected = [](double calibre_mm, double barrel_factor, double velocity_factor) {
    return (0.016 / std::sqrt(calibre_mm) + 0.0012) * barrel_factor * velocity_factor;
  };
  Gun g = Gun::standard(0.075);
  // The standard barrel at 750 m/s is the neutral point, where both factors are 1.
  EXPECT_DOUBLE_EQ(scatter_of(g, 750.0), expected(75.0, 1.0, 1.0));
  // A barrel of 100 calibres and a fast round tighten the scatter to factors of 0.7 and 0.8.
  g.barrel_length = 0.075 * 100.0;
  EXPECT_DOUBLE_EQ(scatter_of(g, 1200.0), expected(75.0, 0.7, 0.8));
  // Twelve calibres and a quarter of 750 m/s reach 2.0 in both factors. The shorter barrel and
  // slower round after this give the same 2.0, which shows that both stop there.
  g.barrel_length = 0.075 * 12.0;
  EXPECT_DOUBLE_EQ(scatter_of(g, 187.5), expected(75.0, 2.0, 2.0));
  g.barrel_length = 0.075 * 10.0;
  EXPECT_DOUBLE_EQ(scatter_of(g, 100.0), expected(75.0, 2.0, 2.0));

  // The same draws for every round, scaled by its scatter.
  const std::vector<double> a = aiming_errors(1, 0.003);
  const std::vector<double> b = aiming_errors(1, 0.006);
  ASSERT_EQ(a.size(), 4000u);
  double sum = 0.0, squares = 0.0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // Doubling a floating-point number is exact, so the two lists can be compared without a
    // tolerance.
    EXPECT_EQ(b[i], 2.0 * a[i]);
    sum += a[i];
    squares += a[i] * a[i];
  }
  // The mean of 4000 draws with a spread of 0.003 itself scatters by about 0.003 / 63, or 0.00005,
  // so the tolerance leaves about four times that.
  EXPECT_NEAR(sum / 4000.0, 0.0, 0.0002);
  EXPECT_NEAR(std::sqrt(squares / 4000.0), 0.003, 0.00015);
  EXPECT_NE(aiming_errors(2, 0.003), a);
}

TEST(MunitionPrepare, FlightTableOfARoundTooSlowToArrive) {
  Shell slow;
  slow.diameter = 0.1;
  slow.mass = 1.0;
  // At 60 m/s the round gets to 50 m but not to 1000 m. Time and speed are then absent, while the
  // hit chance is still worked out and stays above zero.
  slow.muzzle_velocity = 60.0;
  const std::vector<double> errors = aiming_errors(1, 0.003);
  const std::vector<HandlingRange> rows = flight_table(slow, errors);
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_TRUE(rows[0].time);
  EXPECT_FALSE(rows[4].time);
  EXPECT_FALSE(rows[4].speed);
  EXPECT_GT(rows[4].hit_chance, 0.0);
  EXPECT_LT(rows[4].hit_chance, rows[0].hit_chance);
  // The first step already reaches 50 m at 4000 m/s: time = 50 / speed.
  Shell fast = slow;
  fast.muzzle_velocity = 4000.0;
  // 0.0125 s, compared exactly: the time belongs to the 50 m mark itself and not to the end of the
  // step that passed it.
  EXPECT_EQ(flight_table(fast, errors)[0].time, 50.0 / 4000.0);
}

TEST(MunitionPrepare, LoadingByArmAndByHand) {
  struct Case {
    double mass;
    const char* arm;  // nullptr: none lifts it
  };
  // Upper limits belong to the smaller arm: 15 is still light and 15.01 medium, 150 is heavy and
  // 150.5 needs the crane. Above 15000 there is no arm.
  const Case cases[] = {{0.0, "light"},   {15.0, "light"},   {15.01, "medium"},  {50.0, "medium"},
                        {150.0, "heavy"}, {150.5, "crane"}, {15000.0, "crane"}, {15000.5, nullptr}};
  for (const Case& c : cases) {
    const auto load = arm_load(c.mass);
    if (!c.arm) {
      EXPECT_FALSE(load) << c.mass;
      continue;
    }
    ASSERT_TRUE(load) << c.mass;
    EXPECT_EQ(load->first, c.arm) << c.mass;
  }
  const double pi = std::numbers::pi;
  // At 15, the light arm's limit, the turn is slowed by 1 + 7.5 / 15 = 1.5 and the two strokes by
  // 1 + 15 / 15 = 2, about 3.01 in all. The heavy arm below follows the same pattern with its own
  // limit of 150: for 100 the factors are 1.33 and 1.67, about 5.86 in all.
  EXPECT_DOUBLE_EQ(arm_load(15.0)->second, (pi / 2.0) * 1.5 / 1.6666666666666667 + 2.0 * 0.4 * 2.0);
  EXPECT_DOUBLE_EQ(arm_load(100.0)->second, (pi / 2.0) * (1.0 + 50.0 / 150.0) / 0.7333333333333334 +
                                               2.0 * 0.9 * (1.0 + 100.0 / 150.0));

  // Without stowage numbers a round is loaded as its projectile.
  Shell bare;
  bare.diameter = 0.075;
  bare.mass = 6.8;
  EXPECT_EQ(hand_load_time(bare), mount::loading_time(0.075, 6.8));
}

}  // namespace sim::benchmark::munition
