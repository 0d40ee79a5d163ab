// The statistics of the benchmarks and the texts of their figures.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "sim/benchmark/stats.hpp"
#include "sim/core/json.hpp"

namespace sim::benchmark {
namespace stats_test {

// The using directive makes this visible in sim::benchmark, so the tests find it before any global
// nan function that <cmath> may declare.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

}  // namespace stats_test

using namespace stats_test;

TEST(BenchmarkStat, OfKeepsTheFiniteValues) {
  const Stat none = Stat::of(std::vector<double>{});
  EXPECT_EQ(none, Stat{});
  EXPECT_EQ(Stat::of(std::vector<double>{nan, inf, -inf}), Stat{});
  EXPECT_EQ(none.text(1.0, 0), "\u2013");

  const Stat two = Stat::of(std::vector<double>{2.0, nan, 4.0});
  EXPECT_EQ(two.mean, 3.0);
  // The sample deviation, divided by n - 1: (1 + 1) / 1 = 2. The dropped nan must not count in n
  // either.
  EXPECT_EQ(two.sd, std::sqrt(2.0));
  EXPECT_EQ(two.min, 2.0);
  EXPECT_EQ(two.max, 4.0);
  EXPECT_EQ(two.n, 2u);

  const Stat one = Stat::of(std::vector<double>{7.25});
  EXPECT_EQ(one, (Stat{7.25, 0.0, 7.25, 7.25, 1}));
  // 7.25 is exact in binary, so this is a true tie and goes to the even digit.
  EXPECT_EQ(one.text(1.0, 1), "7.2");
}

TEST(BenchmarkStat, HugeValuesStayFiniteAndReadBack) {
  const double big = std::numeric_limits<double>::max();
  // A plain sum of the first two values would already overflow to infinity, and so would the
  // squared deviations. JSON has no number for that, so the round trip below depends on finite
  // results.
  const Stat s = Stat::of(std::vector<double>{big, big, -big, big});
  EXPECT_TRUE(std::isfinite(s.mean));
  EXPECT_TRUE(std::isfinite(s.sd));
  EXPECT_GE(s.mean, -big);
  EXPECT_EQ(s.n, 4u);
  const Result<Stat> back = json::from_str<Stat>(json::to_string(s));
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(*back, s);
}

TEST(BenchmarkStat, TextDropsASmallSpread) {
  struct Case {
    Stat stat;
    double factor;
    unsigned decimals;
    const char* text;
  };
  // A spread shows from half a unit of the last decimal printed: at one decimal 0.04 is dropped
  // and 0.05 stays. The factor scales mean and spread alike.
  const Case cases[] = {
      {{12.0, 0.49, 0, 0, 3}, 1.0, 0, "12"},
      {{12.0, 0.5, 0, 0, 3}, 1.0, 0, "12 \u00b1 0"},  // the tie rounds to even
      {{3.0, 0.04, 0, 0, 3}, 1.0, 1, "3.0"},
      {{3.0, 0.05, 0, 0, 3}, 1.0, 1, "3.0 \u00b1 0.1"},
      {{0.5, 0.1, 0, 0, 3}, 100.0, 0, "50 \u00b1 10"},
      {{2.0, 1.0, 0, 0, 3}, 1.0, 3, "2.0 \u00b1 1.0"},  // more than 1 decimal shows 1
  };
  for (const Case& c : cases) EXPECT_EQ(c.stat.text(c.factor, c.decimals), c.text) << c.text;
}

TEST(BenchmarkShare, TextWithItsInterval) {
  struct Case {
    Share share;
    const char* text;
  };
  // The half-width is Wilson's, so a full or zero share keeps an interval: 10 of 10 still has 14
  // points. 1 of 8 is 12.5 and rounds to the even 12.
  const Case cases[] = {
      {{0, 0}, "\u2013"},
      {{10, 10}, "100 % \u00b1 14"},
      {{0, 10}, "0 % \u00b1 14"},
      {{5, 10}, "50 % \u00b1 26"},
      {{1, 8}, "12 % \u00b1 22"},
      {{3, 10}, "30 % \u00b1 25"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.share.text_pm(), c.text) << c.text;
  EXPECT_EQ(wilson_half_width(3, 0, z_squared), 0.0);
  EXPECT_NE(z_squared, z_squared_rounded);
}

TEST(BenchmarkFigures, NumberAndHeadlineTexts) {
  EXPECT_EQ(number_text(std::nullopt, 1, "s"), "\u2013");
  EXPECT_EQ(number_text(nan, 1, "cr"), "\u2013");
  EXPECT_EQ(number_text(-inf, 0, "%"), "\u2013");
  EXPECT_EQ(number_text(1234567.4, 0, "cr"), "1,234,567 cr");
  EXPECT_EQ(number_text(12.25, 1, "s"), "12.2 s");
  EXPECT_EQ(number_text(3.0, 0, ""), "3 ");
  EXPECT_EQ(number_text(34.0, 0, "%"), "34 %");

  Headline h;
  h.value = 34.5;
  h.unit = "%";
  h.decimals = 1;
  h.pm = 6.2;
  // For percentages the interval follows the unit and is rounded to whole points, whatever
  // decimals says.
  EXPECT_EQ(h.value_pm_text(), "34.5 % \u00b1 6");
  h.pm = 0.0;
  EXPECT_EQ(h.value_pm_text(), "34.5 %");
  h.pm = -1.0;
  EXPECT_EQ(h.value_pm_text(), "34.5 %");
  h.unit = "hits";
  h.pm = 2.75;
  // Other units put the interval before the unit and use the headline's decimals.
  EXPECT_EQ(h.value_pm_text(), "34.5 \u00b1 2.8 hits");
  h.value.reset();
  EXPECT_EQ(h.value_pm_text(), "\u2013");
}

}  // namespace sim::benchmark
