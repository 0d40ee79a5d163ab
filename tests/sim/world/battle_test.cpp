// Two tanks on the proving ground shoot each other to a result: both guns
// fire again and again as they reload, shells fly, strike, leave shot
// records and hit reports kept for a second, until one tank is knocked out.
// (That the battle ends on the same bits on any number of threads is the
// determinism program's to show, in both compilers' builds.)

#include <gtest/gtest.h>

#include <vector>

#include "tests/sim/world/duel_fixture.hpp"

namespace sim {
namespace {

TEST(Battle, TwoTanksShootEachOtherToAResult) {
  World w = test::duel(1);
  std::uint64_t reports = 0;
  std::uint64_t strikes = 0;
  std::vector<bool> fired(2, false);
  const int steps = [&] {
    int n = 0;
    while (n < 7200 && !w.units[0].is_knocked_out() && !w.units[1].is_knocked_out()) {
      const std::size_t before = w.shots.size();
      w.step();
      ++n;
      for (const Flying& f : w.flying) fired[f.shooter] = true;
      // Every strike of the step is on record, and so are its reports.
      for (std::size_t k = before; k < w.shots.size(); ++k) {
        ++strikes;
        EXPECT_NEAR(w.shots[k].time, w.time - 1.0 / 60.0, 1e-9);
      }
      for (const HitReport& r : w.reports) {
        EXPECT_LE(w.time - r.time, 1.0 + 1e-9);
        if (r.tick + 1 == w.tick) ++reports;
      }
    }
    return n;
  }();
  EXPECT_TRUE(fired[0]);
  EXPECT_TRUE(fired[1]);
  EXPECT_GT(w.shots_fired, 4u);  // each gun reloads and fires again
  EXPECT_GT(strikes, 0u);
  EXPECT_GT(reports, 0u);
  // The result: a tank knocked out, logged so, before the time ran out.
  ASSERT_LT(steps, 7200);
  const std::size_t out = w.units[0].is_knocked_out() ? 0 : 1;
  bool logged = false;
  for (const LogEntry& e : w.log) logged = logged || e.text == w.units[out].name + " is knocked out";
  EXPECT_TRUE(logged);
}

}  // namespace
}  // namespace sim
