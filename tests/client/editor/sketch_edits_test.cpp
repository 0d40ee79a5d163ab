// The editor's sketch operations: a design re-solved after an edit, and the
// selected corners kept on their pieces while the drawing moves; a corner of
// a sketched hull dragged frame by frame the way a selection drag steps.

#include <gtest/gtest.h>

#include "client/editor/editor_state.hpp"
#include "client/sketch/settling.hpp"
#include "tests/client/editor/editor_fixtures.hpp"
#include "tests/client/sketch/sketch_fixtures.hpp"
#include "sim/core/angles.hpp"

namespace client {
namespace {

using sim::Blueprint;
using sim::Vec2;
using namespace sketch::test;

// A 2 m square hull with its lower left corner fixed, its sides kept
// horizontal and vertical and its width dimensioned, painted steel.
Blueprint sketched() {
  Blueprint d("sketched");
  sketch::test::rectangle(d.lines, d.sketch, -1, -1, 1, 1, 1);
  d.sketch.constraints.push_back({Constraint::Fix{PointRef::start(1), {-1, -1}}});
  d.sketch.dimensions.push_back(dimension({Measure::Length{1}}, "2"));
  d.paints.push_back({{0.0, 0.0}, test::steel});
  return d;
}

// The design with the corner at (1, 1) moved to `to`.
Blueprint corner_at(Blueprint d, Vec2 to) {
  d.lines[1].b = to;
  d.lines[2].a = to;
  return d;
}

TEST(SketchEdits, SettleEditGivesTheSettledDesignOrNothing) {
  const Blueprint before = sketched();
  const auto settled = EditorState::settle_edit(Scope::hull(), before, nullptr, corner_at(before, {1.3, 1.4}));
  ASSERT_TRUE(settled);
  // The width is held, the height follows the drag.
  EXPECT_NEAR(settled->lines[1].b.x, 1.0, 1e-9);
  EXPECT_NEAR(settled->lines[1].b.y, 1.4, 1e-6);
  EXPECT_EQ(settled->lines[0].a, before.lines[0].a);
  EXPECT_LT(worst_residual(*settled), 1e-9);

  // A dimension the fixed corner and a second fix contradict: nothing.
  Blueprint held = before;
  held.sketch.constraints.push_back({Constraint::Fix{PointRef::end(1), {1, -1}}});
  held.sketch.dimensions[0].value = "3";
  EXPECT_FALSE(EditorState::settle_edit(Scope::hull(), before, nullptr, held));
}

TEST(SketchEdits, TheSelectionFollowsTheEnds) {
  const Blueprint before = sketched();
  Blueprint after = corner_at(before, {1.0, 1.5});
  Selection sel;
  sel.scope = Scope::hull();
  sel.nodes = {{1.00005, 1.0}, {-1, -1}, {7, 7}};
  sel.lines = {1};
  const Selection out = EditorState::followed_selection(sel, before, after);
  ASSERT_EQ(out.nodes.size(), 3u);
  EXPECT_EQ(out.nodes[0], (Vec2{1.0, 1.5}));  // within 1e-4 of the moved corner
  EXPECT_EQ(out.nodes[1], (Vec2{-1, -1}));
  EXPECT_EQ(out.nodes[2], (Vec2{7, 7}));      // on nothing: kept
  EXPECT_EQ(out.lines, sel.lines);

  // A partial arc's ends are followed too; a full circle is skipped.
  Blueprint round = before;
  round.arcs.push_back(arc({3, 0}, 1.0, 0.0, 1.5, 9));
  round.arcs.push_back(arc({3, 5}, 1.0, 0.0, sim::two_pi, 10));
  Blueprint shifted = round;
  shifted.arcs[0].center = {4, 0};
  shifted.arcs[1].center = {4, 5};
  Selection on_arc;
  on_arc.scope = Scope::hull();
  on_arc.nodes = {sketch::arc_end(round.arcs[0]), {4, 5}};
  const Selection moved = EditorState::followed_selection(on_arc, round, shifted);
  EXPECT_NEAR(moved.nodes[0].x, sketch::arc_end(shifted.arcs[0]).x, 1e-12);
  EXPECT_NEAR(moved.nodes[0].y, sketch::arc_end(shifted.arcs[0]).y, 1e-12);
  EXPECT_EQ(moved.nodes[1], (Vec2{4, 5}));  // the full circle's point is not an end

  // A line added: the corners stay where they were.
  Blueprint more = after;
  more.lines.push_back(line({5, 5}, {6, 6}, 20));
  EXPECT_EQ(EditorState::followed_selection(sel, before, more), sel);
  // A turret scope missing from a design: unchanged.
  Selection in_turret = sel;
  in_turret.scope = Scope::of_turret(0);
  EXPECT_EQ(EditorState::followed_selection(in_turret, before, after), in_turret);
}

TEST(SketchEdits, ACornerDraggedFrameByFrameSettlesEachFrameAsOneStep) {
  EditorState e(sketched());
  const Blueprint base = e.design;
  e.selection.scope = Scope::hull();
  e.selection.nodes = {{1, 1}};
  const Selection start_selection = e.selection;
  e.drag_start = e.design;
  for (int frame = 1; frame <= 30; ++frame) {
    // Each frame starts from the design as the drag began, the solve from
    // the last frame's settled design.
    const double t = frame / 30.0;
    const Vec2 pointer{1.0 + 0.6 * t, 1.0 + 0.9 * t - 0.4 * t * t};
    const auto settled = EditorState::settle_edit(Scope::hull(), base, &e.design, corner_at(base, pointer));
    ASSERT_TRUE(settled) << "frame " << frame;
    const Selection sel = EditorState::followed_selection(start_selection, base, *settled);
    ASSERT_TRUE(e.apply_edit(*settled));
    e.selection = sel;
    EXPECT_LT(worst_residual(e.design), 1e-9) << "frame " << frame;
    EXPECT_NEAR(e.design.lines[1].b.y, pointer.y, 1e-6) << "frame " << frame;
    EXPECT_NEAR(e.design.lines[1].b.x, 1.0, 1e-9) << "frame " << frame;
    ASSERT_EQ(e.selection.nodes.size(), 1u);
    EXPECT_EQ(e.selection.nodes[0], e.design.lines[1].b);
  }
  EXPECT_TRUE(e.undo_stack.empty());
  e.end_interaction();
  ASSERT_EQ(e.undo_stack.size(), 1u);
  ASSERT_TRUE(e.undo());
  EXPECT_EQ(e.design, base);
}

}  // namespace
}  // namespace client
