// The pinned battle of four Normal Hunters against four Hard ones: whole
// battles give the same end checksum however many worlds are stepped on
// threads at once, while the roses the commanders share are built by
// whichever world asks first and waited for by the others.

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "sim/core/checksum.hpp"
#include "tests/sim/ai/ai_fixtures.hpp"

namespace sim {
namespace {

TEST(Battle, WorldsSteppedOnSeveralThreadsAtOnceEndAlike) {
  const World start = test::pinned_battle();
  World alone = start;
  test::fight(alone, test::pinned_ticks);
  const std::uint64_t expected = checksum::hash_of(alone);

  // Four copies of the start, each stepped on a thread of its own while the
  // others run; the vehicles' shared layouts are built by whichever asks first.
  constexpr int copies = 4;
  std::vector<std::uint64_t> sums(copies, 0);
  std::vector<std::thread> threads;
  for (int k = 0; k < copies; ++k)
    threads.emplace_back([&, k] {
      World w = start;
      test::fight(w, test::pinned_ticks);
      sums[k] = checksum::hash_of(w);
    });
  for (std::thread& t : threads) t.join();
  for (int k = 0; k < copies; ++k) EXPECT_EQ(sums[k], expected) << "thread " << k;
}

TEST(Battle, TheHuntersCloseInAndEngage) {
  World w = test::pinned_battle();
  test::fight(w, 600);
  int engaged = 0;
  double nearest = 1e9;
  for (const Unit& u : w.units) {
    if (u.ai.target) ++engaged;
    for (const Unit& o : w.units)
      if (o.team != u.team) nearest = std::min(nearest, geom::length(o.com() - u.com()));
  }
  EXPECT_EQ(engaged, 8) << "every Hunter has chosen a target";
  EXPECT_LT(nearest, 180.0) << "they started 180 m apart";
}

}  // namespace
}  // namespace sim
