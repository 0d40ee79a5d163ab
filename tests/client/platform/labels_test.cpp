// The canvases' labels set apart: the placing rule (inside the area, off
// each other and off the boxes kept clear, the more important first, within
// its part, shown on hover when there is no room) and the board that
// gathers a frame's labels and paints them.
#include "client/platform/labels.hpp"
#include "client/platform/recording_painter.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using namespace client;
using labels::Box;
using labels::Fate;
using labels::Placed;
using labels::Want;
using painter::Point;

namespace {

const Box area{0, 0, 400, 300};

// A label 60 by 14 whose box is centred `lift` points above its point.
Want above(Point p, int priority = 0, float lift = 12) {
  return {p, {p.x - 30, p.y - lift - 7, p.x + 30, p.y - lift + 7}, priority, std::nullopt};
}

::testing::AssertionResult apart(std::span<const Placed> placed, const Box& within, std::span<const Box> clear) {
  for (std::size_t i = 0; i < placed.size(); ++i) {
    if (placed[i].fate == Fate::Hidden) continue;
    if (!within.holds(placed[i].box)) return ::testing::AssertionFailure() << "label " << i << " leaves the area";
    for (const Box& c : clear)
      if (placed[i].box.overlaps(c)) return ::testing::AssertionFailure() << "label " << i << " on a box kept clear";
    for (std::size_t j = i + 1; j < placed.size(); ++j)
      if (placed[j].fate != Fate::Hidden && placed[i].box.overlaps(placed[j].box))
        return ::testing::AssertionFailure() << "labels " << i << " and " << j << " lie on each other";
  }
  return ::testing::AssertionSuccess();
}

}  // namespace

TEST(LabelPlace, EachStaysWhereAskedUnlessItCannot) {
  // Alone: where asked. Across the area's right edge ("11 m" at a ruler's
  // end, a unit's name near the edge): pulled in whole, not moved away.
  const Want lone = above({100, 100});
  const Want edge = above({390, 100});
  const std::vector<Want> wants{lone, edge};
  const auto placed = labels::place(wants, area, {});
  EXPECT_EQ(placed[0], (Placed{lone.asked, Fate::Asked}));
  EXPECT_EQ(placed[1].fate, Fate::Asked);
  EXPECT_EQ(placed[1].box, (Box{340, 81, 400, 95}));

  // Whatever names a point off the area is left out.
  const std::vector<Want> off{above({450, 100})};
  EXPECT_EQ(labels::place(off, area, {})[0].fate, Fate::Hidden);
}

TEST(LabelPlace, OnEachOtherTheMoreImportantKeepsItsPlace) {
  // Two mount names on one spot: the more important stays, the other moves
  // off it along the way it leans from its point (upward), however they
  // were given.
  const Want low = above({200, 150}, 1), high = above({205, 152}, 2);
  for (const bool high_first : {false, true}) {
    const std::vector<Want> wants = high_first ? std::vector{high, low} : std::vector{low, high};
    const auto placed = labels::place(wants, area, {});
    const std::size_t h = high_first ? 0 : 1, l = 1 - h;
    EXPECT_EQ(placed[h], (Placed{high.asked, Fate::Asked}));
    EXPECT_EQ(placed[l].fate, Fate::Moved);
    EXPECT_LT(placed[l].box.y1, placed[h].box.y0 + 0.5f) << "moved upward, off the other";
    EXPECT_NEAR(placed[l].box.centre().x, low.asked.centre().x, 0.5f);
    EXPECT_TRUE(apart(placed, area, {}));
  }

  // A station disc kept clear pushes a name off it the same way, and never
  // onto the point the name belongs to.
  const Box disc{185, 125, 215, 145};
  const std::vector<Want> named{above({200, 150})};
  const auto placed = labels::place(named, area, std::span(&disc, 1));
  EXPECT_EQ(placed[0].fate, Fate::Moved);
  EXPECT_TRUE(apart(placed, area, std::span(&disc, 1)));
  EXPECT_FALSE(placed[0].box.contains({200, 150}));
}

