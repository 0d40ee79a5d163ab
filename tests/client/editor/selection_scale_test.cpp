// Rescaling the selection: the typed scale's refusals and messages, the
// dimensions that follow and those a parameter keeps, the handles a box
// offers, and a handle drag's factors.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "client/editor/editor_state.hpp"
#include "client/selection/rescale.hpp"
#include "tests/client/editor/editor_fixtures.hpp"
#include "tests/client/sketch/sketch_fixtures.hpp"
#include "sim/core/angles.hpp"

namespace client {
namespace {

using sim::Blueprint;
using sim::Vec2;
using namespace sketch::test;

// Rescales a selection by both routes and checks the geometry, the dimension texts and the undo
// steps. The typed route is one scale_selection call, whose error the helper below returns, or an
// empty string on success. The dragged route starts with begin_scale, passes the returned drag
// back into drag_scale for each cursor position, and becomes an undo step only at end_interaction.
// The last test calls the dimension rewriting directly, without an editor.
std::string refusal(EditorState& e, double sx, double sy) {
  const auto r = e.scale_selection(sx, sy);
  return r ? "" : r.error();
}

// A 2 m square kept square, its width and height dimensioned by plain
// numbers, and a loose line inside it whose length is set by a parameter.
Blueprint sketched_hull() {
  Blueprint d("sketched");
  // The rectangle's lines take ids 1 to 4 and sit at indices 0 to 3. Dimensions refer to ids, the
  // checks on the design to indices, so the loose line is id 5 but index 4.
  sketch::test::rectangle(d.lines, d.sketch, -1, -1, 1, 1, 1);
  d.lines.push_back(line({-0.5, 0.0}, {0.0, 0.0}, 5));
  d.sketch.dimensions.push_back(dimension({Measure::Length{1}}, "2"));
  // The spaces are deliberate: the text must still count as a plain number and be rewritten.
  d.sketch.dimensions.push_back(dimension({Measure::Length{2}}, " 2 "));
  d.parameters.push_back({"short", "0.5"});
  d.sketch.dimensions.push_back(dimension({Measure::Length{5}}, "short"));
  d.paints.push_back({{0.5, 0.5}, test::steel});
  return d;
}

// The factors are checked before the selection, and their sign before their range, so the first
// refusals appear although nothing is selected.
TEST(TypedScale, RefusalsComeInTheirOrder) {
  EditorState e(test::square(1.0));
  EXPECT_EQ(refusal(e, 0.0, 1.0), "Scale by a number more than zero");
  EXPECT_EQ(refusal(e, -2.0, -2.0), "Scale by a number more than zero");
  // NaN compares false with every number, so it needs to be refused explicitly or by a test that
  // demands more than zero.
  EXPECT_EQ(refusal(e, std::nan(""), 1.0), "Scale by a number more than zero");
  EXPECT_EQ(refusal(e, 60.0, 60.0), "Scale by between 0.02 and 50");
  EXPECT_EQ(refusal(e, 0.01, 1.0), "Scale by between 0.02 and 50");
  EXPECT_EQ(refusal(e, 1.0, 1.0), "Scale: select armour or parts first (more than one point)");
  // One point has no extent to scale, so it gets the same refusal as an empty selection and offers
  // no handles.
  e.set_selection({Scope::hull(), {{1.0, 1.0}}, {}, {}, {}});
  EXPECT_EQ(refusal(e, 2.0, 2.0), "Scale: select armour or parts first (more than one point)");
  EXPECT_TRUE(e.scale_handles().empty());
  e.select_all();
  // Both limits are themselves allowed. The next call swaps the factors, and 50 times 0.02 brings
  // the square back to its size.
  EXPECT_EQ(e.scale_selection(50.0, 0.02).value(), "Scaled by 50 across and 0.02 up");
  EXPECT_TRUE(e.scale_selection(0.02, 50.0));
}

TEST(TypedScale, PlainDimensionsFollowAndAParameterKeepsItsValue) {
  EditorState e(sketched_hull());
  e.select_all();
  ASSERT_EQ(e.selection.lines.size(), 5u);
  const auto r = e.scale_selection(1.5, 1.5);
  ASSERT_TRUE(r) << r.error();
  // Width and height go from 2 to 3 and are rewritten. The third dimension names a parameter, so
  // its text stays and is counted separately.
  EXPECT_EQ(*r, "Scaled by 1.5; 2 dimensions follow; 1 set by a parameter kept its value");
  EXPECT_EQ(e.undo_stack.size(), 1u);
  ASSERT_EQ(e.design.sketch.dimensions.size(), 3u);
  EXPECT_EQ(e.design.sketch.dimensions[0].value, "3");
  EXPECT_EQ(e.design.sketch.dimensions[1].value, "3");
  EXPECT_EQ(e.design.sketch.dimensions[2].value, "short");
  EXPECT_NEAR(e.design.lines[0].a.x, -1.5, 1e-9);
  EXPECT_NEAR(e.design.lines[1].b.y, 1.5, 1e-9);
  // The loose line is held to its parameter.
  EXPECT_NEAR(sim::geom::length(e.design.lines[4].b - e.design.lines[4].a), 0.5, 1e-9);
  EXPECT_LT(worst_residual(e.design), 1e-9);
}

TEST(TypedScale, AcrossAndUpAndNothingRewritten) {
  EditorState e(test::square(1.0));
  e.select_all();
  EXPECT_EQ(e.scale_selection(2.0, 2.0).value(), "Scaled by 2");
  EXPECT_EQ(e.scale_selection(1.25, 0.5).value(), "Scaled by 1.25 across and 0.5 up");
  // The two scales multiply: across, -1 times 2 times 1.25 is -2.5; up, -1 times 2 times 0.5 is
  // -1.
  EXPECT_NEAR(e.design.lines[0].a.x, -2.5, 1e-12);
  EXPECT_NEAR(e.design.lines[0].a.y, -1.0, 1e-12);
  EXPECT_EQ(e.undo_stack.size(), 2u);
}

TEST(TypedScale, AWholeCircleScalesOnlyTheSameBothWays) {
  Blueprint d = test::square(1.0);
  d.arcs.push_back(arc({3, 0}, 0.5, 0.0, sim::two_pi, 9));
  EditorState e(d);
  e.set_selection({Scope::hull(), {}, {}, {0}, {}});
  const auto handles = e.scale_handles();
  ASSERT_EQ(handles.size(), 4u);
  // A handle in the middle of an edge would scale one axis only and turn the circle into an
  // ellipse, so just the four corners are offered.
  for (const ScaleHandle& h : handles) EXPECT_TRUE(h.hx != 0 && h.hy != 0);
  EXPECT_EQ(refusal(e, 2.0, 1.0), "Arcs and circles only scale the same both ways: give one factor");
  ASSERT_TRUE(e.scale_selection(2.0, 2.0));
  EXPECT_NEAR(e.design.arcs[0].radius, 1.0, 1e-12);
  // The box of a whole circle is centred on the circle, so scaling about its middle leaves the
  // centre where it was.
  EXPECT_NEAR(e.design.arcs[0].center.x, 3.0, 1e-12);
}

// The box of a selected arc reaches the arc's ends and the farthest points
// of its circle that it passes, not only its chords: a circle 1.4 m across
// reads 1.4 m, and so a size typed for it scales by exactly 1.
TEST(ScaleBox, AnArcsBoxReachesItsOwnExtremes) {
  // h is the sine and cosine of 45 degrees, about 0.707, where the quarter arcs below begin and
  // end.
  const double pi = std::numbers::pi, h = std::sqrt(0.5);
  struct Case {
    Vec2 centre;
    double radius, start, sweep;
    Vec2 lo, hi;
  };
  const Case cases[] = {
      {{0, 0}, 0.7, 0.0, sim::two_pi, {-0.7, -0.7}, {0.7, 0.7}},
      {{1, 1}, 0.5, 0.0, pi / 2, {1.0, 1.0}, {1.5, 1.5}},
      {{0, 0}, 1.0, pi / 4, pi / 2, {-h, h}, {h, 1.0}},       // over the top: y reaches the radius
      {{0, 0}, 1.0, -pi / 4, pi / 2, {h, -h}, {1.0, h}},      // across angle 0 from below it
      {{0, 0}, 1.0, 3 * pi / 2, pi, {0.0, -1.0}, {1.0, 1.0}},  // from the bottom round by the right to the top
  };
  for (const Case& c : cases) {
    Blueprint d = test::square(1.0);
    d.arcs.push_back(arc(c.centre, c.radius, c.start, c.sweep, 9));
    EditorState e(d);
    e.set_selection({Scope::hull(), {}, {}, {0}, {}});
    // In the third case both ends of the arc are at height h, so a box drawn round the ends alone
    // would miss the top at 1.0. The last case sweeps past a full turn, from 270 to 450 degrees,
    // and must still find the rightmost point.
    const auto box = e.scale_box();
    ASSERT_TRUE(box) << c.start;
    EXPECT_NEAR(box->first.x, c.lo.x, 1e-12) << c.start;
    EXPECT_NEAR(box->first.y, c.lo.y, 1e-12) << c.start;
    EXPECT_NEAR(box->second.x, c.hi.x, 1e-12) << c.start;
    EXPECT_NEAR(box->second.y, c.hi.y, 1e-12) << c.start;
  }
}

TEST(TypedScale, TurretLengthsInMillimetres) {
  Blueprint d = test::with_mount({0.0, 0.0});
  sim::Turret& t = d.turrets[0];
  t.lines = {line({-0.125, 0.0}, {0.125, 0.0}, 1)};
  t.sketch.dimensions.push_back(dimension({Measure::Length{1}}, "250 mm"));
  EditorState e(d);
  e.scope = Scope::of_turret(0);
  e.mount = 0;
  e.select_all();
  ASSERT_FALSE(e.selection.lines.empty());
  ASSERT_TRUE(e.scale_selection(2.0, 2.0));
  // The dimension doubles and keeps the unit it was written in.
  EXPECT_EQ(e.design.turrets[0].sketch.dimensions[0].value, "500 mm");
}

TEST(TypedScale, ARackOnAScaledMountOnlyRidesAlong) {
  Blueprint d = test::with_big_turret({1.0, 0.0}, 0.6);
  d.racks.push_back({"rack 1", {0.1, 0.1}, 0.0, 0, 0.5, 0.3, {}});
  d.engines.push_back({"engine 1", {-1.0, 0.0}, 0.0, 150000.0});
  EditorState e(d);
  // The engine at x = -1 puts the middle of the selection away from the mount's pivot, so the
  // scale has to move the mount. The rack belongs to that mount: its own position and length stay
  // as they were even though it is selected too.
  e.set_selection({Scope::hull(), {}, {}, {}, {{SelPart::Kind::Engine, 0}, {SelPart::Kind::Mount, 0},
                                              {SelPart::Kind::Rack, 0}}});
  ASSERT_TRUE(e.scale_selection(2.0, 2.0));
  EXPECT_EQ(e.design.racks[0].pos, (Vec2{0.1, 0.1}));
  EXPECT_EQ(e.design.racks[0].length, 0.5);
  EXPECT_EQ(e.design.racks[0].mount, std::optional<std::size_t>{0});
  EXPECT_NE(e.design.mounts[0].pivot, (Vec2{1.0, 0.0}));
}

TEST(ScaleHandles, AFlatBoxOffersOnlyTheHandlesAlongIt) {
  Blueprint d("flat");
  d.lines = {line({0, 0}, {2, 0}, 1)};
  EditorState e(d);
  e.set_selection({Scope::hull(), {}, {0}, {}, {}});
  const auto handles = e.scale_handles();
  // The box has no height, so a factor up would have nothing to act on. Only the right and left
  // handles remain, in that order.
  ASSERT_EQ(handles.size(), 2u);
  EXPECT_EQ(handles[0], (ScaleHandle{1, 0, {2, 0}}));
  EXPECT_EQ(handles[1], (ScaleHandle{-1, 0, {0, 0}}));
  // Dragging the right one scales across about the left end.
  auto drag = e.begin_scale(1, 0);
  ASSERT_TRUE(drag);
  EXPECT_EQ(drag->pivot, (Vec2{0, 0}));
  // The cursor is 3 m from the pivot and the end was 2 m from it, giving 1.5 across. The cursor's
  // height is ignored by a side handle.
  e.drag_scale(*drag, {3.0, 0.7}, false, false, false);
  EXPECT_EQ(drag->factors, (Vec2{1.5, 1.0}));
  EXPECT_EQ(e.design.lines[0].b, (Vec2{3, 0}));
  EXPECT_TRUE(e.undo_stack.empty());
  // Past the pivot: clamped.
  e.drag_scale(*drag, {-1.0, 0.0}, false, false, false);
  // The factor stops at 0.02, the lowest a typed scale accepts, and 2 m times 0.02 is 0.04 m. The
  // line never flips over the pivot.
  EXPECT_NEAR(e.design.lines[0].b.x, 0.04, 1e-12);
  e.end_interaction();
  EXPECT_EQ(e.undo_stack.size(), 1u);
}

TEST(ScaleHandles, AUniformCornerTakesTheFactorFurtherFromOne) {
  EditorState e(test::square(1.0));
  e.select_all();
  EXPECT_EQ(e.scale_handles().size(), 8u);
  auto drag = e.begin_scale(1, 1);
  ASSERT_TRUE(drag);
  EXPECT_EQ(drag->pivot, (Vec2{-1, -1}));
  // From the pivot at (-1, -1) the box is 2 m each way. The cursor asks for 2.4 / 2 = 1.2 across
  // and 1.4 / 2 = 0.7 up; 0.7 is further from one, so both axes take it.
  e.drag_scale(*drag, {1.4, 0.4}, true, false, false);
  EXPECT_NEAR(drag->factors.x, 0.7, 1e-12);
  EXPECT_NEAR(drag->factors.y, 0.7, 1e-12);
  e.drag_scale(*drag, {1.4, 1.4}, true, false, false);  // 1.2 and 1.2: the same step again
  const auto last = drag->last;
  e.drag_scale(*drag, {1.4, 1.4}, true, false, false);
  EXPECT_EQ(drag->last, last);
  // From the centre: the pivot is the box's middle.
  e.drag_scale(*drag, {1.5, 1.0}, false, true, false);
  // The pivot is chosen anew on each move, so switching to the centre works in the middle of a
  // drag.
  EXPECT_EQ(drag->pivot, (Vec2{0, 0}));
  EXPECT_NEAR(drag->factors.x, 1.5, 1e-12);
  EXPECT_NEAR(drag->factors.y, 1.0, 1e-12);
  e.end_interaction();
  EXPECT_EQ(e.undo_stack.size(), 1u);
}

TEST(ScaleHandles, OnTheAxisWithSymmetryThePivotStaysOnIt) {
  EditorState e(test::square(1.0));
  e.symmetry = true;
  e.select_all();
  auto drag = e.begin_scale(1, 1);
  ASSERT_TRUE(drag);
  // The opposite corner is at y = -1, but a pivot there would shift the mirror axis. Its height is
  // put on the axis instead.
  EXPECT_EQ(drag->pivot.y, 0.0);
  e.end_interaction();
  ASSERT_TRUE(e.grab_selection({1.0, 1.0}));
  // A typed scale is refused while a drag is open, and works again once end_move has closed it.
  EXPECT_EQ(e.scale_selection(2.0, 2.0).error(), "Finish the drag first");
  e.end_move();
  ASSERT_TRUE(e.scale_selection(2.0, 2.0));
  EXPECT_NEAR(e.design.lines[0].a.y, -2.0, 1e-12);
}

TEST(RescaleDimensions, OnlyThoseWhosePiecesScaledWhole) {
  Blueprint d = sketched_hull();
  d.sketch.dimensions.push_back(dimension({Measure::Distance{PointRef::origin(), PointRef::end(1)}}, "1"));
  // These are line ids, not indices: the rectangle's first line and the loose one.
  const std::vector<std::uint32_t> pieces{1, 5};
  const auto [followed, kept] = rescale::rescale_dimensions(d, Scope::hull(), pieces);
  EXPECT_EQ(followed, 1u);  // the width; the height's line is not in the set, the distance names the origin
  EXPECT_EQ(kept, 1u);      // the parameter's
  EXPECT_EQ(rescale::rescale_dimensions(d, Scope::hull(), {}), (std::pair<std::size_t, std::size_t>{0, 0}));
  // The blueprint has no turrets, so a scope naming one yields zero counts.
  EXPECT_EQ(rescale::rescale_dimensions(d, Scope::of_turret(4), pieces), (std::pair<std::size_t, std::size_t>{0, 0}));
}

}  // namespace
}  // namespace client
