// What the munition report's tabs show, read from small reports: the
// comparison with the stock rounds, the penetration and flight tables with
// their out-of-reach mark, the sentences, the blast rows and the panel's
// cells.
#include "client/bench/report/munition_view.hpp"

#include <gtest/gtest.h>

#include <cfloat>

#include <imgui.h>

#include "client/platform/shell.hpp"
#include "client/platform/text_wrap.hpp"

namespace client::bench::report {
namespace munition_view_test {

namespace sb = sim::benchmark;

sb::Stat stat(double mean, double sd, std::uint32_t n) { return sb::Stat{mean, sd, mean, mean, n}; }

// A report of a few rows each: penetration at 100 m and 800 m, two angles
// equally near 60°, flights to 100 and 800 m, two panel cells.
MunitionReport small_report(std::string round) {
  MunitionReport r;
  r.round = std::move(round);
  r.gun = "75 mm L/48, hand-loaded";
  r.summary = "75 mm, 6.80 kg, 619 m/s, explosive";
  r.seed = 1;
  r.reference_note = "the stock 75 mm rounds, fired from the same gun, quick level";
  r.range_pen = {{100.0, 610.0, 0.095, stat(0.0904, 0.002, 3), true}, {800.0, 520.0, 0.07, stat(0.071, 0.0, 3), false}};
  r.angle_pen = {{45.0, stat(0.062, 0.0, 3), 0.088}, {75.0, stat(0.021, 0.0, 3), 0.081}};
  r.handling.ranges = {{100.0, 0.16, 615.0, 0.99, true}, {800.0, 1.4, std::nullopt, 0.42, false}};
  r.handling.price = 40.0;
  r.ricochet_plate = 0.02;
  r.bare = 0.0904;
  r.spaced = stat(0.081, 0.0, 3);
  sb::TargetCell none;
  none.vehicle = "Bastion heavy tank";
  none.aspect = "front";
  none.range = 300.0;
  none.hits = {3, 3};
  none.one_shot = {0, 3};
  none.cap = 12;
  none.capped = 3;
  sb::TargetCell some = none;
  some.aspect = "side";
  some.one_shot = {1, 4};
  some.shots_to_ko = stat(2.5, 0.1, 3);
  some.capped = 2;
  some.price_per_ko = 103.125;
  r.targets = {none, some};
  return r;
}

std::vector<std::string> texts(const MunRow& row) {
  std::vector<std::string> out;
  for (const MunCell& c : row) out.push_back(c.text);
  return out;
}

// The summary wrapped as the report wraps it, at every width from a narrow
// column to a wide window: the column's name "Stock (mean)" always stands
// on one line.
TEST(MunitionView, TheSummaryNeverBreaksTheColumnsName) {
  HeadlessShell shell{400, 300};
  ImGui::SetCurrentContext(shell.context());
  const ImFont& font = *shell.faces().body;
  MunitionReport with = small_report("75 mm APHE");
  for (const char* name : {"75 mm AP", "75 mm HE", "75 mm AP-cluster", "75 mm canister"})
    with.references.push_back(small_report(name));
  const std::string text = munition_how(with);
  const std::string name = "Stock\u00a0(mean)";
  ASSERT_NE(text.find(name), std::string::npos);
  const float name_width = font.CalcTextSizeA(font.FontSize, FLT_MAX, 0.0f, name.data(), name.data() + name.size()).x;
  for (float width = name_width + 2.0f; width < 1400.0f; width += 1.0f) {
    const std::string lines = text_wrap::wrapped(font, font.FontSize, text, width);
    EXPECT_NE(lines.find(name), std::string::npos) << width << ": " << lines;
  }
}

}  // namespace munition_view_test

using namespace munition_view_test;

TEST(MunitionView, ComparisonWithTheStockRounds) {
  MunitionReport r = small_report("75 mm APHE");
  EXPECT_TRUE(comparison_rows(r).empty()) << "no references: no table";

  MunitionReport ref = small_report("75 mm AP");
  ref.range_pen.erase(ref.range_pen.begin());  // no row at exactly 100 m
  ref.angle_pen.clear();
  ref.handling.ranges.clear();
  ref.targets.clear();
  r.references.push_back(ref);
  const std::vector<std::vector<std::string>> rows = comparison_rows(r);
  ASSERT_EQ(rows.size(), 2u);
  // 45° and 75° are equally near 60°: the first, 45°, is shown. Out in one
  // is 1 of the 7 first hits; shots to out the mean over the cells it put out.
  EXPECT_EQ(rows[0], (std::vector<std::string>{"75 mm APHE (this)", "90 mm", "62 mm", "99 %", "14 %", "2.5",
                                               "40.0 cr", "100 cr"}));
  EXPECT_EQ(rows[1], (std::vector<std::string>{"75 mm AP", "0 mm", "0 mm", "0 %", "0 %", "\u2013", "40.0 cr",
                                               "\u2013"}));
  // The nearest flight to 250 m is the one at 100 m; an expensive round's
  // cost of a knock-out is written with thousands separators.
  r.handling.price = 1500.0;
  EXPECT_EQ(comparison_row(r, "x")[7], "3,750 cr");
}

TEST(MunitionView, PenetrationAndFlightMarkRangesOutOfReach) {
  const MunitionReport r = small_report("75 mm APHE");
  const std::vector<std::vector<std::string>> pen = range_pen_rows(r);
  ASSERT_EQ(pen.size(), 2u);
  EXPECT_EQ(pen[0], (std::vector<std::string>{"100 m", "610 m/s", "90 ± 2 mm", "95 mm"}));
  EXPECT_EQ(pen[1][0], "800 m *");
  const std::vector<MunRow> flight = flight_rows(r);
  ASSERT_EQ(flight.size(), 2u);
  EXPECT_EQ(texts(flight[0]), (std::vector<std::string>{"100 m", "0.16 s", "615 m/s", "99 %"}));
  EXPECT_EQ(texts(flight[1]), (std::vector<std::string>{"800 m *", "1.40 s", "\u2013", "42 %"}));
  ASSERT_TRUE(flight[1][3].colour);
  EXPECT_EQ(*flight[1][3].colour, share_colour(1.0 - 0.42));

  // The two charts: one point a row in each series, millimetres upwards.
  const std::array<Series, 2> by_range = range_series(r);
  EXPECT_EQ(by_range[0].name, "real");
  EXPECT_EQ(by_range[1].name, "nominal");
  ASSERT_EQ(by_range[0].points.size(), 2u);
  EXPECT_DOUBLE_EQ(by_range[0].points[1].first, 800.0);
  EXPECT_DOUBLE_EQ(by_range[0].points[1].second, 71.0);
  EXPECT_DOUBLE_EQ(by_range[1].points[0].second, 95.0);
  const std::array<Series, 2> by_angle = angle_series(r);
  EXPECT_EQ(by_angle[1].name, "along the path");
  EXPECT_DOUBLE_EQ(by_angle[1].points[1].second, 81.0);

  EXPECT_EQ(ricochet_line(r), "Starts to glance off a 20 mm plate at no angle up to 89°.");
  MunitionReport glances = r;
  glances.ricochet_from = stat(71.3, 1.0, 3);
  EXPECT_EQ(ricochet_line(glances), "Starts to glance off a 20 mm plate at 71.3 ± 1.0° from square on.");
  EXPECT_EQ(spaced_line(r),
            "Spaced armour: behind a 10 mm skirt 0.5 m in front it gets through 81 mm of main plate (bare: 90 mm).");
}

TEST(MunitionView, PanelCellsBlastAndHandling) {
  MunitionReport r = small_report("75 mm APHE");
  EXPECT_NE(targets_how(r).find("(at most 12 shots)"), std::string::npos);
  const std::vector<MunRow> cells = target_rows(r);
  ASSERT_EQ(cells.size(), 2u);
  ASSERT_EQ(cells[0].size(), 12u);
  EXPECT_EQ(texts(cells[0]), (std::vector<std::string>{"Bastion heavy tank", "front", "300 m", "100 %", "\u2013",
                                                      "0 %", "not in 12", "0.00", "0.00", "0.00", "0.00",
                                                      "\u2013"}));
  EXPECT_EQ(cells[1][5].text, "25 %");
  EXPECT_EQ(cells[1][6].text, "2.5 ± 0.1 (2 not out)");
  EXPECT_EQ(cells[1][11].text, "103 cr");
  EXPECT_TRUE(cells[1][5].colour);
  EXPECT_FALSE(cells[1][6].colour);

  EXPECT_FALSE(blast_rows(r)) << "no bursting charge: no blast rows";
  r.blast = sb::Blast{0.0686, stat(0.041, 0.0, 3), stat(212, 9, 3), 0.4, std::nullopt, 1.25};
  const std::optional<std::vector<KeyValue>> blast = blast_rows(r);
  ASSERT_TRUE(blast);
  ASSERT_EQ(blast->size(), 6u);
  EXPECT_EQ((*blast)[0], (KeyValue{"TNT", "0.069 kg"}));
  EXPECT_EQ((*blast)[1].second, "41 mm");
  EXPECT_EQ((*blast)[3].second, "0.40 m");
  EXPECT_EQ((*blast)[4], (KeyValue{"Hurts a man in the open", "not even touching"}));

  r.handling.arm_load.reset();
  r.handling.scatter = 0.00045;
  const std::vector<KeyValue> handling = handling_rows(r);
  ASSERT_EQ(handling.size(), 8u);
  EXPECT_EQ(handling[3].second, "0.45 mrad");
  EXPECT_EQ(handling[5], (KeyValue{"Loading by arm", "no arm lifts it"}));
  r.handling.arm_load = std::pair<std::string, double>{"light", 3.3};
  EXPECT_EQ(handling_rows(r)[5].second, "3.3 s with a light arm");
  // The energy in megajoules as the shell window and the ammunition window
  // write it; counts and speeds with their thousands separated.
  r.handling.muzzle_energy_kj = 2122.4;
  r.handling.muzzle_velocity = 1050.0;
  r.handling.per_rack = 2400;
  const std::vector<KeyValue> big = handling_rows(r);
  EXPECT_EQ(big[0].second, "1,050 m/s");
  EXPECT_EQ(big[2], (KeyValue{"Muzzle energy", "2.12 MJ"}));
  EXPECT_EQ(big[6].second, "2,400");
  EXPECT_EQ(range_text(1000.0, false), "1,000 m *");

  const MunitionReport empty;
  EXPECT_TRUE(target_rows(empty).empty());
  EXPECT_NE(targets_how(empty).find("(at most 0 shots)"), std::string::npos);
  EXPECT_EQ(munition_how(r),
            "75 mm, 6.80 kg, 619 m/s, explosive. Quick run, seed 1. References: the stock 75 mm rounds, fired from the "
            "same gun, quick level.");
  EXPECT_EQ(munition_heading(r), "75 mm APHE from a 75 mm L/48, hand-loaded");
  // While a run goes the Summary says whose figures it shows.
  EXPECT_EQ(munition_coming(r, r.round, Level::Full),
            "Coming in: a full run of 75 mm APHE is under way. The figures below are the last run's (quick run, "
            "seed 1) until the new ones come.");
  EXPECT_EQ(munition_coming(r, "Range Dart", Level::Quick),
            "Coming in: a quick run of Range Dart is under way. The figures below are the last run's of 75 mm APHE "
            "(quick run, seed 1) until the new ones come.");

  // With references, the rounds the Stock (mean) column averages, every
  // one of them, whatever rows of the comparison the window shows; one that
  // put nothing out is not in the two knock-out means.
  MunitionReport with = small_report("75 mm APHE");
  for (const char* name : {"75 mm AP", "75 mm HE", "75 mm AP-cluster", "75 mm canister"})
    with.references.push_back(small_report(name));
  const std::string head = "75 mm, 6.80 kg, 619 m/s, explosive. Quick run, seed 1. References: the stock 75 mm rounds, "
                           "fired from the same gun, quick level. ";
  EXPECT_EQ(munition_how(with),
            head + "Stock\u00a0(mean) is the mean of 75 mm AP, 75 mm HE, 75 mm AP-cluster and 75 mm canister.");
  with.references[3].targets.clear();
  EXPECT_EQ(munition_how(with), head + "Stock\u00a0(mean) is the mean of 75 mm AP, 75 mm HE, 75 mm AP-cluster and 75 mm "
                                       "canister (75 mm canister put nothing out: not in the knock-out means).");
  with.references.resize(1);
  with.references[0].targets.clear();
  EXPECT_EQ(munition_how(with), head + "Stock\u00a0(mean) is the mean of 75 mm AP.");
}

}  // namespace client::bench::report
