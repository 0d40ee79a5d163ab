// How a round shows in a list: the price of a round that fires, the
// calibre, red name and reason of one that cannot.
#include "client/ammo/rows.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "client/rounds/ammo.hpp"
#include "sim/vehicle/price.hpp"
#include "sim/shell/shell_model.hpp"

namespace ammo_rows_test {

using client::ammo::row_look;
using client::ammo::RowLook;
using client::painter::Rgba;

// Builds the row of a round that fires and of one that cannot, and checks each one's right-hand
// text, name colour and tooltip.
TEST(RoundRows, PriceOrProblem) {
  const sim::ShellDesign ap = sim::shell_model::stock_round("75 mm AP").value();
  const RowLook plain = row_look(ap, {}, false);
  EXPECT_FALSE(plain.problem);
  EXPECT_FALSE(plain.name_colour);
  const std::string price = client::ammo::cr_text(client::ammo::round_price_of(ap, true).total);
  EXPECT_EQ(plain.right, price);
  EXPECT_EQ(plain.tooltip, client::ammo::summary(ap) + "\n" + price + " a round");
  EXPECT_EQ(row_look(ap, {}, true).name_colour, Rgba::opaque(255, 255, 255));

  sim::ShellDesign thick = sim::shell_model::stock_round("75 mm HE").value();
  // Two walls of 0.04 m make 80 mm, more than the 75 mm calibre.
  thick.wall = 0.04;
  const RowLook bad = row_look(thick, {}, true);
  // Ends the test if empty, since the tooltip check below dereferences it.
  ASSERT_TRUE(bad.problem);
  EXPECT_EQ(bad.right, "75 mm");
  // Red wins over the white that the same true flag gave the sound round.
  EXPECT_EQ(bad.name_colour, Rgba::opaque(255, 110, 110));
  EXPECT_EQ(bad.tooltip, fmt::format("{}\n\nCannot be fired: {}\nOpen it in the ammunition editor to fix it.",
                                     client::ammo::summary(thick), *bad.problem));
  // The wall is still too thick, so the calibre shows, 7.92 mm to one decimal.
  thick.caliber = 0.00792;
  EXPECT_EQ(row_look(thick, {}, false).right, "7.9 mm");
}

}  // namespace ammo_rows_test