TEST(LabelPlace, ALabelWrittenInItsPartStaysInIt) {
  // "150 kW" centred in its engine, the gizmo's square on it: moved within
  // the engine while there is room, else hidden; never out of the part.
  const Box engine{100, 100, 200, 160};
  const Want kw{{150, 130}, {130, 124, 170, 136}, 5, engine};
  const Box gizmo{140, 120, 160, 140};
  const std::vector<Want> wants{kw};
  const auto placed = labels::place(wants, area, std::span(&gizmo, 1));
  EXPECT_EQ(placed[0].fate, Fate::Moved);
  EXPECT_TRUE(engine.holds(placed[0].box));
  EXPECT_FALSE(placed[0].box.overlaps(gizmo));

  const Box small{125, 120, 175, 140};  // a part hardly larger than its text
  const std::vector<Want> tight{{kw.anchor, kw.asked, 5, small}};
  EXPECT_EQ(labels::place(tight, area, std::span(&gizmo, 1))[0].fate, Fate::Hidden);
  // A part across the canvas's bottom edge: its text within what shows of
  // it; once its middle has gone past the edge, left out.
  const Box cut{100, 270, 200, 320};
  const std::vector<Want> low{{{150, 295}, {130, 289, 170, 301}, 5, cut}};
  const auto pulled = labels::place(low, area, {});
  EXPECT_EQ(pulled[0].fate, Fate::Asked);
  EXPECT_EQ(pulled[0].box, (Box{130, 288, 170, 300}));
  const std::vector<Want> lower{{{150, 305}, {130, 299, 170, 311}, 5, Box{100, 280, 200, 330}}};
  EXPECT_EQ(labels::place(lower, area, {})[0].fate, Fate::Hidden);
}

TEST(LabelPlace, WithoutRoomShownOnHoverAndTheOthersMakeWay) {
  // Walls all round the point but its own spot, which a more important
  // label takes.
  const Point p{200, 150};
  const std::vector<Box> walls{{0, 0, 400, 120}, {0, 150, 400, 300}, {0, 0, 150, 300}, {250, 0, 400, 300}};
  const Want mine = above(p, 1), theirs = above({200, 145}, 2, 7);
  const std::vector<Want> wants{mine, theirs};
  const auto placed = labels::place(wants, area, walls);
  EXPECT_EQ(placed[0].fate, Fate::Hidden);
  EXPECT_EQ(placed[1].fate, Fate::Asked);

  // The pointer on its point (or its asked box) names it; shown first, it
  // takes its spot, and the other has no room left.
  EXPECT_EQ(labels::pointed(wants, placed, {203, 152}), 0u);
  EXPECT_EQ(labels::pointed(wants, placed, {200, 140}), 0u);
  EXPECT_FALSE(labels::pointed(wants, placed, {300, 250}));
  const auto hovered = labels::place(wants, area, walls, 0);
  EXPECT_EQ(hovered[0], (Placed{mine.asked, Fate::Asked}));
  EXPECT_EQ(hovered[1].fate, Fate::Hidden);
}

TEST(LabelPlace, ACrowdEndsApartAndInside) {
  // Fifty names on a small canvas round a few points: whatever shows is
  // whole, inside, apart and off the boxes kept clear.
  std::mt19937 random(79);
  std::uniform_real_distribution<float> x(0, 400), y(0, 300), w(20, 120);
  std::vector<Want> wants;
  for (int i = 0; i < 50; ++i) {
    const Point p{x(random), y(random)};
    const float half = w(random) / 2;
    wants.push_back({p, {p.x - half, p.y - 20, p.x + half, p.y - 6}, i % 4, std::nullopt});
  }
  const std::vector<Box> clear{{50, 50, 90, 90}, {300, 200, 340, 240}};
  const auto placed = labels::place(wants, area, clear);
  EXPECT_TRUE(apart(placed, area, clear));
  const auto shown = std::count_if(placed.begin(), placed.end(), [](const Placed& p) { return p.fate != Fate::Hidden; });
  EXPECT_GT(shown, 25);
}

