// The weak-spot search over a report's hits.

#include <gtest/gtest.h>

#include "sim/benchmark/weak_spots.hpp"

namespace sim::benchmark {
namespace weak_spots_test {

const std::vector<double> ranges{100.0, 300.0};

// A cell of hits at the given places across the side; those listed in
// `disabling` disabled it.
ResistCell hits_at(double bearing, std::uint64_t round, std::vector<double> at, std::vector<double> disabling,
                   double range = 100.0) {
  ResistCell c;
  c.bearing = bearing;
  c.range = range;
  c.round = round;
  std::uint32_t k = 0;
  for (double x : at) {
    Try t;
    t.k = k++;
    t.hit = true;
    t.off = x;
    c.tries.push_back(t);
  }
  for (double x : disabling) {
    Try t;
    t.k = k++;
    t.hit = true;
    t.off = x;
    t.immobile = true;
    c.tries.push_back(t);
  }
  return c;
}

// Seven hits that did nothing, spread over the left of the side.
const std::vector<double> elsewhere{-1.5, -1.3, -1.1, -0.9, -0.7, -0.5, -0.3};

}  // namespace weak_spots_test

using namespace weak_spots_test;

TEST(BenchmarkWeakSpots, AStretchWhereHitsDisable) {
  const std::vector<ResistCell> cells{hits_at(90.0, 0, elsewhere, {1.0, 1.1}),
                                      hits_at(90.0, 0, {}, {1.2}, 300.0)};
  const std::vector<double> bearings{0.0, 90.0};
  const std::vector<WeakSpot> spots = find_weak_spots(cells, bearings, ranges, 1);
  ASSERT_EQ(spots.size(), 1u);
  const WeakSpot& s = spots[0];
  EXPECT_EQ(s.bearing, 90.0);
  EXPECT_EQ(s.from, 1.0);
  EXPECT_EQ(s.to, 1.2);  // 1.0 and 1.2 share a 0.2 m window
  EXPECT_EQ(s.hits, 3u);
  EXPECT_EQ(s.disabled, 3u);
  EXPECT_EQ(s.elsewhere, 0.0);
  EXPECT_EQ(s.shots, (std::vector<std::pair<std::uint64_t, std::uint32_t>>{{0, 7}, {0, 8}, {1, 0}}));
}

TEST(BenchmarkWeakSpots, WhatIsNoWeakSpot) {
  const std::vector<double> bearings{0.0};
  // Five hits: a window of three leaves too few outside it.
  EXPECT_TRUE(find_weak_spots(std::vector{hits_at(0.0, 0, {-1.0, -0.8}, {1.0, 1.1, 1.2})}, bearings, ranges, 1).empty());
  // 1.0 and 1.25 are too far apart for one window.
  EXPECT_TRUE(
      find_weak_spots(std::vector{hits_at(0.0, 0, elsewhere, {1.0, 1.25, 1.5})}, bearings, ranges, 1).empty());
  // Fewer than half of a window disabling never qualifies.
  EXPECT_TRUE(find_weak_spots(std::vector{hits_at(0.0, 0, {0.9, 1.05, 1.15, -1.5, -1.3, -1.1}, {1.0})}, bearings,
                              ranges, 1)
                  .empty());
  // Exactly half does, when its lower bound beats the rest.
  std::vector<double> many_elsewhere;
  for (int i = 0; i < 30; ++i) many_elsewhere.push_back(-3.0 + 0.05 * i);
  std::vector<double> window_misses{1.0, 1.02, 1.04, 1.06, 1.08, 1.1, 1.12, 1.14, 1.16, 1.18};
  std::vector<double> all = many_elsewhere;
  all.insert(all.end(), window_misses.begin(), window_misses.end());
  const std::vector<double> disabling{1.01, 1.03, 1.05, 1.07, 1.09, 1.11, 1.13, 1.15, 1.17, 1.19};
  const std::vector<WeakSpot> half = find_weak_spots(std::vector{hits_at(0.0, 0, all, disabling)}, bearings, ranges, 1);
  ASSERT_EQ(half.size(), 1u);
  EXPECT_EQ(half[0].disabled * 2, half[0].hits);
}

TEST(BenchmarkWeakSpots, OneABearingTheEarlierRoundFirstAtMostTwelve) {
  std::vector<ResistCell> cells{hits_at(0.0, 1, elsewhere, {0.5, 0.6, 0.7}),
                                hits_at(0.0, 0, elsewhere, {0.9, 1.0, 1.1})};
  std::vector<double> bearings{0.0};
  std::vector<WeakSpot> spots = find_weak_spots(cells, bearings, ranges, 2);
  ASSERT_EQ(spots.size(), 1u);
  EXPECT_EQ(spots[0].round, 0u);
  EXPECT_EQ(spots[0].from, 0.9);

  cells.clear();
  bearings.clear();
  for (int b = 0; b < 13; ++b) {
    bearings.push_back(b * 10.0);
    cells.push_back(hits_at(b * 10.0, 0, elsewhere, {0.5, 0.6, 0.7}));
  }
  spots = find_weak_spots(cells, bearings, ranges, 1);
  ASSERT_EQ(spots.size(), 12u);
  EXPECT_EQ(spots.back().bearing, 110.0);
}

TEST(BenchmarkWeakSpots, OverlappingWindowsMakeOneSpot) {
  const std::vector<double> bearings{0.0};
  const std::vector<WeakSpot> spots =
      find_weak_spots(std::vector{hits_at(0.0, 0, elsewhere, {0.0, 0.0625, 0.125, 0.1875, 0.25, 0.3125})}, bearings,
                      ranges, 1);
  ASSERT_EQ(spots.size(), 1u);
  EXPECT_EQ(spots[0].from, 0.0);
  EXPECT_EQ(spots[0].to, 0.3125);  // wider than one window
  EXPECT_EQ(spots[0].hits, 6u);
}

}  // namespace sim::benchmark
