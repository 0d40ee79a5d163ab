// The resistance rose's figures: which shot of a wedge stands for it when
// the rose is coloured by crew losses.
#include <gtest/gtest.h>

#include "client/bench/report/figures.hpp"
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

}  // namespace
}  // namespace client::bench::report
