// Proposed rack resizes: the smaller of the two ways the round can lie,
// where the rack grows, its mass and price and the refusals.

#include "client/editor/rack_resize.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "tests/client/editor/editor_fixtures.hpp"
#include "sim/design/design.hpp"
#include "sim/shell/shell_model.hpp"

namespace client {
namespace {

// A round whose body is `calibres` and its charge `charge` calibres long.
sim::ShellDesign resize_round(double caliber, double calibres, double charge = 0.0) {
  sim::ShellDesign s;
  s.name = "long";
  s.caliber = caliber;
  s.length_calibres = calibres;
  s.charge_calibres = charge;
  return s;
}

sim::Blueprint resize_design(double length, double width, std::vector<sim::RackLoad> load = {}) {
  sim::Blueprint d = test::open_box();
  d.shells.push_back(resize_round(0.1, 5.0, 1.0));
  sim::AmmoRack rack;
  rack.name = "rack 1";
  rack.pos = {-1.0, 0.5};
  rack.length = length;
  rack.width = width;
  rack.load = std::move(load);
  d.racks.push_back(rack);
  return d;
}

TEST(RackResize, TheRoundLiesAlongTheSmallerWay) {
  // Stowed 0.6 by 0.13 m in a 0.5 by 0.4 m rack: along gives 0.6 x 0.4
  // (0.24 m²), across 0.5 x 0.6 (0.30 m²).
  const sim::ShellDesign shell = resize_round(0.1, 5.0, 1.0);
  EditorState e(resize_design(0.5, 0.4));
  const auto r = e.resize_rack_for(0, shell);
  ASSERT_TRUE(r) << r.error();
  EXPECT_NEAR(r->new_length, 0.6, 1e-12);
  EXPECT_NEAR(r->new_width, 0.4, 1e-12);
  EXPECT_NEAR(r->added_kg, 1.6, 1e-9);
  EXPECT_NEAR(r->added_cr, 6.0, 1e-9);
  EXPECT_EQ(r->held_before, 0u);
  EXPECT_GT(r->held_after, 0u);
  // No gun: the rack grows the same either side and its centre stays.
  EXPECT_TRUE(r->symmetric);
  EXPECT_EQ(r->new_pos, (sim::Vec2{-1.0, 0.5}));
  EXPECT_EQ(r->describe(), fmt::format("length 0.50 m → 0.60 m (it grows the same either side); holds 0 → {} of "
                                       "'long'; +1.6 kg, +6 cr. One undo step.",
                                       r->held_after));
  const auto listed = e.racks_to_resize(shell);
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].first, 0u);
  EXPECT_EQ(listed[0].second, r);
}

TEST(RackResize, RoundingAndTheTail) {
  // A stowed width of 0.14 m stays 0.14 m when rounded up to centimetres.
  RackResize r;
  r.shell = "AP";
  r.length = 0.5;
  r.width = 0.1;
  r.new_length = 0.5;
  r.new_width = 0.14;
  r.held_after = 3;
  r.added_kg = 2.0 / 3.0;
  r.added_cr = 1234.5;
  r.rounds_kept = 7;
  EXPECT_EQ(r.describe(), "width 0.10 m → 0.14 m (the end nearer the breech stays where it is); holds 0 → 3 of "
                          "'AP', its 7 rounds stay; +0.7 kg, +1,235 cr. One undo step.");
  // Counts of rounds with their thousands separated, as the price beside them.
  r.held_before = 2000;
  r.held_after = 2400;
  r.rounds_kept = 2000;
  EXPECT_EQ(r.describe(), "width 0.10 m → 0.14 m (the end nearer the breech stays where it is); holds 2,000 → "
                          "2,400 of 'AP', its 2,000 rounds stay; +0.7 kg, +1,235 cr. One undo step.");
  EditorState e(resize_design(0.5, 0.1));
  const auto narrow = e.resize_rack_for(0, resize_round(0.14 / 1.3, 4.0));
  ASSERT_TRUE(narrow) << narrow.error();
  EXPECT_NEAR(narrow->new_width, 0.14, 1e-12);
  EXPECT_EQ(rack_resize::rack_mass(-1.0, 2.0), 5.0);
  EXPECT_EQ(rack_resize::rack_price(1.0, 2.0), 350.0);
}

TEST(RackResize, Refusals) {
  const sim::ShellDesign shell = resize_round(0.1, 5.0, 1.0);
  EditorState holds(resize_design(0.7, 0.4));
  EXPECT_EQ(holds.resize_rack_for(0, shell).error(), "rack 'rack 1' already takes it");
  EXPECT_EQ(holds.resize_rack_for(3, shell).error(), "there is no such rack");
  EXPECT_TRUE(holds.racks_to_resize(shell).empty());
  // A round longer than any rack can be.
  EditorState huge(resize_design(0.5, 0.4));
  const auto r = huge.resize_rack_for(0, resize_round(0.1, 5.0, 35.0));
  ASSERT_FALSE(r);
  EXPECT_FALSE(r.error().empty());
}

}  // namespace
}  // namespace client
