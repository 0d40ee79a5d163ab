// Loader arms and rails: offset lines, ties and their cap, the design's arms
// and rails with their looks, carried rounds and the rail being drawn.
#include "client/drawings/automation_draw.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "client/platform/recording_painter.hpp"
#include "sim/automation/automation.hpp"
#include "sim/automation/reach.hpp"
#include "sim/shell/shell.hpp"
#include "sim/core/angles.hpp"

namespace client::automation_draw_test {

using automation_draw::ArmLook;
using draw::ScreenMap;
using painter::Primitive;
using painter::RecordingPainter;
using painter::Rgba;
using painter::Shape;
using sim::Vec2;

// Passed through to draw_track by the tests that count shapes. No test here compares against these
// two, so changing them breaks nothing as long as they remain valid colours.
constexpr Rgba rail_colour{150, 156, 170, 255}, tie_colour{92, 84, 70, 255};

TEST(AutomationDraw, OffsetLinesMitreTheirCornersAndHoldHairpins) {
  // A right angle: the corner moves √2 times the offset along its bisector.
  const std::vector<Vec2> corner{{0, 0}, {1, 0}, {1, 1}};
  // A positive offset goes to the left of travel in world axes: the first leg along +x moves to y
  // = 0.1 and the second along +y moves to x = 0.9, so the mitred corner has to land on (0.9,
  // 0.1), where the two shifted legs meet.
  const auto out = automation_draw::offset_line(corner, 0.1);
  ASSERT_EQ(out.size(), 3u);
  EXPECT_NEAR(out[0].y, 0.1, 1e-12);
  EXPECT_NEAR(sim::geom::length(out[1] - corner[1]), 0.1 * std::sqrt(2.0), 1e-12);
  EXPECT_NEAR(out[1].x, 0.9, 1e-12);
  EXPECT_NEAR(out[1].y, 0.1, 1e-12);
  EXPECT_NEAR(out[2].x, 0.9, 1e-12);
  // A hairpin: held at 1/0.3 times the offset.
  const std::vector<Vec2> hairpin{{0, 0}, {1, 0}, {0, 0.01}};
  // The line turns back on itself at about 0.01 rad, so a true mitre would put the corner about
  // 0.1 / sin(0.005), or 20 m, away. The limit keeps it at 0.1 / 0.3, about 0.33 m.
  const auto held = automation_draw::offset_line(hairpin, 0.1);
  EXPECT_NEAR(sim::geom::length(held[1] - hairpin[1]), 0.1 / 0.3, 1e-9);
  // One point stays where it is.
  const std::vector<Vec2> one{{2, 3}};
  // A single point has no direction to offset along, so the input must come back exactly, without
  // a division by a zero length.
  EXPECT_EQ(automation_draw::offset_line(one, 0.1), one);
}

// Both sides of the scale limit are tried, 100 and 39 points per metre. The two rail lines must
// remain when the ties go, and a 0.05 m rail, shorter than one tie spacing, gets no tie at all.
TEST(AutomationDraw, TiesEveryTenthOfAMetreFromFortyPointsPerMetre) {
  const std::vector<Vec2> rail{{0, 0}, {1, 0}};
  RecordingPainter near, far, stub, dot;
  automation_draw::draw_track(near, {{0, 0}, 100}, rail, {}, rail_colour, tie_colour, false);
  automation_draw::draw_track(far, {{0, 0}, 39}, rail, {}, rail_colour, tie_colour, false);
  EXPECT_EQ(near.count(Shape::Line), 10u);
  EXPECT_EQ(near.count(Shape::Polyline), 2u);
  EXPECT_EQ(far.count(Shape::Line), 0u);
  EXPECT_EQ(far.count(Shape::Polyline), 2u);
  const std::vector<Vec2> short_rail{{0, 0}, {0.05, 0}};
  automation_draw::draw_track(stub, {{0, 0}, 100}, short_rail, {}, rail_colour, tie_colour, false);
  EXPECT_EQ(stub.count(Shape::Line), 0u);
  const std::vector<Vec2> one{{0, 0}};
  // One point makes no segment, so nothing at all may be painted, not even an empty polyline.
  automation_draw::draw_track(dot, {{0, 0}, 100}, one, {}, rail_colour, tie_colour, false);
  EXPECT_TRUE(dot.primitives.empty());
}

TEST(AutomationDraw, ALongZigzagRailShowsAtMostTheCapOfTies) {
  // 4000 zigzags of 1 m: 40 000 ties at 0.1 m, capped.
  std::vector<Vec2> rail;
  // Each step is 0.6 m across and 0.8 m up or down, which makes a segment of exactly 1 m (0.36 +
  // 0.64 = 1).
  for (int i = 0; i <= 4000; ++i) rail.push_back({0.6 * i, i % 2 == 0 ? 0.0 : 0.8});
  RecordingPainter p;
  automation_draw::draw_track(p, {{0, 0}, 100}, rail, {}, rail_colour, tie_colour, false);
  EXPECT_LE(p.count(Shape::Line), automation_draw::max_ties);
  // The lower bound makes sure the cap is really used up. One tie fewer is accepted.
  EXPECT_GE(p.count(Shape::Line), automation_draw::max_ties - 1);
  // Spread out evenly over the whole rail: the last tie is near its end.
  const Primitive& last = *p.of(Shape::Line).back();
  // The middle of a tie's two ends lies on the rail's centre line. The rail ends at x = 0.6 * 4000
  // * 100 = 240 000 points, so the last tie must lie past 237 600. Ties that merely stopped at the
  // cap, with the spacing unchanged, would fail here.
  EXPECT_GT((last.points[0].x + last.points[1].x) / 2, 0.99 * 100 * 0.6 * 4000);
}

TEST(AutomationDraw, ABrokenRailIsDashed) {
  const std::vector<Vec2> rail{{0, 0}, {1, 0}};
  RecordingPainter p;
  automation_draw::draw_track(p, {{0, 0}, 100}, rail, {}, Rgba{235, 90, 70, 255}, tie_colour, true);
  // Both rail lines switch to dashes together, which is why no solid polyline may be left.
  EXPECT_EQ(p.count(Shape::Dashed), 2u);
  EXPECT_EQ(p.count(Shape::Polyline), 0u);
}

// The braces in the name are deliberate: if it were ever passed through a formatter, the text
// would change or the call would fail.
sim::Rail rail_of(std::vector<Vec2> points, std::vector<double> stops = {}) {
  sim::Rail r;
  r.name = "Main rail {0}";
  r.points = std::move(points);
  r.stops = std::move(stops);
  return r;
}

TEST(AutomationDraw, ADesignRailsStopsAndNameAsWritten) {
  const sim::Rail rail = rail_of({{0, 0}, {2, 0}}, {1.0});
  RecordingPainter p;
  automation_draw::draw_design_rail(p, {{0, 0}, 100}, rail, {}, std::nullopt, std::nullopt);
  EXPECT_EQ(p.count(Shape::Circle), 3u);  // both ends and the stop
  for (const Primitive* ring : p.of(Shape::Circle)) EXPECT_EQ(ring->colour, (Rgba{225, 230, 238, 255}));
  EXPECT_EQ(p.texts(), std::vector<std::string>{"Main rail {0}"});  // never a format string
  // With reaches for one stop of three, the others stay neutral.
  std::vector<sim::StopReach> reaches(1);
  // The list is shorter than the rail's three rings, so drawing has to check its length before
  // looking up a ring's reach.
  reaches[0].crew = true;
  RecordingPainter r;
  automation_draw::draw_design_rail(r, {{0, 0}, 100}, rail, {}, std::span<const sim::StopReach>(reaches), std::nullopt);
  // ASSERT rather than EXPECT, because the lines below index into the result and would read past
  // its end if rings were missing.
  ASSERT_EQ(r.count(Shape::Circle), 3u);
  EXPECT_EQ(r.of(Shape::Circle)[0]->colour, (Rgba{255, 185, 70, 255}));
  EXPECT_EQ(r.of(Shape::Circle)[1]->colour, (Rgba{225, 230, 238, 255}));
  // Selected: a handle on each point, the picked one filled yellow.
  RecordingPainter s;
  // The last argument picks a point by index. Handles are recorded in point order, so point 1 is
  // the second FillRect.
  automation_draw::draw_design_rail(s, {{0, 0}, 100}, rail, {.selected = true}, std::nullopt, std::size_t{1});
  ASSERT_EQ(s.count(Shape::FillRect), 2u);
  EXPECT_EQ(s.of(Shape::FillRect)[1]->colour, (Rgba{255, 235, 120, 255}));
}

TEST(AutomationDraw, TheRailBeingDrawn) {
  const std::vector<Vec2> placed{{0, 0}};
  RecordingPainter with, without;
  // The line runs from the last placed point to the pointer, and its label gives that length in
  // metres with two decimals. Without a pointer only the placed point's disc remains.
  automation_draw::draw_rail_draft(with, {{0, 0}, 100}, placed, Vec2{1.5, 0}, Rgba{255, 235, 120, 255});
  EXPECT_EQ(with.count(Shape::Polyline), 1u);
  EXPECT_EQ(with.of(Shape::Polyline)[0]->width, 2.0f);
  EXPECT_EQ(with.texts(), std::vector<std::string>{"1.50 m"});
  automation_draw::draw_rail_draft(without, {{0, 0}, 100}, placed, std::nullopt, Rgba{255, 235, 120, 255});
  EXPECT_EQ(without.primitives.size(), 1u);
  EXPECT_EQ(without.primitives[0].shape, Shape::Disc);
}

// The arc is in radians, with sim::two_pi for a full turn. The "%s" in the name would show up a
// printf-style use of it, as the braces do for rails.
sim::LoaderArm arm_of(double arc) {
  sim::LoaderArm a;
  a.name = "Arm %s";
  a.reach = 1.0;
  a.arc = arc;
  return a;
}

TEST(AutomationDraw, AnArmsReachIsADiscOrAFan) {
  RecordingPainter full, sector, narrow;
  automation_draw::draw_design_arm(full, {{0, 0}, 100}, arm_of(sim::two_pi), {.strength = 1.0f});
  EXPECT_EQ(full.count(Shape::FillMesh), 0u);
  EXPECT_EQ(full.count(Shape::Disc), 2u);  // the reach and the boom's hub
  EXPECT_EQ(full.count(Shape::Dashed), 1u);
  automation_draw::draw_design_arm(sector, {{0, 0}, 100}, arm_of(1.5), {.strength = 1.0f});
  EXPECT_EQ(sector.count(Shape::FillMesh), 1u);
  // An arc of 3° still has 2 segments.
  automation_draw::draw_design_arm(narrow, {{0, 0}, 100}, arm_of(0.05235987755982988), {.strength = 1.0f});
  ASSERT_EQ(narrow.count(Shape::FillMesh), 1u);
  // Two triangles of three indices each: a fan with one triangle per segment.
  EXPECT_EQ(narrow.of(Shape::FillMesh)[0]->indices.size(), 6u);
  EXPECT_EQ(full.texts(), std::vector<std::string>{"Arm %s"});
}

TEST(AutomationDraw, AnInvalidArmIsFaintDashedAndNameless) {
  RecordingPainter p, picked;
  automation_draw::draw_design_arm(p, {{0, 0}, 100}, arm_of(sim::two_pi), {.invalid = true});
  EXPECT_EQ(p.count(Shape::Dashed), 1u);  // the boom
  EXPECT_TRUE(p.texts().empty());
  const Primitive& pedestal = *p.of(Shape::FillConvex).front();
  // The alpha of 153 is 60 % of 255, the fading of an invalid arm.
  EXPECT_EQ(pedestal.colour, (Rgba{38, 43, 52, 153}));
  EXPECT_EQ(p.of(Shape::Dashed)[0]->colour, (Rgba{118, 124, 133, 153}));
  // Selected, its edge keeps the selection's full yellow.
  automation_draw::draw_design_arm(picked, {{0, 0}, 100}, arm_of(sim::two_pi), {.selected = true, .invalid = true});
  const Primitive& edge = *picked.of(Shape::Polyline).front();
  EXPECT_EQ(edge.width, 2.5f);
  // Selection must win over the fading, or a selected invalid arm would be hard to make out.
  EXPECT_EQ(edge.colour.a, 255);
}

TEST(AutomationDraw, TheArmToolsPreviewIsBlueAndNameless) {
  RecordingPainter p;
  automation_draw::draw_design_arm(p, {{0, 0}, 100}, arm_of(sim::two_pi), {.strength = 0.8f, .preview = true});
  constexpr Rgba blue{110, 200, 255, 255};
  EXPECT_EQ(p.of(Shape::Line).front()->colour, blue);          // the boom
  EXPECT_EQ(p.of(Shape::Polyline).front()->colour, blue);      // the pedestal's edge
  EXPECT_NE(p.of(Shape::FillConvex).front()->colour, blue);    // its body stays the pedestal's
  // arm_of gives the arm a name, so its absence here comes from the preview flag.
  EXPECT_TRUE(p.texts().empty());
}

TEST(AutomationDraw, ACarriedRound) {
  sim::Shell shell;
  shell.diameter = 0.075;
  shell.round.stowed.length = 0.6;
  RecordingPainter one, three, unknown;
  // The arguments after the scale are the position, the direction, the shell, the number of rounds
  // and the strength. A count label appears only above one round.
  automation_draw::draw_round(one, 100, {0, 0}, {1, 0}, &shell, 1, 1.0f);
  EXPECT_EQ(one.count(Shape::Line), 2u);
  EXPECT_TRUE(one.texts().empty());
  automation_draw::draw_round(three, 100, {0, 0}, {1, 0}, &shell, 3, 1.0f);
  EXPECT_EQ(three.texts(), std::vector<std::string>{"x3"});
  // No shell found: grey, 0.5 m long and 0.075 m thick, never under 6 × 3 points.
  automation_draw::draw_round(unknown, 100, {0, 0}, {1, 0}, nullptr, 1, 1.0f);
  ASSERT_EQ(unknown.count(Shape::Line), 2u);
  const Primitive& head = *unknown.of(Shape::Line)[1];
  EXPECT_EQ(head.colour, Rgba::opaque(200, 200, 200));
  EXPECT_NEAR(head.width, 7.5f, 1e-4);
  // The round is two lines end to end along +x, so its length runs from the first line's start to
  // the second line's end: 0.5 m * 100 = 50 points.
  EXPECT_NEAR(head.points[1].x - unknown.of(Shape::Line)[0]->points[0].x, 50.0f, 1e-4);
  RecordingPainter tiny;
  // At 1 point per metre the round would be 0.5 by 0.075 points, so both minimums apply.
  automation_draw::draw_round(tiny, 1, {0, 0}, {1, 0}, nullptr, 1, 1.0f);
  EXPECT_NEAR(tiny.of(Shape::Line)[1]->points[1].x - tiny.of(Shape::Line)[0]->points[0].x, 6.0f, 1e-4);
  EXPECT_EQ(tiny.of(Shape::Line)[0]->width, 3.0f);
}

TEST(AutomationDraw, AFoldedBoomHasNoGripper) {
  RecordingPainter folded, open;
  // The tip is 0.015 m from the hub, just 1.5 points at this scale, against 100 points for the
  // open boom below.
  automation_draw::draw_boom(folded, {{0, 0}, 100}, {}, {0, 0}, {0.015, 0}, Rgba::opaque(196, 206, 222), false);
  EXPECT_EQ(folded.count(Shape::Line), 1u);
  automation_draw::draw_boom(open, {{0, 0}, 100}, {}, {0, 0}, {1, 0}, Rgba::opaque(196, 206, 222), false);
  EXPECT_EQ(open.count(Shape::Line), 5u);  // the boom and two fingers of two segments
}

}  // namespace client::automation_draw_test
