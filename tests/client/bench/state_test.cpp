// The automatic benchmark as the frames drive it: a pause after the last
// change, an idle-priority run of the design, the run dropped by a change
// or a match, and the indicator saying which.
#include <gtest/gtest.h>

#include <chrono>

#include "client/bench/state.hpp"
#include "sim/benchmark/memory.hpp"
#include "sim/design/samples.hpp"
#include "tests/client/bench/bench_fixtures.hpp"

namespace client::bench::state_test {

using K = Indicator::Kind;

TEST(AutomaticRuns, WaitForQuietThenRunAndStopForChangesAndMatches) {
  sim::benchmark::learn(fixtures::stand_in_memory());
  BenchState b;
  b.worker_program = fixtures::program;
  sim::Blueprint design = sim::samples::casemate_tank();
  FrameFacts facts{2, true, 1, &design, true, false};
  Repaint repaint;

  // A design just seen waits two seconds, and the frame is asked back then.
  b.frame_step(facts, repaint);
  EXPECT_FALSE(b.job);
  ASSERT_TRUE(b.indicator());
  EXPECT_EQ(b.indicator()->kind, K::Starting);
  ASSERT_TRUE(repaint.within);
  EXPECT_GT(*repaint.within, 1.5);

  // Quiet for long enough: its quick run starts, automatic, in a worker.
  b.changed_at = Clock::now() - std::chrono::seconds(3);
  b.frame_step(facts, repaint);
  ASSERT_TRUE(b.job);
  EXPECT_TRUE(b.job->automatic);
  EXPECT_TRUE(b.job->in_process);
  EXPECT_EQ(b.job->level, Level::Quick);
  EXPECT_EQ(b.indicator()->kind, K::Running);

  // A change drops the run and waits again.
  design.name = "casemate tank (longer)";
  facts.revision = 2;
  b.frame_step(facts, repaint);
  EXPECT_FALSE(b.job);
  EXPECT_EQ(b.indicator()->kind, K::Starting);

  // A match stops a run under way and pauses the automatic benchmark.
  b.changed_at = Clock::now() - std::chrono::seconds(3);
  b.frame_step(facts, repaint);
  ASSERT_TRUE(b.job);
  facts.in_match = true;
  b.frame_step(facts, repaint);
  EXPECT_FALSE(b.job);
  EXPECT_EQ(b.indicator()->text(), "benchmark: paused during the match");

  // A design with problems is not measured.
  facts.in_match = false;
  facts.design_ok = false;
  facts.revision = 3;
  b.changed_at = Clock::now() - std::chrono::seconds(3);
  b.frame_step(facts, repaint);
  EXPECT_FALSE(b.job);
  EXPECT_EQ(b.indicator()->text(), "benchmark: fix the design first");

  // Turned off, nothing is shown before a first report.
  facts.auto_option = false;
  b.frame_step(facts, repaint);
  EXPECT_FALSE(b.job);
  EXPECT_FALSE(b.indicator());
}

}  // namespace client::bench::state_test
