/*
 * Draws the hit panel into a RecordingPainter and checks the texts and places it recorded. Chips
 * are laid out first by strip_items and then handed to draw_panel, so both calls take the same
 * panel and picture height. Captions are wrapped separately by wrapped, which is tested on its own
 * with widths counted in characters.
 */
#include "client/range/hit_panel.hpp"

#include <gtest/gtest.h>

#include <memory>

#include "client/platform/recording_painter.hpp"

namespace hit_panel_test {

namespace hp = client::hit_preview;
using client::painter::RecordingPainter;
using client::painter::Rgba;
using client::painter::Shape;

// Hits are numbered from 1. Their reports are empty and the geometry has no parts, so the picture
// adds no text of its own to the counts below.
hp::Picture picture(std::size_t hits) {
  hp::Picture p;
  p.target = "Brick";
  p.geometry = std::make_shared<hp::Geometry>();
  for (std::size_t i = 0; i < hits; ++i) p.hits.emplace_back(sim::HitReport{}, static_cast<std::uint32_t>(i + 1));
  return p;
}

const hp::PlayClock still{hp::PlayClock::Still{}};
constexpr hp::Rect panel{{0, 0}, {240, 300}};

// Relies on the title being the first text drawn; no captions or chips are passed in.
std::string title(const hp::Picture& p) {
  RecordingPainter r;
  hp::draw_panel(r, panel, p, 200, {}, 1.0f, still, {});
  return r.texts().front();
}

TEST(HitPanel, Titles) {
  EXPECT_EQ(title(picture(1)), "Hit on Brick");
  EXPECT_EQ(title(picture(3)), "3 hits on Brick");
  hp::Picture seven = picture(7);
  // A pin holds a hit's number, counted from 1, not its index.
  seven.pinned = 5;
  EXPECT_EQ(title(seven), "Hit 5 of 7 on Brick");
}

TEST(HitPanel, ChipsOnlyForSeveralHitsOrOtherPictures) {
  RecordingPainter r;
  EXPECT_TRUE(hp::strip_items(r, panel, 200, picture(1), {}).empty());
  const auto six = hp::strip_items(r, panel, 200, picture(6), {});
  // The last four hits keep a chip each and the rest share one: 6 - 4 = 2 earlier, then 3, 4, 5
  // and 6.
  ASSERT_EQ(six.size(), 5u);
  EXPECT_EQ(six[0].label, "+2 earlier");
  EXPECT_EQ(six[0].key, hp::StripKey{hp::StripKey::Earlier{}});
  EXPECT_EQ(six[1].label, "3");
  EXPECT_EQ(six[4].key, (hp::StripKey{hp::StripKey::Hit{6}}));
  EXPECT_FLOAT_EQ(six[0].rect.min.x, 7.0f);
  EXPECT_FLOAT_EQ(six[0].rect.min.y, 224.0f);
  EXPECT_FLOAT_EQ(six[1].rect.min.x, six[0].rect.max.x + 3);
}

TEST(HitPanel, AChipThatDoesNotFitIsLeftOutButANarrowerOneAfterItStays) {
  RecordingPainter r;
  // 6.9 points a character: the long name's chip is 367 points wide.
  auto wide = std::make_shared<hp::Picture>(picture(1));
  wide->target = std::string(48, 'w');
  auto narrow = std::make_shared<hp::Picture>(picture(1));
  narrow->target = "b";
  const std::vector<std::shared_ptr<hp::Picture>> others{wide, narrow};
  const auto chips = hp::strip_items(r, panel, 200, picture(1), others);
  ASSERT_EQ(chips.size(), 1u);
  EXPECT_EQ(chips[0].label, "b (1)");
  // The key is the picture's index in `others`, not the chip's place in the strip, so it stays 1
  // although the picture at index 0 got no chip.
  EXPECT_EQ(chips[0].key, (hp::StripKey{hp::StripKey::Other{1}}));
}

TEST(HitPanel, WrappedLinesAreIndentedAndCut) {
  RecordingPainter r;  // 7.2 points a character at size 12
  const std::vector<hp::CaptionLine> lines{{"aaaa bbbb cccc dddd", Rgba::opaque(1, 2, 3)}, {"x", Rgba::opaque(4, 5, 6)}};
  // 12 + 72 points: ten characters a line.
  const auto out = hp::wrapped(r, lines, 84, 7);
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[0].text, "aaaa bbbb");
  // The four blanks are not counted at full width: 13 characters would take 93.6 points, more than
  // the 84 given.
  EXPECT_EQ(out[1].text, "    cccc dddd");
  EXPECT_EQ(out[1].colour, Rgba::opaque(1, 2, 3));
  EXPECT_EQ(out[2].text, "x");
  // Lines left out are marked on the last one kept.
  const auto cut = hp::wrapped(r, lines, 84, 2);
  ASSERT_EQ(cut.size(), 2u);
  // The last word gives way to the mark.
  EXPECT_EQ(cut[1].text, "    cccc\u2026");
  // A break never splits a figure from its unit.
  const auto figures = hp::wrapped(r, std::vector<hp::CaptionLine>{{"went through 10 mm", Rgba::opaque(1, 2, 3)}}, 120, 7);
  // 120 less the 12 leaves 108 points, fifteen characters, exactly "went through 10"; the break
  // moves back before the figure.
  ASSERT_EQ(figures.size(), 2u);
  EXPECT_EQ(figures[0].text, "went through");
  EXPECT_EQ(figures[1].text, "    10 mm");
}

TEST(HitPanel, CaptionsFollowTheChips) {
  RecordingPainter r;
  hp::Picture three = picture(3);
  const auto chips = hp::strip_items(r, panel, 100, three, {});
  const std::vector<hp::CaptionLine> lines{{"one", Rgba::opaque(255, 255, 255)}};
  hp::draw_panel(r, panel, three, 100, lines, 1.0f, still, chips);
  const auto texts = r.of(Shape::Text);
  ASSERT_EQ(texts.size(), 1u + 3u + 1u);  // title, three chips, one line
  EXPECT_EQ(texts.back()->text, "one");
  EXPECT_FLOAT_EQ(texts.back()->points[0].y, 20 + 100 + 5 + 18);
}

}  // namespace hit_panel_test
