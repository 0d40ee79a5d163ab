// The number texts of messages: a unit's decimals, and no sign on a zero.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "sim/core/format.hpp"

namespace sim {
namespace {

constexpr double inf = std::numeric_limits<double>::infinity();

TEST(NumberTexts, FixedDecimalsWithoutASignOnZero) {
  struct Case {
    double v;
    int decimals;
    const char* text;
  };
  const Case cases[] = {
      {17.893813899999973, 2, "17.89"},
      {56.387999999999955, 1, "56.4"},
      {-0.0, 1, "0.0"},          // a wheel's load worked out to -0
      {-0.004, 2, "0.00"},       // rounds to zero: no sign either
      {-0.005, 2, "-0.01"},      // the double under -0.005 lies below it
      {-4.0, 2, "-4.00"},
      {-0.4, 0, "0"},
      {-0.5, 0, "0"},            // half to even
      {-1.5, 0, "-2"},
      {0.125, 2, "0.12"},        // exactly half: to even
      {2.5, 0, "2"},
      {1e-300, 3, "0.000"},
      {-1e-300, 3, "0.000"},
      {inf, 1, "inf"},
      {-inf, 1, "-inf"},
      {std::nan(""), 1, "NaN"},
  };
  for (const Case& c : cases) EXPECT_EQ(fixed(c.v, c.decimals), c.text) << c.v << " at " << c.decimals;
}

// The one style of thousands: commas in the whole part only, after a sign,
// and the rounding `fixed` makes (so 999.6 is "1,000", and -0.4 no "-0").
TEST(NumberTexts, GroupedSeparatesTheThousandsOfTheWholePart) {
  struct Case {
    double v;
    int decimals;
    const char* text;
  };
  const Case cases[] = {
      {999.4, 0, "999"},        {999.6, 0, "1,000"},          {1141.0, 0, "1,141"},
      {-1999.4, 0, "-1,999"},   {12345.678, 1, "12,345.7"},    {-0.4, 0, "0"},
      {1234567.0, 2, "1,234,567.00"}, {0.125, 3, "0.125"},    {inf, 0, "inf"},
      {std::nan(""), 0, "NaN"},
  };
  for (const Case& c : cases) EXPECT_EQ(grouped(c.v, c.decimals), c.text) << c.v << " at " << c.decimals;
  EXPECT_EQ(grouped(std::int64_t{0}), "0");
  EXPECT_EQ(grouped(std::int64_t{-1000}), "-1,000");
  EXPECT_EQ(grouped(std::numeric_limits<std::int64_t>::min()), "-9,223,372,036,854,775,808");
}

TEST(NumberTexts, UpToCutsTrailingZeros) {
  struct Case {
    double v;
    int most;
    const char* text;
  };
  const Case cases[] = {
      {1.00007, 4, "1.0001"}, {1.000049, 4, "1"},   {1.5, 4, "1.5"},   {2.0, 4, "2"},      {-0.00001, 4, "0"},
      {-0.0, 2, "0"},         {76.2, 2, "76.2"},    {0.0762 * 1000.0, 2, "76.2"},           {7.92, 2, "7.92"},
      {100.0, 0, "100"},      {-2.25, 1, "-2.2"},   {inf, 2, "inf"},   {-inf, 2, "-inf"},  {1234.5678, -3, "1235"},
  };
  for (const Case& c : cases) EXPECT_EQ(up_to(c.v, c.most), c.text) << c.v << " up to " << c.most;
}

TEST(NumberTexts, SignedFixedWritesThePlusButNotOnZero) {
  struct Case {
    double v;
    int decimals;
    const char* text;
  };
  const Case cases[] = {
      {3.2, 0, "+3"},  {-2.5, 1, "-2.5"}, {0.0, 0, "0"},   {-0.0, 1, "0.0"}, {-0.04, 1, "0.0"},
      {0.04, 1, "0.0"}, {0.06, 1, "+0.1"}, {inf, 0, "+inf"}, {-inf, 0, "-inf"}, {std::nan(""), 0, "NaN"},
  };
  for (const Case& c : cases) EXPECT_EQ(signed_fixed(c.v, c.decimals), c.text) << c.v;
}

// A throttle at rest reads "+0 %" and a mount at rest "+0.0 °/s": a signed
// reading keeps its sign on zero, and a value just under zero reads as zero.
TEST(NumberTexts, SignedReadingWritesThePlusOnZeroToo) {
  struct Case {
    double v;
    int decimals;
    const char* text;
  };
  const Case cases[] = {
      {0.0, 0, "+0"},    {-0.0, 1, "+0.0"}, {-0.04, 1, "+0.0"}, {0.04, 1, "+0.0"},    {-0.06, 1, "-0.1"},
      {2.5, 1, "+2.5"},  {-3.0, 0, "-3"},   {100.0, 0, "+100"}, {inf, 0, "+inf"},     {-inf, 0, "-inf"},
      {std::nan(""), 0, "NaN"},
  };
  for (const Case& c : cases) EXPECT_EQ(signed_reading(c.v, c.decimals), c.text) << c.v;
}

TEST(NumberTexts, ShortestKeepsItsDigitsButNotTheSignOfZero) {
  EXPECT_EQ(shortest(0.1 + 0.2), "0.30000000000000004");
  EXPECT_EQ(shortest(3.0), "3");
  EXPECT_EQ(shortest(-0.0), "0");
  EXPECT_EQ(shortest(-1.25), "-1.25");
  // The JSON writer keeps the sign: it is the stored value, not a reading.
  EXPECT_EQ(json_number(-0.0), "-0.0");
}

// Parts shown beside their total add up to it as shown: the total as
// `fixed` writes it, each part one unit of its last decimal at most from
// the true value, the units missing given by the largest remainders.
TEST(NumberTexts, PartsShownAddUpToTheirTotal) {
  struct Case {
    std::vector<double> parts;
    int decimals;
    std::vector<std::string> shown;
    std::string total;
  };
  const Case cases[] = {
      {{169.6, 169.6}, 0, {"170", "169"}, "339"},   // a turret's two sides: 339.2 in all
      {{5.34, 0.54}, 1, {"5.4", "0.5"}, "5.9"},     // handling and fetching
      {{5.26, 0.04}, 1, {"5.3", "0.0"}, "5.3"},     // already agreeing: nothing moves
      {{1.0, 2.0, 3.0}, 0, {"1", "2", "3"}, "6"},
      {{0.4, 0.4, 0.4}, 0, {"1", "0", "0"}, "1"},     // 1.2: the one unit to the first of equals
      {{0.26, 0.26, 0.26, 0.22}, 1, {"0.3", "0.3", "0.2", "0.2"}, "1.0"},
      {{0.0174, 0.0174}, 2, {"0.02", "0.01"}, "0.03"},
      {{}, 1, {}, "0.0"},
  };
  for (const Case& c : cases) {
    double total = 0.0;
    for (const double p : c.parts) total += p;
    const PartsOfTotalText t = parts_of_total_text(c.parts, total, c.decimals);
    EXPECT_EQ(t.total, c.total) << c.total;
    EXPECT_EQ(t.parts, c.shown) << c.total;
  }
}

// Worked the other way: every part rounded alone, then the smallest
// number of them moved by one unit so that the sum is the total's.
TEST(NumberTexts, PartsOfTotalMoveTheFewestPartsByOneUnit) {
  std::uint64_t seed = 0x9e3779b97f4a7c15ull;
  const auto next = [&] {
    seed ^= seed << 13;
    seed ^= seed >> 7;
    seed ^= seed << 17;
    // 0 to about 1000, off any decimal grid: no remainder is a tie.
    return static_cast<double>(seed % 1000000000) / 1000000.0 * 1.0000000123;
  };
  for (int trial = 0; trial < 2000; ++trial) {
    const int decimals = trial % 3;
    const double scale = decimals == 0 ? 1.0 : decimals == 1 ? 10.0 : 100.0;
    std::vector<double> parts(1 + trial % 4);
    double total = 0.0;
    for (double& p : parts) total += (p = next());
    const auto counted = parts_of_total(parts, total, decimals);
    ASSERT_TRUE(counted);
    std::int64_t sum = 0, moved = 0;
    std::int64_t alone = 0;
    for (std::size_t i = 0; i < parts.size(); ++i) {
      sum += counted->parts[i];
      const auto own = static_cast<std::int64_t>(std::llround(parts[i] * scale));
      alone += own;
      EXPECT_LE(std::fabs(static_cast<double>(counted->parts[i]) - parts[i] * scale), 1.0);
      if (counted->parts[i] != own) ++moved;
    }
    EXPECT_EQ(sum, counted->total);
    EXPECT_EQ(fixed(static_cast<double>(counted->total) / scale, decimals), fixed(total, decimals));
    // Rounded alone the parts are off by `alone - total` units; no more
    // parts than that move.
    EXPECT_LE(moved, std::abs(alone - counted->total)) << trial;
  }
  EXPECT_FALSE(parts_of_total(std::vector<double>{1.0, inf}, inf, 1));
  const PartsOfTotalText odd = parts_of_total_text(std::vector<double>{1.25, inf}, inf, 1);
  EXPECT_EQ(odd.parts, (std::vector<std::string>{"1.2", "inf"}));
}

}  // namespace
}  // namespace sim
