// The seven headline figures of a munition report: which row of the report
// each takes, the mean over the references, and the figures that are
// absent when the round never knocked a vehicle out.

#include <gtest/gtest.h>

#include "tests/sim/benchmark/munition_fixtures.hpp"

namespace sim::benchmark {
namespace munition_headlines_test {

using munition_fixtures::sample_munition_report;

TargetCell knocked_out(double mean, std::uint32_t runs) {
  TargetCell c;
  c.shots_to_ko = Stat{mean, 0.0, mean, mean, runs};
  return c;
}

}  // namespace munition_headlines_test

using namespace munition_headlines_test;

TEST(MunitionHeadlines, FiguresOfTheReportAndItsReferences) {
  const MunitionReport r = sample_munition_report();
  const std::vector<Headline> h = r.headlines();
  ASSERT_EQ(h.size(), 7u);
  const char* const labels[] = {"Penetration at 100 m", "Penetration at 60\u00b0", "Hit chance at 250 m",
                                "One-shot knock-outs", "Shots to knock out", "Price per round", "Price per knock-out"};
  for (std::size_t i = 0; i < 7; ++i) {
    EXPECT_EQ(h[i].label, labels[i]);
    EXPECT_FALSE(h[i].pm);
    EXPECT_TRUE(h[i].note.empty());
  }
  EXPECT_DOUBLE_EQ(*h[0].value, 104.0);
  EXPECT_DOUBLE_EQ(*h[1].value, 74.0);  // 45° and 75° are equally near 60°: the first
  EXPECT_DOUBLE_EQ(*h[2].value, 45.6);
  EXPECT_EQ(h[2].value_pm_text(), "46 %");
  EXPECT_DOUBLE_EQ(*h[3].value, 100.0 / 3.0);  // one in three first hits, over both cells
  EXPECT_DOUBLE_EQ(*h[4].value, 2.0);           // the cell never knocked out does not count
  EXPECT_DOUBLE_EQ(*h[5].value, 1250.0);
  EXPECT_DOUBLE_EQ(*h[6].value, 2500.0);
  EXPECT_EQ(h[4].unit, "shots");
  EXPECT_EQ(h[4].decimals, 1u);
  EXPECT_FALSE(h[4].higher_is_better);
  EXPECT_TRUE(h[0].higher_is_better);
  EXPECT_DOUBLE_EQ(*h[0].reference, 104.0);
  EXPECT_DOUBLE_EQ(*h[4].reference, 4.0);
  EXPECT_DOUBLE_EQ(*h[6].reference, 5000.0);

  MunitionReport alone = r;
  alone.references.clear();
  for (const Headline& x : alone.headlines()) EXPECT_FALSE(x.reference) << x.label;
}

TEST(MunitionHeadlines, MissingRowsAndRoundsThatNeverKnockedOut) {
  MunitionReport r;
  r.range_pen = {{50.0, std::nullopt, 0.0, Stat{0.2, 0, 0.2, 0.2, 1}, true}};
  const std::vector<Headline> h = r.headlines();
  EXPECT_EQ(h[0].value, 0.0);  // no row at exactly 100 m: 0 mm, not missing
  EXPECT_EQ(h[1].value, 0.0);
  EXPECT_EQ(h[2].value, 0.0);
  EXPECT_EQ(h[3].value, 0.0);
  EXPECT_FALSE(h[4].value);
  EXPECT_FALSE(h[6].value);
  EXPECT_EQ(h[4].value_pm_text(), "\u2013");
  EXPECT_FALSE(r.mean_shots_to_ko());

  // Every cell weighs the same, whatever its runs.
  r.targets = {knocked_out(2.0, 3), TargetCell{}, knocked_out(4.0, 12)};
  EXPECT_EQ(r.mean_shots_to_ko(), 3.0);

  // References of which only one knocked out: the stock figure is its own.
  MunitionReport with = sample_munition_report(false);
  MunitionReport never = with;
  never.targets = {TargetCell{}};
  MunitionReport once = with;
  once.targets = {knocked_out(6.0, 3)};
  with.references = {never, once};
  EXPECT_EQ(with.headlines()[4].reference, 6.0);
}

}  // namespace sim::benchmark
