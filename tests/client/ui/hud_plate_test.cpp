#include "client/ui/hud_plate.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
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
  // A room made for the very text, a float rounding short of it, holds it;
  // a room a visible part of a point short does not.
  EXPECT_EQ(clip_text(p, "fits", 24.0f - 1e-4f, 10), "fits");
  EXPECT_EQ(clip_text(p, "fits", 23.5f, 10), "fi…");
}

TEST(HudPlate, RowsHeightsWidthsAndThePlate) {
  RecordingPainter p;
  const std::vector<Row> rows{{Row::Title{"Turrets"}}, {Row::Text{"a long text row", {255, 0, 0, 255}}}};
  EXPECT_EQ(plate_height(rows), 12.0f + 19.0f + 17.0f);
  EXPECT_EQ(rows_width(p, rows, 200.0f), 218.0f);            // every need below the minimum
  EXPECT_EQ(rows_width(p, rows, 10.0f), std::ceil(15 * 7.8f + 18.0f));  // the widest row at size 13
  draw_plate(p, hud_layout::Rect{0, 0, 100, 48}, rows);
  ASSERT_EQ(p.count(Shape::FillRect), 1u);
  // Dark enough that a bright line of the world under it does not read
  // through its text.
  EXPECT_EQ(p.of(Shape::FillRect)[0]->colour, (painter::Rgba{0, 0, 0, 225}));
  const auto texts = p.of(Shape::Text);
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0]->points[0], (painter::Point{8, 6}));
  EXPECT_EQ(texts[0]->colour, muted);
  EXPECT_EQ(texts[1]->points[0], (painter::Point{8, 25}));
  EXPECT_EQ(texts[1]->text, "a long te…");  // ten characters in the inner width of 84 points
}

}  // namespace
}  // namespace client::hud_plate_test

