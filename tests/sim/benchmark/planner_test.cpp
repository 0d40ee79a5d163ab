// The resistance planner: when a cell or a hits-survived row has enough
// shots, what it queues when it has not, and what reaches the live sink.

#include <gtest/gtest.h>

#include "sim/benchmark/planner.hpp"
#include "sim/benchmark/tank_run.hpp"
#include "sim/roster/designs.hpp"
#include "sim/vehicle/vehicle.hpp"

namespace sim::benchmark {
namespace planner_test {

const Prepared& quick_casemate() {
  static const Prepared p =
      *Prepared::make(roster::blueprint(StockDesign::CasemateTank).compile_vehicle(), Level::Quick, 3);
  return p;
}

// A planner over the design, begun as a run begins it.
struct Fixture {
  Bench bench;
  std::vector<live::Event> sent;

  explicit Fixture(std::size_t designs = 1) {
    const Prepared& p = quick_casemate();
    bench.sink = [this](const live::Event& e) { sent.push_back(e); };
    bench.designs.resize(designs);
    for (DesignRun& D : bench.designs) {
      D.prepared = &p;
      D.live.apply(live::Event{live::Event::Begin{skeleton(p)}});
      D.tries_out.assign(D.live.cells.size(), 0);
      for (std::size_t c = 0; c < D.tries_out.size(); ++c) D.tries_out[c] = p.strips[c / (2 * p.rounds.size())];
      D.tries_back.assign(D.live.cells.size(), 0);
      D.runs_out.assign(D.live.runs.size(), p.sampling.runs_min);
      D.runs_back.assign(D.live.runs.size(), 0);
    }
  }

  std::vector<Task<Finished>> shot(std::uint64_t cell, std::uint32_t k, const Try& t, std::size_t design = 0) {
    std::vector<Task<Finished>> more;
    bench.take(Finished{design, live::Key{live::Key::Shot{cell, k}}, live::Piece{live::Piece::Shot{t}}}, more);
    return more;
  }
  std::vector<Task<Finished>> run(std::uint64_t row, std::uint32_t k, std::optional<std::uint32_t> hits) {
    std::vector<Task<Finished>> more;
    bench.take(Finished{0, live::Key{live::Key::Run{row, k}}, live::Piece{live::Piece::Run{{hits, false}}}}, more);
    return more;
  }
  bool cell_settled(std::uint64_t cell) const { return bench.designs[0].live.cell_settled[cell]; }
  bool row_settled(std::uint64_t row) const { return bench.designs[0].live.row_settled[row]; }
};

Try outcome(bool hit, bool disabled) {
  Try t;
  t.hit = hit;
  t.immobile = disabled;
  return t;
}

}  // namespace planner_test

using namespace planner_test;

TEST(BenchmarkPlanner, CellsSettleOrTakeAnotherPass) {
  Fixture f;
  const Prepared& p = quick_casemate();
  const std::uint32_t S = p.strips[0];

  // No hit at all in the first pass: settled at once.
  for (std::uint32_t k = 0; k < S; ++k) EXPECT_TRUE(f.shot(0, k, outcome(false, false)).empty());
  EXPECT_TRUE(f.cell_settled(0));

  // Every hit did the same: settled, however few.
  for (std::uint32_t k = 0; k < S; ++k) EXPECT_TRUE(f.shot(1, k, outcome(k == 0, k == 0)).empty());
  EXPECT_TRUE(f.cell_settled(1));

  // Mixed outcomes: another pass over the strips, later in the queue.
  std::vector<Task<Finished>> more;
  for (std::uint32_t k = 0; k < S; ++k) more = f.shot(2, k, outcome(true, k % 2 == 0));
  EXPECT_FALSE(f.cell_settled(2));
  ASSERT_EQ(more.size(), S);
  EXPECT_EQ(more[0].priority, 3u);  // k / S + 2 for k = S
  EXPECT_EQ(more[0].order, static_cast<std::int64_t>(0 * 112 + 2));
  EXPECT_EQ(more[0].label, label_resistance);
  EXPECT_GT(f.bench.to_come(), 0.0);

  // Its cap of 24 tries stops it after the passes it allows.
  std::uint32_t k = S;
  while (!f.cell_settled(2)) {
    ASSERT_LT(k, 100u);
    const std::uint32_t end = k + S;
    for (; k < end; ++k) more = f.shot(2, k, outcome(true, k % 2 == 0));
  }
  EXPECT_LE(k, 24u + S);
  EXPECT_TRUE(more.empty());
}

TEST(BenchmarkPlanner, RowsSettleOnTheirInterval) {
  Fixture f;
  // Both runs reached the cap: no spread, settled after the first batch.
  EXPECT_TRUE(f.run(0, 0, std::nullopt).empty());
  EXPECT_TRUE(f.run(0, 1, std::nullopt).empty());
  EXPECT_TRUE(f.row_settled(0));
  // A mean above 5 hits: four runs of it would pass 24 shots.
  f.run(1, 0, 4u);
  EXPECT_TRUE(f.run(1, 1, 8u).empty());
  EXPECT_TRUE(f.row_settled(1));
  // A mean of exactly 5 with a wide interval: two more runs.
  f.run(2, 0, 4u);
  const std::vector<Task<Finished>> more = f.run(2, 1, 6u);
  EXPECT_FALSE(f.row_settled(2));
  ASSERT_EQ(more.size(), 2u);
  EXPECT_EQ(more[0].label, label_survive);
  EXPECT_EQ(more[0].order, -8640);
}

TEST(BenchmarkPlanner, OnlyTheFirstDesignReachesTheSink) {
  Fixture f(2);
  const std::size_t before = f.sent.size();
  f.shot(5, 0, outcome(true, true), 1);
  EXPECT_EQ(f.sent.size(), before);
  EXPECT_EQ(f.bench.designs[1].live.cells[5].size(), 1u);
  f.shot(5, 0, outcome(true, true), 0);
  EXPECT_EQ(f.sent.size(), before + 1);

  // Everything settled: nothing more to come, whatever was handed out.
  for (std::size_t d = 0; d < 2; ++d) {
    DesignRun& D = f.bench.designs[d];
    for (std::uint64_t c = 0; c < D.live.cells.size(); ++c) D.live.apply(live::Event{live::Event::CellSettled{c}});
    for (std::uint64_t r = 0; r < D.live.runs.size(); ++r) D.live.apply(live::Event{live::Event::RowSettled{r}});
  }
  EXPECT_EQ(f.bench.to_come(), 0.0);
  EXPECT_EQ(longest_first(8640.0), -8640);
  EXPECT_EQ(longest_first(-3.0), 0);
  EXPECT_EQ(longest_first(std::numeric_limits<double>::quiet_NaN()), 0);
  EXPECT_EQ(longest_first(1e300), -1000000000000000);
}

}  // namespace sim::benchmark
