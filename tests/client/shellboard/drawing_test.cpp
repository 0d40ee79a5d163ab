/*
 * Checks the way from a shell design to what stands on the screen. Drawing::build turns the
 * design, or the submunition a path leads to, into an outline, a fuse mark and blocks of filling,
 * for a given bore and breech length, and gives nothing when there is nothing to draw. plan_roses
 * then reserves room for the direction roses, and fit scales the round into the rest and places
 * labels. The fixture's text measure makes widths predictable: 7 points a character and 10 more.
 */
#include "client/shellboard/drawing.hpp"

#include <gtest/gtest.h>

#include "client/app/app.hpp"
#include "client/scenes/ammo_scenes.hpp"
#include "client/shellboard/place.hpp"
#include "client/shellboard/screen.hpp"
#include "tests/client/shellboard/board_fixture.hpp"

namespace drawing_test {

using namespace client::shellboard;
using shellboard_fixture::stock;

TEST(ShellDrawing, StandardGunNames) {
  EXPECT_EQ(Setting::standard(0.0792).name, "a standard 79.2 mm gun (L/48)");
  EXPECT_EQ(Setting::standard(0.075).name, "a standard 75 mm gun (L/48)");
  // The name shows at most one decimal, so 7.92 mm reads as 7.9, and a whole number has none.
  EXPECT_EQ(Setting::standard(0.00792).name, "a standard 7.9 mm gun (L/48)");
  const Setting tiny = Setting::standard(0.001);
  EXPECT_EQ(tiny.name, "a standard 1 mm gun (L/48)");
  // The gun's calibre has a floor of 2 mm, while the name still gives the 1 mm asked for.
  EXPECT_DOUBLE_EQ(tiny.gun.caliber, 0.002);
  // Six calibres of 75 mm make 0.45, the breech length passed to build in the tests below.
  EXPECT_DOUBLE_EQ(Setting::standard(0.075).gun.breech_length, 6 * 0.075);
}

TEST(ShellDrawing, OutlinesFusesAndBlocks) {
  sim::ShellDesign ball = stock("75 mm AP");
  ball.nose = sim::Nose::Ball;
  EXPECT_EQ(Drawing::build(ball, {}, 0.075, 0.45)->outline.size(), 96u);
  const Drawing pointed = *Drawing::build(stock("75 mm AP"), {}, 0.075, 0.45);
  EXPECT_EQ(pointed.outline.size(), 51u);
  EXPECT_EQ(pointed.fuse.kind, FuseMark::Kind::None);
  EXPECT_TRUE(pointed.blocks.empty());
  EXPECT_TRUE(pointed.breech);
  // The cartridge case is drawn only for a round with a propelling charge.
  EXPECT_EQ(pointed.case_.has_value(), pointed.design.charge_calibres > 0);

  sim::ShellDesign fused = stock("75 mm AP");
  fused.fuse.value = sim::Fuse::Impact{};
  EXPECT_EQ(Drawing::build(fused, {}, 0.075, 0.45)->fuse.kind, FuseMark::Kind::Tip);

  sim::ShellDesign he = stock("75 mm HE");
  he.fuse.value = sim::Fuse::Delayed{0.0025, 0.015};
  const Drawing base = *Drawing::build(he, {}, 0.075, 0.45);
  EXPECT_EQ(base.fuse.place, FuseMark::Place::Base);
  ASSERT_FALSE(base.blocks.empty());
  // Positions grow from base to nose. A base fuse takes its room from the filling, so the first
  // block starts just where the fuse ends; with a nose fuse the block must end before the fuse
  // begins.
  EXPECT_DOUBLE_EQ(base.blocks.front().from, base.fuse.to);
  he.fuse.value = sim::Fuse::Impact{};
  const Drawing nose = *Drawing::build(he, {}, 0.075, 0.45);
  EXPECT_EQ(nose.fuse.place, FuseMark::Place::Nose);
  EXPECT_LE(nose.blocks.front().to, nose.fuse.from + 1e-12);

  sim::ShellDesign zero = stock("75 mm AP");
  zero.caliber = 0;
  // Neither a calibre of zero nor a path into a round without batches can be drawn; both give an
  // empty result.
  EXPECT_FALSE(Drawing::build(zero, {}, 0.075, 0.45));
  EXPECT_FALSE(Drawing::build(stock("75 mm AP"), Path{0}, 0.075, 0.45));
}

TEST(ShellDrawing, OverflowAndSubmunitions) {
  sim::ShellDesign full = stock("75 mm AP-cluster");
  auto& batches = std::get<sim::Body::Carrier>(full.body.value).batches;
  batches.front().count = 400;
  const Drawing over = *Drawing::build(full, {}, 0.075, 0.45);
  // 400 submunitions are more than the body holds. The excess is its own block at the end, and no
  // empty space may be shown beside it.
  EXPECT_EQ(over.blocks.back().kind, Block::Kind::Overflow);
  EXPECT_TRUE(std::ranges::none_of(over.blocks, [](const Block& b) { return b.kind == Block::Kind::Empty; }));
  const Drawing sub = *Drawing::build(full, Path{0}, 0.075, 0.45);
  // A submunition is not loaded into the gun by itself, so it has neither case nor breech; parent
  // leads back to the carrier.
  EXPECT_FALSE(sub.case_);
  EXPECT_FALSE(sub.breech);
  ASSERT_TRUE(sub.parent);
  EXPECT_EQ(sub.parent->name, full.name);
}

TEST(ShellDrawing, ScreenQueriesAndRosePlan) {
  Screen s;
  s.handles.push_back({{Value::Kind::Length}, {}, {10, 10}, 9});
  s.handles.push_back({{Value::Kind::Calibre}, {}, {14, 10}, 9});
  s.handles.push_back({{Value::Kind::Wall}, {}, {14, 10}, 9});
  // The nearest handle wins: from x = 13 the distances are 3, 1 and 1, and the tie goes to the one
  // added first. From x = 12 all three are 2 away, so Length, the first, is taken.
  EXPECT_EQ(s.handle_at(13, 10)->value.kind, Value::Kind::Calibre);
  EXPECT_EQ(s.handle_at(12, 10)->value.kind, Value::Kind::Length);
  EXPECT_FALSE(s.handle_at(40, 10));
  // Of three roses, the one at index 1 gets the full 50 and the others shrink to 36.
  EXPECT_EQ(rose_plan(3, 1, 50), (std::vector<float>{36, 50, 36}));

  const sim::ShellDesign can = reported::canister();
  EXPECT_EQ(can.name, "75 mm AP made a canister");
  const auto& b = std::get<sim::Body::Carrier>(can.body.value).batches.at(0);
  EXPECT_EQ(b.count, 19u);
  EXPECT_EQ(b.direction_deg, -95);
  EXPECT_TRUE(b.mirrored);
}

// A carrier of four batches in the window's usual drawing area: the roses
// go in the column at the right, which is as wide as its rose and texts
// need rather than 236 points past the rose, so that the long round and its
// count labels keep the room.
TEST(ShellDrawing, RoseColumnAsWideAsItsTexts) {
  const sim::ShellDesign round = client::scenes::scene_preview_shell(false);
  const Setting setting = Setting::standard(round.caliber);
  const Drawing d = *Drawing::build(round, {}, setting.gun.caliber, setting.gun.breech_length);
  const Rect area{0, 0, 550, 350};
  const RosePlan plan = plan_roses(d, round, setting, area, 4, 1e9f, shellboard_fixture::measure_text);
  ASSERT_TRUE(plan.column);
  ASSERT_TRUE(plan.one_in_column);
  // "5 g of TNT" is the widest text beside the rose: 10 characters.
  EXPECT_FLOAT_EQ(plan.column_width, 2 * plan.large + 48 + shellboard_fixture::measure_text("5 g of TNT").x);
  // The text measures 7 * 10 + 10 = 80, so the column is 128 points wider than the rose instead of
  // 236.
  EXPECT_LT(plan.column_width, 2 * plan.large + 236);
  // The rose's texts still end inside the area.
  const Fitted f = fit(d, round, setting, area, std::nullopt, shellboard_fixture::measure_text, false);
  EXPECT_TRUE(f.fits);
  // The round's own labels must end where the column begins, or they would run into the roses.
  EXPECT_FLOAT_EQ(f.screen.text_right, area.x1 - plan.column_width);
  for (const Label& l : f.screen.labels) EXPECT_LE(l.rect.x1, area.x1) << l.text;
  // The round takes the width the column leaves: over 200 points for its 1.27 m.
  EXPECT_GT(f.screen.scale * 1.27f, 200.0f);
}

}  // namespace drawing_test