namespace client::hud_plate_test {
namespace {

TEST(HudPlate, WrapTextBreaksAtSingleSpaces) {
  RecordingPainter p;
  EXPECT_EQ(wrap_text(p, "", 100, 10), (std::vector<std::string>{""}));
  EXPECT_EQ(wrap_text(p, "enormousword", 12, 10), (std::vector<std::string>{"enormousword"}));
  EXPECT_EQ(wrap_text(p, "ab  cd", 100, 10), (std::vector<std::string>{"ab  cd"}));
  EXPECT_EQ(wrap_text(p, "one two three", 45, 10), (std::vector<std::string>{"one two", "three"}));
  // Never between a number and its unit, nor beside an operator between
  // numbers: the break moves to the space before the figure.
  EXPECT_EQ(wrap_text(p, "top speed now 30 km/h", 100, 10), (std::vector<std::string>{"top speed now", "30 km/h"}));
  EXPECT_EQ(wrap_text(p, "spread 5.3 ± 1.8 mm", 66, 10), (std::vector<std::string>{"spread", "5.3 ± 1.8 mm"}));
}

TEST(HudPlate, EveryRowKindHasItsHeightAndNeed) {
  RecordingPainter p;
  const std::vector<Row> rows{{Row::Title{"t"}}, {Row::Gauge{0.5, green}}};
  EXPECT_EQ(plate_height(rows), 41.0f);
  const std::vector<Row> all{{Row::Title{"a"}},
                             {Row::Text{"b", light}},
                             {Row::Detail{"c", muted}},
                             {Row::Bar{"L", "ready", 0.5, green, 92, light}},
                             {Row::Meter{"Fuel", "10 L", 0.5, 52, amber}},
                             {Row::Gauge{0.5, green}},
                             {Row::Counts{{{"AP", muted, 0}, {"HE", muted, 4}}}},
                             {Row::Dots{"Crew", {{light, true, false}, {light, false, true}}, "1 of 2", amber}}};
  EXPECT_EQ(plate_height(all), 12.0f + 19 + 17 + 17 + 18 + 17 + 10 + 17 + 18);
  // The bar's need: its text at 11 plus the label width plus 16.
  const std::vector<Row> bar{all[3]};
  EXPECT_EQ(rows_width(p, bar, 0), std::ceil(5 * 6.6f + 92 + 16 + 18));
  draw_plate(p, {0, 0, 300, plate_height(all)}, all);
  // A count of 0 is red; a crossed dot has its cross, a ringed one its ring.
  bool red_zero = false;
  for (const auto* t : p.of(Shape::Text)) red_zero = red_zero || (t->text == "0" && t->colour == red);
  EXPECT_TRUE(red_zero);
  EXPECT_EQ(p.count(Shape::Line), 2u);
  EXPECT_EQ(p.count(Shape::Circle), 1u);
  // Painting is held to the plate, and the bar's text to its bar: from the
  // label width (8 + 92) to the inner edge (300 - 8), 14 high at the row's top.
  const auto clips = p.of(Shape::Clip);
  ASSERT_EQ(clips.size(), 2u);
  EXPECT_EQ(clips[1]->points, (std::vector<painter::Point>{{100, 6 + 19 + 17 + 17}, {292, 6 + 19 + 17 + 17 + 14}}));
  EXPECT_EQ(p.count(Shape::Unclip), 2u);
}

TEST(HudPlate, LinesFadeAndKeepTheirLast) {
  RecordingPainter p;
  const Lines lines{{{"one", light, 0.5f}, {"two", light, 1.0f}, {"three", light, 1.0f}}, 13.0f, 0};
  EXPECT_EQ(lines.last(2).lines.size(), 2u);
  EXPECT_EQ(lines.last(2).lines[0].text, "two");
  EXPECT_EQ(lines.last(9).lines.size(), 3u);
  EXPECT_EQ(lines.height(), 3 * 22.0f - 5);
  lines.last(3).draw(p, {0, 0, 300, 100});
  EXPECT_EQ(p.of(Shape::FillRect)[0]->colour.a, 75);
  EXPECT_EQ(p.of(Shape::Text)[0]->colour, scaled(light, 0.5f));
}

TEST(HudPlate, AlarmPlatesByStyle) {
  RecordingPainter p;
  std::vector<Alarm> five;
  for (int i = 0; i < 5; ++i) five.push_back({"FIRE", "a rack burns", AlarmLevel::Fire});
  const AlarmPlates single = alarm_plates(p, five, 2, 0, 0, 400);
  ASSERT_EQ(single.plates.size(), 1u);
  EXPECT_EQ(single.plates[0].lines, (std::vector<std::string>{"+4 more"}));
  EXPECT_FALSE(single.more);
  const AlarmPlates compact = alarm_plates(p, five, 1, 0, 0, 400);
  EXPECT_EQ(compact.plates.size(), 3u);
  ASSERT_TRUE(compact.more);
  EXPECT_EQ(compact.more->top, 93);
  const std::vector<Alarm> wordy{{"OUT OF FUEL", std::string(200, 'x') + " a b c d e f g h i j k", AlarmLevel::Critical}};
  const AlarmPlates full = alarm_plates(p, wordy, 0, 0, 0, 300);
  EXPECT_EQ(full.plates[0].lines.size(), 2u);
  EXPECT_EQ(full.plates[0].rect.height(), 38 + 32);
  std::vector<Alarm> mixed{{"n", "", AlarmLevel::Notice}, {"c1", "", AlarmLevel::Critical},
                           {"f", "", AlarmLevel::Fire}, {"c2", "", AlarmLevel::Critical}};
  sort_alarms(mixed);
  EXPECT_EQ(mixed[0].title, "f");
  EXPECT_EQ(mixed[1].title, "c1");
  EXPECT_EQ(mixed[2].title, "c2");
  EXPECT_EQ(alarms_size(p, {}, 0, 300), (hud_layout::Size{0, 0}));
}

// No alarm's sentence is cut. In the compact styles a side text that does
// not fit beside its title goes under it on as many lines as it needs (the
// recording painter's text is 0.6 x its size a character: "ENGINE OUT" at 15
// is 90 wide, "crew repairing, about 44 s" at 12 is 187.2); the full style
// keeps every line of its text.
TEST(HudPlate, AlarmTextsGoUnderTheirTitleRatherThanBeingCut) {
  RecordingPainter p;
  const std::vector<Alarm> engine{{"ENGINE OUT", "crew repairing, about 44 s", AlarmLevel::Critical}};
  struct Case {
    const char* what;
    std::vector<Alarm> alarms;
    int style;
    float width;
    std::vector<std::string> lines;
    bool under;
    hud_layout::Size size;
  };
  const std::string loading = "the gunner of 'main gun' is loading, and the gun is not laid while he loads";
  const std::string driver = "the driver is dead and nobody is free to take his place, so the vehicle cannot move";
  const Case cases[] = {
      // 90 + 197.2 + 24 = 311.2 fits 400: beside the title, one row.
      {"beside", engine, 1, 400, {"crew repairing, about 44 s"}, false, {311.2f, 27}},
      // Not in 300: under the title, 27 + 15 high, as wide as the text + 24.
      {"under", engine, 1, 300, {"crew repairing, about 44 s"}, true, {211.2f, 42}},
      // Broken to 276 (300 less 24) at 38 characters a line.
      {"under, two lines", {{"LOADER DOWN", loading, AlarmLevel::Critical}}, 2, 300,
       {"the gunner of 'main gun' is loading,", "and the gun is not laid while he loads"}, true, {297.6f, 57}},
      // The full style wraps to 264 at 13 (33 characters) and keeps all three lines.
      {"full, three lines", {{"NO DRIVER", driver, AlarmLevel::Critical}}, 0, 300,
       {"the driver is dead and nobody is", "free to take his place, so the", "vehicle cannot move"}, false, {285.6f, 38 + 48}},
  };
  for (const Case& c : cases) {
    const AlarmPlates laid = alarm_plates(p, c.alarms, c.style, 0, 0, c.width);
    ASSERT_EQ(laid.plates.size(), 1u) << c.what;
    EXPECT_EQ(laid.plates[0].lines, c.lines) << c.what;
    EXPECT_EQ(laid.plates[0].under, c.under) << c.what;
    EXPECT_NEAR(laid.plates[0].rect.width(), c.size.w, 0.01) << c.what;
    EXPECT_NEAR(laid.plates[0].rect.height(), c.size.h, 0.01) << c.what;
    // Painted as laid out: every line whole, none with an ellipsis.
    RecordingPainter q;
    const hud_layout::Rect r{0, 0, c.width, laid.plates[0].rect.height()};
    const hud_layout::Form form = c.style == 0 ? hud_layout::Form::Full
                                  : c.style == 1 ? hud_layout::Form::Medium
                                                 : hud_layout::Form::Small;
    draw_alarms(q, r, form, c.alarms, c.width, 0.0);
    const std::vector<std::string> texts = q.texts();
    for (const std::string& line : c.lines)
      EXPECT_NE(std::find(texts.begin(), texts.end(), line), texts.end()) << c.what << ": " << line;
    for (const std::string& text : texts) EXPECT_EQ(text.find("\u2026"), std::string::npos) << c.what << ": " << text;
  }
}

// A text broken to fit stays one entry: its rest follows it with no gap
// between the boxes, and the smaller forms keep whole entries.
TEST(HudPlate, LinesBrokenToFitKeepTheirEntriesWhole) {
  RecordingPainter p;
  const Lines lines{{{"one two three", light, 1.0f}, {"four", amber, 0.5f}}, 10.0f, 0};
  // 60 points less the box's 12: eight characters a line.
  const Lines wrapped = lines.wrapped(p, 60);
  ASSERT_EQ(wrapped.lines.size(), 3u);
  EXPECT_EQ(wrapped.lines[0], (Line{"one two", light, 1.0f, false}));
  EXPECT_EQ(wrapped.lines[1], (Line{"three", light, 1.0f, true}));
  EXPECT_EQ(wrapped.lines[2], (Line{"four", amber, 0.5f, false}));
  EXPECT_EQ(wrapped.height(), 14 + 14 + 5 + 14);
  EXPECT_EQ(wrapped.last(1).lines.size(), 1u);
  EXPECT_EQ(wrapped.last(2).lines.size(), 3u);
  wrapped.draw(p, {0, 0, 60, 100});
  const auto boxes = p.of(Shape::FillRect);
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[1]->points[0].y, 14);  // right under the first
  EXPECT_EQ(boxes[2]->points[0].y, 33);
  for (const auto* t : p.of(Shape::Text)) EXPECT_EQ(t->text.find("…"), std::string::npos) << t->text;
}

// A banner drops its parts from the one that matters least until it fits
// the room, keeps its parts of rank 0 in its smallest form, and breaks that
// form into lines rather than let it outgrow the room.
TEST(HudPlate, BannersShrinkByTheirPartsAndNeverOutgrowTheirRoom) {
  RecordingPainter p;  // six points a character at size 10
  const std::vector<BannerPart> parts{
      {"Team 1 3  :  0 Team 2", 2}, {"first to 10", 3}, {"4:12 left", 1}, {"replay 1:23 / 5:00", 0}};
  const std::string gap = "   \u00b7   ";
  const std::string a = "Team 1 3  :  0 Team 2", b = "first to 10", c = "4:12 left", d = "replay 1:23 / 5:00";
  EXPECT_EQ(banner_text(parts), a + gap + b + gap + c + gap + d);
  struct Case {
    float widest;
    std::vector<std::pair<hud_layout::Form, std::vector<std::string>>> forms;
  };
  using F = hud_layout::Form;
  const Case cases[] = {
      // 80 characters: 500 points whole; without the limit 62 (392).
      {600, {{F::Full, {a + gap + b + gap + c + gap + d}}, {F::Medium, {a + gap + c + gap + d}}, {F::Small, {d}}}},
      {400, {{F::Full, {a + gap + b + gap + c + gap + d}}, {F::Medium, {a + gap + c + gap + d}}, {F::Small, {d}}}},
      // Without the score too: 34 characters, 224 points.
      {300, {{F::Full, {a + gap + b + gap + c + gap + d}}, {F::Medium, {c + gap + d}}, {F::Small, {d}}}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.widest);
    const Banner banner = hud_plate::banner(p, parts, 10, light, k.widest);
    ASSERT_EQ(banner.forms.size(), k.forms.size());
    for (std::size_t i = 0; i < k.forms.size(); ++i) {
      EXPECT_EQ(banner.forms[i].form, k.forms[i].first);
      EXPECT_EQ(banner.forms[i].lines, k.forms[i].second);
    }
  }
  const Banner wide = hud_plate::banner(p, parts, 10, light, 600);
  EXPECT_EQ(wide.form(F::Full)->size, (hud_layout::Size{500, 20}));
  EXPECT_EQ(wide.form(F::Small)->size, (hud_layout::Size{18 * 6 + 20, 20}));

  // One part only: no smaller form that fits one line, so it breaks into two.
  const std::vector<BannerPart> outcome{{"Defeat: the other team wins", 0}};
  const Banner broken = hud_plate::banner(p, outcome, 10, amber, 120);
  ASSERT_EQ(broken.forms.size(), 2u);
  EXPECT_EQ(broken.forms[1].form, F::Small);
  EXPECT_EQ(broken.forms[1].lines, (std::vector<std::string>{"Defeat: the", "other team wins"}));
  EXPECT_EQ(broken.forms[1].size, (hud_layout::Size{15 * 6 + 20, 2 * 14 + 6}));
  broken.draw(p, {0, 0, 110, 34}, F::Small);
  const auto texts = p.of(Shape::Text);
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0]->text, "Defeat: the");
  EXPECT_EQ(texts[0]->points[0].y, 10);
  EXPECT_EQ(texts[1]->points[0].y, 24);
  EXPECT_EQ(texts[1]->colour, amber);

  // Without a part of rank 0 the one that stays longest is the smallest
  // form; equal ranks go from the last.
  const std::vector<BannerPart> no_clock{{"score", 1}, {"limit", 1}, {"more", 2}};
  const Banner kept = hud_plate::banner(p, no_clock, 10, light, 60);
  ASSERT_EQ(kept.forms.size(), 2u);
  EXPECT_EQ(kept.forms[1].form, F::Medium);
  EXPECT_EQ(kept.forms[1].lines, (std::vector<std::string>{"score"}));
  EXPECT_TRUE(hud_plate::banner(p, {}, 10, light, 60).forms.size() == 1u);
}

}  // namespace
}  // namespace client::hud_plate_test
