// What building an arrangement would cost, asked before building it: the
// pairs its sweep tests and the pairs that cut each other.
#include "sim/geom/arrangement.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

namespace sim {
namespace {

using Segments = std::vector<std::pair<Vec2, Vec2>>;
// Half the largest value is still far above any count here, and leaves room to go one past the
// limit without wrapping to 0.
constexpr std::uint64_t unlimited = std::numeric_limits<std::uint64_t>::max() / 2;

// Touching end to end is no crossing, but an end on another segment's middle is, since it splits
// that segment. Repeats are dropped first, reversed ones too, and an overlap in line counts as one
// pair.
TEST(ArrangementCost, CrossingsArePairsThatCutEachOther) {
  struct Case {
    const char* what;
    Segments segments;
    std::uint64_t crossings;
  };
  const std::vector<Case> cases = {
      {"nothing", {}, 0},
      {"a square: corners shared, nothing cut", {{{0, 0}, {1, 0}}, {{1, 0}, {1, 1}}, {{1, 1}, {0, 1}}, {{0, 1}, {0, 0}}}, 0},
      {"a cross", {{{-1, 0}, {1, 0}}, {{0, -1}, {0, 1}}}, 1},
      {"a T: one end on the other's middle", {{{-1, 0}, {1, 0}}, {{0, 0}, {0, 1}}}, 1},
      {"three by three", {{{-2, -1}, {2, -1}}, {{-2, 0}, {2, 0}}, {{-2, 1}, {2, 1}},
                          {{-1, -2}, {-1, 2}}, {{0, -2}, {0, 2}}, {{1, -2}, {1, 2}}}, 9},
      {"a repeat counts once", {{{-1, 0}, {1, 0}}, {{1, 0}, {-1, 0}}, {{0, -1}, {0, 1}}}, 1},
      {"overlapping in line", {{{0, 0}, {2, 0}}, {{1, 0}, {3, 0}}}, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(Arrangement::cost(c.segments, unlimited, unlimited).crossings, c.crossings) << c.what;
}

TEST(ArrangementCost, TestsArePairsSideBySideAlongX) {
  Segments stack;
  for (int i = 0; i < 10; ++i) stack.push_back({{0.0, 0.01 * i}, {1.0, 0.01 * i}});
  const auto c = Arrangement::cost(stack, unlimited, unlimited);
  // 10 * 9 / 2 = 45: y plays no part in which pairs are tested, though none of these lines meet.
  EXPECT_EQ(c.tests, 45u);  // every pair overlaps along x
  EXPECT_EQ(c.crossings, 0u);
  Segments apart;
  for (int i = 0; i < 10; ++i) apart.push_back({{2.0 * i, 0.0}, {2.0 * i + 1.0, 0.0}});
  EXPECT_EQ(Arrangement::cost(apart, unlimited, unlimited).tests, 0u);
}

// The second argument limits tests and the third crossings. A count one above its limit means only
// "more than the limit", not the true total.
TEST(ArrangementCost, CountingStopsJustPastALimit) {
  Segments grid;
  for (int i = 0; i < 50; ++i) {
    grid.push_back({{-100.0, static_cast<double>(i)}, {100.0, static_cast<double>(i)}});
    grid.push_back({{static_cast<double>(i), -100.0}, {static_cast<double>(i), 100.0}});
  }
  const auto all = Arrangement::cost(grid, unlimited, unlimited);
  // Each of the 50 level lines cuts each of the 50 upright ones.
  EXPECT_EQ(all.crossings, 2500u);
  const auto cut = Arrangement::cost(grid, unlimited, 10);
  EXPECT_EQ(cut.crossings, 11u);
  // Passing the crossing limit ends the whole sweep, so the test count is cut short too.
  EXPECT_LT(cut.tests, all.tests);
  const auto few = Arrangement::cost(grid, 20, unlimited);
  EXPECT_EQ(few.tests, 21u);
}

}  // namespace
}  // namespace sim
