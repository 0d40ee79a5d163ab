// The automatic benchmark as the frames drive it: a pause after the last
// change, an idle-priority run of the design, the run dropped by a change
// or a match, and the indicator saying which.
#include <gtest/gtest.h>

#include <chrono>

#include "client/bench/messages.hpp"
#include "client/bench/state.hpp"
#include "sim/benchmark/live.hpp"
#include "sim/benchmark/memory.hpp"
#include "sim/design/samples.hpp"
#include "sim/shell/shell_model.hpp"
#include "tests/client/bench/bench_fixtures.hpp"

namespace client::bench::state_test {

using K = Indicator::Kind;

// The automatic benchmark of the casemate tank, as the frames see it: two
// threads, the option on, revision 1, no problems, no match; its worker in
// this process, with the stand-in memory learnt.
class AutomaticRuns : public ::testing::Test {
 protected:
  AutomaticRuns() {
    sim::benchmark::learn(fixtures::stand_in_memory());
    b.worker_program = fixtures::program;
  }
  BenchState b;
  sim::Blueprint design = sim::samples::casemate_tank();
  FrameFacts facts{2, true, 1, &design, true, false};
  Repaint repaint;
};

TEST_F(AutomaticRuns, WaitForQuietThenRunAndStopForChangesAndMatches) {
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
  design.scrap += 20.0;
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

// The run under way ended as a finished run ends it: its report, of the
// design it was given, goes in as `poll` hands it on.
void finish(BenchState& b) {
  ASSERT_TRUE(b.job);
  ASSERT_TRUE(b.job->design);
  const std::shared_ptr<const sim::Blueprint> design = b.job->design;
  const Level level = b.job->level;
  const bool automatic = b.job->automatic;
  const std::uint64_t run = b.job->run;
  b.job.reset();
  TankReport report;
  report.name = design->name;
  report.level = level;
  b.accept(Outcome{Outcome::Tank{std::move(report)}}, design, automatic, run);
}

// A rename is no change to what a benchmark measures: the name field sets
// the name without a new revision, and every run after it takes the design
// under its new name. Its quick report is followed by one full run, and
// then nothing more runs; the report reads as up to date throughout.
TEST_F(AutomaticRuns, ARenameIsNoChange) {
  b.frame_step(facts, repaint);
  design.name = "casemate tank (renamed)";  // what the name field does: no new revision

  b.changed_at = Clock::now() - std::chrono::seconds(3);
  b.frame_step(facts, repaint);
  ASSERT_TRUE(b.job);
  EXPECT_EQ(b.job->level, Level::Quick);
  EXPECT_EQ(b.job->design->name, "casemate tank (renamed)") << "the run takes the design as it is called now";
  finish(b);
  EXPECT_TRUE(b.report_current());
  EXPECT_FALSE(b.report_design_changed());
  ASSERT_TRUE(b.indicator());
  EXPECT_EQ(b.indicator()->kind, K::UpToDate);

  // The quick report is followed by a full run, not by the quick one again.
  b.frame_step(facts, repaint);
  ASSERT_TRUE(b.job);
  EXPECT_EQ(b.job->level, Level::Full);
  finish(b);
  EXPECT_EQ(b.indicator()->text(), "benchmark: up to date (full)");
  EXPECT_FALSE(b.auto_in());

  // Renamed again, and then seen at a new revision that changed nothing
  // else (an undo of a change undone): still up to date, nothing runs.
  design.name = "Bastion";
  b.frame_step(facts, repaint);
  facts.revision = 2;
  b.frame_step(facts, repaint);
  EXPECT_FALSE(b.job);
  EXPECT_EQ(b.indicator()->kind, K::UpToDate);
  EXPECT_FALSE(b.report_design_changed());

  // A change of what it is: out of date, and its quick run comes 2 s later.
  design.scrap += 20.0;
  facts.revision = 3;
  b.frame_step(facts, repaint);
  EXPECT_FALSE(b.job);
  EXPECT_TRUE(b.report_design_changed());
  EXPECT_EQ(b.indicator()->kind, K::Starting);
  b.changed_at = Clock::now() - std::chrono::seconds(3);
  b.frame_step(facts, repaint);
  ASSERT_TRUE(b.job);
  EXPECT_EQ(b.job->level, Level::Quick);
  b.job.reset();
}

}  // namespace client::bench::state_test

namespace client::bench::state_test {

MunitionReport munition_named(std::string round, Level level) {
  MunitionReport r;
  r.round = std::move(round);
  r.level = level;
  return r;
}

// Munition reports arrive beside the tank report: each opens the round
// view, and the one it replaces is kept only when it is of the same round.
TEST(MunitionReports, TheRoundViewAndThePreviousReport) {
  BenchState b;
  b.accept(Outcome{Outcome::Tank{TankReport{}}}, nullptr, true, 1);
  EXPECT_FALSE(b.window_open) << "an automatic tank run opens nothing";
  b.accept(Outcome{Outcome::Munition{munition_named("75 mm AP", Level::Quick)}}, nullptr, false, 2);
  ASSERT_TRUE(b.munition_report);
  EXPECT_TRUE(b.window_open);
  EXPECT_TRUE(b.shows_munition);
  EXPECT_FALSE(b.previous_munition_report);
  EXPECT_TRUE(b.tank_report) << "the tank report stays";

  b.accept(Outcome{Outcome::Munition{munition_named("75 mm AP", Level::Full)}}, nullptr, false, 3);
  ASSERT_TRUE(b.previous_munition_report);
  EXPECT_EQ(b.previous_munition_report->level, Level::Quick);
  EXPECT_EQ(b.munition_report->level, Level::Full);
  b.accept(Outcome{Outcome::Munition{munition_named("75 mm HE", Level::Quick)}}, nullptr, false, 4);
  EXPECT_FALSE(b.previous_munition_report);
  EXPECT_EQ(b.munition_report->round, "75 mm HE");
}

// A munition run remembers its round and gun for the window's run buttons,
// runs in a worker with no live report, and is torn down when dropped.
TEST(MunitionReports, ARunRemembersItsRoundAndGun) {
  BenchState b;
  b.worker_program = fixtures::program;
  const sim::ShellDesign round = *sim::shell_model::stock_round("75 mm HE");
  const sim::Gun gun = sim::Gun::standard(0.075);
  b.launch(Subject{Subject::Munition{{round, gun}}}, Level::Quick, false);
  ASSERT_TRUE(b.job);
  EXPECT_TRUE(b.job->in_process);
  EXPECT_FALSE(b.job->live);
  EXPECT_FALSE(b.job->design);
  EXPECT_EQ(b.job->name, "75 mm HE");
  EXPECT_TRUE(b.shows_munition);
  ASSERT_TRUE(b.last_round);
  EXPECT_EQ(b.last_round->first, round);
  EXPECT_EQ(b.last_round->second, gun);
  // The top bar and the window say a run is under way, and that it is a
  // round's, which leaves the tank's figures as they are.
  ASSERT_TRUE(b.indicator());
  EXPECT_EQ(b.indicator()->kind, K::Running);
  EXPECT_TRUE(b.indicator()->round);
  EXPECT_TRUE(b.indicator()->text().starts_with("benchmark: round running ")) << b.indicator()->text();
  EXPECT_EQ((Indicator{K::Running, 0.74, true, true}.text()), "benchmark: round running 74 % (full)");
  EXPECT_EQ((Indicator{K::Running, 0.74, true}.text()), "benchmark: running 74 % (full)");
  b.job.reset();
  EXPECT_FALSE(b.poll());
  EXPECT_FALSE(b.munition_report);
}

// The "Last run" column's report: of the design shown, or none. While a run
// of another design comes in, the kept report (and what it replaced) is of
// that other design and is not compared with it.
TEST(TankReports, TheLastRunIsOfTheDesignShown) {
  const auto named = [](std::string name, Level level) {
    TankReport r;
    r.name = std::move(name);
    r.level = level;
    return std::make_shared<const TankReport>(std::move(r));
  };
  struct Case {
    const char* what;
    const char* kept_before;  // kept before the last report (empty: none)
    const char* kept;         // the kept report
    const char* coming_in;    // the report coming in (empty: none)
    const char* expected;     // the name of the report compared with (empty: none)
  };
  const Case cases[] = {
      {"the kept report, two runs of one design", "casemate tank", "casemate tank", "", "casemate tank"},
      {"the kept report, its first run", "", "casemate tank", "", ""},
      {"the kept report after another design's", "armoured car", "casemate tank", "", ""},
      {"another design coming in", "casemate tank", "casemate tank", "armoured car", ""},
      {"the same design coming in", "casemate tank", "casemate tank", "casemate tank", "casemate tank"},
      {"coming in with nothing kept", "", "", "armoured car", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BenchState b;
    std::uint64_t run = 0;
    for (const char* name : {c.kept_before, c.kept})
      if (*name) {
        TankReport r;
        r.name = name;
        r.level = run == 0 ? Level::Quick : Level::Full;
        b.accept(Outcome{Outcome::Tank{std::move(r)}}, nullptr, false, ++run);
      }
    std::shared_ptr<const TankReport> shown = b.tank_report;
    if (*c.coming_in) {
      b.staged_report = named(c.coming_in, Level::Quick);
      shown = b.live_report().second;
    }
    ASSERT_TRUE(shown);
    const std::shared_ptr<const TankReport> last = b.last_run_for(*shown);
    if (!*c.expected) {
      EXPECT_FALSE(last) << last->name;
      continue;
    }
    ASSERT_TRUE(last);
    EXPECT_EQ(last->name, c.expected);
    EXPECT_NE(last.get(), shown.get()) << "never the shown report itself";
    // The kept report is compared with its quick forerunner; a report
    // coming in with the kept (full) report it will replace.
    EXPECT_EQ(last->level, *c.coming_in ? Level::Full : Level::Quick);
  }
}

}  // namespace client::bench::state_test
