// Drawing lines, arcs, tracks and paint, erasing, and the arc tool.

#include <gtest/gtest.h>

#include <numbers>

#include "client/editor/drawing.hpp"
#include "client/editor/editor_state.hpp"
#include "tests/client/editor/editor_fixtures.hpp"

namespace client {
namespace {

using sim::Blueprint;
using sim::StructArc;
using sim::Vec2;

using std::numbers::pi;

// A line counts as a repeat whichever end it is drawn from, and a refused line leaves the history
// alone: four calls make one undo step.
TEST(AddLine, RepeatsAndDotsAreNotAdded) {
  EditorState e(Blueprint("lines"));
  EXPECT_TRUE(e.add_line({0, 0}, {1, 0}));
  EXPECT_FALSE(e.add_line({0, 0}, {1, 0}));
  EXPECT_FALSE(e.add_line({1, 0}, {0, 0}));
  EXPECT_FALSE(e.add_line({0.5, 0.5}, {0.50004, 0.5}));  // both ends on one 0.1 mm point
  EXPECT_EQ(e.undo_stack.size(), 1u);
  EXPECT_NE(e.design.lines[0].id, 0u);  // numbered by the commit
}

TEST(AddLine, SymmetryAddsTheMirrorOnceOffTheAxis) {
  EditorState e(Blueprint("lines"));
  e.symmetry = true;
  // The mirror in y = 0 runs from (0, 1) to (1, -1), a different line, so two are added. The next
  // one lies on the axis and is its own mirror, so it adds one. A line and its mirror share one
  // undo step, which is why three lines make two steps.
  EXPECT_TRUE(e.add_line({0, -1}, {1, 1}));
  EXPECT_EQ(e.design.lines.size(), 2u);
  EXPECT_TRUE(e.add_line({0, 0}, {2, 0}));
  EXPECT_EQ(e.design.lines.size(), 3u);
  EXPECT_EQ(e.undo_stack.size(), 2u);
}

TEST(AddArc, TooSmallAndDuplicateArcsAreRefused) {
  EditorState e(Blueprint("arcs"));
  EXPECT_FALSE(e.add_arc({{0, 0}, 0.0009, 0.0, 1.0, 0}));
  // At radius 1 a sweep of 0.0009 rad is also 0.9 mm of arc, just as small as the radius refused
  // above. A negative sweep is refused too: an arc is stored by its lower angle and a positive
  // sweep.
  EXPECT_FALSE(e.add_arc({{0, 0}, 1.0, 0.0, 0.0009, 0}));
  EXPECT_FALSE(e.add_arc({{0, 0}, 1.0, 0.0, -1.0, 0}));
  EXPECT_TRUE(e.add_arc({{0, 0}, 1.0, 0.5, 1.0, 0}));
  // Starts a whole turn apart describe the same arc, so comparing the raw angles would let this
  // duplicate in.
  EXPECT_FALSE(e.add_arc({{0, 0}, 1.0, 0.5 + 2 * pi, 1.0, 0}));
  EXPECT_TRUE(e.add_arc({{0, 0}, 1.0, 0.0, 2 * pi, 0}));
  EXPECT_FALSE(e.add_arc({{0, 0}, 1.0, 3.0, 2 * pi, 0}));  // full circles are one circle
  EXPECT_EQ(e.design.arcs.size(), 2u);
}

TEST(AddArc, SymmetryMirrorsTheArc) {
  EditorState e(Blueprint("arcs"));
  e.symmetry = true;
  ASSERT_TRUE(e.add_arc({{1, 1}, 0.5, 0.2, 1.0, 0}));
  ASSERT_EQ(e.design.arcs.size(), 2u);
  EXPECT_EQ(e.design.arcs[1].center, (Vec2{1, -1}));
  // Mirroring swaps the arc's ends. It ran from 0.2 to 1.2, so the mirrored one runs from -1.2 to
  // -0.2, and the sweep stays positive.
  EXPECT_NEAR(e.design.arcs[1].start, -1.2, 1e-12);
  EXPECT_EQ(e.design.arcs[1].sweep, 1.0);
}

TEST(AddTrack, ShortTracksAreRefusedAndAxisTracksAddOnce) {
  EditorState e(test::square(3.0));
  EXPECT_TRUE(e.add_track({0, 1}, {0.15, 1}, 0.4).empty());
  EXPECT_TRUE(e.undo_stack.empty());
  e.symmetry = true;
  // The result holds the indexes of the tracks added, so an empty one means refusal. On the axis
  // the track is its own mirror and one index comes back; off it the drawn track comes first, then
  // its mirror.
  EXPECT_EQ(e.add_track({-1, 0}, {1, 0}, 0.4), (std::vector<std::size_t>{0}));
  EXPECT_EQ(e.add_track({-1, 1}, {1, 1}, 0.4), (std::vector<std::size_t>{1, 2}));
  EXPECT_EQ(e.design.tracks[2].a, (Vec2{-1, -1}));
  // The drawn track is left as the chosen part, not its mirror at index 2.
  EXPECT_EQ(e.part, (std::pair{FittingKind::Track, std::size_t{1}}));
}

TEST(Paint, OnlyAChangeOfMaterialIsAStep) {
  EditorState e(test::square());
  EXPECT_FALSE(e.paint({0.0, 0.0}, test::steel));  // already steel
  EXPECT_FALSE(e.paint({5.0, 5.0}, sim::MaterialId{2}));  // outside the outline
  EXPECT_TRUE(e.paint({0.0, 0.0}, sim::MaterialId{2}));
  EXPECT_EQ(e.undo_stack.size(), 1u);
  // The compiled hull already shows the new material, so paint rebuilds before it returns.
  EXPECT_EQ(e.compiled.hull_fills.front().material, sim::MaterialId{2});
}

TEST(Paint, AFaceAcrossTheAxisIsPaintedOnce) {
  Blueprint d = test::square();
  d.lines.push_back({{0.5, -1}, {0.5, 1}, 0});  // two faces, both across the axis
  EditorState e(d);
  e.symmetry = true;
  // The mirrored point (0, -0.3) falls in the same face, left of x = 0.5. That face already has
  // the square's steel mark at its centre, so the paint changes this mark and adds none.
  ASSERT_TRUE(e.paint({0.0, 0.3}, sim::MaterialId{2}));
  EXPECT_EQ(e.design.paints.size(), 1u);
}

TEST(Erase, NearestLineGoesAndTheMergedFaceKeepsOneMark) {
  Blueprint d = test::square();
  d.lines.push_back({{0, -1}, {0, 1}, 0});
  d.paints = {{{-0.5, 0}, test::steel}, {{0.5, 0}, test::steel}};
  EditorState e(d);
  EXPECT_FALSE(e.erase_near({5, 5}, 0.1));
  // The point is 0.01 from the middle line, within the reach of 0.1. Without that line the two
  // halves are one face holding two steel marks, and one of them has to go.
  ASSERT_TRUE(e.erase_near({0.01, 0.3}, 0.1));
  EXPECT_EQ(e.design.lines.size(), 4u);
  EXPECT_EQ(e.design.paints.size(), 1u);
  EXPECT_EQ(e.compiled.painted_faces, 1u);
}

TEST(Erase, SymmetryErasesTheTwin) {
  Blueprint d("twins");
  d.lines = {{{0, 1}, {1, 1}, 0}, {{0, -1}, {1, -1}, 0}, {{0, 2}, {1, 2}, 0}};
  EditorState e(d);
  e.symmetry = true;
  // The line at y = 1 is the nearest, 0.01 away, and its twin at y = -1 goes with it. The line at
  // y = 2 is neither, so it stays.
  ASSERT_TRUE(e.erase_near({0.5, 1.01}, 0.1));
  ASSERT_EQ(e.design.lines.size(), 1u);
  EXPECT_EQ(e.design.lines[0].a.y, 2.0);
}

TEST(ArcTool, ClicksMakeArcsAndCircles) {
  ArcSketch s;
  EXPECT_EQ(s.click({0, 0}).kind, ArcClick::Kind::CentreSet);
  // A refused click keeps the centre: the next click sets the start instead of a new centre.
  EXPECT_EQ(s.click({0.0005, 0}).kind, ArcClick::Kind::TooSmall);
  EXPECT_EQ(s.click({1, 0}).kind, ArcClick::Kind::StartSet);
  // A quarter turn clockwise: the arc runs from the start angle less π/2.
  s.hover({0.7, -0.7});
  const ArcClick done = s.click({0, -1});
  ASSERT_EQ(done.kind, ArcClick::Kind::Done);
  EXPECT_NEAR(done.arc.start, -pi / 2, 1e-12);
  EXPECT_NEAR(done.arc.sweep, pi / 2, 1e-12);
  EXPECT_TRUE(std::holds_alternative<ArcSketch::Idle>(s.state));

  ArcSketch full;
  full.click({0, 0});
  full.click({1, 0});
  // Clicking the start point again with no winding in between means a full circle, not an empty
  // arc.
  const ArcClick circle = full.click({1, 0});
  ASSERT_EQ(circle.kind, ArcClick::Kind::Done);
  EXPECT_EQ(circle.arc.start, 0.0);
  EXPECT_EQ(circle.arc.sweep, 2 * pi);
}

TEST(ArcTool, WindingCountsPastAHalfTurnAndPreviews) {
  ArcSketch s;
  s.click({0, 0});
  s.click({1, 0});
  EXPECT_EQ(s.start_point(), (Vec2{1, 0}));
  // The sweep is gathered from the cursor's steps: six of 0.5 rad make 3.0.
  for (int k = 1; k <= 6; ++k) s.hover(Vec2::from_angle(k * 0.5));
  const auto preview = s.preview();
  ASSERT_TRUE(preview);
  EXPECT_NEAR(preview->sweep, 3.0, 1e-12);
  EXPECT_NEAR(preview->start, 0.0, 1e-12);
  // Too short a winding is refused and the tool stays where it was.
  ArcSketch t;
  t.click({0, 0});
  t.click({0.01, 0});
  // At radius 0.01 a winding of 0.05 rad is only 0.5 mm of arc.
  t.hover(Vec2::from_angle(0.05) * 0.01);
  EXPECT_EQ(t.click(Vec2::from_angle(0.05) * 0.01).kind, ArcClick::Kind::TooSmall);
  EXPECT_TRUE(std::holds_alternative<ArcSketch::Sweeping>(t.state));
}

}  // namespace
}  // namespace client
