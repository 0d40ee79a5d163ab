// The resistance rose's figures: the colour of a wedge, which wedge lies
// under the pointer, and which shot of a wedge stands for it when the rose
// is coloured by crew losses.
#include <gtest/gtest.h>

#include <array>

#include "client/bench/report/figures.hpp"
#include "client/bench/report/tabs.hpp"
#include "sim/benchmark/resist.hpp"

namespace client::bench::report {
namespace {

sb::Try hit(std::uint32_t k, std::uint32_t killed) {
  sb::Try t;
  t.k = k;
  t.hit = true;
  t.killed = killed;
  t.shot.killed = killed;
  return t;
}

TEST(RoseCrew, TheWorstShotIsTheOneOfTheSmallestNumberAmongEquals) {
  sb::ResistCell cell;
  // Tries kept out of the order of their numbers, as a second pass adds them.
  cell.tries = {hit(7, 1), hit(5, 2), hit(9, 0), hit(3, 2), hit(4, 1)};
  const CrewCount c = crew_count(cell, sb::ShareBasis::InTheEnd);
  EXPECT_EQ(c.worst, 2u);
  ASSERT_TRUE(c.worst_try.has_value());
  EXPECT_EQ(cell.tries[*c.worst_try].k, 3u);
}

TEST(RoseCrew, AMissNeverStandsForTheWedge) {
  sb::ResistCell cell;
  sb::Try miss;
  miss.k = 0;
  miss.killed = 3;  // a count a miss cannot have, and must not be read
  cell.tries = {miss, hit(2, 0), hit(1, 0)};
  const CrewCount c = crew_count(cell, sb::ShareBasis::InTheEnd);
  EXPECT_EQ(c.hits, 2u);
  ASSERT_TRUE(c.worst_try.has_value());
  EXPECT_EQ(cell.tries[*c.worst_try].k, 1u);
}

sb::ResistCell disabled_cell(std::uint32_t yes, std::uint32_t n) {
  sb::ResistCell cell;
  cell.disabled = {yes, n};
  cell.tries.resize(n == 0 ? 1 : n);
  return cell;
}

TEST(RoseColours, AWedgeIsPaledAndHatchedByHowSureItsShareIs) {
  const BenchState s;  // disabled, with its aftermath
  struct Case {
    std::uint32_t yes, n;
    Rgba fill;
    bool hatched;
  };
  for (const Case& c : {Case{2, 2, Rgba::opaque(157, 103, 99), true}, Case{40, 40, Rgba::opaque(255, 100, 90), false},
                        Case{20, 40, Rgba::opaque(226, 181, 84), false}, Case{0, 0, Rgba::opaque(60, 60, 60), false}}) {
    const sb::ResistCell cell = disabled_cell(c.yes, c.n);
    const WedgeLook look = wedge_look(&cell, s, 4);
    EXPECT_EQ(look.fill, c.fill) << c.yes << " of " << c.n;
    EXPECT_EQ(look.hatched, c.hatched) << c.yes << " of " << c.n;
  }
  // Not measured: no cell, or a cell with no tries yet.
  EXPECT_EQ(wedge_look(nullptr, s, 4).fill, Rgba::opaque(10, 10, 10));
  const sb::ResistCell untried;
  EXPECT_EQ(wedge_look(&untried, s, 4).fill, Rgba::opaque(10, 10, 10));
}

TEST(RoseColours, ByCrewFewHitsArePaledAndUnderFourHatched) {
  BenchState s;
  s.rose_crew = CrewMeasure::KilledPerHit;
  sb::ResistCell three, ten;
  for (std::uint32_t k = 0; k < 3; ++k) three.tries.push_back(hit(k, 0));
  for (std::uint32_t k = 0; k < 10; ++k) ten.tries.push_back(hit(k, 0));
  EXPECT_EQ(wedge_look(&three, s, 4).fill, paled(share_colour(0), 0.45));
  EXPECT_TRUE(wedge_look(&three, s, 4).hatched);
  EXPECT_EQ(wedge_look(&ten, s, 4).fill, Rgba::opaque(110, 220, 130));
  EXPECT_FALSE(wedge_look(&ten, s, 4).hatched);
}

TEST(RoseGeometryTest, TheGapBetweenRingsShowsNoWedgeButTheGapBetweenWedgesDoes) {
  const RoseGeometry g = rose_geometry({0, 0}, 400, 3, 24);
  const std::array<double, 24> bearings = [] {
    std::array<double, 24> b{};
    for (std::size_t i = 0; i < b.size(); ++i) b[i] = 15.0 * static_cast<double>(i);
    return b;
  }();
  const auto [inner0, outer0] = g.ring_span(0);
  const auto [inner1, outer1] = g.ring_span(1);
  // Straight up, in the middle of ring 1: the front wedge.
  const auto up = wedge_at(g, bearings, g.at(0, (inner1 + outer1) / 2));
  ASSERT_TRUE(up.has_value());
  EXPECT_EQ(*up, (std::pair<std::size_t, std::size_t>{1, 0}));
  // Between rings 0 and 1: nothing.
  EXPECT_FALSE(wedge_at(g, bearings, g.at(0, (outer0 + inner1) / 2)).has_value());
  // On the painted gap between the wedges at 0 and 15 degrees, but within
  // half a wedge of 15: the wedge at 15.
  const auto gap = wedge_at(g, bearings, g.at(7.6, (inner1 + outer1) / 2));
  ASSERT_TRUE(gap.has_value());
  EXPECT_EQ(gap->second, 1u);
  // 90 degrees lies to the left of the centre.
  EXPECT_LT(g.at(90, 100).x, g.centre.x);
}

}  // namespace
}  // namespace client::bench::report