TEST(LabelBoard, GathersPlacesAndPaintsWithLeaders) {
  painter::RecordingPainter p;
  const labels::Label name{.text = "main gun", .size = 10, .colour = {110, 150, 200, 255}, .anchor = {200, 150},
                           .at = {200, 146}, .side = {painter::Across::Centre, painter::Down::Bottom}};

  // Without a board: painted at once where asked, plate first.
  labels::Label plated = name;
  plated.plate = labels::Plate{};
  labels::put(p, plated);
  ASSERT_EQ(p.primitives.size(), 2u);
  EXPECT_EQ(p.primitives[0].shape, painter::Shape::FillRect);
  EXPECT_EQ(p.texts(), std::vector<std::string>{"main gun"});
  EXPECT_EQ(p.primitives[0].points[0], (Point{173, 133}));  // 8 characters of 6 points, centred, 10 high, and 3 round
  EXPECT_EQ(p.primitives[1].points[0], (Point{176, 136}));
  p.clear();

  // With one: nothing until the board paints. A station letter painted at
  // once on the spot pushes the name off it, with a leader back to its point.
  labels::Board board(area);
  p.set_board(&board);
  labels::put(p, name);
  p.text({200, 141}, {painter::Across::Centre, painter::Down::Centre}, 10, {255, 255, 255, 255}, "D");
  EXPECT_EQ(p.texts(), std::vector<std::string>{"D"});
  EXPECT_EQ(board.labels().size(), 1u);
  ASSERT_EQ(board.kept_clear().size(), 1u);
  board.paint(p, std::nullopt);
  EXPECT_TRUE(board.labels().empty());
  EXPECT_EQ(board.kept_clear().size(), 0u) << "painting keeps nothing for the next frame, nor its own texts";
  ASSERT_EQ(p.count(painter::Shape::Text), 2u);
  ASSERT_EQ(p.count(painter::Shape::Line), 1u);
  const painter::Primitive& leader = *p.of(painter::Shape::Line)[0];
  EXPECT_EQ(leader.points[0], name.anchor);
  const painter::Primitive& moved = *p.of(painter::Shape::Text)[1];
  EXPECT_EQ(moved.anchor, name.side);
  const Box letter{197, 136, 203, 146}, text = labels::box_at(moved.points[0], moved.anchor, {48, 10});
  EXPECT_FALSE(text.overlaps(letter));
  EXPECT_EQ(text, (Box{176, 126, 224, 136})) << "the nearest free spot, straight up";
}

TEST(LabelBoard, TheHiddenLabelThePointerRestsOnShows) {
  painter::RecordingPainter p;
  labels::Board board({0, 0, 200, 100});
  // A mount name with no spot but its own, which a text painted at once
  // already holds; the band left beside its point is no wider than it.
  const labels::Label name{.text = "left quarter turret", .size = 10, .anchor = {100, 50}, .at = {100, 48},
                           .side = {painter::Across::Centre, painter::Down::Bottom}};
  board.add(name);
  board.keep_clear({0, 0, 200, 42});
  board.keep_clear({0, 52, 200, 100});
  EXPECT_EQ(board.lay_out(p, std::nullopt)[0].fate, Fate::Hidden);
  EXPECT_EQ(board.lay_out(p, Point{150, 90})[0].fate, Fate::Hidden);
  EXPECT_EQ(board.lay_out(p, Point{100, 50})[0].fate, Fate::Asked);
  board.paint(p, Point{100, 50});
  EXPECT_EQ(p.texts(), std::vector<std::string>{"left quarter turret"});
}
