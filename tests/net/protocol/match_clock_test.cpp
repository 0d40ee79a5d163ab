#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "net/protocol/match_clock.hpp"
#include "sim/unit/unit.hpp"

namespace net {
namespace {

// The world's clock after so many ticks: 1/60 s added each step, as the
// world's step adds it.
double clock_after(std::uint64_t ticks) {
  double t = 0.0;
  for (std::uint64_t i = 0; i < ticks; ++i) t += sim::world::dt;
  return t;
}

// At the tick a time limit is reached the clock shows no time left, and a
// match's length is its whole seconds, whichever side of the whole second
// the world's clock has drifted to; between ticks a time left rounds up and
// a time gone rounds down, so that the two add up to a whole-second limit.
TEST(MatchClock, ReadingsAtWholeSecondsAreThoseSeconds) {
  struct Case {
    std::uint64_t ticks;
    double limit_s;
    std::uint64_t left;     // seconds left of the limit
    std::uint64_t elapsed;  // the reading in whole seconds, up
    std::uint64_t gone;     // the reading as a time gone, down
  };
  const Case cases[] = {
      {7200, 120, 0, 120, 120},   // the clock falls short: 119.99999999999447 s
      {18000, 300, 0, 300, 300},  // it runs over: 300.00000000000637 s
      {3600, 120, 60, 60, 60},    // a whole second on the way
      {7199, 120, 1, 120, 119},   // a tick before the limit
      {7201, 120, 0, 121, 120},   // a tick past it
      {1, 2, 2, 1, 0},
      {0, 2, 2, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ticks);
    const double t = clock_after(c.ticks);
    EXPECT_EQ(match_clock::seconds_left(c.limit_s, t), c.left);
    EXPECT_EQ(match_clock::whole_seconds(t), c.elapsed);
    EXPECT_EQ(match_clock::elapsed_seconds(t), c.gone);
    // The tick count read the same way, and the two clocks of one match.
    EXPECT_EQ(match_clock::tick_text(c.ticks), match_clock::elapsed_text(t));
    if (c.ticks <= 60 * static_cast<std::uint64_t>(c.limit_s)) {
      EXPECT_EQ(c.gone + c.left, static_cast<std::uint64_t>(c.limit_s));
    }
  }
  EXPECT_NE(clock_after(7200), 120.0);
  EXPECT_NE(clock_after(18000), 300.0);
  EXPECT_EQ(match_clock::whole_seconds(-3.0), 0u);
  EXPECT_EQ(match_clock::whole_seconds(std::nan("")), 0u);
  EXPECT_EQ(match_clock::whole_seconds(1e30), std::numeric_limits<std::uint64_t>::max());
  EXPECT_EQ(match_clock::elapsed_seconds(-3.0), 0u);
  EXPECT_EQ(match_clock::elapsed_seconds(std::nan("")), 0u);
  EXPECT_EQ(match_clock::elapsed_seconds(1e30), std::numeric_limits<std::uint64_t>::max());
  EXPECT_EQ(match_clock::elapsed_text(59.2), "0:59");
  EXPECT_EQ(match_clock::tick_text(3661), "1:01");
}

}  // namespace
}  // namespace net
