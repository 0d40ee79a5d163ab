// The Cost window's model: the standing against a budget, the preset row's
// clicks, the kind titles and the part an item prices.
#include "client/windows/cost.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "client/editor/costing.hpp"
#include "client/editor/editor_state.hpp"
#include "sim/vehicle/price.hpp"
#include "sim/design/samples.hpp"

using namespace client;
using namespace client::windows;

namespace cost_window_test {

// The total is rounded to whole credits first, halves upwards: 40000.5 becomes 40001 and stands 1
// over, while 39999.6 becomes 40000 and just fits. A zero budget still gives a percentage, 0 %,
// where dividing by it would not. The 1e12 row leaves a difference of 995,705,032,705, far past
// what 32 bits hold.
TEST(CostModel, StandingRoundsTheTotalBeforeItCompares) {
  const struct {
    double total;
    std::optional<std::uint32_t> budget;
    std::string_view text;
    bool over;
  } cases[] = {
      {40000.5, 40000, "1 cr over", true},
      {39999.6, 40000, "0 cr left (100 % used)", false},
      {20000.0, 40000, "20,000 cr left (50 % used)", false},
      {500.0, 0, "500 cr over", true},
      {0.0, 0, "0 cr left (0 % used)", false},
      {1e12, std::numeric_limits<std::uint32_t>::max(), "995,705,032,705 cr over", true},
      {123.0, std::nullopt, "no budget", false},
  };
  for (const auto& c : cases) {
    // Text and flag are checked apart, since the flag has to agree with the wording in every row;
    // the total names the row that failed.
    const auto [text, over] = costing::standing(c.total, c.budget);
    EXPECT_EQ(text, c.text) << c.total;
    EXPECT_EQ(over, c.over) << c.total;
  }
}

// Places 0 to 2 stand for 20000, 40000 and 60000, place 3 for no budget and place 4 for any other
// figure.
TEST(CostModel, PresetClicksAndTheCustomStep) {
  EXPECT_EQ(selected_preset(20000), 0u);
  EXPECT_EQ(selected_preset(40000), 1u);
  EXPECT_EQ(selected_preset(std::nullopt), 3u);
  EXPECT_EQ(selected_preset(35000), 4u);
  // Custom steps 5000 up from a preset, so the result matches no preset and place 4 becomes the
  // selected one. With no budget to start from it gives 45000 too.
  EXPECT_EQ(preset_click(4, 40000), std::optional<std::uint32_t>(45000));
  EXPECT_EQ(preset_click(4, std::nullopt), std::optional<std::uint32_t>(45000));
  EXPECT_EQ(preset_click(4, 35000), std::optional<std::uint32_t>(35000));  // already selected
  EXPECT_EQ(preset_click(2, 35000), std::optional<std::uint32_t>(60000));
  EXPECT_EQ(preset_click(3, 35000), std::nullopt);
  EXPECT_EQ(preset_click(1, 40000), std::optional<std::uint32_t>(40000));
  const std::uint32_t top = std::numeric_limits<std::uint32_t>::max();
  EXPECT_EQ(preset_click(0, top - 10), std::optional<std::uint32_t>(20000));
  // This budget is already a custom one, so it comes back unchanged; adding 5000 to it would wrap
  // round in 32 bits.
  EXPECT_EQ(preset_click(4, top - 10), std::optional<std::uint32_t>(top - 10));
  EXPECT_EQ(preset_click(4, std::optional<std::uint32_t>(20000)), std::optional<std::uint32_t>(25000));
  EXPECT_EQ(preset_click(4, std::optional<std::uint32_t>(60000)), std::optional<std::uint32_t>(65000));
}

TEST(CostModel, KindTitlesAreColumns) {
  // The share comes in as a fraction and is padded to three digits, so 40 and 100 end equally far
  // after "cr".
  EXPECT_EQ(group_title("armour", 1200.0, 0.4), "armour             1,200 cr   40 %");
  EXPECT_EQ(group_title("turret drives", 12345678.0, 1.0), "turret drives   12,345,678 cr  100 %");
}

TEST(CostModel, ItemsSelectThePartTheyPrice) {
  EditorState e(sim::samples::casemate_tank());
  sim::cost::PriceItem hull;
  hull.name = "hull armour";
  std::string status;
  // An item without a part is refused, yet the status is still written and names it.
  EXPECT_FALSE(select_item(e, hull, status));
  EXPECT_EQ(status, "hull armour: not one part that can be selected");

  ASSERT_FALSE(e.design.engines.empty());
  sim::cost::PriceItem engine;
  engine.name = "engine";
  engine.part = sim::Part{sim::Part::Engine{0}};
  EXPECT_TRUE(select_item(e, engine, status));
  EXPECT_EQ(status, "Selected: engine");
  EXPECT_EQ(e.part, (std::optional<std::pair<FittingKind, std::size_t>>{{FittingKind::Engine, 0}}));

  ASSERT_FALSE(e.compiled.vehicle.guns.empty());
  sim::cost::PriceItem gun;
  gun.part = sim::Part{sim::Part::Gun{0}};
  EXPECT_EQ(item_part(e, gun), Picked::gun(0, 0));
  gun.part = sim::Part{sim::Part::Gun{99}};
  // An index past the compiled guns gives no pick.
  EXPECT_EQ(item_part(e, gun), std::nullopt);
  if (!e.design.racks.empty()) {
    sim::cost::PriceItem rack;
    rack.part = sim::Part{sim::Part::Rack{0}};
    EXPECT_EQ(item_part(e, rack), Picked::of(Picked::Kind::Rack, 0));
  }
}

}  // namespace cost_window_test
