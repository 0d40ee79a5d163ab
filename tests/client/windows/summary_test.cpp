// The Design summary's rows and its two edits.
#include "client/windows/summary.hpp"

#include <gtest/gtest.h>

#include <string_view>
#include <utility>

#include "client/editor/editor_state.hpp"
#include "sim/design/samples.hpp"

using namespace client;
using namespace client::windows;

namespace summary_window_test {

// Hands back a pointer into the rows it was given, so the view holding them must outlive it. The
// first row with the label wins, and a label that is absent gives null, which the tests also use
// to show that a row is left out.
const SummaryRow* summary_row(const std::vector<SummaryRow>& rows, std::string_view label) {
  for (const SummaryRow& r : rows)
    if (r.label == label) return &r;
  return nullptr;
}

TEST(SummaryModel, ADesignWithoutEnginesCannotMove) {
  EditorState e(sim::samples::box_hull(4.0, 2.4, 0.05));
  const SummaryView view = summary_view(e, std::nullopt, 40000);
  EXPECT_EQ(summary_row(view.head, "Price"), nullptr);  // not priced yet
  ASSERT_NE(summary_row(view.tail, "Engine power"), nullptr);
  EXPECT_EQ(summary_row(view.tail, "Engine power")->value, "0 kW (0 engines)");
  EXPECT_EQ(summary_row(view.tail, "Power / weight")->value, "0.0 kW/t");
  EXPECT_EQ(summary_row(view.tail, "Top speed")->value, "-");
  // The whole list is compared, so both the reasons and their order count: the engine comes before
  // the tracks.
  EXPECT_EQ(view.cannot_move, (std::vector<std::string>{"cannot move: no engine", "cannot move: no tracks"}));
  EXPECT_EQ(summary_row(view.tail, "Arms and rails"), nullptr);
}

TEST(SummaryModel, PriceAgainstTheBudgetAndTheSampleFigures) {
  EditorState e(sim::samples::casemate_tank());
  // Half a credit over the budget shows as a whole one: 40000.5 reads 40,001, where rounding
  // halves to even would give 40,000.
  const SummaryView over = summary_view(e, 40000.5, 40000);
  const SummaryRow* price = summary_row(over.head, "Price");
  ASSERT_NE(price, nullptr);
  EXPECT_EQ(price->value, "40,001 cr (1 cr over)");
  EXPECT_TRUE(price->red);
  // With no budget there is nothing to be over, so the price stands alone and is not red.
  const SummaryView free = summary_view(e, 12345.0, std::nullopt);
  EXPECT_EQ(summary_row(free.head, "Price")->value, "12,345 cr");
  EXPECT_FALSE(summary_row(free.head, "Price")->red);
  EXPECT_TRUE(summary_row(free.tail, "Engine power")->value.ends_with("(1 engine)"));
  EXPECT_TRUE(free.cannot_move.empty());
}

// Kilograms below 2000 kg either way, tonnes from there: by the size of the
// mass, so that a negative one changes unit where a positive one does.
TEST(SummaryModel, TheMassReadsInKilogramsOrTonnesByItsSize) {
  EditorState e(sim::samples::box_hull(4.0, 2.4, 0.05));
  // The unit goes by the mass before rounding, and the rounding must leave no minus sign on a
  // zero: -0.2 reads "0 kg".
  const std::pair<double, std::string_view> cases[] = {
      {1999.4, "1,999 kg"}, {2000.0, "2.00 t"},   {-0.2, "0 kg"},    {999.6, "1,000 kg"},
      {-1999.4, "-1,999 kg"}, {-2000.0, "-2.00 t"}, {-2500.0, "-2.50 t"}, {999.4, "999 kg"},
  };
  for (const auto& [kg, text] : cases) {
    // Written straight into the compiled result with no edit, so the figure tested is exactly this
    // one.
    e.compiled.mass = kg;
    const SummaryView view = summary_view(e, std::nullopt, std::nullopt);
    const SummaryRow* mass = summary_row(view.head, "Mass");
    ASSERT_NE(mass, nullptr);
    EXPECT_EQ(mass->value, text) << kg;
  }
}

TEST(SummaryModel, CrewAndScrapAreHeldWithinTheirLimits) {
  sim::Blueprint d = sim::samples::box_hull(4.0, 2.4, 0.05);
  EditorState e(d);
  EXPECT_TRUE(set_crew(e, 55));
  EXPECT_EQ(e.design.crew, 40u);
  EXPECT_TRUE(set_scrap(e, 2500.0));
  EXPECT_EQ(e.design.scrap, 2000.0);
  // Not a number fails every ordering comparison, so a bare clamp could let it through; it has to
  // come out as 0.
  EXPECT_TRUE(set_scrap(e, std::numeric_limits<double>::quiet_NaN()));
  EXPECT_EQ(e.design.scrap, 0.0);
  e.end_interaction();
  EXPECT_EQ(e.undo_stack.size(), 1u);  // one step for the whole interaction

  EXPECT_EQ(scrap_limit(summary_view(e, std::nullopt, std::nullopt)), 2000.0);
  sim::Blueprint binned = d;
  sim::ScrapBin bin;
  bin.name = "bin";
  bin.length = 0.5;
  bin.width = 0.5;  // 0.8 x 1500 x 0.25 = 300 kg
  binned.scrap_bins.push_back(bin);
  EditorState b(binned);
  const SummaryView view = summary_view(b, std::nullopt, std::nullopt);
  EXPECT_DOUBLE_EQ(scrap_limit(view), 300.0);
  EXPECT_NE(scrap_hover(view).find("which hold 300 kg"), std::string::npos);
  // 0.8 x 1500 x (10 x 0.5) = 6000 kg, more than the general limit, so 2000 holds.
  bin.length = 10.0;
  binned.scrap_bins = {bin};
  EXPECT_EQ(scrap_limit(summary_view(EditorState(binned), std::nullopt, std::nullopt)), 2000.0);
}

}  // namespace summary_window_test
