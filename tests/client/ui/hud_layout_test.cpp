#include "client/ui/hud_layout.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace client::hud_layout_test {
namespace {

using namespace client::hud_layout;

const Rect screen{0, 0, 1000, 800};

Want want(std::string name, Anchor anchor, std::uint8_t priority, std::vector<std::pair<Form, Size>> options,
          Form max = Form::Full) {
  Want w;
  w.name = std::move(name);
  w.anchor = anchor;
  w.priority = priority;
  for (const auto& [f, s] : options) w.offer(f, s);
  w.max = max;
  return w;
}

TEST(HudLayout, StacksAgainstTheirCornersWithGaps) {
  EXPECT_TRUE(layout(screen, {}).empty());
  const std::vector<Want> one{want("a", Anchor::TopLeft, 50, {{Form::Full, {200, 100}}})};
  const auto placed = layout(screen, one);
  ASSERT_EQ(placed.size(), 1u);
  EXPECT_EQ(placed[0].rect, (Rect{8, 8, 208, 108}));
  EXPECT_EQ(placed[0].form, Form::Full);

  const std::vector<Want> four{want("a", Anchor::TopLeft, 50, {{Form::Full, {200, 100}}}),
                               want("b", Anchor::TopLeft, 50, {{Form::Full, {200, 100}}}),
                               want("c", Anchor::BottomRight, 50, {{Form::Full, {100, 50}}}),
                               want("d", Anchor::BottomRight, 50, {{Form::Full, {100, 50}}})};
  const auto stacked = layout(screen, four);
  EXPECT_EQ(stacked[0].rect.top, 8);
  EXPECT_EQ(stacked[1].rect.top, 114);
  EXPECT_EQ(stacked[2].rect, (Rect{892, 742, 992, 792}));
  EXPECT_EQ(stacked[3].rect.bottom, 736);
}

TEST(HudLayout, SidePiecesDodgeMoreImportantCentrePiecesAndLowerOnesShrink) {
  // A wide Top piece reaching into the top-left zone.
  const auto top = [](std::uint8_t p) {
    return want("top", Anchor::Top, p, {{Form::Full, {600, 60}}, {Form::Small, {100, 20}}});
  };
  const auto side = [](std::uint8_t p) { return want("side", Anchor::TopLeft, p, {{Form::Full, {300, 100}}}); };
  const std::vector<Want> dodge{top(80), side(50)};
  const auto a = layout(screen, dodge);
  EXPECT_EQ(a[1].rect.top, a[0].rect.bottom + 6);
  EXPECT_EQ(a[0].form, Form::Full);
  const std::vector<Want> shrink{top(50), side(80)};
  const auto b = layout(screen, shrink);
  EXPECT_EQ(b[1].rect.top, 8);
  EXPECT_EQ(b[0].form, Form::Small);  // the less important one gave way

  // Equal priorities: the later one is shrunk.
  const std::vector<Want> equal{want("x", Anchor::TopLeft, 50, {{Form::Full, {300, 100}}}),
                                want("y", Anchor::Top, 50, {{Form::Full, {600, 60}}, {Form::Small, {100, 20}}})};
  EXPECT_EQ(layout(screen, equal)[1].form, Form::Small);
}

TEST(HudLayout, FormsKeepOutOfTheMiddleAndHideWhenNothingFits) {
  // A centred bottom piece too tall for its zone and over the middle.
  const std::vector<Want> tall{want("t", Anchor::Bottom, 50, {{Form::Full, {200, 500}}, {Form::Medium, {200, 100}}})};
  EXPECT_EQ(layout(screen, tall)[0].form, Form::Medium);
  const std::vector<Want> centre{want("c", Anchor::Centre, 50, {{Form::Full, {300, 400}}})};
  EXPECT_EQ(layout(screen, centre)[0].form, Form::Full);  // the one anchor allowed over the middle
  const std::vector<Want> none{want("n", Anchor::Bottom, 50, {{Form::Full, {200, 500}}})};
  const auto hidden = layout(screen, none);
  EXPECT_EQ(hidden[0].form, Form::Hidden);
  EXPECT_EQ(hidden[0].rect, empty_rect());
  // A max below every option still places the smallest offered.
  const std::vector<Want> low{want("m", Anchor::TopLeft, 50, {{Form::Medium, {50, 50}}, {Form::Full, {60, 60}}}, Form::Small)};
  EXPECT_EQ(layout(screen, low)[0].form, Form::Medium);
  // On a narrow screen the keep-out is the whole width: a top-left piece
  // lower than the middle band is shrunk away.
  const std::vector<Want> narrow{want("w", Anchor::TopLeft, 50, {{Form::Full, {40, 300}}})};
  EXPECT_EQ(layout(Rect{0, 0, 150, 400}, narrow)[0].form, Form::Hidden);
}

// A corner piece moves along its stack past a unit kept clear, as it does
// past a more important centre piece, and the pieces under it follow; room
// kept for what is drawn anyway stays, and the centre pieces do not move.
TEST(HudLayout, CornerPiecesMovePastTheUnitsKeptClear) {
  const std::vector<Want> wants{want("a", Anchor::TopLeft, 50, {{Form::Full, {200, 100}}}),
                                want("b", Anchor::TopLeft, 50, {{Form::Full, {200, 40}}}),
                                want("c", Anchor::BottomLeft, 50, {{Form::Full, {200, 100}}}),
                                want("top", Anchor::Top, 90, {{Form::Full, {300, 40}}})};
  std::vector<Want> fixed = wants;
  fixed[0].fixed = true;
  const std::vector<Rect> clear{{50, 50, 150, 150}, {50, 700, 150, 750}, {400, 0, 600, 60}};
  const auto placed = layout(screen, wants, clear);
  EXPECT_EQ(placed[0].rect, (Rect{8, 156, 208, 256}));  // under the first unit, 6 points off
  EXPECT_EQ(placed[1].rect.top, 262);                    // the next one under it
  EXPECT_EQ(placed[2].rect, (Rect{8, 594, 208, 694}));  // above the second, from the bottom
  EXPECT_EQ(placed[3].rect.top, 8);                      // the banner stays where it stands
  for (const Placed& p : placed) EXPECT_NE(p.form, Form::Hidden) << p.name;
  const auto kept = layout(screen, fixed, clear);
  EXPECT_EQ(kept[0].rect.top, 8);
  EXPECT_EQ(layout(screen, wants)[0].rect.top, 8);  // nothing to keep clear
  // Moved out of its zone, a piece shrinks as it would for want of room.
  const std::vector<Want> tall{want("t", Anchor::TopLeft, 50, {{Form::Full, {200, 300}}, {Form::Small, {200, 30}}})};
  const std::vector<Rect> low{{0, 20, 300, 700}};
  EXPECT_EQ(layout(screen, tall, low)[0].form, Form::Small);
}

TEST(HudLayout, OfferReplacesAnOptionOfTheSameForm) {
  Want w;
  w.offer(Form::Full, {1, 1});
  w.offer(Form::Small, {2, 2});
  w.offer(Form::Full, {3, 3});
  ASSERT_EQ(w.options.size(), 2u);
  EXPECT_EQ(*w.option(Form::Full), (Size{3, 3}));
}

}  // namespace
}  // namespace client::hud_layout_test
