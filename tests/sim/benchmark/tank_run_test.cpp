// Whole tank benchmark runs: the same vehicle, level and seed give the same
// report on any number of worker threads, and a stopped run returns soon,
// leaving what it had sent readable as a partial report.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>

#include "sim/benchmark/live.hpp"
#include "sim/benchmark/prepare.hpp"
#include "sim/benchmark/tank_run.hpp"
#include "sim/benchmark/text.hpp"
#include "sim/roster/designs.hpp"
#include "sim/vehicle/vehicle.hpp"

namespace sim::benchmark {
namespace tank_run_test {

using namespace std::chrono_literals;

const Prepared& run_casemate() {
  static const Prepared p =
      *Prepared::make(roster::blueprint(StockDesign::CasemateTank).compile_vehicle(), Level::Quick, 7);
  return p;
}

Cancellable<std::vector<TankReport>> run_on(unsigned threads) {
  Ticker ticker = Ticker::make(Halt{}, threads);
  return run_prepared(std::span(&run_casemate(), 1), ticker);
}

}  // namespace tank_run_test

using namespace tank_run_test;

// Two whole Quick runs, on one thread and on eight (more workers than the
// test machine's cores, so that their shares interleave): about 40 s with
// the sanitizers, most of it on one thread.
TEST(TankRun, SameReportOnAnyThreadCount) {
  const Cancellable<std::vector<TankReport>> one = run_on(1);
  ASSERT_TRUE(one);
  ASSERT_EQ(one->size(), 1u);
  const TankReport& r = one->front();
  EXPECT_FALSE(r.partial);
  EXPECT_EQ(r.cells.size(), 112u);
  EXPECT_EQ(r.survive.size(), 21u);
  for (const ResistCell& c : r.cells) {
    EXPECT_TRUE(c.settled);
    EXPECT_GE(c.hits.n, 8u);
  }
  for (const Survive& s : r.survive) EXPECT_GE(s.hits.n + s.capped, 2u);
  EXPECT_EQ(r.repairs.size(), 6u);
  EXPECT_TRUE(r.firepower.first_shot);
  EXPECT_EQ(r.firepower.guns.size(), 1u);
  EXPECT_GT(r.mobility.top_speed, 1.0);
  const std::string json = r.to_json();
  const Result<TankReport> back = TankReport::from_json(json);
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(*back, r);

  const Cancellable<std::vector<TankReport>> eight = run_on(8);
  ASSERT_TRUE(eight);
  EXPECT_EQ(eight->front().to_json(), json);
}

TEST(TankRun, HaltedBeforeItStarts) {
  auto flag = std::make_shared<std::atomic<bool>>(true);
  Ticker ticker = Ticker::make(Halt{flag}, 4);
  std::vector<live::Event> sent;
  ticker.live_sink = [&](const live::Event& e) { sent.push_back(e); };
  EXPECT_FALSE(run_prepared(std::span(&run_casemate(), 1), ticker));
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<live::Event::Begin>(sent[0].value));
  EXPECT_TRUE(ticker.live_sink);  // given back
}

TEST(TankRun, HaltedWhileRunningLeavesAPartialReport) {
  auto flag = std::make_shared<std::atomic<bool>>(false);
  Ticker ticker = Ticker::make(Halt{flag}, 4);
  live::Live live;
  std::chrono::steady_clock::time_point set_at;
  ticker.live_sink = [&](const live::Event& e) {
    live.apply(e);
    // Stopped from the sink, as a player pressing Stop would between events.
    if (live.events == 40 && !flag->load()) {
      set_at = std::chrono::steady_clock::now();
      flag->store(true);
    }
  };
  const Cancellable<std::vector<TankReport>> r = run_prepared(std::span(&run_casemate(), 1), ticker);
  const auto took = std::chrono::steady_clock::now() - set_at;
  EXPECT_FALSE(r);
  ASSERT_TRUE(flag->load());
  EXPECT_LT(took, 100ms);  // the running shots stop at their next step
  EXPECT_TRUE(ticker.live_sink);

  live.cancelled = true;
  const std::optional<TankReport> partial = live.report();
  ASSERT_TRUE(partial);
  ASSERT_TRUE(partial->partial);
  EXPECT_TRUE(partial->partial->cancelled);
  EXPECT_GT(partial->partial->cells_open, 0u);
  const Result<TankReport> back = TankReport::from_json(partial->to_json());
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(*back, *partial);
  EXPECT_NE(text::tank(*back).find("**Partial report**: the run was stopped before its end."), std::string::npos);
}

}  // namespace sim::benchmark
