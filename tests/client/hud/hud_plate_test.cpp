#include "client/hud/hud_plate.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "client/platform/recording_painter.hpp"

namespace client::hud_plate_test {
namespace {

using namespace client::hud_plate;
using painter::RecordingPainter;
using painter::Shape;

// The recording painter measures 0.6 of the size per character: 6 points
// a character at size 10.
TEST(HudPlate, ClipTextKeepsTheLongestStartThatFitsWithAnEllipsis) {
  RecordingPainter p;
  EXPECT_EQ(clip_text(p, "fits", 24, 10), "fits");
  // "first…" is 36 points; the space before the cut goes.
  EXPECT_EQ(clip_text(p, "first second", 40, 10), "first…");
  EXPECT_EQ(clip_text(p, "first second", 1, 10), "…");
  EXPECT_EQ(clip_text(p, "x", 1, 10), "…");
  EXPECT_EQ(clip_text(p, "héllo wörld", 30, 10), "héll…");  // cut between characters, never inside one
  EXPECT_EQ(clip_text(p, "", 0, 10), "");
}

TEST(HudPlate, RowsHeightsWidthsAndThePlate) {
  RecordingPainter p;
  const std::vector<Row> rows{{Row::Title{"Turrets"}}, {Row::Text{"a long text row", {255, 0, 0, 255}}}};
  EXPECT_EQ(plate_height(rows), 12.0f + 19.0f + 17.0f);
  EXPECT_EQ(rows_width(p, rows, 200.0f), 218.0f);            // every need below the minimum
  EXPECT_EQ(rows_width(p, rows, 10.0f), std::ceil(15 * 7.8f + 18.0f));  // the widest row at size 13
  draw_plate(p, hud_layout::Rect{0, 0, 100, 48}, rows);
  ASSERT_EQ(p.count(Shape::FillRect), 1u);
  EXPECT_EQ(p.of(Shape::FillRect)[0]->colour, (painter::Rgba{0, 0, 0, 150}));
  const auto texts = p.of(Shape::Text);
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0]->points[0], (painter::Point{8, 6}));
  EXPECT_EQ(texts[0]->colour, muted);
  EXPECT_EQ(texts[1]->points[0], (painter::Point{8, 25}));
  EXPECT_EQ(texts[1]->text, "a long te…");  // ten characters in the inner width of 84 points
}

}  // namespace
}  // namespace client::hud_plate_test
