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
// kept for what is drawn anyway stays. The banner over the third unit has
// no room beside it in its zone and no smaller form: it gives way.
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
  EXPECT_EQ(placed[3].form, Form::Hidden);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_NE(placed[i].form, Form::Hidden) << placed[i].name;
  const auto kept = layout(screen, fixed, clear);
  EXPECT_EQ(kept[0].rect.top, 8);
  EXPECT_EQ(layout(screen, wants)[0].rect.top, 8);  // nothing to keep clear
  // Moved out of its zone, a piece shrinks as it would for want of room.
  const std::vector<Want> tall{want("t", Anchor::TopLeft, 50, {{Form::Full, {200, 300}}, {Form::Small, {200, 30}}})};
  const std::vector<Rect> low{{0, 20, 300, 700}};
  EXPECT_EQ(layout(screen, tall, low)[0].form, Form::Small);
}

// A piece of a centred stack keeps its row and moves aside off a unit kept
// clear, the shorter way that stays in its zone (the top column's runs from
// 150 to 850 on this screen, the bottom's from 200 to 800), left on a tie;
// with no such room it shrinks, and without a smaller form it gives way. A
// room kept for what is drawn anyway never moves. The figures are worked
// out by hand from the unit's edges and the 6-point gap.
TEST(HudLayout, CentredPiecesMoveAsideOffTheUnitsKeptClear) {
  struct Case {
    const char* what;
    Want piece;
    std::vector<Rect> clear;
    Form form;
    Rect rect;
  };
  const Size banner{300, 40};
  const auto top = [&](std::vector<std::pair<Form, Size>> options) { return want("top", Anchor::Top, 85, options); };
  Want room = want("room", Anchor::Bottom, 99, {{Form::Full, {200, 50}}});
  room.fixed = true;
  const Case cases[] = {
      {"right of a unit left of the middle", top({{Form::Full, banner}}), {{420, 20, 520, 60}}, Form::Full,
       {526, 8, 826, 48}},
      {"left of a unit right of the middle", top({{Form::Full, banner}}), {{480, 20, 600, 60}}, Form::Full,
       {174, 8, 474, 48}},
      {"no room either side: the small form, beside it", top({{Form::Full, banner}, {Form::Small, {100, 20}}}),
       {{400, 0, 600, 60}}, Form::Small, {294, 8, 394, 28}},
      {"no room either side and nothing smaller", top({{Form::Full, banner}}), {{400, 0, 600, 60}}, Form::Hidden,
       empty_rect()},
      {"a gap between two units too narrow", top({{Form::Full, banner}}), {{330, 20, 420, 60}, {580, 20, 680, 60}},
       Form::Hidden, empty_rect()},
      {"a unit below its row leaves it be", top({{Form::Full, banner}}), {{400, 60, 600, 100}}, Form::Full,
       {350, 8, 650, 48}},
      {"at the bottom, left on a tie", want("bottom", Anchor::Bottom, 50, {{Form::Full, {200, 50}}}),
       {{450, 700, 550, 760}}, Form::Full, {244, 742, 444, 792}},
      {"over the middle, still off the unit", want("centre", Anchor::Centre, 95, {{Form::Full, {300, 400}}}),
       {{480, 380, 520, 420}}, Form::Full, {174, 8, 474, 408}},
      {"a room stays", room, {{450, 700, 550, 760}}, Form::Full, {400, 742, 600, 792}},
  };
  for (const Case& c : cases) {
    const std::vector<Want> wants{c.piece};
    const auto placed = layout(screen, wants, c.clear);
    EXPECT_EQ(placed[0].form, c.form) << c.what;
    EXPECT_EQ(placed[0].rect, c.rect) << c.what;
  }
  // The column under a piece moved aside stacks on below it as before.
  const std::vector<Want> column{top({{Form::Full, banner}}), want("next", Anchor::Top, 80, {{Form::Full, {200, 30}}})};
  const auto stacked = layout(screen, column, std::vector<Rect>{{420, 20, 520, 60}});
  EXPECT_EQ(stacked[1].rect, (Rect{526, 54, 726, 84}));
}

// A kept piece (the objective plate) is never hidden: in its smallest form,
// where it can neither step aside nor shrink, it stays over the unit, and a
// lesser piece in its way gives way; a corner piece moves past it, even one
// opened to the top priority.
TEST(HudLayout, AKeptPieceIsNeverHidden) {
  Want kept = want("objective", Anchor::Top, 85, {{Form::Full, {480, 100}}, {Form::Small, {300, 48}}});
  kept.kept = true;
  const std::vector<Rect> under{{400, 0, 600, 60}};  // no room either side in its row
  {
    const std::vector<Want> wants{kept};
    const auto placed = layout(screen, wants, under);
    EXPECT_EQ(placed[0].form, Form::Small);
    EXPECT_EQ(placed[0].rect, (Rect{350, 8, 650, 56}));
  }
  {
    // A corner piece of the top priority (one the pointer opened) moves
    // down past it rather than standing on it.
    Want side = want("side", Anchor::TopLeft, 254, {{Form::Full, {350, 100}}});
    const std::vector<Want> wants{kept, side};
    const auto placed = layout(screen, wants, under);
    EXPECT_EQ(placed[0].form, Form::Small);
    EXPECT_EQ(placed[1].form, Form::Full);
    EXPECT_EQ(placed[1].rect, (Rect{8, 62, 358, 162}));
  }
  {
    // Without it being kept, the same plate goes.
    Want plain = kept;
    plain.kept = false;
    const std::vector<Want> wants{plain};
    EXPECT_EQ(layout(screen, wants, under)[0].form, Form::Hidden);
  }
  {
    // Two kept pieces on each other both stay.
    Want other = kept;
    other.name = "other";
    other.anchor = Anchor::TopLeft;
    other.options = {{Form::Full, {350, 100}}};
    const std::vector<Want> wants{kept, other};
    const auto placed = layout(screen, wants, under);
    EXPECT_NE(placed[0].form, Form::Hidden);
    EXPECT_NE(placed[1].form, Form::Hidden);
  }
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
